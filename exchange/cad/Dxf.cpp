/*
 * Writes parcels from the database into a DXF file and hands DXF import to the shared import
 * routine. On export, Source reads the parcels in chunks of keys, Drawing turns each one into
 * polylines and optional marks through its DxfWriter, and ExportDxf moves the gathered bytes into
 * the output file. The writer and ExportDxf's flush share one byte buffer, while Drawing's extent
 * and labelled segments span the whole run. The view table needs the final extent, so it follows
 * the entities, and the output set is committed only after the last flush.
 */
#include "exchange/cad/Dxf.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctionsText.h"
#include "exchange/KeyStatements.h"
#include "exchange/OutputSet.h"
#include "geometry/CaptionPlace.h"
#include "geometry/RingClosure.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"
#include "platform/system/CodePage.h"

#include <QFile>
#include <QHash>

#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace Dxf {

// ---- Writers ---------------------------------------------------------------

void DxfWriter::pair(const char* code, const QByteArray& value) {
    // A DXF reader takes lines in twos, so the code and its value always go out together, each
    // with its own line end.
    m_out.append(code).append("\r\n").append(value).append("\r\n");
}

void DxfWriter::pair(const char* code, double value) {
    pair(code, VlmFunctions::FloatToStrDot(value).toLatin1());
}

// The place is written twice, as 10/20/30 and as 11/21/31, because a text with a justification in
// code 72 is placed by its second point. Y goes to the file's x codes (10, 11) and X to its y
// codes (20, 21).
void DxfWriter::DxfWriteText(const QString& text, double angle, double height, double X, double Y, double z) {
    pair("   0", "TEXT");
    pair("   8", "Symbols");
    pair("   10", Y);
    pair("   20", X);
    pair("   30", z);
    pair("   40", height);
    pair("   1", CodePage::toCp1251(text));
    pair("   50", angle);
    pair("   72", "4");
    pair("   11", Y);
    pair("   21", X);
    pair("   31", z);
}

void DxfWriter::DxfWriteLine(double X1, double Y1, double z1, double X2, double Y2, double z2) {
    pair("   0", "LINE");
    pair("   8", "Arrow");
    pair("   6", "CONTINUOUS");
    pair("   39", "1");
    pair("   10", Y1);
    pair("   20", X1);
    pair("   30", z1);
    pair("   11", Y2);
    pair("   21", X2);
    pair("   31", z2);
}

void DxfWriter::DxfWriteCircle(double X, double Y, double z, double radius) {
    pair("   0", "CIRCLE");
    pair("   8", "Points");
    pair("   10", Y);
    pair("   20", X);
    pair("   30", z);
    pair("   40", radius);
}

// Writes one VPORT record named *ACTIVE, the view a drawing opens with. The fixed pairs are split
// into three lists because the centre and the view's height and aspect, known only at run time,
// have their places between them.
void DxfWriter::DxfWriteTables(double centreX, double centreY, double viewHeight, double aspect) {
    const std::pair<const char*, const char*> head[] = {
        {"  0", "SECTION"}, {"  2", "TABLES"}, {"  0", "TABLE"},   {"  2", "VPORT"},
        {"  70", "4"},      {"  0", "VPORT"},  {"  2", "*ACTIVE"}, {"  70", "0"},
        {"  10", "0.0"},    {"  20", "0.0"},   {"  11", "1.0"},    {"  21", "1.0"}};
    for (const auto& [c, v] : head)
        pair(c, v);
    // Swapped like the entities' coordinates: the view centre's first code is the easting.
    // Unswapped, the view would open away from the drawing.
    pair("  12", centreY);
    pair("  22", centreX);
    const std::pair<const char*, const char*> middle[] = {
        {"  13", "0.0"},  {"  23", "0.0"},  {"  14", "10.0"}, {"  24", "10.0"},
        {"  15", "10.0"}, {"  25", "10.0"}, {"  16", "0.0"},  {"  26", "0.0"},
        {"  36", "1.0"},  {"  17", "0.0"},  {"  27", "0.0"},  {"  37", "0.0"}};
    for (const auto& [c, v] : middle)
        pair(c, v);
    pair("  40", viewHeight);
    pair("  41", aspect);
    const std::pair<const char*, const char*> tail[] = {
        {"  42", "50.0"}, {"  43", "0.0"},  {"  44", "0.0"}, {"  50", "0.0"},   {"  51", "0.0"},
        {"  71", "0"},    {"  72", "1000"}, {"  73", "1"},   {"  74", "3"},     {"  75", "0"},
        {"  76", "0"},    {"  77", "0"},    {"  78", "0"},   {"  0", "ENDTAB"}, {"  0", "ENDSEC"}};
    for (const auto& [c, v] : tail)
        pair(c, v);
}

// Compares exactly, without a tolerance: ends that differ in the last digit are two segments. A
// NaN would never equal itself, but Drawing::parcel refuses such coordinates before any key is
// made.
bool DxfSegments::Key::operator==(const Key& o) const {
    return a[0] == o.a[0] && a[1] == o.a[1] && a[2] == o.a[2] && a[3] == o.a[3];
}

size_t qHash(const DxfSegments::Key& k, size_t seed = 0) {
    // Equal doubles hash alike: -0 is folded into 0 by the key's making.
    return qHashRange(std::begin(k.a), std::end(k.a), seed);
}

// The length is not part of the key, so a segment met again with another length still counts as
// seen. Adding 0.0 turns -0 into +0, which keeps equal keys on equal hashes.
bool DxfSegments::DxfSegmentSeen(double, double X1, double Y1, double X2, double Y2) {
    // Either order is one segment: the smaller end first.
    const double s[2] = {X1 + 0.0, Y1 + 0.0}, e[2] = {X2 + 0.0, Y2 + 0.0};
    // The pairs compare by X, then by Y when the X are equal. The segment (5,1)-(2,7) is swapped
    // and gets the key 2,7,5,1, the same as (2,7)-(5,1).
    const bool swap = std::make_pair(e[0], e[1]) < std::make_pair(s[0], s[1]);
    const Key k = swap ? Key{{e[0], e[1], s[0], s[1]}} : Key{{s[0], s[1], e[0], e[1]}};
    if (m_seen.contains(k))
        return true;
    m_seen.insert(k);
    return false;
}

// The marks are divided by the factor, so a larger factor means smaller marks. Scale 10000 gives
// 0.05 and a label offset of 10 / 0.05 = 200; an extent of 250 gives 2 and an offset of 5.
double ScaleFactor(const DxfOptions& options, double extentX, double extentY) {
    if (options.FlagScale) {
        long double scale = 500;
        try {
            scale = VlmFunctions::StrToFloatLenient(options.EditScale, 500);
        } catch (const VlmError&) {
            scale = 500;
        }
        // Written as a negated comparison so that NaN falls back to 500 too. The finite test is
        // made on the double, since a long double may hold a value that a double cannot.
        if (!(scale > 0) || !std::isfinite(double(scale)))
            scale = 500;
        return 500.0 / double(scale);
    }
    double extent = std::max(extentX, extentY);
    // A parcel with a single point, or with all its points in one place, has no extent; 1 avoids a
    // division by zero and gives the factor 500.
    if (!(extent > 0))
        extent = 1;
    return 500.0 / extent;
}

// Turns a direction counted clockwise from north into a text angle counted anticlockwise from the
// file's x axis. Angles strictly between 90 and 270 would put the text upside down and are turned
// by half a circle: 45 gives 225, then 45; 90 gives 180, then 0. The bounds stay as they are, so 0
// gives 270 and 180 gives 90.
double ParallelAngle(double dcut) {
    double m = 360 - (dcut + 90);
    if (m > 90 && m < 270)
        m -= 180;
    return m;
}

// ---- Export ------------------------------------------------------------------

namespace {
// A neighbour from a point: its arrow's turn and its letter.
struct Neighbour {
    // In degrees, added to the direction of the side that leads to the point.
    double Gradus = 0;
    QString Litera;
};

struct Point {
    int ID_Point = 0;
    // As labels() uses them, LenLine belongs to the side that ends at the point and DCut to the
    // side that starts there. A side's length is therefore read from its end point and its
    // direction from the point before.
    double X = 0, Y = 0, Z = 0, Number = 0, LenLine = 0, CutIn = 0, DCut = 0;
    QString Litera;
    QVector<Neighbour> Vectors; // in `Litera` order
    // The closing point added to a ring typed open: a copy of its first.
    bool Closing = false;
};
using Points = QVector<Point>;

// The lists hold a contour, soil group or plan contour each, as stored; one entry may contain
// several rings, which ringsOf() separates later. Soils and Plans stay empty without FlagExp.
struct Parcel {
    int ID_Object = 0;
    QString Address;
    double Area = 0, Perimetr = 0;
    int AreaType = 0;
    QVector<Points> Contours, Soils, Plans;
};

// A database NULL counts as 0, so a missing height or length does not stop the export.
double num(const QVariant& v) {
    return v.isNull() ? 0 : v.toDouble();
}

// The parcels of the keys with what the drawing needs, a chunk of keys at a time.
class Source {
public:
    static constexpr int ChunkSize = 500;
    Source(DbConnection& c, const QList<int>& keys, const DxfOptions& o)
        : m_db(c.database()), m_dialect(c.dialect()), m_keys(keys), m_options(o),
          m_statements(m_db, m_dialect) {}

    QVector<Parcel> next() {
        QVector<Parcel> out;
        // A chunk whose keys have no parcels is passed over here and not returned, because the
        // caller takes an empty result for the end of the keys.
        while (out.isEmpty() && m_next < m_keys.size()) {
            const QList<int> ids = m_keys.mid(m_next, ChunkSize);
            m_next += int(ids.size());
            // Held while chunk() runs all its statements, and released before the next chunk is
            // read.
            const Exchange::ChunkReadLock lock(m_db);
            out = chunk(ids);
        }
        return out;
    }
    // Counts the keys asked for, including those for which no parcel is found.
    int count() const { return int(m_keys.size()); }

private:
    // A statement whose "%1" takes the condition on its key column; rows
    // of parcels outside the chunk are passed over.
    Exchange::KeyRows& listed(const QString& sql, const QList<int>& ids) {
        return m_statements.RunSpan(sql, ids);
    }

    // Points of an owner table grouped by owner into the parcels' lists.
    void owned(const QString& sql, const QList<int>& ids, QHash<int, int>& at, QVector<Parcel>& out,
               QVector<Points> Parcel::*list, bool drafting) {
        // Relies on the statement's order: an owner's rows must be adjacent, because a new list
        // starts whenever the owner's number changes. Columns 0 to 6 are the same in all three
        // statements; the drafting columns 7 to 10 are selected for contours only.
        Exchange::KeyRows& s = listed(sql, ids);
        int owner = 0;
        while (s.next()) {
            const auto it = at.constFind(s.value(0).toInt());
            if (it == at.constEnd())
                continue;
            QVector<Points>& lists = out[*it].*list;
            // The emptiness test starts a parcel's first list whatever owner the row before had.
            if (lists.isEmpty() || s.value(1).toInt() != owner)
                lists.append(Points());
            owner = s.value(1).toInt();
            // The left joins give one row without a point for a soil group or plan contour that
            // has none. Its list stays empty and draws nothing.
            if (s.value(2).isNull())
                continue;
            Point p;
            p.ID_Point = s.value(2).toInt();
            p.Number = num(s.value(3));
            p.X = num(s.value(4));
            p.Y = num(s.value(5));
            p.Z = num(s.value(6));
            if (drafting) {
                p.LenLine = num(s.value(7));
                p.CutIn = num(s.value(8));
                p.DCut = num(s.value(9));
                p.Litera = s.value(10).toString();
            }
            lists.last().append(p);
        }
    }

    QVector<Parcel> chunk(const QList<int>& ids) {
        QVector<Parcel> out;
        QHash<int, int> at;
        {
            Exchange::KeyRows& s = listed(QStringLiteral("Select {ID_Object}, {Address}, {Area}, {Perimetr}, "
                                                         "{Area_Type} From {Object} Where {ID_Object} %1"),
                                          ids);
            // The database may return the parcels in any order, so they are first gathered by
            // number and then taken in the order of the keys. A key repeated within the chunk is
            // taken once: 7, 3, 7 gives parcels 7 and 3.
            QHash<int, Parcel> read;
            while (s.next()) {
                Parcel p;
                p.ID_Object = s.value(0).toInt();
                p.Address = s.value(1).toString();
                p.Area = num(s.value(2));
                p.Perimetr = num(s.value(3));
                p.AreaType = s.value(4).isNull() ? 0 : s.value(4).toInt();
                read.insert(p.ID_Object, p);
            }
            for (int id : ids)
                if (read.contains(id) && !at.contains(id)) {
                    at.insert(id, int(out.size()));
                    out.append(read.take(id));
                }
        }
        // The order keeps each polygon's rows together and its points in drawing order. The
        // numbers ID_Polygon and ID_Point settle ties, so that equal Number or SortNumber values
        // cannot mix two polygons or change the result between runs.
        owned(QStringLiteral("Select G.{ID_Object}, G.{ID_Polygon}, P.{ID_Point}, P.{Number}, P.{X}, P.{Y}, "
                             "P.{Z}, P.{LenLine}, P.{CutIn}, P.{DCut}, P.{Litera} From {Polygon} G "
                             "Join {Point} P On P.{ID_Polygon} = G.{ID_Polygon} Where G.{ID_Object} %1 "
                             "Order By G.{ID_Object}, G.{ID_Layer}, G.{Number}, G.{ID_Polygon}, "
                             "P.{SortNumber}, P.{ID_Point}"),
              ids, at, out, &Parcel::Contours, true);
        if (m_options.FlagExp) {
            owned(QStringLiteral(
                      "Select G.{ID_Object}, G.{ID_Ground}, P.{ID_Point}, P.{Number}, P.{X}, "
                      "P.{Y}, P.{Z} From {Ground} G Left Join {GroundPoint} P On "
                      "P.{ID_Ground} = G.{ID_Ground} Where G.{ID_Object} %1 "
                      "Order By G.{ID_Object}, G.{Name}, G.{ID_Ground}, P.{SortNumber}, P.{ID_Point}"),
                  ids, at, out, &Parcel::Soils, false);
            owned(
                QStringLiteral("Select L.{ID_Object}, L.{ID_Land}, P.{ID_Point}, P.{Number}, P.{X}, "
                               "P.{Y}, P.{Z} From {Land} L Left Join {LandPoint} P On "
                               "P.{ID_Land} = L.{ID_Land} Where L.{ID_Object} %1 "
                               "Order By L.{ID_Object}, L.{Name}, L.{ID_Land}, P.{SortNumber}, P.{ID_Point}"),
                ids, at, out, &Parcel::Plans, false);
        }
        // The neighbours are drawn only as arrows and their letters, so without both options the
        // statement is spared.
        if (m_options.FlagLabel && m_options.FlagArrow) {
            // Points straight into the parcels' lists. The addresses hold because no list of
            // parcels, contours or points grows after this; reading more points has to come before
            // it.
            QHash<int, Point*> points;
            for (Parcel& p : out)
                for (Points& c : p.Contours)
                    for (Point& q : c)
                        points.insert(q.ID_Point, &q);
            Exchange::KeyRows& s =
                listed(QStringLiteral("Select V.{ID_Point}, V.{Gradus}, V.{Litera} From {Vector} V "
                                      "Join {Point} P On P.{ID_Point} = V.{ID_Point} "
                                      "Join {Polygon} G On G.{ID_Polygon} = P.{ID_Polygon} "
                                      "Where G.{ID_Object} %1 Order By V.{ID_Point}, V.{Litera}, "
                                      "V.{ID_Vector}"),
                       ids);
            // A row whose point is not among this chunk's contours finds a null pointer and is
            // skipped. Appending in row order keeps each point's neighbours sorted by letter.
            while (s.next())
                if (Point* q = points.value(s.value(0).toInt()))
                    q->Vectors.append({num(s.value(1)), s.value(2).toString()});
        }
        return out;
    }

    QSqlDatabase m_db;
    const SqlDialect& m_dialect;
    QList<int> m_keys;
    DxfOptions m_options;
    int m_next = 0;
    // Initialised from m_db and m_dialect, so it has to stay declared after them: members are made
    // in the order of their declaration.
    Exchange::KeyStatements m_statements;
};

struct Box {
    bool set = false;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    void widen(double X, double Y) {
        // The first point sets all four bounds. Starting from zeros instead would stretch every
        // box to the origin.
        if (!set) {
            set = true;
            minX = maxX = X;
            minY = maxY = Y;
            return;
        }
        minX = std::min(minX, X);
        maxX = std::max(maxX, X);
        minY = std::min(minY, Y);
        maxY = std::max(maxY, Y);
    }
};

constexpr double kPi = 3.14159265358979323846;

// The place at distance d in direction a (degrees from north towards east).
std::pair<double, double> polar(double X, double Y, double d, double a) {
    // X is the northing, so it takes the cosine. Distance 10 in direction 90 leaves X as it is and
    // adds 10 to Y.
    const double r = a * kPi / 180.0;
    return {X + d * std::cos(r), Y + d * std::sin(r)};
}

// Whether b repeats a: the same number at the same place.
bool repeats(const Point& a, const Point& b) {
    // The number is compared as well, so a different point on the same spot does not close a ring.
    // The height is not compared.
    return a.Number == b.Number && a.X == b.X && a.Y == b.Y;
}

// The rings of a contour as its polylines run: a ring ends at the point
// that repeats its first one, or at the contour's last point.
QVector<Points> ringsOf(const Points& c) {
    // Points numbered 1, 2, 3, 1, 4, 5, 6, 4, with the repeats in the same places, give two rings
    // of four points. The last ring may be left open; no ring is empty, which labels() relies on
    // when it takes a ring's first point.
    QVector<Points> out;
    int first = -1;
    for (int i = 0; i < c.size(); ++i) {
        if (first < 0) {
            first = i;
            out.append(Points());
        }
        out.last().append(c[i]);
        // The index test keeps a ring's first point from closing the ring by matching itself.
        if (i != first && repeats(c[first], c[i]))
            first = -1;
    }
    return out;
}

// Keeps references to the caller's buffer, options and precision settings, so all three must
// outlive it. One object serves the whole export, because its extent and segments gather over all
// parcels.
class Drawing {
public:
    Drawing(QByteArray& out, const DxfOptions& o, const Precision::PrecisionSettings& precision)
        : w(out), m_options(o), m_precision(precision) {}

    void parcel(const Parcel& p) {
        // Runs over the whole parcel before its first pair is written. Later steps count on finite
        // values: the boxes, the scale factor and the segment keys.
        for (const QVector<Points>* lists : {&p.Contours, &p.Soils, &p.Plans})
            for (const Points& c : *lists)
                for (const Point& q : c)
                    if (!std::isfinite(q.X) || !std::isfinite(q.Y) || !std::isfinite(q.Z))
                        throw VlmError(QStringLiteral("Участок \"%1\": точка %2 без конечных координат")
                                           .arg(p.Address, VlmFunctions::FloatToStrLocale(q.Number)));
        // Only contours widen the box and the extent. Soil groups and plan contours pass a null
        // box, so they affect neither the size of the marks nor the opening view.
        Box box;
        for (const Points& c : p.Contours)
            rings(c, "Polygon", "256", "  8", &box);
        if (m_options.FlagExp) {
            for (const Points& c : p.Soils)
                rings(c, "Agro", "85", "   8", nullptr);
            for (const Points& c : p.Plans)
                rings(c, "Plan", "170", "   8", nullptr);
        }
        // Without a contour point there is no extent to size the marks by and no place to put
        // them.
        if (m_options.FlagLabel && box.set)
            labels(p, box);
    }

    Box extent;
    // Kept across parcels, so a side with the same end points in two neighbouring parcels gets its
    // length once.
    DxfSegments segments;

private:
    // Writes each ring as a POLYLINE header, its VERTEX entities and a SEQEND. Code 70 with 1
    // marks the polyline as closed, so a ring typed open is drawn closed without an added vertex.
    void rings(const Points& c, const char* layer, const char* colour, const char* middleLayerCode,
               Box* box) {
        const QVector<Points> polylines = ringsOf(c);
        for (qsizetype r = 0; r < polylines.size(); ++r) {
            w.pair("   0", "POLYLINE");
            w.pair("   8", layer);
            w.pair("   6", "CONTINUOUS");
            w.pair("   62", colour);
            w.pair("   70", "1");
            w.pair("   75", "5");
            w.pair("   66", "1");
            for (const Point& q : polylines[r]) {
                if (box) {
                    box->widen(q.X, q.Y);
                    extent.widen(q.X, q.Y);
                }
                w.pair("   0", "VERTEX");
                w.pair("   8", layer);
                w.pair("   10", q.Y);
                w.pair("   20", q.X);
                w.pair("   30", q.Z);
            }
            w.pair("   0", "SEQEND");
            if (r + 1 < polylines.size())
                w.pair(middleLayerCode, layer);
        }
    }

    void labels(const Parcel& p, const Box& box) {
        const DxfOptions& o = m_options;
        // Computed for each parcel from its own box unless a fixed scale is set, so parcels in one
        // file may have marks of different sizes.
        const double G = ScaleFactor(o, box.maxX - box.minX, box.maxY - box.minY);
        const Point* firstPoint = nullptr;
        for (const Points& c : p.Contours)
            if (!c.isEmpty()) {
                firstPoint = &c.first();
                break;
            }
        // The area and perimeter belong to no single point and take the height of the first
        // contour point.
        const double z0 = firstPoint ? firstPoint->Z : 0;
        // Each ring as it is drawn: a ring typed open gets its closing
        // point, with the closing side's length and the first number.
        QVector<Points> rings;
        std::vector<Geometry::CaptionRing> places;
        for (const Points& c : p.Contours)
            for (Points& ring : ringsOf(c)) {
                Geometry::AppendClosingPoint(ring, [](Point& q, double length) {
                    q.LenLine = length;
                    q.Closing = true;
                });
                Geometry::CaptionRing& place = places.emplace_back();
                for (const Point& q : ring)
                    place.push_back(QPointF(q.X, q.Y));
                rings.append(ring);
            }
        // The area and perimeter stand off the box's centre on the land,
        // never on a cut-out.
        const QPointF centre =
            Geometry::CaptionPlace(places, (box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
        if (o.FlagArea) {
            // Area type 1 is shown in hectares: 25000 square metres become 2.5 before rounding.
            // The other types keep square metres, and each unit has its own precision setting.
            const QString area =
                p.AreaType == 1
                    ? QStringLiteral("S = ") +
                          Precision::RoundByPrecisionText(p.Area / 10000, Precision::ParcelHectares, 0,
                                                          m_precision) +
                          QStringLiteral(" га")
                    : QStringLiteral("S = ") +
                          Precision::RoundByPrecisionText(p.Area, Precision::ParcelArea, 0, m_precision) +
                          QStringLiteral(" кв.м");
            // X is the northing, so the area is moved 10 / G up from the centre and the perimeter
            // below by as much down. The moved place goes through CaptionPlace again because the
            // shift itself may leave the land.
            const QPointF at = Geometry::CaptionPlace(places, centre.x() + 10 / G, centre.y());
            w.DxfWriteText(area, 0, 8 / G, at.x(), at.y(), z0);
        }
        if (o.FlagPerimetr) {
            const QPointF at = Geometry::CaptionPlace(places, centre.x() - 10 / G, centre.y());
            w.DxfWriteText(QStringLiteral("P = ") + VlmFunctions::FloatToStrLocale(p.Perimetr), 0, 8 / G,
                           at.x(), at.y(), z0);
        }
        for (const Points& c : rings) {
            // A ring's first point gets its marks at the ring's closing
            // point, which repeats it: its number, the closing side's length
            // and its neighbours' arrows. Nothing joins two rings.
            const bool closed = c.size() > 1 && repeats(c.first(), c.last());
            auto neighbours = [&](int i) {
                // A closing point added by the program is a copy that carries the first point's
                // neighbours, so its own are dropped before the first point's are put in front;
                // otherwise each would be drawn twice. A closing point stored in the database
                // keeps its own.
                QVector<Neighbour> v = c[i].Closing ? QVector<Neighbour>() : c[i].Vectors;
                if (closed && i == c.size() - 1)
                    v = c.first().Vectors + v;
                return v;
            };
            const Point* prev = &c.first();
            // Starts at 1 because the first point is served at the closing one. A ring of a single
            // point gets no marks.
            for (int i = 1; i < c.size(); ++i) {
                const Point& q = c[i];
                if (o.FlagNumbers) {
                    // The number stands along the direction halfway through the angle CutIn,
                    // counted from the side that starts here, or opposite to it with
                    // FlagNumbersIn. DCut 90 and CutIn 90 give 135, or 315 with the option.
                    const double a = q.DCut + q.CutIn / 2 + (o.FlagNumbersIn ? 180 : 0);
                    const auto [x, y] = polar(q.X, q.Y, 10 / G, a);
                    w.DxfWriteText(VlmFunctions::FloatToStrLocale(q.Number), 0, 6 / G, x, y, q.Z);
                }
                // The option is tested first, since DxfSegmentSeen also remembers the segment. The
                // label stands off the side's middle at a right angle to the left of its course:
                // beside a side running east (90) it moves north (0).
                if (o.FlagLength && !segments.DxfSegmentSeen(q.LenLine, prev->X, prev->Y, q.X, q.Y)) {
                    const auto [x, y] =
                        polar((prev->X + q.X) / 2, (prev->Y + q.Y) / 2, 10 / G, prev->DCut - 90);
                    const double angle = o.FlagLengthPar ? ParallelAngle(prev->DCut) : 0;
                    w.DxfWriteText(VlmFunctions::FloatToStrLocale(q.LenLine), angle, 6 / G, x, y, q.Z);
                }
                if (o.FlagArrow)
                    for (const Neighbour& v : neighbours(i)) {
                        // Adding 180 counts the turn from the way back along the side just passed:
                        // DCut 90 and Gradus 90 give 360, due north. The letter stands at 50 / G,
                        // beyond the arrow's end at 40 / G, so the line does not run through it.
                        const auto [x, y] = polar(q.X, q.Y, 50 / G, prev->DCut + v.Gradus + 180);
                        w.DxfWriteText(v.Litera, 0, 6 / G, x, y, 0);
                    }
                prev = &q;
            }
            if (o.FlagArrow) {
                // The arrows take a second walk over the ring, so prev must be set back to the
                // first point. Their directions have to match those of the letters above.
                prev = &c.first();
                for (int i = 1; i < c.size(); ++i) {
                    const Point& q = c[i];
                    for (const Neighbour& v : neighbours(i)) {
                        const auto [x, y] = polar(q.X, q.Y, 40 / G, prev->DCut + v.Gradus + 180);
                        w.DxfWriteLine(q.X, q.Y, 0, x, y, 0);
                    }
                    prev = &q;
                }
            }
            if (o.FlagPoints)
                for (int i = 1; i < c.size(); ++i)
                    w.DxfWriteCircle(c[i].X, c[i].Y, c[i].Z, 2 / G);
        }
    }

public:
    // Open to ExportDxf, which writes the section frames and the view table through it. Both then
    // append to the same buffer in the right order.
    DxfWriter w;

private:
    const DxfOptions& m_options;
    const Precision::PrecisionSettings& m_precision;
};

// In bytes. The size is tested after each whole parcel, so the buffer can exceed this by up to one
// parcel's text.
constexpr qsizetype kFlushAt = 1 << 20;
} // namespace

ExportResult ExportDxf(DbConnection& connection, const QList<int>& keys, const QString& path,
                       const DxfOptions& options, const Precision::PrecisionSettings& precision,
                       GreedGauges& gauges) {
    ExportResult result;
    Source source(connection, keys, options);
    OutputSet set;
    QFile& file = set.Add(path);
    QByteArray out;
    // Empties the buffer in place, because the drawing's writer holds a reference to this very
    // object.
    auto flush = [&] {
        OutputSet::Write(file, out, path);
        out.clear();
    };
    Drawing d(out, options, precision);
    // The texts are Windows-1251: the header names it, or a reader takes the
    // code page of its own default.
    const std::pair<const char*, const char*> head[] = {
        {"   0", "SECTION"}, {"   2", "HEADER"},  {"   9", "$DWGCODEPAGE"}, {"   3", "ANSI_1251"},
        {"   0", "ENDSEC"},  {"   0", "SECTION"}, {"   2", "ENTITIES"}};
    for (const auto& [code, value] : head)
        d.w.pair(code, value);

    gauges.Show();
    gauges.SetMax(source.count());
    // Closes the gauges on every way out from here: the normal end, a stop and an exception.
    struct Closer {
        GreedGauges& g;
        ~Closer() { g.Close(); }
    } closer{gauges};
    for (QVector<Parcel> chunk = source.next(); !chunk.isEmpty(); chunk = source.next()) {
        for (const Parcel& p : chunk) {
            // Returns 0 parcels even when some were already written, since without Commit the set
            // does not replace the file.
            if (gauges.Stopped())
                return {0, true};
            d.parcel(p);
            ++result.Parcels;
            gauges.Step();
            if (out.size() > kFlushAt)
                flush();
        }
    }
    // A stop asked for during the last parcel has not been seen by the loop and is still honoured
    // here, before the file is completed.
    if (gauges.Stopped())
        return {0, true};
    d.w.pair("   0", "ENDSEC");
    // Without a contour point there is nothing to centre on and the table is left out. The view is
    // twice as high as the northing extent: X from 100 to 300 gives the centre 200 and the height
    // 400.
    if (d.extent.set) {
        const Box& e = d.extent;
        d.w.DxfWriteTables((e.minX + e.maxX) / 2, (e.minY + e.maxY) / 2, 2 * (e.maxX - e.minX), 1.6);
    }
    d.w.pair("   0", "EOF");
    // Writes the rest of the buffer, which is the whole text for a small export. It must come
    // before Commit, or the file would lack its end.
    flush();
    set.Commit();
    return result;
}

// Adds only what is particular to DXF: the reader that turns the text into runs, and the message
// for a file without points. Progress and the stop flag pass straight through to Read.
ImportedRun::Result ImportDxf(TDM1& dm1, DbConnection& connection, const QString& path, GreedGauges& gauges) {
    return ImportedRun::ImportFile(
        dm1, connection, path, gauges,
        [&path](const QByteArray& text, const std::function<bool(qint64)>& progress, bool* stopped) {
            return Read(text, path, progress, stopped);
        },
        QStringLiteral("В файле %1 нет точек линий и полилиний").arg(path));
}

} // namespace Dxf
