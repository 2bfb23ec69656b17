#include "common/ShapeFile.h"

#include "common/MapCode.h"

#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {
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
    if (dot > slash)
        name.truncate(dot);
    name = name.trimmed();
    // No name, no files (not the folder's own name with a suffix).
    if (name.isEmpty())
        return LayerFiles();
    if (!name.contains(QLatin1Char('/'))) {
        QString folder = Folder;
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        name = QDir(folder).filePath(name);
    }
    auto file = [&name](const char* suffix) {
        const QString built = name + QLatin1String(suffix);
        const QString found = FindIgnoringCase(built);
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

QVector<MapTypes::TMapObject> ParseIndex(const QByteArray& bytes, const QString& path) {
    if (bytes.size() < HeaderSize)
        throw VlmError(QStringLiteral("Файл %1 короче заголовка индекса").arg(path));
    QVector<MapTypes::TMapObject> objects;
    const qsizetype n = (bytes.size() - HeaderSize) / 8;
    objects.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        MapTypes::TMapObject o;
        o.ShxOffset = be32(bytes, int(HeaderSize + 8 * i));
        const int32_t words = be32(bytes, int(HeaderSize + 8 * i + 4));
        if (words < 0 || words > INT32_MAX / 2)
            throw VlmError(QStringLiteral("Файл %1: запись %2 индекса повреждена").arg(path).arg(i + 1));
        o.ContentLength = words * 2;
        objects.append(o);
    }
    return objects;
}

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
double mapDecode(double value, int axis) {
    return MapCode::DecodeCoordinate(axis, value);
}
} // namespace

ShapeReader::ShapeReader(const QString& path) : Decode(mapDecode), m_name(path) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(path));
    m_size = file->size();
    m_device = std::move(file);
    const QByteArray h = read(0, ShapeFile::HeaderSize);
    if (h.size() < ShapeFile::HeaderSize)
        throw VlmError(QStringLiteral("Файл %1 короче заголовка").arg(path));
    m_fileCode = be32(h, 0);
    m_shapeType = le32(h, 32);
}

ShapeReader::ShapeReader(const QByteArray& bytes, const QString& name) : Decode(mapDecode), m_name(name) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_size = bytes.size();
    m_device = std::move(buffer);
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

void ShapeReader::fail(const QString& why) const {
    throw VlmError(QStringLiteral("Файл %1: запись %2 повреждена (%3)").arg(m_name).arg(m_record).arg(why));
}

QByteArray ShapeReader::read(qint64 at, qint64 count) {
    if (!IsOpen() || !m_device->seek(at))
        return QByteArray();
    const QByteArray b = m_device->read(count);
    m_bytesRead += b.size();
    return b;
}

double ShapeReader::coordinate(const QByteArray& b, int at, int axis) const {
    const double v = leDouble(b, at);
    return Coded() && Decode ? Decode(v, axis) : v;
}

ShapeReader::Head ShapeReader::ReadHead(int record, int32_t offsetWords, int32_t contentBytes) {
    using namespace ShapeFile;
    using K = ShapeFile::Kind;
    m_record = record;
    m_partsAt = -1;
    m_head = Head();
    const qint64 at = qint64(offsetWords) * 2;
    if (at < HeaderSize)
        fail(QStringLiteral("смещение %1 внутри заголовка").arg(offsetWords));
    if (contentBytes < 0 || at + RecordHeaderSize + contentBytes > m_size)
        fail(QStringLiteral("смещение %1 и длина %2 за концом файла").arg(offsetWords).arg(contentBytes / 2));

    const K kind = KindOf(m_shapeType);
    const qint64 headSize = kind == K::Point   ? PointContentSize
                            : kind == K::Poly  ? PolyHeadSize
                            : kind == K::Image ? ImageHeadSize
                                               : 0;
    if (contentBytes < headSize)
        fail(QStringLiteral("длина %1 меньше заголовка записи").arg(contentBytes / 2));
    const QByteArray b = read(at, RecordHeaderSize + headSize);
    if (b.size() != RecordHeaderSize + headSize)
        fail(QStringLiteral("ошибка чтения"));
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
        const qint64 need = PolyHeadSize + 4 * qint64(h.NumParts) + 16 * qint64(h.NumPoints);
        if (need > contentBytes)
            fail(QStringLiteral("%1 частей и %2 точек не помещаются в длину %3")
                     .arg(h.NumParts)
                     .arg(h.NumPoints)
                     .arg(contentBytes / 2));
        m_partsAt = at + RecordHeaderSize + PolyHeadSize;
        break;
    }
    case K::Image: {
        // The box of a picture is never coded.
        h.Box = MapTypes::TMapBox{leDouble(b, c + 4), leDouble(b, c + 12), leDouble(b, c + 20),
                                  leDouble(b, c + 28)};
        QByteArray name = b.mid(c + 36, 200);
        const qsizetype zero = name.indexOf('\0');
        if (zero >= 0)
            name.truncate(zero);
        h.ImageName = CodePage::fromCp1251(name);
        h.ImageWidth = le32(b, c + 237);
        h.ImageHeight = le32(b, c + 241);
        h.EntryCount = le32(b, c + 277);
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
        const bool ascending = i == 0 ? starts[i] == 0 : starts[i] > starts[i - 1];
        if (!ascending || starts[i] >= h.NumPoints)
            fail(QStringLiteral("начало части %1: %2").arg(i + 1).arg(starts[i]));
    }
    points.resize(h.NumPoints);
    const int p = 4 * h.NumParts;
    for (int i = 0; i < h.NumPoints; ++i)
        points[i] = MapTypes::TMapPoint{coordinate(b, p + 16 * i, 0), coordinate(b, p + 16 * i + 8, 1), 0};
}

namespace {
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
void WidenBox(MapTypes::TMapBox& b, const MapTypes::TMapBox& o) {
    if (b.MinX == 0 || o.MinX < b.MinX)
        b.MinX = o.MinX;
    if (b.MinY == 0 || o.MinY < b.MinY)
        b.MinY = o.MinY;
    if (b.MaxX == 0 || o.MaxX > b.MaxX)
        b.MaxX = o.MaxX;
    if (b.MaxY == 0 || o.MaxY > b.MaxY)
        b.MaxY = o.MaxY;
}

QVector<MapTypes::TMapBox> BlockBoxes(ShapeReader& shp, const QVector<MapTypes::TMapObject>& objects,
                                      int blockSize) {
    if (blockSize <= 0)
        blockSize = 1;
    QVector<MapTypes::TMapBox> boxes(objects.size() / blockSize + 1);
    for (qsizetype k = 0; k < objects.size(); ++k) {
        const MapTypes::TMapObject& o = objects[k];
        if (o.ContentLength <= 8)
            continue;
        const MapTypes::TMapBox h = shp.ReadHead(int(k + 1), o.ShxOffset, o.ContentLength).Box;
        WidenBox(boxes[k / blockSize], h);
    }
    return boxes;
}
} // namespace ShapeFile

namespace ShapeWriter {
int32_t AppendRecord(const QString& shpPath, const QString& shxPath, const QByteArray& content,
                     const MapTypes::TMapBox& box) {
    QFile shp(shpPath), shx(shxPath);
    QByteArray h = readHeader(shp);
    QByteArray hx = readHeader(shx);
    const qint64 shpSize = shp.size(), shxSize = shx.size();
    if (shpSize % 2 != 0 || (shxSize - ShapeFile::HeaderSize) % 8 != 0 ||
        shpSize / 2 > INT32_MAX - content.size())
        throw VlmError(QStringLiteral("Файл %1 повреждён").arg(shpSize % 2 ? shpPath : shxPath));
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
    // The box and the lengths of both headers.
    double b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = leDouble(h, 36 + 8 * i);
    if (b[0] == 0 || box.MinX < b[0])
        b[0] = box.MinX;
    if (b[1] == 0 || box.MinY < b[1])
        b[1] = box.MinY;
    if (b[2] == 0 || box.MaxX > b[2])
        b[2] = box.MaxX;
    if (b[3] == 0 || box.MaxY > b[3])
        b[3] = box.MaxY;
    for (QByteArray* header : {&h, &hx}) {
        for (int i = 0; i < 4; ++i)
            ShapeFile::PutDouble(*header, 36 + 8 * i, b[i]);
    }
    ShapeFile::PutBE32(h, 24, int32_t((shpSize + rec.size() + content.size()) / 2));
    ShapeFile::PutBE32(hx, 24, int32_t((shxSize + 8) / 2));
    writeAt(shp, 0, h);
    writeAt(shx, 0, hx);
    return offset;
}
} // namespace ShapeWriter

namespace ShapeWriter {
void Box::Widen(double x, double y) {
    if (!Set) {
        MinX = MaxX = x;
        MinY = MaxY = y;
        Set = true;
        return;
    }
    MinX = std::min(MinX, x);
    MinY = std::min(MinY, y);
    MaxX = std::max(MaxX, x);
    MaxY = std::max(MaxY, y);
}

void Box::Widen(const Box& o) {
    if (!o.Set)
        return;
    Widen(o.MinX, o.MinY);
    Widen(o.MaxX, o.MaxY);
}

Writer::Writer(QIODevice& shp, QIODevice& shx, int32_t shapeType, const QString& name)
    : m_shp(shp), m_shx(shx), m_type(shapeType), m_name(name) {
    put(m_shp, Header(m_shpWords));
    put(m_shx, Header(ShapeFile::HeaderSize / 2));
}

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

void Writer::Append(const QVector<int32_t>& starts, const QVector<MapTypes::TMapPoint>& points) {
    const bool null = points.isEmpty();
    const qint64 bytes =
        null ? 4 : ShapeFile::PolyHeadSize + 4 * qint64(starts.size()) + 16 * qint64(points.size());
    if ((m_shpWords + 4 + bytes / 2) > INT32_MAX)
        throw VlmError(QStringLiteral("Файл %1 превышает предельный размер").arg(m_name));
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
    ShapeFile::PutBE32(entry, 0, int32_t(m_shpWords));
    ShapeFile::PutBE32(entry, 4, int32_t(bytes / 2));
    put(m_shp, rec);
    put(m_shx, entry);
    m_shpWords += rec.size() / 2;
    ++m_records;
}

void Writer::Finish() {
    for (QIODevice* d : {&m_shp, &m_shx})
        if (!d->seek(0))
            throw VlmError(QStringLiteral("Не удалось записать файл %1: %2").arg(m_name, d->errorString()));
    put(m_shp, Header(m_shpWords));
    put(m_shx, Header(ShapeFile::HeaderSize / 2 + 4 * qint64(m_records)));
    m_shp.seek(m_shp.size());
    m_shx.seek(m_shx.size());
}
} // namespace ShapeWriter
