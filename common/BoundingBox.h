#pragma once
// A running bounding box over points given one by one.
#include <algorithm>

// A box that knows whether it holds anything, so that a coordinate of 0 is
// a value like any other; the first point sets it, later ones widen it.
struct BoundingBox {
    bool Set = false;
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;

    void Widen(double x, double y) {
        if (!Set) {
            MinX = MaxX = x;
            MinY = MaxY = y;
            Set = true;
            return;
        }
        MinX = std::min(MinX, x);
        MinY = std::min(MinY, y);
        MaxX = std::max(MaxX, x);
        MaxY = std::max(MaxY, y);
    }
    void Widen(const BoundingBox& other) {
        if (!other.Set)
            return;
        Widen(other.MinX, other.MinY);
        Widen(other.MaxX, other.MaxY);
    }
};
