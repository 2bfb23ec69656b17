// The layer settings boxes and previews, and the legend classes: filling,
// palettes, samples and saving.
#include "map/layers/LayerSettings.h"
#include "map/layers/LayerSql.h"
#include "map/layers/LegendClasses.h"
#include "map/tests/MapFixture.h"
#include "platform/VlmError.h"
#include "platform/picture/Canvas.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

namespace {
const QString kFindFixtures = QStringLiteral(VLM_MAP_FIXTURES "/find");

// Collects one column of the grid as text, starting at row 1 because row 0 is not a class. A grid
// sized for n classes has n + 2 rows, the last one blank, so ten classes give eleven strings and
// the expected lists end with an empty one.
QStringList column(const LegendClasses::Grid& g, int c) {
    QStringList out;
    for (int r = 1; r < g.Rows.size(); ++r)
        out << g.Rows[r][c];
    return out;
}
// Turns the numbers into the decimal text the grid cells hold, so expected columns can be written
// as plain integers.
QStringList numbers(std::initializer_list<int> v) {
    QStringList out;
    for (int n : v)
        out << QString::number(n);
    return out;
}
} // namespace

TEST(LayerSettings, BoxesRoundTripAndStoreAllOrNothing) {
    MapTypes::TMapLayer layer;
    layer.Name = QStringLiteral("Будинки");
    layer.PenWidth = 0.25;
    layer.ScaleMin = 2000;
    layer.ViewInScale = layer.ScaleView = true;
    LayerSettings::Boxes b = LayerSettings::Read(layer);
    // The round trip is checked from both ends: an untouched symbol reads as an empty box here,
    // and storing that empty box further down gives the zero character again.
    EXPECT_EQ(b.Symbol, QString()); // the zero character shows as an empty box
    EXPECT_EQ(b.PenWidth, QStringLiteral("0,25"));
    EXPECT_EQ(b.ObjType, 0);
    // A mode box that is no whole number: nothing stored, the box before it neither.
    b.Name = QStringLiteral("Нова назва");
    // Store has to check the boxes before it writes to the layer. The name was already changed in
    // the boxes, so a Store that wrote fields as it went would leave the new name behind when the
    // mode fails. "300" is whole and is refused all the same.
    for (const char* mode : {"abc", "1.5", "", "300"}) {
        b.PenMode = QString::fromUtf8(mode);
        EXPECT_THROW(LayerSettings::Store(b, layer), VlmError) << mode;
        EXPECT_EQ(layer.Name, QStringLiteral("Будинки")) << mode;
    }
    b.PenMode = QStringLiteral("4");
    // Scale 0 has a text of its own in the box, and Store has to turn that text back into 0.
    b.ScaleMin = LayerSettings::ScaleText(0); // "без масштабирования"
    b.ViewInScale = false;
    // Longer than the layer can hold: Store cuts the 300 letters to 255 and does not throw.
    b.Name = QString(300, QLatin1Char('a'));
    b.TextRotate = QStringLiteral("12,5");
    b.ObjType = 3;
    LayerSettings::Store(b, layer);
    EXPECT_TRUE(layer.Font.TextSymbol.isNull());
    EXPECT_EQ(layer.ScaleMin, 0);
    EXPECT_FALSE(layer.ViewInScale);
    // ViewInScale was the only one of the two cleared in the boxes, and ScaleView goes off with
    // it.
    EXPECT_FALSE(layer.ScaleView);
    EXPECT_EQ(layer.Name.size(), 255);
    EXPECT_DOUBLE_EQ(layer.Font.TextRotate, 12.5);
    EXPECT_EQ(layer.PenMode, 4);
    EXPECT_EQ(layer.ObjType, 3);
    b.ObjType = 0; // no kind pressed leaves it
    b.Symbol = QStringLiteral("Ж");
    LayerSettings::Store(b, layer);
    EXPECT_EQ(layer.ObjType, 3);
    EXPECT_EQ(layer.Font.TextSymbol, QChar(0x0416));
}

TEST(LayerSettings, TableStatementAndFieldLists) {
    MapFixture f(kFindFixtures);
    MapTypes::TMapLayer layer;
    // The name is in capitals while the file on disk is houses.dbf. The statement keeps the
    // spelling of the layer, but TablePath looks for the real file without regard to case and
    // gives an empty string when there is none.
    layer.FileName = QStringLiteral("HOUSES.shp");
    EXPECT_EQ(LayerSettings::TableStatement(layer), QStringLiteral("Select *\nFrom \"HOUSES.Dbf\""));
    EXPECT_EQ(LayerSettings::TablePath(layer, f.dir.path()), f.path(QStringLiteral("houses.dbf")));
    layer.FileName = QStringLiteral("missing.shp");
    EXPECT_EQ(LayerSettings::TablePath(layer, f.dir.path()), QString());
    // Stands in for the database lookup and puts the kind it was asked for into the field name, so
    // the expected list also proves that the right kind was passed on.
    const auto db = [](int kind) { return QStringList{QStringLiteral("db%1").arg(kind)}; };
    const QStringList table{QStringLiteral("ID")};
    // Kinds 2 to 5 add the database fields after those of the table. Kinds 6 and 7 count as
    // database layers too but bring no extra fields, so the two checks below part ways there.
    for (int kind = 0; kind <= 7; ++kind) {
        layer.MapType = uint8_t(kind);
        const QStringList expected = kind >= 2 && kind <= 5
                                         ? QStringList{QStringLiteral("ID"), QStringLiteral("db%1").arg(kind)}
                                         : table;
        EXPECT_EQ(LayerSettings::FieldNames(layer, table, db), expected) << kind;
        EXPECT_EQ(LayerSettings::DatabaseLayer(layer), kind >= 2) << kind;
    }
}

TEST(LayerSettings, Previews) {
    // With 77 by 9 pixels the centre is (38, 4), the point the single-pixel checks look at.
    QImage image(77, 9, QImage::Format_RGB32);
    // The clear style fills with the group's background instead.
    LayerSettings::DrawBrushPreview(image, QStringLiteral("255"), Gdi::BS_CLEAR, QColor(1, 2, 3));
    EXPECT_EQ(image.pixelColor(38, 4), QColor(1, 2, 3));
    // Colours are passed as decimal text of a Windows colour, with red in the lowest byte. "255"
    // is therefore pure red, and the "65280" used for the lines, which is 255 * 256, is pure
    // green.
    LayerSettings::DrawBrushPreview(image, QStringLiteral("255"), Gdi::BS_SOLID, QColor(1, 2, 3));
    EXPECT_EQ(image.pixelColor(38, 4), QColor(255, 0, 0));
    // The codes 8 to 13 fill with their bitmaps, not with the colour; a code
    // above them outlines only, showing the background.
    for (int code = 8; code <= 14; ++code) {
        SCOPED_TRACE(code);
        LayerSettings::DrawBrushPreview(image, QStringLiteral("255"), uint8_t(code), QColor(1, 2, 3));
        // Gathers the distinct colours of the inner area, 50 by 7 pixels, which stays clear of the
        // outline. A bitmap fill leaves at least two of them, and an outline-only code leaves just
        // the background.
        QSet<QRgb> colours;
        for (int x = 10; x < 60; ++x)
            for (int y = 1; y < 8; ++y)
                colours.insert(image.pixel(x, y));
        if (code == 14) {
            EXPECT_EQ(colours, QSet<QRgb>{QColor(1, 2, 3).rgb()});
        } else {
            EXPECT_GT(colours.size(), 1) << "a bitmap has more than one colour";
            EXPECT_FALSE(colours.contains(QColor(255, 0, 0).rgb()) && colours.size() == 1);
        }
    }
    // 1 mm is three pixels wide about the middle row.
    LayerSettings::DrawLinePreview(image, QStringLiteral("65280"), QStringLiteral("1"), QStringLiteral("0"),
                                   1, 0);
    EXPECT_EQ(image.pixelColor(38, 4), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(38, 0), QColor(Qt::white));
    LayerSettings::DrawLinePreview(image, QStringLiteral("65280"), QStringLiteral("1"), QStringLiteral("0"),
                                   0, 0);
    EXPECT_EQ(image.pixelColor(38, 4), QColor(Qt::white)); // line type 0 draws no line
}

TEST(Legend, PaletteColours) {
    // Each case asks for colour r of N in a palette. Beside the first and last colours there are
    // two border cases: r = 0 still gives a colour, and palette -1 gives black.
    const struct {
        int palette, r, N;
        QColor colour;
    } cases[] = {
        {0, 1, 10, QColor(245, 153, 153)}, {0, 10, 10, QColor(200, 0, 0)},  {1, 1, 10, QColor(255, 244, 230)},
        {4, 10, 10, QColor(0, 100, 10)},   {9, 10, 10, QColor(40, 40, 40)}, {5, 0, 4, QColor(220, 255, 250)},
        {-1, 1, 10, QColor(0, 0, 0)},
    };
    for (const auto& c : cases) {
        // The colour comes packed with red lowest, then green, then blue. The first case, 245,
        // 153, 153, is 153 * 65536 + 153 * 256 + 245 = 10066421, and the masks and shifts below
        // take it apart again.
        const uint32_t v = LegendClasses::PaletteColour(c.palette, c.r, c.N);
        EXPECT_EQ(QColor(int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF)), c.colour)
            << c.palette << " " << c.r << "/" << c.N;
    }
}

TEST(Legend, FillsClassesFromTheField) {
    MapFixture f(kFindFixtures);
    LayerSql table(f.path(QStringLiteral("houses.dbf")));
    using namespace LegendClasses;
    Grid g = Load(MapTypes::TMapLayer());
    // Numbers 100 to 1100 in ten classes.
    Fill(g, DistinctValues(table, QStringLiteral("VAL")), 1, 10, 0, false);
    // The step is (1100 - 100) / 10 = 100, and a class holds its lower bound: 100 for the first,
    // 1000 for the tenth. The top value 1100 does not appear as a class of its own.
    EXPECT_EQ(column(g, 0), numbers({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}) << QString());
    EXPECT_EQ(g.Number(1), QString::number(LegendClasses::PaletteColour(0, 1, 10)));
    // From below: values ascending, colours reversed.
    Fill(g, DistinctValues(table, QStringLiteral("VAL")), 1, 10, 0, true);
    EXPECT_EQ(g.Value(1), QStringLiteral("100"));
    EXPECT_EQ(g.Number(1), QString::number(LegendClasses::PaletteColour(0, 10, 10)));
    EXPECT_EQ(g.Number(10), QString::number(LegendClasses::PaletteColour(0, 1, 10)));
    // Equal values: that value everywhere.
    Fill(g, DistinctValues(table, QStringLiteral("eq")), 1, 3, 0, false);
    EXPECT_EQ(column(g, 0), (QStringList{"5", "5", "5", ""}));
    // Sizes of kind 2, halves to even.
    Fill(g, DistinctValues(table, QStringLiteral("VAL")), 2, 4, -1, false);
    // The sizes agree with 10 * r / 4, which is 2.5, 5, 7.5 and 10. Halves go to the even
    // neighbour, so 2.5 becomes 2 and 7.5 becomes 8; rounding halves up would make the first size
    // 3.
    EXPECT_EQ(column(g, 1), numbers({2, 5, 8, 10}) << QString());
    // Three texts in ten rows: the later rows keep what they held.
    Grid t = Load(MapTypes::TMapLayer());
    t.Resize(10);
    for (int r = 1; r <= 10; ++r)
        t.Rows[r] = QStringList{QStringLiteral("old%1").arg(r), QString::number(r)};
    Fill(t, DistinctValues(table, QStringLiteral("KIND")), 3, 10, 6, false);
    EXPECT_EQ(t.Value(1), QStringLiteral("ліс"));
    EXPECT_EQ(t.Value(3), QStringLiteral("сад"));
    EXPECT_EQ(t.Value(4), QStringLiteral("old4"));
    EXPECT_EQ(t.Number(4), QStringLiteral("4"));
    // An empty number ends the legend. Save takes rows 1 to 5 and drops rows 7 to 10 although they
    // are still filled, hence the five classes below.
    t.Number(6).clear();
    MapTypes::TMapLayer layer;
    Save(t, 3, QStringLiteral("KIND"), layer);
    ASSERT_EQ(layer.Legend.size(), 5);
    // Legend counts from 0 and the grid from 1, so grid row 5 is Legend[4]. Loading the saved
    // layer gives the same five classes back.
    EXPECT_EQ(layer.Legend[4].Values, QStringLiteral("old5"));
    EXPECT_EQ(layer.Legend[0].ObjType, 7);
    EXPECT_EQ(layer.TypeLegend, 3);
    EXPECT_EQ(Load(layer).Count(), 5);
    // Kinds 0 and 4: an empty legend with kind and field.
    for (int kind : {0, 4}) {
        // The layer still carries the five classes of the earlier Save, so these kinds must clear
        // the legend and not just leave it alone.
        Save(t, kind, QStringLiteral("VAL"), layer);
        EXPECT_TRUE(layer.Legend.isEmpty());
        EXPECT_EQ(layer.TypeLegend, kind);
        EXPECT_EQ(layer.FieldNameLegend, QStringLiteral("VAL"));
    }
}

TEST(Legend, CountAndSamples) {
    using namespace LegendClasses;
    // Spaces are dropped before the number is read, so "1 2" means twelve. A count must be at
    // least 1: zero, however written, is refused like empty or non-numeric text.
    EXPECT_EQ(ReadCount(QStringLiteral("1 2")), 12);
    for (const char* bad : {"0", "", "десять", "00"})
        EXPECT_THROW(ReadCount(QString::fromUtf8(bad)), VlmError) << bad;
    Grid g = Load(MapTypes::TMapLayer());
    g.Resize(3);
    g.Rows[1] = QStringList{"a", "1"};
    // Row 4 is the blank row after the three classes. Resizing to the same count must wipe it
    // again and leave row 1 as it was.
    g.Rows[4] = QStringList{"b", "2"};
    g.Resize(3);
    EXPECT_EQ(g.Rows.size(), 5);
    EXPECT_EQ(g.Rows[4], (QStringList{"", ""}));
    EXPECT_EQ(g.Value(1), QStringLiteral("a"));
    // A point layer's colour sample: a filled circle about 8 pixels across.
    MapTypes::TMapLayer points;
    points.ObjType = 1;
    QImage image(65, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read, so the drawing is finished
        // by then.
        QPainter painter(&image);
        Canvas c(painter);
        DrawSample(c, 1, points, QStringLiteral("255"), 65, 10);
    }
    // The circle is centred at (32, 10) with a radius of about 4. The two white points lie 8
    // pixels above and 7 pixels left of the centre, so a circle drawn clearly too large would
    // colour them.
    EXPECT_EQ(image.pixelColor(32, 10), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(32, 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(25, 10), QColor(Qt::white));
}
