#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class DbConnection;
class GreedGauges;
class TDM1;

// The map files of the Digital program ("*.Dmf"), plain or compressed, read
// from their bytes into layers and objects. Little-endian throughout; the
// compressed form keeps its first 32 bytes and holds the rest as one zlib
// stream, inflated here in memory and read as it inflates.
namespace Dmf {

constexpr int kHeaderSize = 946;
constexpr int kSignatureSize = 32;
constexpr int kCompressedFlagOffset = 28; // the byte 'C' marks a compressed file
constexpr int kMaxNameBytes = 256;        // longer object names are cut
constexpr int kPointSize = 34;
// The largest inflated body accepted; a longer one is refused whole.
constexpr qint64 kMaxInflated = qint64(512) * 1024 * 1024;
// The step in which `Read` inflates a compressed body.
constexpr qint64 kInflateChunk = qint64(256) * 1024;

struct Layer {
    std::int32_t Kind = 0; // lowest byte: sub-kind; highest byte: class
    std::int32_t Code = 0; // what objects refer to
    std::int32_t PenColor = 0;
    std::int32_t PenWidth = 0;
    std::int32_t BrushColor = 0;
    std::int32_t FontSize = 0;
    int BrushStyle = 0;
    QString Name;
    QString FontName;

    int Class() const { return int((std::uint32_t(Kind) >> 24) & 0xFFu); }
    int SubKind() const { return int(std::uint32_t(Kind) & 0xFFu); }
};

struct Point {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

struct Object {
    std::int32_t LayerCode = 0;
    QString Name; // up to its first zero byte, trimmed
    std::vector<Point> Points;
};

struct File {
    bool Compressed = false;
    // The layer entries read, in file order; objects look for their layer
    // from the fifth entry on.
    std::vector<Layer> Layers;
    std::vector<Object> Objects;
};

// An 80-bit extended-precision number (10 bytes, little-endian: 64-bit
// mantissa with its explicit integer bit, then sign and 15-bit exponent),
// decoded bit by bit. Infinities and NaNs come out as such; values beyond the
// range of double become infinities, tiny ones zero.
double DecodeExtended(const unsigned char* tenBytes);

// Whether the header marks the compressed form.
bool IsCompressed(const QByteArray& bytes);

// The stream inflated whole. Throws VlmError: "Ошибка при распаковке файла !"
// when the stream is broken or ends early, or a message naming the limit
// when the inflated body would be longer than `limit` bytes.
QByteArray Inflate(const QByteArray& stream, qint64 limit = kMaxInflated);

// The plain form of a file's bytes: the bytes themselves, or for the
// compressed form the plain signature followed by the inflated body.
QByteArray Unpack(const QByteArray& bytes, qint64 limit = kMaxInflated);

// The layers and objects of a file (plain or compressed). Every count and
// length is checked against the bytes left; a file that breaks them throws
// VlmError naming the section and its offset. The compressed body is read as
// it inflates, at most `chunk` bytes at a time, and is never held whole; a
// broken stream or one past `limit` throws as `Inflate` does, before any
// fault of the contents.
File Read(const QByteArray& bytes, qint64 limit = kMaxInflated, qint64 chunk = kInflateChunk);

// The entry an object of `layerCode` belongs to: the first of the fifth and
// later entries with that code; null when there is none.
const Layer* FindLayer(const File& file, std::int32_t layerCode);

// What a file stored: one parcel when it has objects, its plan contours
// and signs, and the points left out (X and Y both at most 0, or not finite).
struct Result {
    int Parcels = 0;
    int Plans = 0;
    int Signs = 0;
    int SkippedPoints = 0;
    // The user ended a wait for another workstation's import: nothing stored.
    bool Stopped = false;
    // The plan contours (their objects' numbers in the file, from 1) whose
    // ring crosses itself or encloses no area, stored as they are.
    QStringList FaultyRings;
};

// Stores the objects of a file as plan contours and signs of one new parcel
// addressed `address` (the file's name), all in one transaction: a failure
// stores nothing. The parcel stays current in QbObject.
Result Apply(TDM1& dm1, DbConnection& connection, const File& file, const QString& address,
             GreedGauges& gauges);

// The closing message: empty unless points were left out or plan contours
// have faulty rings.
QString Summary(const Result& result);

} // namespace Dmf
