#pragma once
#include "forms/CardKitUi.h"

// "Список субъектов права": the holders of the current building, to choose
// one from; nothing is created, changed or deleted here.
class TListOwner : public TListWindow {
    Q_OBJECT
public:
    explicit TListOwner(QWidget* parent = nullptr);
};
