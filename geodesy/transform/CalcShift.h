#pragma once
#include "geodesy/transform/CalcTransform.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The stored transformation keys, "Systems.gtr" in the work folder: records
// of 296 bytes one after another, no header, little-endian: the name's
// length (1 byte), the name (255 bytes, Windows-1251, only the first
// length bytes count), then Cx, Cy, Kof, SinA, CosA as IEEE doubles.
namespace CalcShift {

constexpr int kRecordSize = 296;
constexpr int kNameSize = 255;

struct TSystemKey {
    QString Name;
    // The 255 name bytes as the file held them (zero for new records), so
    // that a record written back keeps what follows its name.
    QByteArray NameBytes = QByteArray(kNameSize, '\0');
    // The length byte as read; -1 for new records.
    int NameLength = -1;
    CalcTransform::TransformKey Key;
};

// The file's name in a folder.
QString KeysFile(const QString& folder);

// The whole records of the bytes; a short tail is ignored.
QVector<TSystemKey> ReadKeys(const QByteArray& bytes);
QByteArray WriteKeys(const QVector<TSystemKey>& keys);
// The file's keys; none when it is missing. Throws VlmError when it cannot
// be read.
QVector<TSystemKey> LoadKeys(const QString& file);
// The file written whole in place of the old one (the old one stays when
// the writing fails); throws VlmError naming the file.
void SaveKeys(const QString& file, const QVector<TSystemKey>& keys);

// A record named name (cut to what fits into 255 bytes) with the key.
TSystemKey MakeKey(const QString& name, const CalcTransform::TransformKey& key);
// Whether every value of the key is a finite number.
bool IsUsable(const CalcTransform::TransformKey& key);
// The message for a stored key that cannot be applied.
QString UnusableText(const QString& name);
// The entry of the drop-down that stands for the typed values.
QString TypedEntry();

// What the key window holds: the stored keys, the chosen entry (0 the typed
// values, i > 0 the stored key i - 1) and the texts of the name and the
// five value fields. Choosing a stored key shows its name and values, so
// that saving writes what is shown.
class KeyChoice {
public:
    QVector<TSystemKey> Keys;
    int Index = 0;
    QString Name;
    QString Cx = QStringLiteral("0"), Cy = QStringLiteral("0"), Kof = QStringLiteral("1"),
            SinA = QStringLiteral("0"), CosA = QStringLiteral("1");

    // The drop-down's entries: TypedEntry() and the names in list order.
    QStringList Entries() const;
    void Choose(int index);
    // The five fields read leniently (0 for text without digits).
    CalcTransform::TransformKey Typed() const;
    void SetTyped(const CalcTransform::TransformKey& key);
    // The key the commands apply: the chosen stored key, else the fields.
    // Throws VlmError naming a stored key with a value that is not finite.
    CalcTransform::TransformKey ToApply() const;
    // With the typed entry a new record is appended, else the chosen one is
    // rewritten; then the file is written whole.
    void Save(const QString& file);
};
} // namespace CalcShift
