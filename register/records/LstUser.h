#pragma once
#include "forms/CardKitUi.h"

// "Список субъектов права": the holders of the current parcel.
class TListUser : public TListWindow {
    Q_OBJECT
public:
    explicit TListUser(QWidget* parent = nullptr);

protected:
    void beforeShow() override;
    void createCommand() override;
    void editCommand() override;
    void deleteCommand() override;
};
