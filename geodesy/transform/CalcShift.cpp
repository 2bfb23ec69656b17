/*
 * Converts transformation keys between 296-byte records and TSystemKey values, and manages the
 * choice of one key in a window. LoadKeys hands the file's bytes to ReadKeys, and SaveKeys writes
 * what WriteKeys builds. KeyChoice holds the list, the chosen position and the field texts: Choose
 * fills the texts from a stored key, Typed turns them back into numbers, and Save puts them into
 * the list and the file. Keys and Index must agree, as the methods read Keys[Index - 1] without a
 * range check; call Choose after replacing the list.
 */
#include "geodesy/transform/CalcShift.h"

#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace CalcShift {
namespace {
double readDouble(const char* at) {
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
void writeDouble(char* at, double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian(bits, at);
}
} // namespace

QString KeysFile(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("Systems.gtr"));
}

QVector<TSystemKey> ReadKeys(const QByteArray& bytes) {
    QVector<TSystemKey> keys;
    const int count = int(bytes.size() / kRecordSize);
    keys.reserve(count);
    for (int i = 0; i < count; ++i) {
        const char* r = bytes.constData() + qsizetype(i) * kRecordSize;
        TSystemKey k;
        // Without the cast a length of 200 would read as -56 where char is signed. One byte gives
        // at most 255, so the length stays within the name field.
        const int length = static_cast<unsigned char>(r[0]);
        k.NameBytes = QByteArray(r + 1, kNameSize);
        k.NameLength = length;
        k.Name = CodePage::fromCp1251(k.NameBytes.left(length));
        k.Key.Cx = readDouble(r + 256);
        k.Key.Cy = readDouble(r + 264);
        k.Key.Kof = readDouble(r + 272);
        k.Key.SinA = readDouble(r + 280);
        k.Key.CosA = readDouble(r + 288);
        keys.push_back(k);
    }
    return keys;
}

QByteArray WriteKeys(const QVector<TSystemKey>& keys) {
    QByteArray out(qsizetype(keys.size()) * kRecordSize, '\0');
    for (int i = 0; i < keys.size(); ++i) {
        const TSystemKey& k = keys[i];
        char* r = out.data() + qsizetype(i) * kRecordSize;
        // A name left as read keeps its bytes, even those Windows-1251 leaves undefined.
        const bool asRead =
            k.NameLength >= 0 && CodePage::fromCp1251(k.NameBytes.left(k.NameLength)) == k.Name;
        QByteArray name =
            asRead ? k.NameBytes.left(k.NameLength) : CodePage::toCp1251(k.Name).left(kNameSize);
        // The old 255 bytes are the base and only the first name.size() of them are overwritten:
        // ABCDE renamed to XY is stored as XYCDE with length 2. Equal sizes are exchanged, so the
        // field keeps its width.
        QByteArray bytes = k.NameBytes.left(kNameSize);
        bytes.resize(kNameSize, '\0');
        bytes.replace(0, name.size(), name);
        r[0] = char(static_cast<unsigned char>(name.size()));
        std::memcpy(r + 1, bytes.constData(), kNameSize);
        writeDouble(r + 256, k.Key.Cx);
        writeDouble(r + 264, k.Key.Cy);
        writeDouble(r + 272, k.Key.Kof);
        writeDouble(r + 280, k.Key.SinA);
        writeDouble(r + 288, k.Key.CosA);
    }
    return out;
}

QVector<TSystemKey> LoadKeys(const QString& file) {
    QFile f(file);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1: %2").arg(file, f.errorString()));
    return ReadKeys(f.readAll());
}

void SaveKeys(const QString& file, const QVector<TSystemKey>& keys) {
    QSaveFile f(file);
    const QByteArray bytes = WriteKeys(keys);
    // QSaveFile writes to a temporary file that takes the old one's place only in commit(). A
    // failed open or a short write ends the chain before that.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw VlmError(QStringLiteral("Не удалось записать файл %1: %2").arg(file, f.errorString()));
}

TSystemKey MakeKey(const QString& name, const CalcTransform::TransformKey& key) {
    // NameLength stays -1 here, which makes WriteKeys encode Name instead of reusing NameBytes.
    TSystemKey k;
    // Whole characters only: Windows-1251 is one byte a character.
    k.Name = CodePage::fromCp1251(CodePage::toCp1251(name).left(kNameSize));
    k.Key = key;
    return k;
}

// A single NaN or infinity would spread into the coordinates computed with the key.
bool IsUsable(const CalcTransform::TransformKey& k) {
    return std::isfinite(k.Cx) && std::isfinite(k.Cy) && std::isfinite(k.Kof) && std::isfinite(k.SinA) &&
           std::isfinite(k.CosA);
}

QString UnusableText(const QString& name) {
    return QStringLiteral(
               "Ключ перевода \"%1\" содержит недопустимые значения, преобразование не выполнено !")
        .arg(name);
}
QString TypedEntry() {
    return QStringLiteral("Призвольные параметры ...");
}

QStringList KeyChoice::Entries() const {
    // The typed entry comes first, so a position in this list is the index that Choose takes.
    QStringList r{TypedEntry()};
    for (const TSystemKey& k : Keys)
        r << k.Name;
    return r;
}

void KeyChoice::Choose(int index) {
    // With 3 keys, index 3 picks Keys[2], while 4 or -1 falls back to 0. Falling back leaves the
    // name and the fields as they were.
    Index = index > 0 && index <= Keys.size() ? index : 0;
    if (Index > 0) {
        const TSystemKey& k = Keys[Index - 1];
        Name = k.Name;
        SetTyped(k.Key);
    }
}

CalcTransform::TransformKey KeyChoice::Typed() const {
    auto read = [](const QString& text) {
        try {
            return double(VlmFunctions::StrToFloatLenient(text, 0));
        } catch (const VlmError&) {
            return 0.0;
        }
    };
    CalcTransform::TransformKey key{read(Cx), read(Cy), read(Kof), read(SinA), read(CosA)};
    // A value shown for a stored key and left as shown keeps all its digits.
    if (Index > 0) {
        const CalcTransform::TransformKey& k = Keys[Index - 1].Key;
        // The fields show up to 15 digits, so a stored 0.30000000000000004 appears as 0,3.
        // Comparing texts tells an untouched field from an edited one, and the untouched one gets
        // its stored double back.
        auto keep = [](double& v, const QString& text, double stored) {
            if (text == CalcTransform::KeyValueText(stored))
                v = stored;
        };
        keep(key.Cx, Cx, k.Cx);
        keep(key.Cy, Cy, k.Cy);
        keep(key.Kof, Kof, k.Kof);
        keep(key.SinA, SinA, k.SinA);
        keep(key.CosA, CosA, k.CosA);
    }
    return key;
}

void KeyChoice::SetTyped(const CalcTransform::TransformKey& key) {
    Cx = CalcTransform::KeyValueText(key.Cx);
    Cy = CalcTransform::KeyValueText(key.Cy);
    Kof = CalcTransform::KeyValueText(key.Kof);
    SinA = CalcTransform::KeyValueText(key.SinA);
    CosA = CalcTransform::KeyValueText(key.CosA);
}

// Edits in the fields do not count while a stored key is chosen; they take effect once Save has
// put them into Keys.
CalcTransform::TransformKey KeyChoice::ToApply() const {
    if (Index > 0) {
        const TSystemKey& k = Keys[Index - 1];
        if (!IsUsable(k.Key))
            throw VlmError(UnusableText(k.Name));
        return k.Key;
    }
    const CalcTransform::TransformKey key = Typed();
    if (!IsUsable(key))
        throw VlmError(UnusableText(Name));
    return key;
}

void KeyChoice::Save(const QString& file) {
    // The work is done on a copy, so Keys stays as it was if SaveKeys throws.
    QVector<TSystemKey> keys = Keys;
    TSystemKey record = MakeKey(Name, Typed());
    if (Index > 0) {
        // The old bytes and length go along, so that WriteKeys can keep what follows the name.
        record.NameBytes = keys[Index - 1].NameBytes;
        record.NameLength = keys[Index - 1].NameLength;
        keys[Index - 1] = record;
    } else {
        keys.push_back(record);
    }
    SaveKeys(file, keys);
    Keys = keys;
}
} // namespace CalcShift
