// The connection module's datasets, their handlers and the run log.
#include "data/Data2.h"
#include "platform/dataset/DatasetRegistry.h"

#include "common/VlmFunctions.h"
#include "data/AccessRights.h"
#include "data/ModuleDatasets.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/system/Registry.h"
#include "platform/system/SysInfo.h"

#include <QDateTime>
#include <QSqlDatabase>

// Builds the connection module's datasets, gives them their rules and keeps a log row for the run.
// The datasets are made first, because the handlers are then installed through the member pointers
// filled here. After that, control comes from dataset events: posting numbers new directory rows
// or checks rights, deleting a master clears its detail, and calculated names are filled from
// other directories. Opening the log query adds the run's row and stores its key in RunId; the
// closing step finds that row by the same key and stamps the exit time.
void TDM2::CreateDatasets() {
    ModuleDatasets& m = *m_datasets;
    auto t = [&](const char* name, const char* table, const char* index = "") {
        return m.table(QString::fromLatin1(name), QString::fromLatin1(table), QString::fromLatin1(index));
    };
    TbTypeWorking = t("TbTypeWorking", "TypeWorking");
    TbTypePlace = t("TbTypePlace", "TypePlace");
    TbTypeStreet = t("TbTypeStreet", "TypeStreet");
    TbTypeReg = t("TbTypeReg", "TypeReg");
    TbTypeFirm = t("TbTypeFirm", "TypeFirm");
    TbTypeCost = t("TbTypeCost", "TypeCost");
    TbTypeLegal = t("TbTypeLegal", "TypeLegal");
    TbTypeOrg = t("TbTypeOrg", "TypeOrg");
    TbTypeDec = t("TbTypeDec", "TypeDec", "Name");
    TbTypeDoc = t("TbTypeDoc", "TypeDoc", "Name");
    TbTypeLand = t("TbTypeLand", "TypeLand", "Number");
    TbTypeLimit = t("TbTypeLimit", "TypeLimit", "Groupe;Number");
    TbTypeOwner = t("TbTypeOwner", "TypeOwner", "Number");
    TbTypePerson = t("TbTypePerson", "TypePerson", "Number");
    TbTypeTake = t("TbTypeTake", "TypeTake", "NameSmall");
    TbTypeServ = t("TbTypeServ", "TypeServ");
    TbTypeTech = t("TbTypeTech", "TypeTech", "Name");
    TbTypeUses = t("TbTypeUses", "TypeUses", "Groupe;Number");
    // A second dataset over TypeUses with its own current row; the NameUses look-up of TbUsesLnk
    // goes through this one, not through TbTypeUses.
    TsTypeUses = t("TsTypeUses", "TypeUses");
    TbTypeLitera = t("TbTypeLitera", "TypeLitera");
    TbTypePoint = t("TbTypePoint", "TypePoint");
    TbTypeMat = t("TbTypeMat", "TypeMat");
    TbTypeEng = t("TbTypeEng", "TypeEng");
    TbTypeRoom = t("TbTypeRoom", "TypeRoom");
    TbTypeStatus = t("TbTypeStatus", "TypeStatus", "Name");
    TsTypeStatus = t("TsTypeStatus", "TypeStatus");
    TbTypeUser = t("TbTypeUser", "TypeUser");
    TbTypeRight = t("TbTypeRight", "TypeRight");
    TbTypeAkt = t("TbTypeAkt", "TypeAkt");
    TbCountry = t("TbCountry", "Country");
    // The territorial cascade: districts of the current oblast, councils of
    // the current district, settlements and farms of the current council.
    TbArea = t("TbArea", "Area");
    // An ADO table of the connection module: report templates may not filter it.
    DatasetRegistry::add(QStringLiteral("dm2"), TbArea, QString(), false);
    // The master is passed as a pointer, so the creation order matters: area, then region, then
    // council, then the settlements and farms.
    TbRegion = m.detail(QStringLiteral("TbRegion"), QStringLiteral("Region"), TbArea,
                        QStringLiteral("ID_Area"), QStringLiteral("ID_Area"), QStringLiteral("ID_Area;Name"));
    // Linked on both fields, so a region with the same number in another area does not bring in
    // its councils.
    TbAdvice = m.detail(QStringLiteral("TbAdvice"), QStringLiteral("Advice"), TbRegion,
                        QStringLiteral("ID_Area;ID_Region"), QStringLiteral("ID_Area;ID_Region"),
                        QStringLiteral("ID_Area;ID_Region;Name"));
    // The link uses the council's ID_Code, which NumberOnInsert gives, and matches it with
    // ID_Advice of the settlement. In Advice itself ID_Advice is something else: the five-digit
    // council number that LocateKoatuu searches for.
    TbPlace =
        m.detail(QStringLiteral("TbPlace"), QStringLiteral("Place"), TbAdvice, QStringLiteral("ID_Code"),
                 QStringLiteral("ID_Advice"), QStringLiteral("ID_Advice;ID_Place"));
    // Not a detail of the cascade: a street names its settlement by ten characters in ID_Kuatu.
    TbStreet = t("TbStreet", "Street", "ID_Kuatu;NameStreet");
    TbKsp = m.detail(QStringLiteral("TbKsp"), QStringLiteral("Ksp"), TbAdvice, QStringLiteral("ID_Code"),
                     QStringLiteral("ID_Advice"), QStringLiteral("ID_Advice;ID_Ksp"));
    TsKSP = t("TsKSP", "Ksp");
    TbUses = t("TbUses", "Uses", "Name");
    TbUsesLnk = m.detail(QStringLiteral("TbUsesLnk"), QStringLiteral("UsesLnk"), TbUses,
                         QStringLiteral("ID_Uses"), QStringLiteral("ID_Uses"), QString());
    TbExport = t("TbExport", "Export");
    TiExport = t("TiExport", "Export");
    TbTypeState = t("TbTypeState", "TypeState");
    TbTypeWork = t("TbTypeWork", "TypeWork");
    TbTypeBlank = t("TbTypeBlank", "TypeBlank", "Name");
    TbTypeVisit = t("TbTypeVisit", "TypeVisit");
    TbTypeRole = t("TbTypeRole", "TypeRole");
    TbAccess = t("TbAccess", "Access");
    TbRole = t("TbRole", "Role");
    TbRoleLnk = m.detail(QStringLiteral("TbRoleLnk"), QStringLiteral("RoleLnk"), TbRole,
                         QStringLiteral("ID_Role"), QStringLiteral("ID_Role"), QString());
    QbEventUser = m.query(QStringLiteral("QbEventUser"), {QStringLiteral("Select * From EventUser")});
    TbEventEdit = m.detail(QStringLiteral("TbEventEdit"), QStringLiteral("EventEdit"), QbEventUser,
                           QStringLiteral("ID_EventUser"), QStringLiteral("ID_EventUser"),
                           QStringLiteral("ID_EventUser;DateEdit"));
    // An inner join: an edit whose run row is absent from EventUser does not appear.
    QbEvent = m.query(QStringLiteral("QbEvent"), {QStringLiteral("Select * From EventEdit E, EventUser U"),
                                                  QStringLiteral("Where E.ID_EventUser = U.ID_EventUser")});
    // Runs last, so that every dataset created above gets the connection. The pointer is lent;
    // m_connection stays the owner.
    for (Dataset* ds : m.all())
        ds->setConnection(m_connection.get());
}

// A directory whose key the program gives: the largest plus one, read inside
// the transaction that posts the row (the dataset's own), with the table
// locked meanwhile, so that two workstations never get the same key.
void TDM2::NumberOnInsert(Dataset* dataset, const QString& table, const QString& column) {
    // The table and column are captured by value, because the handler outlives the strings passed
    // in. The handler takes the dataset's BeforePost, so assigning another one to the same dataset
    // later would drop the numbering.
    dataset->BeforePost = [this, table, column](Dataset& ds) {
        // An edited row keeps its key, since details may refer to it.
        if (ds.state() != Dataset::State::Insert)
            return;
        QSqlDatabase db = m_connection->database();
        try {
            ds.fieldByName(column).setAsInteger(m_connection->dialect().nextKey(db, table, column));
        } catch (const VlmError& e) {
            // The failure is thrown on with a readable form of the key query in front, so that the
            // message names the table and column concerned.
            throw VlmError(
                SqlFailureText(QStringLiteral("Select MAX( ") + column + QStringLiteral(") From ") + table) +
                QLatin1Char('\n') + e.message());
        }
    };
}

// Logins, roles and their rights are written only by an administrator.
void TDM2::RequireAdministration() {
    // Throws instead of returning a flag: the handlers call it before the write, and the exception
    // keeps the post or delete from going on.
    if (!AccessRights::ReadLoginRights(*m_connection, UserName).contains(AccessRights::Administration))
        throw VlmError(QStringLiteral("Нет прав на администрирование пользователей и прав"));
}

namespace {
// Every row of a detail, one by one, so that each deletion runs its own rules.
// It runs in the master's delete, inside the transaction the dataset holds
// for it: a refused row undoes the rows deleted before it and the master's
// own delete.
void deleteAll(Dataset* detail) {
    // A closed detail would look empty and its rows would stay behind, so it is opened first; it
    // is left open afterwards.
    if (!detail->isActive())
        detail->open();
    // Ends when the detail is empty, so it relies on deleteRecord either removing the row or
    // throwing. Going back to the first row each time makes the cursor's place after a deletion
    // unimportant.
    while (!detail->isEmpty()) {
        detail->first();
        detail->deleteRecord();
    }
}

QString text(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).AsString();
}

// The texts of fields of the directory row whose key field holds key, without
// moving the directory; false when it is closed or has no such row.
bool lookupTexts(Dataset* directory, const QString& keyField, const QVariant& key, const QStringList& fields,
                 QStringList& texts) {
    if (!directory->isActive() || key.isNull())
        return false;
    // The key field is asked for ahead of the wanted ones, for example "ID_TypeUses;Number;Name",
    // so that a found row with empty texts can be told from no row.
    const QVariant found =
        directory->lookup(keyField, key, keyField + QLatin1Char(';') + fields.join(QLatin1Char(';')));
    const QVariantList values = found.toList();
    if (values.isEmpty() || values.first().isNull())
        return false;
    // Cleared only after a hit, so a false result leaves the caller's list as it was.
    texts.clear();
    // The value at index 0 is the key, hence the shift by one: for Number and Name the texts come
    // from values 1 and 2.
    for (int i = 0; i < fields.size(); ++i)
        texts << directory->fieldByName(fields[i]).textOf(values.value(i + 1));
    return true;
}
} // namespace

// Most handlers capture this and reach other datasets through the members when they fire, so the
// module must live as long as its datasets can raise events.
void TDM2::AttachHandlers() {
    NumberOnInsert(TbCountry, QStringLiteral("Country"), QStringLiteral("ID_Country"));
    NumberOnInsert(TbAdvice, QStringLiteral("Advice"), QStringLiteral("ID_Code"));
    NumberOnInsert(TbPlace, QStringLiteral("Place"), QStringLiteral("ID_Code"));
    NumberOnInsert(TbTypeStatus, QStringLiteral("TypeStatus"), QStringLiteral("ID_TypeStatus"));
    NumberOnInsert(TbTypeState, QStringLiteral("TypeState"), QStringLiteral("ID_TypeState"));
    // The orders' kinds of work, visits and documents keep their keys in the
    // table without an identity column: the next key is given here too.
    NumberOnInsert(TbTypeWork, QStringLiteral("TypeWork"), QStringLiteral("ID_TypeWork"));
    NumberOnInsert(TbTypeVisit, QStringLiteral("TypeVisit"), QStringLiteral("ID_TypeVisit"));
    NumberOnInsert(TbTypeBlank, QStringLiteral("TypeBlank"), QStringLiteral("ID_TypeBlank"));

    TbTypeOwner->addCalculatedField(QStringLiteral("NameFull"), FieldType::String, 200);
    // Number 12 with the name "Abc" shows as "12 Abc".
    TbTypeOwner->OnCalcFields = [](Dataset& ds) {
        ds.fieldByName(QStringLiteral("NameFull"))
            .setAsString(text(ds, "Number") + QLatin1Char(' ') + text(ds, "Name"));
    };
    // A new field of the merge base is marked for export.
    TbExport->OnNewRecord = [](Dataset& ds) {
        ds.fieldByName(QStringLiteral("Flag")).setAsString(QStringLiteral("ю"));
    };

    TbStreet->addCalculatedField(QStringLiteral("NameFull"), FieldType::String, 100);
    // Puts the short type name before the street's own: "ул." and "Садовая" give "ул. Садовая".
    // With the type directory closed, or the type empty or unknown, the bare name is shown.
    TbStreet->OnCalcFields = [this](Dataset& ds) {
        QString name = text(ds, "NameStreet");
        QStringList type;
        if (lookupTexts(TbTypeStreet, QStringLiteral("ID_TypeStreet"),
                        ds.fieldByName(QStringLiteral("ID_TypeStreet")).Value(),
                        {QStringLiteral("NameSmall")}, type))
            name = type[0] + QLatin1Char(' ') + name;
        ds.fieldByName(QStringLiteral("NameFull")).setAsString(name);
    };
    // The links go before their master, while TbUsesLnk still stands on the rows of the use being
    // deleted.
    TbUses->BeforeDelete = [this](Dataset&) { deleteAll(TbUsesLnk); };
    TbUsesLnk->addCalculatedField(QStringLiteral("NameUses"), FieldType::String, 200);
    // NameUses is not set when the use cannot be found, so here a closed TsTypeUses shows as a
    // blank and not as an error.
    TbUsesLnk->OnCalcFields = [this](Dataset& ds) {
        QStringList use;
        if (lookupTexts(TsTypeUses, QStringLiteral("ID_TypeUses"),
                        ds.fieldByName(QStringLiteral("ID_TypeUses")).Value(),
                        {QStringLiteral("Number"), QStringLiteral("Name")}, use))
            ds.fieldByName(QStringLiteral("NameUses")).setAsString(use[0] + QLatin1Char(' ') + use[1]);
    };
    TbKsp->AfterPost = [](Dataset& ds) { ds.refresh(); };
    TbAccess->OnNewRecord = [](Dataset& ds) {
        ds.fieldByName(QStringLiteral("DateCreate")).setAsDateTime(QDateTime::currentDateTime());
    };
    // The right is checked before the stamp, so a refused post leaves DateEdit untouched. New rows
    // get the stamp as well as edited ones.
    TbAccess->BeforePost = [this](Dataset& ds) {
        RequireAdministration();
        ds.fieldByName(QStringLiteral("DateEdit")).setAsDateTime(QDateTime::currentDateTime());
    };
    TbAccess->BeforeDelete = [this](Dataset&) { RequireAdministration(); };
    TbRole->BeforePost = [this](Dataset&) { RequireAdministration(); };
    // Checked first, so that a login without the right removes no link. Each link deleted then
    // passes the same check in its own BeforeDelete.
    TbRole->BeforeDelete = [this](Dataset&) {
        RequireAdministration();
        deleteAll(TbRoleLnk);
    };
    TbRoleLnk->BeforePost = [this](Dataset&) { RequireAdministration(); };
    TbRoleLnk->BeforeDelete = [this](Dataset&) { RequireAdministration(); };
    TbRoleLnk->addCalculatedField(QStringLiteral("NameTypeRole"), FieldType::String, 100);
    TbRoleLnk->OnCalcFields = [this](Dataset& ds) {
        QStringList right;
        if (lookupTexts(TbTypeRole, QStringLiteral("ID_TypeRole"),
                        ds.fieldByName(QStringLiteral("ID_TypeRole")).Value(), {QStringLiteral("Name")},
                        right))
            ds.fieldByName(QStringLiteral("NameTypeRole")).setAsString(right[0]);
    };
    QbEvent->addCalculatedField(QStringLiteral("EventName"), FieldType::String, 20);
    // Kinds 1 to 3 map to indexes 0 to 2, so 2 reads "изменение"; for another number EventName is
    // not set.
    QbEvent->OnCalcFields = [](Dataset& ds) {
        static const char* const names[] = {"создание", "изменение", "удаление"};
        const int kind = ds.fieldByName(QStringLiteral("ID_TypeEvent")).AsInteger();
        if (kind >= 1 && kind <= 3)
            ds.fieldByName(QStringLiteral("EventName")).setAsString(QString::fromUtf8(names[kind - 1]));
    };
    // The run is logged as a side effect of the first opening. Later reopenings find RunId set and
    // add nothing.
    QbEventUser->AfterOpen = [this](Dataset& ds) { AppendRunRow(ds); };
}

// One row per run: who, from where, with which screen, since when.
void TDM2::AppendRunRow(Dataset& log) {
    // Zero means that this run has no row yet.
    if (RunId != 0)
        return;
    log.append();
    log.fieldByName(QStringLiteral("OS")).setAsString(SysInfo::osVersionText());
    log.fieldByName(QStringLiteral("Computer")).setAsString(SysInfo::computerName());
    const QSize screen = SysInfo::screenSize();
    log.fieldByName(QStringLiteral("Screen"))
        .setAsString(QString::number(screen.width()) + QStringLiteral("х") +
                     QString::number(screen.height()));
    log.fieldByName(QStringLiteral("Login")).setAsString(UserName);
    // The login is recorded in any case; its ID_Access and Name are added only if TbAccess is
    // already open and knows it. TbAccess should therefore be opened before the log. A hit also
    // moves TbAccess to that user.
    if (TbAccess->isActive() &&
        TbAccess->locate(QStringLiteral("Login"), UserName, Dataset::LoCaseInsensitive)) {
        log.fieldByName(QStringLiteral("ID_Access"))
            .setValue(TbAccess->fieldByName(QStringLiteral("ID_Access")).Value());
        log.fieldByName(QStringLiteral("Name")).setAsString(text(*TbAccess, "Name"));
    }
    log.fieldByName(QStringLiteral("DateIn")).setAsDateTime(QDateTime::currentDateTime());
    log.post();
    // Read after the post, from the row just written, because the key is not set here. If the post
    // throws, RunId stays 0 and the next opening tries again.
    RunId = log.fieldByName(QStringLiteral("ID_EventUser")).AsInteger();
}

// Stamps the exit time on this run's own row, and quietly does nothing when the log is closed, no
// row was added or the connection is gone.
void TDM2::CompleteRunRow() {
    if (!QbEventUser || !QbEventUser->isActive() || RunId == 0 || !DatabaseConnected())
        return;
    Dataset& log = *QbEventUser;
    // Any unfinished edit of the log is settled before locate may move the cursor.
    log.checkBrowseMode();
    // The log may have been moved to another run's row since the start, so the key is compared
    // before editing. If the row is no longer there, nothing is written.
    if (log.isEmpty() || log.fieldByName(QStringLiteral("ID_EventUser")).AsInteger() != RunId)
        if (!log.locate(QStringLiteral("ID_EventUser"), RunId))
            return;
    log.edit();
    log.fieldByName(QStringLiteral("DateOut")).setAsDateTime(QDateTime::currentDateTime());
    log.post();
}
