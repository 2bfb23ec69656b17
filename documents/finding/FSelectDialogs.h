/*
 * Declares the selection window and seven thin classes that pass a different Finding::Member to
 * its constructor. The behaviour is all in TSelectDialog, and what sets the registers apart is the
 * member's data: form name, criteria, grid columns and titles, and the datasets to move.
 */
#pragma once
#include "documents/finding/FindCriteria.h"

#include <QDialog>

class DatasetNavigator;
class QAction;
class QComboBox;
class QLabel;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolButton;

// "Отбор записей": one field of the register chosen from a list, a value
// typed or picked, every record that satisfies it in the dialog's own grid
// with their count; going to a row moves the register there.
class TSelectDialog : public QDialog {
    Q_OBJECT
public:
    TSelectDialog(const Finding::Member& member, QWidget* parent = nullptr);
    // Owns the dataset shown by Navigator and DBGrid1. As a member it is destroyed before the
    // QDialog base deletes the child widgets, so the dataset goes first.
    Finding::Selection selection;
    QToolBar* ToolBar1 = nullptr;
    DatasetNavigator* Navigator = nullptr;
    QAction *ToolButton5 = nullptr, *ToolButton2 = nullptr;
    // The row of ComboBox1 is the criterion's index; ComboBox2 holds the value, free text or one
    // from the list.
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr;
    QLabel* DateLabel = nullptr; // Label3 (Label4 in the books)
    // Shown while the chosen criterion has its picker flag set.
    QToolButton* sbSelectKuatu = nullptr;
    QTableView* DBGrid1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    void ComboBox1Change();
    void ToolButton5Click();
    void ToolButton2Click();
    void sbSelectKuatuClick();

protected:
    // Watches the line edit of ComboBox2, to turn Enter into a search.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Finding::SelectBook() returns a function-local static, so the reference handed on stays valid
// after construction.
class TSelectBook : public TSelectDialog {
    Q_OBJECT
public:
    explicit TSelectBook(QWidget* parent = nullptr) : TSelectDialog(Finding::SelectBook(), parent) {}
};
class TSelectCards : public TSelectDialog {
    Q_OBJECT
public:
    explicit TSelectCards(QWidget* parent = nullptr) : TSelectDialog(Finding::SelectCards(), parent) {}
};
class TSelectTechDoc : public TSelectDialog {
    Q_OBJECT
public:
    explicit TSelectTechDoc(QWidget* parent = nullptr) : TSelectDialog(Finding::SelectTechDoc(), parent) {}
};
class TSelectLease : public TSelectDialog {
    Q_OBJECT
public:
    explicit TSelectLease(QWidget* parent = nullptr) : TSelectDialog(Finding::SelectLease(), parent) {}
};
class TSelectOrder : public TSelectDialog {
    Q_OBJECT
public:
    explicit TSelectOrder(QWidget* parent = nullptr) : TSelectDialog(Finding::SelectOrder(), parent) {}
};
class TSelectBuilding : public TSelectDialog {
    Q_OBJECT
public:
    explicit TSelectBuilding(QWidget* parent = nullptr) : TSelectDialog(Finding::SelectBuilding(), parent) {}
};
class TSelectGosAkt : public TSelectDialog {
    Q_OBJECT
public:
    explicit TSelectGosAkt(QWidget* parent = nullptr) : TSelectDialog(Finding::SelectGosAkt(), parent) {}
};
