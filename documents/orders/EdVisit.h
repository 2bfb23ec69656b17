#pragma once
#include "documents/orders/KindCardUi.h"

class QLineEdit;
class QPushButton;

namespace Orders {
const Cards::CardSpec& VisitCardSpec();
} // namespace Orders

// The card of one visit of an order's customer: when, what kind, why, who
// received the visitor and who came.
class TNewVisit : public KindCardWindow {
    Q_OBJECT
public:
    explicit TNewVisit(QWidget* parent = nullptr);

    QLineEdit *EditRegPeople, *EditVisitor;
    QPushButton *sbRegPeople, *sbVisitor;

    void sbRegPeopleClick();
    void sbVisitorClick();

protected:
    void refresh() override;
};
