#pragma once
#include "documents/finding/FindCriteria.h"
#include "forms/FormWindowsUi.h"

#include <QDialog>
#include <QList>

class QAction;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

// A documents register's find dialog: one radio button and text box per
// criterion, "&Найти", "&Найти далее" and "&Отменить". Its result stays
// open after it closes, so the register can go on to the next match.
class TSeekDialog : public QDialog {
    Q_OBJECT
public:
    TSeekDialog(const Finding::Member& member, QWidget* parent = nullptr);
    Finding::Search search;
    QList<QRadioButton*> Radio;
    QList<QLineEdit*> Edit;
    QPushButton *Find = nullptr, *FindNext = nullptr, *Cancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    // The record variant's marks (Ctrl+M, Ctrl+U); null in the card variant.
    QAction *MarkPolygon = nullptr, *UnMarkPolygon = nullptr;

    int checkedCriterion() const;
    void FindClick();
    void FindNextClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mark(bool set);
    void showCount();
};

// The seven members, each over its register.
class TSeekRecord : public TSeekDialog {
    Q_OBJECT
public:
    explicit TSeekRecord(QWidget* parent = nullptr) : TSeekDialog(Finding::SeekRecord(), parent) {}
};
class TSeekBuilding : public TSeekDialog {
    Q_OBJECT
public:
    explicit TSeekBuilding(QWidget* parent = nullptr) : TSeekDialog(Finding::SeekBuilding(), parent) {}
};
class TSeekCard : public TSeekDialog {
    Q_OBJECT
public:
    explicit TSeekCard(QWidget* parent = nullptr) : TSeekDialog(Finding::SeekCard(), parent) {}
};
class TSeekTechDoc : public TSeekDialog {
    Q_OBJECT
public:
    explicit TSeekTechDoc(QWidget* parent = nullptr) : TSeekDialog(Finding::SeekTechDoc(), parent) {}
};
class TSeekLease : public TSeekDialog {
    Q_OBJECT
public:
    explicit TSeekLease(QWidget* parent = nullptr) : TSeekDialog(Finding::SeekLease(), parent) {}
};
class TSeekOrder : public TSeekDialog {
    Q_OBJECT
public:
    explicit TSeekOrder(QWidget* parent = nullptr) : TSeekDialog(Finding::SeekOrder(), parent) {}
};
class TSeekGosakt : public TSeekDialog {
    Q_OBJECT
public:
    explicit TSeekGosakt(QWidget* parent = nullptr) : TSeekDialog(Finding::SeekGosakt(), parent) {}
};

// What the register windows do with their find and selection dialogs.
namespace DocumentFinding {
// The find and pick dialogs by form ("SeekRecord", "SelectBook", ...), for
// the documents' window table.
Forms::WindowTable windows();
// Shows the dialog modally.
void Show(const QString& form);
// Find next from the register: when the dialog exists and its result is
// open, its "&Найти далее" is enabled and pressed; otherwise, with
// openOtherwise, the dialog is shown.
void FindNext(const QString& form, bool openOtherwise);
// A register's quick search through its find dialog (made when missing):
// the criterion of the box `edit` checked, the text put into that box and
// "&Найти" pressed. True when the result has rows.
bool SearchThrough(const QString& form, const QString& edit, const QString& text);
// The technical documents' search by holder and the leases' by lessee: the
// message for a miss ("Заказчик ... не найден в базе !"), empty when found.
QString HolderSearch(const QString& text);
QString LesseeSearch(const QString& text);
} // namespace DocumentFinding
