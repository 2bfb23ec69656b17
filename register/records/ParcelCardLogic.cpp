/*
 * Carries out the steps of the parcel card: choosing a farm, composing the address, keeping links
 * to other parcels and saving. Links follow two paths. A stored parcel's link is posted at once by
 * AddLink, while a new parcel has no key, so its links wait in the pending list until Save writes
 * them inside the parcel's post. IsNew decides between the two for AddLink, DeleteLink and Save,
 * and so has to be asked before the post.
 */
#include "register/records/ParcelCardLogic.h"
#include "forms/FormProtocol.h"

#include "data/Data1.h"
#include "data/Data1Handlers.h"
#include "data/Data2.h"
#include "data/Schema.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"

namespace ParcelCard {

namespace {
const QString kOk = QStringLiteral("Ok");
const QString kCancel = QStringLiteral("Cancel");

void setField(Dataset& ds, const char* field, const QVariant& value) {
    // A browsing dataset is switched to edit first; values set during an insert or an edit join
    // the change under way.
    if (ds.state() == Dataset::State::Browse)
        ds.edit();
    ds.fieldByName(QString::fromLatin1(field)).setValue(value);
}

int keyOf(Dataset* ds, const char* field) {
    return ds->fieldByName(QString::fromLatin1(field)).AsInteger();
}

// A link row of the current parcel, posted at once.
void writeLink(Dataset& links, const QVariant& id, const QString& ikn) {
    links.append();
    links.fieldByName(QStringLiteral("ID_Object")).setValue(id);
    links.fieldByName(QStringLiteral("IKN")).setAsString(ikn);
    links.postOrCancel();
}

// Whether the stored parcel links the other one already.
bool storedLink(const QVariant& primary, const QVariant& other) {
    return Data1Handlers::firstRow(DbConnection::current(),
                                   QStringLiteral("Select Count(*) From ObjectLnk Where ID_Primary = ? And "
                                                  "ID_Object = ?"),
                                   {primary, other})
               .value(0)
               .toInt() > 0;
}

// The linked parcel as the card names it: its cadastral number, or its
// address when it has none.
QString linkedName(const QVariant& id, const QString& ikn) {
    if (!ikn.trimmed().isEmpty())
        return ikn.trimmed();
    return Data1Handlers::firstRow(DbConnection::current(),
                                   QStringLiteral("Select Address From Object Where ID_Object = ?"), {id})
        .value(0)
        .toString()
        .trimmed();
}
} // namespace

QString FarmNumber(int oblast, int district, int council, const QString& remembered) {
    // The widths are minimums filled with zeros: 7, 12 and 345 give 0701200345, and a remembered
    // 1122233333:044:015 adds :044:015, for 0701200345:044:015. Ten remembered characters or fewer
    // add nothing.
    QString r = QStringLiteral("%1%2%3")
                    .arg(oblast, 2, 10, QLatin1Char('0'))
                    .arg(district, 3, 10, QLatin1Char('0'))
                    .arg(council, 5, 10, QLatin1Char('0'));
    if (remembered.size() > 10)
        r += remembered.mid(10);
    return r;
}

bool PickFarm(Dataset& parcel, const ShowList& show) {
    const QString remembered = parcel.fieldByName(QStringLiteral("IKN")).AsString().trimmed();
    DM2->LocateKoatuu(remembered, parcel.fieldByName(QStringLiteral("ID_KSP")).AsInteger());
    const QString select = QStringLiteral("Select");
    // The outer loop is the oblast list, the inner one the region list. Cancel in the region list
    // goes back to the oblasts; a refusal in the council or farm list goes back to the regions.
    // The parcel is written after the last choice, so leaving earlier changes neither field.
    for (;;) {
        const QString area = show(QStringLiteral("ListArea"), select);
        if (area == kCancel)
            return false;
        if (area != kOk)
            continue;
        const int oblast = keyOf(DM2->TbArea, "ID_Area");
        for (;;) {
            const QString region = show(QStringLiteral("ListRegion"), select);
            if (region == kCancel)
                break;
            if (region != kOk)
                continue;
            const int district = keyOf(DM2->TbRegion, "ID_Region");
            const QString advice = show(QStringLiteral("ListAdvice"), select);
            if (advice != kOk && advice != QLatin1String("Selected"))
                continue;
            const int council = keyOf(DM2->TbAdvice, "ID_Advice");
            if (show(QStringLiteral("ListKSP"), select) != kOk)
                continue;
            setField(parcel, "IKN", FarmNumber(oblast, district, council, remembered));
            setField(parcel, "ID_KSP", DM2->TbKsp->fieldByName(QStringLiteral("ID_Ksp")).Value());
            return true;
        }
    }
}

QString StreetTerritory(const QString& ikn) {
    // The length test counts separators, the loop does not: 07:012:00345 has twelve characters and
    // gives 0701200345.
    if (ikn.trimmed().size() < 10)
        return QString();
    QString digits;
    for (const QChar c : ikn) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
        if (digits.size() == 10)
            break;
    }
    return digits;
}

QString ComposeAddress(const QString& territory, const QString& street, const QString& house,
                       const QString& building, const QString& flat) {
    QString address = territory;
    for (const QString& part : {street, house, building, flat}) {
        if (part.trimmed().isEmpty())
            continue;
        // The comma needs text before it, so with an empty territory the first part stands alone.
        // Territory A, street B, house 5, a blank building and flat 3 give "A, B, 5, 3".
        if (!address.isEmpty())
            address += QLatin1Char(',');
        address = (address + QLatin1Char(' ') + part.trimmed()).trimmed();
    }
    return address;
}

QVariant RoundingValue(const QString& hint) {
    const int n = hint.toInt();
    // Text that is not a number converts to 0, which is outside the range, and so gives the null
    // value just as "0" does.
    return n >= 1 && n <= 5 ? QVariant(n) : QVariant();
}

bool IsNew(const Dataset& parcel) {
    return parcel.state() == Dataset::State::Insert &&
           parcel.fieldByName(QStringLiteral("ID_Object")).IsNull();
}

bool AddLink(Dataset& parcel, Dataset& links, PendingLinks& pending, const QVariant& chosenId,
             const QString& chosenIkn) {
    if (parcel.fieldByName(QStringLiteral("ID_Object")).Value() == chosenId) {
        Prompt::error(SelfLinkMessage());
        return false;
    }
    if (IsNew(parcel)) {
        // Choosing the same parcel twice leaves one pending link, without a message; false tells
        // the caller that nothing was added.
        for (const PendingLink& l : std::as_const(pending))
            if (l.id == chosenId)
                return false;
        pending.append({chosenId, chosenIkn});
        return true;
    }
    // The parcel links another one once: a parcel linked already, in the
    // card's list or by another workstation since it was read, is said so
    // in plain words and nothing is left to be posted again.
    const QVariant primary = parcel.fieldByName(QStringLiteral("ID_Object")).Value();
    if (!links.isActive())
        links.open();
    if (links.locate(QStringLiteral("ID_Object"), chosenId)) {
        Prompt::warning(LinkedAlreadyMessage(linkedName(chosenId, chosenIkn)));
        return false;
    }
    try {
        writeLink(links, chosenId, chosenIkn);
    } catch (const VlmError&) {
        // The failure is put down to a duplicate only if the pair turns out to be in the table;
        // then the list is re-read to show it. A failure with another cause is passed on.
        if (!storedLink(primary, chosenId))
            throw;
        links.refresh();
        links.locate(QStringLiteral("ID_Object"), chosenId);
        Prompt::warning(LinkedAlreadyMessage(linkedName(chosenId, chosenIkn)));
        return false;
    }
    return true;
}

bool DeleteLink(const Dataset& parcel, Dataset& links, PendingLinks& pending, int pendingRow) {
    const QString question = QStringLiteral("Вы уверены, что хотите связь с кадастровым номером ");
    if (IsNew(parcel)) {
        // pendingRow is checked before the question, because its text reads the link at that
        // position. A stored parcel ignores pendingRow and uses the current row of links.
        if (pendingRow < 0 || pendingRow >= pending.size())
            return false;
        if (!Prompt::confirm(question + pending[pendingRow].ikn + QStringLiteral(" ?")))
            return false;
        pending.removeAt(pendingRow);
        return true;
    }
    if (!links.isActive() || links.isEmpty())
        return false;
    if (!Prompt::confirm(question + links.fieldByName(QStringLiteral("IKN")).AsString() +
                         QStringLiteral(" ?")))
        return false;
    links.deleteRecord();
    return true;
}

void Save(Dataset& parcel, int stateIndex, Dataset& links, PendingLinks& pending) {
    if (parcel.fieldByName(QStringLiteral("ID_State")).AsInteger() != stateIndex)
        setField(parcel, "ID_State", stateIndex);
    if (parcel.state() == Dataset::State::Edit || parcel.state() == Dataset::State::Insert) {
        // The pending links go in after the data module's own steps, inside
        // the post's transaction: a refused link takes the parcel back too.
        struct KeptHandler {
            Dataset& parcel;
            const Dataset::Event kept;
            // Runs on leaving the block, also when post throws, so the one-time handler below does
            // not stay on the dataset and write the links again at a later post.
            ~KeptHandler() { parcel.AfterPost = kept; }
        } restore{parcel, parcel.AfterPost};
        if (!pending.isEmpty() && IsNew(parcel)) {
            const PendingLinks toWrite = pending;
            // The handler owns a copy of the list but holds links by reference, which is enough
            // because it is removed again in this same block.
            parcel.AfterPost = [kept = restore.kept, toWrite, &links](Dataset& d) {
                if (kept)
                    kept(d);
                if (!links.isActive())
                    links.open();
                for (const PendingLink& l : toWrite)
                    writeLink(links, l.id, l.ikn);
            };
        }
        parcel.post();
    }
    // Not reached when the post throws: after a refused save the pending links are still there for
    // another try.
    pending.clear();
    if (DM1->QsObject->isActive())
        DM1->QsObject->refresh();
    if (DM1->qbCardLand->isActive()) {
        DM1->qbCardLand->close();
        DM1->qbCardLand->open();
    }
    DM1->QiObject->close();
}

void SortBy(Dataset& list, const QString& indexName) {
    Forms::SortByIndex(list, QStringLiteral("Object"), QStringLiteral("ID_Object"), indexName);
}

} // namespace ParcelCard
