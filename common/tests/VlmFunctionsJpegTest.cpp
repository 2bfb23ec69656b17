/*
 * Converts small gradient JPEGs to BMP files on disk and checks the header bytes, size, resolution
 * and pixels that come out, with ImageMagick and Qt as independent readers. A helper writes the
 * pictures with known dimensions into temporary directories that vanish when a test ends. The
 * later tests cover a second call for the same copy, broken input, and how the name of a cached
 * copy depends on the picture.
 */
#include "common/VlmFunctionsJpeg.h"
#include "platform/VlmError.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// A picture with a gradient, saved as JPEG.
QString writeJpeg(const QString& path, int w, int h, bool grey) {
    QImage image(w, h, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y,
                                grey ? QColor(x * 255 / w, x * 255 / w, x * 255 / w)
                                     : QColor(x * 255 / w, y * 255 / h, 128));
    // EXPECT and not ASSERT, since a failing ASSERT returns without a value and so compiles only
    // in a void function.
    EXPECT_TRUE(image.save(path, "JPEG", 95)) << path.toStdString();
    return path;
}

// Gives an empty string when the program does not start or takes longer than 20 seconds, so the
// comparisons fail instead of hanging. The units are fixed so that %x is per centimetre whatever
// unit the file stores.
QString identify(const QString& file, const QString& format) {
    QProcess p;
    p.start(QStringLiteral("identify"), {QStringLiteral("-units"), QStringLiteral("PixelsPerCentimeter"),
                                         QStringLiteral("-format"), format, file});
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}
} // namespace

TEST(VlmFunctionsJpeg, CopiesAreBmpFilesNearTheDecodedPixels) {
    if (QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty())
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    QTemporaryDir dir;
    for (const bool grey : {false, true}) {
        const struct { bool grey; } k{grey};
        SCOPED_TRACE(k.grey);
        // Neither 61 nor 37 is a multiple of 8, so the JPEG has partial blocks at its edges. The
        // BMP rows need padding to four bytes too: 183 bytes become 184 in colour, 61 become 64 in
        // grey.
        const QString jpeg = writeJpeg(dir.filePath(k.grey ? "g.jpg" : "c.jpg"), 61, 37, k.grey);
        const QString bmp = dir.filePath(k.grey ? "g.bmp" : "c.bmp");
        int w = 0, h = 0;
        EXPECT_TRUE(VlmFunctions::ConvertJpegToBmp(jpeg, bmp, w, h));
        EXPECT_EQ(w, 61);
        EXPECT_EQ(h, 37);
        QFile f(bmp);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // 14 bytes of file header and 40 of info header; the offsets below count from the start of
        // the file.
        const QByteArray head = f.read(54);
        EXPECT_EQ(head.left(2), "BM");
        // BMP fields are little-endian. The casts to quint8 keep bytes above 0x7F from being
        // sign-extended: a height of -37 is stored as DB FF FF FF and reads as 0xFFDB and 0xFFFF.
        const auto u16 = [&head](int at) { return quint16(quint8(head[at]) | quint8(head[at + 1]) << 8); };
        EXPECT_EQ(u16(28), k.grey ? 8 : 24) << "bits per pixel";
        EXPECT_EQ(qint32(quint32(u16(22)) | quint32(u16(24)) << 16), -37) << "top-down";
        EXPECT_EQ(u16(38), 2834) << "pixels per metre";
        EXPECT_EQ(identify(bmp, QStringLiteral("%w %h")), QStringLiteral("61 37"));
        EXPECT_NEAR(identify(bmp, QStringLiteral("%x")).toDouble(), 28.34, 1e-6) << "per centimetre";
        EXPECT_EQ(
            identify(bmp, QStringLiteral("%[type]")).contains(QLatin1String(k.grey ? "Gray" : "TrueColor")),
            true)
            << identify(bmp, QStringLiteral("%[type]")).toStdString();
        const QImage ours(bmp), qt(jpeg);
        // ASSERT, because the loop below reads both pictures at the same coordinates.
        ASSERT_EQ(ours.size(), qt.size());
        int worst = 0;
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x) {
                const QColor a = ours.pixelColor(x, y), b = qt.pixelColor(x, y);
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
            }
        // JPEG decoders may round differently, so the largest difference in one channel may be up
        // to 3 levels.
        EXPECT_LE(worst, 3);
    }
}

TEST(VlmFunctionsJpeg, ExistingCopyIsKeptAndBadPicturesThrow) {
    QTemporaryDir dir;
    const QString jpeg = writeJpeg(dir.filePath("a.jpg"), 20, 10, false);
    const QString bmp = dir.filePath("a.bmp");
    int w = 0, h = 0;
    ASSERT_TRUE(VlmFunctions::ConvertJpegToBmp(jpeg, bmp, w, h));
    const QDateTime written = QFileInfo(bmp).lastModified();
    // Cleared so that the sizes checked below can only come from the second call.
    w = h = 0;
    EXPECT_FALSE(VlmFunctions::ConvertJpegToBmp(jpeg, bmp, w, h)) << "not converted again";
    EXPECT_EQ(w, 20) << "the size still comes from the picture";
    EXPECT_EQ(h, 10);
    EXPECT_EQ(QFileInfo(bmp).lastModified(), written);

    // Not a JPEG, and a JPEG cut short: an error naming it, no copy left.
    QFile bad(dir.filePath("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    QFile cut(dir.filePath("cut.jpg"));
    QFile whole(jpeg);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
    // These 200 bytes begin like a real JPEG, so a check of the signature alone would not reject
    // them.
    cut.write(whole.read(200));
    cut.close();
    for (const QString& name : {bad.fileName(), cut.fileName()}) {
        const QString out = name + QStringLiteral(".bmp");
        try {
            VlmFunctions::ConvertJpegToBmp(name, out, w, h);
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const VlmError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(name)) << e.what();
        }
        // A leftover file would count as an existing copy on the next call and hide the error.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    EXPECT_FALSE(VlmFunctions::GetJpegSize(bad.fileName(), w, h));
}

TEST(VlmFunctionsJpeg, CopyNameFollowsPathSizeAndTime) {
    QTemporaryDir dir, cache;
    // A null array means the variable was not set, which the end of the test tells apart from set
    // but empty.
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString jpeg = writeJpeg(dir.filePath("p.jpg"), 8, 8, false);
    const QString name = VlmFunctions::JpegCopyName(jpeg);
    EXPECT_TRUE(name.startsWith(cache.path())) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QLatin1String(".bmp")));
    EXPECT_EQ(VlmFunctions::JpegCopyName(jpeg), name);
    // P.jpg is never written, so a name must also be formed for a picture that does not exist.
    EXPECT_NE(VlmFunctions::JpegCopyName(dir.filePath("P.jpg")), name) << "case-sensitive";
    writeJpeg(jpeg, 9, 8, false);
    QFile(jpeg).setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime);
    EXPECT_NE(VlmFunctions::JpegCopyName(jpeg), name) << "a changed picture gets a new copy";
    if (oldCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", oldCache);
}
