#pragma once
#include <QDialog>
#include <QHash>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QStatusBar;

// The land-use category card on the current row of DM7.TbCategory: the
// caller writes "New" (after appending the row) or "Edit" into Hint and
// reads "Ok" or "Cancel" from it afterwards.
class TNewCategory : public QDialog {
    Q_OBJECT
public:
    explicit TNewCategory(QWidget* parent = nullptr);
    // The card, created on first use and kept.
    static TNewCategory* instance();

    QString Hint;
    // The land kind group "Угодья": its buttons' ids are the kinds' codes.
    QButtonGroup* RadioGroup1 = nullptr;
    // Bound boxes by column name (also their objectNames).
    QHash<QString, QLineEdit*> fields;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    void FormShow();
    void SpeedButton1Click();
    void SpeedButton2Click();
    // Closing the card any other way than saving ("Отменить", Escape, the
    // close button) cancels the row's changes, so no half-made row is left
    // behind the window.
    void reject() override;

private:
    void showKind();
};

class Dataset;
class QBoxLayout;
// A group of radio buttons that shows and writes one field of the dataset:
// each button's id is the value it stands for (ids 0 and 1 of a truth field
// stand for False and True). Choosing one puts the dataset into edit.
QButtonGroup* AddValueGroup(QWidget* owner, QBoxLayout* layout, const QString& title, const char* objectName,
                            const QList<QPair<QString, int>>& items, Dataset* dataset, const QString& field);
// Shows the field's value in the group made by AddValueGroup.
void ShowValueGroup(QButtonGroup* group, Dataset* dataset, const QString& field);
// Cancels the row the card was editing or inserting, if any: what a card
// closed without saving leaves.
void CancelCardRow(Dataset* dataset);
