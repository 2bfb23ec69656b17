// Decoding a compressed Digital map file of about 100 MB (its body inflating
// to well under the 512 MiB limit: objects of points whose extended values
// hardly compress) side by side with `zlib-flate -uncompress` (qpdf)
// inflating the same zlib stream; limit 2 times zlib-flate's time (medians
// of three runs). A divisor of the size as the first argument makes a quick
// run.
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"
#include "exchange/gis/Dmf.h"
#include "platform/VlmError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <random>
#include <zlib.h>

namespace {
using Bench::seconds;

// Appends four bytes, least significant first whatever the host's byte order.
void i32(QByteArray& b, qint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// The prefix counts the body only, not its own four bytes: a 10-byte body comes out as 14 bytes
// that start with the number 10.
QByteArray withLength(const QByteArray& body) {
    QByteArray b;
    i32(b, qint32(body.size()));
    return b + body;
}

QByteArray layer(qint32 kind, qint32 code, const QByteArray& name) {
    QByteArray b;
    i32(b, kind);
    i32(b, code);
    b.append(8, '\0');
    i32(b, 0xFF);
    i32(b, 2);
    i32(b, 0xFF00);
    b.append(4, '\0');
    i32(b, 10);
    // Strings go in as one length byte and then the text, so "layer" becomes 5 and five bytes; a
    // name must stay within 255 bytes to fit that count.
    b.append(char(0)).append(char(1)).append(char(0)).append(char(name.size())).append(name);
    b.append(char(5)).append("Arial");
    b.append(13, '\0').append(char(1)).append('x').append(12, '\0');
    return withLength(b);
}

// Each record already carries its own length, so lengths nest: the section's prefix covers the
// count, the fixed fields and all the prefixed records.
QByteArray section(const QList<QByteArray>& records) {
    QByteArray b;
    i32(b, qint32(records.size()));
    i32(b, 0);
    i32(b, 1);
    b.append(5, '\0');
    for (const QByteArray& r : records)
        b += r;
    return withLength(b);
}

// The plain file: `objects` objects of `points` points each.
QByteArray plainFile(int objects, int points) {
    // The explicit 32 takes the text with its closing 0x1A and leaves out the literal's
    // terminating null.
    QByteArray head("GeoSystem DMF, Version 1.10    \x1a", 32);
    head.append(14, '\0');
    // Nothing before the objects themselves repeats this count, so the loop below must append
    // exactly this many.
    i32(head, objects);
    // Pads from the 50 bytes written so far, so fields added above don't move the end of the
    // header.
    head.append(Dmf::kHeaderSize - head.size(), '\0');
    QList<QByteArray> layers;
    for (int i = 0; i < 5; ++i)
        layers << layer(0x01000001, 20 + i, "layer");
    QByteArray body = head + section(layers) + section({layer(0, 1, "p")});
    i32(body, 0);
    i32(body, 0);
    // The fixed seed gives the same bytes on every run, which keeps timings comparable.
    std::mt19937_64 random(7);
    for (int o = 0; o < objects; ++o) {
        QByteArray b(6, '\0');
        i32(b, points);
        b.append(8, '\0');
        i32(b, 24);
        b.append(28, '\0');
        i32(b, 0);
        for (int p = 0; p < points; ++p) {
            b.append(4, '\0');
            for (int k = 0; k < 3; ++k) {
                // A value between 2^20 and 2^21 with a random mantissa.
                char e[10];
                // The 80-bit format stores its leading one explicitly, so the top mantissa bit is
                // forced on; the exponent after it is biased by 16383.
                qToLittleEndian<quint64>(random() | (quint64(1) << 63), e);
                qToLittleEndian<quint16>(16383 + 20, e + 8);
                b.append(e, 10);
            }
        }
        body += withLength(b);
    }
    return body;
}

QByteArray deflate(const QByteArray& plain) {
    // n goes in as the buffer's capacity and comes back from compress2 as the length used, which
    // the resize then trims to.
    uLongf n = compressBound(uLong(plain.size()));
    QByteArray out(qsizetype(n), '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(plain.constData()),
                  uLong(plain.size()), 6) != Z_OK)
        throw VlmError(QStringLiteral("compress failed"));
    out.resize(qsizetype(n));
    return out;
}

int run(int scale) {
    QTemporaryDir dir;
    // About 26 compressed bytes a point.
    const int objects = 40000 / scale, points = 100;
    const QByteArray plain = plainFile(objects, points);
    const QByteArray stream = deflate(plain.mid(Dmf::kSignatureSize));
    QByteArray packed = plain.left(Dmf::kSignatureSize);
    // Only the signature is in packed at this point, so the flag must lie within it; the rest of
    // the header travels inside the stream.
    packed[Dmf::kCompressedFlagOffset] = 'C';
    packed += stream;
    const QString streamFile = dir.filePath(QStringLiteral("body.z"));
    {
        // The inner block closes the file, flushing it before zlib-flate opens it.
        QFile f(streamFile);
        if (!f.open(QIODevice::WriteOnly))
            throw VlmError(QStringLiteral("cannot write ") + streamFile);
        f.write(stream);
    }
    std::vector<double> ours, theirs;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        const Dmf::File f = Dmf::Read(packed);
        ours.push_back(seconds(t));
        // Checked after the time is taken, so a short read fails the run without adding to the
        // measurement.
        if (int(f.Objects.size()) != objects)
            throw VlmError(QStringLiteral("read %1 of %2 objects").arg(f.Objects.size()).arg(objects));
        // This time includes starting the process and its file reading and writing, while the
        // decoder above works from memory.
        t.start();
        QProcess flate;
        flate.setStandardInputFile(streamFile);
        flate.setStandardOutputFile(dir.filePath(QStringLiteral("body.out")));
        flate.start(QStringLiteral("zlib-flate"), {QStringLiteral("-uncompress")});
        // Waits without a time limit; false also covers a program that could not be started.
        if (!flate.waitForFinished(-1) || flate.exitCode() != 0)
            throw VlmError(QStringLiteral("zlib-flate: ") + QString::fromUtf8(flate.readAllStandardError()));
        theirs.push_back(seconds(t));
    }
    const double a = Bench::median(ours), b = Bench::median(theirs);
    std::printf("DMF of %.1f MB compressed (%.1f MB inflated): decoded %.3f s, zlib-flate %.3f s, ratio %.2f "
                "(limit 2)\n",
                packed.size() / 1e6, plain.size() / 1e6, a, b, a / b);
    return a <= 2 * b ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runWithDivisor(argc, argv, run);
}
