#pragma once
#include <QDialog>
#include <QHash>

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The soil-group card on the current row of DM7.TbGround, opened with
// "Edit": saving writes the soil group's own columns, never the parcel's.
class TNewGround : public QDialog {
    Q_OBJECT
public:
    explicit TNewGround(QWidget* parent = nullptr);
    static TNewGround* instance();

    QString Hint;
    QPlainTextEdit* DBMemo1 = nullptr;                           // the name
    QButtonGroup *RadioGroup1 = nullptr, *RadioGroup2 = nullptr; // land kind; cut-out
    QHash<QString, QLineEdit*> fields;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;

    void FormShow();
    void SpeedButton1Click();
    void SpeedButton2Click();
    // Closing the card any other way than saving ("Отменить", Escape, the
    // close button) cancels the row's changes, so no half-made row is left
    // behind the window.
    void reject() override;

private:
    void showGroups();
};
