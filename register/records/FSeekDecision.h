/*
 * Declares the decision search dialog, whose search object and buttons are open to the list window
 * for its find-next command.
 */
#pragma once
#include "register/records/DecisionLogic.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

// "Поиск": decisions by number, name or form number.
class TSeekDecision : public QDialog {
    Q_OBJECT
public:
    explicit TSeekDecision(QWidget* parent = nullptr);
    // Lives as long as the dialog, so hiding the window does not lose it.
    Decisions::Search search;
    QRadioButton *rbNumber, *rbName, *rbBlank;
    QLineEdit *EditNumber, *EditName, *EditBlank;
    QPushButton *sbFind, *sbFindNext, *sbCancel;
    void sbFindClick();
    void sbFindNextClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
