/*
 * Carries one value between records as a short text of Data, Field and Value lines. The table
 * kCarried drives both directions: CopyText matches the data kind and grid column to learn which
 * record column to read and which name to write. Pastable lists those written names, and Paste
 * checks against it before it touches the target. A new row in the table therefore opens a column
 * to copying and pasting at once.
 */
#include "documents/FieldClipboard.h"

#include "common/VlmFunctionsText.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"

#include <array>

namespace FieldClipboard {

namespace {
// The shown column and the carried one may differ: in Cards a cell under NameStatus is copied as
// the ID_TypeStatus value, so the paste sets the key and not the displayed name.
struct Carried {
    const char* data;
    const char* gridColumn; // the grid's column
    const char* field;      // as the field line names it
    const char* value;      // the record's column holding the value
};
const std::array<Carried, 5> kCarried = {{
    {"BookRec", "Address", "Address", "Address"},
    {"BookRec", "TypeUses", "TYPEUSES", "TypeUses"},
    {"Cards", "NameStatus", "ID_TypeStatus", "ID_TypeStatus"},
    {"Cards", "NameReplication", "ID_Replication", "ID_Replication"},
    {"Cards", "NamePerformer", "ID_PERFORMER", "ID_Performer"},
}};
const QString kEnd = QStringLiteral("\r\n");

// Case is ignored because the table's spellings vary, as in "ID_PERFORMER" against "ID_Performer";
// null means the dataset has no such field.
DatasetField* fieldOf(const Dataset& ds, const QString& name) {
    for (DatasetField* f : ds.fields())
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}
} // namespace

QString CopyText(const QString& data, const QString& gridColumn, const Dataset& record) {
    QString text = QStringLiteral("Data=") + data;
    for (const Carried& c : kCarried) {
        if (data != QLatin1String(c.data) ||
            gridColumn.compare(QLatin1String(c.gridColumn), Qt::CaseInsensitive) != 0)
            continue;
        // A column the record lacks still produces a Value line, an empty one, and pasting that
        // clears the target field.
        const DatasetField* f = fieldOf(record, QString::fromLatin1(c.value));
        const QString value = f ? f->AsString() : QString();
        text += kEnd + QStringLiteral("Field=") + QString::fromLatin1(c.field) + kEnd +
                QStringLiteral("Value=") + value;
        break;
    }
    return text;
}

QStringList Pastable(const QString& data) {
    QStringList r;
    for (const Carried& c : kCarried)
        if (data == QLatin1String(c.data))
            r << QString::fromLatin1(c.field);
    return r;
}

bool Paste(const QString& data, const QString& text, Dataset& target) {
    QString field, value;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The key words start their lines; a value holding one of them
        // ("Field Road") is no field line.
        if (line.startsWith(QLatin1String("Field=")))
            field = line.mid(6);
        else if (line.startsWith(QLatin1String("Value=")))
            value = line.mid(6);
    }
    // A text without a Field line ends here too, since its field name stays empty.
    if (field.isEmpty() || !Pastable(data).contains(field, Qt::CaseInsensitive))
        return false;
    DatasetField* f = fieldOf(target, field);
    if (!f || !target.isActive() || target.isEmpty())
        return false;
    // A record already being edited or inserted stays in that state, so the post below also writes
    // its other pending changes.
    if (target.state() != Dataset::State::Edit && target.state() != Dataset::State::Insert)
        target.edit();
    // Emptiness is tested before the type, so an empty value clears a numeric field instead of
    // being parsed as a number.
    if (value.isEmpty()) {
        f->Clear();
    } else {
        switch (f->dataType()) {
        case FieldType::String:
        case FieldType::Memo:
            f->setAsString(value);
            break;
        case FieldType::Integer:
        case FieldType::LargeInt:
            f->setAsInteger(VlmFunctions::StrToIntLenient(value));
            break;
        case FieldType::Float:
            f->setAsFloat(double(VlmFunctions::StrToFloatLenient(value, 0)));
            break;
        default:
            break;
        }
    }
    target.post();
    return true;
}

} // namespace FieldClipboard
