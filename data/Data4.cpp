/*
 * Sets up the datasets for buildings, their owners and the rows that hang on them, and a separate
 * read-only set of queries that gathers what is recorded about one parcel. The constructor builds
 * the datasets, attaches defaults, edit log and cascades, and only then wraps the post and delete
 * handlers in rights checks. Create() makes the missing tables and opens the building datasets,
 * while the inquiry is opened and closed on demand by parcel number. The snapshots and post flags
 * kept in TDM4 carry facts from before an edit or post to the code that logs it afterwards.
 */
#include "data/Data4.h"

#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data1Handlers.h"
#include "data/ModuleDatasets.h"
#include "data/ModuleHost.h"
#include "data/SchemaUpgrade.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetRegistry.h"
#include "platform/sql/DbConnection.h"

#include <QDate>
#include <QDateTime>
#include <vector>

using namespace Data1Handlers;

TDM4* DM4 = nullptr;

namespace {
// The pieces are read as Latin-1, so SQL passed here must not contain Cyrillic text; that needs
// QStringLiteral.
QStringList lines(std::initializer_list<const char*> l) {
    QStringList r;
    for (const char* s : l)
        r << QString::fromLatin1(s);
    return r;
}
} // namespace

namespace {
// The buildings and the rows of the current building, the second owners'
// cursor, the buildings by key and the building parcel's plan objects.
void makeBuildingDatasets(TDM4& dm, ModuleDatasets& m) {
    dm.QbBuilding = m.query(QStringLiteral("QbBuilding"),
                            lines({"Select *", "From Building", "Order By ID_IKN, Address"}));
    dm.QbBuilding->setKeyFields(QStringLiteral("ID_Building"));
    // Ties a table to the current building through ID_Building on both sides. It reads
    // dm.QbBuilding when called, so that query has to be assigned first.
    auto ofBuilding = [&](const char* name, const char* table, const char* index) {
        return m.detail(QString::fromLatin1(name), QString::fromLatin1(table), dm.QbBuilding,
                        QStringLiteral("ID_Building"), QStringLiteral("ID_Building"),
                        QString::fromLatin1(index));
    };
    dm.TbBuildingLnk = ofBuilding("TbBuildingLnk", "BuildingLnk", "ID_Building;ID_Land");
    dm.TbBuildingSrv = ofBuilding("TbBuildingSrv", "BuildingSrv", "ID_Building;DateFirst");
    dm.TbOwner = ofBuilding("TbOwner", "Owner", "ID_Building;DateFirst");
    dm.TsOwner = ofBuilding("TsOwner", "Owner", "ID_Building;DateFirst");
    // The documents and links hang on TbOwner, not on the building, which makes a chain of
    // building, owner and document. TbOwner must therefore exist before these two are made.
    dm.TbOwnerDoc =
        m.detail(QStringLiteral("TbOwnerDoc"), QStringLiteral("OwnerDoc"), dm.TbOwner,
                 QStringLiteral("ID_Owner"), QStringLiteral("ID_Owner"), QStringLiteral("ID_Owner;DateTake"));
    dm.TbOwnerLnk =
        m.detail(QStringLiteral("TbOwnerLnk"), QStringLiteral("OwnerLnk"), dm.TbOwner,
                 QStringLiteral("ID_Owner"), QStringLiteral("ID_Owner"), QStringLiteral("ID_Owner;ID_Code"));
    dm.TbPledge = ofBuilding("TbPledge", "Pledge", "ID_Building;DateFirst");
    dm.TbRestriction = ofBuilding("TbRestriction", "Restriction", "ID_Building;DateFirst");
    // Only read (the encumbrance cards' header, the building card's re-read):
    // a write through it would pass by the buildings' rights, edit log and
    // the cascade of a delete.
    dm.QsBuilding =
        m.query(QStringLiteral("QsBuilding"), lines({"Select *", "From Building", "Order By ID_Building"}));
    dm.QsBuilding->setReadOnly(true);
    // COLUMN1 joins the two numbers with a colon, so 123 and 45 give 123:45; in SQL it is NULL
    // when either part is NULL. ID_Land closes the sort order so that objects with the same name
    // keep a fixed sequence.
    dm.QsPlan = m.query(
        QStringLiteral("QsPlan"),
        lines({"Select O.IKN || ':' || L.IKN As COLUMN1, L.Name, L.Address, L.Area, L.Floors, L.ID_Land, "
               "L.ID_Object",
               "From Land L, Object O, TypeLand T",
               "Where L.ID_Object = :ID_Object And O.ID_Object = L.ID_Object And L.ID_TypeLand = "
               "T.ID_TypeLand And T.ID_Type >= 8",
               "Order By Name, ID_Land"}));
    // The query's :ID_Object parameter is named after a column of Building, so the list follows
    // the parcel of the current building.
    dm.QsPlan->setMasterSource(dm.QbBuilding);
    dm.QsPlan->setReadOnly(true);
    dm.QsPlan->setKeyFields(QStringLiteral("ID_Land"));
}

// New rows' defaults, the owner document's attachment flag, the edit log and
// the cascading deletes of a building and of an owner.
void attachBuildingHandlers(TDM4& dm) {
    dm.QbBuilding->OnNewRecord = [](Dataset& d) {
        d.fieldByName(QStringLiteral("ID_State")).setValue(0);
        d.fieldByName(QStringLiteral("ID_Type")).setValue(0);
    };
    dm.TbOwner->OnNewRecord = [](Dataset& d) {
        d.fieldByName(QStringLiteral("ID_Type")).setValue(0);
        d.fieldByName(QStringLiteral("ID_TypeOwner")).setValue(1);
        // An invalid QTime beside a valid date makes QDateTime use midnight, so the row starts
        // with today at 00:00 and not with the current time.
        d.fieldByName(QStringLiteral("DateFirst")).setValue(QDateTime(QDate::currentDate(), QTime()));
    };
    dm.TbOwnerDoc->OnNewRecord = [](Dataset& d) {
        d.fieldByName(QStringLiteral("DateTake")).setValue(QDateTime(QDate::currentDate(), QTime()));
    };
    // A document with an attached file shows "*".
    dm.TbOwnerDoc->addCalculatedField(QStringLiteral("Flag"), FieldType::String, 1);
    // The test is only for a dot in AttachDoc: "plan.pdf" gives the star, while "plan" or an empty
    // value gives none. The file itself is not looked for.
    dm.TbOwnerDoc->OnCalcFields = [](Dataset& d) {
        d.fieldByName(QStringLiteral("Flag"))
            .setAsString(d.fieldByName(QStringLiteral("AttachDoc")).AsString().contains(QLatin1Char('.'))
                             ? QStringLiteral("*")
                             : QString());
    };

    // The edit log: snapshots when editing begins, the kind of post after
    // it, and the deleted rows before they go.
    dm.QbBuilding->BeforeEdit = [&dm](Dataset& ds) { dm.BuildingSnapshot = TDM1::RecordTexts(ds); };
    dm.TbOwner->BeforeEdit = [&dm](Dataset& ds) { dm.OwnerSnapshot = TDM1::RecordTexts(ds); };
    // The insert state has to be noted before the post, because the dataset has left it by the
    // time AfterPost runs. The flag then selects the logged kind: 1 for a new row, 2 for a changed
    // one.
    chain(dm.QbBuilding->BeforePost,
          [&dm](Dataset& d) { dm.BuildingPostState = d.state() == Dataset::State::Insert; });
    chain(dm.TbOwner->BeforePost,
          [&dm](Dataset& d) { dm.OwnerPostState = d.state() == Dataset::State::Insert; });
    // Logging waits for AfterPost so that a post that fails on the way leaves no entry. Without
    // DM1 nothing is logged.
    dm.QbBuilding->AfterPost = [&dm](Dataset&) {
        if (DM1)
            DM1->LogEvent(QStringLiteral("building"), dm.BuildingPostState ? 1 : 2);
    };
    dm.TbOwner->AfterPost = [&dm](Dataset&) {
        if (DM1)
            DM1->LogEvent(QStringLiteral("owner"), dm.OwnerPostState ? 1 : 2);
    };
    // A building goes with every row of it, an owner with its links and
    // documents; all within the delete's transaction.
    dm.QbBuilding->BeforeDelete = [&dm](Dataset&) {
        // The deletion is logged as kind 3 while the building and its rows are still there to be
        // read.
        if (DM1)
            DM1->LogEvent(QStringLiteral("building"), 3);
        // A closed dataset is skipped and its rows are left alone, so the details must be open for
        // the cascade to be complete; Create() opens all five. Owner links and documents are
        // absent from this list because they depend on an owner and are dealt with in TbOwner's
        // handler.
        for (Dataset* ds : {dm.TbBuildingLnk, dm.TbOwner, dm.TbBuildingSrv, dm.TbRestriction, dm.TbPledge})
            if (ds->isActive())
                deleteAll(ds);
    };
    dm.TbOwner->BeforeDelete = [&dm](Dataset&) {
        if (DM1)
            DM1->LogEvent(QStringLiteral("owner"), 3);
        for (Dataset* ds : {dm.TbOwnerLnk, dm.TbOwnerDoc})
            if (ds->isActive())
                deleteAll(ds);
    };
}

// The register's buildings, owners, owner documents, servitudes,
// restrictions and pledges take a post only with the buildings right (4) and
// a delete only with the deletion right (21), whatever window or command
// writes through them (the links a card edits follow their card). The guard comes before every other handler,
// so a refused post or delete changes nothing, its edit log and cascade included.
void protectBuildings(TDM4& dm) {
    for (Dataset* ds : {dm.QbBuilding, dm.TbBuildingSrv, dm.TbOwner, dm.TsOwner, dm.TbOwnerDoc, dm.TbPledge,
                        dm.TbRestriction}) {
        // The capture copies the present handler before the assignment replaces it, so the old one
        // runs as the second step. Throwing first also leaves the post flags untouched. Some of
        // these datasets get no BeforePost in this module, hence the test of next before the call.
        ds->BeforePost = [next = ds->BeforePost](Dataset& d) {
            if (DM1 && !DM1->HasRight(AccessRights::Buildings))
                throw VlmError(QStringLiteral("Нет прав на изменение записей !"));
            if (next)
                next(d);
        };
        // Same wrapping as for posts, but under a different right, so a user may be allowed to
        // change rows and still be refused their deletion. For a building or an owner, next is the
        // handler that logs and cascades.
        ds->BeforeDelete = [next = ds->BeforeDelete](Dataset& d) {
            if (DM1 && !DM1->HasRight(AccessRights::DeleteAndBulkEdit))
                throw VlmError(QStringLiteral("Нет прав на удаление записей !"));
            if (next)
                next(d);
        };
    }
}

// Builds a tree of queries with QiObject at the root, found by parcel number. The others take
// their parameters from its current row, except the owners, which take theirs from the current
// building.
void makeRegistryInquiry(TDM4& dm, ModuleDatasets& m) {
    // The registry inquiry. The holders and owners are narrowed by the
    // server to the parcel and the building.
    dm.QiObject =
        m.query(QStringLiteral("QiObject"), lines({"Select * ", "From Object ", "Where IKN=:sIKN"}));
    dm.QiUser =
        m.query(QStringLiteral("QiUser"),
                lines({"Select * ", "From UserRec", "Where ID_Object=:ID_Object", "Order by ID_User"}));
    dm.QiBuilding =
        m.query(QStringLiteral("QiBuilding"),
                lines({"Select * ", "From Building", "Where ID_Object=:ID_Object", "Order by ID_Building"}));
    dm.QiOwner =
        m.query(QStringLiteral("QiOwner"),
                lines({"Select *", "From Owner", "Where ID_Building=:ID_Building", "Order by ID_Owner"}));
    // One act can be linked to several holders, and it then comes back once for each of them. That
    // is why the key set further down pairs ID_Gosakt with ID_User; the registration cards and
    // technical documents follow the same pattern.
    dm.QiGosAkt = m.query(
        QStringLiteral("QiGosAkt"),
        lines({"Select G.*, L.ID_Object, L.ID_User, L.Address, L.NameUser", "From GosAktLnk L, Gosakt G",
               "Where L.ID_Object=:ID_Object And G.ID_Gosakt=L.ID_Gosakt", "Order by ID_Gosakt, ID_User"}));
    dm.QiRegCard = m.query(
        QStringLiteral("QiRegCard"),
        lines({"Select R.*, L.ID_Object, L.ID_User, L.Address, L.NameUser", "From RegCardLnk L, RegCard R",
               "Where L.ID_Object=:ID_Object And R.ID_RegCard=L.ID_RegCard",
               "Order by ID_RegCard, ID_User"}));
    // Book records are matched by the parcel number, not by ID_Object. The inner join drops a
    // record whose book does not exist.
    dm.QiBookRec = m.query(QStringLiteral("QiBookRec"),
                           lines({"Select R.*, B.Number As Book_Number", "From BookRec R, BookReg B",
                                  "Where R.ID_Kuatu=:IKN And B.ID_BookReg = R.ID_BookReg",
                                  "Order by Book_Number, Number, ID_BookRec"}));
    // The rows are lease polygons with their lease's columns added, so a lease with two polygons
    // on the parcel appears twice. ID_LeasePoly, not ID_Lease, is therefore the key.
    dm.QiLease =
        m.query(QStringLiteral("QiLease"),
                lines({"Select L.*, P.ID_LeasePoly, P.Number As Poly_Number", "From LeasePoly P, Lease L",
                       "Where P.ID_Object=:ID_Object And L.ID_Lease = P.ID_Lease", "Order by ID_LeasePoly"}));
    // Order is a reserved word in SQL, so the table name must stay in brackets.
    dm.QiOrder = m.query(QStringLiteral("QiOrder"),
                         lines({"Select *", "From [Order]", "Where ID_IKN=:IKN", "Order by ID_Order"}));
    dm.QiTechDoc = m.query(
        QStringLiteral("QiTechDoc"),
        lines({"Select T.*, L.ID_Object, L.ID_User, L.Address, L.NameUser", "From TechDocLnk L, TechDoc T",
               "Where L.ID_Object=:ID_Object And T.ID_TechDoc=L.ID_TechDoc",
               "Order by ID_TechDoc, ID_User"}));
    const std::pair<const char*, Dataset*> inquiry[] = {
        {"FiObject", dm.QiObject},   {"FiUser", dm.QiUser},     {"FiBuilding", dm.QiBuilding},
        {"FiOwner", dm.QiOwner},     {"FiGosAkt", dm.QiGosAkt}, {"FiRegCard", dm.QiRegCard},
        {"FiBookRec", dm.QiBookRec}, {"FiLease", dm.QiLease},   {"FiOrder", dm.QiOrder},
        {"FiTechDoc", dm.QiTechDoc}};
    for (const auto& [name, ds] : inquiry) {
        ds->setReadOnly(true);
        // The root has no master: its sIKN parameter is set by OpenRegistryInquiry.
        if (ds != dm.QiObject)
            ds->setMasterSource(ds == dm.QiOwner ? dm.QiBuilding : dm.QiObject);
        // Registers the same dataset object under its Fi name, so whatever is done through that
        // name acts on the Qi dataset itself.
        DatasetRegistry::add(QStringLiteral("dm4"), ds, QString::fromLatin1(name));
    }
    dm.QiObject->setKeyFields(QStringLiteral("ID_Object"));
    dm.QiUser->setKeyFields(QStringLiteral("ID_User"));
    dm.QiBuilding->setKeyFields(QStringLiteral("ID_Building"));
    dm.QiOwner->setKeyFields(QStringLiteral("ID_Owner"));
    dm.QiGosAkt->setKeyFields(QStringLiteral("ID_Gosakt;ID_User"));
    dm.QiRegCard->setKeyFields(QStringLiteral("ID_RegCard;ID_User"));
    dm.QiBookRec->setKeyFields(QStringLiteral("ID_BookRec"));
    dm.QiLease->setKeyFields(QStringLiteral("ID_LeasePoly"));
    dm.QiOrder->setKeyFields(QStringLiteral("ID_Order"));
    dm.QiTechDoc->setKeyFields(QStringLiteral("ID_TechDoc;ID_User"));
}
} // namespace

// DM1 should exist before this object is built, since the barcode rule is attached only here and
// is left out when DM1 is null. The handlers themselves test DM1 each time they run.
TDM4::TDM4(QObject* parent)
    : QObject(parent), m_datasets(std::make_unique<ModuleDatasets>(this, QStringLiteral("dm4"))) {
    setObjectName(QStringLiteral("DM4"));
    ModuleDatasets& m = *m_datasets;
    makeBuildingDatasets(*this, m);
    attachBuildingHandlers(*this);
    // A new building's barcode: kind 20 under its parcel number's prefix.
    if (DM1)
        DM1->BarcodeOnInsert(QbBuilding, QStringLiteral("Building"), QStringLiteral("ID_IKN"),
                             QStringLiteral("20"));
    // Has to follow the handler set-up, as it wraps what is installed at this moment. A BeforePost
    // or BeforeDelete assigned directly afterwards would replace the rights check.
    protectBuildings(*this);
    makeRegistryInquiry(*this, m);

    m.link(LinkedDatasets::QbBuilding, QbBuilding);
    m.link(LinkedDatasets::TbOwner, TbOwner);
}

TDM4::~TDM4() {
    // The datasets are cleared while this object is still whole, because their handlers hold a
    // reference to it and use its members.
    m_datasets->clear();
    // Only the registered instance resets the global pointer; destroying another one leaves it
    // alone.
    if (DM4 == this)
        DM4 = nullptr;
}

void TDM4::OpenRegistryInquiry(const QString& ikn) {
    // Everything is closed before the parameter changes, so no dataset stays open with rows of the
    // previous parcel.
    CloseRegistryInquiry();
    QiObject->setParam(QStringLiteral("sIKN"), ikn);
    // Masters come before their details: QiObject is first, and QiBuilding precedes QiOwner.
    for (Dataset* ds :
         {QiObject, QiUser, QiBuilding, QiOwner, QiGosAkt, QiRegCard, QiBookRec, QiLease, QiOrder, QiTechDoc})
        ds->open();
}

// Also runs at the start of every OpenRegistryInquiry, including the first, when none of these
// datasets is open yet.
void TDM4::CloseRegistryInquiry() {
    for (Dataset* ds :
         {QiObject, QiUser, QiBuilding, QiOwner, QiGosAkt, QiRegCard, QiBookRec, QiLease, QiOrder, QiTechDoc})
        ds->close();
}

void TDM4::Create() {
    DbConnection& c = DbConnection::current();
    SchemaUpgrade upgrade(c);
    // Building comes first and Owner stands before OwnerLnk and OwnerDoc, so each master is open
    // before its details. A table with two cursors is created once and then opened through both.
    const std::pair<const char*, std::vector<Dataset*>> tables[] = {
        {"Building", {QbBuilding, QsBuilding}},
        {"BuildingLnk", {TbBuildingLnk}},
        {"Owner", {TbOwner, TsOwner}},
        {"OwnerLnk", {TbOwnerLnk}},
        {"OwnerDoc", {TbOwnerDoc}},
        {"BuildingSrv", {TbBuildingSrv}},
        {"Restriction", {TbRestriction}},
        {"Pledge", {TbPledge}},
    };
    for (const auto& [table, datasets] : tables) {
        const QString name = QString::fromLatin1(table);
        // Must precede the opening below, which needs the table to exist.
        upgrade.CreateTableIfMissing(name);
        ShowLoadStep(name);
        for (Dataset* ds : datasets)
            ds->open();
    }
    ShowLoadStep(QStringLiteral("Запуск программы успешно выполнен"));
    ShowLoadStep(QString());
    // Reached only when every table in the list has been created and opened; an exception on the
    // way skips it.
    moduleHost().LoadFinished();
}
