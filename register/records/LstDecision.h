#pragma once
#include "forms/CardKitUi.h"

class QToolButton;

// The list of decisions: the decision card, quick find by typing, the
// search window and three orders.
class TListDecision : public TListWindow {
    Q_OBJECT
public:
    explicit TListDecision(QWidget* parent = nullptr);
    QToolButton *sbSortCode, *sbSortNumber, *sbSortName;

protected:
    void createCommand() override;
    void editCommand() override;
    void deleteCommand() override;
    void findCommand() override;
    void findNextCommand() override;
    void doubleClick() override;
    bool typed(const QString& text) override;
};
