/*
 * Reads, writes and edits the .shp, .shx and .dbf files of a map layer. The index gives a record's
 * offset and length; a reader takes these, checks them against the file and hands out the record's
 * head and, on request, its points. The writing side appends a record, overwrites one in place,
 * removes records by rebuilding the files, or streams a new layer. Offsets and lengths are stored
 * in 16-bit words and doubled to bytes here. A file code other than the plain one marks coded
 * coordinates, which are decoded on reading and encoded on writing, apart from a picture's box.
 */
#include "common/ShapeFile.h"

#include "common/GreedGauges.h"
#include "common/MapCode.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"
#include "platform/system/DbaseTable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Copies the bytes instead of casting the pointer, because fields of a record need not be aligned.
// There is no bounds check: the caller makes sure that four bytes exist at the position.
int32_t le32(const QByteArray& b, int at) {
    uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return int32_t(qFromLittleEndian(v));
}
int32_t be32(const QByteArray& b, int at) {
    uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return int32_t(qFromBigEndian(v));
}
// The byte order is changed while the value is still an integer; the bits become a double
// afterwards.
double leDouble(const QByteArray& b, int at) {
    uint64_t v = 0;
    std::memcpy(&v, b.constData() + at, 8);
    v = qFromLittleEndian(v);
    double d = 0;
    std::memcpy(&d, &v, 8);
    return d;
}
} // namespace

namespace ShapeFile {

// Overwrites four bytes that must already exist, as the array does not grow. Calling data()
// detaches a shared array first, so other copies of it keep their bytes.
void PutBE32(QByteArray& b, qsizetype at, int32_t v) {
    const uint32_t x = qToBigEndian(uint32_t(v));
    std::memcpy(b.data() + at, &x, 4);
}
void PutLE32(QByteArray& b, qsizetype at, int32_t v) {
    const uint32_t x = qToLittleEndian(uint32_t(v));
    std::memcpy(b.data() + at, &x, 4);
}
void PutDouble(QByteArray& b, qsizetype at, double d) {
    uint64_t v = 0;
    std::memcpy(&v, &d, 8);
    v = qToLittleEndian(v);
    std::memcpy(b.data() + at, &v, 8);
}
double GetDouble(const QByteArray& b, qsizetype at) {
    return leDouble(b, int(at));
}

bool LayerFiles::AllExist() const {
    return QFileInfo(Shp).isFile() && QFileInfo(Shx).isFile() && QFileInfo(Dbf).isFile();
}

// The exact path wins. Otherwise the folder's files, sorted by name, are compared without regard
// to case and the first match is taken, so the choice among several spellings is repeatable. The
// result is empty when nothing matches.
QString FindIgnoringCase(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    const QString name = info.fileName();
    if (name.isEmpty())
        return QString();
    const QStringList names = QDir(info.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(info.path()).filePath(n);
    return QString();
}

LayerFiles LayerFileNames(const QString& FileName, const QString& Folder) {
    QString name = FileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The last dot starts a suffix only when it comes after the last slash: "a/roads.shp" becomes
    // "a/roads", while "a.b/roads" stays whole.
    if (dot > slash)
        name.truncate(dot);
    name = name.trimmed();
    // No name, no files (not the folder's own name with a suffix).
    if (name.isEmpty())
        return LayerFiles();
    // A bare name is looked up in Folder. One that contains a slash is used as it stands, even if
    // it is relative.
    if (!name.contains(QLatin1Char('/'))) {
        QString folder = Folder;
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        name = QDir(folder).filePath(name);
    }
    auto file = [&name](const char* suffix) {
        const QString built = name + QLatin1String(suffix);
        const QString found = FindIgnoringCase(built);
        // A file present in another letter case is returned under its real name. Otherwise the
        // built name is returned, so the result names a path even for a file that does not exist
        // yet.
        return found.isEmpty() ? built : found;
    };
    return LayerFiles{file(".Shp"), file(".Shx"), file(".Dbf")};
}

QVector<MapTypes::TMapObject> ReadIndex(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(path));
    return ParseIndex(f.readAll(), path);
}

namespace {
// Walks the 8-byte entries after the header, two big-endian numbers each, and hands put the index,
// the offset still in words and the length in bytes. An incomplete entry at the end is ignored: 20
// bytes after the header make 2 entries. Offsets are not checked here; the code that reads the
// records does that.
template <typename Put> qsizetype parseEntries(const QByteArray& bytes, const QString& path, Put put) {
    if (bytes.size() < HeaderSize)
        throw VlmError(QStringLiteral("Файл %1 короче заголовка индекса").arg(path));
    const qsizetype n = (bytes.size() - HeaderSize) / 8;
    for (qsizetype i = 0; i < n; ++i) {
        const int32_t offset = be32(bytes, int(HeaderSize + 8 * i));
        const int32_t words = be32(bytes, int(HeaderSize + 8 * i + 4));
        // The length is doubled below, so it may be at most 1073741823 words; that gives
        // 2147483646 bytes, which still fits an int32_t.
        if (words < 0 || words > INT32_MAX / 2)
            throw VlmError(QStringLiteral("Файл %1: запись %2 индекса повреждена").arg(path).arg(i + 1));
        put(i, offset, words * 2);
    }
    return n;
}
} // namespace

QVector<MapTypes::TMapObject> ParseIndex(const QByteArray& bytes, const QString& path) {
    // Sized by the same formula as the loop in parseEntries, which stores by position. For a file
    // shorter than the header the list is empty and parseEntries then throws.
    QVector<MapTypes::TMapObject> objects(bytes.size() < HeaderSize ? 0 : (bytes.size() - HeaderSize) / 8);
    parseEntries(bytes, path, [&objects](qsizetype i, int32_t offset, int32_t length) {
        objects[i].ShxOffset = offset;
        objects[i].ContentLength = length;
    });
    return objects;
}

QVector<IndexEntry> ReadIndexEntries(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(path));
    const QByteArray bytes = f.readAll();
    QVector<IndexEntry> entries(bytes.size() < HeaderSize ? 0 : (bytes.size() - HeaderSize) / 8);
    parseEntries(bytes, path, [&entries](qsizetype i, int32_t offset, int32_t length) {
        entries[i] = IndexEntry{offset, length};
    });
    return entries;
}

// Types whose records begin with the same fields share a kind. The Z and M forms put their extra
// values after those fields, and lines and polygons are laid out alike, so one piece of code can
// read them.
Kind KindOf(int32_t shapeType) {
    switch (shapeType) {
    case 1:
    case 11:
    case 21:
        return Kind::Point;
    case 3:
    case 13:
    case 23:
    case 5:
    case 15:
    case 25:
        return Kind::Poly;
    case 10:
        return Kind::Image;
    default:
        return Kind::Other;
    }
}
} // namespace ShapeFile

namespace {
// Adapts MapCode's function, which takes the axis first, to the order in which Decode is called.
double mapDecode(double value, int axis) {
    return MapCode::DecodeCoordinate(axis, value);
}
} // namespace

// Reads the header alone and leaves the file open. The size is taken once, here, and the later
// range checks on records use it, so a file that grows afterwards needs a new reader.
ShapeReader::ShapeReader(const QString& path) : Decode(mapDecode), m_name(path) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(path));
    m_size = file->size();
    m_device = std::move(file);
    const QByteArray h = read(0, ShapeFile::HeaderSize);
    if (h.size() < ShapeFile::HeaderSize)
        throw VlmError(QStringLiteral("Файл %1 короче заголовка").arg(path));
    // The header mixes byte orders: the file code at 0 is big-endian, the shape type at 32
    // little-endian.
    m_fileCode = be32(h, 0);
    m_shapeType = le32(h, 32);
}

// Works on bytes in memory. The buffer is there so that IsOpen and Close behave as for a file,
// while read takes its data from m_bytes. If the array merely wraps foreign memory, as in
// OpenMapped, that memory must outlive the reader.
ShapeReader::ShapeReader(const QByteArray& bytes, const QString& name) : Decode(mapDecode), m_name(name) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_size = bytes.size();
    m_device = std::move(buffer);
    m_bytes = bytes;
    m_inMemory = true;
    const QByteArray h = read(0, ShapeFile::HeaderSize);
    if (h.size() < ShapeFile::HeaderSize)
        throw VlmError(QStringLiteral("Файл %1 короче заголовка").arg(name));
    m_fileCode = be32(h, 0);
    m_shapeType = le32(h, 32);
}

ShapeReader::~ShapeReader() = default;

bool ShapeReader::IsOpen() const {
    return m_device && m_device->isOpen();
}

void ShapeReader::Close() {
    if (m_device)
        m_device->close();
}

// Names the record last passed to ReadHead, so an error in ReadParts is reported under the right
// number too.
void ShapeReader::fail(const QString& why) const {
    throw VlmError(QStringLiteral("Файл %1: запись %2 повреждена (%3)").arg(m_name).arg(m_record).arg(why));
}

// Returns what is there, which may be less than asked or nothing at all: 10 bytes requested 4
// bytes before the end give 4. Callers therefore compare the size of the result with what they
// need. After Close the result is empty.
QByteArray ShapeReader::read(qint64 at, qint64 count) {
    if (m_inMemory) {
        if (!IsOpen() || at < 0 || at > m_bytes.size() || count <= 0)
            return QByteArray();
        const QByteArray b(m_bytes.constData() + at, std::min(count, m_bytes.size() - at));
        m_bytesRead += b.size();
        return b;
    }
    if (!IsOpen() || !m_device->seek(at))
        return QByteArray();
    const QByteArray b = m_device->read(count);
    m_bytesRead += b.size();
    return b;
}

// Values pass through Decode in a coded file alone; with Decode unset even a coded file gives its
// stored numbers. Axis 0 is X and axis 1 is Y.
double ShapeReader::coordinate(const QByteArray& b, int at, int axis) const {
    const double v = leDouble(b, at);
    return Coded() && Decode ? Decode(v, axis) : v;
}

// Checks a record against the file and its own header, then reads the fixed fields and not the
// points, so going through many boxes stays cheap. The record number serves the messages; the
// position comes from the index. The results also stay in m_head and m_partsAt, where ReadParts
// picks them up, so the two calls belong together.
ShapeReader::Head ShapeReader::ReadHead(int record, int32_t offsetWords, int32_t contentBytes) {
    using namespace ShapeFile;
    using K = ShapeFile::Kind;
    m_record = record;
    // Reset before the first check that can throw; otherwise ReadParts after a failed call would
    // return the parts of the record before.
    m_partsAt = -1;
    m_head = Head();
    const qint64 at = qint64(offsetWords) * 2;
    if (at < HeaderSize)
        fail(QStringLiteral("смещение %1 внутри заголовка").arg(offsetWords));
    // Computed in 64 bits, as an offset in words can lie beyond 2 GB in bytes. Offset 50 with 20
    // content bytes needs a file of at least 100 + 8 + 20 = 128 bytes.
    if (contentBytes < 0 || at + RecordHeaderSize + contentBytes > m_size)
        fail(QStringLiteral("смещение %1 и длина %2 за концом файла").arg(offsetWords).arg(contentBytes / 2));

    const K kind = KindOf(m_shapeType);
    // The smallest content each kind can have. A null record holds just its 4-byte type and so
    // fails in a point or poly file; the caller has to skip such records first, as BlockBoxes
    // does. An unsupported kind needs nothing and yields an empty head.
    const qint64 headSize = kind == K::Point   ? PointContentSize
                            : kind == K::Poly  ? PolyHeadSize
                            : kind == K::Image ? ImageHeadSize
                                               : 0;
    if (contentBytes < headSize)
        fail(QStringLiteral("длина %1 меньше заголовка записи").arg(contentBytes / 2));
    const QByteArray b = read(at, RecordHeaderSize + headSize);
    if (b.size() != RecordHeaderSize + headSize)
        fail(QStringLiteral("ошибка чтения"));
    // The length is stored both in the index and in the record. A difference means that the offset
    // does not lead to the start of this record.
    if (qint64(be32(b, 4)) * 2 != contentBytes)
        fail(QStringLiteral("длина в записи %1, в индексе %2").arg(be32(b, 4)).arg(contentBytes / 2));

    const int c = RecordHeaderSize; // the content
    Head& h = m_head;
    switch (kind) {
    case K::Point:
        h.X = coordinate(b, c + 4, 0);
        h.Y = coordinate(b, c + 12, 1);
        h.Box = MapTypes::TMapBox{h.X, h.Y, h.X, h.Y};
        break;
    case K::Poly: {
        h.Box = MapTypes::TMapBox{coordinate(b, c + 4, 0), coordinate(b, c + 12, 1), coordinate(b, c + 20, 0),
                                  coordinate(b, c + 28, 1)};
        h.NumParts = le32(b, c + 36);
        h.NumPoints = le32(b, c + 40);
        if (h.NumParts < 0 || h.NumPoints < 0)
            fail(QStringLiteral("частей %1, точек %2").arg(h.NumParts).arg(h.NumPoints));
        // Guards the allocations in ReadParts against absurd counts. With 2 parts and 10 points
        // the need is 44 + 8 + 160 = 212 bytes. Longer content is accepted, because Z and M values
        // may follow the points.
        const qint64 need = PolyHeadSize + 4 * qint64(h.NumParts) + 16 * qint64(h.NumPoints);
        if (need > contentBytes)
            fail(QStringLiteral("%1 частей и %2 точек не помещаются в длину %3")
                     .arg(h.NumParts)
                     .arg(h.NumPoints)
                     .arg(contentBytes / 2));
        // Set once the counts have passed the check, so a value of 0 or more tells ReadParts that
        // it can rely on them.
        m_partsAt = at + RecordHeaderSize + PolyHeadSize;
        break;
    }
    case K::Image: {
        // The box of a picture is never coded.
        h.Box = MapTypes::TMapBox{leDouble(b, c + 4), leDouble(b, c + 12), leDouble(b, c + 20),
                                  leDouble(b, c + 28)};
        // The name field is 200 bytes long and ends at the first zero byte, or fills the field
        // when there is none.
        QByteArray name = b.mid(c + 36, 200);
        const qsizetype zero = name.indexOf('\0');
        if (zero >= 0)
            name.truncate(zero);
        h.ImageName = CodePage::fromCp1251(name);
        h.ImageWidth = le32(b, c + 237);
        h.ImageHeight = le32(b, c + 241);
        h.EntryCount = le32(b, c + 277);
        // The count is compared with the record's length here, so that code going through the
        // entries stays inside the record. The entries themselves are not read.
        if (h.EntryCount < 0 || ImageHeadSize + ImageEntrySize * qint64(h.EntryCount) > contentBytes)
            fail(QStringLiteral("%1 точек привязки не помещаются в длину %2")
                     .arg(h.EntryCount)
                     .arg(contentBytes / 2));
        break;
    }
    case K::Other:
        break;
    }
    return h;
}

// Reads the parts and points of the record last given to ReadHead. For a kind without parts both
// lists come back empty and nothing is read.
void ShapeReader::ReadParts(QVector<int32_t>& starts, QVector<MapTypes::TMapPoint>& points) {
    starts.clear();
    points.clear();
    if (m_partsAt < 0)
        return;
    const Head& h = m_head;
    const qint64 count = 4 * qint64(h.NumParts) + 16 * qint64(h.NumPoints);
    const QByteArray b = read(m_partsAt, count);
    if (b.size() != count)
        fail(QStringLiteral("ошибка чтения"));
    starts.resize(h.NumParts);
    for (int i = 0; i < h.NumParts; ++i) {
        starts[i] = le32(b, 4 * i);
        // The first part has to start at point 0, and later ones must rise strictly and stay below
        // the number of points. So no part is empty, and a part can be cut out by subtracting
        // neighbouring starts. For 9 points, 0, 5 is accepted while 0, 5, 5 and 0, 9 are refused.
        const bool ascending = i == 0 ? starts[i] == 0 : starts[i] > starts[i - 1];
        if (!ascending || starts[i] >= h.NumPoints)
            fail(QStringLiteral("начало части %1: %2").arg(i + 1).arg(starts[i]));
    }
    points.resize(h.NumPoints);
    // The points follow the part starts directly, 16 bytes apiece: with 2 parts the third point
    // lies at 8 + 32 = 40.
    const int p = 4 * h.NumParts;
    for (int i = 0; i < h.NumPoints; ++i)
        points[i] = MapTypes::TMapPoint{coordinate(b, p + 16 * i, 0), coordinate(b, p + 16 * i + 8, 1), 0};
}

namespace {
// Opens the file for reading and writing and leaves it open, because the callers write through the
// same object afterwards.
QByteArray readHeader(QFile& f) {
    if (!f.open(QIODevice::ReadWrite))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(f.fileName()));
    const QByteArray h = f.read(ShapeFile::HeaderSize);
    if (h.size() != ShapeFile::HeaderSize)
        throw VlmError(QStringLiteral("Файл %1 короче заголовка").arg(f.fileName()));
    return h;
}

void writeAt(QFile& f, qint64 at, const QByteArray& bytes) {
    if (!f.seek(at) || f.write(bytes) != bytes.size())
        throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(f.fileName()));
}
} // namespace

namespace ShapeFile {
// The flag tells an untouched box from a real one at the origin. Without it, a first box from 10
// to 20 would be joined with zeros and become 0 to 20.
void WidenBox(MapTypes::TMapBox& b, bool& set, const MapTypes::TMapBox& o) {
    if (!set) {
        b = o;
        set = true;
        return;
    }
    b.MinX = std::min(b.MinX, o.MinX);
    b.MinY = std::min(b.MinY, o.MinY);
    b.MaxX = std::max(b.MaxX, o.MaxX);
    b.MaxY = std::max(b.MaxY, o.MaxY);
}

// The reader works directly on the mapped memory without copying it, so the caller's file object
// must stay open as long as the reader is used. If the file cannot be opened or mapped, or is
// empty, the ordinary reader takes over and reports any error.
std::unique_ptr<ShapeReader> OpenMapped(const QString& path, QFile& file) {
    file.setFileName(path);
    const uchar* mapped =
        file.open(QIODevice::ReadOnly) && file.size() > 0 ? file.map(0, file.size()) : nullptr;
    if (!mapped)
        return std::make_unique<ShapeReader>(path);
    return std::make_unique<ShapeReader>(
        QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size()), path);
}

QVector<MapTypes::TMapBox> BlockBoxes(ShapeReader& shp, const QVector<MapTypes::TMapObject>& objects,
                                      int blockSize) {
    if (blockSize <= 0)
        blockSize = 1;
    // With blocks of 100, 250 objects give 3 boxes and object 249 falls into box 2. For 200
    // objects there are also 3, and the last one stays as it was created. The same holds for a
    // block whose records are all skipped.
    QVector<MapTypes::TMapBox> boxes(objects.size() / blockSize + 1);
    std::vector<bool> set(size_t(boxes.size()), false);
    for (qsizetype k = 0; k < objects.size(); ++k) {
        const MapTypes::TMapObject& o = objects[k];
        // Leaves out records too short to have a box, such as null records of 4 bytes, on which
        // ReadHead would throw.
        if (o.ContentLength <= 8)
            continue;
        const MapTypes::TMapBox h = shp.ReadHead(int(k + 1), o.ShxOffset, o.ContentLength).Box;
        const qsizetype block = k / blockSize;
        // An element of vector<bool> cannot be bound to a bool reference, so the flag goes through
        // a local variable and is stored back.
        bool blockSet = set[size_t(block)];
        WidenBox(boxes[block], blockSet, h);
        set[size_t(block)] = blockSet;
    }
    return boxes;
}
} // namespace ShapeFile

namespace {
bool codedHeader(const QByteArray& h) {
    return be32(h, 0) != ShapeFile::PlainFileCode;
}

double encoded(bool coded, double v, int axis) {
    return coded ? MapCode::EncodeCoordinate(axis, v) : v;
}

// Called before a file is changed, so a NaN or an infinity is refused while the data on disk is
// still intact.
void requireFinite(const QString& name, std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v))
            throw VlmError(QStringLiteral("Файл %1: координата не является числом").arg(name));
}

// The header's box from a write's true box: zeros when there is none.
void putBox(QByteArray& h, const ShapeWriter::Box& box, bool coded) {
    // The four values go to bytes 36, 44, 52 and 60. An unset box is stored as plain zeros even in
    // a coded file, since headerBox recognises it by the raw zeros.
    const double v[4] = {
        box.Set ? encoded(coded, box.MinX, 0) : 0.0, box.Set ? encoded(coded, box.MinY, 1) : 0.0,
        box.Set ? encoded(coded, box.MaxX, 0) : 0.0, box.Set ? encoded(coded, box.MaxY, 1) : 0.0};
    for (int i = 0; i < 4; ++i)
        ShapeFile::PutDouble(h, 36 + 8 * i, v[i]);
}

// The header's box as read (decoded in a coded file); unset when the file
// holds no records or the box is all zeros.
ShapeWriter::Box headerBox(const QByteArray& h, bool hasRecords) {
    const bool coded = codedHeader(h);
    ShapeWriter::Box b;
    double v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = leDouble(h, 36 + 8 * i);
    // Tested on the stored values, before decoding, to match the way putBox writes an unset box.
    if (!hasRecords || (v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0))
        return b;
    auto dec = [coded](double x, int axis) { return coded ? MapCode::DecodeCoordinate(axis, x) : x; };
    b.Set = true;
    b.MinX = dec(v[0], 0), b.MinY = dec(v[1], 1), b.MaxX = dec(v[2], 0), b.MaxY = dec(v[3], 1);
    return b;
}

// Offsets count words, so a .shp of odd length has no valid position for the next record. The
// index must end on a whole 8-byte entry, or an appended one would be out of step.
void checkedSizes(const QString& shpPath, qint64 shpSize, const QString& shxPath, qint64 shxSize) {
    if (shpSize % 2 != 0 || shpSize < ShapeFile::HeaderSize)
        throw VlmError(QStringLiteral("Файл %1 повреждён").arg(shpPath));
    if (shxSize < ShapeFile::HeaderSize || (shxSize - ShapeFile::HeaderSize) % 8 != 0)
        throw VlmError(QStringLiteral("Файл %1 повреждён").arg(shxPath));
}
} // namespace

namespace ShapeWriter {

Box Box::Of(const MapTypes::TMapBox& b) {
    Box r;
    r.Set = true;
    r.MinX = b.MinX, r.MinY = b.MinY, r.MaxX = b.MaxX, r.MaxY = b.MaxY;
    return r;
}

// Builds the content of one record without its 8-byte header. A point type uses the first point
// and ignores starts. Coordinates are expected uncoded and are encoded here when coded is set.
QByteArray RecordContent(int32_t shapeType, const QVector<int32_t>& starts,
                         const QVector<MapTypes::TMapPoint>& points, bool coded) {
    using ShapeFile::PutDouble;
    using ShapeFile::PutLE32;
    if (points.isEmpty())
        throw VlmError(QStringLiteral("Объект без точек не может быть записан"));
    for (const MapTypes::TMapPoint& p : points)
        requireFinite(QStringLiteral("слоя"), {p.X, p.Y});
    constexpr double NoData = -1e39; // M below -10^38 means no value
    // The Z types carry M values as well, so z implies m.
    const bool z = shapeType == 11 || shapeType == 13 || shapeType == 15;
    const bool m = z || shapeType == 21 || shapeType == 23 || shapeType == 25;
    switch (ShapeFile::KindOf(shapeType)) {
    case ShapeFile::Kind::Point: {
        // A point takes 20 bytes, 28 with M and 36 with Z and M. The M value occupies the last 8
        // bytes in both longer forms, and Z stays zero.
        QByteArray c(20 + (z ? 8 : 0) + (m ? 8 : 0), '\0');
        PutLE32(c, 0, shapeType);
        PutDouble(c, 4, encoded(coded, points[0].X, 0));
        PutDouble(c, 12, encoded(coded, points[0].Y, 1));
        if (m)
            PutDouble(c, c.size() - 8, NoData);
        return c;
    }
    case ShapeFile::Kind::Poly: {
        if (starts.isEmpty() || starts[0] != 0)
            throw VlmError(QStringLiteral("Объект: первая часть должна начинаться с точки 0"));
        // The same rule that ReadParts enforces, so what is written here can be read back.
        for (qsizetype i = 1; i < starts.size(); ++i)
            if (starts[i] <= starts[i - 1] || starts[i] >= points.size())
                throw VlmError(QStringLiteral("Объект: неверное начало части %1").arg(i + 1));
        const qint64 n = points.size();
        // One part with 5 points takes 44 + 4 + 80 = 128 bytes. With M it is 56 more, for a range
        // of two numbers and 5 values, and with Z and M 240.
        const qint64 size = ShapeFile::PolyHeadSize + 4 * qint64(starts.size()) + 16 * n +
                            (z ? 16 + 8 * n : 0) + (m ? 16 + 8 * n : 0);
        // Matches the largest length that parseEntries accepts.
        if (size / 2 > INT32_MAX / 2)
            throw VlmError(QStringLiteral("Объект слишком велик"));
        QByteArray c(size, '\0');
        // The box is found from the true coordinates and encoded afterwards, so nothing depends on
        // the encoding keeping the order of values.
        Box box;
        for (const MapTypes::TMapPoint& p : points)
            box.Widen(p.X, p.Y);
        PutLE32(c, 0, shapeType);
        PutDouble(c, 4, encoded(coded, box.MinX, 0));
        PutDouble(c, 12, encoded(coded, box.MinY, 1));
        PutDouble(c, 20, encoded(coded, box.MaxX, 0));
        PutDouble(c, 28, encoded(coded, box.MaxY, 1));
        PutLE32(c, 36, int32_t(starts.size()));
        PutLE32(c, 40, int32_t(n));
        qsizetype at = ShapeFile::PolyHeadSize;
        for (int32_t st : starts) {
            PutLE32(c, at, st);
            at += 4;
        }
        for (const MapTypes::TMapPoint& p : points) {
            PutDouble(c, at, encoded(coded, p.X, 0));
            PutDouble(c, at + 8, encoded(coded, p.Y, 1));
            at += 16;
        }
        at += z ? 16 + 8 * n : 0; // Z range and values: zeros
        // The M block holds its minimum and maximum and then one value per point, hence n + 2
        // numbers. With them the content is filled exactly to its end.
        if (m)
            for (qint64 k = 0; k < n + 2; ++k, at += 8)
                PutDouble(c, at, NoData);
        return c;
    }
    case ShapeFile::Kind::Image:
    case ShapeFile::Kind::Other:
        break;
    }
    throw VlmError(QStringLiteral("Тип объектов %1 не может быть записан").arg(shapeType));
}

// Adds the record at the end of the .shp, its entry at the end of the index, and then brings both
// headers up to date. Values and sizes are checked before the first write. The box must be the
// true one, uncoded, and the returned offset is in words, as the index stores it.
int32_t AppendRecord(const QString& shpPath, const QString& shxPath, const QByteArray& content,
                     const MapTypes::TMapBox& box, bool boxCoded) {
    requireFinite(shpPath, {box.MinX, box.MinY, box.MaxX, box.MaxY});
    QFile shp(shpPath), shx(shxPath);
    QByteArray h = readHeader(shp);
    QByteArray hx = readHeader(shx);
    const qint64 shpSize = shp.size(), shxSize = shx.size();
    checkedSizes(shpPath, shpSize, shxPath, shxSize);
    // The 4 is the record header in words. Past this limit neither the offset nor the file length
    // would fit its 32-bit field.
    if (shpSize / 2 + 4 + content.size() / 2 > INT32_MAX)
        throw VlmError(QStringLiteral("Файл %1 превышает предельный размер").arg(shpPath));
    // The number follows from the size of the index: three entries take 24 bytes after the header,
    // so the new record is number 4.
    const int32_t number = int32_t((shxSize - ShapeFile::HeaderSize) / 8 + 1);
    const int32_t offset = int32_t(shpSize / 2);
    const int32_t words = int32_t(content.size() / 2);
    QByteArray rec(ShapeFile::RecordHeaderSize, '\0');
    ShapeFile::PutBE32(rec, 0, number);
    ShapeFile::PutBE32(rec, 4, words);
    writeAt(shp, shpSize, rec + content);
    QByteArray entry(8, '\0');
    ShapeFile::PutBE32(entry, 0, offset);
    ShapeFile::PutBE32(entry, 4, words);
    writeAt(shx, shxSize, entry);
    // The box: a picture's is never coded, so it is kept as stored.
    const bool coded = boxCoded && codedHeader(h);
    // Starts from the box in the header, so the existing records need not be read again. When this
    // is the first record the stored box is disregarded and the new one stands alone. The second
    // branch takes the numbers as they are stored and putBox writes them back the same way.
    Box b = coded ? headerBox(h, number > 1) : [&] {
        Box plain;
        double v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = leDouble(h, 36 + 8 * i);
        if (number > 1 && !(v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0))
            plain = Box::Of(MapTypes::TMapBox{v[0], v[1], v[2], v[3]});
        return plain;
    }();
    b.Widen(Box::Of(box));
    for (QByteArray* header : {&h, &hx})
        putBox(*header, b, coded);
    // At this point rec is the record header alone, so the content is added separately. The sizes
    // are those from before the writes.
    ShapeFile::PutBE32(h, 24, int32_t((shpSize + rec.size() + content.size()) / 2));
    ShapeFile::PutBE32(hx, 24, int32_t((shxSize + 8) / 2));
    writeAt(shp, 0, h);
    writeAt(shx, 0, hx);
    return offset;
}

// Rewrites the box and the length in both headers and keeps their other fields as read. The
// lengths come from the files' present sizes, so everything written to them earlier must have been
// flushed. An unset box is stored as zeros.
void RefreshHeaders(const QString& shpPath, const QString& shxPath, const Box& box) {
    if (box.Set)
        requireFinite(shpPath, {box.MinX, box.MinY, box.MaxX, box.MaxY});
    QFile shp(shpPath), shx(shxPath);
    QByteArray h = readHeader(shp);
    QByteArray hx = readHeader(shx);
    const bool coded = codedHeader(h);
    putBox(h, box, coded);
    putBox(hx, box, coded);
    ShapeFile::PutBE32(h, 24, int32_t(std::min<qint64>(shp.size() / 2, INT32_MAX)));
    ShapeFile::PutBE32(hx, 24, int32_t(std::min<qint64>(shx.size() / 2, INT32_MAX)));
    writeAt(shp, 0, h);
    writeAt(shx, 0, hx);
}

namespace {
// Opens the record for a write-back: the file, its header, the record's
// header and content checked against the file and the index.
struct OpenRecord {
    QFile file;
    QByteArray header;
    QByteArray content;
    qint64 at = 0; // of the content
    OpenRecord(const QString& path, int record, int32_t offsetWords, int32_t contentBytes) : file(path) {
        header = readHeader(file);
        // Offset 50 puts the content at 100 + 8 = 108, past the record header.
        at = qint64(offsetWords) * 2 + ShapeFile::RecordHeaderSize;
        auto damaged = [&](const QString& why) {
            throw VlmError(
                QStringLiteral("Файл %1: запись %2 повреждена (%3)").arg(path).arg(record).arg(why));
        };
        // Checked before reading, so a damaged index can neither cause a huge read nor point into
        // the file header. The member at is 64 bits wide, which keeps the sum from overflowing.
        if (offsetWords * qint64(2) < ShapeFile::HeaderSize || contentBytes < 0 ||
            at + contentBytes > file.size())
            damaged(QStringLiteral("смещение %1 и длина %2 за концом файла")
                        .arg(offsetWords)
                        .arg(contentBytes / 2));
        file.seek(at - ShapeFile::RecordHeaderSize);
        const QByteArray head = file.read(ShapeFile::RecordHeaderSize);
        content = file.read(contentBytes);
        if (head.size() != ShapeFile::RecordHeaderSize || content.size() != contentBytes)
            damaged(QStringLiteral("ошибка чтения"));
        if (qint64(be32(head, 4)) * 2 != contentBytes)
            damaged(
                QStringLiteral("длина в записи %1, в индексе %2").arg(be32(head, 4)).arg(contentBytes / 2));
    }
};
} // namespace

// Replaces the coordinates of an existing record without changing its length, so the index stays
// valid. The record is read whole, altered in memory and written back once after the checks have
// passed; a refusal leaves the file as it was. Z and M values keep their old contents, and the
// file header's box is not updated here.
void WriteBack(const QString& shpPath, int record, int32_t offsetWords, int32_t contentBytes,
               const MapTypes::TMapBox& box, const QVector<QVector<MapTypes::TMapPoint>>& parts) {
    requireFinite(shpPath, {box.MinX, box.MinY, box.MaxX, box.MaxY});
    for (const auto& part : parts)
        for (const MapTypes::TMapPoint& p : part)
            requireFinite(shpPath, {p.X, p.Y});
    OpenRecord r(shpPath, record, offsetWords, contentBytes);
    const bool coded = codedHeader(r.header);
    QByteArray& c = r.content;
    auto refuse = [&](const QString& why) {
        throw VlmError(
            QStringLiteral("Файл %1: запись %2 не записана (%3)").arg(shpPath).arg(record).arg(why));
    };
    // The layout is chosen by the type in the file header, as in ReadHead, and not by the type in
    // the record.
    switch (ShapeFile::KindOf(le32(r.header, 32))) {
    case ShapeFile::Kind::Point:
        if (c.size() < ShapeFile::PointContentSize)
            refuse(QStringLiteral("запись короче точки"));
        // A point's position is taken from the box's minimum corner; parts is not used.
        ShapeFile::PutDouble(c, 4, encoded(coded, box.MinX, 0));
        ShapeFile::PutDouble(c, 12, encoded(coded, box.MinY, 1));
        break;
    case ShapeFile::Kind::Poly: {
        if (c.size() < ShapeFile::PolyHeadSize)
            refuse(QStringLiteral("запись короче заголовка"));
        const int32_t numParts = le32(c, 36), numPoints = le32(c, 40);
        if (numParts < 0 || numPoints < 0 ||
            ShapeFile::PolyHeadSize + 4 * qint64(numParts) + 16 * qint64(numPoints) > c.size())
            refuse(QStringLiteral("частей %1, точек %2").arg(numParts).arg(numPoints));
        if (parts.size() != numParts)
            refuse(QStringLiteral("частей %1 вместо %2").arg(parts.size()).arg(numParts));
        for (int k = 0; k < numParts; ++k) {
            const int32_t start = le32(c, ShapeFile::PolyHeadSize + 4 * k);
            const int32_t end = k + 1 < numParts ? le32(c, ShapeFile::PolyHeadSize + 4 * (k + 1)) : numPoints;
            // A part's size is the next start minus its own, and the last part ends at the number
            // of points: starts 0 and 5 with 9 points require 5 and 4. The starts stay as stored,
            // so another division would attach points to the wrong part.
            if (end - start != parts[k].size())
                refuse(QStringLiteral("в части %1 точек %2 вместо %3")
                           .arg(k + 1)
                           .arg(parts[k].size())
                           .arg(end - start));
        }
        // The box is the caller's and is not compared with the points.
        ShapeFile::PutDouble(c, 4, encoded(coded, box.MinX, 0));
        ShapeFile::PutDouble(c, 12, encoded(coded, box.MinY, 1));
        ShapeFile::PutDouble(c, 20, encoded(coded, box.MaxX, 0));
        ShapeFile::PutDouble(c, 28, encoded(coded, box.MaxY, 1));
        qsizetype at = ShapeFile::PolyHeadSize + 4 * qsizetype(numParts);
        for (const auto& part : parts)
            for (const MapTypes::TMapPoint& p : part) {
                ShapeFile::PutDouble(c, at, encoded(coded, p.X, 0));
                ShapeFile::PutDouble(c, at + 8, encoded(coded, p.Y, 1));
                at += 16;
            }
        break;
    }
    case ShapeFile::Kind::Image:
    case ShapeFile::Kind::Other:
        refuse(QStringLiteral("тип объектов %1").arg(le32(r.header, 32)));
    }
    writeAt(r.file, r.at, c);
}

// Puts prepared content in place of the old, for any shape type and without examining it.
// Coordinates must already be in the form the file uses.
void WriteBackContent(const QString& shpPath, int record, int32_t offsetWords, int32_t contentBytes,
                      const QByteArray& content) {
    // A longer content would run into the next record, and a shorter one would contradict the
    // length stored in the record and in the index.
    if (content.size() != contentBytes)
        throw VlmError(QStringLiteral("Файл %1: запись %2 не записана (длина %3 вместо %4)")
                           .arg(shpPath)
                           .arg(record)
                           .arg(content.size() / 2)
                           .arg(contentBytes / 2));
    OpenRecord r(shpPath, record, offsetWords, contentBytes);
    writeAt(r.file, r.at, content);
}

// Puts the mark before the name and cuts the name at its first dot: "a/roads.shp" with '~' gives
// "a/~roads.Shp". The files stay in the layer's folder, so renaming one into place does not cross
// file systems.
ShapeFile::LayerFiles MarkedNames(const QString& shpPath, QChar mark) {
    const QFileInfo info(shpPath);
    QString name = info.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    const QString base = info.dir().filePath(QString(mark) + name);
    return ShapeFile::LayerFiles{base + QStringLiteral(".Shp"), base + QStringLiteral(".Shx"),
                                 base + QStringLiteral(".Dbf")};
}

namespace {
// The record's box from its content, by the file's shape type; unset for a
// null record or one of another type.
Box contentBox(const char* c, qint64 size, int32_t shapeType, bool coded) {
    Box b;
    auto num = [c](int at) {
        uint64_t v = 0;
        std::memcpy(&v, c + at, 8);
        return std::bit_cast<double>(qFromLittleEndian(v));
    };
    // Compared with zero alone, which looks the same in either byte order, so it is not converted.
    uint32_t type = 0;
    if (size >= 4)
        std::memcpy(&type, c, 4);
    if (size < 4 || type == 0)
        return b;
    auto dec = [coded](double x, int axis) { return coded ? MapCode::DecodeCoordinate(axis, x) : x; };
    switch (ShapeFile::KindOf(shapeType)) {
    case ShapeFile::Kind::Point:
        // A record too short for its kind leaves the box unset instead of throwing, so it is
        // carried over without affecting the layer's box.
        if (size >= ShapeFile::PointContentSize)
            b.Widen(dec(num(4), 0), dec(num(12), 1));
        break;
    case ShapeFile::Kind::Poly:
        if (size >= ShapeFile::PolyHeadSize) {
            // Widening an unset box by the two stored corners gives back exactly the record's box.
            b.Widen(dec(num(4), 0), dec(num(12), 1));
            b.Widen(dec(num(20), 0), dec(num(28), 1));
        }
        break;
    case ShapeFile::Kind::Image: // never coded
        if (size >= ShapeFile::ImageHeadSize) {
            b.Widen(num(4), num(12));
            b.Widen(num(20), num(28));
        }
        break;
    case ShapeFile::Kind::Other:
        break;
    }
    return b;
}

// Removes the named files when it goes, unless released.
struct Cleanup {
    QStringList files;
    ~Cleanup() {
        for (const QString& f : files)
            QFile::remove(f);
    }
};

void copyOver(const QString& from, const QString& to) {
    // QFile::copy refuses to overwrite, so the old target has to go first. If it did not exist,
    // the failed removal does no harm.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(to));
}
} // namespace

// Removes records by position, counted from 0. The kept ones are written to temporary files next
// to the layer, which replace the live files at the end. A stop by the user returns false before
// the live files are touched, and so does an error up to that point, by throwing.
bool RemoveRecords(const ShapeFile::LayerFiles& files, QVector<int> indices) {
    // Sorted, so one iterator can move along with the loop over the records, and without
    // duplicates, so that a table row is listed once.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    const QVector<MapTypes::TMapObject> objects = ShapeFile::ReadIndex(files.Shx);
    const ShapeFile::LayerFiles temp = MarkedNames(files.Shp, QLatin1Char('~'));
    const ShapeFile::LayerFiles backup = MarkedNames(files.Shp, QLatin1Char('`'));
    // Declared before the output files, so it is destroyed after them and they are closed when it
    // deletes. This covers an exception and a stop as well; after success the files have been
    // renamed and nothing is left to delete.
    Cleanup cleanup{{temp.Shp, temp.Shx, temp.Dbf}};

    QFile in(files.Shp);
    if (!in.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(files.Shp));
    const QByteArray header = in.read(ShapeFile::HeaderSize);
    if (header.size() != ShapeFile::HeaderSize)
        throw VlmError(QStringLiteral("Файл %1 короче заголовка").arg(files.Shp));
    const bool coded = codedHeader(header);
    const int32_t shapeType = le32(header, 32);
    QFile shp(temp.Shp), shx(temp.Shx);
    for (QFile* f : {&shp, &shx})
        if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw VlmError(QStringLiteral("Не удалось создать файл %1").arg(f->fileName()));
    auto put = [](QFile& f, const QByteArray& bytes) {
        if (f.write(bytes) != bytes.size())
            throw VlmError(
                QStringLiteral("Не удалось записать файл %1: %2").arg(f.fileName(), f.errorString()));
    };
    put(shp, header);
    {
        QFile shxIn(files.Shx);
        if (!shxIn.open(QIODevice::ReadOnly))
            throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(files.Shx));
        // The header is copied for its file code and type. Its length and box are still the old
        // ones until RefreshHeaders corrects them.
        put(shx, shxIn.read(ShapeFile::HeaderSize));
    }

    GreedGauges& gauges = GreedGauges::instance();
    const bool showGauges = objects.size() > 100000;
    // Closes the progress display on any way out of the function, exceptions included.
    struct CloseGauges {
        bool shown;
        ~CloseGauges() {
            if (shown)
                GreedGauges::instance().Close();
        }
    } closeGauges{showGauges};
    if (showGauges) {
        gauges.Show();
        gauges.SetMax(100);
    }
    const qint64 size = in.size();
    // The offset of the next kept record in the new file, starting right after the header. It
    // becomes the record's index entry and is also what the size limit is checked against.
    qint64 words = ShapeFile::HeaderSize / 2;
    int32_t number = 0;
    Box box;
    auto next = indices.cbegin();
    QByteArray entry(8, '\0');
    QByteArray shpBuffer, shxBuffer;
    for (qsizetype j = 0; j < objects.size(); ++j) {
        // Passes over negative positions. Those beyond the last record are not reached by the loop
        // and so remove no shape.
        while (next != indices.cend() && *next < j)
            ++next;
        if (next != indices.cend() && *next == j)
            continue;
        const MapTypes::TMapObject& o = objects[j];
        const qint64 at = qint64(o.ShxOffset) * 2;
        // Checked before the record is read, because the length comes from the index and decides
        // how much is allocated.
        if (at < ShapeFile::HeaderSize || at + ShapeFile::RecordHeaderSize + o.ContentLength > size)
            throw VlmError(
                QStringLiteral("Файл %1: запись %2 повреждена (смещение %3 и длина %4 за концом файла)")
                    .arg(files.Shp)
                    .arg(j + 1)
                    .arg(o.ShxOffset)
                    .arg(o.ContentLength / 2));
        in.seek(at);
        QByteArray rec = in.read(ShapeFile::RecordHeaderSize + o.ContentLength);
        if (rec.size() != ShapeFile::RecordHeaderSize + o.ContentLength)
            throw VlmError(
                QStringLiteral("Файл %1: запись %2 повреждена (ошибка чтения)").arg(files.Shp).arg(j + 1));
        if (qint64(be32(rec, 4)) * 2 != o.ContentLength)
            throw VlmError(QStringLiteral("Файл %1: запись %2 повреждена (длина в записи %3, в индексе %4)")
                               .arg(files.Shp)
                               .arg(j + 1)
                               .arg(be32(rec, 4))
                               .arg(o.ContentLength / 2));
        if (words + rec.size() / 2 > INT32_MAX)
            throw VlmError(QStringLiteral("Файл %1 превышает предельный размер").arg(temp.Shp));
        // Kept records are numbered anew without gaps. If position 2 is removed, positions 0, 1
        // and 3 become records 1, 2 and 3. The offsets change as well, while the content is copied
        // unaltered.
        ShapeFile::PutBE32(rec, 0, ++number);
        ShapeFile::PutBE32(entry, 0, int32_t(words));
        ShapeFile::PutBE32(entry, 4, o.ContentLength / 2);
        // The layer's box is gathered again from the kept records, since removing one at the edge
        // can make it smaller.
        box.Widen(
            contentBox(rec.constData() + ShapeFile::RecordHeaderSize, o.ContentLength, shapeType, coded));
        shpBuffer += rec;
        shxBuffer += entry;
        words += rec.size() / 2;
        // Both buffers are written out once the shapes reach 1048576 bytes, which avoids many
        // small writes without holding the whole layer in memory.
        if (shpBuffer.size() >= (1 << 20)) {
            put(shp, shpBuffer);
            put(shx, shxBuffer);
            shpBuffer.clear();
            shxBuffer.clear();
        }
        if (showGauges && j % 1000 == 0) {
            gauges.SetProgress(int(j * 100 / objects.size()));
            if (gauges.Stopped())
                return false;
        }
    }
    put(shp, shpBuffer);
    put(shx, shxBuffer);
    // Closing flushes the data. RefreshHeaders opens the files again by name and takes their
    // lengths from the sizes on disk, so it has to come after this.
    shp.close();
    shx.close();
    in.close();
    RefreshHeaders(temp.Shp, temp.Shx, box);

    // The table: the rows of the removed records go, "ID" follows the rows'
    // positions.
    DbaseEditor table(files.Dbf);
    QList<quint32> rows;
    // Table rows count from 1: position 2 is row 3. Negative positions are dropped before the
    // conversion to an unsigned number.
    for (int i : indices)
        if (i >= 0)
            rows.append(quint32(i) + 1);
    table.RemoveRecords(rows);
    const int id = table.FieldIndex(QStringLiteral("ID"));
    // Runs after the removal, so the numbers match the new rows and, where table and shapes
    // correspond row by row, the new record numbers.
    if (id >= 0)
        for (quint32 r = 1; r <= table.RecordCount(); ++r)
            table.SetValue(r, id, QString::number(r));
    table.Save(temp.Dbf);
    // The last chance to stop: from here on the live files are replaced.
    if (showGauges && gauges.Stopped())
        return false;

    // The state before the command, then the new files into place.
    const QString live[3] = {files.Shp, files.Shx, files.Dbf};
    const QString made[3] = {temp.Shp, temp.Shx, temp.Dbf};
    const QString kept[3] = {backup.Shp, backup.Shx, backup.Dbf};
    // The three copies are complete before the first live file changes, so the error path below
    // has something to restore from. They stay on disk afterwards.
    for (int i = 0; i < 3; ++i)
        copyOver(live[i], kept[i]);
    for (int i = 0; i < 3; ++i) {
        // On POSIX systems std::rename replaces an existing target in one step, whereas
        // QFile::rename refuses to.
        if (std::rename(QFile::encodeName(made[i]).constData(), QFile::encodeName(live[i]).constData()) !=
            0) {
            // Files before i have already been replaced and are restored from the copies; file i
            // and those after it are still the old ones. If the .dbf fails, the .shp and .shx are
            // put back, so the three match again.
            for (int k = 0; k < i; ++k)
                copyOver(kept[k], live[k]);
            throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(live[i]));
        }
    }
    return true;
}
} // namespace ShapeWriter

namespace ShapeWriter {
// Writes provisional headers to reserve their space, so that records can follow at once. The
// correct lengths and box are known after the last record, and Finish writes them.
Writer::Writer(QIODevice& shp, QIODevice& shx, int32_t shapeType, const QString& name)
    : m_shp(shp), m_shx(shx), m_type(shapeType), m_name(name) {
    put(m_shp, Header(m_shpWords));
    put(m_shx, Header(ShapeFile::HeaderSize / 2));
}

// Uses the plain file code, so the coordinates of this writer are stored unencoded. Without a box
// the four values remain zero.
QByteArray Writer::Header(qint64 lengthWords) const {
    QByteArray h(ShapeFile::HeaderSize, '\0');
    ShapeFile::PutBE32(h, 0, ShapeFile::PlainFileCode);
    ShapeFile::PutBE32(h, 24, int32_t(lengthWords));
    ShapeFile::PutLE32(h, 28, 1000);
    ShapeFile::PutLE32(h, 32, m_type);
    if (m_box.Set) {
        ShapeFile::PutDouble(h, 36, m_box.MinX);
        ShapeFile::PutDouble(h, 44, m_box.MinY);
        ShapeFile::PutDouble(h, 52, m_box.MaxX);
        ShapeFile::PutDouble(h, 60, m_box.MaxY);
    }
    return h;
}

void Writer::put(QIODevice& device, const QByteArray& bytes) {
    if (device.write(bytes) != bytes.size())
        throw VlmError(QStringLiteral("Не удалось записать файл %1: %2").arg(m_name, device.errorString()));
}

// Adds one record of parts and points, without Z or M values. An object without points becomes a
// null record of 4 zero bytes, which keeps its place in the numbering and does not affect the
// layer's box. The starts are stored as given, so the caller must supply them ascending from 0.
void Writer::Append(const QVector<int32_t>& starts, const QVector<MapTypes::TMapPoint>& points) {
    const bool null = points.isEmpty();
    const qint64 bytes =
        null ? 4 : ShapeFile::PolyHeadSize + 4 * qint64(starts.size()) + 16 * qint64(points.size());
    if ((m_shpWords + 4 + bytes / 2) > INT32_MAX)
        throw VlmError(QStringLiteral("Файл %1 превышает предельный размер").arg(m_name));
    // Positions in rec include the 8-byte record header: the content's type is at 8, its box at 12
    // and the part starts at 52.
    QByteArray rec(ShapeFile::RecordHeaderSize + bytes, '\0');
    ShapeFile::PutBE32(rec, 0, m_records + 1);
    ShapeFile::PutBE32(rec, 4, int32_t(bytes / 2));
    if (!null) {
        Box box;
        for (const MapTypes::TMapPoint& p : points)
            box.Widen(p.X, p.Y);
        ShapeFile::PutLE32(rec, 8, m_type);
        ShapeFile::PutDouble(rec, 12, box.MinX);
        ShapeFile::PutDouble(rec, 20, box.MinY);
        ShapeFile::PutDouble(rec, 28, box.MaxX);
        ShapeFile::PutDouble(rec, 36, box.MaxY);
        ShapeFile::PutLE32(rec, 44, int32_t(starts.size()));
        ShapeFile::PutLE32(rec, 48, int32_t(points.size()));
        qsizetype at = 52;
        for (int32_t s : starts) {
            ShapeFile::PutLE32(rec, at, s);
            at += 4;
        }
        for (const MapTypes::TMapPoint& p : points) {
            ShapeFile::PutDouble(rec, at, p.X);
            ShapeFile::PutDouble(rec, at + 8, p.Y);
            at += 16;
        }
        m_box.Widen(box);
    }
    QByteArray entry(8, '\0');
    // The entry takes m_shpWords before it moves on. With it at 50, a record of one part and 5
    // points has 128 content bytes: the entry says 50 and 64, and the next record starts at 50 +
    // 68 = 118.
    ShapeFile::PutBE32(entry, 0, int32_t(m_shpWords));
    ShapeFile::PutBE32(entry, 4, int32_t(bytes / 2));
    put(m_shp, rec);
    put(m_shx, entry);
    m_shpWords += rec.size() / 2;
    ++m_records;
}

// Call it after the last Append. It goes back to the start to replace the provisional headers, so
// both devices must allow seeking.
void Writer::Finish() {
    for (QIODevice* d : {&m_shp, &m_shx})
        if (!d->seek(0))
            throw VlmError(QStringLiteral("Не удалось записать файл %1: %2").arg(m_name, d->errorString()));
    put(m_shp, Header(m_shpWords));
    // An index entry is 4 words long: with 3 records the length is 50 + 12 = 62.
    put(m_shx, Header(ShapeFile::HeaderSize / 2 + 4 * qint64(m_records)));
    // Leaves both devices at their end instead of just behind the header, where a further write
    // would overwrite the first record.
    m_shp.seek(m_shp.size());
    m_shx.seek(m_shx.size());
}
} // namespace ShapeWriter
