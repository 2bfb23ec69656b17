/*
 * Finds the edit history of the row currently selected in one of the registers. A short word names
 * the register, which gives the dataset, its key column and a display name. Open uses them to fill
 * DM2->QbEvent, the one query that serves every register, so opening a history replaces the
 * previous one.
 */
#include "register/records/EventHistory.h"

#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetRegistry.h"

namespace EventHistory {

const QList<Register>& registers() {
    static const QList<Register> list = {
        {QStringLiteral("object"), QStringLiteral("DM1.QbObject"), QStringLiteral("ID_Object"),
         QStringLiteral("земельные участки")},
        {QStringLiteral("user"), QStringLiteral("DM1.TbUser"), QStringLiteral("ID_User"),
         QStringLiteral("субъекты права на земельные участки")},
        {QStringLiteral("regcard"), QStringLiteral("DM1.QbRegCard"), QStringLiteral("ID_RegCard"),
         QStringLiteral("регистрационные карточки")},
        {QStringLiteral("gosakt"), QStringLiteral("DM1.QbGosAkt"), QStringLiteral("ID_Gosakt"),
         QStringLiteral("государственные акты")},
        {QStringLiteral("lease"), QStringLiteral("DM1.QbLease"), QStringLiteral("ID_Lease"),
         QStringLiteral("договора аренды")},
        {QStringLiteral("building"), QStringLiteral("DM4.QbBuilding"), QStringLiteral("ID_Building"),
         QStringLiteral("недвижимость")},
        {QStringLiteral("owner"), QStringLiteral("DM4.TbOwner"), QStringLiteral("ID_Owner"),
         QStringLiteral("субъекты права на недвижимость")},
    };
    return list;
}

// Matching is exact and case-sensitive. The returned pointer leads into the static list, which is
// never changed, so it stays valid; an unknown word gives null.
const Register* registerOf(const QString& word) {
    for (const Register& r : registers())
        if (r.word == word)
            return &r;
    return nullptr;
}

// The old history is closed first, so an early return cannot leave another row's events showing.
// An unknown word gives an empty string, while a known register with no current row still gives
// its name, with the query left closed.
QString Open(const QString& word) {
    Close();
    const Register* r = registerOf(word);
    if (!r || !DM2)
        return QString();
    Dataset* source = DatasetRegistry::find(r->dataset);
    if (!source || !source->isActive() || source->isEmpty())
        return r->name;
    Dataset* q = DM2->QbEvent;
    // Events match on both the register's word and the row's key, since keys of different
    // registers can coincide. The join leaves out events whose user has no EventUser row, and the
    // event's own key settles equal dates.
    q->setSql(
        QStringLiteral("Select * From EventEdit E, EventUser U\n"
                       "Where E.TableName = :Word And E.ID_Code = :Code And U.ID_EventUser = E.ID_EventUser\n"
                       "Order By E.DateEdit, E.ID_EventEdit"));
    q->setParam(QStringLiteral("Word"), r->word);
    q->setParam(QStringLiteral("Code"), source->fieldByName(r->key).AsInteger());
    q->open();
    return r->name;
}

void Close() {
    if (DM2 && DM2->QbEvent)
        DM2->QbEvent->close();
}

// Selection wins over striping. Otherwise record 2 gets the grey and record 3 gets no colour of
// its own, leaving the choice to the caller.
std::optional<QColor> RowColour(int recNo, bool selected, const QColor& selectedColour) {
    if (selected)
        return selectedColour;
    if (recNo % 2 == 0)
        return QColor(228, 228, 228);
    return std::nullopt;
}

} // namespace EventHistory
