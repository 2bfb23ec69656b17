#pragma once
#include "documents/orders/OrderLogic.h"
#include "forms/CardKitUi.h"

class QComboBox;

// A card whose row names a kind from a directory that grows from the card
// (visits, accepted documents): an editable box of the kinds; a kind typed
// new is added on save, with the row, in one transaction.
class KindCardWindow : public TCardWindow {
    Q_OBJECT
public:
    KindCardWindow(const Cards::CardSpec& spec, const Orders::KindCard& kind, const char* boxName,
                   QWidget* parent = nullptr);

    QComboBox* KindBox;

    void save() override;

protected:
    // The kind's box as a row of the form.
    void addKindBox(const QString& label);
    void refresh() override;

private:
    const Orders::KindCard& m_kind;
};
