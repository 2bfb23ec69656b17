/*
 * Turns the rows of a geodetic project into drawable scheme objects and keeps the view through
 * which they are shown. SchemeRows::Read fetches the rows, BuildSchemeObjects groups them into
 * objects with extents, and LoadProjectObjects stores the result in the class. FitAll, SetScale
 * and a step in ZoomHistory change Scale or the centre and then go through RedrawScheme, which
 * loads the objects if needed, composes a new picture, records the view and refreshes the status
 * texts. The drawing area has to be set before FitAll, because the conversions between pixels,
 * picture and ground rest on the sizes measured there.
 */
#include "geodesy/scheme/TraverseSchemeData.h"

#include "common/BoundingBox.h"
#include "common/PrecisionRounding.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "data/Data3.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "geometry/GeometryDb.h"
#include "platform/dataset/Dataset.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

using VlmTypes::TMapObject;
using VlmTypes::TMapStation;

namespace {

// An inch is 25.4 mm, so 96 pixels at 96 dpi make 2540 units of 0.01 mm.
constexpr double HimetricPerInch = 2540;

// A NULL column reads as 0, so 0, 0 means "no coordinates" here. Callers combine this with a
// separate flag for points really stored at the origin.
bool hasCoordinates(const TMapStation& s) {
    return s.X != 0 || s.Y != 0;
}
// X and Y both stored, both 0.
bool storedAtOrigin(const QVariant& x, const QVariant& y) {
    return !x.isNull() && !y.isNull() && x.toDouble() == 0 && y.toDouble() == 0;
}
double roundHalfEven(double v) {
    return double(VlmFunctions::RoundHalfEven(v));
}

// The extent over the points with coordinates (placed), 0 a coordinate
// like any other; whether there was any.
bool computeExtent(TMapObject& o, const std::vector<char>& placed) {
    // The list of flags must have an entry for each station of the object, in the same order. In
    // these types Y is the easting and X the northing, so Y is passed as the box's horizontal
    // value.
    BoundingBox box;
    for (int i = 0; i < o.Stations.size(); ++i)
        if (placed[size_t(i)])
            box.Widen(o.Stations[i].Y, o.Stations[i].X);
    // The box's X is the easting, the reverse of the stations' naming; swapping the two here would
    // turn the extent on its side.
    o.MinE = box.MinX;
    o.MinN = box.MinY;
    o.MaxE = box.MaxX;
    o.MaxN = box.MaxY;
    return box.Set;
}

} // namespace

// --- Rows ------------------------------------------------------------------------------------

SchemeRows SchemeRows::Read(DbConnection& c, int project) {
    SchemeRows r;
    {
        QSqlQuery q =
            SqlRun::exec(c, QStringLiteral("Select HV From Geodetic Where ID_Geodetic = ?"), {project});
        // A project without a row, or with a NULL in HV, gives false; next() is tested first, so
        // no value is read without a row.
        r.HV = q.next() && q.value(0).toBool();
    }
    {
        QSqlQuery q = SqlRun::exec(c,
                                   QStringLiteral("Select ID_Geostation, NPoint, X, Y, Z, MoveX, MoveY "
                                                  "From Geostation Where ID_Geodetic = ? "
                                                  "Order By SortNumber, ID_Geostation"),
                                   {project});
        while (q.next()) {
            Fixed f;
            f.Key = q.value(0).toInt();
            f.NPoint = q.value(1).toString();
            f.X = q.value(2).toDouble();
            f.Y = q.value(3).toDouble();
            // Taken from the query's values and not from f.X and f.Y, which no longer tell NULL
            // from 0.
            f.AtOrigin = storedAtOrigin(q.value(2), q.value(3));
            f.Z = q.value(4).toDouble();
            f.MoveX = q.value(5).toDouble();
            f.MoveY = q.value(6).toDouble();
            r.fixed.push_back(std::move(f));
        }
    }
    {
        // Move has to lead the order: BuildSchemeObjects takes neighbouring rows with the same
        // Move as one traverse and would cut a traverse in pieces if its rows were scattered. The
        // key comes last to settle equal sort numbers.
        QSqlQuery q =
            SqlRun::exec(c,
                         QStringLiteral("Select ID_Geoproject, Move, NPoint, X, Y, Z, L, Dcut, Lcut, "
                                        "mnX, mnY, mlX, mlY, mcX, mcY From Geoproject "
                                        "Where ID_Geodetic = ? Order By Move, SortNumber, "
                                        "ID_Geoproject"),
                         {project});
        while (q.next()) {
            TMapStation s;
            s.Key = q.value(0).toInt();
            s.Move = q.value(1).toInt();
            s.Name = q.value(2).toString();
            s.X = q.value(3).toDouble();
            s.Y = q.value(4).toDouble();
            // For stations the origin flag is kept beside the rows, as a set of keys that
            // placedStation looks up later.
            if (storedAtOrigin(q.value(3), q.value(4)))
                r.stationsAtOrigin.insert(int(s.Key));
            s.Z = s.H = q.value(5).toDouble();
            s.L = q.value(6).toDouble();
            s.Dcut = q.value(7).toDouble();
            s.Lcut = q.value(8).toDouble();
            s.mnX = q.value(9).toDouble();
            s.mnY = q.value(10).toDouble();
            s.mlX = q.value(11).toDouble();
            s.mlY = q.value(12).toDouble();
            s.mcX = q.value(13).toDouble();
            s.mcY = q.value(14).toDouble();
            r.stations.push_back(std::move(s));
        }
    }
    {
        // As with stations, rows of one Move must be adjacent, since a new picket group starts
        // wherever Move differs from the row before.
        QSqlQuery q =
            SqlRun::exec(c,
                         QStringLiteral("Select ID_Geopoint, ID_Geoproject, Move, NChildPoint, X, Y, Z, "
                                        "MoveX, MoveY From Geopoint Where ID_Geoproject = ? "
                                        "Order By Move, SortNumber, ID_Geopoint"),
                         {project});
        while (q.next()) {
            Picket p;
            p.Key = q.value(0).toInt();
            p.Project = q.value(1).toInt();
            p.Move = q.value(2).toInt();
            p.NChildPoint = q.value(3).toString();
            p.X = q.value(4).toDouble();
            p.Y = q.value(5).toDouble();
            p.AtOrigin = storedAtOrigin(q.value(4), q.value(5));
            p.Z = q.value(6).toDouble();
            p.MoveX = q.value(7).toDouble();
            p.MoveY = q.value(8).toDouble();
            r.pickets.push_back(std::move(p));
        }
    }
    return r;
}

// --- Objects ---------------------------------------------------------------------------------

QVector<TMapObject> BuildSchemeObjects(const SchemeRows& rows, bool splitLegs,
                                       std::vector<char>* placedObjects) {
    // Builds the objects in the order fixed points, traverses with their legs, picket groups.
    // Points are collected first and the extents computed at the end, because lines and groups
    // keep growing while the rows are walked.
    QVector<TMapObject> objects;
    // Whether each point of each object has coordinates, beside the objects.
    std::vector<std::vector<char>> placed;
    // The only place where an object is added, so that objects and placed stay in step index by
    // index. It returns an index and not a reference, which a later push_back could leave
    // dangling.
    auto add = [&](TMapObject o, std::vector<char> points) {
        objects.push_back(std::move(o));
        placed.push_back(std::move(points));
        return int(objects.size()) - 1;
    };
    QHash<QString, int> fixedByName; // the first fixed point of a name
    for (int i = 0; i < int(rows.fixed.size()); ++i) {
        // Blank names are left out, so an unnamed station never matches a fixed point. The
        // contains test is needed because insert would replace the earlier entry with the later
        // one.
        const QString key = Data3::NameKey(rows.fixed[size_t(i)].NPoint);
        if (!key.isEmpty() && !fixedByName.contains(key))
            fixedByName.insert(key, i);
    }

    // Fixed points.
    for (const SchemeRows::Fixed& f : rows.fixed) {
        TMapObject o;
        o.Kind = SchemeKind::FixedPoint;
        o.Key = f.Key;
        o.Name = f.NPoint;
        TMapStation s;
        s.Key = f.Key;
        s.Name = f.NPoint;
        s.Y = f.Y;
        s.X = f.X;
        s.Z = s.H = f.Z;
        // The point's MoveX and MoveY travel in mnX and mnY, the fields that stations fill from
        // their own columns; pickets do the same below.
        s.mnY = f.MoveY;
        s.mnX = f.MoveX;
        o.Stations.push_back(s);
        add(std::move(o), {char(hasCoordinates(s) || f.AtOrigin)});
    }

    // Finds the fixed point with the station's name, or null when there is none. The pointer leads
    // into rows.fixed, which stays unchanged during the build.
    auto fixedOf = [&](const TMapStation& s) -> const SchemeRows::Fixed* {
        const auto it = fixedByName.constFind(Data3::NameKey(s.Name));
        return it == fixedByName.constEnd() ? nullptr : &rows.fixed[size_t(*it)];
    };
    // Whether a fixed point lies where the station does, to the metre.
    auto atFixed = [](const SchemeRows::Fixed& f, const TMapStation& s) {
        // Each axis is rounded on its own: differences of 0.4 m and 0.3 m count as the same place,
        // while 0.6 m on either axis does not.
        return roundHalfEven(f.X - s.X) == 0 && roundHalfEven(f.Y - s.Y) == 0;
    };
    // A station has coordinates when the computation gave it some, at the
    // origin too.
    auto placedStation = [&](const TMapStation& s) {
        return hasCoordinates(s) || rows.stationsAtOrigin.contains(int(s.Key));
    };

    // Traverses: the stations of one Move in order.
    int line = -1;         // the traverse line points join, -1 when a new one starts
    // Holds the index of the traverse's first row, so it also tells apart two traverses that
    // follow each other without a leg between them.
    int lastTraverse = -1; // the traverse of the last joining point
    // Gathers the names of all stations, with or without coordinates; the picket groups use it to
    // drop repeated names.
    QSet<QString> stationNames;
    for (int begin = 0; begin < rows.stations.size();) {
        // Finds the run [begin, end) of equal Move. The first row equals itself, so a run has at
        // least one station and the outer loop always advances. Moves 1, 1, 1, 2, 2 give the runs
        // [0, 3) and [3, 5).
        int end = begin;
        while (end < rows.stations.size() && rows.stations[end].Move == rows.stations[begin].Move)
            ++end;
        const TMapStation* pt = rows.stations.constData() + begin;
        const int n = end - begin;
        const int traverse = begin;
        const int traverseKey = int(pt[0].Key);
        const QString traverseName = pt[0].Name;
        for (int j = 0; j < n; ++j) {
            const TMapStation& P = pt[j];
            stationNames.insert(Data3::NameKey(P.Name));
            const SchemeRows::Fixed* fixedP = fixedOf(P);
            const bool placedP = placedStation(P);
            if (placedP) {
                // With splitLegs, an end station stays off the line when its neighbour is a fixed
                // point, because a leg shows that side instead. For A, F1, 2, 3, F2, B with F1 and
                // F2 fixed, the line gets F1, 2, 3, F2, and the legs are A to F1 and F2 to B. A
                // lone station joins nothing. Without splitLegs every station with coordinates
                // joins.
                const bool joins = !splitLegs || (0 < j && j < n - 1) ||
                                   (j == 0 && n > 1 && !fixedOf(pt[1])) ||
                                   (j == n - 1 && n > 1 && !fixedOf(pt[n - 2]));
                if (joins) {
                    if (line < 0 || lastTraverse != traverse) {
                        TMapObject o;
                        o.Kind = SchemeKind::TraverseLine;
                        o.Key = traverseKey;
                        o.Name = traverseName;
                        line = add(std::move(o), {});
                    }
                    TMapStation s = P;
                    // The name is dropped where the fixed point's own object already carries it,
                    // or where the station repeats the exact position of the previous one. The
                    // point itself stays on the line.
                    if (fixedP || (n > 1 && j > 0 && P.Y == pt[j - 1].Y && P.X == pt[j - 1].X))
                        s.Name.clear();
                    objects[line].Stations.push_back(s);
                    placed[size_t(line)].push_back(1);
                    lastTraverse = traverse;
                }
            }
            // A leg needs a next station, so the last one never starts a leg; this also keeps pt[j
            // + 1] within the run.
            if (!splitLegs || j + 1 >= n)
                continue;
            const TMapStation& Q = pt[j + 1];
            const bool placedQ = placedStation(Q);
            // The first side is a leg when the second station is a fixed point. The last side is
            // one when it leaves a fixed point or when its far station has no coordinates. In a
            // traverse of two stations both tests look at the same side, which still gives one
            // leg.
            const bool legAtStart = j == 0 && n > 1 && fixedOf(pt[1]);
            const bool legAtEnd = j == n - 2 && (fixedP || !placedQ);
            if (!legAtStart && !legAtEnd)
                continue;
            const SchemeRows::Fixed* fixedQ = fixedOf(Q);
            TMapObject leg;
            leg.Kind = SchemeKind::ConnectingLeg;
            leg.Key = traverseKey;
            leg.Name = traverseName;
            TMapStation a;
            a.Key = P.Key;
            bool placedA = placedP;
            if (fixedP) {
                // The name is kept only when the fixed point of that name lies elsewhere, to the
                // metre, and so does not already mark this place.
                a.Name = atFixed(*fixedP, P) ? QString() : P.Name;
                a.X = P.X, a.Y = P.Y, a.Z = a.H = P.Z;
            } else {
                a.Name = P.Name;
                a.X = P.X, a.Y = P.Y, a.Z = a.H = P.Z;
                // When Q has coordinates, the near end is placed from Q by P.Dcut, even if P has
                // coordinates of its own, and takes Q's height. Without Q, the station's own
                // values set above remain.
                if (placedQ) {
                    VlmTypes::TCalcPoint r;
                    VlmFunctions::PolarPoint(r, Q.X, Q.Y, Q.Z, P.Dcut, 180, 100);
                    a.X = r.X, a.Y = r.Y, a.Z = a.H = Q.Z;
                    placedA = true;
                }
            }
            TMapStation b;
            b.Key = Q.Key;
            bool placedB = true;
            if (fixedQ) {
                b.Name = atFixed(*fixedQ, Q) ? QString() : Q.Name;
                // The traverse's own result for Q is preferred; the fixed point's stored
                // coordinates serve only when the station has none, and then its origin flag
                // counts as well.
                if (placedQ) {
                    b.X = Q.X, b.Y = Q.Y, b.Z = b.H = Q.Z;
                } else {
                    b.X = fixedQ->X, b.Y = fixedQ->Y, b.Z = b.H = fixedQ->Z;
                    placedB = hasCoordinates(b) || fixedQ->AtOrigin;
                }
            } else {
                b.Name = Q.Name;
                VlmTypes::TCalcPoint r;
                // The far station is not a fixed point here, so its end is worked out from P with
                // P.Dcut and takes P's height, whether or not Q has coordinates.
                VlmFunctions::PolarPoint(r, P.X, P.Y, P.Z, P.Dcut, 0, 100);
                b.X = r.X, b.Y = r.Y, b.Z = b.H = P.Z;
                placedB = placedP;
            }
            leg.Stations = {a, b};
            // An end counts as placed through its flag or through a coordinate other than 0, so an
            // end that falls exactly on 0, 0 still counts when its flag is set.
            add(std::move(leg), {char(placedA || hasCoordinates(a)), char(placedB || hasCoordinates(b))});
            line = -1;
        }
        begin = end;
    }

    // Picket groups: the group's first row starts it as its station, unnamed.
    for (size_t i = 0; i < rows.pickets.size(); ++i) {
        const SchemeRows::Picket& p = rows.pickets[i];
        // Computed once because the first row of a group adds two points, the group's station and
        // the picket itself. Moves 3, 3, 4 give one group with three points and one with two.
        const char placedPicket = char(p.X != 0 || p.Y != 0 || p.AtOrigin);
        if (i == 0 || p.Move != rows.pickets[i - 1].Move) {
            TMapObject o;
            o.Kind = SchemeKind::PicketGroup;
            o.Key = p.Project;
            o.Name = p.NChildPoint;
            TMapStation first;
            // The group's station carries the project's key, unlike the pickets after it, which
            // carry their own row's key.
            first.Key = p.Project;
            first.Y = p.Y, first.X = p.X, first.Z = first.H = p.Z;
            first.mnY = p.MoveY, first.mnX = p.MoveX;
            o.Stations.push_back(first);
            add(std::move(o), {placedPicket});
        }
        TMapStation s;
        s.Key = p.Key;
        // A picket that shares its name with a fixed point or a station is left unnamed; the
        // comparison uses the same NameKey form under which those names were stored.
        const QString key = Data3::NameKey(p.NChildPoint);
        if (!fixedByName.contains(key) && !stationNames.contains(key))
            s.Name = p.NChildPoint;
        s.Y = p.Y, s.X = p.X, s.Z = s.H = p.Z;
        s.mnY = p.MoveY, s.mnX = p.MoveX;
        // The last object is always the current group: the first picket opens one, and nothing
        // else is added during this loop.
        objects.back().Stations.push_back(s);
        placed.back().push_back(placedPicket);
    }

    if (placedObjects)
        placedObjects->assign(size_t(objects.size()), 0);
    for (int k = 0; k < objects.size(); ++k) {
        // The extent skips points without coordinates; counted as 0, 0, a single one would stretch
        // it all the way to the origin.
        const bool any = computeExtent(objects[k], placed[size_t(k)]);
        if (placedObjects)
            (*placedObjects)[size_t(k)] = char(any);
    }
    return objects;
}

// --- The scheme ------------------------------------------------------------------------------

TraverseSchemeData::TraverseSchemeData(TDM3& dm, CalcGeodeticData& calc) : m_dm(dm), m_calc(calc) {}

TraverseSchemeData::~TraverseSchemeData() = default;

// Only sets the flag that Exists reports. No objects are read here; that is left to Shown, to a
// redraw or to a direct call of LoadProjectObjects.
void TraverseSchemeData::Create() {
    m_created = true;
}

// The enumerators and the option members share their names: the qualified name is the item, this->
// the option. An item outside the four reads as unchecked.
bool TraverseSchemeData::Checked(Item item) const {
    switch (item) {
    case TraverseScheme::nViewColor:
        return this->nViewColor;
    case TraverseScheme::nViewPoints:
        return this->nViewPoints;
    case TraverseScheme::NShowLine:
        return this->NShowLine;
    case TraverseScheme::NShowCut:
        return this->NShowCut;
    }
    return false;
}

// Changes the option only. The picture stays as it was composed until the caller asks for a
// redraw.
void TraverseSchemeData::SetChecked(Item item, bool on) {
    switch (item) {
    case TraverseScheme::nViewColor:
        this->nViewColor = on;
        break;
    case TraverseScheme::nViewPoints:
        this->nViewPoints = on;
        break;
    case TraverseScheme::NShowLine:
        this->NShowLine = on;
        break;
    case TraverseScheme::NShowCut:
        this->NShowCut = on;
        break;
    }
}

void TraverseSchemeData::LoadProjectObjects() {
    // The flag's earlier value is restored on both ways out, by return and by exception, so a load
    // made while a computation is running does not clear the flag for it.
    const bool was = m_calc.Calculating;
    m_calc.Calculating = true;
    try {
        // Pending edits of the grids reach the rows read below without
        // starting a recomputation.
        for (Dataset* ds : {m_dm.TGeodetic, m_dm.TGeoStation, m_dm.TGeoProj, m_dm.TGeoPoint})
            if (ds && ds->isActive())
                ds->checkBrowseMode();
        // Cleared before reading, so a project key of 0 or a read that throws leaves an empty
        // scheme and not the objects of the project loaded before.
        SchemeObjects.clear();
        ObjectPlaced.clear();
        ProjectHV = false;
        const int project = m_dm.ProjectKey();
        if (project != 0) {
            // Reads through the connection of the project's own dataset when it has one, otherwise
            // through the current connection.
            DbConnection& c = m_dm.TGeodetic && m_dm.TGeodetic->connection() ? *m_dm.TGeodetic->connection()
                                                                             : DbConnection::current();
            const SchemeRows rows = SchemeRows::Read(c, project);
            ProjectHV = rows.HV;
            // Objects and flags come from the same call, which keeps their sizes equal; FitAll
            // relies on the flags only when the sizes agree.
            SchemeObjects = BuildSchemeObjects(rows, NSplitPnt, &ObjectPlaced);
        }
    } catch (...) {
        m_calc.Calculating = was;
        throw;
    }
    m_calc.Calculating = was;
}

// --- The view --------------------------------------------------------------------------------

void TraverseSchemeData::SetDrawingArea(int widthPx, int heightPx, double dpi) {
    // Negative sizes become 0 and a dpi that is not positive becomes 96, so later divisions by
    // m_dpi are sound. Call FitAll afterwards: W, H, kx and ky keep their old values until it
    // measures them.
    m_areaW = std::max(widthPx, 0);
    m_areaH = std::max(heightPx, 0);
    m_dpi = dpi > 0 ? dpi : 96;
}

QPoint TraverseSchemeData::WorldToPicture(double easting, double northing) const {
    // The centre lands at W / 2, -H / 2, because picture y points up and the top edge is 0. With
    // Scale 200, W 20000 and H 10000, a point 10 m east and 5 m north of the centre gives 2000 +
    // 10000 = 12000 and 1000 - 5000 = -4000.
    return QPoint(int(VlmFunctions::RoundHalfEven((easting - CentreE) * Scale + W / 2)),
                  int(VlmFunctions::RoundHalfEven((northing - CentreN) * Scale - H / 2)));
}

// The inverse of WorldToPicture for pixels, whose y runs down. With the same view and 25 units per
// pixel, pixel 480, 160 gives (12000 - 10000) / 200 = 10 m east and (5000 - 4000) / 200 = 5 m
// north of the centre.
QPointF TraverseSchemeData::PixelToWorld(double pixelX, double pixelY) const {
    const double s = Scale == 0 ? 1 : Scale;
    return QPointF((pixelX * kx - W / 2) / s + CentreE, (H / 2 - pixelY * ky) / s + CentreN);
}

// Caps the scale at 1:1 and replaces 0, which would make every point coincide, by 1. Small scales
// are not limited otherwise: halving 1 gives 0.5, which is 1:200000.
void TraverseSchemeData::limitScale() {
    if (Scale > 100000)
        Scale = 100000;
    if (Scale == 0)
        Scale = 1;
}

// Fits the objects already in memory. If ObjectsLoaded is clear, the load happens only in the
// closing RedrawScheme, after the fit, so load the objects beforehand as Shown does.
void TraverseSchemeData::FitAll() {
    bool any = false;
    double minE = 0, minN = 0, maxE = 0, maxN = 0;
    const bool knowsPlaced = ObjectPlaced.size() == size_t(SchemeObjects.size());
    for (int k = 0; k < SchemeObjects.size(); ++k) {
        const TMapObject& o = SchemeObjects[k];
        if (knowsPlaced ? !ObjectPlaced[size_t(k)]
                        : (o.MinE == 0 && o.MinN == 0 && o.MaxE == 0 && o.MaxN == 0))
            continue;
        // The first object with coordinates supplies the starting bounds; beginning from the zeros
        // above would pull the origin into every extent.
        if (!any) {
            minE = o.MinE, minN = o.MinN, maxE = o.MaxE, maxN = o.MaxN;
            any = true;
            continue;
        }
        minE = std::min(minE, o.MinE);
        minN = std::min(minN, o.MinN);
        maxE = std::max(maxE, o.MaxE);
        maxN = std::max(maxN, o.MaxN);
    }
    // The picture measured at the drawing area's size.
    W = std::round(m_areaW * HimetricPerInch / m_dpi);
    H = std::round(m_areaH * HimetricPerInch / m_dpi);
    // Derived from the rounded W, so the full pixel width maps exactly onto it: 800 pixels at 96
    // dpi give W = 21167 and kx = 26.45875. An empty area uses the plain factor to avoid dividing
    // by 0.
    kx = m_areaW > 0 ? W / m_areaW : HimetricPerInch / m_dpi;
    ky = m_areaH > 0 ? H / m_areaH : HimetricPerInch / m_dpi;
    if (!any) {
        // Nothing to fit: the whole country at 1:100000 around the origin.
        CentreE = CentreN = 0;
        Scale = 1;
    } else {
        CentreE = (minE + maxE) / 2;
        CentreN = (minN + maxN) / 2;
        const double width = maxE - minE, height = maxN - minN;
        // A single point, or several at one place, has no size to fit, so it is shown at 1:1.
        if (width == 0 && height == 0) {
            Scale = 100000;
        } else {
            // The tighter direction wins and 1.1 leaves a margin. An extent 100 m wide and 50 m
            // high with W 22000 and H 16500 gives 22000 / 110 = 200 and 16500 / 55 = 300, so Scale
            // is 200. A direction without size is skipped, as it would divide by 0.
            Scale = std::numeric_limits<double>::max();
            if (width != 0)
                Scale = std::min(Scale, W / (1.1 * width));
            if (height != 0)
                Scale = std::min(Scale, H / (1.1 * height));
        }
    }
    limitScale();
    RedrawScheme();
}

// The centre stays where it is. Ratio counts only in mode 0, where 0.002 gives Scale 200, which is
// 1:500; any other mode than these three just redraws.
void TraverseSchemeData::SetScale(int Mode, double Ratio) {
    if (Mode == 0)
        Scale = Ratio * 100000;
    else if (Mode == 1)
        Scale *= 2;
    else if (Mode == 2)
        Scale /= 2;
    limitScale();
    RedrawScheme();
}

void TraverseSchemeData::ZoomHistory(int Mode) {
    // Slots 1 to 20 form a ring, and a step is refused when it would land on a slot that was never
    // recorded.
    auto valid = [this](int i) {
        return i >= 1 && i <= 20 && History[size_t(i)].Set && History[size_t(i)].Scale != 0;
    };
    if (Mode == 0) {
        const ZoomEntry& e = History[size_t(HistoryIndex)];
        // A view equal to the current entry is not recorded again. Stepping depends on this: its
        // redraw comes back here with mode 0 and would otherwise add the restored view as a new
        // one.
        if (HistoryIndex == 0 || e.Scale != Scale || e.CentreE != CentreE || e.CentreN != CentreN) {
            // After slot 20 the next view goes to slot 1 and replaces what is there. After a step
            // back, a new view overwrites the slot that follows the current one.
            HistoryIndex = HistoryIndex >= 20 ? 1 : HistoryIndex + 1;
            History[size_t(HistoryIndex)] = ZoomEntry{Scale, CentreE, CentreN, true};
        }
        return;
    }
    if (HistoryIndex == 0)
        return;
    int i = HistoryIndex;
    if (Mode == 1)
        i = i == 1 ? 20 : i - 1;
    else if (Mode == 2)
        i = i == 20 ? 1 : i + 1;
    else
        return;
    if (!valid(i))
        return;
    // Must be set before the redraw below, so that the recording there compares the restored view
    // with its own entry and finds no change.
    HistoryIndex = i;
    const ZoomEntry e = History[size_t(i)];
    CentreE = e.CentreE;
    CentreN = e.CentreN;
    // The entry's scale itself: through a ratio it could come back a bit
    // off and be recorded as a view of its own.
    Scale = e.Scale;
    limitScale();
    RedrawScheme();
}

void TraverseSchemeData::Shown() {
    Scale = 200;
    // Stays clear while loading, so if the load throws, the next redraw tries again. Nothing is
    // composed here; only the status texts are brought up to date.
    ObjectsLoaded = false;
    LoadProjectObjects();
    ObjectsLoaded = true;
    ShowScaleAndPosition(0, 0);
}

void TraverseSchemeData::RedrawScheme() {
    if (!ObjectsLoaded) {
        LoadProjectObjects();
        ObjectsLoaded = true;
    }
    // Labels and recorded names belong to one composition; names left over from the last one would
    // be taken as already placed.
    SchemeLabels.clear();
    m_names.clear();
    // Each redraw composes into a new picture and swaps it in when finished, so a caller still
    // holding the earlier one keeps it unchanged.
    auto picture = std::make_shared<VectorPicture>(m_dpi);
    picture->setSize(int(std::lround(m_areaW * HimetricPerInch / m_dpi)),
                     int(std::lround(m_areaH * HimetricPerInch / m_dpi)));
    {
        Canvas c(*picture);
        ComposeScheme(c);
    }
    m_picture = std::move(picture);
    // Mode 0 only records and does not redraw, so this does not recurse.
    ZoomHistory(0);
    ShowScaleAndPosition(0, 0);
    // Called last, when the picture, labels, history and status texts already agree; it may be
    // unset.
    if (Redrawn)
        Redrawn();
}

void TraverseSchemeData::ShowScaleAndPosition(int PixelX, int PixelY) {
    // The ratio of picture to ground: Scale 200 gives 0.002, shown as "M 1:500" with EditScale
    // "500". Scale 300 gives 1 / 0.003, rounded to 333.
    const double d = Scale / 100000;
    if (d >= 1)
        StatusText[0] =
            QStringLiteral("M ") + QString::number(VlmFunctions::RoundHalfEven(d)) + QStringLiteral(":1");
    else if (d > 0)
        StatusText[0] = QStringLiteral("M 1:") + QString::number(VlmFunctions::RoundHalfEven(1 / d));
    else
        StatusText[0] = QStringLiteral("M 1:1");
    if (d != 0)
        EditScale = QString::number(VlmFunctions::RoundHalfEven(1 / d));
    const double s = Scale == 0 ? 1 : Scale;
    // Picture size divided by units per metre is the ground covered: W 20000 and H 10000 at Scale
    // 200 read "Zoom: 100x50 m".
    StatusText[1] = QStringLiteral("Zoom: ") + QString::number(VlmFunctions::RoundHalfEven(W / s)) +
                    QStringLiteral("x") + QString::number(VlmFunctions::RoundHalfEven(H / s)) +
                    QStringLiteral(" m");
    // 0, 0 stands for "no pointer position", as passed after a redraw, and leaves the last
    // coordinates in panels 2 and 3.
    if (PixelX != 0 || PixelY != 0) {
        const QPointF w = PixelToWorld(PixelX, PixelY);
        const auto precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
        // X shows the northing and Y the easting, so the parts of the point, which holds the
        // easting in x, are taken crosswise.
        StatusText[2] = QStringLiteral("X = ") +
                        Precision::RoundByPrecisionText(w.y(), Precision::Coordinates, 0, precision);
        StatusText[3] = QStringLiteral("Y = ") +
                        Precision::RoundByPrecisionText(w.x(), Precision::Coordinates, 0, precision);
    }
}

// The two coordinates get different factors because with a plain exclusive or, equal values of e
// and n would cancel out and leave only the text.
size_t TraverseSchemeData::NameHash::operator()(const NameKey& k) const {
    return qHash(k.text) ^ (std::hash<double>()(k.e) * 31) ^ (std::hash<double>()(k.n) * 131);
}

// Asking also records: the first call for a text at a place returns false, and further ones return
// true until the next redraw clears the set. Coordinates are compared exactly, so the same text a
// millimetre away counts as new.
bool TraverseSchemeData::nameRecorded(const QString& text, double e, double n) {
    return !m_names.insert(NameKey{text, e, n}).second;
}
