#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QStatusBar;
class QTableView;

// "Список изменений текщей записи": the edit log of the record current in
// the register named by Hint ("object", "user", ...).
class TListEvent : public QDialog {
    Q_OBJECT
public:
    explicit TListEvent(QWidget* parent = nullptr);

    QString Hint;
    // Register name, and the current log row's record, action, date, user
    // and computer.
    QLabel *Label7, *lbNote, *lbEvent, *lbDate, *lbUser, *lbComputer;
    QTableView* DBGrid1;
    QStatusBar* StatusBar1;

    // FormShow: opens the log of the record.
    void prepare();
    // FormClose: closes the log.
    void finish();
    void reject() override;

private:
    void showCurrent();
};
