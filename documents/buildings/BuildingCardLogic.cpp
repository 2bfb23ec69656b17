/*
 * Composes building addresses, checks whether a building can be saved, fills its fields from a
 * chosen parcel or street, and writes its links to plan objects and other holders. No state is
 * kept here: the functions work on the shared datasets of DM1, DM2 and DM4, so the row current
 * there decides what they read and write. TakeParcel and TakeStreet leave the building row
 * unposted, while the link functions post their rows at once. LinkPlans and AppendLink take the
 * building's key from the current row of DM4.QbBuilding, so that row has to be stored first.
 */
#include "documents/buildings/BuildingCardLogic.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "directories/Seek.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"

#include <QVariantList>
#include <vector>

namespace BuildingCard {

namespace {
// A field the dataset lacks reads as a null value, which then becomes 0 or an empty text in the
// callers, just as a null field does.
QVariant value(const Dataset& ds, const char* field) {
    const DatasetField* f = ds.findField(QString::fromLatin1(field));
    return f ? f->Value() : QVariant();
}
// Starts an edit only when none is pending, so several calls in a row change one open row; posting
// is left to the caller.
void set(Dataset& ds, const char* field, const QVariant& v) {
    if (ds.state() != Dataset::State::Edit && ds.state() != Dataset::State::Insert)
        ds.edit();
    ds.fieldByName(QString::fromLatin1(field)).setValue(v);
}
bool hasRows(Dataset* ds) {
    return ds && ds->isActive() && !ds->isEmpty();
}
} // namespace

// For example, an empty settlement, council "A", street "S", house "5", blank block and flat "2"
// give "A S, 5, 2": the first filled level wins and blank numbers leave no stray comma.
QString ComposeAddress(const QString& address, const AddressParts& p) {
    if (!address.trimmed().isEmpty())
        return address;
    QString a;
    for (const QString* level : {&p.settlement, &p.council, &p.raion, &p.oblast})
        if (!level->isEmpty()) {
            a = *level;
            break;
        }
    a = (a + QLatin1Char(' ') + p.street).trimmed();
    for (const QString* number : {&p.house, &p.block, &p.flat}) {
        const QString value = number->trimmed();
        if (value.isEmpty())
            continue;
        // The comma needs something before it: with neither territory nor street, house "5" gives
        // "5" and not ", 5".
        if (!a.isEmpty())
            a += QLatin1Char(',');
        a = (a + QLatin1Char(' ') + value).trimmed();
    }
    return a;
}

// The length is counted with separators included, but only digits go into the filter, so
// "3510100000:02:001" filters by 3510100000.
bool FilterStreets(const QString& ikn) {
    const QString trimmed = ikn.trimmed();
    if (trimmed.size() < 10)
        return false;
    QString digits;
    for (const QChar c : trimmed)
        if (c.isDigit())
            digits += c;
    Seek::SetStreetFilter(digits.left(10));
    return true;
}

// Spaces alone count as empty, and a parcel key of 0 counts as no parcel, the same as null.
bool CanSave(const Dataset& b) {
    const auto text = [&b](const char* f) {
        return b.fieldByName(QString::fromLatin1(f)).AsString().trimmed();
    };
    const QVariant parcel = b.fieldByName(QStringLiteral("ID_Object")).Value();
    return !text("Address").isEmpty() && !parcel.isNull() && parcel.toInt() != 0 && !text("ID_IKN").isEmpty();
}

int LinkPlans(const std::function<int()>& choose) {
    const QVariant building = DM4->QbBuilding->fieldByName(QStringLiteral("ID_Building")).Value();
    Dataset& plans = *DM4->QsPlan;
    // The plans follow the building's parcel.
    plans.close();
    plans.open();
    struct Plan {
        QVariant land, ikn, name, area;
    };
    // The rows are copied out first, so the question, the choice and the links do not depend on
    // where the plan dataset stands afterwards.
    std::vector<Plan> all;
    for (const QVariantList& r : plans.rowsInOrder({QStringLiteral("ID_Land"), QStringLiteral("COLUMN1"),
                                                    QStringLiteral("Name"), QStringLiteral("Area")}))
        all.push_back({r[0], r[1], r[2], r[3]});
    if (all.empty())
        return 0;
    std::vector<Plan> chosen;
    if (all.size() == 1) {
        chosen = all;
    } else {
        const MsgButton answer =
            Prompt::message(MsgType::Confirmation, PlansQuestion(), MbYes | MbNo | MbCancel);
        if (answer == MbYes) {
            chosen = all;
        } else if (answer == MbNo) {
            // Without a chooser, or when it answers 0, no plan matches and nothing is linked.
            // Every plan row with the chosen ID_Land is taken.
            const int land = choose ? choose() : 0;
            for (const Plan& p : all)
                if (land > 0 && p.land.toInt() == land)
                    chosen.push_back(p);
        }
    }
    if (chosen.empty())
        return 0;
    Dataset& links = *DM4->TbBuildingLnk;
    if (!links.isActive())
        links.open();
    // Opened only after the choice is settled, so no dialog runs while the transaction is pending.
    Transaction t(DbConnection::current());
    for (const Plan& p : chosen) {
        links.append();
        links.fieldByName(QStringLiteral("ID_Building")).setValue(building);
        links.fieldByName(QStringLiteral("ID_Land")).setValue(p.land);
        links.fieldByName(QStringLiteral("IKN")).setValue(p.ikn);
        links.fieldByName(QStringLiteral("Name")).setValue(p.name);
        links.fieldByName(QStringLiteral("Area")).setValue(p.area);
        links.post();
    }
    t.commit();
    return int(chosen.size());
}

void TakeParcel(Dataset& b, int object, const QString& ikn, const QString& address) {
    set(b, "ID_Object", object);
    set(b, "ID_IKN", ikn);
    // The address comes from the argument, so it is filled even when the parcel is not found
    // below.
    if (value(b, "Address").toString().trimmed().isEmpty())
        set(b, "Address", address);
    Dataset* parcels = DM1->QsObject;
    if (!parcels->isActive())
        parcels->open();
    // A successful locate makes the parcel the current row, and the street and numbers are read
    // from that row.
    if (!parcels->locate(QStringLiteral("ID_Object"), object))
        return;
    if (value(b, "ID_Street").toInt() == 0)
        set(b, "ID_Street", value(*parcels, "ID_Street"));
    // Each number is judged on its own: a building with house "5" and no flat keeps its "5" and
    // takes only the parcel's flat.
    for (const char* number : {"Num_House", "Num_Grphouse", "Num_Flat"})
        if (value(b, number).toString().trimmed().isEmpty())
            set(b, number, value(*parcels, number));
}

QString ShowParcel(const Dataset& b) {
    Dataset* parcels = DM1->QbObject;
    const QVariant object = value(b, "ID_Object");
    if (object.isNull() || object.toInt() <= 0 || !parcels->isActive())
        return QString();
    // When the register already stands on the parcel, its row is read without another search. A
    // closed register is not opened here and gives an empty text.
    if (hasRows(parcels) && value(*parcels, "ID_Object").toInt() == object.toInt())
        return value(*parcels, "Address").toString();
    return parcels->locate(QStringLiteral("ID_Object"), object) ? value(*parcels, "Address").toString()
                                                                : QString();
}

QString TakeStreet(Dataset& b) {
    const QVariant street = value(*DM2->TbStreet, "ID_Street");
    set(b, "ID_Street", street);
    return DM2->GetStreetText(street.toInt());
}

// The whole trimmed text has to be a number: "12" is looked up, while "12a" and "0" give an empty
// text.
QString StreetText(const QString& typedKey) {
    bool number = false;
    const int key = typedKey.trimmed().toInt(&number);
    return number && key != 0 ? DM2->GetStreetText(key) : QString();
}

namespace {
// Expects a row already in insert or edit state. ID_Building is not touched, so a changed link
// stays with its building.
void writeLink(Dataset& links, const PlanChoice& plan) {
    links.fieldByName(QStringLiteral("ID_Land")).setValue(plan.land);
    links.fieldByName(QStringLiteral("IKN")).setValue(plan.ikn);
    links.fieldByName(QStringLiteral("Name")).setValue(plan.name);
    links.fieldByName(QStringLiteral("Area")).setValue(plan.area);
    links.post();
}
} // namespace

void AppendLink(const PlanChoice& plan) {
    Dataset& links = *DM4->TbBuildingLnk;
    if (!links.isActive())
        links.open();
    links.append();
    links.fieldByName(QStringLiteral("ID_Building")).setValue(value(*DM4->QbBuilding, "ID_Building"));
    writeLink(links, plan);
}

void ChangeLink(const PlanChoice& plan) {
    Dataset& links = *DM4->TbBuildingLnk;
    if (!hasRows(&links))
        return;
    links.edit();
    writeLink(links, plan);
}

namespace {
// A link carries two holder keys: ID_Owner, set only on append from TbOwner, is the holder it
// belongs to, and ID_Code, set here from TsOwner, is the holder it points to. The name is copied
// along with the key.
void writeOwnerLink(Dataset& links) {
    links.fieldByName(QStringLiteral("ID_Code")).setValue(value(*DM4->TsOwner, "ID_Owner"));
    links.fieldByName(QStringLiteral("Name")).setValue(value(*DM4->TsOwner, "NameUser"));
    links.post();
}
} // namespace

void AppendOwnerLink() {
    Dataset& links = *DM4->TbOwnerLnk;
    if (!links.isActive())
        links.open();
    links.append();
    links.fieldByName(QStringLiteral("ID_Owner")).setValue(value(*DM4->TbOwner, "ID_Owner"));
    writeOwnerLink(links);
}

void ChangeOwnerLink() {
    Dataset& links = *DM4->TbOwnerLnk;
    if (!hasRows(&links))
        return;
    links.edit();
    writeOwnerLink(links);
}

// False covers both no current link and a declined question, so true means that a row was deleted.
bool DeleteOwnerLink() {
    Dataset& links = *DM4->TbOwnerLnk;
    if (!hasRows(&links))
        return false;
    if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите удалить запись - ") +
                         value(links, "Name").toString() + QStringLiteral(" ?")))
        return false;
    links.deleteRecord();
    return true;
}

} // namespace BuildingCard
