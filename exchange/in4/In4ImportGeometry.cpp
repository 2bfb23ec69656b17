/*
 * Turns the groups read from an exchange file into database rows for one parcel: its contour, its
 * land uses and the neighbours' descriptions at its boundary points. Rings travel from a group's
 * rows through RingWalk into a vertex table in chunks, under a parent row posted just before. Bulk
 * deletes and lookups run as direct SQL while single rows go through the shared datasets, so a
 * dataset is refreshed once SQL has changed its table. The contour has to be stored before the
 * neighbours, since these look up its named vertices and are skipped when there are none.
 */
#include "exchange/in4/In4ImportGeometry.h"

#include "common/VlmFunctions.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/in4/In4Util.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"

#include <QSqlQuery>
#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace In4 {
using namespace Util;
namespace {
// Read as the register's number fields read a typed value: what cannot be
// read gives def.
double lenient(const QString& text, double def) {
    // The default serves twice: it is handed to the conversion, and it replaces the VlmError the
    // conversion may still throw, so bad text does not stop the import here.
    try {
        return double(VlmFunctions::StrToFloatLenient(text, def));
    } catch (const VlmError&) {
        return def;
    }
}

QString cut(const QString& text, int width) {
    return text.left(width);
}

// The comparison is exact, with no tolerance: a difference in the last digit of a coordinate
// already makes two places, and a missing coordinate does not match a present one.
bool samePlace(const PointRow& a, const PointRow& b) {
    return a.NP == b.NP && a.HasX == b.HasX && a.HasY == b.HasY && a.X == b.X && a.Y == b.Y;
}

// The rows' vertices into a vertex table under parent, a chunk at a time.
void storeRings(TDM1& dm1, Dataset* points, const PointRows& rows, const QVariant& parent) {
    // One height among the rows is enough to write the height column for the whole run; vertices
    // without one then carry NaN.
    const bool heights = rows.AnyHeight();
    RingWalk walk(rows);
    dm1.AppendVertexRun(points, TDM1::VertexName | (heights ? TDM1::VertexZ : 0),
                        [&](std::vector<TDM1::VertexValues>& chunk) {
                            RingVertex v;
                            // The size is tested before the walk advances. In the other order, a
                            // full chunk would still take one vertex from the walk and lose it.
                            // The walk lives outside the callback, so the next chunk goes on where
                            // this one stopped.
                            while (chunk.size() < size_t(dm1.VertexChunkRows) && walk.Next(v)) {
                                TDM1::VertexValues row;
                                row.X = v.X;
                                row.Y = v.Y;
                                row.Z = v.Z ? *v.Z : std::numeric_limits<double>::quiet_NaN();
                                row.Number = v.Number;
                                row.Name = cut(v.Name, 20);
                                chunk.push_back(std::move(row));
                            }
                        },
                        {parent, QVariant()});
}

// Rows written give their memory back to the system (a million rows hold
// some 50 MB in small blocks, which the allocator would otherwise keep below
// what the recalculation takes next).
void letGo(PointRows& rows) {
    constexpr qsizetype kManyRows = 100000;
    // Taken before the rows are emptied, as the size is gone afterwards.
    const bool many = rows.size() >= kManyRows;
    rows = PointRows();
#if defined(__GLIBC__)
    if (many)
        malloc_trim(0);
#else
    Q_UNUSED(many);
#endif
}

// The parcel's area type gives the unit of the text: with type 1, "1.5" is stored as 15000, with
// another type as 1.5. Text that cannot be read gives 0.
double areaOf(const QString& text, int areaType) {
    const double a = lenient(VlmFunctions::NormalizeNumberText(text, 0), 0);
    return areaType == 1 ? a * 10000 : a;
}
} // namespace

QList<RingVertex> RingVertices(const PointRows& rows, double baseNumber) {
    QList<RingVertex> out;
    RingWalk walk(rows, baseNumber);
    RingVertex v;
    while (walk.Next(v))
        out << v;
    return out;
}

// The presence of a code decides, even when its text is empty.
bool IsEncumberedPart(const PointGroup& group) {
    for (const char* code : {"LM", "LS", "LE", "SL"})
        if (group.CL.contains(QString::fromLatin1(code)))
            return true;
    return false;
}

bool ContinuesNeighbour(const PointGroup& group, const PointGroup& next) {
    if (group.Kind != BlockNB || next.Kind != BlockNB)
        return false;
    const QString whole = group.NB.value(QStringLiteral("NM")).Text;
    const QString first = next.NB.value(QStringLiteral("NM")).Text;
    // The blank after the first part keeps whole words apart: "A B" is continued by "A", but "AB"
    // is not. Equal texts also match, for a description that has a first part alone.
    if (first.isEmpty() || (whole != first && !whole.startsWith(first + QLatin1Char(' '))))
        return false;
    const PointRows& a = group.Points;
    const PointRows& b = next.Points;
    if (a.size() == 1)
        return !b.isEmpty() && samePlace(b[0], a[0]);
    // With arrows the block has four rows: arrow end, vertex, the same vertex, the same arrow end.
    // The next block must open with that arrow end and vertex. An empty block fails both size
    // tests.
    return a.size() == 4 && samePlace(a[0], a[3]) && samePlace(a[1], a[2]) && b.size() >= 2 &&
           samePlace(b[0], a[0]) && samePlace(b[1], a[1]);
}

// Expects whole to begin with first and a blank, as ContinuesNeighbour has checked; here the first
// part is skipped by its length alone. With "A B C" and "A", the rest "B C" fits the second column
// and goes there undivided.
NeighbourText SplitNeighbourText(const QString& whole, const QString& first) {
    // The widths of Opismej, OpisDel and OpisAdr.
    constexpr qsizetype kFirst = 150, kSecond = 50, kThird = 100;
    NeighbourText t{cut(first, kFirst), {}, {}};
    if (whole.size() <= first.size() + 1)
        return t;
    const QString rest = whole.mid(first.size() + 1);
    // For example "A  C" with first part "A" leaves " C", so the second part stays empty and "C"
    // becomes the third.
    if (rest.startsWith(QLatin1Char(' '))) {
        // An empty second part leaves two blanks before the third.
        t.OpisAdr = cut(rest.mid(1), kThird);
        return t;
    }
    if (rest.size() <= kSecond) {
        t.OpisDel = rest;
        return t;
    }
    // Too long for the second part: it ends at the last run of blanks
    // that leaves it within its width, the third part takes what follows.
    qsizetype i = rest.lastIndexOf(QLatin1Char(' '), kSecond);
    // Steps back to the first blank of the run. One blank is dropped as the joint and the others
    // stay at the head of the third part, so joining with single blanks restores the text. With
    // blanks at 40 and 41, the second part takes 40 characters and the third begins with a blank.
    while (i > 0 && rest[i - 1] == QLatin1Char(' '))
        --i;
    // The rest does not start with a blank here, so this means that no blank was found up to
    // position 50.
    if (i <= 0) {
        t.OpisDel = cut(rest, kSecond);
        return t;
    }
    t.OpisDel = rest.left(i);
    t.OpisAdr = cut(rest.mid(i + 1), kThird);
    return t;
}

GeometryImport::GeometryImport(TDM1& dm1, TDM2& dm2) : m_dm1(dm1), m_dm2(dm2) {}

void GeometryImport::StoreContour(PointGroup& group, int parcel, bool replace) {
    DbConnection& c = m_dm2.Connection();
    Dataset& contours = opened(m_dm1.TbPolygon);
    // The deletes run from the deepest table upwards, because each subselect finds its rows
    // through parent rows that a later statement removes.
    if (replace) {
        // The file's contour replaces the stored ones, with their vertices and descriptions.
        SqlRun::exec(c,
                     QStringLiteral("Delete From Vector Where ID_Point In (Select P.ID_Point From Point P, "
                                    "Polygon L Where L.ID_Object = ? And P.ID_Polygon = L.ID_Polygon)"),
                     {parcel});
        SqlRun::exec(c,
                     QStringLiteral("Delete From Point Where ID_Polygon In (Select ID_Polygon From Polygon "
                                    "Where ID_Object = ?)"),
                     {parcel});
        SqlRun::exec(c, QStringLiteral("Delete From Polygon Where ID_Object = ?"), {parcel});
        contours.refresh();
    }
    contours.append();
    field(&contours, "ID_Object").setAsInteger(parcel);
    field(&contours, "ID_Layer").setAsInteger(0);
    if (group.Parcel && group.Parcel->Area)
        field(&contours, "Area").setAsFloat(*group.Parcel->Area);
    if (group.Parcel && group.Parcel->Perimetr)
        field(&contours, "Perimetr").setAsFloat(*group.Parcel->Perimetr);
    contours.post();
    // The contour's key is read after the post, from the row the dataset still stands on, and
    // becomes the parent of the vertices.
    storeRings(m_dm1, m_dm1.TbPoint, group.Points, field(&contours, "ID_Polygon").Value());
    letGo(group.Points);
    Geometry::Db::RecalcContours(c, parcel, Geometry::Db::RecalcSettingsFromSettings());
    // The recalculation works on the database through the connection, so the dataset is read again
    // to show its results.
    contours.refresh();
}

void GeometryImport::StoreLandUse(const PointGroup& group, int parcel, bool replace) {
    DbConnection& c = m_dm2.Connection();
    Dataset& lands = opened(m_dm1.TbPlan);
    if (replace) {
        SqlRun::exec(c,
                     QStringLiteral("Delete From LandPoint Where ID_Land In (Select ID_Land From Land Where "
                                    "ID_Object = ?)"),
                     {parcel});
        SqlRun::exec(c, QStringLiteral("Delete From Land Where ID_Object = ?"), {parcel});
        lands.refresh();
    }
    const auto value = [&](const char* code) { return group.CL.value(QString::fromLatin1(code)).Text; };
    // Should the parcel have no row, the list is empty and the area type becomes 0, which leaves
    // areas unscaled.
    const QVariantList parcelRow = SqlRun::firstRow(
        c, QStringLiteral("Select Area_Type, IKN From Object Where ID_Object = ?"), {parcel});
    const int areaType = parcelRow.value(0).toInt();

    lands.append();
    field(&lands, "ID_Object").setAsInteger(parcel);
    const QString ci = value("CI");
    field(&lands, "Name").setAsString(cut(ci.isEmpty() ? u"план"_s : ci, 150));
    const QString lc = value("LC");
    // A number without a colon is not stored. For parcel "P", the text "P:7" is stored as "7",
    // "Q:7" is kept whole, and "P:" stores nothing.
    if (!lc.isEmpty() && lc.contains(QLatin1Char(':'))) {
        // The writer puts the parcel's number before the land use's own;
        // only the own number is kept, so the next file does not repeat it.
        const QString prefix = parcelRow.value(1).toString() + QLatin1Char(':');
        const QString own = lc.startsWith(prefix) ? lc.mid(prefix.size()) : lc;
        if (!own.isEmpty())
            field(&lands, "IKN").setAsString(cut(own, 50));
    }
    const QString cn = trimBlanks(value("CN"));
    if (!cn.isEmpty()) {
        const QVariantList kind =
            SqlRun::firstRow(c, QStringLiteral("Select ID_TypeLand From TypeLand Where Number = ?"), {cn});
        // A number that TypeLand does not know leaves the land use without a type instead of
        // failing the file.
        if (!kind.isEmpty() && !kind.first().isNull())
            field(&lands, "ID_TypeLand").setAsInteger(kind.first().toInt());
    }
    const QString al = value("AL");
    if (!al.isEmpty())
        field(&lands, "Area").setAsFloat(areaOf(al, areaType));
    const QString pl = value("PL");
    if (!pl.isEmpty())
        field(&lands, "Perimetr").setAsFloat(lenient(pl, 0));
    lands.post();
    storeRings(m_dm1, m_dm1.TbPlanPoint, group.Points, field(&lands, "ID_Land").Value());
}

// Finds the vertex by name in the parcel's first contour, places the datasets on it, writes the
// description row, then copies its letter to the point. A block without a name, without points or
// without a matching vertex is passed over silently.
void GeometryImport::StoreNeighbour(const PointGroup& group, int parcel, const PointGroup* continuation) {
    DbConnection& c = m_dm2.Connection();
    const QString nm = group.NB.value(QStringLiteral("NM")).Text;
    const qsizetype n = group.Points.size();
    if (nm.isEmpty() || n < 1)
        return;
    const QVariantList first = SqlRun::firstRow(
        c, QStringLiteral("Select ID_Polygon From Polygon Where ID_Object = ? Order By ID_Layer, Number"),
        {parcel});
    if (first.isEmpty())
        return;
    const QVariant polygon = first.first();
    // The contour's first point of that name: its key, CutIn and DCut.
    const auto pointNamed = [&](const QString& name) -> QVariantList {
        if (name.isEmpty())
            return {};
        return SqlRun::firstRow(
            c,
            QStringLiteral("Select ID_Point, CutIn, DCut From Point Where ID_Polygon = ? And "
                           "Name = ? Order By SortNumber, ID_Point"),
            {polygon, cut(name, 20)});
    };
    const QString np1 = group.Points[0].NP;
    const QVariantList atFirst = pointNamed(np1);
    // The second row is tried just when the first names no vertex, which marks the first as a
    // letter row. Rows "a", "12" thus attach to vertex 12, provided the group also has an arrow;
    // without one the block is skipped.
    const QVariantList atSecond =
        n >= 2 && atFirst.isEmpty() ? pointNamed(group.Points[1].NP) : QVariantList();
    const bool lettered = !atSecond.isEmpty() && group.Arrow.has_value();
    if (!lettered && atFirst.isEmpty())
        return;
    const QVariantList& point = lettered ? atSecond : atFirst;

    Dataset& contours = opened(m_dm1.TbPolygon);
    // Contour, point and description are positioned in this order, since the description rows are
    // used below without a filter of their own. A row not found at first may have been written
    // past the dataset, so it is refreshed once before the import fails with an error.
    if (!contours.locate(QStringLiteral("ID_Polygon"), polygon))
        contours.refresh();
    if (!contours.locate(QStringLiteral("ID_Polygon"), polygon))
        throw VlmError(u"Контур участка не найден"_s);
    Dataset& points = opened(m_dm1.TbPoint);
    if (!points.locate(QStringLiteral("ID_Point"), point[0])) {
        points.refresh();
        if (!points.locate(QStringLiteral("ID_Point"), point[0]))
            throw VlmError(u"Точка участка не найдена"_s);
    }
    Dataset& vectors = opened(m_dm1.TbVector);
    // A letter row names the letter by itself, a number names none.
    const QString letter = lettered && !np1.isEmpty() && lenient(np1, 0) == 0 ? cut(np1, 5) : QString();
    // A block without a letter row always adds a description.
    bool edit = lettered && !vectors.isEmpty();
    if (edit && (letter.isEmpty() || !vectors.locate(QStringLiteral("Litera"), letter))) {
        // The first description is taken over unless a block of this
        // import gave it another letter: a vertex keeps all its neighbours.
        vectors.first();
        // Example: letter "a" takes over the vertex's old description, whose key is then
        // remembered. When "b" follows at that vertex, the first row is found in the set and "b"
        // gets a row of its own.
        edit = letter.isEmpty() || !m_lettered.contains(field(&vectors, "ID_Vector").AsLargeInt());
    }
    if (edit)
        vectors.edit();
    else
        vectors.append();
    if (continuation) {
        const NeighbourText parts = SplitNeighbourText(nm, continuation->NB.value(QStringLiteral("NM")).Text);
        field(&vectors, "Opismej").setAsString(parts.Opismej);
        field(&vectors, "OpisDel").setAsString(parts.OpisDel);
        field(&vectors, "OpisAdr").setAsString(parts.OpisAdr);
    } else {
        field(&vectors, "Opismej").setAsString(cut(nm, 150));
    }
    if (lettered) {
        if (!letter.isEmpty())
            field(&vectors, "Litera").setAsString(letter);
        const auto& a = *group.Arrow;
        // The direction is stored relative to the vertex's CutIn plus DCut: direction 30 with 100
        // and 20 gives -90, stored as 270. Each correction below is applied once, so the
        // difference must lie within one turn of the range; exactly 360 stays as it is.
        double gradus = VlmFunctions::DirectionAngle(a.X2, a.Y2, a.X1, a.Y1) -
                        (point[1].toDouble() + point[2].toDouble());
        if (gradus > 360)
            gradus -= 360;
        if (gradus < 0)
            gradus += 360;
        field(&vectors, "Gradus").setAsFloat(gradus);
    }
    vectors.post();
    // Remembered after the post, when a new row has its key too.
    if (!letter.isEmpty())
        m_lettered.insert(field(&vectors, "ID_Vector").AsLargeInt());
    // Read back from the row and not taken from the block: a description edited without a new
    // letter passes on the one it already had.
    const QString stored = field(&vectors, "Litera").AsString();
    points.edit();
    field(&points, "Litera").setAsString(stored);
    points.post();
}

} // namespace In4
