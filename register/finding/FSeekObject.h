#pragma once
#include "register/finding/SeekObjectLogic.h"

#include <QDialog>

class QAction;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// "Поиск по фамилии и адресу": parcels by holder, address and number; the
// register walks through the matches.
class TSeekObject : public QDialog {
    Q_OBJECT
public:
    explicit TSeekObject(QWidget* parent = nullptr);
    SeekObject::Search search;
    // In the order of SeekObject::Criteria().
    QRadioButton* Radio[9] = {};
    QLineEdit* Edit[9] = {};
    QPushButton *SpeedButton3 = nullptr, *FindNext = nullptr, *SpeedButton2 = nullptr;
    QTableWidget* DBGridSelect = nullptr;
    QAction *MarkPolygon = nullptr, *UnMarkPolygon = nullptr;

    void SpeedButton3Click();
    void FindNextClick();
    void DBGridSelectDblClick();
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillGrid();
    void setWidth();
};
