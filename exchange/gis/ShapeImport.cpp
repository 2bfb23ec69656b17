/*
 * Turns a set of shapefile bytes into checked records and then into numbered, closed vertices. The
 * main, index and attribute files are located and loaded whole, then walked in index order, where
 * one position selects both the shape and its attribute row. Bad input throws before a caller
 * receives a record, so storing can start from complete data. Coordinates stay in file order,
 * easting first, until the vertex walk swaps, rounds and closes them one ring at a time.
 */
#include "exchange/gis/ShapeImport.h"

#include "common/ShapeFile.h"
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ShapeImport {
namespace {
// Polylines (3) and polygons (5) are accepted, each also in its Z form (+10) and its M form (+20);
// points, multipoints and multipatches are refused.
bool polyType(int32_t type) {
    return type == 3 || type == 5 || type == 13 || type == 15 || type == 23 || type == 25;
}

// Copies the bytes instead of casting the pointer, as the offset need not be aligned. Nothing is
// checked here: the caller must make sure that four bytes exist at the offset.
int32_t le32(const QByteArray& b, qsizetype at) {
    uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return int32_t(qFromLittleEndian(v));
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

// Cutting exactly four characters keeps inner dots: "a.b.SHP" with ".dbf" gives "a.b.dbf". A name
// with another suffix loses only what follows its last dot.
QString sibling(const QString& shp, const char* suffix) {
    const QFileInfo info(shp);
    const QString base = info.fileName().endsWith(QLatin1String(".shp"), Qt::CaseInsensitive)
                             ? info.fileName().chopped(4)
                             : info.completeBaseName();
    return info.path() + QLatin1Char('/') + base + QLatin1String(suffix);
}

// The text of a column of the row when the table has it and it is not blank.
std::optional<QString> cell(const DbaseEditor& t, quint32 row, int field) {
    // A negative index stands for a column the table lacks, so callers can pass the result of
    // FieldIndex unchecked.
    if (field < 0)
        return std::nullopt;
    const QString v = t.Value(row, field);
    if (v.trimmed().isEmpty())
        return std::nullopt;
    // Trimming only decides whether the cell is blank; the value goes back with its spaces.
    return v;
}
} // namespace

Files FilesOf(const QString& shp) {
    Files f;
    f.Shp = ShapeFile::FindIgnoringCase(shp);
    if (f.Shp.isEmpty())
        throw VlmError(QStringLiteral("Не найден файл %1").arg(shp));
    // The sibling names are built from the path that was found, not the one asked for, so they
    // follow the spelling on disk.
    for (auto [target, suffix] : {std::pair{&f.Shx, ".shx"}, std::pair{&f.Dbf, ".dbf"}}) {
        const QString name = sibling(f.Shp, suffix);
        *target = ShapeFile::FindIgnoringCase(name);
        if (target->isEmpty())
            throw VlmError(QStringLiteral("Не найден файл %1").arg(name));
    }
    return f;
}

Contents Read(const Files& files) {
    const QString cpg = DbaseCpgFile(files.Dbf);
    // The ".cpg" is optional, unlike the other three files; without one, Parse gets empty bytes.
    // Only its first 256 bytes are passed on.
    return Parse(readFile(files.Shp), readFile(files.Shx), readFile(files.Dbf), files,
                 cpg.isEmpty() ? QByteArray() : readFile(cpg).left(256));
}

Contents Parse(const QByteArray& shp, const QByteArray& shx, const QByteArray& dbf, const Files& names,
               const QByteArray& cpg) {
    ShapeReader reader(shp, names.Shp);
    if (reader.Coded())
        throw VlmError(QStringLiteral("Файл %1 не является файлом формы (код %2)")
                           .arg(names.Shp)
                           .arg(reader.FileCode()));
    if (!polyType(reader.ShapeType()))
        throw VlmError(QStringLiteral("Файл %1 не содержит полигонов или линий (тип фигур %2)")
                           .arg(names.Shp)
                           .arg(reader.ShapeType()));
    const QVector<MapTypes::TMapObject> index = ShapeFile::ParseIndex(shx, names.Shx);
    // Only the columns read are decoded, row by row.
    const DbaseEditor table(dbf, names.Dbf, DbaseCodePageOfCpg(cpg));
    // Surplus rows are tolerated, but too few are not: the entry at index i reads row i + 1, so
    // each index entry needs a row.
    if (table.RecordCount() < quint32(index.size()))
        throw VlmError(QStringLiteral("В файле %1 %2 записей, а в файле %3 %4")
                           .arg(names.Dbf)
                           .arg(table.RecordCount())
                           .arg(names.Shx)
                           .arg(index.size()));
    const int nameField = table.FieldIndex(QStringLiteral("Name"));
    const int addressFields[] = {table.FieldIndex(QStringLiteral("Adres")),
                                 table.FieldIndex(QStringLiteral("Adress")),
                                 table.FieldIndex(QStringLiteral("Address"))};
    // NUMBER is where the parcels' own export puts the cadastral number; it
    // is taken only in the number's form (groups joined by ":"), since other
    // programs keep a running number there, and a KADASTR or IKN column wins
    // over it.
    const int numberField = table.FieldIndex(QStringLiteral("NUMBER"));
    const int iknFields[] = {table.FieldIndex(QStringLiteral("KADASTR")),
                             table.FieldIndex(QStringLiteral("IKN"))};
    Contents out;
    out.File = QFileInfo(names.Shp).fileName();
    out.Records.reserve(index.size());
    QVector<int32_t> starts;
    QVector<MapTypes::TMapPoint> points;
    for (qsizetype i = 0; i < index.size(); ++i) {
        const int number = int(i + 1);
        const MapTypes::TMapObject& o = index[i];
        // The index counts offsets in 16-bit words: the first record, at word 50, starts at byte
        // 100, and its content follows the record header. The sum is made in 64 bits because
        // doubling a large offset could overflow an int.
        const qint64 content = qint64(o.ShxOffset) * 2 + ShapeFile::RecordHeaderSize;
        if (o.ShxOffset < ShapeFile::HeaderSize / 2 || o.ContentLength < 4 || content + 4 > shp.size())
            throw VlmError(QStringLiteral("Файл %1, запись %2: смещение %3 вне файла")
                               .arg(names.Shp)
                               .arg(number)
                               .arg(o.ShxOffset));
        const int32_t type = le32(shp, content);
        // A null shape is counted and passed over, but its number is used up. If record 2 is null,
        // record 3 still takes attribute row 3.
        if (type == 0) {
            ++out.NullRecords;
            continue;
        }
        if (type != reader.ShapeType())
            throw VlmError(QStringLiteral("Файл %1, запись %2: тип фигуры %3 вместо %4")
                               .arg(names.Shp)
                               .arg(number)
                               .arg(type)
                               .arg(reader.ShapeType()));
        // ReadParts is not told which record to read, so ReadHead for this record has to come
        // first.
        reader.ReadHead(number, o.ShxOffset, o.ContentLength);
        reader.ReadParts(starts, points);
        Record r;
        r.Parts.reserve(starts.size());
        for (qsizetype p = 0; p < starts.size(); ++p) {
            // A part ends where the next one starts, the last at the end of the points: starts 0
            // and 5 over 9 points give 0 to 4 and 5 to 8.
            const qsizetype end = p + 1 < starts.size() ? starts[p + 1] : points.size();
            QVector<MapTypes::TMapPoint> part;
            part.reserve(std::max<qsizetype>(0, end - starts[p]));
            for (qsizetype k = starts[p]; k < end; ++k) {
                if (!std::isfinite(points[k].X) || !std::isfinite(points[k].Y))
                    throw VlmError(QStringLiteral("Файл %1, запись %2: точка %3 без конечных координат")
                                       .arg(names.Shp)
                                       .arg(number)
                                       .arg(k + 1));
                part.append({points[k].X, points[k].Y, 0});
            }
            r.Parts.append(std::move(part));
        }
        const quint32 row = quint32(number);
        if (auto name = cell(table, row, nameField))
            r.Address = std::move(*name);
        else
            r.Address = QStringLiteral("Ділянка № %1").arg(number, 3, 10, QLatin1Char('0'));
        // There is no break, so a later filled column replaces an earlier one: Address wins over
        // Adress, that over Adres, and each of them over Name or the numbered default such as
        // "Ділянка № 007".
        for (int field : addressFields)
            if (const auto v = cell(table, row, field))
                r.Address = *v;
        if (const auto v = cell(table, row, numberField); v && v->contains(QLatin1Char(':')))
            r.IKN = *v;
        // Runs after NUMBER and again without a break, so a filled IKN wins over KADASTR, and
        // either replaces what NUMBER gave.
        for (int field : iknFields)
            if (const auto v = cell(table, row, field))
                r.IKN = *v;
        out.Records.append(std::move(r));
    }
    return out;
}

// Resumes from the saved part and position on each call. An open part A, B, C comes out as A, B,
// C, A, the last from the closing branch on a call of its own; an empty part yields nothing.
bool VertexWalk::Next(Vertex& out) {
    while (m_part < m_record.Parts.size()) {
        const QVector<MapTypes::TMapPoint>& part = m_record.Parts[m_part];
        if (m_closing) {
            // An open part is closed by a copy of its first vertex.
            m_closing = false;
            ++m_part;
            m_at = 0;
            m_number = m_start.Number;
            out = m_start;
            return true;
        }
        if (m_at >= part.size()) {
            ++m_part;
            m_at = 0;
            continue;
        }
        const MapTypes::TMapPoint& p = part[m_at++];
        // Rounding comes before the ends are compared, so a ring whose ends differ only below the
        // kept decimals counts as closed and gets no extra vertex.
        Vertex v{Precision::RoundByPrecision(p.Y, 1, 0, m_precision),
                 Precision::RoundByPrecision(p.X, 1, 0, m_precision), ++m_number};
        if (m_at == 1)
            m_start = v;
        // The position has already moved past this vertex, so equality means it is the last. The
        // size test below keeps a part of one point from matching itself; that point is given
        // twice.
        if (m_at == part.size()) {
            // A last vertex at the first's place closes the part itself.
            if (part.size() > 1 && v.X == m_start.X && v.Y == m_start.Y) {
                v.Number = m_start.Number;
                m_number = m_start.Number;
                ++m_part;
                m_at = 0;
            } else {
                m_closing = true;
            }
        }
        out = v;
        return true;
    }
    return false;
}

QVector<Vertex> Vertices(const Record& record, const Precision::PrecisionSettings& precision) {
    QVector<Vertex> out;
    VertexWalk walk(record, precision);
    Vertex v;
    while (walk.Next(v))
        out.append(v);
    return out;
}

} // namespace ShapeImport
