#pragma once
#include "geodesy/points/ListPointData.h"

#include <QDialog>
#include <optional>

class DatasetNavigator;
class QLabel;
class QStatusBar;
class QTableView;
class QToolButton;

// "Выбор координат из списка": the vertices of the parcel register's
// current parcel; the caller names the input in Hint and reads the pick
// (or the marked rows, when it allowed marking several) after "Ok".
class TListPoint : public QDialog {
    Q_OBJECT
public:
    explicit TListPoint(QWidget* parent = nullptr);

    ListPointData logic;
    QString& Hint() { return logic.Hint; }

    QTableView* DBGrid1;
    DatasetNavigator* DBNavigator1;
    QToolButton *SpeedButton1, *SpeedButton2;
    QStatusBar* StatusBar1;
    QLabel* StatusText;

    // Multi-row marking in the grid.
    void setMarking(bool on);
    // Confirms the current row (and the marked ones) and closes with "Ok";
    // the button, a double click and Enter in the grid.
    void ConfirmPick();
    void SpeedButton1Click();
    // The parcel list: the register moves to the chosen parcel.
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

namespace ListPointWindow {
// The picker, made on first use and kept.
TListPoint* Ensure();
// Shown modally with the mode and the marking; the picker itself (its
// fields) on "Ok", null otherwise. Marking is switched off again.
TListPoint* Pick(const QString& hint, bool marking);
void Reset();
} // namespace ListPointWindow
