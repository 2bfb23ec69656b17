#pragma once
#include "geodesy/construction/BaseFitting.h"
#include "geodesy/construction/ConstructionTable.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// "Сведение расстояния между базисами": a line of the parcel (points №1 and
// №2) stretched or shortened to the length of a base line (points №3 and
// №4), its points put into the calculation table and, on request, written
// back into the contour.
class TCalcBazis : public QDialog {
public:
    explicit TCalcBazis(QWidget* parent = nullptr);

    QString Hint;
    std::function<ConstructionTable::Link()> Table;

    struct Point {
        bool Set = false;
        int ID_Point = 0;
        double Number = 0;
        BaseFitting::Point3 P;
    };
    std::array<Point, 4> Points;
    // Per point №1 .. №4: key, Number, X, Y, Z.
    std::array<std::array<QLabel*, 5>, 4> PointLabels;
    // "Lнк =", "Lпр =" of the line, the base and the result.
    std::array<QLabel*, 2> LineLengths, BaseLengths, ResultLengths;
    // The result's X, Y, Z of the two points.
    std::array<std::array<QLabel*, 3>, 2> ResultLabels;
    QLineEdit* Edit25;
    QRadioButton *rbLeft, *rbMiddle, *rbRight, *rbHeightsYes, *rbHeightsNo;
    std::array<QToolButton*, 4> PickButtons;
    QToolButton *btnCalc, *btnRewrite, *btnClose;

    // The four points asked in turn, a cancelled pick going back to the one
    // before; false when the first is cancelled.
    bool PickAll();
    // One point through the picker ("Bazis1" .. "Bazis4"); false when cancelled.
    bool PickPoint(int index);
    void SetPoint(int index, const Point& point);
    // The lengths of the line and the base; Edit25 from the base.
    void CalcLengths();
    void Calculate(); // "Просчитать"
    void Rewrite();   // "Перезаписать"

private:
    BaseFitting::Fitted m_result;
    bool m_calculated = false;
};

// Shown modally with the hint ("Bazis1") after the four points are picked.
void ShowCalcBazis(const QString& hint, std::function<ConstructionTable::Link()> table);
