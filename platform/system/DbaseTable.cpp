#include "platform/system/DbaseTable.h"

#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {
constexpr char kLevel = 0x03;       // dBASE III+ without memo
constexpr char kCodePage866 = 0x65; // language driver: DOS Russian, 866
constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr int kMaxWidth = 254;
constexpr int kMaxNameBytes = 10;

quint32 le32(const QByteArray& b, int at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}
quint16 le16(const QByteArray& b, int at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}
void put32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void put16(QByteArray& b, int at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

[[noreturn]] void fail(const QString& name, const QString& why) {
    throw VlmError(QStringLiteral("Файл %1 не является таблицей dBASE III: %2").arg(name, why));
}

QString cpgPath(const QString& path) {
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".cpg");
}

void writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VlmError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString()));
}
} // namespace

int DbaseTable::FieldIndex(const QString& name) const {
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

DbaseTable DbaseTable::Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    return Parse(file.readAll(), path);
}

DbaseTable DbaseTable::Parse(const QByteArray& bytes, const QString& name) {
    const qint64 size = bytes.size();
    if (size < kHeaderSize + 1)
        fail(name, QStringLiteral("файл короче заголовка"));
    if (bytes[0] != kLevel)
        fail(name,
             QStringLiteral("другой уровень dBASE (0x%1)").arg(quint8(bytes[0]), 2, 16, QLatin1Char('0')));
    const quint32 records = le32(bytes, 4);
    const int headerLength = le16(bytes, 8);
    const int recordLength = le16(bytes, 10);
    if (headerLength < kHeaderSize + 1 || headerLength > size)
        fail(name, QStringLiteral("длина заголовка %1 вне файла").arg(headerLength));

    DbaseTable table;
    QList<int> offsets;
    int at = kHeaderSize;
    int width = 1; // the deletion flag
    bool terminated = false;
    while (at < headerLength) {
        if (bytes[at] == '\r') {
            terminated = true;
            break;
        }
        if (at + kDescriptorSize > headerLength)
            fail(name, QStringLiteral("описание поля %1 выходит за заголовок").arg(table.Fields.size() + 1));
        QByteArray rawName = bytes.mid(at, 11);
        const qsizetype zero = rawName.indexOf('\0');
        if (zero >= 0)
            rawName.truncate(zero);
        const int fieldWidth = quint8(bytes[at + 16]);
        if (fieldWidth == 0)
            fail(name, QStringLiteral("поле %1 нулевой длины").arg(table.Fields.size() + 1));
        table.Fields.append({CodePage::fromCp866(rawName).trimmed(), fieldWidth});
        offsets.append(width);
        width += fieldWidth;
        at += kDescriptorSize;
    }
    if (!terminated)
        fail(name, QStringLiteral("заголовок без завершающего байта"));
    if (table.Fields.isEmpty())
        fail(name, QStringLiteral("нет полей"));
    if (width != recordLength)
        fail(name,
             QStringLiteral("длина записи %1 не равна сумме длин полей %2").arg(recordLength).arg(width));
    if (qint64(headerLength) + qint64(records) * recordLength > size)
        fail(name, QStringLiteral("%1 записей не помещаются в файл").arg(records));

    for (quint32 r = 0; r < records; ++r) {
        const qint64 start = headerLength + qint64(r) * recordLength;
        if (bytes[start] == '*')
            continue;
        QStringList values;
        for (int f = 0; f < table.Fields.size(); ++f) {
            QByteArray raw = bytes.mid(start + offsets[f], table.Fields[f].Width);
            while (!raw.isEmpty() && (raw.endsWith(' ') || raw.endsWith('\0')))
                raw.chop(1);
            values.append(CodePage::fromCp866(raw));
        }
        table.Records.append(values);
    }
    return table;
}

QByteArray DbaseTable::Bytes() const {
    if (Fields.isEmpty())
        throw VlmError(QStringLiteral("Таблица dBASE без полей"));
    QSet<QString> seen;
    int recordLength = 1;
    for (const DbaseField& f : Fields) {
        const QByteArray name = CodePage::toCp866(f.Name);
        if (name.isEmpty() || name.size() > kMaxNameBytes)
            throw VlmError(QStringLiteral("Имя поля \"%1\" должно иметь от 1 до %2 символов")
                               .arg(f.Name)
                               .arg(kMaxNameBytes));
        if (f.Width < 1 || f.Width > kMaxWidth)
            throw VlmError(QStringLiteral("Размер поля \"%1\" (%2) должен быть от 1 до %3")
                               .arg(f.Name)
                               .arg(f.Width)
                               .arg(kMaxWidth));
        if (seen.contains(f.Name.toUpper()))
            throw VlmError(QStringLiteral("Поле \"%1\" задано дважды").arg(f.Name));
        seen.insert(f.Name.toUpper());
        recordLength += f.Width;
    }
    const int headerLength = kHeaderSize + kDescriptorSize * int(Fields.size()) + 1;
    if (headerLength > 0xFFFF || recordLength > 0xFFFF)
        throw VlmError(QStringLiteral("Слишком много полей для таблицы dBASE"));

    QByteArray out(headerLength, '\0');
    out[0] = kLevel;
    const QDate today = QDate::currentDate();
    out[1] = char(today.year() - 1900);
    out[2] = char(today.month());
    out[3] = char(today.day());
    put32(out, 4, quint32(Records.size()));
    put16(out, 8, quint16(headerLength));
    put16(out, 10, quint16(recordLength));
    out[29] = kCodePage866;
    int at = kHeaderSize;
    for (const DbaseField& f : Fields) {
        const QByteArray name = CodePage::toCp866(f.Name);
        out.replace(at, int(name.size()), name);
        out[at + 11] = 'C';
        out[at + 16] = char(f.Width);
        at += kDescriptorSize;
    }
    out[at] = '\r';
    for (const QStringList& record : Records) {
        out.append(' ');
        for (int i = 0; i < Fields.size(); ++i) {
            QByteArray value = CodePage::toCp866(record.value(i)).left(Fields[i].Width);
            value.append(QByteArray(Fields[i].Width - value.size(), ' '));
            out.append(value);
        }
    }
    out.append('\x1A');
    return out;
}

void DbaseTable::Write(const QString& path) const {
    const QByteArray bytes = Bytes();
    writeWhole(path, bytes);
    writeWhole(cpgPath(path), QByteArrayLiteral("866"));
}
