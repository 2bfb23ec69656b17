// Neighbour parcels and cadastral blocks of the parcel picture, drawn from
// the shape records of the register.
#include "common/BoundingBox.h"
#include "common/VlmFunctionsText.h"
#include "drawing/PictureLayersShared.h"
#include "geometry/PolygonBlob.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace PictureLayersShared;

QString PictureLayers::AbbreviateName(const QString& name) {
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i < words.size(); ++i)
        out.append(i % 3 == 0 ? words[i] : words[i].left(1) + QLatin1Char('.'));
    return out.join(QLatin1Char(' ')).trimmed();
}

double PictureLayers::shapeWidth(DbConnection& conn) {
    DrawingSql sql(conn);
    const int parcel = Pc.Obj.ID_Object;
    if (!m_shapeWidth || m_shapeWidthParcel != parcel) {
        auto& q = sql.run(QStringLiteral("SELECT MAX({ObjXmax} - {ObjXmin}) FROM {ObjShp}"));
        m_shapeWidth = q.next() && !q.value(0).isNull() ? q.value(0).toDouble() : 0.0;
        m_shapeWidthParcel = parcel;
    }
    // The picture's own parcel may have been redrawn wider since.
    auto& own =
        sql.run(QStringLiteral("SELECT {ObjXmax} - {ObjXmin} FROM {ObjShp} WHERE {ID_Object} = ?"), {parcel});
    if (own.next() && !own.value(0).isNull())
        m_shapeWidth = std::max(*m_shapeWidth, own.value(0).toDouble());
    return *m_shapeWidth;
}

namespace {
// The neighbours' statement: its text as the clipboard receives it, and the
// statement run with the window's corners and the mark bound.
struct NeighbourQuery {
    QString Text;
    QString Run;
    QVariantList Binds;
};

// The window's corners (E1, N1) to (E2, N2); all: every parcel, not only the
// marked ones; holders: the caption's holder, the parcel's first (Null:
// none), read with its row through the holders' parcel index; widest: the
// widest shape's width.
NeighbourQuery neighbourQuery(double E1, double N1, double E2, double N2, bool print, bool all, bool holders,
                              const QString& marked, const std::function<double()>& widest) {
    auto num = [](double v) { return VlmFunctions::FloatToStrDot(v); };
    NeighbourQuery r;
    QString& text = r.Text;
    QString& run = r.Run;
    QVariantList& binds = r.Binds;
    text = QStringLiteral("Select S.ID_Object, S.Polygon, S.VlmType, S.ObjType, S.ObjXmin, S.ObjYmin, "
                          "S.ObjXmax, S.ObjYmax, S.ObjParts, S.ObjPoints, G.Address, G.Area, "
                          "G.Perimetr, G.Ok \n");
    run = QStringLiteral("SELECT S.{ID_Object}, S.{Polygon}, S.{VlmType}, S.{ObjType}, S.{ObjXmin}, "
                         "S.{ObjYmin}, S.{ObjXmax}, S.{ObjYmax}, S.{ObjParts}, S.{ObjPoints}, G.{Address}, "
                         "G.{Area}, G.{Perimetr}, G.{Ok}") +
          (holders
               ? QStringLiteral(", (SELECT COALESCE(U.{NameUser}, '') FROM {UserRec} U WHERE U.{ID_Object} = "
                                "S.{ID_Object} ORDER BY U.{ID_User} LIMIT 1)")
               : QString()) +
          QStringLiteral(" FROM {Object} G, {ObjShp} S WHERE G.{ID_Object} = S.{ID_Object}");
    if (!all)
        text +=
            print ? QStringLiteral("From Object G, ObjShp S \nWhere G.ID_Object = S.ID_Object And G.Ok = '") +
                        marked + QLatin1Char('\'')
                  : QStringLiteral("From Object G, ObjShp S\nWhere Not ((S.ObjXMin > ") + num(E2) +
                        QStringLiteral(") Or (S.ObjXMax < ") + num(E1) +
                        QStringLiteral(")) And \n      Not ((S.ObjYMin > ") + num(N2) +
                        QStringLiteral(") Or (S.ObjYMax < ") + num(N1) +
                        QStringLiteral(")) And \n      G.ID_Object = S.ID_Object And G.Ok = '") + marked +
                        QLatin1Char('\'');
    else
        text += print ? QStringLiteral("From Object G, ObjShp S \nWhere G.ID_Object = S.ID_Object")
                      : QStringLiteral("From Object G, ObjShp S \nWhere Not ((ObjXMin > ") + num(E2) +
                            QStringLiteral(") Or (ObjXMax < ") + num(E1) +
                            QStringLiteral(")) And \n      Not ((ObjYMin > ") + num(N2) +
                            QStringLiteral(") Or (ObjYMax < ") + num(N1) +
                            QStringLiteral(")) And \n      G.ID_Object = S.ID_Object");
    if (!print) {
        run += QStringLiteral(" AND S.{ObjXmin} <= ? AND S.{ObjXmin} >= ? AND S.{ObjXmax} >= ? AND "
                              "S.{ObjYmin} <= ? AND S.{ObjYmax} >= ?");
        // A shape reaching the window starts at most the widest shape's
        // width (and a metre against rounding) west of it.
        binds << E2 << E1 - widest() - 1 << E1 << N2 << N1;
    }
    if (!all) {
        run += QStringLiteral(" AND G.{Ok} = ?");
        binds << marked;
    }
    run += QStringLiteral(" ORDER BY S.{ID_Object}");
    return r;
}

// The pen and brush of a neighbour: hatched blue for the picture's own
// parcel when it is marked, the marked and block line settings otherwise.
struct NeighbourLines {
    int MarkedWidth = roundInt(VlmFunctions::StrToFloatLenient(Settings::Text(Setting::mkLineWidth), 0));
    int MarkedColor = roundInt(VlmFunctions::StrToFloatLenient(Settings::Text(Setting::mkLineColor), 0));
    int BlockWidth = roundInt(VlmFunctions::StrToFloatLenient(Settings::Text(Setting::kdLineWidth), 0));
    int BlockColor = roundInt(VlmFunctions::StrToFloatLenient(Settings::Text(Setting::kdLineColor), 0));

    void apply(Canvas& c, bool markCurrent, bool isCurrent, bool isMarked, bool block) const {
        if (markCurrent && isCurrent) {
            c.brush = CanvasBrush{Qt::blue, Gdi::BS_FDIAGONAL};
            c.pen = CanvasPen{Qt::blue, Gdi::PS_NULL, 1};
            return;
        }
        c.brush = CanvasBrush{Qt::white, Gdi::BS_CLEAR};
        c.pen = CanvasPen{Qt::black, Gdi::PS_INSIDEFRAME, 0};
        if (isCurrent)
            return;
        if (isMarked) {
            c.pen.width = MarkedWidth;
            c.pen.color = Gdi::colorFromRef(quint32(MarkedColor));
        }
        if (block) {
            c.pen.width = BlockWidth;
            c.pen.color = Gdi::colorFromRef(quint32(BlockColor));
        }
    }
};

// One ring of a neighbour's shape, the points start to end: its outline
// (its page points appended to `ring`), and for another parcel its area and
// caption.
void drawNeighbourRing(PictureComposer& Pc, const Geometry::PolygonShape& shape, size_t start, size_t end,
                       bool isCurrent, const QString& address, const std::optional<QString>& holder,
                       int fontSize, QPolygon& ring) {
    const DrawingDocument& Doc = Pc.Doc;
    Canvas& c = *Pc.C;
    const EditorHost& h = Doc.Host;
    const auto& pts = shape.Points;
    BoundingBox box; // over (easting, northing)
    long double sum = 0;
    QPoint prev = page(Doc, pts[start].Y, pts[start].X);
    for (size_t m = start; m < end; ++m) {
        const double E = pts[m].X, N = pts[m].Y;
        const QPoint p = page(Doc, N, E);
        ring.append(p);
        c.moveTo(prev);
        c.lineTo(p);
        prev = p;
        box.Widen(E, N);
        if (m >= start + 2)
            sum += (long double)(pts[m].X - pts[m - 2].X) * pts[m - 1].Y;
    }
    if (end - start >= 3)
        sum += (long double)(pts[start + 1].X - pts[end - 2].X) * pts[end - 1].Y;
    if (isCurrent)
        return;
    // Labels.
    const double area = double(std::fabs(sum) / 2);
    const QString areaLabel = Pc.Obj.AreaType == 1 ? areaText(area / 10000, Geometry::ParcelHectares)
                                                   : areaText(area, Geometry::ParcelArea);
    c.setFontSize(fontSize);
    const QPoint d = Pc.ToDevice(page(Doc, (box.MinY + box.MaxY) / 2, (box.MinX + box.MaxX) / 2));
    if (area <= 0)
        return;
    c.setMapMode(Gdi::MM_TEXT);
    const int x = d.x(), y = d.y();
    if (h.nShowArea)
        c.textOut(x - int(areaLabel.size()), y - 3, areaLabel);
    if (h.CheckBox8) {
        QString caption = address.mid(address.indexOf(QStringLiteral("№")) + 1);
        if (holder)
            caption = PictureLayers::AbbreviateName(*holder);
        const int n = int(caption.size());
        c.textOut(x - n, y - roundInt(13.2), caption);
        if (h.nShowArea) {
            c.moveTo(x - n - 1, y - roundInt(3.2));
            c.lineTo(x - n + c.textWidth(caption), y - roundInt(3.2));
        }
    }
    c.setMapMode(Gdi::MM_HIMETRIC);
}
// The fill of a shape's rings as one area: each ring's points but the first
// (which its last repeats), then each further ring whole and closed, joined
// to the first ring's last point and back. A join runs twice over the same
// line and so bounds nothing: with the even-odd fill a ring inside another
// (a cut-out) is left out, and separate rings are filled each.
QPolygon ringsFill(const std::vector<QPolygon>& rings) {
    QPolygon fill;
    for (const QPolygon& ring : rings) {
        if (ring.size() < 2)
            continue;
        if (fill.isEmpty()) {
            fill = ring.mid(1);
            continue;
        }
        const QPoint join = fill.last();
        fill += ring;
        if (ring.last() != ring.first())
            fill.append(ring.first());
        fill.append(join);
    }
    return fill;
}
} // namespace

void PictureLayers::DrawNeighbours() {
    Canvas& c = *Pc.C;
    const EditorHost& h = Doc.Host;
    DbConnection& conn = Doc.Db();
    DrawingSql sql(conn);

    // 1. The window's corners.
    const QPointF topRight = Doc.ScreenToWorld(h.OBJImageWidth, 0);
    const QPointF bottomLeft = Doc.ScreenToWorld(0, h.OBJImageHeight);
    const QString marked = QStringLiteral("ю");

    // 2. The statement.
    const bool holders = h.CheckBox9 && h.CheckBox8;
    const NeighbourQuery query =
        neighbourQuery(bottomLeft.x(), bottomLeft.y(), topRight.x(), topRight.y(), printMode(), h.NViewAll,
                       holders, marked, [&] { return shapeWidth(conn); });
    NeighbourStatement = query.Text;
    VlmFunctions::CopyTextToClipboard(query.Text);

    const int current = Pc.Obj.ID_Object;
    const NeighbourLines lines{};
    const int fontSize = settingInt(Setting::DBFontSize);

    auto& q = sql.run(query.Run, query.Binds);
    while (q.next()) {
        const int type = q.value(3).toInt();
        if (type != 3 && type != 5)
            continue;
        const int id = q.value(0).toInt();
        const QString address = q.value(10).toString();
        const bool isCurrent = id == current;
        const bool block = address.toLower().contains(QStringLiteral("кадастровый блок"));
        // 3. Style.
        lines.apply(c, h.nMarkPolygon, isCurrent, q.value(13).toString() == marked, block);
        // The row is kept for the hit test with its blob decoded once.
        Pc.Neighbours.push_back(NeighbourShape::FromRow(
            id, type, q.number(4), q.number(5), q.number(6), q.number(7), q.value(8).toLongLong(),
            q.value(9).toLongLong(), q.value(1), address, q.number(11), q.number(12)));
        const std::optional<Geometry::PolygonShape>& shape = Pc.Neighbours.back().Shape;
        if (!shape || shape->Points.empty())
            continue;
        const auto& parts = shape->Parts;
        const std::optional<QString> holder =
            holders && !q.value(14).isNull() ? std::optional<QString>(q.value(14).toString()) : std::nullopt;
        std::vector<QPolygon> rings;
        for (size_t k = 0; k < parts.size(); ++k) {
            const size_t start = size_t(parts[k]);
            const size_t end = k + 1 < parts.size() ? size_t(parts[k + 1]) : shape->Points.size();
            if (start < end)
                drawNeighbourRing(Pc, *shape, start, end, isCurrent, address, holder, fontSize,
                                  rings.emplace_back());
        }
        // The marked own parcel is hatched over its rings at once, so that a
        // cut-out shows as a hole; a cadastral block is outlined ring by ring.
        if (h.nMarkPolygon && isCurrent) {
            const QPolygon fill = ringsFill(rings);
            if (fill.size() > 1)
                c.polygon(fill);
        } else if (!isCurrent && block) {
            for (const QPolygon& ring : rings)
                if (ring.size() > 1)
                    c.polygon(ring.mid(1));
        }
    }
}
