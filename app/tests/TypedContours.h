#pragma once
// A parcel's contours typed through the register window as an operator
// types them: "Новый контур" for each contour, then each corner through the
// point card (its number, X and Y, "Сохранить").
#include "register/main/FMain.h"
#include "register/tests/WindowFixture.h"
#include "testsupport/FiveCornerPlot.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/Typing.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

using TypedCorner = PlotCorner;
using TypedContour = std::vector<TypedCorner>;

// The five-corner plot (1 100 m², clockwise) closed by its first corner, then
// a cut-out of corners 6 to 9 on the box (xMin, yMin) - (xMax, yMax), drawn
// anticlockwise against it and closed by its first corner or left open.
inline TypedContour PlotWithCutOut(double x0, double y0, double xMin, double yMin, double xMax, double yMax,
                                   bool cutClosed) {
    TypedContour c = FiveCornerPlot(true, x0, y0);
    const TypedContour cut = {{6, xMin, yMin}, {7, xMin, yMax}, {8, xMax, yMax}, {9, xMax, yMin}};
    c.insert(c.end(), cut.begin(), cut.end());
    if (cutClosed)
        c.push_back(cut.front());
    return c;
}

// A number as the operator types it.
inline QString TypedNumber(double v) {
    return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

inline void TypeContours(TMain* main, ScriptedModalRunner& modal, const std::vector<TypedContour>& contours) {
    for (const TypedContour& corners : contours) {
        main->Item(QStringLiteral("nPolygonNew"))->trigger();
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(main->Grid(QStringLiteral("DBGridPoint")), &in);
        for (const TypedCorner& c : corners) {
            modal.expect("NewPoints", [&c](QDialog* d) {
                retype(child<QLineEdit>(d, "Number"), QString::number(int(c.Number)));
                typeInto(child<QLineEdit>(d, "X"), TypedNumber(c.X));
                typeInto(child<QLineEdit>(d, "Y"), TypedNumber(c.Y));
                child<QPushButton>(d, "SpeedButton1")->click();
                return d->result();
            });
            main->Item(QStringLiteral("nPointNew"))->trigger();
        }
    }
}
