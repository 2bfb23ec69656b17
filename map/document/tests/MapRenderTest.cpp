// Drawing the map document's file layers. The fixture's view: 800 x 600
// pixels of 0.25 mm at 1:1000, E 940..1140, N 1945..2095; a map point
// (E, N) lies at pixel ((E - 940) * 4, (2095 - N) * 4).
#include "map/document/MapBitmaps.h"
#include "map/tests/MapFixture.h"
#include "platform/picture/VectorPicture.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {
constexpr QRgb kWhite = 0xFFFFFFFF;

MapTypes::TMapLayer& filled(MapFixture& f, const char* name, uint32_t colour) {
    MapTypes::TMapLayer& l = f.doc.View.Project.Layers[f.open(QLatin1String(name))];
    l.BrushStyle = 0;
    l.BrushColor = colour;
    return l;
}

// The texts of the label picture with their records.
std::vector<const PictureRecord*> labels(const MapDocument& doc) {
    std::vector<const PictureRecord*> out;
    for (const PictureRecord& r : doc.LabelPicture()->records())
        if (r.kind == PictureRecord::Text)
            out.push_back(&r);
    return out;
}
} // namespace

TEST(MapRender, FirstEntryIsDrawnLastAndFillsItsInside) {
    MapFixture f;
    filled(f, "fields.shp", 0x0000FF); // red
    filled(f, "around.shp", 0x00FF00); // green, encloses the view
    f.doc.Redraw();
    const QImage& img = f.doc.Image();
    EXPECT_EQ(img.pixel(400, 300), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(100, 100), qRgb(0, 255, 0));
    f.doc.MoveLayerListItem(0, 1);
    f.doc.Redraw();
    EXPECT_EQ(f.doc.Image().pixel(400, 300), qRgb(0, 255, 0));
    // Alone, the field's outside is white.
    f.doc.ListLayersClick(0, 140);
    f.doc.Redraw();
    EXPECT_EQ(f.doc.Image().pixel(100, 100), kWhite);
    EXPECT_EQ(f.doc.Image().pixel(400, 300), qRgb(255, 0, 0));
    EXPECT_EQ(f.doc.Image().pixel(236, 300), kWhite);
    EXPECT_EQ(f.doc.Image().pixel(244, 300), qRgb(255, 0, 0));
}

TEST(MapRender, PointMarkAtItsPixel) {
    MapFixture f;
    f.doc.View.Project.Layers[f.open(QStringLiteral("marks.shp"))].ViewPoints = true;
    f.doc.Redraw();
    // The mark of (1060, 1980) at pixel (480, 460), blue.
    EXPECT_EQ(f.doc.Image().pixel(480, 460), qRgb(0, 0, 255));
    EXPECT_EQ(f.doc.Image().pixel(484, 460), kWhite);
}

// A picture-point layer draws the picture of PntBitmap centred on the point;
// under the zoom-panel tool each selection entry gets the selection mark.
TEST(MapRender, PointPicturesAndSelectionMarks) {
    MapFixture f;
    auto& l = f.doc.View.Project.Layers[f.open(QStringLiteral("marks.shp"))];
    l.ViewPoints = true;
    l.ObjType = 7;
    l.PntBitmap = 18; // a red square
    f.doc.Redraw();
    const QImage& img = f.doc.Image();
    EXPECT_EQ(QColor(img.pixel(480, 460)).red(), 0xC0);
    EXPECT_EQ(QColor(img.pixel(483, 457)).red(), 0xC0) << "the square reaches 3 pixels out";
    EXPECT_EQ(img.pixel(490, 460), kWhite);
    l.PntBitmap = MapBitmaps::Count; // no such picture: nothing
    f.doc.Redraw();
    EXPECT_EQ(f.doc.Image().pixel(480, 460), kWhite);

    f.doc.Selection = {TMapSelItem::Of(0, 0, MapTypes::TMapBox{1000, 2000, 1010, 2010})};
    f.doc.Redraw();
    EXPECT_EQ(f.doc.Image().pixel(260, 360), kWhite) << "no mark without the zoom-panel tool";
    f.doc.MarkSelection = true;
    f.doc.Redraw();
    EXPECT_EQ(QColor(f.doc.Image().pixel(260, 360)).red(), 0xC0) << "the mark's centre at (1005, 2005)";
}

TEST(MapRender, ScaleRangeIsInclusive) {
    MapFixture f;
    auto& l = filled(f, "fields.shp", 0x0000FF);
    l.ScaleView = true;
    l.ScaleMin = 500;
    l.ScaleMax = 2000;
    for (auto [denominator, drawn] : {std::pair{500, 1}, {2000, 1}, {2001, 0}, {499, 0}}) {
        f.doc.ZoomByFactor(0, denominator);
        EXPECT_EQ(l.Objects[0].Drawn, drawn) << denominator;
    }
}

TEST(MapRender, PolylineLabelOnTheLongerEndSegment) {
    MapFixture f;
    auto& l = f.doc.View.Project.Layers[f.open(QStringLiteral("lines.shp"))];
    l.ViewNameObj = true;
    l.ViewFieldName = QStringLiteral("name");
    f.doc.Redraw();
    const auto texts = labels(f.doc);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, QStringLiteral("Дорога"));
    // At the start of the 30 m segment, (1010, 2000), in pixels.
    EXPECT_EQ(texts[0]->points.value(0), QPoint(280, 380));
}

TEST(MapRender, LabelSizeFollowsTextScale) {
    MapFixture f;
    auto& l = f.doc.View.Project.Layers[f.open(QStringLiteral("fields.shp"))];
    l.ViewNameObj = true;
    l.ViewFieldName = QStringLiteral("name");
    l.Font.FontSize = 10;
    auto heightAt = [&f](int denominator) {
        f.doc.ZoomByFactor(0, denominator);
        for (const PictureRecord* r : labels(f.doc))
            if (r->text == QStringLiteral("Поле"))
                return std::abs(r->font.height);
        return 0;
    };
    const int fixed500 = heightAt(500), fixed1000 = heightAt(1000);
    EXPECT_GT(fixed500, 0);
    EXPECT_EQ(fixed500, fixed1000);
    l.Font.TextScale = 1000;
    const int at500 = heightAt(500), at1000 = heightAt(1000);
    EXPECT_NEAR(double(at500) / at1000, 2.0, 0.15);
    EXPECT_EQ(at1000, fixed1000);
    EXPECT_EQ(heightAt(8000), 0); // 10 * 1000 / 8000 rounds to 1: gone
}

// The window draws straight onto its image; its picture, recorded when
// printing or export asks for it, played with the labels over it gives the
// same image pixel for pixel: fills, a hatch, dashes, shadows, vertex marks,
// labels, lines, a polygon larger than the view beneath them, at two scales
// and a resolution other than the image's.
TEST(MapRender, ImageIsItsPicturePlayedBack) {
    MapFixture f;
    EXPECT_EQ(f.doc.MainPicture(), nullptr) << "nothing drawn yet";
    auto& fields = filled(f, "fields.shp", 0x0000FF);
    fields.BrushStyle = 7; // a diagonal cross hatch
    fields.PenStyle = 5;   // dashes
    fields.PenWidth = 0.5;
    fields.ViewShadow = true;
    fields.ViewPoints = true;
    fields.ViewNameObj = true;
    fields.ViewFieldName = QStringLiteral("name");
    auto& lines = f.doc.View.Project.Layers[f.open(QStringLiteral("lines.shp"))];
    lines.ViewNameObj = true;
    lines.ViewFieldName = QStringLiteral("name");
    f.doc.View.Project.Layers[f.open(QStringLiteral("marks.shp"))].ViewPoints = true;
    filled(f, "around.shp", 0x00C0FF); // the last entry, beneath the others
    for (int denominator : {1000, 2500}) {
        f.doc.ZoomByFactor(0, denominator);
        const QImage drawn = f.doc.Image();
        const std::shared_ptr<VectorPicture> main = f.doc.MainPicture();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(f.doc.MainPicture(), main) << "recorded once per drawing";
        QImage played(drawn.size(), QImage::Format_RGB32);
        played.fill(Qt::white);
        {
            QPainter p(&played);
            main->play(p, QRectF(0, 0, played.width(), played.height()));
            f.doc.LabelPicture()->play(p, QRectF(0, 0, played.width(), played.height()));
        }
        EXPECT_FALSE(labels(f.doc).empty());
        EXPECT_EQ(drawn.pixel(10, 10), qRgb(255, 192, 0)) << "the enclosing layer beneath";
        EXPECT_EQ(drawn, played) << "at 1:" << denominator;
    }
}
