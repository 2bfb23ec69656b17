/*
 * Checks what is drawn over a composed picture: vertex markers, the selection frame, boxes round
 * selected labels, and the buffered window image. Overlays builds a document with a fixed view,
 * objects are added straight to its model, and each drawing call leaves records in OBJImage that
 * of() picks out by kind. Expected places are worked out with the same document's WorldToScreen,
 * so the tests check which points are marked and not the projection itself. Two tests go down to
 * pixels: one plays an XOR line twice, the other follows the picture, the overlay and the
 * transient image into the back buffer.
 */
#include "drawing/PictureOverlays.h"
#include "drawing/MapImageList.h"
#include "drawing/tests/PictureFixture.h"

#include <QPainter>
#include <QTemporaryDir>

#include <map>
#include <set>

namespace {
// A document with a view on easting 100-200, northing 50-80 and no database.
struct Overlays {
    // The order matters: doc takes host, pc takes doc and ov takes pc, so each is built after the
    // one it refers to and destroyed before it.
    EditorHost host;
    DrawingDocument doc{host};
    PictureComposer pc{doc};
    PictureOverlays ov{pc};
    Overlays() {
        host.VlmImageWidth = host.OBJImageWidth = 400;
        host.VlmImageHeight = host.OBJImageHeight = 300;
        // Page units and pixels keep the same proportion on both axes: 10583 to 400 and 7938 to
        // 300 are both about 26.46 to 1.
        doc.WmfWidth = 10583;
        doc.WmfHeight = 7938;
        doc.AspectX = doc.WmfWidth / 400;
        doc.AspectY = doc.WmfHeight / 300;
        doc.ViewScale = 50;
        doc.CentreE = 150;
        doc.CentreN = 65;
        ov.ResetOverlay();
    }
    // An object of closed rings of (easting, northing).
    int addObject(const std::vector<std::vector<QPointF>>& rings, int kind = ObjectPolygon) {
        // Puts the points of all rings into one flat list and returns the object's index in the
        // model. Nothing marks where a ring ends except that its last point repeats its first, so
        // pass closed rings.
        VlmTypes::TArrPoly o;
        o.ObjectKind = uint8_t(kind);
        // The very first point sets all four bounds. Without this a minimum starting at 0 would
        // never rise to an easting of 100.
        bool first = true;
        for (const auto& ring : rings)
            for (const QPointF& p : ring) {
                VlmTypes::TArrPoint v;
                // The axes are crossed in the model: Y holds the easting and X the northing, while
                // index 0 of Min and Max is the easting and index 1 the northing.
                v.Y = p.x();
                v.X = p.y();
                o.Points.append(v);
                if (first || p.x() < o.Min[0])
                    o.Min[0] = p.x();
                if (first || p.y() < o.Min[1])
                    o.Min[1] = p.y();
                if (first || p.x() > o.Max[0])
                    o.Max[0] = p.x();
                if (first || p.y() > o.Max[1])
                    o.Max[1] = p.y();
                first = false;
            }
        doc.Model.Items.append(o);
        return int(doc.Model.Items.size()) - 1;
    }
    // Returns pointers into the picture's own records, so ask after the drawing call under test
    // and ask again after the next one.
    std::vector<const PictureRecord*> of(PictureRecord::Kind kind) const {
        std::vector<const PictureRecord*> r;
        for (const PictureRecord& p : ov.OBJImage->records())
            if (p.kind == kind)
                r.push_back(&p);
        return r;
    }
};
// Five points, the first repeated to close the ring; this is why one box gives five vertex markers
// and an outline of five points.
std::vector<QPointF> box(double e1, double n1, double e2, double n2) {
    return {{e1, n1}, {e1, n2}, {e2, n2}, {e2, n1}, {e1, n1}};
}
QRect rectOf(const PictureRecord& r) {
    // QRect built from two points includes both, so corners 2 pixels either side of a centre give
    // a width of 5. Normalizing lets the corners come in either order.
    return QRect(r.points.at(0), r.points.at(1)).normalized();
}
} // namespace

TEST(PictureOverlays, VertexMarkers) {
    Overlays o;
    const int obj = o.addObject({box(100, 50, 200, 80)});
    // Index -1 stands for no object and must leave the overlay empty.
    o.ov.DrawVertexMarkers(-1, -1);
    EXPECT_TRUE(o.ov.OBJImage->isEmpty());
    o.ov.DrawVertexMarkers(obj, 2);
    const auto squares = o.of(PictureRecord::Rectangle);
    ASSERT_EQ(squares.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const auto& v = o.doc.Model.Items[obj].Points[i];
        const QPoint p = o.doc.WorldToScreen(v.Y, v.X);
        // The active vertex, number 2 here, gets a hollow square reaching 3 pixels each way; the
        // others are filled and reach 2.
        const int half = i == 2 ? 3 : 2;
        EXPECT_EQ(rectOf(*squares[size_t(i)]),
                  QRect(QPoint(p.x() - half, p.y() - half), QPoint(p.x() + half, p.y() + half)));
        EXPECT_EQ(squares[size_t(i)]->brush.style, i == 2 ? Gdi::BS_CLEAR : Gdi::BS_SOLID);
        EXPECT_EQ(squares[size_t(i)]->pen.color, QColor(Qt::red));
    }
}

TEST(PictureOverlays, SelectionFrameGripsCrossAndOutlines) {
    Overlays o;
    // Two rings: outlined as two polylines.
    const int obj = o.addObject({box(100, 50, 200, 80), box(120, 55, 130, 60)});
    // The selection holds the object's index in the model, not a copy of its points; the frame is
    // worked out from the object when it is drawn.
    o.doc.Selection.Items.append(VlmTypes::TSelObjectItem{obj});
    o.ov.DrawSelectionFrame();
    auto& sel = o.doc.Selection;
    EXPECT_EQ(sel.FrameMin[0], 100);
    EXPECT_EQ(sel.FrameMax[1], 80);
    EXPECT_EQ(sel.FrameCentre[0], 150);
    EXPECT_EQ(sel.FrameCentre[1], 65);
    EXPECT_EQ(sel.RotationCentre[0], 150) << "an unset rotation centre takes the centre";
    EXPECT_EQ(sel.RotationCentre[1], 65);

    std::set<std::pair<int, int>> grips;
    for (const auto* r : o.of(PictureRecord::Rectangle))
        if (r->brush.style == Gdi::BS_SOLID)
            grips.insert({rectOf(*r).center().x(), rectOf(*r).center().y()});
    std::set<std::pair<int, int>> expected;
    // Four corners and four side middles of the frame: 150 is halfway from 100 to 200, and 65
    // halfway from 50 to 80. The inner ring lies inside these bounds and adds nothing.
    for (const auto& [e, n] :
         {std::pair{100, 50}, std::pair{100, 80}, std::pair{200, 80}, std::pair{200, 50}, std::pair{150, 50},
          std::pair{150, 80}, std::pair{100, 65}, std::pair{200, 65}}) {
        const QPoint p = o.doc.WorldToScreen(e, n);
        expected.insert({p.x(), p.y()});
    }
    EXPECT_EQ(grips, expected);
    int outlines = 0;
    bool cross = false;
    const QPoint c = o.doc.WorldToScreen(150, 65);
    for (const auto* r : o.of(PictureRecord::Polyline)) {
        // The XOR pen marks the object's outlines; the other polylines are looked through for the
        // cross.
        if (r->pen.mode == Gdi::R2_XORPEN) {
            ++outlines;
            EXPECT_EQ(r->pen.color, QColor(Qt::blue));
            EXPECT_EQ(r->points.size(), 5);
        }
        // One polyline through both c + (3, 3) and c - (3, 3) is enough: a diagonal stroke over
        // the frame's centre.
        cross |= r->points.contains(c + QPoint(3, 3)) && r->points.contains(c - QPoint(3, 3));
    }
    // The object's ten points must be split where the first ring closes; drawn as one line they
    // would give a single outline with a stray stroke between the rings.
    EXPECT_EQ(outlines, 2);
    EXPECT_TRUE(cross);

    // A set rotation centre is kept; in rotation mode it is marked.
    sel.RotationCentre = VlmTypes::TCorner{120, 60, 0, 0, 0};
    sel.RotateMode = 1;
    o.ov.DrawSelectionFrame();
    EXPECT_EQ(sel.RotationCentre[0], 120);
    const auto circles = o.of(PictureRecord::Ellipse);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(rectOf(*circles[0]).center(), o.doc.WorldToScreen(120, 60));
    // Its handles are the image list's, placed by their top-left corners.
    std::map<std::pair<int, int>, QImage> handles;
    for (const auto* r : o.of(PictureRecord::Raster))
        handles[{r->points[0].x(), r->points[0].y()}] = r->image;
    // The offsets keep the 15 by 15 corner handles inside the frame: with y running down, (0, -15)
    // at the bottom-left corner puts the image above and to the right of it. The middles take -7,
    // half of 15 rounded down, which centres the image on the point.
    const struct {
        double e, n;
        int dx, dy, image;
    } places[] = {{100, 50, 0, -15, 6}, {200, 50, -15, -15, 4}, {200, 80, -15, 0, 2}, {100, 80, 0, 0, 0},
                  {150, 50, -7, -7, 3}, {150, 80, -7, -7, 3},   {100, 65, -7, -7, 1}, {200, 65, -7, -7, 1}};
    ASSERT_EQ(handles.size(), std::size(places));
    for (const auto& h : places) {
        SCOPED_TRACE(h.image);
        const QPoint at = o.doc.WorldToScreen(h.e, h.n) + QPoint(h.dx, h.dy);
        ASSERT_TRUE(handles.count({at.x(), at.y()}));
        const QImage& image = handles[{at.x(), at.y()}];
        EXPECT_EQ(image, MapImageList::Image(h.image));
        EXPECT_EQ(image.size(), QSize(15, 15));
    }
}

TEST(PictureOverlays, XorOutlineTwiceRestoresThePixels) {
    QImage before(60, 40, QImage::Format_RGB32);
    // A varied background shows a wrong restore anywhere along the line, which a single flat
    // colour could hide.
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            before.setPixelColor(x, y, QColor((x * 7) % 256, (y * 11) % 256, 90));
    VectorPicture pic;
    // Turns pixels into page units at 2540 to the inch: at 96 dpi, for example, 60 pixels become
    // 1587 units. Played into a 60 by 40 rectangle, the picture then keeps its size.
    pic.setSize(int(60 * 2540 / pic.referenceDpi()), int(40 * 2540 / pic.referenceDpi()));
    {
        Canvas c(pic);
        c.pen = CanvasPen{Qt::blue, Gdi::PS_SOLID, 2, Gdi::R2_XORPEN};
        c.polyline(QPolygon({QPoint(5, 5), QPoint(50, 30), QPoint(10, 35)}));
    }
    QImage once = before, twice = before;
    {
        // The block ends the painter before its image is compared.
        QPainter p(&once);
        pic.play(p, QRectF(0, 0, 60, 40));
    }
    {
        QPainter p(&twice);
        pic.play(p, QRectF(0, 0, 60, 40));
        // XOR undoes itself: a channel of 0x5A under a pen of 0xFF turns to 0xA5, and the second
        // pass turns it back to 0x5A.
        pic.play(p, QRectF(0, 0, 60, 40));
    }
    // Guards the next check, which would also hold if nothing were drawn at all.
    EXPECT_NE(once, before);
    EXPECT_EQ(twice, before);
}

TEST(PictureOverlays, SelectedLabelsAreBoxedAtTheirAngle) {
    QTemporaryDir dir;
    const QString oldStart = StartData().StartPath;
    StartData().StartPath = dir.path();
    SettingsScope settings;
    settings.set(Setting::Edit89, QString());
    Overlays o;
    {
        LabelIndexWriter w(LabelIndex::FileName());
        TLabelRecord l;
        l.Text = QStringLiteral("12,50");
        l.OwnerKey = 5;
        // Values 9 and 10 are the text's origin in pixels; the flat box is expected to start right
        // there.
        l.Value(9) = 100;
        l.Value(10) = 80;
        l.FontName = QStringLiteral("Arial");
        l.FontSize = 9;
        w.WriteLabelRecord(l);
        // The record is reused, so the second label differs from the first in its angle alone, and
        // the third keeps that angle but loses its owner.
        l.Angle = 90;
        w.WriteLabelRecord(l);
        l.OwnerKey = 0; // a label without a row
        w.WriteLabelRecord(l);
    }
    // Positions of the records in the order they were written, counted from 0.
    o.ov.LabelSelection = {0, 1, 2};
    o.ov.DrawSelectedLabels();
    const auto boxes = o.of(PictureRecord::Polygon);
    // Three labels are selected but two boxes drawn: the one with OwnerKey 0 is passed over.
    ASSERT_EQ(boxes.size(), 2u);
    Canvas measure(*std::make_shared<VectorPicture>());
    measure.font.name = QStringLiteral("Arial");
    measure.setFontSize(10); // 9 / (1 x 1) + 1 with the factor empty
    const QSize s = measure.textExtent(QStringLiteral("12,50"));
    const QRect flat = boxes[0]->points.boundingRect();
    const QRect turned = boxes[1]->points.boundingRect();
    EXPECT_EQ(flat.topLeft(), QPoint(100, 80));
    // boundingRect counts both edge pixels, so it is one larger than the span between the corners.
    EXPECT_EQ(flat.width() - 1, s.width());
    EXPECT_EQ(flat.height() - 1, s.height());
    EXPECT_EQ(turned.width() - 1, s.height()) << "turned by 90 degrees about the origin";
    EXPECT_EQ(turned.height() - 1, s.width());
    EXPECT_EQ(turned.bottomLeft(), QPoint(100, 80)) << "the text runs upwards from its origin";
    // The mask pen ANDs its colour with what lies beneath, so black text stays black under the box
    // and white paper takes the box's colour.
    EXPECT_EQ(boxes[0]->pen.mode, Gdi::R2_MASKPEN);
    EXPECT_EQ(boxes[0]->brush.color, Gdi::colorFromRef(0x66FFFB));
    StartData().StartPath = oldStart;
}

TEST(PictureOverlays, BackBufferKeepsPictureAndOverlayRubberBandsAreWiped) {
    Overlays o;
    // Nothing is composed here, so the picture is put in place by hand, with a green square to
    // recognise it by.
    o.pc.Picture = std::make_shared<VectorPicture>();
    o.pc.Picture->setSize(o.doc.WmfWidth, o.doc.WmfHeight);
    {
        Canvas c(*o.pc.Picture);
        c.brush = CanvasBrush{Qt::green, Gdi::BS_SOLID};
        c.pen = CanvasPen{Qt::green, Gdi::PS_SOLID, 1};
        c.rectangle(0, 0, 100, 100);
    }
    const int obj = o.addObject({box(100, 50, 200, 80)});
    o.ov.DrawVertexMarkers(obj, -1);
    // Taken after both the picture and the markers are ready, since the buffer has to hold the two
    // together.
    o.ov.SaveWindowImage();
    ASSERT_EQ(o.ov.BackBuffer.size(), QSize(400, 300));
    EXPECT_EQ(o.ov.BackBuffer.pixelColor(50, 50), QColor(Qt::green));
    const QPoint v = o.doc.WorldToScreen(100, 50);
    EXPECT_EQ(o.ov.BackBuffer.pixelColor(v), QColor(Qt::red));
    {
        // The band goes into Transient, not into OBJImage, so it can be wiped without losing the
        // markers.
        Canvas band(*o.ov.Transient);
        band.pen = CanvasPen{Qt::black, Gdi::PS_SOLID, 1};
        band.brush = CanvasBrush{Qt::black, Gdi::BS_SOLID};
        band.rectangle(300, 200, 320, 220);
    }
    EXPECT_EQ(o.ov.WindowImage().pixelColor(310, 210), QColor(Qt::black));
    o.ov.RestoreWindowImage();
    // Comparing whole images shows that the band is gone and that the picture and markers under it
    // are intact.
    EXPECT_EQ(o.ov.WindowImage(), o.ov.BackBuffer);
}
