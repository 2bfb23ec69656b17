/*
 * Checks how BMP files are measured and drawn, against ImageMagick's output, against pixels the
 * tests compute themselves and against raster operations worked out pixel by pixel. The tests
 * write their files into the fixture's temporary directory and draw them through a Canvas. Where
 * the result matters, the canvas paints on an image whose pixels are compared; where the reading
 * of rows matters, it records on a VectorPicture and the heights of the recorded images are
 * examined. Unusable files are held to two distinct outcomes, a false result or a VlmError, with
 * the target left as it was.
 */
#include "RasterTestTools.h"
#include "common/MapFunctionsBmp.h"
#include "common/VlmFunctionsBmp.h"
#include "platform/VlmError.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <vector>

using namespace RasterTest;

namespace {
// The caller keeps both bytes inside the array. Writing through data() detaches a shared array, so
// patching a copy leaves its source alone.
void put16(QByteArray& b, int at, quint16 v) {
    qToLittleEndian<quint16>(v, b.data() + at);
}
void put32(QByteArray& b, int at, quint32 v) {
    qToLittleEndian<quint32>(v, b.data() + at);
}

// A 24-bit BMP of the image, bottom row first unless topDown.
QByteArray bmp24(const QImage& img, bool topDown = false) {
    const int w = img.width(), h = img.height();
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (120 + 31) /
    // 32 * 4 gives 16.
    const int stride = (w * 24 + 31) / 32 * 4;
    // The 54 bytes are a 14-byte file header and a 40-byte info header. Filling with zeros also
    // sets the padding and the fields not written below, among them the compression field, where 0
    // means plain rows.
    QByteArray b(54 + stride * h, '\0');
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, quint32(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, quint32(w));
    // A negative height is the format's mark for rows stored from the top down.
    put32(b, 22, quint32(topDown ? -h : h));
    put16(b, 26, 1);
    put16(b, 28, 24);
    for (int y = 0; y < h; ++y) {
        // With three rows stored bottom first, picture row 0 goes to file row 2 and picture row 2
        // to file row 0.
        const int fileRow = topDown ? y : h - 1 - y;
        char* row = b.data() + 54 + fileRow * stride;
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y);
            row[3 * x] = char(qBlue(c)), row[3 * x + 1] = char(qGreen(c)), row[3 * x + 2] = char(qRed(c));
        }
    }
    return b;
}

// The same picture stored top row first: rows reversed, height negated.
QByteArray toTopDown(const QByteArray& bottomUp) {
    QByteArray b = bottomUp;
    // The offset comes from the file because a palette or a longer header moves the rows away from
    // byte 54.
    const quint32 offset = qFromLittleEndian<quint32>(b.constData() + 10);
    const qint32 w = qFromLittleEndian<qint32>(b.constData() + 18);
    const qint32 h = qFromLittleEndian<qint32>(b.constData() + 22);
    const int bits = qFromLittleEndian<quint16>(b.constData() + 28);
    const int stride = (w * bits + 31) / 32 * 4;
    // Expects a bottom-up file, that is a positive height. Whole padded rows are moved, so the bit
    // depth matters only for the stride: 37 pixels of 1 bit take 8 bytes.
    for (int r = 0; r < h; ++r)
        std::memcpy(b.data() + offset + r * stride, bottomUp.constData() + offset + (h - 1 - r) * stride,
                    stride);
    put32(b, 22, quint32(-h));
    return b;
}

bool writeFile(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows of a picture in distinct colours: row y is (y, 255 - y % 256, x).
QImage rowsPicture(int w, int h) {
    // Red repeats after 256 rows, so it identifies a row only in pictures up to that height.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(y % 256, 255 - y % 256, (x * 17) % 256));
    return img;
}

// Draws the whole file at full size onto an image.
QImage drawFull(const QString& file, int w, int h, int rop = 2, QRgb background = qRgb(255, 255, 255),
                bool* result = nullptr) {
    Target t(w, h, background);
    QPainter painter(&t.image);
    Canvas canvas(painter);
    // Four zeros as the source rectangle ask for the whole picture. If the call throws, *result
    // keeps the value the caller gave it.
    const bool ok = MapFunctions::DrawBmpFile(file, canvas, 0, 0, 0, 0, 0, 0, w, h, rop);
    if (result)
        *result = ok;
    return t.image;
}

// The bands a draw makes: their source heights, recorded on a picture.
std::vector<int> bandHeights(const QString& file, int srcTop, int srcBottom, int dstTop, int dstBottom,
                             int mapMode = Gdi::MM_TEXT) {
    VectorPicture picture;
    Canvas canvas(picture);
    canvas.setMapMode(mapMode);
    EXPECT_TRUE(
        MapFunctions::DrawBmpFile(file, canvas, 0, srcTop, 0, srcBottom, 0, dstTop, 50, dstBottom, 2));
    std::vector<int> heights;
    // A record's image holds just the rows read for its band, so its height tells how many were
    // read and the number of entries tells how many bands were drawn.
    for (const PictureRecord& r : picture.records())
        heights.push_back(r.image.height());
    return heights;
}

// Each test gets a fixture of its own and with it a fresh directory, which is deleted together
// with its files when the test ends.
class BmpRaster : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};
} // namespace

TEST_F(BmpRaster, DrawnAtFullSizeEqualsImageMagick) {
    if (!haveTool(QStringLiteral("convert")))
        FAIL() << "ImageMagick is not installed: scripts/setup.sh installs it";
    // A width of 37 leaves padding at the end of a row at every depth below 32 bits, so a wrong
    // stride shows up as slanted rows.
    const int W = 37, H = 23;
    const QString src = path(QStringLiteral("src.png"));
    ASSERT_TRUE(makeSource(src, W, H));
    struct Case {
        const char* name;
        QStringList args;
        QString format; // ImageMagick's writer
        int bits;
    };
    const Case cases[] = {
        {"1-bit", {"-monochrome"}, "BMP3", 1},
        {"4-bit palette", {"-colors", "16", "-type", "Palette"}, "BMP3", 4},
        {"8-bit palette", {"-colors", "200", "-type", "Palette", "-compress", "None"}, "BMP3", 8},
        {"8-bit grey",
         {"-colorspace", "Gray", "-type", "Grayscale", "-colors", "256", "-compress", "None"},
         "BMP3",
         8},
        {"24-bit", {"-type", "TrueColor"}, "BMP3", 24},
        {"24-bit, long header", {"-type", "TrueColor"}, "BMP", 24},
        {"16-bit bit fields", {"-define", "bmp:subtype=RGB565"}, "BMP", 16},
        {"32-bit bit fields", {"-alpha", "set", "-channel", "A", "-evaluate", "set", "50%"}, "BMP", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file =
            path(QStringLiteral("%1.bmp").arg(QString::fromLatin1(c.name).replace(' ', '_')));
        run(QStringLiteral("convert"), QStringList{src} + c.args + QStringList{c.format + ':' + file});
        const QByteArray bytes = readFile(file);
        // The size is checked before the header fields are read; a conversion that produced no
        // file gives an empty array and stops here.
        ASSERT_GT(bytes.size(), 54);
        // Confirms that the converter really wrote the depth this case is meant to cover.
        ASSERT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), c.bits);
        // The reference is taken from the converted file and not from the source picture, so
        // colours lost to a palette do not count as differences and the tolerance can be zero.
        const QByteArray reference = referenceRgb(file);
        int w = 0, h = 0;
        EXPECT_TRUE(MapFunctions::GetBmpFileSize(file, w, h));
        EXPECT_EQ(w, W);
        EXPECT_EQ(h, H);
        bool ok = false;
        EXPECT_EQ(maxDifference(drawFull(file, W, H, 2, qRgb(255, 255, 255), &ok), reference), 0);
        EXPECT_TRUE(ok);
        // The same rows stored top row first are drawn the same way up.
        const QString topDown = file + QStringLiteral(".td.bmp");
        ASSERT_TRUE(writeFile(topDown, toTopDown(bytes)));
        EXPECT_TRUE(VlmFunctions::GetBmpFileSize(topDown, w, h));
        // The height is stored as -23 here but has to be reported as 23.
        EXPECT_EQ(h, H);
        EXPECT_EQ(maxDifference(drawFull(topDown, W, H), reference), 0);
    }
}

TEST_F(BmpRaster, RunLengthEncodedGivesFalseAndDrawsNothing) {
    if (!haveTool(QStringLiteral("convert")))
        FAIL() << "ImageMagick is not installed: scripts/setup.sh installs it";
    const QString src = path(QStringLiteral("src.png"));
    ASSERT_TRUE(makeSource(src, 37, 23));
    const QString file = path(QStringLiteral("rle.bmp"));
    run(QStringLiteral("convert"),
        {src, "-colors", "200", "-type", "Palette", "-compress", "RLE", "BMP3:" + file});
    // Makes sure the file really is compressed; plain rows would be drawn and the test would then
    // fail for a misleading reason.
    ASSERT_EQ(qFromLittleEndian<quint32>(readFile(file).constData() + 30), 1u); // RLE8
    // Starts as true so that the false expected below must come from the call.
    bool ok = true;
    // An unusual background colour reveals a stray fill with white or black.
    const QImage drawn = drawFull(file, 37, 23, 2, qRgb(1, 2, 3), &ok);
    EXPECT_FALSE(ok);
    Target untouched(37, 23, qRgb(1, 2, 3));
    EXPECT_EQ(drawn, untouched.image);
}

TEST_F(BmpRaster, RowsAreThinnedToWhatTheDestinationShows) {
    const QString tall = path(QStringLiteral("tall.bmp"));
    ASSERT_TRUE(writeFile(tall, bmp24(rowsPicture(5, 1000))));
    // 100 rows over 1,000: bands of 100 rows, ten of them read from each.
    const std::vector<int> tenth = bandHeights(tall, 0, 1000, 0, 100);
    EXPECT_EQ(tenth, std::vector<int>(10, 10));
    // A source four times taller: bands of 16 rows reading 4.
    const std::vector<int> four = bandHeights(tall, 0, 64, 0, 16);
    EXPECT_EQ(four, std::vector<int>(4, 4));
    // The same height: bands of one row, every row read.
    const std::vector<int> same = bandHeights(tall, 100, 130, 0, 30);
    EXPECT_EQ(same, std::vector<int>(30, 1));
    // The rows a destination can show are its device pixels, also in
    // 0.01 mm: 265 units at 96 dpi are 10 pixels.
    const std::vector<int> himetric = bandHeights(tall, 0, 100, 0, -265, Gdi::MM_HIMETRIC);
    EXPECT_EQ(himetric, std::vector<int>(1, 10));
}

TEST_F(BmpRaster, ThinnedRowsAreTheRightOnesAndUpright) {
    // 200 rows stay below the 256 at which red repeats, so a pixel's red value is the number of
    // its source row.
    const QImage img = rowsPicture(8, 200);
    const QString file = path(QStringLiteral("rows.bmp"));
    const QString td = path(QStringLiteral("rows-td.bmp"));
    ASSERT_TRUE(writeFile(file, bmp24(img)));
    ASSERT_TRUE(writeFile(td, bmp24(img, true)));
    for (const QString& f : {file, td}) {
        Target t(8, 20);
        {
            QPainter painter(&t.image);
            Canvas canvas(painter);
            ASSERT_TRUE(MapFunctions::DrawBmpFile(f, canvas, 0, 0, 0, 0, 0, 0, 8, 20, 2));
        }
        // Each output row shows a source row of its own tenth of the picture.
        for (int y = 0; y < 20; ++y) {
            // Output row 3 may show any source row from 30 to 39. A picture drawn upside down
            // would put a row near 199 at the top and fail at once.
            const int row = qRed(t.image.pixel(0, y));
            EXPECT_GE(row, y * 10) << y;
            EXPECT_LT(row, y * 10 + 10) << y;
        }
    }
    // In 0.01 mm with y up the top of the picture stays on top.
    VectorPicture picture;
    Canvas canvas(picture);
    canvas.setMapMode(Gdi::MM_HIMETRIC);
    // 2540 units are one inch, 96 pixels at 96 dpi, so each pixel row covers about two source
    // rows: pixel row 1 lies near source row 3 and the last but one near row 196. The limits of 20
    // and 180 leave room for the choice of rows.
    ASSERT_TRUE(MapFunctions::DrawBmpFile(file, canvas, 0, 0, 0, 0, 0, 0, 2540, -2540, 2));
    picture.setSize(2540, 2540);
    const QImage shown = picture.toImage(96);
    EXPECT_LT(qRed(shown.pixel(4, 1)), 20);
    EXPECT_GT(qRed(shown.pixel(4, shown.height() - 2)), 180);
}

TEST_F(BmpRaster, PartOfThePictureAndEmptyRectangles) {
    const QImage img = rowsPicture(40, 30);
    const QString file = path(QStringLiteral("part.bmp"));
    ASSERT_TRUE(writeFile(file, bmp24(img)));
    Target t(10, 5);
    {
        QPainter painter(&t.image);
        Canvas canvas(painter);
        // The source spans columns 13 to 22 and rows 7 to 11, right and bottom excluded. That is
        // exactly the 10 by 5 destination, so nothing is scaled and pixels can be compared one to
        // one.
        ASSERT_TRUE(MapFunctions::DrawBmpFile(file, canvas, 13, 7, 23, 12, 0, 0, 10, 5, 2));
        // An empty destination or source draws nothing and succeeds.
        EXPECT_TRUE(VlmFunctions::DrawBmpFile(file, canvas, 0, 0, 0, 0, 0, 3, 10, 3));
        // Runs after the real draw on the same canvas, so the comparison below also proves that
        // the empty calls left its pixels alone.
        EXPECT_TRUE(MapFunctions::DrawBmpFile(file, canvas, 0, 4, 0, 4, 0, 0, 10, 5, 2));
    }
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(t.image.pixel(x, y), img.pixel(13 + x, 7 + y)) << x << "," << y;
}

TEST_F(BmpRaster, EachRasterOperationGivesItsGdiResult) {
    const int W = 16, H = 8;
    QImage src(W, H, QImage::Format_RGB32);
    QImage background(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            src.setPixel(x, y, qRgb(x * 16, y * 32, (x * y * 7) % 256));
            background.setPixel(x, y, qRgb(255 - y * 30, (x * 40) % 256, 0x5A));
        }
    const QString file = path(QStringLiteral("rop.bmp"));
    ASSERT_TRUE(writeFile(file, bmp24(src)));
    const QRgb pattern = qRgb(0x33, 0xC3, 0x0F);
    // The position in this table is the operation code. The 18th entry belongs to the unknown code
    // 99, which has to fall back to a plain copy.
    const quint32 expectedOps[] = {Gdi::BLACKNESS,
                                   Gdi::WHITENESS,
                                   Gdi::SRCCOPY,
                                   Gdi::SRCCOPY,
                                   Gdi::SRCCOPY,
                                   Gdi::SRCPAINT,
                                   Gdi::SRCAND,
                                   Gdi::SRCINVERT,
                                   Gdi::SRCERASE,
                                   Gdi::NOTSRCCOPY,
                                   Gdi::NOTSRCERASE,
                                   MapFunctions::MERGECOPY,
                                   Gdi::MERGEPAINT,
                                   MapFunctions::PATCOPY,
                                   MapFunctions::PATPAINT,
                                   MapFunctions::PATINVERT,
                                   Gdi::DSTINVERT,
                                   Gdi::SRCCOPY};
    for (int code = 0; code <= 17; ++code) {
        const int rc = code == 17 ? 99 : code;
        SCOPED_TRACE(testing::Message() << "code " << rc);
        EXPECT_EQ(MapFunctions::RasterOpFromCode(rc), expectedOps[code]);
        // Many operations combine with what is already there, so each code starts from an
        // untouched background.
        QImage target = background.copy();
        {
            QPainter painter(&target);
            Canvas canvas(painter);
            // The brush colour supplies the pattern operand of the operations that use one.
            canvas.brush.color = QColor(pattern);
            ASSERT_TRUE(MapFunctions::DrawBmpFile(file, canvas, 0, 0, 0, 0, 0, 0, W, H, rc));
        }
        int wrong = 0;
        // At x = 1, y = 0 the source is (16, 0, 0) and the background (255, 40, 90), so SRCAND
        // must give (16, 0, 0) and SRCINVERT (239, 40, 90). The mask drops the top byte, which
        // carries no colour. Mismatches are counted so that one bad operation gives one failure
        // instead of up to 128.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if ((target.pixel(x, y) & 0xFFFFFF) !=
                    (rop3(expectedOps[code], pattern, src.pixel(x, y), background.pixel(x, y)) & 0xFFFFFF))
                    ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(BmpRaster, DamagedFilesEndInFalseOrAFileError) {
    // Rows of 9 pixels take 28 bytes, so the file has 54 + 12 * 28 = 390 bytes; the offsets and
    // cuts below relate to that size.
    const QByteArray good = bmp24(rowsPicture(9, 12));
    struct Case {
        const char* name;
        QByteArray bytes;
        int outcome; // 0 false, 1 file error
    };
    QByteArray notBm = good;
    notBm[0] = 'X';
    QByteArray offsetPastEnd = good;
    put32(offsetPastEnd, 10, quint32(good.size()));
    QByteArray offsetInHeader = good;
    put32(offsetInHeader, 10, 14);
    QByteArray hugeWidth = good;
    put32(hugeWidth, 18, 0x7FFFFFFF);
    QByteArray hugeHeight = good;
    put32(hugeHeight, 22, 0x7FFFFFFF);
    QByteArray hugeBoth = hugeWidth;
    put32(hugeBoth, 22, 0x7FFFFFFF);
    QByteArray minHeight = good;
    // Read as signed this is -2147483648, whose positive counterpart does not fit in 32 bits, so
    // it tests how the sign of the height is removed.
    put32(minHeight, 22, 0x80000000);
    QByteArray badBits = good;
    put16(badBits, 28, 7);
    QByteArray tinyHeader = good;
    put32(tinyHeader, 14, 12);
    // False is expected where the header or the rows offset is unusable, an error where the header
    // is accepted but announces more rows than the file holds.
    const Case cases[] = {
        {"empty", QByteArray(), 0},
        {"not BM", notBm, 0},
        {"rows offset at the end", offsetPastEnd, 0},
        {"rows offset inside the file header", offsetInHeader, 0},
        {"rows offset beyond a short file", good.left(30), 0},
        {"rows cut short", good.left(good.size() - 10), 1},
        {"huge width", hugeWidth, 1},
        {"huge height", hugeHeight, 1},
        {"huge width and height", hugeBoth, 1},
        {"most negative height", minHeight, 1},
        {"7 bits per pixel", badBits, 0},
        {"core header", tinyHeader, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("damaged.bmp"));
        ASSERT_TRUE(writeFile(file, c.bytes));
        bool ok = true;
        if (c.outcome == 1) {
            try {
                drawFull(file, 9, 12, 2, qRgb(1, 2, 3), &ok);
                ADD_FAILURE() << "no error";
            } catch (const VlmError& e) {
                // The error has to name the file.
                EXPECT_TRUE(e.message().contains(file));
            }
        } else {
            const QImage drawn = drawFull(file, 9, 12, 2, qRgb(1, 2, 3), &ok);
            EXPECT_FALSE(ok);
            EXPECT_EQ(drawn, Target(9, 12, qRgb(1, 2, 3)).image);
        }
    }
    // Truncated rows fail before anything is drawn.
    const QString cut = path(QStringLiteral("cut.bmp"));
    // Leaves 350 bytes, ten whole rows and part of the eleventh. Rows that could be read do exist,
    // so an untouched target shows that the shortage is noticed before the first band is painted.
    ASSERT_TRUE(writeFile(cut, good.left(good.size() - 40)));
    Target t(9, 12, qRgb(1, 2, 3));
    {
        QPainter painter(&t.image);
        Canvas canvas(painter);
        EXPECT_THROW(MapFunctions::DrawBmpFile(cut, canvas, 0, 0, 0, 0, 0, 0, 9, 12, 2), VlmError);
    }
    EXPECT_EQ(t.image, Target(9, 12, qRgb(1, 2, 3)).image);
    int w = 0, h = 0;
    // A missing file is an error, unlike an empty one, which gives false.
    EXPECT_THROW(MapFunctions::GetBmpFileSize(path(QStringLiteral("missing.bmp")), w, h), VlmError);
    EXPECT_THROW(drawFull(path(QStringLiteral("missing.bmp")), 9, 12), VlmError);
}
