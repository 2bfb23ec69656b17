#pragma once
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Point records shared by the plane-geodesy routines, the point lines of the
// coordinate grids and the drawing side. X is northing, Y easting (metres).

namespace VlmTypes {
// Result of a point construction.
struct TCalcPoint {
    int32_t Status = 0; // 1 when computed
    double X = 0;
    double Y = 0;
    double H = 0;
};

// An angle in degrees, minutes and seconds; the sign sits on the first
// non-zero of the three.
struct TDms {
    int32_t D = 0;
    int32_t M = 0;
    double S = 0;
};

// One named point.
struct TMapPoint {
    int32_t Number = 0;
    QString Name; // up to 255 characters
    QString Code; // up to 255 characters
    double X = 0;
    double Y = 0;
    double H = 0;
    double Extra = 0; // carried along with the point
};

// A point set; the leading block is carried along uninterpreted.
struct TMapPoints {
    std::array<uint8_t, 256> Header{};
    std::vector<TMapPoint> Points;
};
} // namespace VlmTypes
