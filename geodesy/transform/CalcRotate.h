#pragma once
#include "common/VlmTypes.h"

#include <QString>
#include <QVector>

#include <optional>
#include <utility>

class DbConnection;

// The object engine of the coordinate tools: every object of a parcel
// collected into memory, carried into another rectangular system and written
// back. A transformation copies SourceObjects whole into TargetObjects and
// changes the copy, so one collection serves several computations; a caller
// that carries a collection once lets the engine carry the source where it
// lies instead (KeepSource).
//
// Object kinds, in the order they are collected:
//   0 a boundary contour (Polygon, points of Point: X, Y, Z)
//   1 the anchors of all annotations (Note: X, Y)
//   7 an annotation's polygon (NotePoint: X, Y)
//   6 the anchors of all areas of land used by others (Other: X, Y)
//  10 such an area's polygon (OtherPoint: X, Y)
//   2 all roads, two points per road (Road: X1, Y1, then X2, Y2)
//   3 a soil group (GroundPoint), 4 a plan contour (LandPoint),
//   8 a servitude (ServPoint), 9 a restriction (LimPoint): X, Y, Z
// Kinds 1, 6 and 2 exist only when their table has rows; a contour without
// points is an object without points; the others only with points.
namespace CalcRotate {
using VlmTypes::TVlmObj;
using VlmTypes::TVlmObjPoint;

enum ObjectKind : uint8_t {
    KindContour = 0,
    KindNoteAnchors = 1,
    KindRoads = 2,
    KindSoil = 3,
    KindPlan = 4,
    KindOtherAnchors = 6,
    KindNotePolygon = 7,
    KindServitude = 8,
    KindRestriction = 9,
    KindOtherPolygon = 10,
};

// The window's inputs as typed: the conditional station and target
// (LX1 ... LZ2), the reduced ones (EX1 ... EZ2), the direction angles LD1
// and ED1 and the rotation ED2.
struct RotateInputs {
    QString LX1 = QStringLiteral("0"), LY1 = QStringLiteral("0"), LZ1 = QStringLiteral("0");
    QString LX2 = QStringLiteral("0"), LY2 = QStringLiteral("0"), LZ2 = QStringLiteral("0");
    QString EX1 = QStringLiteral("0"), EY1 = QStringLiteral("0"), EZ1 = QStringLiteral("0");
    QString EX2 = QStringLiteral("0"), EY2 = QStringLiteral("0"), EZ2 = QStringLiteral("0");
    QString LD1 = QStringLiteral("0"), ED1 = QStringLiteral("0"), ED2 = QStringLiteral("0");
};

// What CalcAngles derives: the values read and the three angles (degrees).
// ED1 and ED2 hold the texts the fields get when an angle was computed.
struct RotateAngles {
    double LX1 = 0, LY1 = 0, LZ1 = 0, LX2 = 0, LY2 = 0, LZ2 = 0;
    double EX1 = 0, EY1 = 0, EZ1 = 0, EX2 = 0, EY2 = 0, EZ2 = 0;
    double CondAngle = 0;
    double RedAngle = 0;
    double RotAngle = 0;
    std::optional<QString> LD1, ED1, ED2;
};

// The conditional coordinates are read strictly (a text that is not a number
// throws VlmError), the others leniently, an empty text giving 0. The
// reduced direction is computed when the reduced points differ and the
// target is not at the origin, otherwise taken from ED1; the rotation is
// RedAngle - CondAngle when RedAngle is not 0, otherwise taken from ED2.
RotateAngles CalcAngles(const RotateInputs& in);

// A point turned about the reduced station as RotateObjects turns it.
TVlmObjPoint RotatePoint(const TVlmObjPoint& p, const RotateAngles& a, int round);
// A point carried by a transformation key (heights unchanged).
inline void KeyPoint(double& X, double& Y, double Kof, double Cx, double Cy, double CosA, double SinA) {
    const double x = Kof * X, y = Kof * Y;
    const double nx = Cx + CosA * x - SinA * y;
    const double ny = Cy + CosA * y + SinA * x;
    X = nx;
    Y = ny;
}

class Engine {
public:
    // The parcel collected last.
    int ID_Object = 0;
    QVector<TVlmObj> SourceObjects;
    QVector<TVlmObj> TargetObjects;
    // False: a transformation carries SourceObjects' points where they lie
    // and hands them over as TargetObjects, the source left empty.
    bool KeepSource = true;

    // Fills SourceObjects from the parcel's rows (a fixed number of
    // statements whatever the parcel holds).
    void CollectObjects(DbConnection& connection, int idObject);
    // The source turned as the angles say: the shift of the stations, the
    // rotation about the reduced station, then the heights shifted; rounded
    // to round decimals when round > 0.
    void RotateObjects(const RotateAngles& angles, int round);
    // The source carried by a key, rounded to Round decimals when Round > 0.
    void ApplyKey(int Round, double Kof, double Cx, double Cy, double CosA, double SinA);
    void ShiftObjects(double DX, double DY, double DZ);
    // The source set to one contour of the parcel owner holding the two
    // points (keys 0), the target emptied: what the key window converts
    // for the drawing editor's transformation tool.
    void SetPointPair(int owner, const TVlmObjPoint& p1, const TVlmObjPoint& p2);
    // The two points of that contour as converted; nothing before a
    // conversion.
    std::optional<std::pair<TVlmObjPoint, TVlmObjPoint>> TargetPointPair() const;
    void SwapObjectsXY();
    // Writes TargetObjects into the tables of the parcel ID_Object in one
    // transaction: an error rolls it all back and reaches the caller as
    // VlmError.
    // Rows that no longer exist are skipped.
    void WriteObjects(DbConnection& connection) const;

    // The points of the target's contours (kind 0) in object and point
    // order, for the calculation table.
    QVector<TVlmObjPoint> TargetContourPoints() const;
    // The number of points of all objects.
    int PointCount(const QVector<TVlmObj>& objects) const;

private:
    template <typename Fn> void transform(Fn fn);
};

// The engine the tools share for the run: the drawing editor's
// transformation tool puts its points into SourceObjects and reads
// TargetObjects after the key window answered "Ok".
Engine& SharedEngine();

// The rounding of a result to decimals (class 0); none when decimals <= 0.
double RoundResult(double value, int decimals);
} // namespace CalcRotate
