#pragma once
#include <QImage>
#include <QRect>
#include <QtGlobal>
#include <vector>

class QIODevice;

// Tags of the image file directory that the reader uses.
namespace TIFFTag {
constexpr quint16 ImageWidth = 256;
constexpr quint16 ImageLength = 257;
constexpr quint16 BitsPerSample = 258;
constexpr quint16 Compression = 259;
constexpr quint16 PhotometricInterpretation = 262;
constexpr quint16 StripOffsets = 273;
constexpr quint16 SamplesPerPixel = 277;
constexpr quint16 RowsPerStrip = 278;
constexpr quint16 StripByteCounts = 279;
constexpr quint16 XResolution = 282;
constexpr quint16 YResolution = 283;
constexpr quint16 PlanarConfiguration = 284;
constexpr quint16 ResolutionUnit = 296;
constexpr quint16 Predictor = 317;
constexpr quint16 ColorMap = 320;
} // namespace TIFFTag

// What the row readers need of one image.
struct TIFFImageLayout {
    QIODevice* stream = nullptr;
    qint64 fileSize = 0;
    qint64 width = 0;  // ImageWidth
    qint64 length = 0; // ImageLength
    int bits = 0;      // bits per pixel
    bool rgb = false;
    int predictor = 1;
    qint64 rowsPerStrip = 0;
    std::vector<quint32> stripOffsets;
    std::vector<quint32> stripByteCounts;
    qint64 rowBytes() const { return (width * bits + 7) / 8; }
    qint64 rowsInStrip(qint64 strip) const { return std::min(rowsPerStrip, length - strip * rowsPerStrip); }
};

// Which rows of the source rectangle become the output rows: a source row is
// taken unless more output than source rows would then have been taken, in
// proportion. `take(j, i)` reads source row SrcTop + j into output row i and
// returns false to stop.
template <typename Take> void TIFFVisitRows(qint64 srcRows, qint64 outRows, Take take) {
    qint64 i = 0;
    for (qint64 j = 0; j < srcRows && i < outRows; ++j) {
        if (i > 0 && j > 0 && double(i) / double(j) > double(outRows) / double(srcRows))
            continue;
        if (!take(j, i))
            return;
        ++i;
    }
}

// One image file directory of a little-endian TIFF file. Tags are read from
// the stream on every query; failures throw VlmError with the reader's
// messages.
class TTIFFIFD {
public:
    // Reads the directory at the stream's current position.
    explicit TTIFFIFD(QIODevice* stream);

    qint64 position() const { return m_position; }
    quint32 nextOffset() const { return m_next; }
    int photometric() const { return m_photometric; }
    int compression() const { return m_compression; }
    int bitsPerPixel() const { return m_bits; }

    // The values of the first entry with the tag (RATIONAL: numerator and
    // denominator in turn); 0 when the tag is missing, of another type or
    // empty.
    int ReadTag(quint16 tag, std::vector<quint32>& values) const;
    // Pixels per metre from XResolution, YResolution and ResolutionUnit, 0
    // for other units.
    void SetResolution(int& xPerMetre, int& yPerMetre) const;
    // The pixels of the source rectangle, at most `rows` rows of it, as an
    // RGB image; rows the file cannot give stay black.
    QImage CreateBitmap(const QRect& source, int rows) const;

private:
    QByteArray readDirectory() const;
    TIFFImageLayout layout() const;
    std::vector<QRgb> palette() const;

    QIODevice* m_stream;
    qint64 m_position = 0;
    quint32 m_next = 0;
    int m_photometric = -1;
    int m_compression = 0;
    int m_bits = 0;
};
