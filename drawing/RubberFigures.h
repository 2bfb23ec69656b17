#pragma once
#include <QPoint>
#include <QString>

class Canvas;

// The measurement texts of the editor's rubber figures.
namespace RubberFigures {
// The turn of a text along the segment a-b in window pixels: its screen
// direction (pixel x taken as the first coordinate), reduced by 180 between
// 90 and 270 so that the text stays upright.
double TextTurn(QPoint a, QPoint b);
// The text centred on the middle of a-b: "Arial" 8, Cyrillic, no
// background, in the canvas's font colour, turned along the segment at the
// current scale; the alignment goes back to left afterwards.
void MeasureText(Canvas& c, QPoint a, QPoint b, const QString& text);
// A length with two decimals as the measurement texts show it.
QString LengthText(double metres);
} // namespace RubberFigures
