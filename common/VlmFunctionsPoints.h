#pragma once
#include "common/VlmTypesPoints.h"

#include <QPointF>
#include <QString>

class QPainter;

// Point records, point lines, point-set transformation and device transforms.
namespace VlmFunctions {
using VlmTypes::TCalcPoint;
using VlmTypes::TDms;
using VlmTypes::TMapPoint;
using VlmTypes::TMapPoints;

void SetPointXYH(TMapPoint& P, double X, double Y, double H);
// Number, X, Y, H, name and code separated by blanks or tabs (runs count as
// one). A line that begins with a blank has an empty number word: P.Number is
// left as it was and the first value read is X. Numbers are read leniently
// (stray characters dropped); an exponent form is read as written, and an
// infinity, a not-a-number or a value beyond a double throws VlmError.
void ParsePointLine(const QString& Line, TMapPoint& P);
// Similarity transformation taking P1s to P1t and P2s to P2t; with all four
// target coordinates 0 a rotation by Angle degrees about P1s. Throws VlmError
// when the two source points coincide.
void TransformMapPoints(const TMapPoints& Src, TMapPoints& Dst, double X1s, double Y1s, double H1s,
                        double X2s, double Y2s, double H2s, double X1t, double Y1t, double H1t, double X2t,
                        double Y2t, double H2t, double Angle);

// Writes Text at the device point of the logical point P, shifted by KX text
// widths and KY text heights (-0.5, -0.5 centres it), in device pixels.
void TextOutDevice(QPainter& Canvas, const QPointF& P, const QString& Text, double KX, double KY);
// Sets the world transform that turns by Angle degrees about (W/2, H/2).
void SetRotationTransform(QPainter& DC, int W, int H, double Angle);
} // namespace VlmFunctions
