// Annotation layers of the parcel picture: the marks and names of the
// reference points of raster pictures, the geometric annotations (types 1
// to 7) and the text annotations (type 0), with their labels.
#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsGeodesy.h"
#include "data/Data1.h"
#include "drawing/PictureLayersShared.h"
#include "geometry/DrawingPrimitives.h"
#include "platform/dataset/Dataset.h"

#include <QHash>

#include <cmath>
#include <numbers>

using namespace PictureLayersShared;

namespace {
constexpr double kDeg = std::numbers::pi / 180;

// One row of the annotation table. Sizes, colours and styles keep the raw table value, and the
// drawing code below reads values under 1 as "not set": a font size then comes from the settings,
// a pen width becomes 1 and a brush becomes clear.
struct NoteRow {
    int ID = 0, Layer = 0, Type = 0;
    QString Note, FontName, TextSymbol;
    int FontSize = 0, TextColor = 0, TextBgColor = 0, PenColor = 0, PenWidth = 0, PenStyle = 0;
    int BrushColor = 0, BrushStyle = 0, PointStyle = 0, ArrowFirst = 0, ArrowLast = 0, TextPos = 0;
    int Scale = 0;
    double X = 0, Y = 0, Rotate = 0, MoveX = 0, MoveY = 0, MoveLenD = 0, MoveLine = 0;
    bool ShowPoints = false, ShowNames = false, ShowLength = false;
};
// One point of an annotation. X is the northing and Y the easting. Movenx and Moveny shift the
// point's name, Movelx and Movely the length of the side that ends at the point; all four are in
// device pixels, and the y value of each pair moves the text sideways.
struct NotePointRow {
    int ID = 0;
    double Number = 0, X = 0, Y = 0, H = 0;
    QString Name;
    double Movenx = 0, Moveny = 0, Movelx = 0, Movely = 0;
};

// The parcel's annotations of the layers drawn here (not layer 1), in the
// order of the annotation table, with their points by ID_Note.
struct Notes {
    std::vector<NoteRow> Rows;
    // An annotation without points has no key here, so looking it up with value() gives an empty
    // list.
    QHash<int, std::vector<NotePointRow>> Points;
};

// Each drawing method calls this anew, so it draws the table's current rows. The annotations are
// read first; their points follow in one query for the whole parcel and are grouped in memory.
Notes readNotes(DrawingDocument& doc, int idObject) {
    Notes r;
    DrawingSql sql(doc.Db());
    auto& q =
        sql.run(QStringLiteral(
                    "SELECT {ID_Note}, {ID_Layer}, {ID_Type}, {Note}, {FontName}, {TextSymbol}, {FontSize}, "
                    "{TextColor}, {TextBgColor}, {PenColor}, {PenWidth}, {PenStyle}, {BrushColor}, "
                    "{BrushStyle}, {PointStyle}, {ArrowFirst}, {ArrowLast}, {TextPos}, {Scale}, {X}, {Y}, "
                    "{Rotate}, {MoveX}, {MoveY}, {MoveLenD}, {MoveLine}, {ShowPoints}, {ShowNames}, "
                    "{ShowLength} FROM {Note} WHERE {ID_Object} = ? AND ({ID_Layer} IS NULL OR "
                    "{ID_Layer} <> 1) ORDER BY {SortNumber}, {ID_Note}"),
                {idObject});
    while (q.next()) {
        NoteRow n;
        n.ID = q.value(0).toInt();
        // A NULL layer passes the WHERE clause and becomes 0 here, which noteVisible maps to a row
        // of its own.
        n.Layer = q.value(1).toInt();
        n.Type = q.value(2).toInt();
        n.Note = q.value(3).toString();
        n.FontName = q.value(4).toString();
        n.TextSymbol = q.value(5).toString();
        // The order must match columns 6 to 18 of the SELECT: i = 0 fills FontSize from column 6,
        // i = 12 fills Scale from column 18. A column added in between shifts every index after
        // it.
        int* ints[] = {&n.FontSize,  &n.TextColor,  &n.TextBgColor, &n.PenColor,   &n.PenWidth,
                       &n.PenStyle,  &n.BrushColor, &n.BrushStyle,  &n.PointStyle, &n.ArrowFirst,
                       &n.ArrowLast, &n.TextPos,    &n.Scale};
        for (int i = 0; i < 13; ++i)
            *ints[i] = q.value(6 + i).toInt();
        // Columns 19 to 25, in the order of the SELECT: i = 0 is X, i = 6 is MoveLine.
        double* reals[] = {&n.X, &n.Y, &n.Rotate, &n.MoveX, &n.MoveY, &n.MoveLenD, &n.MoveLine};
        for (int i = 0; i < 7; ++i)
            *reals[i] = q.number(19 + i);
        n.ShowPoints = q.value(26).toInt() != 0;
        n.ShowNames = q.value(27).toInt() != 0;
        n.ShowLength = q.value(28).toInt() != 0;
        r.Rows.push_back(n);
    }
    if (r.Rows.empty())
        return r;
    // This query does not filter by layer, so Points can also hold keys of layer 1 annotations
    // that have no entry in Rows. They do no harm as long as points are looked up by the ID of a
    // row.
    auto& p =
        sql.run(QStringLiteral("SELECT P.{ID_Note}, P.{ID_NotePoint}, P.{Number}, P.{X}, P.{Y}, P.{H}, "
                               "P.{Name}, P.{Movenx}, P.{Moveny}, P.{Movelx}, P.{Movely} FROM {NotePoint} "
                               "P, {Note} N WHERE N.{ID_Object} = ? AND P.{ID_Note} = N.{ID_Note} "
                               "ORDER BY P.{ID_Note}, P.{SortNumber}, P.{ID_NotePoint}"),
                {idObject});
    while (p.next()) {
        NotePointRow pt;
        pt.ID = p.value(1).toInt();
        pt.Number = p.number(2);
        pt.X = p.number(3);
        pt.Y = p.number(4);
        pt.H = p.number(5);
        pt.Name = p.value(6).toString();
        pt.Movenx = p.number(7);
        pt.Moveny = p.number(8);
        pt.Movelx = p.number(9);
        pt.Movely = p.number(10);
        // Appending keeps the query's order within each annotation, and that order is the order in
        // which a line or polygon runs through its points.
        r.Points[p.value(0).toInt()].push_back(pt);
    }
    return r;
}

// Whether an annotation's layer row is shown: layer 0 is row 4, layer 1 is
// never drawn, layer L is row L + 3.
bool noteVisible(const EditorHost& h, int layer) {
    if (layer == 1)
        return false;
    return h.LayerShown(layer == 0 ? EditorHost::RowNotes : layer + 3);
}

// The composition's annotation table ends filtered on the drawn layers, on
// the row it was on (a new filter moves the cursor to the first row).
void restoreNoteFilter() {
    if (!DM1 || !DM1->TbNote)
        return;
    Dataset& notes = *DM1->TbNote;
    // An invalid QVariant stands for "no current row" when the table is closed or empty; the
    // isNull() test below then skips the search.
    const QVariant kept = notes.isActive() && !notes.isEmpty()
                              ? notes.fieldByName(QStringLiteral("ID_Note")).Value()
                              : QVariant();
    notes.setFilter(QStringLiteral("ID_Layer <> 1"));
    notes.setFiltered(true);
    if (!kept.isNull() && notes.isActive())
        notes.locate(QStringLiteral("ID_Note"), kept);
}

QString numberText(double v) {
    return VlmFunctions::FloatToStrLocale(v);
}
} // namespace

// Goes through the model's picture items, draws each one's raster and then adds the marks and
// names that its table row asks for. The item gives the points, the table row with the same ID
// gives the text settings.
void PictureLayers::DrawPictureNotes() {
    Canvas& c = *Pc.C;
    const EditorHost& h = Doc.Host;
    const Notes notes = readNotes(Doc, Pc.Obj.ID_Object);
    // The pointers lead into notes.Rows, so that vector must stay alive and unchanged while the
    // index is in use.
    QHash<int, const NoteRow*> byId;
    for (const NoteRow& n : notes.Rows)
        byId.insert(n.ID, &n);
    const int den = denominator();
    const int turn = parcelTurn(Doc);
    for (int i = 0; i < int(Doc.Model.Items.size()); ++i) {
        const VlmTypes::TArrPoly& o = Doc.Model.Items[i];
        // LayerKind goes to LayerShown as it is, while the table's ID_Layer first has to be mapped
        // by noteVisible.
        if (o.ObjectKind != ObjectPicture || o.LayerKind < LayerNotes || o.LayerKind > LayerCatalogue ||
            !h.LayerShown(o.LayerKind))
            continue;
        // The picture comes first so that the marks and names lie on top of it. An item without a
        // table row still gets its picture and only misses the marks.
        DrawPictureObject(i);
        const NoteRow* n = byId.value(o.ID);
        if (!n)
            continue;
        if (n->ShowPoints) {
            // A cross reaching 10 page units each way from the point. A page unit is 0.01 mm in
            // MM_HIMETRIC, so the cross is 0.2 mm wide and high.
            c.pen = CanvasPen{Qt::black, Gdi::PS_SOLID, 2};
            for (const VlmTypes::TArrPoint& v : o.Points) {
                const QPoint p = page(Doc, v.X, v.Y);
                c.moveTo(p.x(), p.y() - 10);
                c.lineTo(p.x(), p.y() + 10);
                c.moveTo(p.x() - 10, p.y());
                c.lineTo(p.x() + 10, p.y());
            }
        }
        if (n->ShowNames) {
            c.font.charset = Gdi::RUSSIAN_CHARSET;
            c.font.name = fontName(n->FontName);
            c.setFontSize(n->FontSize < 1 ? settingInt(Setting::DBFontSizeOther) : n->FontSize);
            const QColor color = colorOrBlack(n->TextColor);
            c.brush.style = Gdi::BS_CLEAR;
            // The font size also serves as the distance from the point: with size 10 the name is
            // placed 10 pixels right of the point and 10 below it.
            const int s = c.fontSize();
            for (const VlmTypes::TArrPoint& v : o.Points) {
                const QPoint d = Pc.ToDevice(page(Doc, v.X, v.Y));
                c.font.color = color;
                if (n->TextBgColor < 1)
                    c.brush.style = Gdi::BS_CLEAR;
                else
                    c.brush = CanvasBrush{Gdi::colorFromRef(quint32(n->TextBgColor)), Gdi::BS_SOLID};
                // The position is in device pixels, so the text is drawn in MM_TEXT. The page mode
                // must come back afterwards, because the next item's picture and crosses use page
                // coordinates.
                c.setMapMode(Gdi::MM_TEXT);
                VlmFunctions::DrawCenteredText(
                    c, d.x() + s, d.y() + s, den,
                    VlmFunctions::MakeTextStyle(c.font.name, s, n->Scale, n->Rotate + turn,
                                                Gdi::colorToRef(color), 0, Gdi::RUSSIAN_CHARSET),
                    v.Name);
                c.setMapMode(Gdi::MM_HIMETRIC);
            }
        }
    }
}

namespace {
// One geometric annotation being drawn, with what each of its steps reads.
struct GeometricNote {
    Canvas& c;
    PictureComposer& pc;
    const DrawingDocument& doc;
    const NoteRow& n;
    const std::vector<NotePointRow>& pts;
    int den = 0;
    // The parcel's turn, added to the angles of symbols and names so that they follow the turned
    // drawing.
    int turn = 0;
    // When printing, the tests that leave out points or names beyond the window are switched off.
    bool print = false;
    // Page units per unit of MoveLine.
    double unit = 0;
    int code = 0;     // the pen's style code
    int penWidth = 1; // at least 1
};

// 1. Font, pen and brush.
void setNotePens(const GeometricNote& g) {
    // Has to run before the other steps: the ticks and symbols of notePoints and the texts of the
    // names and lengths take the pen, font name and font size that are set here.
    Canvas& c = g.c;
    const NoteRow& n = g.n;
    c.font.name = fontName(n.FontName);
    c.setFontSize(n.FontSize < 1 ? settingInt(Setting::DBFontSizeOther) : n.FontSize);
    c.font.color = colorOrBlack(n.TextColor);
    // Codes above PS_INSIDEFRAME are no pen styles of the platform. They get a solid pen, and the
    // later steps read g.code itself to choose the line's form, such as 33 for corners and 34 for
    // an offset line.
    c.pen = CanvasPen{colorOrBlack(n.PenColor), g.code <= Gdi::PS_INSIDEFRAME ? g.code : Gdi::PS_SOLID,
                      g.penWidth};
    // Colour 0 counts as "no fill", so a brush of pure black cannot be chosen through this column.
    if (n.BrushColor < 1)
        c.brush = CanvasBrush{Gdi::colorFromRef(65535), Gdi::BS_CLEAR};
    else
        c.brush = CanvasBrush{Gdi::colorFromRef(quint32(n.BrushColor)), Gdi::BS_SOLID};
}

// A symbol annotation's symbol at a point read.
void drawNoteSymbol(const GeometricNote& g, const QPoint& read) {
    Canvas& c = g.c;
    const NoteRow& n = g.n;
    const QPoint d = g.pc.ToDevice(read);
    const double A = n.Rotate + g.turn;
    c.font.charset = Gdi::DEFAULT_CHARSET;
    // The background is clamped at 0 before the cast, since a negative value would turn into a
    // huge unsigned colour.
    const auto style =
        VlmFunctions::MakeTextStyle(c.font.name, c.fontSize(), n.Scale, A, Gdi::colorToRef(c.font.color),
                                    quint32(std::max(0, n.TextBgColor)), 1);
    // MoveX and MoveY are added after the conversion to device units, so they are pixels and
    // positive values move the symbol right and down.
    const int x = roundInt(d.x() + n.MoveX), y = roundInt(d.y() + n.MoveY);
    c.setMapMode(Gdi::MM_TEXT);
    if (A != 0)
        VlmFunctions::DrawStyledText(c, x, y, g.den, style, n.TextSymbol);
    else
        VlmFunctions::DrawCenteredText(c, x, y, g.den, style, n.TextSymbol);
    c.setMapMode(Gdi::MM_HIMETRIC);
}

// 2. The points on the page: a point annotation's points off the page are
// left out on screen, an offset line's points move off their line with
// their ticks drawn, a symbol annotation draws its symbols.
QPolygon notePoints(const GeometricNote& g, double pageRight, double pageBottom) {
    // Returns page coordinates. The result can be shorter than g.pts, because points left out are
    // not appended, so an index into it must not be used as an index into the points.
    Canvas& c = g.c;
    const NoteRow& n = g.n;
    QPolygon poly;
    const bool offsetLine = n.Type == ObjectLine && g.code == 34;
    // The sign of the offset lets a tick run past the moved line on the same side. With MoveLine 2
    // and unit 100, k is 200 and the tick ends at 380; with MoveLine -2 they are -200 and -380.
    // MoveLine 0 counts as negative, giving a tick to -180 and no shift.
    const double sigma = n.MoveLine > 0 ? 1 : -1;
    const double k = n.MoveLine * g.unit;
    QPoint prevRead;
    for (size_t i = 0; i < g.pts.size(); ++i) {
        const NotePointRow& pt = g.pts[i];
        QPoint P = page(g.doc, pt.X, pt.Y);
        // Page y runs from 0 at the top to the negative pageBottom, hence the reversed comparisons
        // for y.
        if (n.Type == ObjectPoints && !g.print &&
            (P.x() < 0 || P.y() > 0 || P.x() > pageRight || P.y() < pageBottom))
            continue;
        const QPoint read = P;
        if (offsetLine && i >= 1) {
            // The direction comes from the side that ends at this point, turned by 90 degrees and
            // by MoveLenD; d is the unit vector along it. Each point after the first is moved by
            // the direction of its own side.
            const double S = (pageDirection(P, prevRead) - 90 - n.MoveLenD) * kDeg;
            const QPointF d(std::sin(S), std::cos(S));
            // The first point has no side ending at it, so it was appended unmoved. Once the
            // second point gives a direction, the first gets its tick and its place in poly is
            // overwritten.
            if (i == 1 && !poly.isEmpty()) {
                const QPointF from(prevRead);
                c.moveTo(prevRead);
                const QPointF to = from + (k + 180 * sigma) * d;
                c.lineTo(roundInt(to.x()), roundInt(to.y()));
                const QPointF moved = from + k * d;
                poly.last() = QPoint(roundInt(moved.x()), roundInt(moved.y()));
            }
            const QPointF from(P);
            c.moveTo(P);
            const QPointF to = from + (k + 180 * sigma) * d;
            c.lineTo(roundInt(to.x()), roundInt(to.y()));
            const QPointF moved = from + k * d;
            P = QPoint(roundInt(moved.x()), roundInt(moved.y()));
        }
        // The unmoved point is kept, because the next side's direction must come from the original
        // line and not from the offset one.
        prevRead = read;
        poly.append(P);
        if (n.Type == ObjectSymbols)
            drawNoteSymbol(g, read);
    }
    return poly;
}

// 3. The figure.
void drawNoteFigure(const GeometricNote& g, const QPolygon& poly, const TVlmSymbols& symbols) {
    Canvas& c = g.c;
    const NoteRow& n = g.n;
    // BrushStyle is used as an index, so both the symbol count and the real list size are checked
    // before the lookup; 0 means no pattern.
    const bool pattern = n.BrushStyle > 0 && n.BrushStyle < symbols.Count &&
                         n.BrushStyle < symbols.Symbols.size() && symbols.Symbols[n.BrushStyle].Kind == 1;
    // Symbol annotations match no branch, as notePoints has already drawn them.
    if (n.Type == ObjectPoints) {
        VlmFunctions::DrawVertexMarks(c, poly, 25, n.PointStyle, 0, 0);
    } else if (n.Type == ObjectLine && g.code != 33) {
        // The pattern goes down before the line, so the outline, marks and arrows stay visible on
        // top.
        if (pattern)
            Geometry::FillPolygonPattern(poly, n.BrushStyle, c, 1, 1, false);
        Geometry::DrawStyledLine(c, poly, g.code, g.penWidth, 1);
        if (n.ShowPoints)
            VlmFunctions::DrawVertexMarks(c, poly, 25, n.PointStyle, n.ArrowFirst != 0, n.ArrowLast != 0);
        if (n.ArrowFirst > 0 || n.ArrowLast > 0)
            VlmFunctions::DrawLineArrows(c, poly, 30, g.penWidth, n.ArrowFirst, n.ArrowLast);
    } else if (n.Type == ObjectLine) {
        VlmFunctions::DrawVertexCorners(c, poly, g.penWidth, n.PointStyle, n.ArrowFirst, n.ArrowLast, g.den,
                                        30);
    } else if (n.Type == ObjectPolygon) {
        // Unlike a line, a polygon is handed to FillPolygonPattern whatever its BrushStyle is.
        Geometry::FillPolygonPattern(poly, n.BrushStyle, c, 1, 1, false);
        Geometry::DrawStyledLine(c, poly, g.code, g.penWidth, 1);
        if (n.ShowPoints)
            VlmFunctions::DrawVertexMarks(c, poly, 25, n.PointStyle, 0, 0);
    }
}

// The font colour and background of an annotation's texts.
void setNoteTextBrush(const GeometricNote& g) {
    Canvas& c = g.c;
    const NoteRow& n = g.n;
    // drawNoteSymbol leaves the default charset in the font, so the texts set theirs again here.
    c.font.charset = Gdi::RUSSIAN_CHARSET;
    c.font.color = colorOrBlack(n.TextColor);
    if (n.TextBgColor < 1)
        c.brush.style = Gdi::BS_CLEAR;
    else
        c.brush = CanvasBrush{Gdi::colorFromRef(quint32(n.TextBgColor)), Gdi::BS_SOLID};
}

// 4. The points' names, each with its label record; on screen only the
// names inside the window.
void drawNoteNames(const GeometricNote& g) {
    Canvas& c = g.c;
    const NoteRow& n = g.n;
    const EditorHost& h = g.doc.Host;
    c.brush.style = Gdi::BS_CLEAR;
    for (const NotePointRow& pt : g.pts) {
        const QPoint d = g.pc.ToDevice(page(g.doc, pt.X, pt.Y));
        // The shifts are crossed: Moveny moves the name right, Movenx moves it down. The window
        // test below uses the shifted place, so a name can be shown although its point lies
        // outside.
        const int x = roundInt(d.x() + pt.Moveny), y = roundInt(d.y() + pt.Movenx);
        if (!g.print && (x < 0 || y < 0 || x > h.VlmImageWidth || y > h.VlmImageHeight))
            continue;
        setNoteTextBrush(g);
        // A point without a name is labelled with its number.
        const QString text = pt.Name.isEmpty() ? numberText(pt.Number) : pt.Name;
        const QSize s = deviceTextSize(c, text);
        const double w = s.width(), hh = s.height();
        QPointF o;
        // TextPos chooses the side: 1 above, 2 left, 3 right, 4 centred on the point, otherwise
        // below. For a text of 40 by 10 pixels at (100, 100) the origins are (80, 85), (55, 95),
        // (105, 95), (80, 95) and (80, 105).
        switch (n.TextPos) {
        case 1:
            o = QPointF(x - w / 2, y - 1.5 * hh);
            break;
        case 2:
            o = QPointF(x - (w + 5), y - hh / 2);
            break;
        case 3:
            o = QPointF(x + 5, y - hh / 2);
            break;
        case 4:
            o = QPointF(x - w / 2, y - hh / 2);
            break;
        default:
            o = QPointF(x - w / 2, y + hh / 2);
            break;
        }
        const QPoint origin(roundInt(o.x()), roundInt(o.y()));
        // H acts as the name's own angle here and is not used as a height.
        const double angle = pt.H + g.turn;
        const quint32 color = Gdi::colorToRef(c.font.color);
        c.setMapMode(Gdi::MM_TEXT);
        VlmFunctions::DrawStyledText(c, origin.x(), origin.y(), g.den,
                                     VlmFunctions::MakeTextStyle(c.font.name, c.fontSize(), n.Scale, angle,
                                                                 color, quint32(std::max(0, n.TextBgColor)),
                                                                 Gdi::RUSSIAN_CHARSET),
                                     text);
        // The box is measured while MM_TEXT is still set and with the same font, scale and angle
        // as the drawn text, so that the record matches what is seen.
        const auto box =
            Geometry::CalcTextBox(c, origin.x(), origin.y(), g.den,
                                  VlmFunctions::MakeTextStyle(c.font.name, c.fontSize(), n.Scale, angle,
                                                              color, 0, Gdi::RUSSIAN_CHARSET),
                                  text);
        c.setMapMode(Gdi::MM_HIMETRIC);
        // The composer has a single label record that all labels share. It is reset first so that
        // no value of the previous label remains, then filled and written.
        TLabelRecord& l = g.pc.Label;
        l.Reset();
        l.Kind = 27;
        l.OwnerKey = n.ID;
        l.VertexKey = pt.ID;
        l.Text = text;
        for (int v : {1, 9, 11})
            l.Value(v) = origin.x();
        for (int v : {2, 10, 12})
            l.Value(v) = origin.y();
        l.Value(8) = g.turn;
        setBox(l, box);
        l.Angle = angle;
        l.SizeScale = n.Scale;
        l.FontName = c.font.name;
        l.FontSize = c.fontSize();
        g.pc.WriteLabelRecord();
    }
}

// 5. The sides' lengths of a line or polygon annotation, each with its
// label record.
void drawNoteLengths(const GeometricNote& g) {
    // Walks along the points and labels the side that ends at each, so n points give n - 1 labels
    // and a polygon's last side needs its first point repeated at the end.
    Canvas& c = g.c;
    const NoteRow& n = g.n;
    c.brush.style = Gdi::BS_CLEAR;
    QPointF prevPage, prevWorld; // world: (northing, easting)
    for (size_t i = 0; i < g.pts.size(); ++i) {
        const NotePointRow& pt = g.pts[i];
        QPointF P = page(g.doc, pt.X, pt.Y);
        setNoteTextBrush(g);
        if (i >= 1) {
            double S = (pageDirection(P, prevPage) - 90) * kDeg;
            while (S < 0)
                S += 2 * std::numbers::pi;
            while (S > 2 * std::numbers::pi)
                S -= 2 * std::numbers::pi;
            // The 3 extra units change sign with the direction: -3 when S is within a quarter turn
            // of 0, +3 otherwise. With MoveLine 2 and unit 100, kk is 197 or 203.
            const double sg = (S <= std::numbers::pi / 2 || S >= 3 * std::numbers::pi / 2) ? -1 : 1;
            const double kk = n.MoveLine * g.unit + 3 * sg;
            const QPointF d(std::sin(S), std::cos(S));
            // Only the first point still needs moving here. From the third point on, prevPage was
            // already moved at the end of the pass before.
            if (i == 1)
                prevPage += kk * d;
            P += kk * d;
            // Measured between the world coordinates, so neither the offset nor the page scale
            // changes the number: differences of 3 and 4 give 5.
            const double len = std::hypot(pt.X - prevWorld.x(), pt.Y - prevWorld.y());
            const QString text = Geometry::RoundByPrecisionText(
                len, 0, 2, Geometry::Db::RecalcSettingsFromSettings().Precision);
            double a = pageDirection(P, prevPage) - 90;
            double s = -1;
            // Turns a text that would stand upside down by half a turn: 200 becomes 20. s records
            // the turn, since the start of the text and its side of the line must change with it.
            if (a > 90 && a < 270) {
                a -= 180;
                s = 1;
            }
            const QSize ext = c.textExtent(text);
            const QPointF M = (prevPage + P) / 2;
            VlmTypes::TCalcPoint B, L;
            // Two steps from the middle of the side: half the text's width along it, then dist at
            // 90 degrees. The coordinates go in as y before x, which is why L.Y is the page x
            // below.
            VlmFunctions::PointFromLine(B, M.y(), M.x(), 0, prevPage.y(), prevPage.x(), 0, 0,
                                        s * roundInt(ext.width() / 2.0));
            // An offset line with MoveLine of 0 or more takes the text height into account: at a
            // height of 300 that is 240 or 360 units. In the other cases the distance is 150 to
            // either side.
            const double dist = (g.code == 34 && n.MoveLine >= 0) ? ext.height() + 60 * s : 150 * s;
            VlmFunctions::PointFromLine(L, B.X, B.Y, 0, prevPage.y(), prevPage.x(), 0, 90, dist);
            const QPoint dev = g.pc.ToDevice(QPoint(roundInt(L.Y), roundInt(L.X)));
            const QPoint at(roundInt(dev.x() + pt.Movely), roundInt(dev.y() + pt.Movelx));
            const quint32 color = Gdi::colorToRef(c.font.color);
            const auto style = VlmFunctions::MakeTextStyle(c.font.name, c.fontSize(), n.Scale, a, color, 0,
                                                           Gdi::RUSSIAN_CHARSET);
            c.setMapMode(Gdi::MM_TEXT);
            VlmFunctions::DrawStyledText(c, at.x(), at.y(), g.den, style, text);
            const auto box = Geometry::CalcTextBox(c, at.x(), at.y(), g.den, style, text);
            c.setMapMode(Gdi::MM_HIMETRIC);
            TLabelRecord& l = g.pc.Label;
            l.Reset();
            l.Kind = g.code == 34 ? 25 : 26;
            l.OwnerKey = n.ID;
            l.VertexKey = pt.ID;
            l.Text = text;
            // Slots 1 and 2 hold the side's middle in world coordinates, unlike the names, which
            // store the pixel origin there.
            l.Value(1) = (prevWorld.x() + pt.X) / 2;
            l.Value(2) = (prevWorld.y() + pt.Y) / 2;
            l.Value(8) = a;
            l.Value(9) = l.Value(11) = at.x();
            l.Value(10) = l.Value(12) = at.y();
            setBox(l, box);
            l.Angle = a;
            l.SizeScale = n.Scale;
            l.FontName = c.font.name;
            l.FontSize = c.fontSize();
            g.pc.WriteLabelRecord();
        }
        // Keeps the moved page point but the unmoved world point, so the next label lies along the
        // offset line while its length stays true.
        prevPage = P;
        prevWorld = QPointF(pt.X, pt.Y);
    }
}
} // namespace

// Takes each geometric annotation through the numbered steps in table order, so later rows lie on
// top of earlier ones.
void PictureLayers::DrawGeometricNotes() {
    const EditorHost& h = Doc.Host;
    const Notes notes = readNotes(Doc, Pc.Obj.ID_Object);
    const int den = denominator();
    const int turn = parcelTurn(Doc);
    const bool print = printMode();
    const double unit = labelUnit(Doc);
    const TVlmSymbols& symbols = StartData().Symbols;
    const double pageRight = h.VlmImageWidth * Doc.AspectX;
    const double pageBottom = -h.VlmImageHeight * Doc.AspectY;

    for (const NoteRow& n : notes.Rows) {
        // Layers 2 to 4 ask for rows 5 to 7. Layers from 5 up are left out here whatever their row
        // says, a limit that DrawTextNotes does not have.
        if (n.Type < 1 || !noteVisible(h, n.Layer) || n.Layer >= 5)
            continue;
        const std::vector<NotePointRow> pts = notes.Points.value(n.ID);
        const int code = n.PenStyle < 1 ? 0 : n.PenStyle;
        const GeometricNote g{
            *Pc.C, Pc, Doc, n, pts, den, turn, print, unit, code, n.PenWidth < 1 ? 1 : n.PenWidth};
        setNotePens(g);
        // The figure must be drawn before the names and lengths, because these replace the
        // annotation's brush with their text background.
        const QPolygon poly = notePoints(g, pageRight, pageBottom);
        drawNoteFigure(g, poly, symbols);
        if (n.ShowNames)
            drawNoteNames(g);
        if (n.ShowLength && (n.Type == ObjectLine || n.Type == ObjectPolygon))
            drawNoteLengths(g);
    }
    restoreNoteFilter();
}

void PictureLayers::DrawTextNotes() {
    Canvas& c = *Pc.C;
    const EditorHost& h = Doc.Host;
    const Notes notes = readNotes(Doc, Pc.Obj.ID_Object);
    const int den = denominator();
    const int turn = parcelTurn(Doc);
    const bool print = printMode();
    for (const NoteRow& n : notes.Rows) {
        // Type 0 only; the other types belong to DrawGeometricNotes.
        if (n.Type != 0 || !noteVisible(h, n.Layer))
            continue;
        const QPoint d = Pc.ToDevice(page(Doc, n.X, n.Y));
        // The test looks at the anchor point alone, so on screen a text anchored outside the
        // window is left out even if part of it would reach inside.
        if (!print && (d.x() < 0 || d.y() < 0 || d.x() > h.VlmImageWidth || d.y() > h.VlmImageHeight))
            continue;
        // 1.
        c.font.charset = Gdi::RUSSIAN_CHARSET;
        c.font.name = fontName(n.FontName);
        // The default size comes from DBFontSize, while the names and geometric annotations use
        // DBFontSizeOther.
        c.setFontSize(n.FontSize < 1 ? settingInt(Setting::DBFontSize) : n.FontSize);
        c.font.color = colorOrBlack(n.TextColor);
        if (n.BrushColor < 1)
            c.brush = CanvasBrush{Gdi::colorFromRef(65535), Gdi::BS_CLEAR};
        else
            c.brush = CanvasBrush{Gdi::colorFromRef(quint32(n.BrushColor)), Gdi::BS_SOLID};
        // 2.
        const QString T = n.Note.trimmed();
        // The trimmed text is the one measured, drawn and recorded, so spaces at its ends do not
        // shift it.
        const QSize s = deviceTextSize(c, T);
        const double w = s.width(), hh = s.height();
        QPointF o;
        // For a text of 50 by 20 pixels at (100, 100), positions 1 to 4 give (75, 75), (44, 90),
        // (106, 90) and (75, 90). The default goes 2 pixels left per character and 6 down, so ten
        // characters start at (80, 106).
        switch (n.TextPos) {
        case 1:
            o = QPointF(d.x() - w / 2, d.y() - 1.25 * hh);
            break;
        case 2:
            o = QPointF(d.x() - (w + 6), d.y() - hh / 2);
            break;
        case 3:
            o = QPointF(d.x() + 6, d.y() - hh / 2);
            break;
        case 4:
            o = QPointF(d.x() - w / 2, d.y() - hh / 2);
            break;
        default:
            o = QPointF(d.x() - 2.0 * T.size(), d.y() + 6);
            break;
        }
        const QPoint origin(roundInt(o.x()), roundInt(o.y()));
        // 3.
        const double A = n.Rotate + turn;
        TLabelRecord& l = Pc.Label;
        // The reset has to come before the drawing, because setBox already fills part of the
        // record in both branches.
        l.Reset();
        c.setMapMode(Gdi::MM_TEXT);
        if (A != 0) {
            const auto style =
                VlmFunctions::MakeTextStyle(c.font.name, c.fontSize(), n.Scale, A,
                                            Gdi::colorToRef(c.font.color), 0, Gdi::RUSSIAN_CHARSET);
            VlmFunctions::DrawStyledText(c, origin.x(), origin.y(), den, style, T);
            setBox(l, Geometry::CalcTextBox(c, origin.x(), origin.y(), den, style, T));
        } else {
            // Without a turn the box is simply the origin and the measured size, so CalcTextBox is
            // not needed.
            c.textOut(origin.x(), origin.y(), T);
            setBox(l, origin, s);
        }
        c.setMapMode(Gdi::MM_HIMETRIC);
        // 4.
        l.Kind = LabelKind::NoteText;
        l.OwnerKey = n.ID;
        l.Text = T;
        // Slots 1, 2, 11 and 12 keep the anchor in world coordinates; 9 and 10 keep the text's
        // origin in pixels, the pair from which DrawSelectedLabels places its highlight.
        l.Value(1) = l.Value(11) = n.X;
        l.Value(2) = l.Value(12) = n.Y;
        l.Value(9) = origin.x();
        l.Value(10) = origin.y();
        l.Angle = A;
        l.SizeScale = n.Scale;
        l.FontName = c.font.name;
        l.FontSize = c.fontSize();
        Pc.WriteLabelRecord();
    }
    restoreNoteFilter();
}
