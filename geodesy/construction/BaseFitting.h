#pragma once
#include <QString>

// The linear intersection's check of its two distances and the fitting of a
// line of the parcel to the length of a base line, without their windows.
namespace BaseFitting {

// Why two distances d1 (from the station) and d2 (from the target) give no
// intersection over a base of the given length: the circles lie apart, one
// lies inside the other, or the points coincide. Empty when they cross.
QString MarkRefusal(double base, double d1, double d2);
QString TooFarText();
QString InsideText();
QString SameText();

struct Point3 {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

// "Lнк" (in space) and "Lпр" (horizontal), rounded to 8 decimals.
struct Lengths {
    double Slope = 0;
    double Plan = 0;
};
Lengths LineLengths(const Point3& a, const Point3& b);
// A length as the window shows it.
QString LengthText(double length);

// "в лево", "по середине", "в право": the first point, both halves or the
// second point takes the change.
enum class Share { Left = 0, Middle = 1, Right = 2 };

struct Fitted {
    Point3 First;
    Point3 Second;
};
// The line first-second lengthened or shortened along itself to target
// (horizontal length, or in space with heights); the height of a moved
// point follows the slope towards the other point. Throws VlmError for a
// line of no length.
Fitted Fit(const Point3& first, const Point3& second, double target, Share share, bool heights);
QString ZeroLineText();
} // namespace BaseFitting
