#pragma once
#include "documents/orders/KindCardUi.h"

class QLineEdit;
class QPushButton;

namespace Orders {
const Cards::CardSpec& OrderDocCardSpec();
// The same card over the documents accepted from a building's holder.
const Cards::CardSpec& OwnerDocCardSpec();
} // namespace Orders

// The card of one document accepted with an order (or from a building's
// holder): when, what kind, its description and the attached file.
class TNewOrderDoc : public KindCardWindow {
    Q_OBJECT
public:
    explicit TNewOrderDoc(const Cards::CardSpec& spec, QWidget* parent = nullptr);

    QLineEdit* AttachDoc;
    QPushButton *sbAttach, *sbView;

    void sbAttachClick();
    void sbViewClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
