/*
 * Builds binary symbol libraries in memory, reads them back and paints the symbols to check single
 * pixels. SymbolDef and StrokeDef describe the content, library() turns them into bytes, and
 * VlmSymbols::Parse or Load reads those bytes. Parse reports damaged data by throwing VlmError,
 * while Load returns false, shows a prompt and leaves the library empty. The drawing tests send
 * their strokes through the same bytes and Parse before Draw paints them on a white image.
 */
#include "common/VlmSymbols.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
// Writes libraries in the file's layout, counts as given (so they can lie).
struct StrokeDef {
    // In the drawing tests 0 is a polyline, 1 an ellipse, 2 a rectangle and 3 a polygon.
    quint8 kind = 3;
    quint8 pen = 0;
    quint8 brush = 0;
    // Colours use the Windows order with red in the lowest byte, so 0x0000FF is red and not blue.
    quint32 brushColor = 0xFFFFFF;
    quint32 penColor = 0;
    qint32 width = 0;
    QVector<QPoint> points;
    // -1 stands for the real number of points; another value is written as it is. A false count of
    // -1 can't be expressed this way, so the negative cases use other numbers.
    qint32 countOverride = -1;
};
struct SymbolDef {
    QByteArray name;
    quint8 kind = 1;
    // Same units as the points. With 1000 units on the 100-pixel test image, one pixel covers 10
    // units.
    qint32 width = 1000;
    qint32 height = 1000;
    QVector<StrokeDef> strokes;
    qint32 countOverride = -1;
};

// The layout is little-endian whatever the host is, so the bytes are converted before they are
// appended.
void put32(QByteArray& b, qint32 v) {
    char raw[4];
    qToLittleEndian<qint32>(v, raw);
    b.append(raw, 4);
}

QByteArray library(const QVector<SymbolDef>& symbols, qint32 countOverride = -1) {
    // The length is passed because the text contains zero bytes, at which the constructor would
    // otherwise stop. These 10 bytes and the count after them make up the 14-byte header.
    QByteArray b("GLB test\0\0", 10);
    put32(b, countOverride >= 0 || countOverride < -1 ? countOverride : qint32(symbols.size()));
    for (const SymbolDef& s : symbols) {
        // The name field has a fixed 50 bytes: longer names are cut and shorter ones padded with
        // zeros. With the kind byte and three 32-bit numbers a symbol record takes 63 bytes before
        // its strokes.
        b.append(s.name.left(50).leftJustified(50, '\0'));
        b.append(char(s.kind));
        put32(b, s.countOverride != -1 ? s.countOverride : qint32(s.strokes.size()));
        put32(b, s.width);
        put32(b, s.height);
        for (const StrokeDef& t : s.strokes) {
            b.append(char(t.kind));
            b.append(char(0));
            b.append(char(t.pen));
            b.append(char(t.brush));
            put32(b, qint32(t.brushColor));
            put32(b, qint32(t.penColor));
            put32(b, t.width);
            put32(b, t.countOverride != -1 ? t.countOverride : qint32(t.points.size()));
            // Writes the bounds 10, 20, 30 and 40; the first is read back as Left and the last as
            // Bottom. A stroke takes 36 bytes up to this point, plus 8 for each point.
            for (int i = 0; i < 4; ++i)
                put32(b, 10 * (i + 1));
            for (const QPoint& p : t.points) {
                put32(b, p.x());
                put32(b, p.y());
            }
        }
    }
    return b;
}

QVector<SymbolDef> sample() {
    SymbolDef fill;
    // Names are stored in code page 1251, one byte per letter, so reading must convert them back
    // to Unicode.
    fill.name = CodePage::toCp1251(QStringLiteral("Пашня"));
    fill.kind = 0;
    StrokeDef line;
    line.kind = 0;
    line.penColor = 0x204080;
    line.points = {{-500, 0}, {500, 0}};
    fill.strokes = {line};

    SymbolDef mark;
    mark.name = QByteArray(50, 'M'); // exactly 50 characters: no terminating zero
    mark.kind = 1;
    mark.width = 301;
    mark.height = 300;
    StrokeDef ring;
    ring.kind = 1;
    ring.points = {{-120, -120}, {120, 120}};
    StrokeDef cross;
    cross.kind = 0;
    cross.width = 15;
    cross.points = {{-120, 0}, {120, 0}, {0, 0}, {0, 120}};
    mark.strokes = {ring, cross};

    SymbolDef empty;
    empty.name = "Empty";
    empty.kind = 2;
    return {fill, mark, empty};
}

// The file is flushed and closed when f goes out of scope, so the caller can open the returned
// path at once.
QString writeFile(const TestEnv& env, const QString& name, const QByteArray& data) {
    const QString path = env.path(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}
} // namespace

TEST(VlmSymbols, SampleLibraryReadsEveryField) {
    const QByteArray data = library(sample());
    const TVlmSymbols lib = VlmSymbols::Parse(data);
    // The stored header includes the four bytes of the symbol count.
    EXPECT_EQ(lib.Header, data.left(14));
    ASSERT_EQ(lib.Count, 3);
    ASSERT_EQ(lib.Symbols.size(), 3);

    const TVlmSymbol& fill = lib.Symbols[0];
    EXPECT_EQ(fill.Name, QStringLiteral("Пашня"));
    EXPECT_EQ(VlmSymbols::KindText(fill.Kind), QStringLiteral("фон"));
    ASSERT_EQ(fill.Strokes.size(), 1);
    EXPECT_EQ(fill.Strokes[0].PenColor, 0x204080u);
    EXPECT_EQ(fill.Strokes[0].Points, QVector<QPoint>({{-500, 0}, {500, 0}}));
    EXPECT_EQ(fill.Strokes[0].Left, 10);
    EXPECT_EQ(fill.Strokes[0].Bottom, 40);

    const TVlmSymbol& mark = lib.Symbols[1];
    EXPECT_EQ(mark.Name, QString(50, 'M'));
    EXPECT_EQ(mark.Width, 301);
    ASSERT_EQ(mark.StrokeCount, 2);
    EXPECT_EQ(mark.Strokes[1].PenWidth, 15);
    EXPECT_EQ(mark.Strokes[1].PointCount, 4);

    EXPECT_EQ(lib.Symbols[2].StrokeCount, 0);
    EXPECT_EQ(VlmSymbols::KindText(lib.Symbols[2].Kind), QStringLiteral("линия"));
}

TEST(VlmSymbols, EveryTruncationIsRefusedWithTheFileName) {
    const QByteArray data = library(sample());
    // Some cuts fall exactly between records, for example at 14 bytes, right after the header. No
    // record is broken there, and just the promised count shows that data is missing.
    for (int n = 0; n < data.size(); ++n) {
        // A copy of exactly n bytes, so that a read past the end is caught by the sanitizer.
        const QByteArray part(data.constData(), n);
        try {
            VlmSymbols::Parse(part, QStringLiteral("/w/Symbols.glb"));
            ADD_FAILURE() << "a file cut at " << n << " bytes was accepted";
        } catch (const VlmError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("/w/Symbols.glb"))) << e.message().toStdString();
        }
    }
    // Bytes after the last symbol are not interpreted.
    EXPECT_EQ(VlmSymbols::Parse(data + QByteArray(7, 'x')).Symbols.size(), 3);
}

TEST(VlmSymbols, LyingCountsAreRefusedBeforeAnythingIsAllocated) {
    struct Case {
        const char* what;
        QByteArray data;
        const char* names; // the record the message names
    };
    QVector<SymbolDef> s = sample();
    QVector<SymbolDef> hugeStrokes = s;
    hugeStrokes[1].countOverride = 0x7FFFFFFF;
    QVector<SymbolDef> negativeStrokes = s;
    negativeStrokes[1].countOverride = -3;
    QVector<SymbolDef> hugePoints = s;
    // Eight bytes times 0x20000000 is 2^32, which is 0 in 32 bits. A size check in 32-bit
    // arithmetic would find that no bytes are needed and accept the count.
    hugePoints[1].strokes[1].countOverride = 0x20000000; // 8 * count overflows 32 bits
    QVector<SymbolDef> negativePoints = s;
    // This is the smallest 32-bit integer, written as a subtraction because the literal 0x80000000
    // has an unsigned type.
    negativePoints[0].strokes[0].countOverride = -1 - 0x7FFFFFFF;
    // Records are numbered from 1 in the messages, so symbols[1].strokes[1] is "символ 2, штрих
    // 2". An absurd symbol count is blamed on the list itself, but a count of 4 for three symbols
    // is noticed at the fourth record.
    const Case cases[] = {
        {"symbol count", library(s, 0x7FFFFFFF), "символы"},
        {"negative symbol count", library(s, -1 - 0x7FFFFFFF), "символы"},
        {"one symbol too many", library(s, 4), "символ 4"},
        {"stroke count", library(hugeStrokes), "символ 2: штрихи"},
        {"negative stroke count", library(negativeStrokes), "символ 2: штрихи"},
        {"point count", library(hugePoints), "символ 2, штрих 2: точки"},
        {"negative point count", library(negativePoints), "символ 1, штрих 1: точки"},
    };
    for (const Case& c : cases) {
        try {
            VlmSymbols::Parse(c.data, QStringLiteral("Symbols.glb"));
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const VlmError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.names)))
                << c.what << ": " << e.message().toStdString();
        }
    }
}

TEST(VlmSymbols, LoadReportsAMissingOrDamagedFileAndLeavesTheLibraryEmpty) {
    TestEnv env;
    ScriptedPrompt prompt;
    // Starts with a filled library, so the empty one after the failed load proves that Load
    // cleared it.
    TVlmSymbols lib = VlmSymbols::Parse(library(sample()));
    const QString missing = env.path("Symbols.glb");
    prompt.expect(QStringLiteral("Отутствует файл ") + missing +
                  QStringLiteral(" с шаблонами графических примитивов"));
    EXPECT_FALSE(VlmSymbols::Load(missing, lib));
    EXPECT_TRUE(lib.Symbols.isEmpty());

    // The header and the first symbol record end at byte 77 and its stroke needs 36 more, so a cut
    // at 100 falls inside the stroke.
    const QString damaged = writeFile(env, "Cut.glb", library(sample()).left(100));
    prompt.expect(damaged);
    EXPECT_FALSE(VlmSymbols::Load(damaged, lib));
    EXPECT_TRUE(lib.Symbols.isEmpty());

    const QString good = writeFile(env, "Symbols.glb", library(sample()));
    EXPECT_TRUE(VlmSymbols::Load(good, lib));
    EXPECT_EQ(lib.Symbols.size(), 3);
    // Together these two checks show that both failures prompted as announced and that the
    // successful load stayed silent.
    EXPECT_TRUE(prompt.unexpected().isEmpty());
    EXPECT_EQ(prompt.pending(), 0);
}

TEST(VlmSymbols, ShippedLibraryLoads) {
    ScriptedPrompt prompt;
    TVlmSymbols lib;
    ASSERT_TRUE(VlmSymbols::Load(QStringLiteral(VLM_RESOURCE_DIR "/Symbols.glb"), lib));
    // A lower bound instead of an exact count lets the shipped library grow without touching the
    // test.
    EXPECT_GT(lib.Symbols.size(), 5);
    EXPECT_TRUE(prompt.shown().isEmpty());
}

namespace {
// Format_RGB32 has no transparency, so its pixels can be compared directly with qRgb values.
QImage render(const TVlmSymbol& s, int size = 100) {
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    VlmSymbols::Draw(p, s, QRectF(0, 0, size, size));
    return img;
}

// A single pixel that is not pure white, even a faint edge, counts as drawn.
bool blank(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// Building the symbol through library() and Parse keeps the counts consistent with the stroke's
// points.
TVlmSymbol symbolOf(StrokeDef stroke, qint32 w = 1000, qint32 h = 1000) {
    SymbolDef s;
    s.name = "t";
    s.width = w;
    s.height = h;
    s.strokes = {stroke};
    return VlmSymbols::Parse(library({s})).Symbols[0];
}
} // namespace

TEST(RenderVlmSymbols, PolygonIsFilledWithYUpAndWindowsColours) {
    StrokeDef top;
    top.kind = 3;
    top.brush = 0;             // solid
    top.brushColor = 0x0000FF; // red in the Windows order
    top.penColor = 0x00FF00;
    top.pen = 5; // no pen
    // At 10 units per pixel and with the origin in the centre, this covers x from 25 to 75 and y
    // from 10 to 40 on the image. Pixel (50, 25) is inside; with Y pointing down, (50, 75) would
    // be red instead.
    top.points = {{-250, 100}, {250, 100}, {250, 400}, {-250, 400}};
    const QImage img = render(symbolOf(top));
    EXPECT_EQ(img.pixel(50, 25), qRgb(255, 0, 0)); // upper half: Y points up
    EXPECT_EQ(img.pixel(50, 75), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(10, 25), qRgb(255, 255, 255));
}

TEST(RenderVlmSymbols, KindsDrawOnlyWithTheirPointCounts) {
    struct Case {
        const char* what;
        quint8 kind;
        QVector<QPoint> points;
        bool drawn;
    };
    // An ellipse or a rectangle is given by two opposite corners, and a stroke with another number
    // of points is skipped without an error, as is an unknown kind.
    const Case cases[] = {
        {"ellipse of two points", 1, {{-200, -200}, {200, 200}}, true},
        {"ellipse of three points", 1, {{-200, -200}, {200, 200}, {0, 300}}, false},
        {"rectangle of two points", 2, {{-200, -200}, {200, 200}}, true},
        {"rectangle of one point", 2, {{-200, -200}}, false},
        {"polyline", 0, {{-400, 0}, {400, 0}}, true},
        {"unknown kind", 9, {{-200, -200}, {200, 200}}, false},
    };
    for (const Case& c : cases) {
        StrokeDef s;
        s.kind = c.kind;
        // Black fill and a wide pen make sure that whatever is painted stands out from the white
        // background.
        s.brush = 0;
        s.brushColor = 0x000000;
        s.width = 40;
        s.points = c.points;
        EXPECT_EQ(!blank(render(symbolOf(s))), c.drawn) << c.what;
    }
    // The centre of the picture is the origin of the points.
    StrokeDef dot;
    dot.kind = 2;
    dot.brushColor = 0;
    dot.points = {{-30, -30}, {30, 30}};
    EXPECT_EQ(render(symbolOf(dot)).pixel(50, 50), qRgb(0, 0, 0));
}

TEST(RenderVlmSymbols, EmptyOrSizelessSymbolsDrawNothing) {
    SymbolDef none;
    none.name = "none";
    EXPECT_TRUE(blank(render(VlmSymbols::Parse(library({none})).Symbols[0])));
    StrokeDef s;
    // The default kind is a polygon and three points are enough for it, so the blank images below
    // come from the symbol's size. A width of zero leaves no scale to compute, and a negative
    // height is treated the same way.
    s.points = {{-200, -200}, {200, -200}, {0, 200}};
    EXPECT_TRUE(blank(render(symbolOf(s, 0, 1000))));
    EXPECT_TRUE(blank(render(symbolOf(s, 1000, -5))));
}
