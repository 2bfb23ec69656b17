#pragma once
// The rows of one geodetic project held in memory for a computation: read
// once, computed, and written back where their values changed.
#include "geodesy/traverse/CalcGeodeticData.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

class DbConnection;

namespace GeodeticRows {

// Names of points compare trimmed and without regard to case.
QString nameKey(const QString& name);
// A stored value: null for zero or a value that is not finite.
QVariant orNull(double v);
// A stored value: null only for a value that is not finite.
QVariant finiteOrNull(double v);
// Whether two stored values are the same (numbers by value, nulls alike).
bool same(const QVariant& a, const QVariant& b);
// theory moved by whole steps until sum - theory lies within ±limit.
inline double within(double theory, double sum, double limit, double step) {
    while (sum - theory < -limit)
        theory -= step;
    while (sum - theory > limit)
        theory += step;
    return theory;
}

// The written columns of a row: as read, and as the computation leaves them.
struct Written {
    int key = 0;
    QVariantList orig, now;
    bool changed() const;
};

struct FixedPoint : Written {
    QString NPoint, NSubPoint, NameKey;
    double X = 0, Y = 0, Z = 0;
    // now: Dcut, Dcutg, Dcutm, Dcutc, L, V
    double Dcut() const { return now.value(0).toDouble(); }
};

struct Station : Written {
    int Move = 0;
    double SortNumber = 0;
    QString NPoint, NameKey;
    int FixedRow = -1; // the fixed point of its name (fixedByName), or -1
    double X = 0, Y = 0, Z = 0, L = 0, Dcut = 0, Lcut = 0, EdL = 0, EdLcut = 0, EdX = 0, EdY = 0;
    double mnX = 0, mnY = 0, mlX = 0, mlY = 0, mcX = 0, mcY = 0;
    // Whether X and Y are coordinates: as loaded, X or Y not zero; after
    // the traverses are computed, whether the computation gave it some.
    bool Known = false;
    // now: X, Y, Z, Dcut, Dcutg, Dcutm, Dcutc, EdL, EdLcut, EdX, EdY
};

struct Picket : Written {
    int Move = 0;
    QString NChildPoint, NSubPoint;
    double hp = 0, hh = 0;
    // now: Lcut, Lcutg, Lcutm, Lcutc, Vcut, Vcutg, Vcutm, Vcutc, L, V, X, Y, Z
};

struct Level : Written {
    int Move = 0;
    QString NPoint;
    double Exces = 0;
    int Support = 0;
    // now: Correction, Z
};

struct MoveRow : Written {
    int Type = 0, Number = 0;
    bool inserted = false;
    // now: H, DifAngular, NormDifAngular, DifX, DifY, LenCourse, LenDif, DifRelative, ColPoints
};

// An adjustment that cannot be made: the command says why (the heading,
// then the reason) and writes nothing.
struct NotAdjusted {
    QString reason;
    QString heading = QStringLiteral("Уравнивание строгим способом не выполнено: ");
};

} // namespace GeodeticRows

struct CalcGeodeticData::Project {
    int key = 0;
    int Degree = 0, Lens = 0, Round = 0;
    bool HV = false;
    double SError = 0, MError = 0;
    GeodeticRows::Written counts; // ColInitPt, ColNodalPt, ColCourse, ColPoints, LenCourse

    std::vector<GeodeticRows::FixedPoint> fixed;
    std::vector<GeodeticRows::Station> stations; // in Move, SortNumber order
    std::vector<GeodeticRows::Picket> pickets;   // in Move, SortNumber order
    std::vector<GeodeticRows::Level> levels;     // in Move, SortNumber order
    std::vector<GeodeticRows::MoveRow> moves;

    QHash<QString, int> fixedByName;             // the first fixed point of a name
    QHash<QString, QVector<int>> stationsByName; // every station of a name, in order
    QHash<int, int> stationByKey;

    // Reads the project's rows.
    void load(DbConnection& connection, int project);
    // Indexes the rows added in memory (names and keys).
    void index();
    // Rows made in memory, for a project held without a database; angles
    // and directions in decimal degrees.
    void addFixed(const QString& name, double x, double y, double dcut = 0, double z = 0);
    void addLevel(int move, const QString& name, double exces, int support);
    void addStation(int move, const QString& name, double lcut, double l, double dcut = 0);
    // Writes the rows whose values changed; the statements run.
    int write(DbConnection& connection);

    const GeodeticRows::FixedPoint* fixedPoint(const QString& name) const;
    const GeodeticRows::Station* firstStation(const QString& name) const;
    GeodeticRows::MoveRow* move(int type, int number);
};
