// A 10,000 x 10,000 BMP (8-bit grey) and the same picture as an LZW TIFF
// (8-bit grey, 16-row strips, made by tiffcp) drawn onto 1,000 rows. Prints
// the time and the growth of the peak resident memory of each draw; the
// BMP draw holds one row and one band, the TIFF draw the output bitmap and
// one strip. Exits with 1 when a draw fails.
#include "common/MapFunctionsBmp.h"
#include "common/ReadTIFF.h"
#include "platform/picture/Canvas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <sys/resource.h>

namespace {
// At 10,000 the pixel count of 100,000,000 still fits an int and the 32-bit offsets of both
// formats. It is also a multiple of 4, so the BMP rows need no padding bytes; another width may
// need them.
const int N = 10000;

// The kernel keeps this as a high-water mark, in KiB on Linux, and it never falls. A draw that
// stays below an earlier peak therefore shows a growth of 0, and the second draw shows only what
// it needs beyond the first.
long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Blocks 37 pixels wide and 53 high share one value, which wraps at 256: at (9999, 9999) it is
// (270 + 188) * 7 = 3206, stored as 134. Both writers call it, so the two files hold the same
// picture.
uchar grey(int x, int y) {
    return uchar((x / 37 + y / 53) * 7);
}

bool writeBmp(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // 14 bytes of file header, 40 of info header and 256 palette entries of 4 bytes put the first
    // pixel at 1078. Fields not set below stay zero, which for the compression field means
    // uncompressed.
    QByteArray head(54 + 1024, '\0');
    head[0] = 'B', head[1] = 'M';
    qToLittleEndian<quint32>(quint32(head.size() + N * N), head.data() + 2);
    qToLittleEndian<quint32>(quint32(head.size()), head.data() + 10);
    qToLittleEndian<quint32>(40, head.data() + 14);
    qToLittleEndian<qint32>(N, head.data() + 18);
    qToLittleEndian<qint32>(N, head.data() + 22);
    qToLittleEndian<quint16>(1, head.data() + 26);
    qToLittleEndian<quint16>(8, head.data() + 28);
    for (int i = 0; i < 256; ++i)
        head[54 + 4 * i] = head[55 + 4 * i] = head[56 + 4 * i] = char(i);
    f.write(head);
    QByteArray row(N, '\0');
    // A positive height in the header means the rows are stored bottom-up, so the last picture row
    // is written first.
    for (int r = N - 1; r >= 0; --r) {
        for (int x = 0; x < N; ++x)
            row[x] = char(grey(x, r));
        f.write(row);
    }
    return true;
}

// A plain 8-bit grey TIFF of one strip per row; tiffcp turns it into LZW.
bool writePlainTiff(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The file is laid out as header, pixels, strip offsets, strip byte counts, directory. With N
    // = 10,000 the last three start at 100,000,008, 100,040,008 and 100,080,008; the writes below
    // must keep exactly this order and size.
    const quint32 pixels = 8;
    const quint32 offsetsAt = pixels + quint32(N) * N;
    const quint32 countsAt = offsetsAt + 4 * N;
    const quint32 dirAt = countsAt + 4 * N;
    QByteArray head(8, '\0');
    head[0] = head[1] = 'I';
    qToLittleEndian<quint16>(42, head.data() + 2);
    qToLittleEndian<quint32>(dirAt, head.data() + 4);
    f.write(head);
    QByteArray row(N, '\0');
    for (int r = 0; r < N; ++r) {
        for (int x = 0; x < N; ++x)
            row[x] = char(grey(x, r));
        f.write(row);
    }
    // One buffer holds both tables: N offsets, then N byte counts. Row 1, for example, has the
    // offset 8 + 10,000 = 10,008.
    QByteArray table(8 * N, '\0');
    for (int r = 0; r < N; ++r) {
        qToLittleEndian<quint32>(pixels + quint32(r) * N, table.data() + 4 * r);
        qToLittleEndian<quint32>(N, table.data() + 4 * N + 4 * r);
    }
    f.write(table);
    struct E {
        quint16 tag, type;
        quint32 count, value;
    };
    // TIFF wants the entries in ascending tag order. Type 3 is a 16-bit and type 4 a 32-bit value;
    // the two entries with N values don't fit their 4-byte field, so they hold the position of
    // their table instead.
    const E entries[] = {{256, 4, 1, N}, {257, 4, 1, N}, {258, 3, 1, 8},
                         {259, 3, 1, 1}, {262, 3, 1, 1}, {273, 4, N, offsetsAt},
                         {277, 3, 1, 1}, {278, 4, 1, 1}, {279, 4, N, countsAt}};
    // The entry count, nine entries of 12 bytes and a final 4-byte link; the link stays zero,
    // which ends the chain of directories. A new entry changes the 9 here, in the count and in the
    // loop.
    QByteArray dir(2 + 12 * 9 + 4, '\0');
    qToLittleEndian<quint16>(9, dir.data());
    for (int i = 0; i < 9; ++i) {
        char* e = dir.data() + 2 + 12 * i;
        qToLittleEndian<quint16>(entries[i].tag, e);
        qToLittleEndian<quint16>(entries[i].type, e + 2);
        qToLittleEndian<quint32>(entries[i].count, e + 4);
        if (entries[i].type == 3 && entries[i].count == 1)
            qToLittleEndian<quint16>(quint16(entries[i].value), e + 8);
        else
            qToLittleEndian<quint32>(entries[i].value, e + 8);
    }
    f.write(dir);
    return true;
}

// Whether the picture was drawn.
template <typename Draw> bool measure(const char* name, Draw draw) {
    // Allocated and filled before the first peak is read, so that the target's own pages don't
    // count as memory of the draw.
    QImage target(1000, 1000, QImage::Format_RGB32);
    target.fill(Qt::white);
    const long before = peakKb();
    QElapsedTimer timer;
    timer.start();
    bool ok = false;
    {
        // The inner scope ends the painter before the time is read and before the image it paints
        // on goes away.
        QPainter painter(&target);
        Canvas canvas(painter);
        ok = draw(canvas);
    }
    std::printf("%-22s %s  %7.1f ms  peak memory +%ld KiB\n", name, ok ? "drawn" : "FAILED",
                double(timer.nsecsElapsed()) / 1e6, peakKb() - before);
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("big.bmp"));
    const QString plain = dir.filePath(QStringLiteral("plain.tif"));
    const QString lzw = dir.filePath(QStringLiteral("big.tif"));
    if (!writeBmp(bmp) || !writePlainTiff(plain))
        return 2;
    QProcess tiffcp;
    // LZW with horizontal differencing (predictor 2), in strips of 16 rows. When the tool can't be
    // started, the wait below returns false and the run ends with 2, apart from the 1 of a failed
    // draw.
    tiffcp.start(QStringLiteral("tiffcp"), {"-c", "lzw:2", "-r", "16", plain, lzw});
    if (!tiffcp.waitForFinished(600000) || tiffcp.exitCode() != 0) {
        std::printf("tiffcp failed: %s\n", tiffcp.readAllStandardError().constData());
        return 2;
    }
    QFile::remove(plain);
    std::printf("files: BMP %lld MB, LZW TIFF %lld MB; a 1000 x 1000 target\n", QFile(bmp).size() >> 20,
                QFile(lzw).size() >> 20);
    bool ok = measure("BMP to 1,000 rows", [&](Canvas& c) {
        return MapFunctions::DrawBmpFile(bmp, c, 0, 0, 0, 0, 0, 0, 1000, 1000, 2);
    });
    // The draw stands left of `&&`, so the TIFF is measured even when the BMP draw has failed.
    ok = measure("LZW TIFF to 1,000 rows",
                 [&](Canvas& c) { return ReadTIFF::DrawTIFF(lzw, c, 0, 0, N, N, 0, 0, 1000, 1000, 2); }) &&
         ok;
    return ok ? 0 : 1;
}
