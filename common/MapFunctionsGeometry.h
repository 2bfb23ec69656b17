#pragma once

#include <cstdint>

// Plane geometry of the map-document side: directions, point tests, the
// intersection of two lines and the clipping of segments to a rectangle.
// The rectangle's boundary counts as inside.
namespace MapFunctions {
// A map point.
struct TMapXYZ {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

// Intersection of two lines.
struct TCrossResult {
    int32_t Status = 0; // 1 when the intersection lies where the mode asks
    double X = 0;
    double Y = 0;
};

// A segment clipped to a rectangle.
struct TClipResult {
    bool Visible = false;
    uint8_t Count = 0; // rectangle sides the segment crossed
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
};

TMapXYZ MakeMapPoint(double X, double Y, double Z);

// Direction angle of P1 to P2 in radians, 0 up to 2 pi; equal points give pi/2.
double DirectionAngleRad(double X1, double Y1, double X2, double Y2);
// Angle between P1P2 and P3P4 in degrees, -180 to 180; axis-parallel lines
// take their exact axis direction.
double AngleBetweenLines(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                         double Y4);
// Whether |P1P2| and |P1P| + |PP2| differ by less than Tol.
bool PointOnSegment(double X1, double Y1, double X2, double Y2, double X, double Y, double Tol);
bool PointsWithin(double X1, double Y1, double X2, double Y2, double TolX, double TolY);

// Position of a point against the rectangle, 1..9 row by row from the top
// left; 5 is inside.
int RegionCode(double MinX, double MinY, double MaxX, double MaxY, double X, double Y);
// Intersection of the line P1P2 with the line P3P4. Mode 0: within P1P2 and
// not P2; 1: also within P3P4; 2: within both segments; 3: within P1P2.
void IntersectLines(int Mode, TCrossResult& R, long double X1, long double Y1, long double X2, long double Y2,
                    long double X3, long double Y3, long double X4, long double Y4);
// Clips P1P2 to the rectangle: the visible part from the first to the second
// point and the number of sides crossed; a segment through a corner from
// outside to outside counts that corner on two sides.
void ClipSegment(TClipResult& R, double MinX, double MinY, double MaxX, double MaxY, double X1, double Y1,
                 double X2, double Y2);
bool SegmentTouchesRect(double MinX, double MinY, double MaxX, double MaxY, double X1, double Y1, double X2,
                        double Y2);
} // namespace MapFunctions
