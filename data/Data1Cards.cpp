// The registration card's print queries: what is in force on the day of
// printing, and the words and numbers the card prints for each row.
#include "data/Data1.h"
#include "data/Data2.h"

#include "common/VlmFunctions.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetRegistry.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The columns of the row whose key column holds key; empty when there is none.
QVariantList rowOf(DbConnection& c, const QString& sql, const QVariant& key) {
    // Equality with a null key matches no row, so the query is skipped. Callers get the same empty
    // list as for a missing row and need no null check of their own.
    if (key.isNull())
        return {};
    return SqlRun::firstRow(c, sql, {key});
}

// A position outside the row gives an empty string, since QVariantList::value returns a null
// variant there; text(row, 0) therefore also works on the empty list of a missing row.
QString text(const QVariantList& row, int i) {
    return row.value(i).toString();
}

// A single-row dataset brought to the row of the key, re-opened only when it
// does not hold that row already; false when there is no such row.
bool bringTo(Dataset* ds, const QString& table, const QString& keyField, const QVariant& key) {
    // Has to come before the comparison below: toLongLong makes 0 of a null key, which would then
    // be compared with the held row's key as if it were a real one.
    if (key.isNull())
        return false;
    // Successive rows that name the same parcel or decision share one query. The keys are compared
    // as integers, so the two variants may hold different types.
    if (ds->isActive() && !ds->isEmpty() &&
        ds->fieldByName(keyField).Value().toLongLong() == key.toLongLong())
        return true;
    // Table and field names become part of the statement, so they must be fixed names from the
    // code; only the key is a parameter. The new text replaces the dataset's previous one, hence
    // the order: text, parameter, open.
    ds->setSql(QStringLiteral("Select * From %1 Where %2 = :Key").arg(table, keyField));
    ds->setParam(QStringLiteral("Key"), key);
    ds->open();
    return !ds->isEmpty();
}

QString beforeSlash(const QString& s) {
    const qsizetype at = s.indexOf(QLatin1Char('/'));
    return at < 0 ? s : s.left(at);
}

// A missing or closed reference table counts as "not found". On success the dataset stands on the
// found row, which is the row later fieldText calls read.
bool locate(Dataset* ds, const char* field, int value) {
    return ds && ds->isActive() && ds->locate(QString::fromLatin1(field), value, Dataset::LoCaseInsensitive);
}

QString fieldText(const Dataset* ds, const char* field) {
    return ds->fieldByName(QString::fromLatin1(field)).AsString();
}

// The council text of a cadastral number: the district (a town's "м."
// prefix), the council with its kind of council, the settlement with its kind.
QString namePlace(TDM2& dm, const QString& ikn) {
    // The digits are cut by position. For 1234567890 the area is 12, the region 345, the council
    // 678 with "00" added (67800) and the settlement 67890. Each level found overwrites or extends
    // the text of the level above, so the result is the most exact name the tables can give.
    const QString d = VlmFunctions::DigitsOnly(ikn);
    // With ten digits or more the five-digit settlement code is complete. A shorter number or an
    // unknown area gives an empty text.
    if (d.size() <= 9 || !locate(dm.TbArea, "ID_Area", d.left(2).toInt()))
        return QString();
    QString t;
    // A closed region table only leaves the text empty and the council is still tried; an open
    // table without the region ends the search.
    if (d.size() > 4 && dm.TbRegion->isActive()) {
        if (!locate(dm.TbRegion, "ID_Region", d.mid(2, 3).toInt()))
            return QString();
        t = fieldText(dm.TbRegion, "Name");
        // A name with a slash keeps only the part after it, so "A/B" gives "B". One without a
        // slash is taken for a town and gets "м." unless it has it already.
        if (!t.contains(QLatin1Char('/'))) {
            if (!t.contains(QStringLiteral("м.")))
                t = QStringLiteral("м.") + t;
        } else {
            t = t.mid(t.indexOf(QLatin1Char('/')) + 1);
        }
    }
    // When the council is not found or has no name, the region's text stays as the result.
    if (d.size() > 7 && locate(dm.TbAdvice, "ID_Advice", (d.mid(5, 3) + QStringLiteral("00")).toInt())) {
        const QString name = fieldText(dm.TbAdvice, "Name");
        if (!name.isEmpty()) {
            // A council of kind "р" keeps the region's text and only adds the kind of council to
            // it. The kind letters compared here and below are Cyrillic; Latin look-alikes would
            // not match.
            if (fieldText(dm.TbAdvice, "ID_TypePlace") != QStringLiteral("р"))
                t = beforeSlash(name);
            // The kind is read from the full name, not from the cut text: "с. A/B" becomes "с. A
            // сільська рада". The first match wins, so a name with "м." is a town council whatever
            // else it contains.
            if (name.contains(QStringLiteral("м.")))
                t += QStringLiteral(" міська рада");
            else if (name.contains(QStringLiteral("с.")))
                t += QStringLiteral(" сільська рада");
            else if (name.contains(QStringLiteral("сел")) || name.contains(QStringLiteral("смт")))
                t += QStringLiteral(" селищна рада");
            // Looked up only under a named council. A settlement found here replaces the council
            // text, "рада" included, unless its kind is "р".
            if (locate(dm.TbPlace, "ID_Place", d.mid(5, 5).toInt())) {
                const QString place = fieldText(dm.TbPlace, "Name");
                const QString kind = fieldText(dm.TbPlace, "ID_TypePlace");
                if (!place.isEmpty()) {
                    if (kind != QStringLiteral("р"))
                        t = beforeSlash(place);
                    // These four kinds put their own prefix before the name; for other kinds the
                    // text set just above stands.
                    if (kind == QStringLiteral("т"))
                        t = QStringLiteral("смт ") + place;
                    else if (kind == QStringLiteral("м"))
                        t = QStringLiteral("м. ") + place;
                    else if (kind == QStringLiteral("щ"))
                        t = QStringLiteral("селище ") + place;
                    else if (kind == QStringLiteral("с"))
                        t = QStringLiteral("с. ") + place;
                }
            }
        }
    }
    return t;
}

void set(Dataset& ds, const char* field, const QVariant& value) {
    ds.fieldByName(QString::fromLatin1(field)).setValue(value);
}
} // namespace

// Needs the card queries, QbObject, QiObject and QiDecision to exist already. DM2 is looked at
// only when a row is calculated, so it may be set later.
void TDM1::AttachCardFields() {
    // In force today: from DateFirst on, up to the day before DateLast.
    const QString inForce =
        QStringLiteral("DateFirst <= :Today And (%1DateLast Is Null Or %1DateLast > :Today)");
    // The text before the date condition ends in "(U." because the condition's first DateFirst
    // carries no prefix of its own. Grouping prints a holder once per parcel: of a person's
    // records 5 and 8 in force, the row carries 8, and the calculated fields are read from that
    // record.
    qbCardUser->setSql(QStringLiteral("select U.ID_Firm, U.ID_People, MAX( U.ID_User) As ID_User\n"
                                      "from UserRec U\n"
                                      "where (U.ID_Object=:ID_Object) And (U.") +
                       inForce.arg(QStringLiteral("U.")) +
                       QStringLiteral(")\ngroup by U.ID_Firm, U.ID_People"));
    qbCardSrv->setSql(QStringLiteral("Select *\nFrom Servitut S\nWhere (S.ID_Object=:ID_Object) And (S.") +
                      inForce.arg(QStringLiteral("S.")) + QLatin1Char(')'));
    qbCardLim->setSql(QStringLiteral("Select *\nFrom Limination L\nWhere (L.ID_Object=:ID_Object) And (L.") +
                      inForce.arg(QStringLiteral("L.")) + QLatin1Char(')'));
    // The parcel is matched on LeasePoly, but the dates tested are those of the lease itself.
    qbCardLease->setSql(
        QStringLiteral("Select *\nFrom LeasePoly K, Lease L\n"
                       "Where (K.ID_Object=:ID_Object) And (L.ID_Lease = K.ID_Lease) And (L.") +
        inForce.arg(QStringLiteral("L.")) + QLatin1Char(')'));
    for (Dataset* ds : {qbCardUser, qbCardSrv, qbCardLim, qbCardLease}) {
        // The parcel list's current row supplies :ID_Object, so these four show the rights in one
        // parcel, while the parcel and decision queries follow the card.
        ds->setMasterSource(QbObject);
        ds->setReadOnly(true);
        // Set at each opening, so a program left running past midnight prints by the new day. The
        // time is 00:00: with dates stored at midnight, a row from the 10th to the 15th is in
        // force on the 10th and on the 14th, but not on the 15th.
        ds->BeforeOpen = [](Dataset& d) {
            d.setParam(QStringLiteral("Today"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        };
    }
    for (Dataset* ds : {qbCardUser, qbCardLand, qbCardDec, qbCardSrv, qbCardLim, qbCardLease, qbCardCert}) {
        // The first two letters are replaced, so qbCardUser is registered as frCardUser. A dataset
        // added to this list needs a two-letter prefix in its name.
        QString name = ds->objectName();
        name.replace(0, 2, QStringLiteral("fr"));
        DatasetRegistry::add(QStringLiteral("dm1"), ds, name);
    }

    // Holders: a person's or a firm's name, citizenship, code and document.
    for (auto [name, type, size] : {std::tuple{"UserName", FieldType::String, 200},
                                    {"UserCountry", FieldType::Integer, 0},
                                    {"UserTaxCode", FieldType::String, 20},
                                    {"UserTypeDoc", FieldType::String, 5},
                                    {"UserNumDoc", FieldType::String, 50},
                                    {"UserAddress", FieldType::String, 200},
                                    {"UserPart", FieldType::String, 20}})
        qbCardUser->addCalculatedField(QString::fromLatin1(name), type, size);
    // Works from the holder record to its owner type, from there to the firm or person, and last
    // to the document's type. A missing row at one step ends the work and keeps what was set
    // before it, so the part is printed even when the owner cannot be found.
    qbCardUser->OnCalcFields = [this](Dataset& ds) {
        DbConnection& c = connection();
        const QVariantList holder =
            rowOf(c, QStringLiteral("Select Part, ID_TypeOwner From UserRec Where ID_User = ?"),
                  ds.fieldByName(QStringLiteral("ID_User")).Value());
        if (holder.isEmpty())
            return;
        set(ds, "UserPart", holder[0]);
        const QVariantList kind =
            rowOf(c, QStringLiteral("Select ID_TypeUser From TypeOwner Where ID_TypeOwner = ?"), holder[1]);
        if (kind.isEmpty())
            return;
        // A non-zero ID_TypeUser means the holder is read from Firm by ID_Firm, zero means People
        // by ID_People.
        const bool firm = kind[0].toBool();
        // Both statements return name, citizenship, code and document type in positions 0 to 3, so
        // those are read alike below. After that they differ: a firm has its document number at 4
        // and address at 5, a person has serial at 4, number at 5 and address at 6. Keep the
        // column order when changing either.
        const QVariantList who =
            firm ? rowOf(c,
                         QStringLiteral("Select Name_Who, Citizenship, ID_Code, ID_TypeDoc, Num_Doc, Address "
                                        "From Firm Where ID_Firm = ?"),
                         ds.fieldByName(QStringLiteral("ID_Firm")).Value())
                 : rowOf(c,
                         QStringLiteral(
                             "Select Family, Citizenship, Taxcode, ID_TypeDoc, Pas_Serial, Pas_Number, "
                             "Address From People Where ID_People = ?"),
                         ds.fieldByName(QStringLiteral("ID_People")).Value());
        if (who.isEmpty())
            return;
        set(ds, "UserName", who[0]);
        set(ds, "UserCountry", who[1]);
        set(ds, "UserTaxCode", who[2]);
        // A holder without a document type gets an empty list here and so an empty type text, and
        // the remaining fields are still filled.
        const QVariantList doc =
            rowOf(c, QStringLiteral("Select NameSmall2 From TypeDoc Where ID_TypeDoc = ?"), who[3]);
        set(ds, "UserTypeDoc", text(doc, 0));
        set(ds, "UserNumDoc",
            firm ? text(who, 4) : (text(who, 4) + QLatin1Char(' ') + text(who, 5)).trimmed());
        set(ds, "UserAddress", firm ? who[5] : who[6]);
    };

    // Parcels of the card.
    for (auto [name, type, size] : {std::tuple{"IKN", FieldType::String, 30},
                                    {"ADDRESS", FieldType::String, 200},
                                    {"Area", FieldType::Float, 0},
                                    {"NUM_HOUSE", FieldType::String, 20},
                                    {"NUM_GRPHOUSE", FieldType::String, 20},
                                    {"NUM_FLAT", FieldType::String, 20},
                                    {"AREA_AGRO", FieldType::Float, 0},
                                    {"AREA_GROUND", FieldType::Float, 0},
                                    {"AREA_GARDEN", FieldType::Float, 0},
                                    {"AREA_FIELD", FieldType::Float, 0},
                                    {"AREA_BUILD", FieldType::Float, 0},
                                    {"NameStreet", FieldType::String, 100},
                                    {"NamePlace", FieldType::String, 200}})
        qbCardLand->addCalculatedField(QString::fromLatin1(name), type, size);
    // QiObject is shared with the decisions' handler below, so each handler brings it to its own
    // row's parcel before reading from it.
    qbCardLand->OnCalcFields = [this](Dataset& ds) {
        if (!bringTo(QiObject, QStringLiteral("Object"), QStringLiteral("ID_Object"),
                     ds.fieldByName(QStringLiteral("ID_Object")).Value()))
            return;
        // Each name is both a column of Object and a calculated field added above; a new one has
        // to be in both lists.
        for (const char* f : {"IKN", "ADDRESS", "NUM_HOUSE", "NUM_GRPHOUSE", "NUM_FLAT", "Area", "AREA_AGRO",
                              "AREA_GROUND", "AREA_GARDEN", "AREA_FIELD", "AREA_BUILD"})
            set(ds, f, QiObject->fieldByName(QString::fromLatin1(f)).Value());
        // Without the reference module the street and place names stay unset and the other fields
        // are still printed.
        if (DM2) {
            // The street table is shared and may be filtered, which could hide the parcel's
            // street. The filter is lifted for the search and put back below, so no early return
            // may be added in between.
            const bool filtered = DM2->TbStreet->filtered();
            DM2->TbStreet->setFiltered(false);
            const QVariant street = QiObject->fieldByName(QStringLiteral("ID_STREET")).Value();
            if (!street.isNull() && DM2->TbStreet->locate(QStringLiteral("ID_Street"), street)) {
                const QVariantList kind =
                    rowOf(connection(), QStringLiteral("Select Name From TypeStreet Where ID_TypeStreet = ?"),
                          DM2->TbStreet->fieldByName(QStringLiteral("ID_TypeStreet")).Value());
                const QString name = fieldText(DM2->TbStreet, "NameStreet");
                set(ds, "NameStreet", kind.isEmpty() ? name : text(kind, 0) + QLatin1Char(' ') + name);
            }
            DM2->TbStreet->setFiltered(filtered);
            set(ds, "NamePlace", namePlace(*DM2, QiObject->fieldByName(QStringLiteral("IKN")).AsString()));
        }
    };

    // Decisions and land uses of the card's holders.
    for (auto [name, type, size] : {std::tuple{"CardIKN", FieldType::String, 30},
                                    {"CardTakeNum", FieldType::String, 5},
                                    {"CardNameUses", FieldType::String, 250},
                                    {"CardDecDate", FieldType::Date, 0},
                                    {"CardDecNum", FieldType::String, 50},
                                    {"CardDecName", FieldType::String, 250}})
        qbCardDec->addCalculatedField(QString::fromLatin1(name), type, size);
    // Both the parcel and the decision must be found, otherwise the whole line stays without
    // calculated values. The lookups below read the rows these two calls leave current.
    qbCardDec->OnCalcFields = [this](Dataset& ds) {
        if (!bringTo(QiObject, QStringLiteral("Object"), QStringLiteral("ID_Object"),
                     ds.fieldByName(QStringLiteral("ID_OBJECT")).Value()) ||
            !bringTo(QiDecision, QStringLiteral("Decision"), QStringLiteral("ID_Decision"),
                     ds.fieldByName(QStringLiteral("ID_DECISION")).Value()))
            return;
        DbConnection& c = connection();
        auto decision = [&](const char* f) {
            return QiDecision->fieldByName(QString::fromLatin1(f)).Value();
        };
        set(ds, "CardIKN", QiObject->fieldByName(QStringLiteral("IKN")).Value());
        set(ds, "CardTakeNum",
            text(rowOf(c, QStringLiteral("Select NameSmall2 From TypeDec Where ID_TypeDec = ?"),
                       decision("ID_TYPEORGAN")),
                 0));
        const QVariantList use =
            rowOf(c, QStringLiteral("Select Number, Name From TypeUses Where ID_TypeUses = ?"),
                  ds.fieldByName(QStringLiteral("ID_TYPEUSES")).Value());
        if (!use.isEmpty())
            set(ds, "CardNameUses", text(use, 0) + QLatin1Char(' ') + text(use, 1));
        set(ds, "CardDecDate", decision("DEC_DATE"));
        set(ds, "CardDecNum", decision("DEC_NUM"));
        // The issuing firm's name comes first; a decision with no firm, or with one that is not in
        // the table, prints its own NAME.
        const QVariantList issuer =
            rowOf(c, QStringLiteral("Select Name_Who From Firm Where ID_Firm = ?"), decision("ID_FIRM"));
        set(ds, "CardDecName", issuer.isEmpty() ? decision("NAME") : issuer[0]);
    };
}
