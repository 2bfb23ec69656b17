#pragma once
#include "geodesy/construction/ConstructionTable.h"

#include <QDialog>
#include <QString>

#include <functional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolButton;
class TListPoint;

// What the construction windows share: named controls and the picked point.
namespace ConstructionWidgets {
QLabel* label(QWidget* owner, const char* name, const QString& text = QString());
QLineEdit* edit(QWidget* owner, const char* name, const QString& text = QStringLiteral("0"));
QToolButton* tool(QWidget* owner, const char* name, const QString& caption);
QStatusBar* status(QWidget* owner, const QString& text);
// "Просчитать" (btnCalc) and "Отменить" (btnCancel) side by side under the
// layout's other rows.
void calcCancel(QWidget* owner, QBoxLayout* layout, QToolButton*& calc, QToolButton*& cancel);
// The point picker shown with the mode; the picker on "Ok", null otherwise.
const TListPoint* pick(const QString& mode);
// The current parcel's key; 0 without one.
int currentParcel();
} // namespace ConstructionWidgets

// The secant's and the buffer's window: points №1 ("от точки") and №2 ("до
// точки") with key, SortNumber, Number, X and Y shown as text, the width
// Edit1 and the picking buttons; Calculate is the window's own.
class TTwoPointWindow : public QDialog {
public:
    TTwoPointWindow(const char* name, const QString& caption, const QString& firstMode,
                    const QString& secondMode);

    std::function<ConstructionTable::Link()> Table;
    // Point rows: key, SortNumber, Number, X, Y.
    QLabel* Row1[5];
    QLabel* Row2[5];
    QLineEdit* Edit1;
    QToolButton *SpeedButton1, *SpeedButton2, *btnCalc, *btnCancel;

    struct Chosen {
        int ID_Point = 0;
        double SortNumber = 0, Number = 0, X = 0, Y = 0;
    };
    void SetPoint(int row, const Chosen& p);
    // "Просчитать".
    virtual void Calculate() = 0;

protected:
    ConstructionTable::Link table() const;
    QWidget* m_extra; // the window's own controls go here
};
