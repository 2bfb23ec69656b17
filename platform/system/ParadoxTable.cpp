#include "platform/system/ParadoxTable.h"

#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Days from 1 January of year 1 (day 1) to the Julian day numbering.
constexpr qint64 kJulianOffset = 1721425;
constexpr int kMbBlock = 4096;

quint16 le16(const char* p) {
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}
quint32 le32(const char* p) {
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16) |
           (quint32(quint8(p[3])) << 24);
}
quint64 be(const char* p, int n) {
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | quint8(p[i]);
    return v;
}
bool allZero(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

[[noreturn]] void damaged(const QString& name, const QString& why) {
    throw VlmError(QStringLiteral("Файл %1 не является исправной таблицей Paradox: %2").arg(name, why));
}

int fixedSize(ParadoxType t) {
    switch (t) {
    case ParadoxType::Short:
        return 2;
    case ParadoxType::Date:
    case ParadoxType::Long:
    case ParadoxType::Time:
    case ParadoxType::AutoIncrement:
        return 4;
    case ParadoxType::Currency:
    case ParadoxType::Number:
    case ParadoxType::Timestamp:
        return 8;
    case ParadoxType::Logical:
        return 1;
    case ParadoxType::Bcd:
        return 17;
    default:
        return 0;
    }
}

bool knownType(quint8 t) {
    switch (t) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x09:
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x10:
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x17:
    case 0x18:
        return true;
    default:
        return false;
    }
}

bool isBlob(ParadoxType t) {
    return t == ParadoxType::Memo || t == ParadoxType::Blob || t == ParadoxType::FormattedMemo ||
           t == ParadoxType::Ole || t == ParadoxType::Graphic;
}

bool isText(ParadoxType t) {
    return t == ParadoxType::Memo || t == ParadoxType::FormattedMemo;
}

double number(const char* p) {
    char b[8];
    std::memcpy(b, p, 8);
    if (quint8(b[0]) & 0x80) {
        b[0] = char(quint8(b[0]) ^ 0x80);
    } else {
        for (char& c : b)
            c = char(~quint8(c));
    }
    const quint64 bits = be(b, 8);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

double bcd(const char* p, int decimals) {
    const bool negative = !(quint8(p[0]) & 0x80);
    // 34 nibbles: the first two hold the sign and the size, then the digits,
    // the last `decimals` of them after the point.
    long double value = 0;
    long double scale = 1;
    for (int i = 2; i < 34; ++i) {
        int nibble = (i % 2) ? (quint8(p[i / 2]) & 0x0F) : (quint8(p[i / 2]) >> 4);
        if (negative)
            nibble = 0x0F - nibble;
        if (nibble > 9)
            nibble = 9;
        value = value * 10 + nibble;
        if (i >= 34 - decimals)
            scale *= 10;
    }
    const double d = double(value / scale);
    return negative ? -d : d;
}

class Parser {
public:
    Parser(const QByteArray& bytes, const QString& name, const QByteArray& blobs, const QString& blobName)
        : m_bytes(bytes), m_name(name), m_blobs(blobs), m_blobName(blobName) {}

    ParadoxTable parse(bool headerOnly) {
        ParadoxTable t;
        const char* d = m_bytes.constData();
        const qsizetype size = m_bytes.size();
        if (size < 0x58)
            damaged(m_name, QStringLiteral("заголовок короче 88 байт"));
        m_recordSize = le16(d);
        m_headerSize = le16(d + 2);
        t.FileType = quint8(d[4]);
        const int maxTable = quint8(d[5]);
        const quint32 numRecords = le32(d + 6);
        const int fileBlocks = le16(d + 0x0C);
        const int firstBlock = le16(d + 0x0E);
        const int numFields = le16(d + 0x21);
        t.Version = quint8(d[0x39]);
        if (t.FileType > 8)
            damaged(m_name, QStringLiteral("неизвестный тип файла %1").arg(t.FileType));
        if (m_headerSize < 0x58 || m_headerSize > size)
            damaged(m_name, QStringLiteral("размер заголовка %1 не совпадает с файлом").arg(m_headerSize));
        if (numFields < 1 || numFields > 1024)
            damaged(m_name, QStringLiteral("число полей %1").arg(numFields));
        const bool dataFile = t.FileType == 0 || t.FileType == 2 || t.FileType == 5 || t.FileType == 8;
        const int fieldInfo = (t.Version >= 5 && dataFile) ? 0x78 : 0x58;
        if (t.Version >= 5 && dataFile) {
            const int page = le16(d + 0x6A);
            t.CodePage = page == 866 ? 866 : 1251;
        }
        int pos = fieldInfo;
        auto need = [&](qsizetype n, const QString& what) {
            if (pos + n > m_headerSize)
                damaged(m_name, QStringLiteral("%1 выходит за заголовок").arg(what));
        };
        need(qsizetype(numFields) * 2, QStringLiteral("описание полей"));
        int total = 0;
        for (int i = 0; i < numFields; ++i) {
            const quint8 type = quint8(d[pos + 2 * i]);
            const int fsize = quint8(d[pos + 2 * i + 1]);
            if (!knownType(type))
                damaged(m_name, QStringLiteral("поле %1 неизвестного типа 0x%2")
                                    .arg(i + 1)
                                    .arg(type, 2, 16, QLatin1Char('0')));
            ParadoxField f;
            f.Type = ParadoxType(type);
            f.Size = fsize;
            if (f.Type == ParadoxType::Bcd) {
                f.Decimals = fsize;
                f.Size = 17;
                if (fsize > 32)
                    damaged(m_name, QStringLiteral("поле %1: %2 знаков после запятой").arg(i + 1).arg(fsize));
            }
            const int fixed = fixedSize(f.Type);
            if ((fixed && f.Size != fixed) || (isBlob(f.Type) && f.Size < 10) || f.Size < 1)
                damaged(m_name, QStringLiteral("поле %1 размером %2").arg(i + 1).arg(f.Size));
            total += f.Size;
            t.Fields.append(f);
        }
        if (total != m_recordSize)
            damaged(m_name,
                    QStringLiteral("длина записи %1 не равна сумме полей %2").arg(m_recordSize).arg(total));
        pos += numFields * 2;
        // The table-name pointer and one pointer per field name, then the
        // table name in a fixed slot, then the field names.
        need(4 + qsizetype(numFields) * 4, QStringLiteral("указатели имён"));
        pos += 4 + numFields * 4;
        const int nameSlot = t.Version >= 0x0C ? 261 : 79;
        need(nameSlot, QStringLiteral("имя таблицы"));
        t.TableName = text(QByteArray(d + pos, qstrnlen(d + pos, nameSlot)), t.CodePage);
        pos += nameSlot;
        for (int i = 0; i < numFields; ++i) {
            const char* start = d + pos;
            const qsizetype left = m_headerSize - pos;
            const qsizetype len = qstrnlen(start, size_t(left));
            if (len >= left)
                damaged(m_name, QStringLiteral("имя поля %1 выходит за заголовок").arg(i + 1));
            t.Fields[i].Name = text(QByteArray(start, len), t.CodePage);
            pos += int(len) + 1;
        }
        if (headerOnly)
            return t;
        if (t.FileType != 0 && t.FileType != 2)
            damaged(m_name, QStringLiteral("это не таблица данных"));

        static const int sizes[] = {1, 2, 3, 4, 8, 16, 32};
        if (std::find(std::begin(sizes), std::end(sizes), maxTable) == std::end(sizes))
            damaged(m_name, QStringLiteral("размер блока %1 КБ").arg(maxTable));
        const qsizetype blockSize = qsizetype(maxTable) * 1024;
        if (m_recordSize < 1 || m_recordSize > blockSize - 6)
            damaged(m_name, QStringLiteral("длина записи %1").arg(m_recordSize));
        const qsizetype blocksInFile = (size - m_headerSize) / blockSize;
        if (numRecords > quint32(blocksInFile * ((blockSize - 6) / m_recordSize)))
            damaged(m_name, QStringLiteral("%1 записей не помещаются в файл").arg(numRecords));
        t.Records.reserve(qsizetype(numRecords));
        std::vector<bool> seen(size_t(std::max<qsizetype>(blocksInFile, fileBlocks)) + 2, false);
        int block = numRecords ? firstBlock : 0;
        int prev = 0;
        while (block) {
            if (block < 1 || block > blocksInFile)
                damaged(m_name,
                        QStringLiteral("блок %1 за концом файла (после блока %2)").arg(block).arg(prev));
            if (seen[size_t(block)])
                damaged(m_name, QStringLiteral("цепочка блоков зациклена на блоке %1").arg(block));
            seen[size_t(block)] = true;
            const char* b = d + m_headerSize + qsizetype(block - 1) * blockSize;
            const int next = le16(b);
            const int added = qint16(le16(b + 4));
            if (added < -m_recordSize || added % m_recordSize)
                damaged(m_name, QStringLiteral("блок %1: неверная длина данных %2").arg(block).arg(added));
            const int count = added / m_recordSize + 1;
            if (6 + qsizetype(count) * m_recordSize > blockSize)
                damaged(m_name, QStringLiteral("блок %1: %2 записей не помещаются").arg(block).arg(count));
            if (quint32(t.Records.size()) + quint32(count) > numRecords)
                damaged(m_name, QStringLiteral("блок %1: записей больше, чем в заголовке (%2)")
                                    .arg(block)
                                    .arg(numRecords));
            for (int r = 0; r < count; ++r)
                t.Records.append(record(t, b + 6 + qsizetype(r) * m_recordSize, block));
            prev = block;
            block = next;
        }
        if (quint32(t.Records.size()) != numRecords)
            damaged(
                m_name,
                QStringLiteral("в блоках %1 записей, в заголовке %2").arg(t.Records.size()).arg(numRecords));
        return t;
    }

private:
    static QString text(const QByteArray& bytes, int codePage) {
        return CodePage::toUnicode(bytes, codePage == 866 ? CodePage::Page::Cp866 : CodePage::Page::Cp1251);
    }

    QVariantList record(const ParadoxTable& t, const char* p, int block) {
        QVariantList values;
        values.reserve(t.Fields.size());
        for (const ParadoxField& f : t.Fields) {
            values.append(value(t, f, p, block));
            p += f.Size;
        }
        return values;
    }

    QVariant value(const ParadoxTable& t, const ParadoxField& f, const char* p, int block) {
        if (f.Type == ParadoxType::Alpha) {
            const qsizetype len = qstrnlen(p, size_t(f.Size));
            return len ? QVariant(text(QByteArray(p, len), t.CodePage)) : QVariant();
        }
        if (allZero(p, f.Size))
            return QVariant();
        switch (f.Type) {
        case ParadoxType::Short:
            return int(qint16(quint16(be(p, 2)) ^ 0x8000));
        case ParadoxType::Long:
        case ParadoxType::AutoIncrement:
            return int(qint32(quint32(be(p, 4)) ^ 0x80000000u));
        case ParadoxType::Date: {
            const qint32 days = qint32(quint32(be(p, 4)) ^ 0x80000000u);
            return QDate::fromJulianDay(days + kJulianOffset);
        }
        case ParadoxType::Time: {
            const qint32 ms = qint32(quint32(be(p, 4)) ^ 0x80000000u);
            if (ms < 0 || ms >= 86400000)
                return QVariant();
            return QTime::fromMSecsSinceStartOfDay(ms);
        }
        case ParadoxType::Timestamp: {
            const double ms = number(p);
            if (!(ms >= 0 && ms < 4e14))
                return QVariant();
            const qint64 whole = qint64(ms);
            const qint64 days = whole / 86400000;
            return QDateTime(QDate::fromJulianDay(days + kJulianOffset),
                             QTime::fromMSecsSinceStartOfDay(int(whole % 86400000)));
        }
        case ParadoxType::Currency:
        case ParadoxType::Number:
            return number(p);
        case ParadoxType::Logical:
            return (quint8(p[0]) & 0x7F) != 0;
        case ParadoxType::Bcd:
            return bcd(p, f.Decimals);
        case ParadoxType::Bytes:
            return QByteArray(p, f.Size);
        default:
            return blob(t, f, p, block);
        }
    }

    [[noreturn]] void badBlob(int block, const QString& why) {
        damaged(m_blobName.isEmpty() ? m_name : m_blobName,
                QStringLiteral("%1 (запись в блоке %2 файла %3)").arg(why).arg(block).arg(m_name));
    }

    QVariant blob(const ParadoxTable& t, const ParadoxField& f, const char* p, int block) {
        const int leader = f.Size - 10;
        const quint32 offset = le32(p + leader);
        const quint32 length = le32(p + leader + 4);
        QByteArray bytes;
        if (length <= quint32(leader)) {
            bytes = QByteArray(p, length);
        } else {
            const qint64 start = qint64(offset & 0xFFFFFF00u);
            const int index = int(offset & 0xFF);
            const char* mb = m_blobs.constData();
            const qint64 mbSize = m_blobs.size();
            if (m_blobs.isEmpty())
                badBlob(block, QStringLiteral("нет файла .MB для значения поля \"%1\"").arg(f.Name));
            if (start < kMbBlock || start + 12 > mbSize)
                badBlob(block, QStringLiteral("смещение %1 за концом файла .MB").arg(start));
            const quint8 type = quint8(mb[start]);
            qint64 data = 0;
            if (index == 0xFF) {
                if (type != 2)
                    badBlob(block, QStringLiteral("блок .MB по смещению %1 не одиночный").arg(start));
                if (le32(mb + start + 3) != length)
                    badBlob(block, QStringLiteral("длина значения по смещению %1 не совпадает").arg(start));
                data = start + 9;
            } else {
                if (type != 3 || index > 63 || start + 12 + 64 * 5 > mbSize)
                    badBlob(block,
                            QStringLiteral("блок .MB по смещению %1 без значения %2").arg(start).arg(index));
                const char* entry = mb + start + 12 + 5 * index;
                const int div16 = quint8(entry[1]);
                const int mod16 = quint8(entry[4]);
                if (div16 < 1 || quint32((div16 - 1) * 16 + mod16) != length)
                    badBlob(block, QStringLiteral("длина значения %1 по смещению %2 не совпадает")
                                       .arg(index)
                                       .arg(start));
                data = start + qint64(quint8(entry[0])) * 16;
                if (data < start + 12 + 64 * 5 || data + length > start + kMbBlock)
                    badBlob(
                        block,
                        QStringLiteral("значение %1 выходит за блок по смещению %2").arg(index).arg(start));
            }
            if (data + qint64(length) > mbSize)
                badBlob(block, QStringLiteral("значение по смещению %1 длиной %2 за концом файла .MB")
                                   .arg(start)
                                   .arg(length));
            bytes = QByteArray(mb + data, qsizetype(length));
        }
        if (isText(f.Type))
            return text(bytes, t.CodePage);
        return bytes;
    }

    const QByteArray& m_bytes;
    QString m_name;
    const QByteArray& m_blobs;
    QString m_blobName;
    int m_recordSize = 0;
    int m_headerSize = 0;
};

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

} // namespace

int ParadoxTable::FieldIndex(const QString& name) const {
    for (qsizetype i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

ParadoxTable ParadoxTable::Parse(const QByteArray& bytes, const QString& name, const QByteArray& blobs,
                                 const QString& blobName, bool headerOnly) {
    return Parser(bytes, name, blobs, blobName).parse(headerOnly);
}

ParadoxTable ParadoxTable::ReadHeader(const QString& path) {
    return Parse(readFile(path), path, QByteArray(), QString(), true);
}

ParadoxTable ParadoxTable::Read(const QString& path) {
    const QByteArray bytes = readFile(path);
    const ParadoxTable header = Parse(bytes, path, QByteArray(), QString(), true);
    QByteArray blobs;
    QString blobName;
    for (const ParadoxField& f : header.Fields) {
        if (isBlob(f.Type)) {
            const QFileInfo info(path);
            blobName =
                FindFileIgnoringCase(info.absolutePath(), info.completeBaseName() + QStringLiteral(".MB"));
            if (!blobName.isEmpty())
                blobs = readFile(blobName);
            break;
        }
    }
    return Parse(bytes, path, blobs, blobName);
}

QString FindFileIgnoringCase(const QString& folder, const QString& name) {
    const QDir dir(folder);
    if (dir.exists(name))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return QString();
}
