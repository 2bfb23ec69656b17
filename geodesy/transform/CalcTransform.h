#pragma once
#include <QString>
#include <QVector>

#include <optional>

// Transformation keys between two plane rectangular systems (X north, Y
// east): a point (X, Y) goes to
//   X' = Cx + Kof * (X * CosA - Y * SinA),
//   Y' = Cy + Kof * (Y * CosA + X * SinA);
// heights are not changed. The key is fitted by least squares from common
// points known in both systems (a four-parameter similarity).
namespace CalcTransform {

struct TransformKey {
    double Cx = 0;
    double Cy = 0;
    double Kof = 1;
    double SinA = 0;
    double CosA = 1;
};

// A row of the common points: Active null, false or true; the first (local)
// system X1, Y1, Z1 and the second (reduced) X2, Y2, Z2.
struct CommonPoint {
    qint64 Id = 0; // the row's key in the store; 0 before it is stored
    std::optional<bool> Active = true;
    QString Name;
    double X1 = 0, Y1 = 0, Z1 = 0;
    double X2 = 0, Y2 = 0, Z2 = 0;
};

// The message of a fit without two distinct active points.
QString NotEnoughText();

// The key from the rows whose Active is true. Throws VlmError with
// NotEnoughText() when they are fewer than two distinct points of the first
// system (the key would be undefined).
TransformKey FitKey(const QVector<CommonPoint>& points);

// Common points from clipboard text: one point a line (CR LF or LF), blank
// lines skipped, tabs taken as blanks; words name, X1, Y1, Z1, X2, Y2, Z2,
// the seventh taking the rest of the line; numbers read leniently, a missing
// or unreadable word giving 0. Every row is active.
QVector<CommonPoint> ParsePastedPoints(const QString& text);

// The row with the two systems exchanged (heights too).
CommonPoint Swapped(const CommonPoint& p);

// The value shown in the result fields: up to 15 significant digits, ",".
QString KeyValueText(double value);
} // namespace CalcTransform
