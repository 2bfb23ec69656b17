// The rubber figures of the edit tool (the dragged vertex between its
// neighbours with the lengths of its sides, the construction tools' figures
// towards the cursor) and of the label tool's drag.
#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsGeodesy.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/LabelIndex.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureOverlays.h"
#include "drawing/RubberFigures.h"
#include "platform/picture/Canvas.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

#include <cmath>
#include <numbers>

using namespace VlmTypes;

// The dragged vertex stays in the model untouched; the figure goes onto the transient canvas
// alone. restoreWindow runs before the guards, so it takes effect even when nothing new is drawn.
void DrawingInteraction::drawVertexDrag(const DrawMouseEvent& e) {
    restoreWindow();
    if (!Overlays || EditHit.ObjectIndex < 0 || EditHit.ObjectIndex >= Doc.Model.Items.size())
        return;
    // The lengths run to the cursor's world point, on a vertex with snapping.
    const Snapped w = snap(e.X, e.Y, false);
    const TArrPoly& o = Doc.Model.Items[EditHit.ObjectIndex];
    const int k = EditHit.VertexIndex;
    const int last = int(o.Points.size()) - 1;
    if (k < 0 || k > last)
        return;
    Canvas c(*Overlays->Transient);
    c.pen = CanvasPen{Qt::red, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
    c.brush.style = Gdi::BS_CLEAR;
    c.font.color = Qt::black;
    const QPoint at(e.X, e.Y);
    const auto side = [&](int v) {
        // In a point Y is the easting and X the northing, hence the swapped order in WorldToScreen
        // and in the length. A neighbour at Y = 100, X = 200 with the cursor's world point at E =
        // 103, N = 204 gives a length of 5.
        const TArrPoint& p = o.Points[v];
        const QPoint q = Doc.WorldToScreen(p.Y, p.X);
        c.moveTo(q);
        c.lineTo(at);
        // The line ends at the raw cursor pixel while the length runs to w, so with snapping the
        // text can differ slightly from what the line shows.
        RubberFigures::MeasureText(c, q, at, RubberFigures::LengthText(std::hypot(w.E - p.Y, w.N - p.X)));
    };
    const auto square = [&] { c.rectangle(e.X - 3, e.Y - 3, e.X + 3, e.Y + 3); };
    // Alt is tested before Control, so with both held the insertion figure is drawn.
    if (e.Modifiers.testFlag(Qt::AltModifier)) {
        // A vertex will be inserted after the dragged one.
        side(k);
        square();
        if (k > 0 && k < last)
            side(k + 1);
        return;
    }
    // A picture object gets a cross reaching 8 pixels each way from the cursor, without sides or
    // lengths.
    if (e.Modifiers.testFlag(Qt::ControlModifier) && o.ObjectKind == ObjectPicture) {
        c.moveTo(e.X - 8, e.Y);
        c.lineTo(e.X + 8, e.Y);
        c.moveTo(e.X, e.Y - 8);
        c.lineTo(e.X, e.Y + 8);
        return;
    }
    // Neighbours are taken by index without wrapping round, so the first and the last point each
    // show one side.
    if (k > 0)
        side(k - 1);
    square();
    if (k < last)
        side(k + 1);
}

// The figure itself comes from the ToolRubber callable, which gets the cursor both in pixels and
// as a snapped world point. The canvas is local to this call, so the callable must not keep a
// reference to it.
void DrawingInteraction::drawToolRubber(const DrawMouseEvent& e) {
    restoreWindow();
    if (!Overlays || !ToolRubber)
        return;
    const Snapped w = snap(e.X, e.Y, false);
    Canvas c(*Overlays->Transient);
    c.pen = CanvasPen{Qt::red, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
    c.brush.style = Gdi::BS_CLEAR;
    c.font.color = Qt::black;
    ToolRubber(c, e.X, e.Y, w.E, w.N);
}

// The selected labels follow the cursor while they are dragged, each drawn
// as its kind is composed; the adjacency letters and the north handle also
// show their direction stroke turned by the drag.
void DrawingInteraction::drawLabelDrag(const DrawMouseEvent& e) {
    restoreWindow();
    if (!Overlays || !Composer)
        return;
    Canvas c(*Overlays->Transient);
    const QString setupFont = Settings::Text(Setting::DBFontName);
    c.font.name = setupFont;
    c.font.charset = 204;
    c.font.color = Qt::black;
    c.setBkMode(Gdi::TRANSPARENT);
    c.pen = CanvasPen{Qt::red, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
    if (!LabelDragging)
        return;
    const int scale = StartData().CurrentScale.trimmed().toInt();
    const auto& records = Composer->Labels;
    // The pressed label's text position, about which Alt turns the texts.
    QPointF pressed;
    // Without a valid pressed label the pivot stays at (0, 0).
    if (LabelHit.Index >= 0 && size_t(LabelHit.Index) < records.size())
        pressed =
            QPointF(records[size_t(LabelHit.Index)].Value(9), records[size_t(LabelHit.Index)].Value(10));
    const bool turning = e.Modifiers.testFlag(Qt::AltModifier) || nRotateText;
    // The fallback to 1 keeps the divisions by ppm below from dividing by zero.
    const double ppm = Doc.PixelsPerMetre > 0 ? Doc.PixelsPerMetre : 1;
    // The angle at (x, y) between the directions to the press point and to the cursor, rounded;
    // callers treat it as degrees.
    const auto turnAt = [&](double x, double y, double px, double py, double cx, double cy) {
        return double(RoundPixel(VlmFunctions::AngleBetweenLines(x, y, px, py, x, y, cx, cy)));
    };
    const auto stroke = [&](QPointF from, double dx, double dy) {
        c.pen.color = Gdi::colorFromRef(33023);
        c.moveTo(RoundPixel(from.x()), RoundPixel(from.y()));
        c.lineTo(RoundPixel(from.x() + dx), RoundPixel(from.y() + dy));
        c.pen.color = Qt::red;
    };
    for (const TSelLabelItem& l : SelectedLabels.Items) {
        // Selected entries refer to the composer's records by index, so an index outside the list
        // is skipped before it is used.
        if (l.Index < 0 || size_t(l.Index) >= records.size())
            continue;
        const TLabelRecord& r = records[size_t(l.Index)];
        if (r.OwnerKey == 0)
            continue;
        c.font.name = r.FontName.isEmpty() ? setupFont : r.FontName;
        if (r.FontSize > 0)
            c.setFontSize(r.FontSize);
        CursorX = e.X;
        CursorY = e.Y;
        // Each label moves by the cursor's distance from the shared anchor, which keeps the
        // spacing within the selection: a value of 120 with the anchor at 100 and the cursor at
        // 150 gives 170.
        const int x = RoundPixel(r.Value(9) - SelectedLabels.Anchor[0] + e.X);
        const int y = RoundPixel(r.Value(10) - SelectedLabels.Anchor[1] + e.Y);
        // Reads the canvas font name when called, so the label's own font must be set first, as it
        // is above.
        const auto style = [&](double angle) {
            return VlmFunctions::MakeTextStyle(c.font.name, r.FontSize, r.SizeScale, angle, uint32_t(r.Color),
                                               0, 204);
        };
        switch (r.Kind) {
        case 25:
        case 26:
        case 35:
        case 34:
            // The canvas is shared by all labels in the loop, so the alignment goes back to left
            // after the text is drawn.
            c.setTextAlign(r.Kind == 34 ? Gdi::TA_CENTER : Gdi::TA_LEFT);
            VlmFunctions::DrawStyledText(c, x, y, scale, style(r.Angle), r.Text);
            c.setTextAlign(Gdi::TA_LEFT);
            break;
        case 4:
        case 27:
            // While turning, each text stays at its own position and only its angle changes. The
            // turn is measured about the pressed label, so all selected texts of these kinds turn
            // by the same amount.
            if (turning) {
                const double turn =
                    turnAt(pressed.x(), pressed.y(), DownX / ppm, DownY / ppm, e.X / ppm, e.Y / ppm);
                VlmFunctions::DrawStyledText(c, RoundPixel(r.Value(9)), RoundPixel(r.Value(10)), scale,
                                             style(r.Angle + turn), r.Text);
            } else {
                VlmFunctions::DrawStyledText(c, x, y, scale, style(r.Angle), r.Text);
            }
            break;
        case 8: {
            // This kind is drawn level and in a fixed colour, whatever angle and colour the record
            // holds.
            auto s = VlmFunctions::MakeTextStyle(c.font.name, r.FontSize, r.SizeScale, 0, 16723496, 0, 1);
            VlmFunctions::DrawCenteredText(c, x, y, scale, s, r.Text);
            break;
        }
        default:
            c.textOut(x, y, r.Text);
            break;
        }
        // The reference point is the record's doubles 11 and 12, the
        // direction double 8.
        if (r.Kind == LabelKind::AdjacencyLetter && Doc.AspectX != 0 && Doc.AspectY != 0) {
            // The centre comes from the record alone, so the stroke turns about a fixed point
            // while the letter follows the cursor.
            const QPointF centre(RoundPixel(r.Value(11) / Doc.AspectX),
                                 -RoundPixel(r.Value(12) / Doc.AspectY));
            const double turn = turnAt(centre.x(), centre.y(), DownX, DownY, e.X, e.Y);
            // The stored direction is in radians and the turn in degrees, hence the conversion. A
            // direction of 0 turned by 90 gives phi = 0, a stroke of (40, 0); without a turn it is
            // (0, -40).
            const double phi = r.Value(8) + turn * std::numbers::pi / 180 - std::numbers::pi / 2;
            stroke(centre, 40 * std::cos(phi), 40 * std::sin(phi));
        } else if (r.Kind == LabelKind::NorthHandle) {
            const QPointF centre(r.Value(11) * ppm, r.Value(12) * ppm);
            const double turn =
                turnAt(r.Value(11), r.Value(12), DownX / ppm, DownY / ppm, e.X / ppm, e.Y / ppm);
            // Here the turn is subtracted, and sine gives the x part and cosine the y part, the
            // reverse of the letters above: direction 0 turned by 90 gives (-40, 0).
            const double phi = r.Value(8) - turn * std::numbers::pi / 180;
            stroke(centre, 40 * std::sin(phi), 40 * std::cos(phi));
        }
    }
}
