#pragma once
#include "register/finding/SelectObjectLogic.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTableWidget;
class QToolButton;

// "Отбор записей": the parcels satisfying one condition on one subject; the
// register moves to a chosen one.
class TSelectObj : public QDialog {
    Q_OBJECT
public:
    explicit TSelectObj(QWidget* parent = nullptr);
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr;
    QToolButton *sbSelectKuatu = nullptr, *ToolButton5 = nullptr, *ToolButton2 = nullptr, *tbPrint = nullptr;
    QLabel *Label3 = nullptr, *StatusBar1 = nullptr;
    QTableWidget* DBGridBarcode = nullptr;
    QWidget* DBNavigator = nullptr;
    QList<SelectObject::Row> Rows;

    void ToolButton5Click();
    void ToolButton2Click();
    void ComboBox1Change();
    void sbSelectKuatuClick();
    void tbPrintClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
};
