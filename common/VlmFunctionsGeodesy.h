#pragma once
#include "common/VlmTypesPoints.h"

#include <QString>

// Plane geodesy and angles. Coordinates are plane rectangular, X north and
// Y east; a direction angle runs from +X towards +Y (clockwise on the map),
// in degrees.
namespace VlmFunctions {
using VlmTypes::TCalcPoint;
using VlmTypes::TDms;
using VlmTypes::TMapPoint;
using VlmTypes::TMapPoints;

// The point at Dist from (X0, Y0) in the direction Angle + DeltaAngle.
void PolarPoint(TCalcPoint& R, double X0, double Y0, double H0, double Angle, double DeltaAngle, double Dist);
// The point at Dist from P1 in the direction of P1P2 turned by Angle (equal
// points: the direction 0 turned by Angle).
void PointFromLine(TCalcPoint& R, double X1, double Y1, double H1, double X2, double Y2, double H2,
                   double Angle, double Dist);
// As PointFromLine into a named point (number 1, name "1"); Dist 0 means |P1P2|.
void PointAlongLine(TMapPoint& P, double X1, double Y1, double H1, double X2, double Y2, double H2,
                    double Angle, double Dist);
// Moves P2 with the base point P1 to NewX1/NewY1/NewH1 (0 keeps an axis) and
// turns it about the base point by Angle.
void MoveRotatePoint(TMapPoint& P, double X1, double Y1, double H1, double X2, double Y2, double H2,
                     double NewX1, double NewY1, double NewH1, double Angle);

// Direction of P1 to P2 in degrees, 0 up to 360: a side along an axis has
// its exact direction (0, 90, 180, 270), equal points give 0.
long double SideDirection(long double X1, long double Y1, long double X2, long double Y2);
// Direction angle of P1 to P2, 0 up to 360; equal points give 90.
double DirectionAngle(double X1, double Y1, double X2, double Y2);
// Direction of P1 to P2 plus Angle, not wrapped: a side along an axis has
// its exact direction (0, 90, 180, 270); equal points give 0 plus Angle.
double DirectionPlusAngle(double X1, double Y1, double H1, double X2, double Y2, double H2, double Angle);
// Inclination atan(dY / dX) in radians; never divides by zero.
double LineSlopeAngle(double X1, double Y1, double X2, double Y2);
// Angle between P1P2 and P3P4 in degrees, -180 to 180; sides along an axis
// take their exact directions, a line of equal points the direction 0.
double AngleBetweenLines(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                         double Y4);
// Angle at P2 turned clockwise from P2->P3 to P2->P1, 0 up to 360.
long double VertexAngle(long double X1, long double Y1, long double X2, long double Y2, long double X3,
                        long double Y3);
// Whether P lies strictly inside the segment P1P2 (an end gives false).
bool IsPointOnSegment(double X1, double Y1, double X2, double Y2, double X, double Y);

// A + B, reduced once into 0..360.
double AddAngles(double A, double B);
void DegToDms(TDms& R, double Deg);
double DmsToDeg(const TDms& R);
TDms MakeDms(int32_t D, int32_t M, double S);
// "-30 15 36" -> -30.26; a fourth number is ignored.
double DmsTextToDegrees(const QString& Text);

// X for the measurement kinds 0 to 3, 0 for any other kind.
double AngleByKind(int Kind, double X);
// Horizontal distance of a measured line.
double ReduceDistance(int Kind, int AngleKind, double Dist, double Angle);
// Height of the sighted point by trigonometric levelling.
double TrigHeight(int Kind, int AngleKind, double L, double V, double S, double StationHeight,
                  double InstrumentHeight, double TargetHeight);
} // namespace VlmFunctions
