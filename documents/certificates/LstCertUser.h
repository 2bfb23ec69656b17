#pragma once
#include "forms/CardKitUi.h"

namespace Certificats {
const Cards::PickerSpec& EntryListSpec();
} // namespace Certificats

// "Список субъектов права": the holder entries of the current certificate,
// to choose the one a link names.
class TListCertUser : public TListWindow {
    Q_OBJECT
public:
    explicit TListCertUser(QWidget* parent = nullptr);

protected:
    void beforeShow() override;
};
