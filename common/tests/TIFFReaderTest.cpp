/*
 * Tests that TIFF files are drawn with the right pixels, and that files the reader cannot handle
 * end in the expected error without marking the target. Input comes from two sources: ImageMagick
 * and tiffcp write real files that are compared with a reference decoding, while a small builder
 * lays files out byte by byte so that single tags can be damaged. Drawing goes through ReadTIFF
 * onto a Canvas, which sits either on a QPainter over an image or on a VectorPicture that records
 * what was drawn. The LZW decoder is also called directly, with codes packed by hand.
 */
#include "RasterTestTools.h"
#include "common/MapFunctionsBmp.h"
#include "common/ReadTIFF.h"
#include "common/TIFFBitmap.h"
#include "common/TIFFConst.h"
#include "common/TIFFLZWCompression.h"
#include "platform/VlmError.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace RasterTest;

namespace {
// A little-endian TIFF put together by hand, so that its tags can lie.
struct HandTiff {
    struct Entry {
        // The TIFF field type: 1 is a byte, 3 a 16-bit number, 4 a 32-bit number and 5 a rational.
        quint16 type;
        // One element per value, except that a rational takes two, the numerator and then the
        // denominator.
        std::vector<quint32> values;
        std::optional<quint32> rawCount;  // a count other than the values'
        std::optional<quint32> rawOffset; // an offset other than where the values are
    };
    // The ordered map matters: TIFF wants directory entries in ascending tag order, and bytes()
    // writes them in the order it iterates.
    std::map<quint16, Entry> tags;
    QByteArray pixels; // placed right after the header
    // Written as the offset of the next directory; left unset it becomes 0, which ends the chain.
    std::optional<quint32> nextOverride;

    // Replaces the whole entry, so a rawCount or rawOffset given earlier for the same tag is lost.
    // Set those after this call.
    void set(quint16 tag, quint16 type, std::vector<quint32> values) {
        tags[tag] = Entry{type, std::move(values), {}, {}};
    }

    // Lays the file out as header, pixels, long tag values, then the directory, and works on no
    // state but its own buffer. The pixels start at byte 8, which is what plainTiff counts on when
    // it computes strip offsets.
    QByteArray bytes() const {
        // The length is given because the literal holds zero bytes, at which a plain string
        // constructor would stop. Bytes 4 to 7 are a placeholder for the directory's offset.
        QByteArray b("II*\0\0\0\0\0", 8);
        const quint32 pixelsAt = 8;
        b += pixels;
        // TIFF wants offsets to fall on even bytes, so an odd amount of pixel data gets one byte
        // of padding.
        if (b.size() % 2)
            b += '\0';
        // Values that do not fit an entry go before the directory.
        std::map<quint16, quint32> placed;
        for (const auto& [tag, e] : tags) {
            // Bytes taken by one value. A rational counts as 8 although it fills two elements, so
            // any rational that has values is stored outside its entry.
            const int size = e.type == 3 ? 2 : e.type == 5 ? 8 : e.type == 4 ? 4 : 1;
            // An entry has four bytes for its values, so two 16-bit numbers stay inside it while
            // three, such as the bits per sample of an RGB picture, are placed outside.
            if (qint64(e.values.size()) * size <= 4)
                continue;
            placed[tag] = quint32(b.size());
            for (quint32 v : e.values) {
                char raw[4];
                // Every value is a quint32 here. Writing it little-endian puts its low byte first,
                // so a type of one byte can append just the first byte of raw.
                if (size == 2)
                    qToLittleEndian<quint16>(quint16(v), raw), b.append(raw, 2);
                else
                    qToLittleEndian<quint32>(v, raw), b.append(raw, e.type == 5 ? 4 : size);
            }
        }
        const quint32 dir = quint32(b.size());
        // The directory's place is known only now that pixels and long values are written, so the
        // header is patched afterwards.
        qToLittleEndian<quint32>(dir, b.data() + 4);
        char raw[12];
        qToLittleEndian<quint16>(quint16(tags.size()), raw);
        b.append(raw, 2);
        // Each entry is 12 bytes: tag, type, count, and then either the values themselves or their
        // offset.
        for (const auto& [tag, e] : tags) {
            // Clearing the buffer keeps bytes of the previous entry out of the unused part of a
            // short value.
            std::memset(raw, 0, 12);
            qToLittleEndian<quint16>(tag, raw);
            qToLittleEndian<quint16>(e.type, raw + 2);
            // Elements are halved for rationals, because the count in the file is of pairs.
            const quint32 count = e.type == 5 ? quint32(e.values.size() / 2) : quint32(e.values.size());
            qToLittleEndian<quint32>(e.rawCount.value_or(count), raw + 4);
            // rawOffset is honoured only for values stored outside the entry; for values that fit
            // inside, it has no effect.
            if (placed.count(tag))
                qToLittleEndian<quint32>(e.rawOffset.value_or(placed.at(tag)), raw + 8);
            else if (e.type == 3)
                for (size_t i = 0; i < e.values.size(); ++i)
                    qToLittleEndian<quint16>(quint16(e.values[i]), raw + 8 + 2 * i);
            else if (e.type == 1)
                for (size_t i = 0; i < e.values.size(); ++i)
                    raw[8 + i] = char(e.values[i]);
            else
                qToLittleEndian<quint32>(e.values.empty() ? 0 : e.values[0], raw + 8);
            b.append(raw, 12);
        }
        // These are the last four bytes of the result, a fact the looping directory test uses to
        // overwrite them.
        qToLittleEndian<quint32>(nextOverride.value_or(0), raw);
        b.append(raw, 4);
        (void)pixelsAt;
        return b;
    }
};

// An 8-bit grey or 24-bit RGB picture of plain strips.
HandTiff plainTiff(int width, int height, bool rgb, int rowsPerStrip,
                   const std::function<QRgb(int, int)>& pixel) {
    HandTiff t;
    // Bytes per pixel, which equals the samples per pixel because every sample has 8 bits.
    const int bpp = rgb ? 3 : 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A grey picture takes its level from the red channel alone, so callers put the grey
            // value there.
            const QRgb c = pixel(x, y);
            if (rgb)
                t.pixels += char(qRed(c)), t.pixels += char(qGreen(c)), t.pixels += char(qBlue(c));
            else
                t.pixels += char(qRed(c));
        }
    std::vector<quint32> offsets, counts;
    // The last strip may be shorter. For 6 by 9 grey pixels with 4 rows per strip the offsets are
    // 8, 32 and 56 and the byte counts 24, 24 and 6.
    for (int s = 0; s * rowsPerStrip < height; ++s) {
        offsets.push_back(quint32(8 + s * rowsPerStrip * width * bpp));
        counts.push_back(quint32(std::min(rowsPerStrip, height - s * rowsPerStrip) * width * bpp));
    }
    t.set(256, 4, {quint32(width)});
    t.set(257, 4, {quint32(height)});
    t.set(258, 3, rgb ? std::vector<quint32>{8, 8, 8} : std::vector<quint32>{8});
    t.set(259, 3, {1});
    // Photometric 2 is RGB and 1 is grey with black as zero.
    t.set(262, 3, {rgb ? 2u : 1u});
    t.set(273, 4, offsets);
    t.set(277, 3, {quint32(bpp)});
    t.set(278, 4, {quint32(rowsPerStrip)});
    t.set(279, 4, counts);
    return t;
}

// Comparing the written length with the full size turns a short write into a failure as well.
bool writeFile(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Draws a source rectangle at its own size onto an image.
QImage drawTiff(const QString& file, const QRect& src, int rop = 2, QRgb background = qRgb(255, 255, 255)) {
    // The target is exactly as large as the source rectangle, so nothing is scaled and pixels can
    // be compared one to one. Tests expect the file's own colours back with the default raster
    // code 2.
    Target t(src.width(), src.height(), background);
    QPainter painter(&t.image);
    Canvas canvas(painter);
    // QRect's right and bottom are the last pixel inside, while DrawTIFF is given the edge after
    // it, hence the added 1.
    EXPECT_TRUE(ReadTIFF::DrawTIFF(file, canvas, src.left(), src.top(), src.right() + 1, src.bottom() + 1, 0,
                                   0, src.width(), src.height(), rop));
    return t.image;
}

// Runs f and turns a VlmError into its message, so tests can compare texts. Any other exception
// type passes through to the test framework.
QString messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

class TIFFReader : public testing::Test {
protected:
    // Each test gets its own directory, removed with the fixture, so equal file names in different
    // tests do not meet.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};
} // namespace

TEST_F(TIFFReader, DrawnAtFullSizeEqualsImageMagick) {
    // Missing tools fail the test rather than skip it, so a machine without them cannot report
    // success.
    if (!haveTool(QStringLiteral("convert")) || !haveTool(QStringLiteral("tiffcp")))
        FAIL() << "ImageMagick or libtiff's tools are not installed: scripts/setup.sh installs it";
    // The odd width makes rows of 1-bit and 4-bit pixels end inside a byte: 37 pixels of 1 bit
    // need 5 bytes, with 3 bits left over.
    const int W = 37, H = 23;
    const QString png = path(QStringLiteral("src.png"));
    ASSERT_TRUE(makeSource(png, W, H));
    const QString src = path(QStringLiteral("src8.png"));
    // Alpha is dropped and the depth set to 8 bits once, so each case starts from the same plain
    // source.
    run(QStringLiteral("convert"), {png, "-alpha", "off", "-depth", "8", src});
    struct Case {
        const char* name;
        QStringList args;       // ImageMagick's, from the source
        QString copyFrom;       // or tiffcp's, from an earlier case
        QStringList tiffcpArgs; //
        int tolerance;
    };
    // Order matters: a tiffcp case reads the file of an earlier case, named after that case with
    // its spaces turned into underscores. The 48-bit cases allow a difference of 1, since 16-bit
    // samples have to be brought down to 8 bits.
    const Case cases[] = {
        {"bilevel", {"-monochrome", "-depth", "1", "-compress", "None"}, {}, {}, 0},
        {"bilevel white is zero",
         {"-monochrome", "-depth", "1", "-define", "quantum:polarity=min-is-white", "-compress", "None"},
         {},
         {},
         0},
        {"grey 4", {"-colorspace", "Gray", "-depth", "4", "-compress", "None"}, {}, {}, 0},
        {"grey 8 LZW predictor", {"-colorspace", "Gray", "-depth", "8", "-compress", "LZW"}, {}, {}, 0},
        {"grey 8 white is zero",
         {"-colorspace", "Gray", "-depth", "8", "-define", "quantum:polarity=min-is-white", "-compress",
          "None"},
         {},
         {},
         0},
        {"palette 4", {"-colors", "16", "-type", "Palette", "-depth", "4", "-compress", "None"}, {}, {}, 0},
        {"palette 8 LZW",
         {"-colors", "200", "-type", "Palette", "-depth", "8", "-compress", "LZW"},
         {},
         {},
         0},
        {"rgb 24 strips",
         {"-type", "TrueColor", "-depth", "8", "-compress", "None", "-define", "tiff:rows-per-strip=5"},
         {},
         {},
         0},
        {"rgb 24 LZW no predictor",
         {"-type", "TrueColor", "-depth", "8", "-compress", "LZW", "-define", "tiff:predictor=1", "-define",
          "tiff:rows-per-strip=5"},
         {},
         {},
         0},
        {"rgb 24 LZW predictor",
         {"-type", "TrueColor", "-depth", "8", "-compress", "LZW", "-define", "tiff:predictor=2"},
         {},
         {},
         0},
        {"rgb 48", {"-type", "TrueColor", "-depth", "16", "-compress", "None"}, {}, {}, 1},
        {"rgb 48 LZW predictor strips",
         {"-type", "TrueColor", "-depth", "16", "-compress", "LZW", "-define", "tiff:predictor=2", "-define",
          "tiff:rows-per-strip=7"},
         {},
         {},
         1},
        {"tiffcp rgb 24 LZW predictor", {}, "rgb_24_strips", {"-c", "lzw:2", "-r", "3"}, 0},
        {"tiffcp palette 4 LZW", {}, "palette_4", {"-c", "lzw", "-r", "6"}, 0},
        {"tiffcp grey 8 LZW", {}, "grey_8_white_is_zero", {"-c", "lzw", "-r", "2"}, 0},
        {"tiffcp rgb 48 one row strips", {}, "rgb_48", {"-c", "none", "-r", "1"}, 1},
        {"tiffcp rgb 48 LZW", {}, "rgb_48", {"-c", "lzw:2", "-r", "4"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name).replace(' ', '_');
        const QString file = path(name + QStringLiteral(".tif"));
        QString err;
        // An empty copyFrom selects ImageMagick; otherwise tiffcp rewrites the earlier file with
        // another compression or strip height.
        if (c.copyFrom.isEmpty())
            run(QStringLiteral("convert"), QStringList{src} + c.args + QStringList{"TIFF:" + file}, &err);
        else
            run(QStringLiteral("tiffcp"), c.tiffcpArgs + QStringList{path(c.copyFrom + ".tif"), file}, &err);
        ASSERT_TRUE(QFile::exists(file)) << err.toStdString();
        // The reference is decoded from the same TIFF and not from the PNG, so colours lost by
        // reducing to a palette or to black and white do not count as differences.
        const QByteArray reference = referenceRgb(file);
        int w = 0, h = 0;
        EXPECT_TRUE(ReadTIFF::GetTIFFSize(file, w, h));
        EXPECT_EQ(w, W);
        EXPECT_EQ(h, H);
        EXPECT_LE(maxDifference(drawTiff(file, QRect(0, 0, W, H)), reference), c.tolerance);
        // A part that starts inside a byte of packed pixels.
        const QRect part(5, 4, 25, 16);
        QByteArray cropped;
        // The reference holds 3 bytes per pixel without row padding, so row y of the part starts
        // at (y * 37 + 5) * 3 and is 75 bytes long.
        for (int y = part.top(); y <= part.bottom(); ++y)
            cropped += reference.mid((y * W + part.left()) * 3, part.width() * 3);
        EXPECT_LE(maxDifference(drawTiff(file, part), cropped), c.tolerance);
    }
}

TEST_F(TIFFReader, UnsupportedFilesEndInTheirMessages) {
    if (!haveTool(QStringLiteral("convert")) || !haveTool(QStringLiteral("tiffcp")))
        FAIL() << "ImageMagick or libtiff's tools are not installed: scripts/setup.sh installs it";
    const QString png = path(QStringLiteral("src.png"));
    ASSERT_TRUE(makeSource(png, 20, 10));
    const QString plain = path(QStringLiteral("plain.tif"));
    const QString mm = path(QStringLiteral("mm.tif"));
    const QString ccitt = path(QStringLiteral("ccitt.tif"));
    run(QStringLiteral("convert"),
        {png, "-alpha", "off", "-depth", "8", "-compress", "None", "TIFF:" + plain});
    // The -B option writes big-endian byte order.
    run(QStringLiteral("tiffcp"), {"-B", plain, mm});
    run(QStringLiteral("convert"), {png, "-type", "Bilevel", "-compress", "Group4", "TIFF:" + ccitt});
    // Makes sure tiffcp wrote more than a bare header; otherwise the message checked below could
    // come from a missing file.
    ASSERT_EQ(QFile(mm).size() > 8, true);
    VectorPicture picture;
    Canvas canvas(picture);
    EXPECT_EQ(messageOf([&] { ReadTIFF::DrawTIFF(mm, canvas, 0, 0, 20, 10, 0, 0, 20, 10, 2); }),
              TIFFConst::UnsupportedFileType());
    EXPECT_EQ(messageOf([&] { ReadTIFF::DrawTIFF(ccitt, canvas, 0, 0, 20, 10, 0, 0, 20, 10, 2); }),
              TIFFConst::UnsupportedCompression());
    // Both calls share one picture, so this shows that neither recorded anything before it threw.
    EXPECT_TRUE(picture.isEmpty());
}

TEST_F(TIFFReader, HandMadeFilesAndTheirFaults) {
    // With x up to 5 and y up to 8 the largest level is 208, so the remainder never wraps and
    // neighbouring columns differ by 40.
    auto grey = [](int x, int y) { return qRgb((x * 40 + y) % 256, 0, 0); };
    struct Case {
        const char* name;
        std::function<void(HandTiff&)> damage;
        QString message; // empty: drawn
    };
    // Each case starts from a sound grey file of 6 by 9 pixels in three strips and damages it in
    // one way. That is why dropping one byte count, or claiming one row per strip when that needs
    // nine strips, contradicts the rest.
    const Case cases[] = {
        {"sound", [](HandTiff&) {}, {}},
        {"bilevel without bits per sample",
         [](HandTiff& t) {
             // With tag 258 gone the file is read as 1 bit per pixel, and photometric 0 makes zero
             // bits white.
             t.tags.erase(258);
             t.set(262, 3, {0});
         },
         {}},
        {"looping directory chain", [](HandTiff& t) { t.nextOverride = 0; }, TIFFConst::FileStructureError()},
        {"rows per strip 0", [](HandTiff& t) { t.set(278, 4, {0}); }, TIFFConst::FileStructureError()},
        {"rows per strip twice",
         [](HandTiff& t) {
             t.set(278, 3, {2, 2});
         },
         TIFFConst::FileStructureError()},
        {"strip beyond the file", [](HandTiff& t) { t.tags[273].values[1] = 100000; },
         TIFFConst::FileStructureError()},
        {"too few strips", [](HandTiff& t) { t.set(278, 4, {1}); }, TIFFConst::FileStructureError()},
        {"strip counts disagree", [](HandTiff& t) { t.tags[279].values.pop_back(); },
         TIFFConst::FileStructureError()},
        {"no photometric", [](HandTiff& t) { t.tags.erase(262); }, TIFFConst::FileStructureError()},
        {"no strip offsets", [](HandTiff& t) { t.tags.erase(273); }, TIFFConst::FileStructureError()},
        {"tag values beyond the file", [](HandTiff& t) { t.tags[273].rawOffset = 1u << 30; },
         TIFFConst::FileReadError()},
        {"huge value count", [](HandTiff& t) { t.tags[273].rawCount = 0x7FFFFFFF; },
         TIFFConst::FileReadError()},
        {"2 bits per pixel", [](HandTiff& t) { t.set(258, 3, {2}); }, TIFFConst::UnsupportedImageFormat()},
        {"two grey samples", [](HandTiff& t) { t.set(277, 3, {2}); }, TIFFConst::UnsupportedImageFormat()},
        {"photometric 5", [](HandTiff& t) { t.set(262, 3, {5}); }, TIFFConst::UnsupportedImageFormat()},
        {"palette without its map", [](HandTiff& t) { t.set(262, 3, {3}); }, TIFFConst::FileStructureError()},
        {"compression 2", [](HandTiff& t) { t.set(259, 3, {2}); }, TIFFConst::UnsupportedCompression()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandTiff t = plainTiff(6, 9, false, 4, grey);
        c.damage(t);
        QByteArray bytes = t.bytes();
        if (QLatin1String(c.name) == QLatin1String("looping directory chain")) {
            // The directory's next offset points back at itself.
            const quint32 dir = qFromLittleEndian<quint32>(bytes.constData() + 4);
            qToLittleEndian<quint32>(dir, bytes.data() + bytes.size() - 4);
        }
        const QString file = path(QStringLiteral("hand.tif"));
        ASSERT_TRUE(writeFile(file, bytes));
        if (c.message.isEmpty()) {
            const QImage img = drawTiff(file, QRect(0, 0, 6, 9));
            // Only two cases have no message, so one that is drawn and is not the sound file must
            // be the bilevel one.
            const bool bilevel = QLatin1String(c.name) != QLatin1String("sound");
            for (int y = 0; y < 9; ++y) {
                // Bilevel, white is zero: the first pixel is the top bit of
                // the row's first byte, which is clear.
                EXPECT_EQ(qRed(img.pixel(0, y)), bilevel ? 255 : qRed(grey(0, y))) << y;
                // The other columns are compared for the grey file only; in the bilevel one they
                // show further bits of the same bytes.
                if (!bilevel) {
                    for (int x = 1; x < 6; ++x)
                        EXPECT_EQ(qRed(img.pixel(x, y)), qRed(grey(x, y))) << x << "," << y;
                }
            }
        } else {
            // An unusual background colour makes even one stray white or black pixel visible in
            // the comparison.
            Target target(6, 9, qRgb(1, 2, 3));
            QString got;
            {
                // The painter is closed at the end of this block, before the image is compared.
                QPainter painter(&target.image);
                Canvas canvas(painter);
                got = messageOf([&] { ReadTIFF::DrawTIFF(file, canvas, 0, 0, 6, 9, 0, 0, 6, 9, 2); });
            }
            EXPECT_EQ(got, c.message);
            EXPECT_EQ(target.image, Target(6, 9, qRgb(1, 2, 3)).image);
        }
    }
}

TEST_F(TIFFReader, ImagesOutsideTheListGiveNothing) {
    const HandTiff t = plainTiff(4, 4, false, 4, [](int, int) { return qRgb(9, 9, 9); });
    // QBuffer works on this array through a pointer, so the array has to outlive it.
    QByteArray bytes = t.bytes();
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TTIFFBitmap tiff;
    ASSERT_TRUE(tiff.LoadFromStream(&buffer));
    EXPECT_EQ(tiff.ImageCount(), 1);
    int w = 0, h = 0;
    // Images are numbered from 1, so with a single image both 0 and 2 lie outside the list, and 1
    // is the control at the end.
    EXPECT_FALSE(tiff.GetImageSize(0, w, h));
    EXPECT_FALSE(tiff.GetImageSize(2, w, h));
    EXPECT_TRUE(tiff.GetBitmap(0, QRect(0, 0, 4, 4), 4).isNull());
    EXPECT_TRUE(tiff.GetBitmap(2, QRect(0, 0, 4, 4), 4).isNull());
    EXPECT_FALSE(tiff.GetBitmap(1, QRect(0, 0, 4, 4), 4).isNull());
}

TEST_F(TIFFReader, RowsAreThinnedToWhatTheDestinationShows) {
    // Each row says its number: red the low byte, green the high.
    const HandTiff t = plainTiff(3, 1000, true, 64, [](int, int y) { return qRgb(y % 256, y / 256, 0); });
    QByteArray bytes = t.bytes();
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    VectorPicture picture;
    Canvas canvas(picture);
    // A thousand rows go onto 100 pixels, so the recorded image should hold every tenth row.
    ASSERT_TRUE(ReadTIFF::DrawTIFF(buffer, canvas, 0, 0, 3, 1000, 0, 0, 30, 100, 2));
    ASSERT_EQ(picture.records().size(), 1u);
    const QImage& img = picture.records().front().image;
    ASSERT_EQ(img.height(), 100);
    for (int i = 0; i < 100; ++i) {
        // Row 300, for example, is stored as red 44 and green 1, which gives 44 + 256 = 300 for i
        // = 30.
        const QRgb c = img.pixel(0, i);
        EXPECT_EQ(qRed(c) + 256 * qGreen(c), 10 * i) << i;
    }
    // A destination in 0.01 mm takes the rows of its device pixels: 265
    // units at 96 dpi are 10 pixels.
    VectorPicture himetric;
    Canvas hc(himetric);
    hc.setMapMode(Gdi::MM_HIMETRIC);
    // The height is negative because y grows upwards in this mode. 265 units are 2.65 mm, and 2.65
    // / 25.4 * 96 is about 10.02. The same buffer is drawn a second time without being rewound by
    // the test.
    ASSERT_TRUE(ReadTIFF::DrawTIFF(buffer, hc, 0, 0, 3, 1000, 0, 0, 100, -265, 2));
    EXPECT_EQ(himetric.records().front().image.height(), 10);
}

TEST(TIFFLZW, CorruptStreamsAreRefusedAndOutputStaysInside) {
    // 9-bit codes, most significant bit first.
    auto pack = [](const std::vector<int>& codes) {
        QByteArray out;
        quint32 acc = 0;
        int n = 0;
        for (int c : codes) {
            // Bits already written are still in the upper part of acc, but the mask below ignores
            // them. At most 7 bits wait here, so n never exceeds 16.
            acc = (acc << 9) | quint32(c), n += 9;
            while (n >= 8)
                out += char((acc >> (n - 8)) & 0xFF), n -= 8;
        }
        // Leftover bits go to the top of a last byte filled up with zeros. Six codes are 54 bits,
        // which gives six bytes and 6 bits in a seventh.
        if (n)
            out += char((acc << (8 - n)) & 0xFF);
        return out;
    };
    uchar out[8] = {};
    // Code 256 clears the table and 257 ends the data. After a and b, entry 258 is "ab". Code 260
    // is used before it is complete, so it stands for the previous string plus its own first
    // letter, "aba". Together a, b, ab and aba make the 7 bytes expected.
    const QByteArray good = pack({256, 'a', 'b', 258, 260, 257});
    EXPECT_EQ(
        TIFFLZWCompression::Decode(reinterpret_cast<const uchar*>(good.constData()), good.size(), out, 8), 7);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out), 7), QByteArray("ababab"
                                                                            "a")
                                                                     .left(7));
    // Output full: decoding stops at the room given.
    EXPECT_EQ(
        TIFFLZWCompression::Decode(reinterpret_cast<const uchar*>(good.constData()), good.size(), out, 3), 3);
    // Right after a clear only single bytes are known, so 300 has no entry. After one letter the
    // next free entry is 258, so 400 lies beyond even the code about to be defined.
    for (const std::vector<int>& bad : {std::vector<int>{256, 300}, std::vector<int>{256, 'a', 400}}) {
        const QByteArray b = pack(bad);
        EXPECT_THROW(
            TIFFLZWCompression::Decode(reinterpret_cast<const uchar*>(b.constData()), b.size(), out, 8),
            VlmError);
    }
}

// Draws the same file with raster codes 0 to 16 and compares every pixel with rop3, which works
// the result out from pattern, source and background.
TEST_F(TIFFReader, EachRasterOperationGivesItsGdiResult) {
    const int W = 16, H = 8;
    auto src = [](int x, int y) { return qRgb(x * 16, y * 32, (x * y * 7) % 256); };
    // Three rows per strip split 8 rows into strips of 3, 3 and 2.
    const HandTiff t = plainTiff(W, H, true, 3, src);
    const QString file = path(QStringLiteral("rop.tif"));
    ASSERT_TRUE(writeFile(file, t.bytes()));
    QImage background(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            background.setPixel(x, y, qRgb(255 - y * 30, (x * 40) % 256, 0x5A));
    const QRgb pattern = qRgb(0x33, 0xC3, 0x0F);
    for (int code = 0; code <= 16; ++code) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        // Each code starts from a fresh copy, since the operations read the destination and would
        // otherwise build on the previous result.
        QImage target = background.copy();
        {
            QPainter painter(&target);
            Canvas canvas(painter);
            // The brush supplies the pattern operand, so its colour must be the one handed to rop3
            // below.
            canvas.brush.color = QColor(pattern);
            ASSERT_TRUE(ReadTIFF::DrawTIFF(file, canvas, 0, 0, W, H, 0, 0, W, H, code));
        }
        const quint32 op = MapFunctions::RasterOpFromCode(code);
        int wrong = 0;
        // Differences are counted and checked once, so a broken operation gives one failure and
        // not up to 128. The mask leaves the alpha byte out.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if ((target.pixel(x, y) & 0xFFFFFF) !=
                    (rop3(op, pattern, src(x, y), background.pixel(x, y)) & 0xFFFFFF))
                    ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}
