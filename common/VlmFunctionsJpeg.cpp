/*
 * Reads the size of a JPEG or unpacks it into a BMP file with libjpeg. Both jobs run through
 * decode(), which stops after the header when it gets no output file. A libjpeg error jumps back
 * into decode() and leaves it as a text, which GetJpegSize turns into false and ConvertJpegToBmp
 * into a VlmError. JpegCopyName only works out a cache path for such a BMP and creates nothing.
 */
#include "common/VlmFunctionsJpeg.h"

#include "platform/VlmError.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {
// `pub` must stay the first member: libjpeg holds a pointer to it, and errorExit casts that
// pointer back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this handler does not return. The text is formatted before the jump, while
// the error details are at hand.
void errorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}
// Replaces the default handler, which prints warnings to stderr.
void quietOutput(j_common_ptr) {}

// Writes the low byte first whatever the host's byte order, as BMP requires: 0x1234 becomes 34 12.
// The array must already be long enough.
void put16(QByteArray& b, int at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void put32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Decodes the JPEG; with `out` set, writes the BMP rows to it as they come.
// Returns an empty text on success, else the decoder's reason. No C++
// object is made between the jump point and the decoder's calls.
QString decode(FILE* in, QSaveFile* out, int& width, int& height) {
    jpeg_decompress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = quietOutput;
    err.message[0] = 0;
    std::vector<unsigned char> row;
    std::vector<char> line;
    QByteArray header;
    // Returns 0 when set and 1 when errorExit jumps here. The containers above are declared
    // earlier so that a jump skips no constructor or destructor.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return QString::fromLocal8Bit(err.message);
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, in);
    jpeg_read_header(&info, TRUE);
    // Set before any pixel is decoded, so the caller has the size even when decoding fails later.
    width = int(info.image_width);
    height = int(info.image_height);
    if (!out) {
        jpeg_destroy_decompress(&info);
        return QString();
    }
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but neither into RGB, so those pictures are converted by hand
    // below. The choice has to be made before jpeg_start_decompress.
    info.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const int bits = grey ? 8 : 24;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits need 15 bytes and take 16.
    const quint64 rowSize = ((quint64(width) * bits + 31) / 32) * 4;
    const int paletteSize = grey ? 256 * 4 : 0;
    const quint64 dataSize = rowSize * quint64(height);
    // The BMP size fields hold 32 bits, so the sum is made in 64 bits and checked before it is
    // narrowed.
    if (dataSize + 54 + paletteSize > 0xFFFFFFFFull) {
        std::snprintf(err.message, sizeof err.message, "picture too large for a BMP file");
        jpeg_destroy_decompress(&info);
        return QString::fromLatin1(err.message);
    }
    // 14 bytes of file header and 40 of info header, then the palette. Fields not set below stay
    // 0, among them the compression, which means uncompressed.
    header = QByteArray(54 + paletteSize, '\0');
    header[0] = 'B';
    header[1] = 'M';
    put32(header, 2, quint32(54 + paletteSize + dataSize));
    put32(header, 10, quint32(54 + paletteSize));
    put32(header, 14, 40);
    put32(header, 18, quint32(width));
    // A negative height marks rows stored from the top, the order libjpeg delivers them, so each
    // can be written at once.
    put32(header, 22, quint32(-height)); // top-down
    put16(header, 26, 1);
    put16(header, 28, quint16(bits));
    put32(header, 34, quint32(dataSize));
    put32(header, 38, 2834);
    put32(header, 42, 2834);
    // Palette entry i is the grey (i, i, i), so a sample serves directly as its index.
    if (grey) {
        put32(header, 46, 256);
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                header[54 + 4 * i + c] = char(i);
    }
    if (out->write(header) != header.size()) {
        jpeg_destroy_decompress(&info);
        return QStringLiteral("write error");
    }
    // output_components is known only after jpeg_start_decompress.
    row.resize(size_t(width) * size_t(info.output_components));
    // Zero-filled once; the loop overwrites pixel bytes only, so the padding stays 0.
    line.assign(rowSize, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&info, &r, 1);
        for (int x = 0; x < width; ++x) {
            const unsigned char* s = row.data() + size_t(x) * size_t(info.output_components);
            if (grey) {
                line[size_t(x)] = char(s[0]);
            } else if (cmyk) {
                // Adobe's inverted CMYK.
                const int k = s[3];
                // In inverted form 255 means no ink, so colour times black over 255 gives the
                // light left: 200 with black 128 gives 100. BMP stores blue first, hence s[2] at
                // the front.
                line[size_t(x) * 3] = char(s[2] * k / 255);
                line[size_t(x) * 3 + 1] = char(s[1] * k / 255);
                line[size_t(x) * 3 + 2] = char(s[0] * k / 255);
            } else {
                line[size_t(x) * 3] = char(s[2]);
                line[size_t(x) * 3 + 1] = char(s[1]);
                line[size_t(x) * 3 + 2] = char(s[0]);
            }
        }
        if (out->write(line.data(), qint64(rowSize)) != qint64(rowSize)) {
            jpeg_destroy_decompress(&info);
            return QStringLiteral("write error");
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return QString();
}

FILE* openRead(const QString& name) {
    return std::fopen(QFile::encodeName(name).constData(), "rb");
}
} // namespace

namespace VlmFunctions {

bool GetJpegSize(const QString& jpegFile, int& Width, int& Height) {
    FILE* in = openRead(jpegFile);
    if (!in)
        return false;
    const QString error = decode(in, nullptr, Width, Height);
    std::fclose(in);
    return error.isEmpty();
}

bool ConvertJpegToBmp(const QString& jpegFile, const QString& target, int& Width, int& Height) {
    // An existing target is taken as finished and not rewritten; only the size is read, and false
    // tells the caller that nothing was converted.
    if (QFileInfo::exists(target)) {
        if (!GetJpegSize(jpegFile, Width, Height))
            throw VlmError(QStringLiteral("Невозможно открыть изображение %1 !").arg(jpegFile));
        return false;
    }
    FILE* in = openRead(jpegFile);
    if (!in)
        throw VlmError(QStringLiteral("Невозможно открыть изображение %1 !").arg(jpegFile));
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        std::fclose(in);
        throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(target));
    }
    const QString error = decode(in, &out, Width, Height);
    std::fclose(in);
    if (!error.isEmpty()) {
        // Drops the temporary file, so no half-written BMP appears at the target, where the next
        // call would take it as finished.
        out.cancelWriting();
        throw VlmError(QStringLiteral("Невозможно открыть изображение %1 !\n%2").arg(jpegFile, error));
    }
    // Only here does the file appear under its target name.
    if (!out.commit())
        throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(target));
    return true;
}

QString JpegCopyName(const QString& jpegFile) {
    const QFileInfo info(jpegFile);
    // The canonical path resolves symbolic links, so links to one picture share a copy. It is
    // empty for a missing file, hence the absolute path.
    const QString path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    // Size and modification time are part of the key, so a changed picture gets a new name and its
    // old copy is not reused.
    const QByteArray key = path.toUtf8() + '\n' + QByteArray::number(info.size()) + '\n' +
                           QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                               .filePath(QStringLiteral("velmora/jpeg"));
    return QDir(folder).filePath(
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) +
        QStringLiteral(".bmp"));
}

} // namespace VlmFunctions
