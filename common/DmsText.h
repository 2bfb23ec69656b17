#pragma once
#include "common/VlmTypesPoints.h"

#include <QString>

// Angles shown as degrees, minutes and seconds: the seconds are rounded to
// the shown decimals before the angle is split, so a rounded 60 seconds
// carries into the minutes and 60 minutes into the degrees (179.99999° at
// whole seconds is 180° 0' 0", never 179° 59' 60"). Nothing is wrapped:
// 359° 59' 59.9999" at whole seconds is 360° 0' 0", as a direction angle
// kept in 0 .. 360 may be.
namespace DmsText {
// The parts: whole degrees, whole minutes and the seconds rounded (ties to
// even, as every rounding by precision) to Decimals (0 to 9); the sign goes
// to the first non-zero part, as DegToDms puts it.
VlmTypes::TDms Rounded(double Deg, int Decimals);
// Degrees + DegreeMark + minutes + MinuteMark + the seconds with Decimals
// decimals ("," as the separator, padded with zeros) + SecondMark.
QString Text(double Deg, int Decimals, const QString& DegreeMark, const QString& MinuteMark,
             const QString& SecondMark);
} // namespace DmsText
