// Golden pictures of composed parcels: the display list as text, for exact
// values, and its replay as PNG, compared with ImageMagick. Change the
// goldens only by this command, run from the build folder after a deliberate
// change of the drawing, and look at the new images before committing them:
//   VLM_UPDATE_GOLDEN=1 drawing/vlm_drawing_tests --gtest_filter='RenderParcelPicture.*'
#include "drawing/tests/PictureFixture.h"
#include "platform/picture/PictureText.h"

#include <QDir>
#include <QFontInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
// The name carries its own extension, so one picture's text, image and label index sit side by
// side under the same base name.
QString golden(const QString& name) {
    return QStringLiteral(VLM_TEST_DATA "/golden/") + name;
}

// Read afresh at each call; unset or non-numeric values count as 0 and leave the helpers
// comparing.
bool updating() {
    return qEnvironmentVariableIntValue("VLM_UPDATE_GOLDEN") == 1;
}

// Compares the whole text with no tolerance, so a changed coordinate, colour or order of drawing
// fails here even where the pixel comparison would let it pass.
void expectDump(const QString& name, const QString& dump) {
    const QString path = golden(name + QStringLiteral(".txt"));
    if (updating()) {
        // The first golden may be written before its folder exists, and QFile does not create
        // folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dump.toUtf8());
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no golden " << path.toStdString();
    // As std::string, gtest can show a multi-line mismatch as a line-by-line difference.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).toStdString(), dump.toStdString()) << name.toStdString();
}

// At most `allowed` pixels may differ by more than a quarter of the range.
void expectPng(const QString& name, const QImage& image, const char* output = "png", double allowed = 20) {
    const QString path = golden(name + QStringLiteral(".png"));
    if (updating()) {
        // The SVG rendering shares the golden of the replay and must not overwrite it.
        if (QLatin1String(output) != QLatin1String("png"))
            return;
        ASSERT_TRUE(image.save(path));
        return;
    }
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("compare")).isEmpty())
        << "ImageMagick's compare is needed (scripts/setup.sh installs it)";
    QDir().mkpath(QStringLiteral("render-diffs"));
    const QString base = QDir::current().absoluteFilePath(QStringLiteral("render-diffs/") + name +
                                                          QLatin1Char('-') + QLatin1String(output));
    const QString actual = base + QStringLiteral("-actual.png");
    ASSERT_TRUE(image.save(actual));
    QProcess cmp;
    cmp.start(QStringLiteral("compare"),
              {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
               QStringLiteral("25%"), path, actual, base + QStringLiteral("-diff.png")});
    ASSERT_TRUE(cmp.waitForFinished(60000));
    const QString differing = QString::fromUtf8(cmp.readAllStandardError()).trimmed();
    // Just the first field is the pixel count; some releases of compare add a normalised figure
    // after it.
    EXPECT_LE(differing.section(QLatin1Char(' '), 0, 0).toDouble(), allowed)
        << name.toStdString() << ": " << differing.toStdString() << " pixels differ; see "
        << base.toStdString() << "-diff.png";
    // All fixtures run in one test, so after one has failed the images of the later ones are kept
    // as well.
    if (!::testing::Test::HasFailure()) {
        QFile::remove(actual);
        QFile::remove(base + QStringLiteral("-diff.png"));
    }
}

// The label index byte for byte, and read back by an independent script
// (Python's struct module and cp1251 codec) to the same records.
void expectIndex(const QString& name) {
    // The path does not depend on the fixture, so this has to run after the fixture's own recalc
    // and before the next one.
    QFile f(LabelIndex::FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString path = golden(name + QStringLiteral(".lbl"));
    if (updating()) {
        QFile g(path);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(bytes);
        return;
    }
    QFile g(path);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << "no golden " << path.toStdString();
    // Compared inside EXPECT_TRUE so that a mismatch does not print the binary bytes.
    EXPECT_TRUE(g.readAll() == bytes) << name.toStdString() << ": the label index differs";

    QProcess script;
    script.start(QStringLiteral("python3"),
                 {QStringLiteral(VLM_TEST_DATA "/decode_labels.py"), f.fileName()});
    ASSERT_TRUE(script.waitForFinished(30000)) << "python3 is needed";
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(script.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The script must print one line for each record; the empty piece after the last newline has
    // been dropped by the split. This check also keeps the slices below within the data.
    ASSERT_EQ(lines.size(), bytes.size() / LabelIndex::RecordSize);
    for (int k = 0; k < lines.size(); ++k) {
        const TLabelRecord r =
            LabelIndex::Decode(bytes.mid(k * LabelIndex::RecordSize, LabelIndex::RecordSize));
        // A label containing the separator would give more than 12 fields and stop here. Six
        // fields are compared with Decode; the rest count towards the total, and their bytes are
        // covered by the golden.
        const QStringList fields = lines[k].split(QLatin1Char('|'));
        ASSERT_EQ(fields.size(), 12) << lines[k].toStdString();
        EXPECT_EQ(fields[0].toInt(), r.Kind) << k;
        EXPECT_EQ(fields[1].toInt(), r.OwnerKey) << k;
        EXPECT_EQ(fields[4].toInt(), r.VertexKey) << k;
        EXPECT_EQ(fields[5].toInt(), r.FontSize) << k;
        EXPECT_EQ(fields[10], r.Text) << k;
        EXPECT_EQ(fields[11], r.FontName) << k;
    }
}

// The name is both the base of the golden files and the trace shown on failure, so renaming a
// fixture needs new goldens. The build function gets a composition whose parcel exists, and adds
// rows and switches before recalc.
struct Fixture {
    const char* name;
    std::function<void(Composition&)> build;
};

const Fixture kFixtures[] = {
    {"square",
     [](Composition& c) { c.t.addBoundary(c.t.addContour(c.parcel), SquareRing(5400000, 1300000, 20)); }},
    {"two_contours_with_captions",
     [](Composition& c) {
         c.t.addBoundary(c.t.addContour(c.parcel, 1), SquareRing(5400000, 1300000, 20));
         c.t.addBoundary(c.t.addContour(c.parcel, 2), SquareRing(5400030, 1300010, 10, true, 5));
         // There is no Where clause, so each Object row in the fixture's database gets the flag.
         c.t.exec(QStringLiteral("UPDATE \"Object\" SET \"Area_Show\" = ?"), {true});
         c.t.host.CheckBox8 = true;
     }},
    {"ring_with_hole",
     [](Composition& c) {
         // The hole is appended to the outer ring's points and stored as one contour. The outer
         // square of 30 encloses 900 and the inner one of 10 takes up 100 of it.
         std::vector<DrawPoint> ring = SquareRing(5400000, 1300000, 30);
         const std::vector<DrawPoint> hole = SquareRing(5400010, 1300010, 10, true, 6);
         ring.insert(ring.end(), hole.begin(), hole.end());
         c.t.addBoundary(c.t.addContour(c.parcel), ring);
     }},
    {"adjacency_bands",
     [](Composition& c) {
         // The returned keys are in ring order. One vector hangs on the first point and two on the
         // third, so the case also covers two vectors leaving the same point.
         const std::vector<int> p =
             c.t.addBoundary(c.t.addContour(c.parcel), SquareRing(5400000, 1300000, 30));
         c.vector(p[0], QStringLiteral("А"), 45);
         c.vector(p[2], QStringLiteral("Б"), 45);
         c.vector(p[2], QStringLiteral("В"), 90);
         c.t.host.CheckBox11 = true;
         c.t.host.CheckBox8 = true;
     }},
    {"turned_every_annotation",
     [](Composition& c) {
         c.t.addBoundary(c.t.addContour(c.parcel), SquareRing(5400000, 1300000, 25));
         c.t.exec(QStringLiteral("UPDATE \"Object\" SET \"Rotate\" = 30"));
         EditorHost& h = c.t.host;
         h.NShowPName = h.NShowCutIn = h.NShowDCut = h.NShowLineDCut = h.NShowLineCutIn = true;
     }},
};
} // namespace

// The SVG file drawn by librsvg's rsvg-convert (librsvg2-bin, which
// scripts/setup.sh installs) on white, at the given pixel size.
static QImage rasterised(const QString& svgPath, int width, int height) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    EXPECT_FALSE(tool.isEmpty()) << "rsvg-convert is needed: install librsvg2-bin (scripts/setup.sh does)";
    // ASSERT cannot be used in a function that returns a value, so the exit is written out. The
    // null image then fails to save in expectPng.
    if (tool.isEmpty())
        return QImage();
    QProcess convert;
    convert.start(tool, {QStringLiteral("-w"), QString::number(width), QStringLiteral("-h"),
                         QString::number(height), QStringLiteral("-b"), QStringLiteral("white"),
                         QStringLiteral("-f"), QStringLiteral("png"), svgPath});
    EXPECT_TRUE(convert.waitForFinished(60000));
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    QImage image;
    image.loadFromData(convert.readAllStandardOutput(), "PNG");
    EXPECT_FALSE(image.isNull()) << svgPath.toStdString();
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(RenderParcelPicture, Fixtures) {
    // The font that Qt really loads must be the one the picture code resolves to. A substitute has
    // other glyph shapes and widths and would spoil the comparisons, so the test stops here,
    // before goldens are read or written.
    for (const char* face : {"Arial", "Arial Cyr"}) {
        CanvasFont f;
        f.name = QString::fromLatin1(face);
        ASSERT_EQ(QFontInfo(PictureText::referenceFont(f)).family(), PictureFonts::resolveFace(f.name))
            << face << ": install fonts-liberation2";
    }
    for (const Fixture& fx : kFixtures) {
        SCOPED_TRACE(fx.name);
        // A new database for each fixture keeps rows and editor switches from leaking into the
        // next picture.
        auto t = DrawDb::open(DbKind::SQLite);
        Composition c(*t);
        fx.build(c);
        c.recalc();
        const QString name = QString::fromLatin1(fx.name);
        expectDump(name, c.pc->Picture->dump());
        expectPng(name, c.pc->Picture->toImage(96));
        // The helpers' fatal failures end just the helper, so one run reports on all the fixtures.
        expectIndex(name);
        // The saved picture shows the same when another renderer draws it.
        expectPng(name, rasterised(PictureComposer::TmpFileName(), 400, 300), "svg",
                  1200); // edges of slanted lines and glyphs differ by a pixel
    }
    if (updating())
        GTEST_SKIP() << "goldens written to " << golden(QString()).toStdString();
}
