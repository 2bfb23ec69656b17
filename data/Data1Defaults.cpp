// Values of new rows (defaults and carry-overs), names and dates written when
// a row is saved, the index a person, entity or decision table switches to
// before an insert, and the calculated fields that turn codes into words.
#include "data/Data1.h"
#include "data/Data1Handlers.h"
#include "data/Data2.h"
#include "data/Schema.h"

#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::StringLiterals;

using namespace Data1Handlers;

namespace {
// Hooks handlers onto the module's datasets so that rows fill themselves in: starting values when
// a row is begun, a name or a timestamp just before it is saved, and display texts when calculated
// fields are worked out. AttachDefaults is the way in and ends with AttachCalculatedFields. The
// handlers run long after these functions return, so the module and the carry lists they refer to
// must still exist then. For cards and orders the handler run before the insert stores values of
// the old row and the new-row handler reads them back, so neither works without the other.
void set(Dataset& ds, const char* field, const QVariant& value) {
    ds.fieldByName(QString::fromLatin1(field)).setValue(value);
}

// Midnight of the current day, so that fields meant as plain dates get no time of day; now() is
// for those where the time counts.
QDateTime today() {
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

QDateTime now() {
    return QDateTime::currentDateTime();
}

// A table shown in its key's order switches to the named secondary index.
void switchIndexBeforeInsert(Dataset* ds, const QString& table, const QString& primary,
                             const QString& secondary) {
    // The names are captured by copy because the handler outlives this call and its reference
    // parameters.
    chain(ds->BeforeInsert, [table, primary, secondary](Dataset& d) {
        const std::optional<Schema::Index> key = Schema::index(table, primary);
        const std::optional<Schema::Index> by = Schema::index(table, secondary);
        // If either index is unknown to the schema, the insert goes on in the order already set.
        if (!key || !by)
            return;
        const QString current = d.indexFieldNames();
        // An empty field list counts as key order. The key's columns are joined with semicolons to
        // match the form of indexFieldNames, so a key on A and B is recognised as "A;B" in either
        // letter case. An order other than the key's is kept, so a sort chosen elsewhere survives
        // the insert.
        if (current.isEmpty() ||
            current.compare(key->columns.join(QLatin1Char(';')), Qt::CaseInsensitive) == 0)
            d.setIndexFieldNames(by->columns.join(QLatin1Char(';')));
    });
}

// A new parcel, holder, contour, plan row, soil group, right, limit or privilege.
void attachParcelDefaults(TDM1& dm) {
    chain(dm.QbObject->OnNewRecord, [](Dataset& d) {
        set(d, "Area_Type", 0);
        set(d, "ID_Type", 0);
        set(d, "ID_State", 1);
        set(d, "Area_Show", false);
    });
    // ID_Uses starts at 0, which the plan handler below takes as no purpose chosen, so a plan row
    // added for such a holder gets no land use from it.
    chain(dm.TbUser->OnNewRecord, [](Dataset& d) {
        set(d, "ID_Type", 0);
        set(d, "ID_TypeOwner", 1);
        set(d, "ID_Uses", 0);
        set(d, "DateFirst", today());
    });
    chain(dm.TbPolygon->OnNewRecord, [](Dataset& d) { set(d, "ID_Layer", 1); });
    // Reads the holder and parcel current at the moment the plan row is begun; changing either
    // afterwards does not update the plan row.
    chain(dm.TbPlan->OnNewRecord, [&dm](Dataset& d) {
        // The land use of the current holder's purpose, when it names one.
        const QVariant uses = current(dm.TbUser, QStringLiteral("ID_Uses"));
        if (!uses.isNull() && uses.toInt() > 0) {
            // One purpose may be linked to several land uses; the ordering makes the choice
            // repeatable by taking the lowest ID_TypeUses. With links to 3 and 8 the new row gets
            // 3.
            const QVariantList row = firstRow(
                DbConnection::current(),
                QStringLiteral("Select ID_TypeUses From UsesLnk Where ID_Uses = ? Order By ID_TypeUses"),
                {uses});
            // A purpose without links leaves ID_TypeUses unset instead of writing a made-up code.
            if (!row.isEmpty())
                set(d, "ID_TypeUses", row.first());
        }
        set(d, "ID_TypePlan", 0);
        set(d, "ID_TypeLine", 0);
        set(d, "Address", current(dm.QbObject, QStringLiteral("Address")));
    });
    chain(dm.TbAgro->OnNewRecord, [](Dataset& d) {
        set(d, "ID_TypeLand", 7);
        set(d, "ID_TypeArea", false);
    });
    // Both tables have the same four fields, so one handler body serves them; a default added here
    // must exist as a field in both.
    for (Dataset* ds : {dm.TbServitut, dm.TbLimination})
        chain(ds->OnNewRecord, [](Dataset& d) {
            set(d, "Visible", true);
            set(d, "ID_TypeTermin", 0);
            set(d, "ID_TypeDec", 0);
            set(d, "ID_TypeUser", 1);
        });
    chain(dm.TbPrivilege->OnNewRecord, [](Dataset& d) {
        set(d, "ID_TypeDec", 0);
        set(d, "ID_TypePriv", 0);
        set(d, "Date_First", today());
    });
}

// New technical documents, acts, registration cards, statistics rows, leases,
// certificates and book entries; a card carries values of the one before.
void attachDocumentDefaults(TDM1& dm, QVariantList& carry) {
    chain(dm.QbTechDoc->OnNewRecord, [](Dataset& d) {
        set(d, "Doc_Date", today());
        set(d, "ID_TypeDoc", 1);
    });
    chain(dm.QbGosAkt->OnNewRecord, [](Dataset& d) {
        set(d, "G_Date", today());
        set(d, "ID_TypeStatus", 0);
        set(d, "ID_TypeLegal", 12);
    });

    // A new card takes the entity and person of the card current when it began.
    chain(dm.QbRegCard->BeforeInsert, [&carry](Dataset& d) {
        // Without clearing, a second new card would append its pair after the first, and the
        // new-row handler, which reads positions 0 and 1, would keep using the oldest values.
        carry.clear();
        // The order matters: the new-row handler reads the entity at position 0 and the person at
        // position 1.
        for (const char* f : {"ID_Firm", "ID_People"}) {
            const QVariant v = current(&d, QString::fromLatin1(f));
            // A missing value is carried as 0, so a card with no entity and person 57 gives the
            // list 0, 57.
            carry << (v.isNull() ? QVariant(0) : v);
        }
    });
    // The old card's values have to come from the list, because by now the dataset stands on the
    // new row. The fallback of 0 covers a list that was never filled.
    chain(dm.QbRegCard->OnNewRecord, [&carry](Dataset& d) {
        set(d, "ID_TypeStatus", 0);
        set(d, "C_Date", today());
        set(d, "ID_Firm", carry.value(0, 0));
        set(d, "ID_People", carry.value(1, 0));
        set(d, "Date_Fill", today());
        set(d, "ID_TypeLegal", 12);
        set(d, "ID_TypeRight", 1);
        set(d, "ID_TypeUser", 1);
    });
    chain(dm.QbStatistics->OnNewRecord, [](Dataset& d) { set(d, "ID_Type", 0); });
    chain(dm.QbStatFirm->OnNewRecord, [](Dataset& d) { set(d, "ID_Type", 1); });
    chain(dm.QbLease->OnNewRecord, [](Dataset& d) {
        set(d, "Visible", true);
        set(d, "ID_LessorType", 1);
        set(d, "ID_TypeLease", 0);
    });
    // DM2 is tested when the row is begun, not when the handler is attached, so the connection
    // module may be created later. With no module or no current farm, ID_Ksp is left unset.
    chain(dm.QbCertificat->OnNewRecord, [](Dataset& d) {
        // The farm current in the connection module's farm list.
        const QVariant farm = DM2 ? current(DM2->TbKsp, QStringLiteral("ID_Ksp")) : QVariant();
        if (!farm.isNull())
            set(d, "ID_Ksp", farm);
    });
    chain(dm.TbCertUser->OnNewRecord, [](Dataset& d) { set(d, "ID_Type", 0); });
    // DateCreate is written once, when the row is begun; its counterpart DateEdit is rewritten at
    // each save by the handlers in attachSavedValues.
    for (Dataset* ds : {dm.QbBookReg, dm.TbBookRec})
        chain(ds->OnNewRecord, [](Dataset& d) { set(d, "DateCreate", now()); });
}

// New persons and entities, and the index a directory inserts in.
void attachDirectoryDefaults(TDM1& dm) {
    chain(dm.QbFirm->OnNewRecord, [](Dataset& d) {
        set(d, "Citizenship", 804);
        set(d, "ID_TypeFirm", 1);
        set(d, "ID_TypeDoc", 19);
    });
    chain(dm.QbPeople->OnNewRecord, [](Dataset& d) {
        set(d, "ID_Country", 804);
        set(d, "Citizenship", 804);
        set(d, "ID_TypeDoc", 1);
    });

    // The switch is made before the insert starts, while the dataset is still on an existing row,
    // and it stays in force afterwards: nothing here sets the key order back.
    switchIndexBeforeInsert(dm.QbPeople, QStringLiteral("People"), QStringLiteral("PR_People"),
                            QStringLiteral("SE_People_Name"));
    switchIndexBeforeInsert(dm.QbFirm, QStringLiteral("Firm"), QStringLiteral("PR_Firm"),
                            QStringLiteral("SE_Firm_Name"));
    switchIndexBeforeInsert(dm.QbDecision, QStringLiteral("Decision"), QStringLiteral("PR_Decision"),
                            QStringLiteral("SE_Decision_Date"));
}

// New orders, their documents and visits.
void attachOrderDefaults(TDM1& dm, QVariantList& carry) {
    // A new order takes the registrar, customer and work of the order current when it began.
    static const char* const orderCarried[] = {"Reg_Firm", "Reg_People", "ID_TypePerson",
                                               "ID_Firm",  "ID_People",  "ID_TypeWork"};
    chain(dm.QbOrder->BeforeInsert, [&carry](Dataset& d) {
        carry.clear();
        // Values go in by the order of orderCarried, and the new-row handler matches them by
        // position. Unlike the card's pair, nulls are kept as nulls.
        for (const char* f : orderCarried)
            carry << current(&d, QString::fromLatin1(f));
    });
    chain(dm.QbOrder->OnNewRecord, [&carry](Dataset& d) {
        set(d, "DateTake", today());
        // Bounded by the list and not by the array, so an order begun with nothing carried gets
        // only its date. The list is filled from the same array, so the index stays within its six
        // names.
        for (int i = 0; i < carry.size(); ++i)
            set(d, orderCarried[i], carry[i]);
    });
    // Takes the time as well, whereas the order's own DateTake is a plain date.
    chain(dm.TbOrderDoc->OnNewRecord, [](Dataset& d) { set(d, "DateTake", now()); });
    // A visit: the order's registrar; the visitor is the customer, or the
    // first of the customer entity's staff.
    chain(dm.TbVisit->OnNewRecord, [&dm](Dataset& d) {
        set(d, "DateInput", now());
        set(d, "Reg_People", current(dm.QbOrder, QStringLiteral("Reg_People")));
        // Any ID_TypePerson other than 0 means the customer is an entity. A null code converts to
        // 0 and so takes the person branch.
        if (current(dm.QbOrder, QStringLiteral("ID_TypePerson")).toInt() != 0) {
            const QVariant firm = current(dm.QbOrder, QStringLiteral("ID_Firm"));
            // An order for an entity not yet chosen still gets its visit time and registrar; only
            // the visitor stays open.
            if (firm.isNull())
                return;
            // First means the earliest DateIn, with ID_Working settling ties, so the same visitor
            // is proposed each time for unchanged staff.
            const QVariantList staff = firstRow(
                DbConnection::current(),
                QStringLiteral("Select ID_People From Working Where ID_Firm = ? Order By DateIn, ID_Working"),
                {firm});
            if (!staff.isEmpty())
                set(d, "ID_People", staff.first());
        } else {
            set(d, "ID_People", current(dm.QbOrder, QStringLiteral("ID_People")));
        }
    });
}

// Names and dates written when a row is saved.
void attachSavedValues(TDM1& dm) {
    // The holder's name is copied into the row when it is saved; a holder
    // not found leaves the name as it was.
    chain(dm.TbUser->BeforePost, [](Dataset& d) {
        // Owner types below 4 are looked up as persons, 4 and above as entities. The default of 1
        // therefore reads Family from People by ID_People, while type 5 reads Name_Who from Firm
        // by ID_Firm.
        const bool person = d.fieldByName(QStringLiteral("ID_TypeOwner")).AsInteger() < 4;
        const QVariant key =
            d.fieldByName(person ? QStringLiteral("ID_People") : QStringLiteral("ID_Firm")).Value();
        // With no holder chosen there is nothing to look up, and a NameUser typed by hand is saved
        // as it stands.
        if (key.isNull())
            return;
        const QVariantList row =
            firstRow(DbConnection::current(),
                     person ? QStringLiteral("Select Family From People Where ID_People = ?")
                            : QStringLiteral("Select Name_Who From Firm Where ID_Firm = ?"),
                     {key});
        if (!row.isEmpty())
            d.fieldByName(QStringLiteral("NameUser")).setValue(row.first());
    });
    for (Dataset* ds : {dm.QbBookReg, dm.TbBookRec})
        chain(ds->BeforePost, [](Dataset& d) { set(d, "DateEdit", now()); });
}
} // namespace

// Cards and orders get separate carry lists, so beginning an order between two cards cannot
// disturb the card's values. The lists belong to the module because the handlers keep references
// to them after this call.
void TDM1::AttachDefaults() {
    attachParcelDefaults(*this);
    attachDocumentDefaults(*this, m_cardCarry);
    attachDirectoryDefaults(*this);
    attachOrderDefaults(*this, m_orderCarry);
    attachSavedValues(*this);
    AttachCalculatedFields();
}

// --- Calculated fields -------------------------------------------------------------

namespace {
// The text of a directory's field in its row whose key holds key, without
// moving the directory; empty when it is closed, empty or has no such row.
QString lookupText(Dataset* directory, const QString& keyField, const QVariant& key, const QString& field) {
    // Calculated fields may be asked for while a directory is still closed, so this is treated as
    // having no text and not as an error.
    if (!directory || !directory->isActive() || directory->isEmpty() || key.isNull())
        return QString();
    const QVariant v = directory->lookup(keyField, key, field);
    return v.isNull() ? QString() : v.toString();
}

// Keeps a null as null, which lookupText needs in order to skip the search; integer() is for codes
// that are only compared.
QVariant value(const Dataset& d, const char* field) {
    return d.fieldByName(QString::fromLatin1(field)).Value();
}

int integer(const Dataset& d, const char* field) {
    return d.fieldByName(QString::fromLatin1(field)).AsInteger();
}

// An empty text is not written, so a failed lookup leaves the calculated field unset and callers
// need no check of their own.
void put(Dataset& d, const char* field, const QString& text) {
    if (!text.isEmpty())
        d.fieldByName(QString::fromLatin1(field)).setAsString(text);
}
} // namespace

// Adds each calculated field and hooks up the handler that fills it. The field names given here
// must match those passed to put, since they are tied only by their text. Directories are
// consulted at calculation time, so they need not be open yet.
void TDM1::AttachCalculatedFields() {
    auto text = [](Dataset* ds, const char* name, int size) {
        ds->addCalculatedField(QString::fromLatin1(name), FieldType::String, size);
    };

    text(TbAgro, "TypeLand", 50);
    chain(TbAgro->OnCalcFields, [](Dataset& d) {
        // The default code 7 of a new row shows its word at once; codes outside these four leave
        // the field blank.
        switch (integer(d, "ID_TypeLand")) {
        case 7:
            put(d, "TypeLand", u"рілля"_s);
            break;
        case 10:
            put(d, "TypeLand", u"сади"_s);
            break;
        case 13:
            put(d, "TypeLand", u"сіножаті"_s);
            break;
        case 14:
            put(d, "TypeLand", u"пасовища"_s);
            break;
        default:
            break;
        }
    });

    text(TbNote, "NameType", 20);
    text(TbNote, "NameLayer", 20);
    chain(TbNote->OnCalcFields, [](Dataset& d) {
        static const char* const types[] = {"символы", "точки", "линия",      "полигон",
                                            "квадрат", "круг",  "изображение"};
        const int type = integer(d, "ID_Type");
        // Codes start at 1 and the array at 0, so type 4 takes types[3], "полигон". The range test
        // guards the array, and anything outside 1 to 7, such as 0, reads "текст".
        put(d, "NameType", QString::fromUtf8(type >= 1 && type <= 7 ? types[type - 1] : "текст"));
        static const char* const layers[] = {"землепользование", "ситуация", "чертёж", "каталог координат"};
        const int layer = integer(d, "ID_Layer");
        // The same shift by one: layer 3 gives "чертёж", and a code outside 1 to 4 gives
        // "обозначения".
        put(d, "NameLayer", QString::fromUtf8(layer >= 1 && layer <= 4 ? layers[layer - 1] : "обозначения"));
    });

    text(TbPrivilege, "NameTypeDec", 50);
    text(TbPrivilege, "NameTypePriv", 50);
    chain(TbPrivilege->OnCalcFields, [](Dataset& d) {
        put(d, "NameTypeDec",
            QString::fromUtf8(integer(d, "ID_TypeDec") == 1 ? "в соответствии с законодательством"
                                                            : "согласно решения советов"));
        const int priv = integer(d, "ID_TypePriv");
        // Codes other than 1 and 2 fall to "наличие", which includes the 0 a new privilege starts
        // with.
        put(d, "NameTypePriv",
            QString::fromUtf8(priv == 1   ? "отменено"
                              : priv == 2 ? "уменьшено"
                                          : "наличие"));
    });

    text(QbGosAkt, "NameStatus", 50);
    text(QbGosAkt, "NameTypeLegal", 100);
    chain(QbGosAkt->OnCalcFields, [](Dataset& d) {
        // Both directories live in the connection module; without it the two names stay blank.
        if (!DM2)
            return;
        put(d, "NameStatus",
            lookupText(DM2->TbTypeStatus, QStringLiteral("ID_TypeStatus"), value(d, "ID_TypeStatus"),
                       QStringLiteral("Name")));
        put(d, "NameTypeLegal",
            lookupText(DM2->TbTypeLegal, QStringLiteral("ID_TypeLegal"), value(d, "ID_TypeLegal"),
                       QStringLiteral("Name")));
    });

    text(QbRegCard, "NameIKN", 50);
    text(QbRegCard, "NameFirm", 100);
    text(QbRegCard, "NamePerformer", 100);
    text(QbRegCard, "NameStatus", 50);
    text(QbRegCard, "NameReplication", 100);
    text(QbRegCard, "NameTypePay", 20);
    text(QbRegCard, "NameTypeReg", 20);
    chain(QbRegCard->OnCalcFields, [this](Dataset& d) {
        // "1234567890..." shows as "12 345 67890...".
        QString ikn = d.fieldByName(QStringLiteral("IKN")).AsString();
        if (ikn.size() > 2)
            ikn.insert(2, QLatin1Char(' '));
        // Position 6 already counts the first space: "1234567" becomes "12 34567" and then "12 345
        // 67". A five-character number is six long after the first step, so it gets no trailing
        // space.
        if (ikn.size() > 6)
            ikn.insert(6, QLatin1Char(' '));
        put(d, "NameIKN", ikn);
        put(d, "NameFirm",
            lookupText(QsFirm, QStringLiteral("ID_Firm"), value(d, "ID_Firm"), QStringLiteral("Name_Who")));
        // The performer is an entity too, so the same directory is searched again under a
        // different key value.
        put(d, "NamePerformer",
            lookupText(QsFirm, QStringLiteral("ID_Firm"), value(d, "ID_Performer"),
                       QStringLiteral("Name_Who")));
        if (DM2)
            put(d, "NameStatus",
                lookupText(DM2->TbTypeStatus, QStringLiteral("ID_TypeStatus"), value(d, "ID_TypeStatus"),
                           QStringLiteral("Name")));
        put(d, "NameReplication",
            lookupText(QsReplication, QStringLiteral("ID_RepCard"), value(d, "ID_Replication"),
                       QStringLiteral("Rep_Name")));
        const int pay = integer(d, "ID_TypePay");
        // Each way of paying has its own reference: type 0 needs ID_Cash, type 1 needs ID_Count. A
        // card of type 1 with only ID_Cash filled stays blank.
        if ((pay == 0 && integer(d, "ID_Cash") != 0) || (pay == 1 && integer(d, "ID_Count") != 0))
            put(d, "NameTypePay", u"сплачено"_s);
        if (integer(d, "ID_Replication") != 0)
            put(d, "NameTypeReg", u"зареєстровано"_s);
    });

    QbTechDoc->addCalculatedField(QStringLiteral("Pay_Nds"), FieldType::Float)
        .setDisplayFormat(QStringLiteral("0.00"));
    QbTechDoc->addField(QStringLiteral("Pay_Sum")).setDisplayFormat(QStringLiteral("0.00"));
    chain(QbTechDoc->OnCalcFields, [](Dataset& d) {
        const QVariant sum = value(d, "Pay_Sum");
        // The tax is 20 percent of the sum, so 150 gives 30. The product is stored unrounded; the
        // two decimals are only its display format. A null sum leaves the tax blank instead of
        // showing 0.00.
        if (!sum.isNull())
            d.fieldByName(QStringLiteral("Pay_Nds")).setValue(sum.toDouble() * 0.2);
    });

    text(QbOrder, "State", 20);
    text(QbOrder, "Work", 200);
    chain(QbOrder->OnCalcFields, [](Dataset& d) {
        if (!DM2)
            return;
        // Zero and negative codes mean nothing chosen, so no lookup is made for them.
        if (integer(d, "ID_TypeState") > 0)
            put(d, "State",
                lookupText(DM2->TbTypeState, QStringLiteral("ID_TypeState"), value(d, "ID_TypeState"),
                           QStringLiteral("Name")));
        if (integer(d, "ID_TypeWork") > 0)
            put(d, "Work",
                lookupText(DM2->TbTypeWork, QStringLiteral("ID_TypeWork"), value(d, "ID_TypeWork"),
                           QStringLiteral("Name")));
    });

    text(TbOrderDoc, "Flag", 1);
    chain(TbOrderDoc->OnCalcFields, [](Dataset& d) {
        // A dot is taken as the sign of an attached file name: "plan.pdf" is flagged, "plan" is
        // not.
        if (d.fieldByName(QStringLiteral("AttachDoc")).AsString().contains(QLatin1Char('.')))
            put(d, "Flag", QStringLiteral("*"));
    });

    text(TbWorking, "People", 100);
    chain(TbWorking->OnCalcFields, [this](Dataset& d) {
        // While a row is being inserted the name stays blank, even if a person has already been
        // picked; it appears once the row leaves that state.
        if (d.calcRowState() != Dataset::State::Insert && integer(d, "ID_People") > 0)
            put(d, "People",
                lookupText(QsPeople, QStringLiteral("ID_People"), value(d, "ID_People"),
                           QStringLiteral("Family")));
    });

    text(TbBankScore, "BankName", 100);
    chain(TbBankScore->OnCalcFields, [this](Dataset& d) {
        // Follows the same rule as the staff name above: no bank name during an insert or without
        // a positive code.
        if (d.calcRowState() != Dataset::State::Insert && integer(d, "ID_Bank") > 0)
            put(d, "BankName",
                lookupText(QsBank, QStringLiteral("ID_Bank"), value(d, "ID_Bank"), QStringLiteral("Name")));
    });
}
