// Thematic layers of the parcel picture: plan contours, soil groups, other
// land use, servitudes, restrictions, traverse points and the coordinate
// grid.
#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsGeodesy.h"
#include "drawing/MapImageList.h"
#include "drawing/PictureLayersShared.h"
#include "geometry/DrawingPrimitives.h"

#include <QHash>

#include <cmath>
#include <optional>

using namespace PictureLayersShared;

namespace {
// Keeps NULL apart from 0: toInt() would turn NULL into 0, which is a real colour value, black,
// and the callers' own default would be lost.
std::optional<int> optionalInt(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}
// Points of the rows of a point table by their owner's key, in SortNumber order.
QHash<int, std::vector<RingPoint>> readRingPoints(DrawingSql& sql, const QString& pointTable,
                                                  const QString& ownerTable, const QString& link,
                                                  int idObject) {
    // One query collects the points of the whole object before the owners are looped over. An
    // owner without points has no entry, and value(id) then gives the callers an empty vector.
    QHash<int, std::vector<RingPoint>> r;
    auto& q = sql.run(QStringLiteral("SELECT P.{%1}, P.{Number}, P.{X}, P.{Y} FROM {%2} P, {%3} O "
                                     "WHERE O.{ID_Object} = ? AND P.{%1} = O.{%1} "
                                     "ORDER BY P.{%1}, P.{SortNumber}")
                          .arg(link, pointTable, ownerTable),
                      {idObject});
    while (q.next())
        r[q.value(0).toInt()].push_back({q.number(1), q.number(2), q.number(3)});
    return r;
}
// RingPoint holds the northing in X and the easting in Y, the order page() takes.
QPolygon pagePolygon(const DrawingDocument& doc, const std::vector<RingPoint>& pts) {
    QPolygon p;
    for (const RingPoint& r : pts)
        p.append(page(doc, r.X, r.Y));
    return p;
}
// True for codes above 7 that exist in the symbol table with Kind 1. Both bounds are tested before
// the index is used, because Count and the size of the list are separate values.
bool patternSymbol(int code) {
    const TVlmSymbols& s = StartData().Symbols;
    return code > 7 && code < s.Count && code < s.Symbols.size() && s.Symbols[code].Kind == 1;
}
// Draws the text at a device point in pixels; returns its size.
QSize textAtDevice(Canvas& c, const QPoint& origin, const QString& text) {
    // In MM_TEXT both the measured size and the position are pixels. The mode goes back to
    // MM_HIMETRIC at the end, so callers that use page coordinates can go on drawing.
    c.setMapMode(Gdi::MM_TEXT);
    const QSize s = c.textExtent(text);
    c.textOut(origin.x(), origin.y(), text);
    c.setMapMode(Gdi::MM_HIMETRIC);
    return s;
}
} // namespace

// Draws the land contours of the object in key order, so later rows lie over earlier ones.
// ID_TypePlan chooses the shape: 0 is filled rings, 1 a line, 2 a circle at each point. The label,
// with its record, follows for rows of other types and rows without points too, provided
// CheckBox10 is on.
void PictureLayers::DrawPlan() {
    Canvas& c = *Pc.C;
    DrawingSql sql(Doc.Db());
    const auto points = readRingPoints(sql, QStringLiteral("LandPoint"), QStringLiteral("Land"),
                                       QStringLiteral("ID_Land"), Pc.Obj.ID_Object);
    auto& q =
        sql.run(QStringLiteral("SELECT {ID_Land}, {ID_TypePlan}, {ID_TypeFill}, {ID_TypeLine}, {ColorFill}, "
                               "{Buffer}, {FontName}, {Text}, {Area}, {XCenter}, {YCenter}, {Sx}, {Sy} "
                               "FROM {Land} WHERE {ID_Object} = ? ORDER BY {ID_Land}"),
                {Pc.Obj.ID_Object});
    while (q.next()) {
        const int id = q.value(0).toInt();
        const int type = q.value(1).toInt();
        const int fill = q.value(2).toInt();
        const int line = q.value(3).toInt();
        const std::optional<int> color = optionalInt(q.value(4));
        const double buffer = q.number(5);
        const std::vector<RingPoint> pts = points.value(id);
        // 1.
        c.brush.color = color ? Gdi::colorFromRef(quint32(*color)) : QColor(Qt::white);
        brushByFill(c.brush, fill);
        penByLine(c.pen, line);
        if (type == 0 && !pts.empty()) {
            // Rings are split by point number and filled one after another, each with its own
            // call.
            for (const auto& ring : ringsByNumber(pts))
                Geometry::FillPolygonPattern(pagePolygon(Doc, ring), fill, c, 1, 1, true);
        } else if (type == 1 && !pts.empty()) {
            // Lines take their pen colour from ColorFill, with black for NULL; the brush above
            // falls back to white instead.
            c.pen.color = color ? Gdi::colorFromRef(quint32(*color)) : QColor(Qt::black);
            // Buffer serves as the line width here and as the circle radius for type 2; zero,
            // negative or NULL values give 2.
            c.pen.width = buffer > 0 ? roundInt(buffer) : 2;
            const QPolygon poly = pagePolygon(Doc, pts);
            c.polyline(poly);
            if (patternSymbol(fill))
                Geometry::FillPolygonPattern(poly, fill, c, 1, 1, false);
            // The width goes back to 1 so that a wide line does not thicken the outlines of later
            // rows.
            c.pen.width = 1;
        } else if (type == 2 && !pts.empty()) {
            c.pen.color = color ? Gdi::colorFromRef(quint32(*color)) : QColor(Qt::black);
            const double b = buffer > 0 ? buffer : 2;
            for (const RingPoint& r : pts) {
                const QPoint p = page(Doc, r.X, r.Y);
                // The circle is given by its bounding box: a point at (100, 50) with b = 5 spans
                // 95 to 105 across and 45 to 55 down, in page units.
                c.ellipse(roundInt(p.x() - b), roundInt(p.y() - b), roundInt(p.x() + b), roundInt(p.y() + b));
            }
        }
        // 5.
        c.brush.color = Qt::white;
        c.pen.color = Qt::black;
        c.setFontSize(settingInt(Setting::DBFontSize));
        c.font.name = fontName(q.value(6).toString());
        c.font.charset = Gdi::RUSSIAN_CHARSET;
        // 6.
        const double area = q.number(8);
        // Areas are divided by 10000 to get hectares when AreaType is 1, so 12500 becomes 1.25
        // before formatting; otherwise the stored figure is formatted directly.
        const QString A = Pc.Obj.AreaType == 1 ? areaText(area / 10000, Geometry::ParcelHectares)
                                               : areaText(area, Geometry::OtherArea);
        // 7.
        if (Doc.Host.CheckBox10) {
            const double xc = q.number(9), yc = q.number(10);
            // Sx and Sy shift the label in world units, so they are added before the conversion to
            // pixels.
            const QPoint d = Pc.ToDevice(page(Doc, xc + q.number(11), yc + q.number(12)));
            c.brush.style = Gdi::BS_CLEAR;
            const QString text = q.value(7).toString().trimmed();
            const QSize sa = deviceTextSize(c, A);
            const QSize st = deviceTextSize(c, text);
            // The name sits one area-text height above the area. With d.y() = 100 and a height of
            // 12 the name starts at 82 and the area at 94, so the two lines do not overlap.
            textAtDevice(c, QPoint(roundInt(d.x() - st.width() / 2.0), roundInt(d.y() - 1.5 * sa.height())),
                         text);
            const QPoint origin(roundInt(d.x() - sa.width() / 2.0), roundInt(d.y() - sa.height() / 2.0));
            textAtDevice(c, origin, A);
            c.brush.style = Gdi::BS_SOLID;
            // The record is shared by the layers, so Reset has to clear the previous label before
            // filling. Values 1 and 2 repeat in 11 and 12 as the unshifted centre, 9 and 10 hold
            // the top left pixel of the area text. WriteLabelRecord comes last, once the fields
            // are filled.
            TLabelRecord& l = Pc.Label;
            l.Reset();
            l.Kind = LabelKind::PlanArea;
            l.OwnerKey = id;
            l.Text = A;
            l.Value(1) = l.Value(11) = xc;
            l.Value(2) = l.Value(12) = yc;
            l.Value(9) = origin.x();
            l.Value(10) = origin.y();
            setBox(l, origin, sa);
            l.FontName = c.font.name;
            l.FontSize = c.fontSize();
            Pc.WriteLabelRecord();
        }
    }
}

// Outlines the soil groups in green, labels those with a positive area and passes the rows to
// CalcLandCost. The extent gathered while drawing the outline also gives the label its position.
void PictureLayers::DrawSoil() {
    Canvas& c = *Pc.C;
    DrawingSql sql(Doc.Db());
    const auto points = readRingPoints(sql, QStringLiteral("GroundPoint"), QStringLiteral("Ground"),
                                       QStringLiteral("ID_Ground"), Pc.Obj.ID_Object);
    c.brush.color = Qt::white;
    c.pen.color = QColor(0, 128, 0);
    c.pen.style = Gdi::PS_INSIDEFRAME;
    c.font.name = Settings::Text(Setting::DBFontName);
    c.font.charset = Gdi::RUSSIAN_CHARSET;
    auto& q = sql.run(QStringLiteral("SELECT {ID_Ground}, {ID_TypeLand}, {Name}, {Kof}, {Area}, {Sx}, {Sy} "
                                     "FROM {Ground} WHERE {ID_Object} = ? ORDER BY {ID_Ground}"),
                      {Pc.Obj.ID_Object});
    while (q.next()) {
        const int id = q.value(0).toInt();
        const std::vector<RingPoint> pts = points.value(id);
        // 1. The outline, ring by ring.
        double minN = 0, maxN = 0, minE = 0, maxE = 0;
        if (!pts.empty()) {
            c.moveTo(page(Doc, pts[0].X, pts[0].Y));
            minN = maxN = pts[0].X;
            minE = maxE = pts[0].Y;
        }
        size_t ringStart = 0;
        // Rings follow one another without a separator and end where a point equals the ring's
        // first point. For A B C A D E F D the second A closes the first ring and D starts the
        // next.
        for (size_t i = 0; i < pts.size(); ++i) {
            const RingPoint& p = pts[i];
            minN = std::min(minN, p.X);
            maxN = std::max(maxN, p.X);
            minE = std::min(minE, p.Y);
            maxE = std::max(maxE, p.Y);
            // The first point of a ring has already been reached by moveTo; the closing point does
            // get its line, because the test for the end of the ring comes after this.
            if (i > ringStart)
                c.lineTo(page(Doc, p.X, p.Y));
            // Coordinates are compared exactly, so a ring ends just where its first point is
            // repeated to the last digit. The check on i + 1 keeps the final closing point from
            // opening a ring past the end of the list.
            if (i > ringStart && p.X == pts[ringStart].X && p.Y == pts[ringStart].Y && i + 1 < pts.size()) {
                ringStart = i + 1;
                c.moveTo(page(Doc, pts[ringStart].X, pts[ringStart].Y));
                // The new ring's first point is consumed here, which makes the loop continue with
                // its second. That is why its coordinates have to be added to the extent
                // separately below.
                ++i;
                const RingPoint& n = pts[i];
                minN = std::min(minN, n.X);
                maxN = std::max(maxN, n.X);
                minE = std::min(minE, n.Y);
                maxE = std::max(maxE, n.Y);
            }
        }
        // 2.
        const double area = q.number(4);
        const double hectares = areaNumber(area / 10000, Geometry::ParcelHectares);
        const QString A = VlmFunctions::FloatToStrLocale(hectares);
        c.setFontSize(settingInt(Setting::DBFontSizeOther));
        // 3.
        if (area > 0) {
            // The label starts from the middle of the bounding box over all rings, not from a
            // centroid, and is then moved by Sx and Sy.
            const double midN = (minN + maxN) / 2, midE = (minE + maxE) / 2;
            const double sx = q.number(5), sy = q.number(6);
            const QPoint d = Pc.ToDevice(page(Doc, sx + midN, sy + midE));
            c.brush.style = Gdi::BS_CLEAR;
            // Centring uses an estimate of 3 pixels a character instead of a measurement: a text
            // of 6 characters starts 9 pixels left of the anchor.
            const QPoint origin(roundInt(d.x() - 3.0 * A.size() / 2), d.y() - 6);
            textAtDevice(c, origin, A);
            c.brush.style = Gdi::BS_SOLID;
            TLabelRecord& l = Pc.Label;
            l.Reset();
            l.Kind = LabelKind::SoilArea;
            l.OwnerKey = id;
            // The record holds the money format while the picture shows the locale format; the box
            // below is measured from the recorded text.
            l.Text = VlmFunctions::FormatMoney(hectares);
            l.Value(1) = midN;
            l.Value(2) = midE;
            // Here 11 and 12 hold the shift itself, unlike the plan labels, where they repeat the
            // centre. Code reading the records has to look at Kind first.
            l.Value(11) = sx;
            l.Value(12) = sy;
            l.Value(9) = origin.x();
            l.Value(10) = origin.y();
            setBox(l, origin, deviceTextSize(c, l.Text));
            l.FontName = c.font.name;
            l.FontSize = c.fontSize();
            Pc.WriteLabelRecord();
            const QString name = q.value(2).toString();
            textAtDevice(c, QPoint(roundInt(d.x() - 3.0 * name.size() / 2), d.y() - 15), name);
        }
        // 4.
        if (CalcLandCost) {
            CalcLandCost(q.value(1).toInt(), q.number(3), area, 0);
            CalcLandCost(q.value(1).toInt(), q.number(3), area, 2);
        }
    }
}

// Draws a font symbol for each land use row that has a known point type and records its pixel box.
// Symbol definitions are read once into a hash, so the main loop needs no lookup query.
void PictureLayers::DrawOtherUse() {
    Canvas& c = *Pc.C;
    DrawingSql sql(Doc.Db());
    struct Symbol {
        QString Font, Text;
        int Size = 0;
        double MoveX = 0, MoveY = 0;
    };
    QHash<int, Symbol> symbols;
    {
        auto& s =
            sql.run(QStringLiteral("SELECT {ID_TypePoint}, {TextFont}, {TextSize}, {TextSymbol}, {MoveX}, "
                                   "{MoveY} FROM {TypePoint}"));
        while (s.next())
            symbols.insert(s.value(0).toInt(), {s.value(1).toString(), s.value(3).toString(),
                                                s.value(2).toInt(), s.number(4), s.number(5)});
    }
    const int den = denominator();
    auto& q =
        sql.run(QStringLiteral("SELECT {ID_Other}, {ID_TypePoint}, {X}, {Y}, {Rotate}, {Scale} FROM {Other} "
                               "WHERE {ID_Object} = ? ORDER BY {ID_Other}"),
                {Pc.Obj.ID_Object});
    while (q.next()) {
        const int type = q.value(1).toInt();
        const auto it = symbols.constFind(type);
        // A NULL type reads as 0 and is skipped here, as is a type without a definition.
        if (type <= 0 || it == symbols.constEnd())
            continue;
        c.font.charset = Gdi::DEFAULT_CHARSET;
        c.font.name = it->Font;
        c.setFontSize(it->Size);
        const double x = q.number(2), y = q.number(3);
        const QPoint d = Pc.ToDevice(page(Doc, x, y));
        // MoveX and MoveY are added after the conversion, so they are pixels and stay the same at
        // any scale, unlike Sx and Sy of the area labels.
        const QPoint at(roundInt(d.x() + it->MoveX), roundInt(d.y() + it->MoveY));
        const auto style = VlmFunctions::MakeTextStyle(it->Font, it->Size, 0, 0, 0, 0, 1);
        // Drawing and measuring share one stretch of MM_TEXT, so ext is in pixels like the
        // position and the two can be combined into the box.
        c.setMapMode(Gdi::MM_TEXT);
        VlmFunctions::DrawCenteredText(c, at.x(), at.y(), den, style, it->Text);
        QSize ext;
        VlmFunctions::MeasureStyledText(c, den, style, it->Text, ext);
        c.setMapMode(Gdi::MM_HIMETRIC);
        TLabelRecord& l = Pc.Label;
        l.Reset();
        l.Kind = LabelKind::OtherSymbol;
        l.OwnerKey = q.value(0).toInt();
        l.Text = it->Text;
        l.Value(1) = l.Value(11) = x;
        l.Value(2) = l.Value(12) = y;
        l.Value(9) = at.x();
        l.Value(10) = at.y();
        // The symbol is centred on its anchor, so the box extends half the size each way: x = 200
        // with a width of 20 gives 190 to 210. Values 13 to 16 are left, top, right and bottom.
        l.Value(13) = at.x() - ext.width() / 2.0;
        l.Value(14) = at.y() - ext.height() / 2.0;
        l.Value(15) = at.x() + ext.width() / 2.0;
        l.Value(16) = at.y() + ext.height() / 2.0;
        l.Angle = q.number(4);
        l.SizeScale = q.value(5).toInt();
        l.FontName = c.font.name;
        l.FontSize = c.fontSize();
        Pc.WriteLabelRecord();
    }
}

void PictureLayers::DrawServitudes() {
    drawEncumbrances(true);
}

void PictureLayers::DrawRestrictions() {
    drawEncumbrances(false);
}

// Shared by servitudes and restrictions, which differ in their tables and key column but are drawn
// alike. Rows without points are skipped completely, label included.
void PictureLayers::drawEncumbrances(bool servitudes) {
    Canvas& c = *Pc.C;
    DrawingSql sql(Doc.Db());
    const QString table = servitudes ? QStringLiteral("Servitut") : QStringLiteral("Limination");
    const QString key = servitudes ? QStringLiteral("ID_Servitut") : QStringLiteral("ID_Limination");
    const auto points =
        readRingPoints(sql, servitudes ? QStringLiteral("ServPoint") : QStringLiteral("LimPoint"), table, key,
                       Pc.Obj.ID_Object);
    auto& q =
        sql.run(QStringLiteral("SELECT {%1}, {BrushColor}, {BrushStyle}, {PenColor}, {PenSize}, {PenStyle}, "
                               "{Area}, {Sx}, {Sy} FROM {%2} WHERE {ID_Object} = ? ORDER BY {%1}")
                    .arg(key, table),
                {Pc.Obj.ID_Object});
    while (q.next()) {
        const int id = q.value(0).toInt();
        // 1.
        const std::optional<int> brush = optionalInt(q.value(1)), pen = optionalInt(q.value(3));
        c.brush.color = brush ? Gdi::colorFromRef(quint32(*brush)) : QColor(Qt::white);
        c.pen.color = pen ? Gdi::colorFromRef(quint32(*pen)) : QColor(Qt::black);
        c.pen.width = q.value(4).toInt();
        const int fillCode = q.value(2).toInt();
        brushByFill(c.brush, fillCode);
        penByLine(c.pen, q.value(5).toInt());
        // 2.
        const std::vector<RingPoint> pts = points.value(id);
        if (pts.empty())
            continue;
        // 4.
        double minN = pts[0].X, maxN = pts[0].X, minE = pts[0].Y, maxE = pts[0].Y;
        for (const RingPoint& p : pts) {
            minN = std::min(minN, p.X);
            maxN = std::max(maxN, p.X);
            minE = std::min(minE, p.Y);
            maxE = std::max(maxE, p.Y);
        }
        // 3. Codes above 7 fill with a bitmap of the image list; a code
        // without one (an empty bitmap) outlines only.
        if (fillCode > 7)
            MapImageList::SetFill(c.brush, fillCode);
        for (const auto& ring : ringsByNumber(pts))
            c.polygon(pagePolygon(Doc, ring));
        // 5. The bitmap goes; nothing is filled with it after this row.
        if (fillCode > 7) {
            c.brush.pattern = QImage();
            c.brush.style = Gdi::BS_CLEAR;
        }
        // 6.
        const double area = q.number(6);
        const double hectares = areaNumber(area / 10000, Geometry::ParcelHectares);
        const QString A = VlmFunctions::FloatToStrLocale(hectares);
        c.setFontSize(settingInt(Setting::DBFontSizeOther));
        // With northings from 100 to 300 the label starts at 200, before Sx and Sy are added in
        // world units.
        const double midN = (minN + maxN) / 2, midE = (minE + maxE) / 2;
        const double sx = q.number(7), sy = q.number(8);
        // 7.
        if (area > 0) {
            c.brush.color = Qt::white;
            c.pen.color = Qt::black;
            const QPoint d = Pc.ToDevice(page(Doc, sx + midN, sy + midE));
            // The text is measured with the font size set above, then centred in both directions
            // on the shifted middle.
            const QSize s = deviceTextSize(c, A);
            const QPoint origin(roundInt(d.x() - s.width() / 2.0), roundInt(d.y() - s.height() / 2.0));
            textAtDevice(c, origin, A);
            TLabelRecord& l = Pc.Label;
            l.Reset();
            // Restrictions are recorded under this kind too, with the key of their own table as
            // OwnerKey.
            l.Kind = LabelKind::ServitudeArea;
            l.OwnerKey = id;
            l.Text = VlmFunctions::FormatMoney(hectares);
            l.Value(1) = midN;
            l.Value(2) = midE;
            l.Value(11) = sx;
            l.Value(12) = sy;
            l.Value(9) = origin.x();
            l.Value(10) = origin.y();
            setBox(l, origin, s);
            l.FontName = c.font.name;
            l.FontSize = c.fontSize();
            Pc.WriteLabelRecord();
        }
    }
}

// Draws three sets of survey points in turn, each with its own marks and font, for the geodetic
// work of the current record; without one nothing is drawn. The order of the sources matters, as
// later sets lie over earlier ones.
void PictureLayers::DrawTraversePoints() {
    Canvas& c = *Pc.C;
    const int geodetic = Doc.Current ? Doc.Current().ID_Geodetic : 0;
    if (!geodetic)
        return;
    DrawingSql sql(Doc.Db());
    const bool colour = Doc.Host.nShowGeoColor;
    // With colours switched off this turns each source colour to black, the fill and the font
    // included.
    auto col = [colour](const QColor& c) { return colour ? c : QColor(Qt::black); };
    const int den = denominator();
    struct Source {
        const char* text;
        QColor line, fill;
        int fillStyle, mark;
        const char* font;
        int size, weight;
        QColor fontColor;
    };
    const Source sources[] = {
        {"SELECT {NChildPoint}, {X}, {Y} FROM {Geopoint} WHERE {ID_Geoproject} = ? "
         "ORDER BY {Move}, {SortNumber}, {ID_Geopoint}",
         QColor(128, 128, 128), QColor(128, 128, 128), Gdi::BS_SOLID, 0, "Arial Cyr", 6, Gdi::FW_NORMAL,
         QColor(128, 128, 128)},
        {"SELECT {NPoint}, {X}, {Y} FROM {Geoproject} WHERE {ID_Geodetic} = ? "
         "ORDER BY {Move}, {SortNumber}, {ID_Geoproject}",
         QColor(0, 0, 255), QColor(0, 0, 255), Gdi::BS_SOLID, 3, "MS Sans Serif", 7, Gdi::FW_NORMAL,
         QColor(0, 0, 128)},
        {"SELECT {NPoint}, {X}, {Y} FROM {Geostation} WHERE {ID_Geodetic} = ? "
         "ORDER BY {SortNumber}, {ID_Geostation}",
         QColor(255, 0, 0), QColor(Qt::white), Gdi::BS_CLEAR, 4, "MS Sans Serif", 7, Gdi::FW_BOLD,
         QColor(Qt::black)},
    };
    for (const Source& s : sources) {
        struct Row {
            QString Name;
            QPoint Page;
        };
        std::vector<Row> rows;
        auto& q = sql.run(QString::fromUtf8(s.text), {geodetic});
        while (q.next()) {
            const double x = q.number(1), y = q.number(2);
            // Points with both coordinates zero are treated as having no position; drawing them
            // would put marks at the world origin.
            if (x == 0 && y == 0)
                continue;
            rows.push_back({q.value(0).toString(), page(Doc, x, y)});
        }
        // Pen and brush are replaced as a whole, so no width, style or pattern from an earlier
        // layer or source carries over.
        c.pen = CanvasPen{col(s.line), Gdi::PS_SOLID, 1};
        c.brush = CanvasBrush{col(s.fill), s.fillStyle};
        QPolygon poly;
        for (const Row& r : rows)
            poly.append(r.Page);
        // The marks of a source are drawn in one call before its names, so the names end up on
        // top.
        VlmFunctions::DrawVertexMarks(c, poly, 30, s.mark, 0, 0);
        c.brush.style = Gdi::BS_CLEAR;
        c.font.charset = Gdi::RUSSIAN_CHARSET;
        c.font.name = QString::fromUtf8(s.font);
        c.setFontSize(s.size);
        c.font.weight = s.weight;
        c.font.italic = c.font.underline = c.font.strikeOut = false;
        c.font.color = col(s.fontColor);
        const int sz = c.fontSize();
        for (const Row& r : rows) {
            const QPoint d = Pc.ToDevice(r.Page);
            c.setMapMode(Gdi::MM_TEXT);
            // The name is set off from the mark by the font size: with sz = 6 it lies 6 pixels
            // right and 9 down.
            VlmFunctions::DrawCenteredText(c, d.x() + sz, roundInt(d.y() + 1.5 * sz), den,
                                           VlmFunctions::MakeTextStyle(c.font.name, sz, 0, 0,
                                                                       Gdi::colorToRef(c.font.color), 0,
                                                                       Gdi::RUSSIAN_CHARSET),
                                           r.Name);
            c.setMapMode(Gdi::MM_HIMETRIC);
        }
        // The stations use bold, and other layers set font name and size but not weight, so it has
        // to be reset here.
        c.font.weight = Gdi::FW_NORMAL;
    }
}

// Draws small crosses at regular eastings and northings over the extent of the drawing, or over
// the parcel's extent when the drawing has none.
void PictureLayers::DrawGrid() {
    Canvas& c = *Pc.C;
    c.pen.color = Qt::black;
    const QString den = StartData().CurrentScale;
    // The grid step is the setting times the scale denominator over 100: 10 at a scale of 1:500
    // gives 50.
    const long double step =
        VlmFunctions::StrToFloatLenient(VlmFunctions::NormalizeNumberText(Settings::Text(Setting::Edit32), 1),
                                        1) *
        VlmFunctions::StrToFloatLenient(VlmFunctions::NormalizeNumberText(den, 1), 1) / 100;
    // A zero or negative step would keep the loops below from ever reaching their end; written
    // this way the test also stops a NaN.
    if (!(step > 0))
        return;
    const int d = den.toInt();
    double firstE, firstN, lastE, lastN;
    const auto& m = Doc.Model;
    // A model whose four limits are all zero counts as having no extent, even if it holds items.
    if (!m.Items.isEmpty() && (m.Min[0] != 0 || m.Min[1] != 0 || m.Max[0] != 0 || m.Max[1] != 0)) {
        firstE = std::trunc(m.Min[0] / 100) * 100;
        firstN = std::trunc(m.Min[1] / 100) * 100;
        // From a denominator of 2000 on, the start is moved down to a multiple of a coarser unit.
        // For 5000, S is 500; a start of 12300 gives 24.6, and taking off 0.6 * 500 leaves 12000.
        if (d >= 2000) {
            const double S = std::trunc(d / 1000.0) * 100;
            for (double* v : {&firstE, &firstN}) {
                const double q = *v / S;
                const double frac = q - std::trunc(q);
                if (frac > 0)
                    *v -= frac * S;
            }
        }
        // One extra step carries the grid past the far edge of the drawing.
        lastE = m.Max[0] + double(step);
        lastN = m.Max[1] + double(step);
    } else {
        firstE = std::trunc(Doc.ParcelExtent.MinE / 100) * 100;
        firstN = std::trunc(Doc.ParcelExtent.MinN / 100) * 100;
        lastE = Doc.ParcelExtent.MaxE;
        lastN = Doc.ParcelExtent.MaxN;
    }
    const double turn = -(Doc.Rotate * Doc.PointRotation);
    // Turns the point dy above or below the node about the node itself. X and Y are swapped on the
    // way in and back again on the way out, because MoveRotatePoint takes the vertical coordinate
    // first.
    auto armEnd = [](const QPoint& q, double dy, double angle) {
        VlmTypes::TMapPoint p;
        VlmFunctions::MoveRotatePoint(p, q.y(), q.x(), 0, q.y() + dy, q.x(), 0, 0, 0, 0, angle);
        return QPoint(roundInt(p.Y), roundInt(p.X));
    };
    // A line of nodes goes on until it has passed the last value and holds
    // at least two nodes.
    int columns = 0;
    // With a start of 100, an end of 120 and a step of 50 the nodes are 100 and 150: the second is
    // past the end but is still needed to make two.
    for (long double e = firstE; e <= lastE || columns < 2; e += step, ++columns) {
        int rows = 0;
        for (long double n = firstN; n <= lastN || rows < 2; n += step, ++rows) {
            const QPoint q = page(Doc, double(n), double(e));
            // Two strokes at right angles form the cross. In MM_HIMETRIC a unit is 0.01 mm, so 250
            // makes each arm 2.5 mm long whatever the scale, and turn keeps the crosses in line
            // with a rotated drawing.
            c.moveTo(armEnd(q, 250, turn));
            c.lineTo(armEnd(q, -250, turn));
            c.moveTo(armEnd(q, 250, turn + 90));
            c.lineTo(armEnd(q, -250, turn + 90));
        }
    }
    c.pen.color = Qt::black;
}
