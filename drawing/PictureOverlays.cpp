// Overlays of the drawing editor: vertex markers, the selection frame, the
// selected labels' highlight, and the back buffer of the window's look.
#include "drawing/PictureOverlays.h"

#include "common/VlmFunctionsText.h"
#include "drawing/LabelIndex.h"
#include "drawing/MapImageList.h"
#include "shell/Settings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundInt(long double v) {
    return int(VlmFunctions::RoundHalfEven(v));
}
} // namespace

// Hooks itself into the composer, which calls back through these functions. They capture this, so
// the object must stay at its address and the composer must outlive it.
PictureOverlays::PictureOverlays(PictureComposer& composer) : Pc(composer), Doc(composer.Doc) {
    Pc.Overlays = this;
    Pc.DrawSelectionFrame = [this] { DrawSelectionFrame(); };
    Pc.DrawSelectedLabels = [this] { DrawSelectedLabels(); };
    Pc.SaveWindowImage = [this] { SaveWindowImage(); };
    Pc.LabelSelectionCount = [this] { return int(LabelSelection.size()); };
    ResetOverlay();
    Transient = newPicture();
}

// The callbacks hold this and would dangle after destruction, so they are emptied. The Overlays
// pointer is cleared only if it still leads here.
PictureOverlays::~PictureOverlays() {
    if (Pc.Overlays == this)
        Pc.Overlays = nullptr;
    Pc.DrawSelectionFrame = nullptr;
    Pc.DrawSelectedLabels = nullptr;
    Pc.SaveWindowImage = nullptr;
    Pc.LabelSelectionCount = nullptr;
}

// Pixels become hundredths of a millimetre, 2540 to the inch: at 96 dpi a width of 960 pixels
// gives 25400.
std::shared_ptr<VectorPicture> PictureOverlays::newPicture() const {
    const double dpi = VectorPicture::screenDpi();
    auto p = std::make_shared<VectorPicture>(dpi);
    // The size of VlmImage's picture.
    p->setSize(roundInt((long double)Doc.Host.VlmImageWidth * 2540 / dpi),
               roundInt((long double)Doc.Host.VlmImageHeight * 2540 / dpi));
    return p;
}

// An empty picture takes the place of the old one, so OBJImage can be played without drawing
// anything.
void PictureOverlays::ResetOverlay() {
    OBJImage = newPicture();
}

// Builds a new picture and swaps it in, so old markers vanish. With Obj out of range the new
// picture stays empty.
void PictureOverlays::DrawVertexMarkers(int Obj, int Current) {
    auto picture = newPicture();
    {
        Canvas c(*picture);
        c.pen = CanvasPen{Qt::red, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
        c.brush = CanvasBrush{Qt::red, Gdi::BS_SOLID};
        if (Obj != -1 && Obj >= 0 && Obj < Doc.Model.Items.size()) {
            const auto& pts = Doc.Model.Items[Obj].Points;
            for (int i = 0; i < pts.size(); ++i) {
                // WorldToScreen takes the easting first, hence Y before X.
                const QPoint p = Doc.WorldToScreen(pts[i].Y, pts[i].X);
                // The current vertex is a hollow square of 6 pixels, the others are filled squares
                // of 4. The solid brush must be set again for the vertices that follow.
                if (i == Current) {
                    c.brush.style = Gdi::BS_CLEAR;
                    c.rectangle(p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3);
                    c.brush.style = Gdi::BS_SOLID;
                } else {
                    c.rectangle(p.x() - 2, p.y() - 2, p.x() + 2, p.y() + 2);
                }
            }
        }
    }
    OBJImage = picture;
}

// Besides drawing, this updates the document: the offsets are taken from the first selected
// object, and the selection's frame and rotation centre from the joint bounds. Like the markers,
// the frame replaces OBJImage.
void PictureOverlays::DrawSelectionFrame() {
    auto picture = newPicture();
    auto& sel = Doc.Selection;
    {
        Canvas c(*picture);
        // 1. Bounds, empty until the first selected object.
        double minE = 0, minN = 0, maxE = 0, maxN = 0;
        bool boundsSet = false;
        // 2.
        if ((sel.RotateMode == 0 || sel.RotateMode == 1) && !sel.Items.isEmpty()) {
            const auto valid = [this](int i) { return i >= 0 && i < Doc.Model.Items.size(); };
            if (valid(sel.Items.front().ObjectIndex)) {
                const auto& first = Doc.Model.Items[sel.Items.front().ObjectIndex];
                Doc.OffsetE = first.Oy;
                Doc.OffsetN = first.Ox;
            }
            for (const auto& item : sel.Items) {
                if (!valid(item.ObjectIndex))
                    continue;
                const auto& o = Doc.Model.Items[item.ObjectIndex];
                // The first valid object sets the bounds instead of widening them, since starting
                // from zero would pull the frame to the world origin.
                if (!boundsSet) {
                    minE = o.Min[0], minN = o.Min[1], maxE = o.Max[0], maxN = o.Max[1];
                    boundsSet = true;
                } else {
                    minE = std::min(minE, o.Min[0]);
                    minN = std::min(minN, o.Min[1]);
                    maxE = std::max(maxE, o.Max[0]);
                    maxN = std::max(maxN, o.Max[1]);
                }
                // An object without points still counts in the bounds but has no outline to draw.
                if (o.Points.isEmpty())
                    continue;
                // 3. A square at the first vertex, then the outline.
                auto pixel = [this](double e, double n) {
                    return Doc.WorldToScreen(e - Doc.OffsetE, n - Doc.OffsetN);
                };
                c.pen = CanvasPen{Qt::black, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
                c.brush.style = Gdi::BS_CLEAR;
                const QPoint f = pixel(o.Points.front().Y, o.Points.front().X);
                c.rectangle(f.x() - 3, f.y() - 3, f.x() + 3, f.y() + 3);
                c.pen = CanvasPen{Qt::blue, Gdi::PS_SOLID, 2, Gdi::R2_XORPEN};
                QPolygon ring;
                if (o.ObjectKind != ObjectPicture) {
                    QPoint start;
                    // Points may hold several closed contours in a row. One ends when a vertex
                    // falls on the pixel of its start: A B C A D E F D gives the rings A B C A and
                    // D E F D.
                    for (const auto& v : o.Points) {
                        const QPoint p = pixel(v.Y, v.X);
                        if (ring.isEmpty()) {
                            start = p;
                            ring.append(p);
                        } else if (p == start) {
                            ring.append(p);
                            c.polyline(ring);
                            ring.clear();
                        } else {
                            ring.append(p);
                        }
                    }
                } else {
                    // A picture is outlined by its bounds; the first corner is repeated to close
                    // the rectangle.
                    for (const auto& [e, n] : {std::pair{o.Min[0], o.Min[1]}, std::pair{o.Min[0], o.Max[1]},
                                               std::pair{o.Max[0], o.Max[1]}, std::pair{o.Max[0], o.Min[1]},
                                               std::pair{o.Min[0], o.Min[1]}})
                        ring.append(pixel(e, n));
                }
                // Draws the picture's rectangle, or a contour that never came back to its start.
                if (!ring.isEmpty())
                    c.polyline(ring);
            }
            // 4.
            sel.FrameMin = VlmTypes::TCorner{minE, minN, 0, 0, 0};
            sel.FrameMax = VlmTypes::TCorner{maxE, maxN, 0, 0, 0};
            sel.FrameCentre = VlmTypes::TCorner{(minE + maxE) / 2, (minN + maxN) / 2, 0, 0, 0};
            // A centre of (0, 0) means "not set yet". Any other value is kept, so redrawing does
            // not move a centre chosen before.
            if (sel.RotationCentre[0] == 0 && sel.RotationCentre[1] == 0)
                sel.RotationCentre = sel.FrameCentre;
        }
        const double midE = (minE + maxE) / 2, midN = (minN + maxN) / 2;
        c.pen = CanvasPen{Qt::black, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
        c.brush = CanvasBrush{Qt::black, Gdi::BS_SOLID};
        c.moveTo(0, 0);
        c.lineTo(0, 1);
        if (sel.RotateMode != 1) {
            // 3. Eight grips and the centre's cross.
            for (const auto& [e, n] : {std::pair{minE, minN}, std::pair{minE, maxN}, std::pair{maxE, maxN},
                                       std::pair{maxE, minN}, std::pair{midE, minN}, std::pair{midE, maxN},
                                       std::pair{minE, midN}, std::pair{maxE, midN}}) {
                const QPoint p = Doc.WorldToScreen(e, n);
                c.rectangle(p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3);
            }
            c.pen.width = 2;
            const QPoint p = Doc.WorldToScreen(midE, midN);
            c.moveTo(p.x() - 3, p.y() - 3);
            c.lineTo(p.x() + 3, p.y() + 3);
            c.moveTo(p.x() - 3, p.y() + 3);
            c.lineTo(p.x() + 3, p.y() - 3);
        } else {
            // 4. The handles, images of the image list by their top-left
            // corners, then the rotation centre.
            const struct {
                double e, n;
                int dx, dy, image;
            } handles[] = {{minE, minN, 0, -15, 6}, {maxE, minN, -15, -15, 4}, {maxE, maxN, -15, 0, 2},
                           {minE, maxN, 0, 0, 0},   {midE, minN, -7, -7, 3},   {midE, maxN, -7, -7, 3},
                           {minE, midN, -7, -7, 1}, {maxE, midN, -7, -7, 1}};
            for (const auto& hd : handles) {
                const QImage image = MapImageList::Image(hd.image);
                if (image.isNull())
                    continue;
                const QPoint at = Doc.WorldToScreen(hd.e, hd.n) + QPoint(hd.dx, hd.dy);
                c.stretchBlt(at.x(), at.y(), image.width(), image.height(), image, image.rect(),
                             Gdi::SRCCOPY);
            }
            const QPoint p = Doc.WorldToScreen(sel.RotationCentre[0], sel.RotationCentre[1]);
            c.brush.style = Gdi::BS_CLEAR;
            c.ellipse(p.x() - 7, p.y() - 7, p.x() + 7, p.y() + 7);
            c.brush.style = Gdi::BS_SOLID;
            c.rectangle(p.x() - 2, p.y() - 2, p.x() + 1, p.y() + 1);
        }
    }
    OBJImage = picture;
}

void PictureOverlays::DrawSelectedLabels() {
    auto picture = newPicture();
    {
        Canvas c(*picture);
        const QString k89 = Settings::Text(Setting::Edit89).trimmed();
        // A blank setting means a factor of 1.
        const double k = k89.isEmpty() ? 1 : double(VlmFunctions::StrToFloatLenient(k89, 1));
        const double lf = Doc.LineFactor;
        const QString file = LabelIndex::FileName();
        for (int record : LabelSelection) {
            // 1.
            const TLabelRecord l = LabelIndex::ReadLabelRecord(file, record);
            if (l.OwnerKey == 0)
                continue;
            // 2.
            c.font.name = l.FontName.isEmpty() ? Settings::Text(Setting::DBFontName) : l.FontName;
            c.font.charset = Gdi::RUSSIAN_CHARSET;
            // The recorded size is scaled to the window, cut to a whole number and raised by 1:
            // size 24 with lf * k = 2 gives 13. A zero factor gives size 1 instead of a division
            // by zero.
            c.setFontSize(lf * k != 0 ? int(l.FontSize / (lf * k)) + 1 : 1);
            // 3.
            c.pen = CanvasPen{QColor(128, 128, 128), Gdi::PS_SOLID, 1, Gdi::R2_MASKPEN};
            c.brush = CanvasBrush{Gdi::colorFromRef(0x66FFFB), Gdi::BS_SOLID};
            c.font.color = Qt::red;
            // 4.
            const QPointF P(roundInt(l.Value(9) / lf), roundInt(l.Value(10) / lf));
            const QSize s = c.textExtent(l.Text);
            // 5. The box's corners turned by the text angle about P (counter-clockwise as seen).
            const double a = l.Angle * std::numbers::pi / 180;
            QPolygon box;
            // With y running down, an angle of 90 takes the corner (w, 0) to (0, -w), which is
            // straight up. The first corner comes again at the end to close the box.
            for (const QPointF& d : {QPointF(0, s.height()), QPointF(0, 0), QPointF(s.width(), 0),
                                     QPointF(s.width(), s.height()), QPointF(0, s.height())}) {
                const QPointF r(d.x() * std::cos(a) + d.y() * std::sin(a),
                                -d.x() * std::sin(a) + d.y() * std::cos(a));
                box.append(QPoint(roundInt(P.x() + r.x()), roundInt(P.y() + r.y())));
            }
            c.polygon(box);
        }
    }
    OBJImage = picture;
}

void PictureOverlays::SaveWindowImage() {
    const int w = Doc.Host.VlmImageWidth, h = Doc.Host.VlmImageHeight;
    // At least one pixel each way, because a QImage of zero size is null and cannot be painted on.
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        const QRectF target(0, 0, w, h);
        // The order is the stacking: composed picture, table, then the overlay on top.
        if (Pc.Picture && Pc.ShowsComposed)
            Pc.Picture->play(p, target);
        if (TableImage)
            TableImage->play(p, target);
        if (OBJImage)
            OBJImage->play(p, target);
    }
    BackBuffer = image;
    // Whatever was drawn temporarily belonged to the previous look, so it starts empty over the
    // new back buffer.
    Transient = newPicture();
}

// Only the temporary picture is dropped. BackBuffer stays as last saved, so WindowImage shows that
// look again.
void PictureOverlays::RestoreWindowImage() {
    Transient = newPicture();
}

QImage PictureOverlays::WindowImage() const {
    // QImage shares its data until written to, so painting on this copy detaches it and leaves
    // BackBuffer unchanged. Before the first save the image is null and is returned as such.
    QImage image = BackBuffer;
    if (Transient && !Transient->isEmpty() && !image.isNull()) {
        QPainter p(&image);
        Transient->play(p, QRectF(0, 0, image.width(), image.height()));
    }
    return image;
}
