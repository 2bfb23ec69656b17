// The edit log: one row per creation, change or deletion of a parcel, holder,
// registration card, state act, lease, building or owner, tied to this run's
// row of the run log.
#include "data/Data1.h"
#include "data/Data1Handlers.h"
#include "data/Data2.h"
#include "data/Data4.h"

#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"

#include <QDateTime>

using namespace Data1Handlers;

// Texts stand in field order. LogEvent compares them with a stored snapshot by index, so position
// i must mean the same field in both lists.
QStringList TDM1::RecordTexts(const Dataset& ds) {
    QStringList texts;
    texts.reserve(ds.fieldCount());
    for (int i = 0; i < ds.fieldCount(); ++i)
        texts << ds.field(i).AsString();
    return texts;
}

namespace {
// What LogEvent needs to know about one table word. The pointers are borrowed, and the null
// defaults remain when no branch matches the word.
struct Described {
    Dataset* ds = nullptr;
    const char* key = nullptr;
    QStringList note;
    const QStringList* snapshot = nullptr;
};

// Empty values keep their place: the texts "12", "" and "5" give "12 |  | 5".
QString noteText(const Dataset& ds, const QStringList& fields) {
    QStringList parts;
    for (const QString& f : fields) {
        const DatasetField& field = ds.fieldByName(f);
        // A number shows as its grid shows it.
        parts << (field.isNumeric() ? field.displayText() : field.AsString());
    }
    return parts.join(QStringLiteral(" | "));
}
} // namespace

// Reads the key and the note from the dataset's current record, so the record concerned must be
// the current one at the call; a deletion has to be logged while its row is still there. Event
// type 2 is a change and may end without a row; other types go straight on to the insert.
void TDM1::LogEvent(const QString& tableWord, int eventType) {
    Described d;
    // The pointer leads into m_snapshots itself, so it holds only while that container is left
    // unmodified. A word without an entry gives null.
    const auto snapshot = [this](const char* word) -> const QStringList* {
        auto it = m_snapshots.constFind(QString::fromLatin1(word));
        return it == m_snapshots.constEnd() ? nullptr : &it.value();
    };
    if (tableWord == QLatin1String("object"))
        d = {QbObject, "ID_Object",
             QStringList{QStringLiteral("IKN"), QStringLiteral("Address"), QStringLiteral("Area")},
             snapshot("object")};
    else if (tableWord == QLatin1String("user"))
        d = {TbUser, "ID_User", QStringList{QStringLiteral("NameUser")}, snapshot("user")};
    else if (tableWord == QLatin1String("regcard"))
        d = {QbRegCard, "ID_RegCard",
             QStringList{QStringLiteral("IKN"), QStringLiteral("C_Number"), QStringLiteral("Barcode")},
             snapshot("regcard")};
    else if (tableWord == QLatin1String("gosakt"))
        d = {QbGosAkt, "ID_Gosakt",
             QStringList{QStringLiteral("ID_Kuatu"), QStringLiteral("Blank_Num"), QStringLiteral("Barcode")},
             snapshot("gosakt")};
    else if (tableWord == QLatin1String("lease"))
        d = {QbLease, "ID_Lease",
             QStringList{QStringLiteral("ID_Kuatu"), QStringLiteral("LeaserName"), QStringLiteral("Barcode")},
             snapshot("lease")};
    else if (tableWord == QLatin1String("building") && DM4)
        d = {DM4->QbBuilding, "ID_Building",
             QStringList{QStringLiteral("ID_IKN"), QStringLiteral("Address"), QStringLiteral("Name")},
             &DM4->BuildingSnapshot};
    else if (tableWord == QLatin1String("owner") && DM4)
        d = {DM4->TbOwner, "ID_Owner", QStringList{QStringLiteral("NameUser")}, &DM4->OwnerSnapshot};
    // An unmatched word or a closed or empty dataset is no error here: the row is still written,
    // with ID_Code and Note null.
    const bool described = d.ds && d.ds->isActive() && !d.ds->isEmpty();

    // A change is logged only when the record differs from its snapshot;
    // without a snapshot it counts as changed. A parcel's mark and flag do not count.
    if (eventType == 2 && described && d.snapshot && !d.snapshot->isEmpty()) {
        const QStringList now = RecordTexts(*d.ds);
        const bool parcel = d.ds == QbObject;
        // A different field count is a change in itself; it also keeps the loop from running, so
        // at(i) cannot go past the snapshot's end.
        bool changed = now.size() != d.snapshot->size();
        for (int i = 0; !changed && i < now.size(); ++i) {
            if (now[i] == d.snapshot->at(i))
                continue;
            // Names are looked at only for fields that differ. If Flag and Area both differ, Flag
            // is passed over and Area makes it a change.
            const QString name = d.ds->field(i).name();
            if (parcel && (name.compare(QLatin1String("Ok"), Qt::CaseInsensitive) == 0 ||
                           name.compare(QLatin1String("Flag"), Qt::CaseInsensitive) == 0))
                continue;
            changed = true;
        }
        if (!changed)
            return;
    }

    // Checked after the comparison, so an unchanged record returns quietly even without a run.
    // Otherwise a missing DM2 or a zero RunId throws before anything is inserted.
    const int run = DM2 ? DM2->RunId : 0;
    if (run == 0)
        throw VlmError(QStringLiteral("Поле 'ID_EventUser' должно иметь значение"));
    QVariant code, note;
    if (described) {
        code = d.ds->fieldByName(QString::fromLatin1(d.key)).Value();
        // A joined note of 250 characters keeps its first 200.
        note = noteText(*d.ds, d.note).left(200);
    }
    DbConnection& c = connection();
    exec(c,
         QStringLiteral(
             "Insert Into EventEdit (ID_EventUser, ID_TypeEvent, DateEdit, TableName, ID_Code, Note) "
             "Values (?, ?, ?, ?, ?, ?)"),
         {run, eventType, c.dialect().dateValue(QDateTime::currentDateTime()), tableWord.left(20), code,
          note});
}
