#pragma once

// The coordinate codec of coded shapefile layers (file code other than
// 9994): one stateless bijection per axis (0 for x, 1 for y) on the 64 bits
// of a double, worked in integers only, so that decoding gives back exactly
// the bits that were encoded. Finite values stay finite; infinities and NaNs
// pass unchanged.
namespace MapCode {
double EncodeCoordinate(int Axis, double Value);
double DecodeCoordinate(int Axis, double Value);
} // namespace MapCode
