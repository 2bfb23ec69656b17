#pragma once
#include <QString>

#include <array>

// Rounding by precision class: the one rounding of the coordinates, lengths
// and areas the system stores, shows and prints.
namespace Precision {
// Precision classes; classes 1 to 8 take their decimals from the settings.
enum PrecisionClass {
    AnyDecimals = 0,      // the caller gives the decimals
    Coordinates = 1,      // plane coordinates X, Y
    ParcelArea = 2,       // parcel area, m²
    OtherArea = 3,        // contours, plan, soil groups
    ParcelHectares = 4,   // parcel area, ha
    BalanceArea = 5,      // land-balance areas, m²
    BalanceHectares = 6,  // land-balance areas, ha
    ThousandHectares = 7, // areas in thousands of hectares
    LineLength = 8,       // line lengths
};

// The decimals of classes 1 to 8 as the settings hold them at the moment of
// the call (index 0 is unused); the defaults apply to a settings file
// without the keys.
struct PrecisionSettings {
    std::array<int, 9> Decimals{0, 3, 2, 3, 2, 2, 5, 4, 2};
};

// The number of decimals a call rounds to; throws VlmError for a class
// outside 0..8 or decimals outside 0..9.
int PrecisionDecimals(int kind, int decimals, const PrecisionSettings& settings);
// Integer part plus the fraction rounded to the class's decimals, ties to
// even, in extended precision: 0.125 -> 0.12, -2.125 -> -2.12, 12.5 at 0
// decimals -> 12.
double RoundByPrecision(double value, int kind, int decimals, const PrecisionSettings& settings);
// The same as text with "," padded with zeros to the decimals: 7 at 3
// decimals -> "7,000".
QString RoundByPrecisionText(double value, int kind, int decimals, const PrecisionSettings& settings);
// Class 0 shortcuts used by the recalculations: stored lengths (2 decimals)
// and blob coordinates (4 decimals).
double Round2(double value);
double Round4(double value);
// The general number text with "," padded with zeros to the decimals.
QString PaddedText(long double value, int decimals);
} // namespace Precision
