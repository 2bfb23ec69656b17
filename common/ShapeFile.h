#pragma once
#include "common/BoundingBox.h"
#include "common/MapTypes.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>

// The shapefile layers of a map document: naming a layer's three files, and
// reading one record at a time by the offset its index gives. Every offset,
// length and count is checked against the file before it is used; a record
// that disagrees with its file throws VlmError naming the file and the
// record.
namespace ShapeFile {

constexpr int32_t PlainFileCode = 9994;
constexpr int HeaderSize = 100;
constexpr int RecordHeaderSize = 8;
constexpr int PolyHeadSize = 44;
constexpr int PointContentSize = 20;
constexpr int ImageHeadSize = 282;
constexpr int ImageEntrySize = 24;

// The geometry, index and attribute files of a layer.
struct LayerFiles {
    QString Shp;
    QString Shx;
    QString Dbf;
    bool AllExist() const;
};

// The files of the layer whose shape file is FileName: "\" counts as a
// separator; the base is FileName less the suffix of its last component
// (dots of folders kept), blanks trimmed; a name without a folder lies in
// Folder. Each of base + ".Shp", ".Shx" and ".Dbf" is the file of that name
// when it exists, else the file of its folder whose name matches ignoring
// letter case, else the name as built.
LayerFiles LayerFileNames(const QString& FileName, const QString& Folder);

// The file when it exists, else the file of its folder whose name matches
// ignoring letter case (the first in name order); empty when there is none.
QString FindIgnoringCase(const QString& path);

// The records of an index (".Shx") file: offset in 16-bit words and content
// length in bytes, in record order. Throws VlmError naming the file when it
// cannot be read or is no index.
QVector<MapTypes::TMapObject> ReadIndex(const QString& path);
// The same over the index's bytes; name is used in messages.
QVector<MapTypes::TMapObject> ParseIndex(const QByteArray& bytes, const QString& name);
// One entry of an index: the record's offset in 16-bit words and its
// content length in bytes.
struct IndexEntry {
    int32_t Offset = 0;
    int32_t ContentLength = 0;
};
// The entries alone, checked as ReadIndex checks them.
QVector<IndexEntry> ReadIndexEntries(const QString& path);

// The fields of the layout at a byte position: integers big- or
// little-endian, doubles little-endian. The bytes must hold them.
void PutBE32(QByteArray& bytes, qsizetype at, int32_t value);
void PutLE32(QByteArray& bytes, qsizetype at, int32_t value);
void PutDouble(QByteArray& bytes, qsizetype at, double value);
double GetDouble(const QByteArray& bytes, qsizetype at);

enum class Kind { Point, Poly, Image, Other };
// How the header's shape type reads its records.
Kind KindOf(int32_t shapeType);
} // namespace ShapeFile

// One shape file open for reading records by their offsets. The header's
// shape type decides how every record is read. In a coded file (file code
// other than 9994) every coordinate read (box values and points) passes
// through Decode with its axis, 0 for x and 1 for y: the map codec
// (MapCode::DecodeCoordinate) unless replaced. The file is closed when the
// reader goes.
class ShapeReader {
public:
    // Opens the file and reads its header; throws VlmError naming the file
    // when it cannot be opened or is shorter than its header.
    explicit ShapeReader(const QString& path);
    // The same over bytes in memory; name is used in messages.
    ShapeReader(const QByteArray& bytes, const QString& name);
    ~ShapeReader();
    ShapeReader(const ShapeReader&) = delete;
    ShapeReader& operator=(const ShapeReader&) = delete;

    std::function<double(double value, int axis)> Decode;

    int32_t FileCode() const { return m_fileCode; }
    bool Coded() const { return m_fileCode != ShapeFile::PlainFileCode; }
    int32_t ShapeType() const { return m_shapeType; }
    ShapeFile::Kind RecordKind() const { return ShapeFile::KindOf(m_shapeType); }
    qint64 FileSize() const { return m_size; }
    // Bytes read from the file so far, header included.
    qint64 BytesRead() const { return m_bytesRead; }
    bool IsOpen() const;
    void Close();

    // What is read of a record before its points.
    struct Head {
        MapTypes::TMapBox Box; // a point's box is the point
        double X = 0;          // points
        double Y = 0;
        int32_t NumParts = 0; // lines and polygons
        int32_t NumPoints = 0;
        QString ImageName; // pictures: Windows-1251, up to the first zero byte
        int32_t ImageWidth = 0;
        int32_t ImageHeight = 0;
        int32_t EntryCount = 0;
    };
    // Reads the head of record `record` (1-based, for messages) whose
    // content of `contentBytes` starts at offsetWords * 2 + 8. Checked
    // first: the offset lies past the header, the record's header and
    // content lie within the file, the record's header gives the same
    // length, and the head's counts fit in the content.
    Head ReadHead(int record, int32_t offsetWords, int32_t contentBytes);
    // The part starts and points of the line or polygon record whose head
    // was read last; the part starts must be ascending, the first at 0, all
    // below NumPoints.
    void ReadParts(QVector<int32_t>& starts, QVector<MapTypes::TMapPoint>& points);

private:
    [[noreturn]] void fail(const QString& why) const;
    QByteArray read(qint64 at, qint64 count);
    double coordinate(const QByteArray& b, int at, int axis) const;

    std::unique_ptr<QIODevice> m_device;
    // The bytes themselves when the reader is over bytes in memory: read
    // without the device.
    QByteArray m_bytes;
    bool m_inMemory = false;
    QString m_name;
    qint64 m_size = 0;
    qint64 m_bytesRead = 0;
    int32_t m_fileCode = 0;
    int32_t m_shapeType = 0;
    // The record whose head was read last.
    int m_record = 0;
    qint64 m_partsAt = -1;
    Head m_head;
};

class ShapeReader;
namespace ShapeFile {
// Widens the box by another: the first box widened in (set false) gives
// the box its values and sets it; 0 is a coordinate like any other.
void WidenBox(MapTypes::TMapBox& box, bool& set, const MapTypes::TMapBox& other);
// A reader of the file through a mapping of it, which `file` keeps, so that
// a short read per record costs no system call; of the file itself when the
// system gives no mapping. Throws as ShapeReader does.
std::unique_ptr<ShapeReader> OpenMapped(const QString& path, QFile& file);
// One box per block of blockSize objects (count / blockSize + 1 boxes, so
// that 200 objects in blocks of 100 give three, the last empty), each
// covering the record heads of its objects, boxes touching 0 included; a
// block without a record keeps a box of zeros. Records of 4 content words
// or less are skipped; a damaged record throws VlmError naming the file and
// the record.
QVector<MapTypes::TMapBox> BlockBoxes(ShapeReader& shp, const QVector<MapTypes::TMapObject>& objects,
                                      int blockSize);
} // namespace ShapeFile

// Writing a layer's geometry and index files. Headers are written only
// after the program's own writes: the file code and every field but the
// length and the box stay as read; the length is the file's size in 16-bit
// words; the box is the true box of the records (zeros when there are
// none), so that a coordinate of 0 is a value like any other. In a coded
// file (file code other than 9994) every coordinate written, the header box
// included, is encoded with the map codec (MapCode). No write takes a value
// that is not finite: it is refused with VlmError before anything is
// written.
namespace ShapeWriter {

// A box that knows whether it holds anything, so that a coordinate of 0 is
// a value like any other.
struct Box : BoundingBox {
    // A box read from a record: every value is kept, 0 included.
    static Box Of(const MapTypes::TMapBox& box);
    MapTypes::TMapBox Plain() const { return MapTypes::TMapBox{MinX, MinY, MaxX, MaxY}; }
};

// The content of a new record of the file's shape type over the parts
// (0-based starts, ascending, the first 0) of the points (x, y): points
// (1, 11, 21) take the first point; lines and polygons (3, 5, 13, 15, 23,
// 25) all. Z and M types get their full layout: Z = 0 with its range 0 to
// 0, M "no data" (below -10^38). Coded: every coordinate encoded. Throws
// VlmError for another shape type, no points, or a value not finite.
QByteArray RecordContent(int32_t shapeType, const QVector<int32_t>& starts,
                         const QVector<MapTypes::TMapPoint>& points, bool coded);

// Appends one record whose content (shape type and what follows) is
// `content`; returns its offset in 16-bit words. The header box is widened
// by `box` (the record's, plain; encoded here when boxCoded and the file
// is coded) and the lengths follow the files' sizes. Throws VlmError naming
// the file when a file cannot be read, is no shapefile, or cannot be
// written.
int32_t AppendRecord(const QString& shpPath, const QString& shxPath, const QByteArray& content,
                     const MapTypes::TMapBox& box, bool boxCoded = false);

// Rewrites both headers after a write: lengths from the files' sizes, the
// box given (plain; encoded in a coded file; zeros when not Set).
void RefreshHeaders(const QString& shpPath, const QString& shxPath, const Box& box);

// Writes the coordinates of record `record` (1-based, for messages) back
// in place: for point types the point, for lines and polygons the box and
// every point, part after part. The record keeps its size, its part starts
// and its Z and M values; the parts given must have the record's part
// structure. Throws VlmError naming the file and the record when they do
// not, when the record disagrees with its file, or for a value not finite;
// nothing is written then.
void WriteBack(const QString& shpPath, int record, int32_t offsetWords, int32_t contentBytes,
               const MapTypes::TMapBox& box, const QVector<QVector<MapTypes::TMapPoint>>& parts);
// Rewrites a record's content bytes in place (a picture record and its
// entries); the content must keep its size.
void WriteBackContent(const QString& shpPath, int record, int32_t offsetWords, int32_t contentBytes,
                      const QByteArray& content);

// The temporary ("~") and backup ("`") names of a layer's files: the
// folder of the geometry file, the mark, and the file's name cut before its
// first ".", with ".Shp", ".Shx" and ".Dbf".
ShapeFile::LayerFiles MarkedNames(const QString& shpPath, QChar mark);

// Removes records (0-based indices; repeats and indices past the end
// ignored) from the three files of a layer in one pass. The kept records
// are written in order to temporary files: numbered 1, 2, ..., each at the
// running write position, the headers refreshed; the table's rows of the
// removed records are removed and its "ID" set to each row's position.
// Then the three files are copied to the backup names and the temporary
// files renamed into place. A failure, or a stop asked for through
// GreedGauges (shown over 100,000 records), leaves the three files as they
// were: the result is false for a stop, a failure throws VlmError.
bool RemoveRecords(const ShapeFile::LayerFiles& files, QVector<int> indices);

// A new geometry file and its index written front to back on two devices:
// both 100-byte headers first, then each record and its index entry, and
// at the end both headers again with the file lengths and the box of every
// record. Polyline and polygon layers; a record without points is a null
// shape (type 0). A device that refuses bytes throws VlmError naming it.
class Writer {
public:
    Writer(QIODevice& shp, QIODevice& shx, int32_t shapeType, const QString& name);
    // A record of parts (0-based starts, ascending, the first 0) over the
    // points (x, y); empty points make a null record.
    void Append(const QVector<int32_t>& starts, const QVector<MapTypes::TMapPoint>& points);
    // Rewrites both headers; the devices must allow seeking back.
    void Finish();
    int32_t Records() const { return m_records; }
    const Box& FileBox() const { return m_box; }
    // The 100-byte header of a file of `lengthWords` words.
    QByteArray Header(qint64 lengthWords) const;

private:
    void put(QIODevice& device, const QByteArray& bytes);

    QIODevice& m_shp;
    QIODevice& m_shx;
    int32_t m_type;
    QString m_name;
    int32_t m_records = 0;
    qint64 m_shpWords = ShapeFile::HeaderSize / 2;
    Box m_box;
};
} // namespace ShapeWriter
