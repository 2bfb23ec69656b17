/*
 * Writes parcels, plan contours or soil groups as a polygon shapefile with its index, attribute
 * table, code page and, when it can be told, coordinate system. `Export` walks the parcels, splits
 * their points into closed rings, turns the rings the way the format wants and adds one shape and
 * one table row together. Meanwhile it works out the coordinate system from each record's extent
 * and keeps it only while the records agree. The files go through one OutputSet and are committed
 * at the end. Vertices hold the northing in X and the easting in Y, so the two are swapped on the
 * way out.
 */
#include "exchange/gis/ShapeExport.h"

#include "common/GreedGauges.h"
#include "common/ShapeFile.h"
#include "exchange/OutputSet.h"
#include "geometry/CadastralBlocks.h"
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"
#include "register/Summaries.h"
#include "shell/Settings.h"

#include <QFileInfo>

#include <proj.h>

#include <cmath>

namespace ShapeExport {
namespace {
using Exchange::MarkedParcel;
using Exchange::Ring;
using Exchange::Vertex;

// Takes the type before the width, as the column lists below read; DbaseField itself has the width
// first.
DbaseField field(const char* name, char type, int width, int decimals = 0) {
    return {QString::fromLatin1(name), width, type, decimals};
}

// The suffix letters of to in the case of the suffix letters of from.
QString sameCase(const QString& from, const char* to) {
    QString out;
    for (int i = 0; i < from.size(); ++i) {
        // `to` is indexed by the places of `from`, so it must be at least as long; the callers
        // pair three letters with three. "ShP" with "dbf" gives "DbF".
        const QChar c = QLatin1Char(to[i]);
        out += from[i].isUpper() ? c.toUpper() : c.toLower();
    }
    return out;
}

// Compares exactly, without a tolerance, and looks at the plan position only, not at the point's
// number.
bool samePlace(const Vertex& a, const Vertex& b) {
    return a.X == b.X && a.Y == b.Y;
}

// A single point becomes two equal ones, and an empty ring stays empty, which the callers rely on
// to tell that nothing is left.
void closeRing(Ring& ring) {
    if (!ring.isEmpty() && (ring.size() == 1 || !samePlace(ring.first(), ring.last())))
        ring.append(ring.first());
}

// Twice the signed area with x the easting and y the northing: positive
// when the ring runs counter-clockwise.
double signedArea(const Ring& r) {
    // The ring must be closed already, as no edge is added from the last point to the first. A
    // unit square taken counter-clockwise from the origin gives 2.
    double sum = 0;
    for (qsizetype i = 0; i + 1 < r.size(); ++i)
        sum += r[i].Y * r[i + 1].X - r[i + 1].Y * r[i].X;
    return sum;
}

// A closed triangle has four points, so a shorter outer ring encloses nothing. Only the first
// inner vertex not shared with the outer ring is tested, which assumes that rings do not cross;
// when all are shared, the ring does not count as inside.
bool ringInside(const Ring& outer, const Ring& inner) {
    if (outer.size() < 4 || inner.isEmpty())
        return false;
    Geometry::PolygonShape shape;
    shape.XMin = shape.XMax = outer.first().Y;
    for (const Vertex& v : outer) {
        shape.Points.push_back({v.Y, v.X});
        shape.XMin = std::min(shape.XMin, v.Y);
        shape.XMax = std::max(shape.XMax, v.Y);
    }
    // A vertex of the inner ring that is none of the outer's decides.
    for (const Vertex& v : inner) {
        bool shared = false;
        for (const Vertex& o : outer)
            shared = shared || samePlace(o, v);
        if (!shared)
            return Geometry::BlockContainsPoint(shape, v.X, v.Y, Precision::PrecisionSettings{});
    }
    return false;
}

// `from` counts from 1, and the number must be strictly longer than `longerThan`, otherwise the
// column stays empty.
QString cut(const QString& ikn, int from, int count, qsizetype longerThan) {
    return ikn.size() > longerThan ? ikn.mid(from - 1, count) : QString();
}
} // namespace

Targets TargetsOf(const QString& chosen) {
    QString base = chosen;
    QString suffix = QStringLiteral(".shp");
    // Only ".shp" is taken as a suffix: "lands.Shp" gives "lands.Dbf" and "lands.Prj", while
    // "lands.v2" becomes "lands.v2.shp" with lower-case companions.
    if (chosen.endsWith(QLatin1String(".shp"), Qt::CaseInsensitive)) {
        suffix = chosen.right(4);
        base.chop(4);
    }
    return {base + suffix, base + QLatin1Char('.') + sameCase(suffix.mid(1), "shx"),
            base + QLatin1Char('.') + sameCase(suffix.mid(1), "dbf"),
            base + QLatin1Char('.') + sameCase(suffix.mid(1), "cpg"),
            base + QLatin1Char('.') + sameCase(suffix.mid(1), "prj")};
}

// The columns are filled by name in `landRow` and `Export`, so a column renamed here must be
// renamed there too. Agro leaves the switch to reach the last return.
QByteArray Template(Kind kind, const QDate& updated) {
    switch (kind) {
    case Kind::Land:
        return DbaseEmptyTable(
            {field("STATION", 'N', 6),  field("SITE", 'C', 4),        field("NAME", 'C', 80),
             field("PURPOSE", 'C', 50), field("EXECUTOR", 'C', 30),   field("FAMILY", 'C', 100),
             field("AREA", 'N', 16, 2), field("CUTAREA", 'N', 16, 2), field("REGION", 'C', 100),
             field("ACCEPT", 'C', 100), field("KSP", 'C', 100),       field("PRAVO", 'C', 100),
             field("HOUSE", 'C', 100),  field("GROUNDS", 'C', 25),    field("NUMBER", 'C', 25),
             field("ZONE", 'C', 2),     field("QUARTER", 'C', 3),     field("PART", 'C', 5),
             field("IDCODE", 'C', 10),  field("DECDATE", 'D', 8),     field("DECNUM", 'C', 20)},
            updated, 0x57);
    case Kind::Plan:
        return DbaseEmptyTable({field("STATION", 'N', 6), field("IKN", 'C', 30), field("NAME", 'C', 80),
                                field("LAND", 'C', 100), field("MARK", 'C', 30), field("FLOORS", 'N', 3),
                                field("COST", 'N', 16, 2), field("DATE", 'D', 8), field("AREA", 'N', 16, 2),
                                field("PERIMETR", 'N', 16, 2)},
                               updated, 0x57);
    case Kind::Agro:
        break;
    }
    return DbaseEmptyTable({field("STATION", 'N', 6), field("IKN", 'C', 30), field("NAME", 'C', 80),
                            field("LAND", 'C', 50), field("AGRO", 'N', 16, 2), field("KOF", 'N', 16, 2),
                            field("COST", 'N', 16, 2), field("DATE", 'D', 8), field("AVRAGRO", 'N', 16, 2),
                            field("AVRCOST", 'N', 16, 2), field("AREA", 'N', 16, 2),
                            field("PERIMETR", 'N', 16, 2)},
                           updated, 0x57);
}

QVector<Ring> ParcelRings(const QVector<Ring>& contours) {
    QVector<Ring> rings;
    for (const Ring& c : contours) {
        Ring ring;
        for (const Vertex& v : c) {
            ring.append(v);
            // A ring ends where the points come back to its first one, so A B C A D E F gives A B
            // C A and, closed below, D E F D. The size test keeps the first point from being
            // compared with itself.
            if (ring.size() > 1 && samePlace(v, ring.first())) {
                rings.append(ring);
                ring.clear();
            }
        }
        // Points left after the last return form a ring that the source did not close; when none
        // are left, nothing is added.
        closeRing(ring);
        if (!ring.isEmpty())
            rings.append(ring);
    }
    return rings;
}

QVector<Ring> ContourRings(const Ring& points) {
    QVector<Ring> rings;
    if (points.isEmpty())
        return rings;
    Ring ring;
    int startNumber = points.first().Number;
    for (qsizetype i = 0; i < points.size(); ++i) {
        ring.append(points[i]);
        // Here rings end by point number, not by place: numbers 1 2 3 1 5 6 7 5 give two rings of
        // four. More than three points are needed before a number can close a ring. The last point
        // never splits, so `points[i + 1]` exists and the ring added after the loop is not empty.
        if (i + 1 < points.size() && ring.size() > 3 && points[i].Number == startNumber) {
            rings.append(ring);
            ring.clear();
            startNumber = points[i + 1].Number;
        }
    }
    closeRing(ring);
    rings.append(ring);
    return rings;
}

void RecordGeometry(const QVector<Ring>& rings, QVector<int32_t>& starts,
                    QVector<MapTypes::TMapPoint>& points) {
    // The caller reuses both lists from record to record, so they must be emptied first.
    starts.clear();
    points.clear();
    for (qsizetype i = 0; i < rings.size(); ++i) {
        bool hole = false;
        // A ring lying inside any other ring of the same record is a hole; the search stops at the
        // first that encloses it.
        for (qsizetype j = 0; j < rings.size() && !hole; ++j)
            hole = j != i && ringInside(rings[j], rings[i]);
        Ring ring = rings[i];
        const double area = signedArea(ring);
        // Shapefiles want outer rings clockwise and holes counter-clockwise. A positive area means
        // counter-clockwise, so an outer ring with one is reversed, and a hole with a negative one
        // too; a ring of zero area keeps its order.
        if ((hole && area < 0) || (!hole && area > 0))
            std::reverse(ring.begin(), ring.end());
        // Taken before the points are added: rings of 5 and 4 points start at 0 and 5.
        starts.append(int32_t(points.size()));
        for (const Vertex& v : ring)
            points.append({v.Y, v.X, 0});
    }
}

QString Purpose(const QString& address) {
    // The text behind the numero sign, trimmed: "Поле № 12" gives "12". An address without the
    // sign is returned unchanged.
    const qsizetype at = address.indexOf(QChar(0x2116));
    return at < 0 ? address : address.mid(at + 1).trimmed();
}

QString CrsName(const std::optional<int>& system, const QString& param, double xMin, double yMin, double xMax,
                double yMax) {
    if (!system)
        return QString();
    if (*system == 4) {
        // x is the easting or longitude here. Values beyond the range of degrees are surely not
        // geographic, so no system is named for them.
        const bool degrees = std::fabs(xMin) <= 180 && std::fabs(xMax) <= 180 && std::fabs(yMin) <= 90 &&
                             std::fabs(yMax) <= 90;
        return degrees ? QStringLiteral("WGS 84") : QString();
    }
    if (*system != 0 && *system != 1)
        return QString();
    const bool threeDegrees = *system == 1;
    // The zone number in the eastings' millions, the same for every point.
    int zone = 0;
    // An easting of 7 500 000 gives zone 7. Both ends of the extent must agree and lie in the
    // allowed range; otherwise `zone` stays 0.
    const double zoneMin = std::floor(xMin / 1e6), zoneMax = std::floor(xMax / 1e6);
    if (zoneMin == zoneMax && zoneMin >= 1 && zoneMin <= (threeDegrees ? 120 : 60))
        zone = int(zoneMin);
    bool numeric = false;
    // The parameter is read as a central meridian in whole degrees. Three-degree zones have
    // multiples of 3, six-degree zones 3, 9, 15 and so on: 39 fits since 36 divides by 6. Any
    // other text, unless blank, leaves the system unnamed.
    const int meridian = param.trimmed().toInt(&numeric);
    const bool hasMeridian = numeric && meridian > 0 && meridian < 180 &&
                             (threeDegrees ? meridian % 3 == 0 : (meridian - 3) % 6 == 0);
    if (!param.trimmed().isEmpty() && !hasMeridian)
        return QString();
    const QString family = threeDegrees ? QStringLiteral("Pulkovo 1942 / 3-degree Gauss-Kruger ")
                                        : QStringLiteral("Pulkovo 1942 / Gauss-Kruger ");
    if (zone > 0) {
        // Zone 7 has the meridian 6 * 7 - 3 = 39 in six-degree zones and 3 * 7 = 21 in
        // three-degree ones. A stated meridian that contradicts the eastings means no name rather
        // than a guess.
        const int zoneMeridian = threeDegrees ? 3 * zone : 6 * zone - 3;
        if (hasMeridian && meridian != zoneMeridian)
            return QString();
        return family + QStringLiteral("zone %1").arg(zone);
    }
    // Eastings without a zone prefix need the meridian to be named: 39 gives "Pulkovo 1942 /
    // Gauss-Kruger CM 39E". Larger eastings get here when the extent spans two zones or the prefix
    // is out of range, and stay unnamed.
    if (xMax >= 1e6 || !hasMeridian)
        return QString();
    return family + QStringLiteral("CM %1E").arg(meridian);
}

QByteArray PrjText(const QString& crsName) {
    if (crsName.isEmpty())
        return QByteArray();
    PJ_CONTEXT* ctx = proj_context_create();
    QByteArray wkt;
    // Both types are needed, as "WGS 84" is a geographic system and the Gauss-Kruger ones are
    // projected. The search below asks for an exact name and at most one result.
    const PJ_TYPE types[] = {PJ_TYPE_PROJECTED_CRS, PJ_TYPE_GEOGRAPHIC_2D_CRS};
    PJ_OBJ_LIST* found =
        proj_create_from_name(ctx, "EPSG", crsName.toUtf8().constData(), types, 2, 0, 1, nullptr);
    if (found && proj_list_get_count(found) > 0) {
        PJ* crs = proj_list_get(ctx, found, 0);
        if (crs) {
            // The text belongs to the PROJ object, so it is copied before that object is
            // destroyed. When the name is not found, the result stays empty and `Export` writes no
            // .prj.
            if (const char* text = proj_as_wkt(ctx, crs, PJ_WKT1_ESRI, nullptr))
                wkt = QByteArray(text);
            proj_destroy(crs);
        }
    }
    if (found)
        proj_list_destroy(found);
    proj_context_destroy(ctx);
    return wkt;
}

QString OfficeExecutor() {
    const QString brief = Settings::Text(Setting::Edit106).trimmed();
    return brief.isEmpty() ? Settings::Text(Setting::Edit2).trimmed() : brief;
}

namespace {
// Fills the current table row by column name and counts the numbers that did not fit. An absent
// number is not written at all, so it stays distinct from zero and does not count as an overflow.
class Rows {
public:
    Rows(DbaseWriter& w) : m_w(w) {}
    void text(const char* name, const QString& value) {
        m_w.SetText(m_w.FieldIndex(QLatin1String(name)), value);
    }
    void number(const char* name, std::optional<double> value) {
        if (value && !m_w.SetNumber(m_w.FieldIndex(QLatin1String(name)), *value))
            ++Overflows;
    }
    void date(const char* name, const QDate& value) {
        m_w.SetDate(m_w.FieldIndex(QLatin1String(name)), value);
    }
    int Overflows = 0;

private:
    DbaseWriter& m_w;
};

void landRow(Rows& r, const MarkedParcel& p, const QString& office) {
    r.text("PURPOSE", p.User ? p.User->UseName : QString());
    // The holder's own executor comes first; the office's stands in when the parcel has no holder
    // or the holder names none.
    r.text("EXECUTOR", p.User && !p.User->Executor.isEmpty() ? p.User->Executor : office);
    r.number("AREA", p.Area);
    // 25000 is written as 2.5, to the two decimals of the column.
    r.number("CUTAREA", p.Area / 10000);
    r.text("REGION", p.RegionName);
    r.text("KSP", p.KspName);
    r.text("NUMBER", p.IKN);
    // "1234567890:12:345:6789" gives zone "12", quarter "345" and part "6789". The part needs
    // exactly 22 characters, the quarter at least 17, the zone at least 13.
    r.text("ZONE", cut(p.IKN, 12, 2, 12));
    r.text("QUARTER", cut(p.IKN, 15, 3, 16));
    r.text("PART", p.IKN.size() == 22 ? p.IKN.mid(18, 4) : QString());
    if (!p.Soils.isEmpty())
        r.text("GROUNDS", p.Soils.first().LandName.value_or(QString()));
    // The columns below describe the holder and stay blank without one; the reference that follows
    // needs this check.
    if (!p.User)
        return;
    const Exchange::Holder& h = *p.User;
    r.text("FAMILY", h.NameUser);
    if (h.DecisionFound) {
        r.text("ACCEPT", h.DecisionName);
        r.date("DECDATE", h.DecDate);
        r.text("DECNUM", h.DecNum);
    }
    r.text("PRAVO", h.LegalName.value_or(QString()));
    if (h.KindFound && h.PartyFound) {
        r.text("HOUSE", h.Address);
        r.text("IDCODE", h.Code);
    }
}
} // namespace

Result Export(DbConnection& connection, const QList<int>& keys, Kind kind, const QString& chosen,
              GreedGauges& gauges) {
    Result result;
    const Targets t = TargetsOf(chosen);
    Exchange::SourceParts parts;
    // Only the parts that the kind writes are asked for. The parcels need the soils as well,
    // because GROUNDS takes the land name of the first soil group.
    parts.Contours = kind == Kind::Land;
    parts.Plans = kind == Kind::Plan;
    parts.Soils = kind != Kind::Plan;
    parts.Territory = kind == Kind::Land;
    Exchange::MarkedParcelSource source(connection, keys, parts);

    OutputSet out;
    QFile& shp = out.Add(t.Shp);
    QFile& shx = out.Add(t.Shx);
    QFile& dbf = out.Add(t.Dbf);
    QFile& cpg = out.Add(t.Cpg);
    ShapeWriter::Writer shapes(shp, shx, 5, t.Shp);
    DbaseWriter table(dbf, Template(kind, QDate::currentDate()), DbaseCodePage::Cp1251, t.Dbf);
    Rows rows(table);
    const QString office = OfficeExecutor();
    // The file's coordinate system: the one every record with points is in.
    QString crs;
    // `crsKnown` goes from true to false once and stays there, because `record` no longer looks at
    // the system after that.
    bool crsKnown = true, anyPoints = false;

    QVector<int32_t> starts;
    QVector<MapTypes::TMapPoint> points;
    // One record and its row: the rings, then the columns every kind has.
    auto record = [&](const QVector<Ring>& rings, const MarkedParcel& p) {
        RecordGeometry(rings, starts, points);
        // The shape and the table row must be added in step, since the format ties them by
        // position alone. The caller fills its own columns after this and then posts the row.
        shapes.Append(starts, points);
        if (!points.isEmpty() && crsKnown) {
            double x0 = points.first().X, y0 = points.first().Y, x1 = x0, y1 = y0;
            for (const MapTypes::TMapPoint& pt : points) {
                x0 = std::min(x0, pt.X), x1 = std::max(x1, pt.X);
                y0 = std::min(y0, pt.Y), y1 = std::max(y1, pt.Y);
            }
            const QString name = CrsName(p.CoordSystem, p.CoordParam, x0, y0, x1, y1);
            // Two records in zone 7 keep the name; a third in zone 8, or one whose system cannot
            // be named, ends it for the whole file. Records without points do not take part.
            crsKnown = !name.isEmpty() && (!anyPoints || name == crs);
            crs = name;
            anyPoints = true;
        }
        table.Append();
        rows.number("STATION", p.ID_Object);
        rows.text("NAME", p.Address);
        ++result.Records;
    };
    const bool whole = Exchange::ForEachParcel(source, gauges, [&](const MarkedParcel& p) {
        if (kind == Kind::Land) {
            // A parcel without contours still gets its record, with an empty shape, so its
            // attributes are not lost.
            record(ParcelRings(p.Contours), p);
            landRow(rows, p, office);
            table.Post();
            return;
        }
        if (kind == Kind::Plan) {
            for (const Exchange::PlanContour& c : p.Plans) {
                // Three points or fewer make no closed polygon, so such a contour gets neither a
                // shape nor a row; the soil groups below follow the same rule.
                if (c.Points.size() <= 3)
                    continue;
                record(ContourRings(c.Points), p);
                rows.text("IKN", p.IKN);
                rows.text("LAND", c.Name);
                rows.text("MARK", c.Text);
                rows.number("FLOORS", c.Floors);
                rows.number("COST", c.RatableValue);
                rows.date("DATE", p.DateTax);
                rows.number("AREA", c.Area);
                rows.number("PERIMETR", c.Perimetr);
                table.Post();
            }
            return;
        }
        for (const Exchange::SoilGroup& g : p.Soils) {
            if (g.Points.size() <= 3)
                continue;
            record(ContourRings(g.Points), p);
            rows.text("IKN", p.IKN);
            rows.text("LAND", g.LandName.value_or(QString()));
            rows.number("AGRO", g.Agro);
            rows.number("KOF", g.Kof);
            rows.number("COST", g.Cost);
            rows.date("DATE", p.DateTax);
            rows.number("AVRAGRO", g.FarmAgro);
            rows.number("AVRCOST", g.FarmCost);
            rows.number("AREA", g.Area);
            rows.number("PERIMETR", g.Perimetr);
            table.Post();
        }
    });
    // A stopped export leaves before the commit. Records keeps the count reached, which `Summary`
    // replaces by 0.
    if (!whole) {
        result.Stopped = true;
        return result;
    }
    // Both writers must finish before the commit, so that the files are complete when they are put
    // in place.
    shapes.Finish();
    table.Finish();
    const QByteArray code = DbaseCpgText(DbaseCodePage::Cp1251);
    OutputSet::Write(cpg, code, t.Cpg);
    // Text is made only when at least one record had points and all such records agreed on the
    // system; an empty text also means that no .prj joins the set.
    const QByteArray prj = anyPoints && crsKnown ? PrjText(crs) : QByteArray();
    if (!prj.isEmpty()) {
        OutputSet::Write(out.Add(t.Prj), prj, t.Prj);
    }
    // An old .prj is removed only after the commit, so a commit that throws leaves it beside the
    // earlier files.
    out.Commit();
    // A system left from an earlier export would misplace these records.
    if (prj.isEmpty() && QFileInfo::exists(t.Prj) && !QFile::remove(t.Prj))
        throw VlmError(QStringLiteral("Не удалось удалить файл %1").arg(t.Prj));
    result.Overflows = rows.Overflows;
    return result;
}

QString ClosingNote(const Result& result) {
    if (result.Overflows == 0)
        return QString();
    return QStringLiteral("Значений, не поместившихся в поле таблицы (записаны звёздочками): %1")
        .arg(result.Overflows);
}

QString Summary(const Result& result, const QString& chosen) {
    // The path is worked out again from the chosen name, so the message names the .shp even when
    // the user typed no suffix.
    QStringList lines{Summaries::RecordsWritten(result.Stopped ? 0 : result.Records, TargetsOf(chosen).Shp)};
    const QString note = ClosingNote(result);
    if (!note.isEmpty())
        lines << note;
    return lines.join(QLatin1Char('\n'));
}

} // namespace ShapeExport
