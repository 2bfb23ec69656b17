#include "data/Data4.h"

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
QStringList lines(std::initializer_list<const char*> l) {
    QStringList r;
    for (const char* s : l)
        r << QString::fromLatin1(s);
    return r;
}
} // namespace

TDM4::TDM4(QObject* parent)
    : QObject(parent), m_datasets(std::make_unique<ModuleDatasets>(this, QStringLiteral("dm4"))) {
    setObjectName(QStringLiteral("DM4"));
    ModuleDatasets& m = *m_datasets;
    QbBuilding = m.query(QStringLiteral("QbBuilding"),
                         lines({"Select *", "From Building", "Order By ID_IKN, Address"}));
    QbBuilding->setKeyFields(QStringLiteral("ID_Building"));
    auto ofBuilding = [&](const char* name, const char* table, const char* index) {
        return m.detail(QString::fromLatin1(name), QString::fromLatin1(table), QbBuilding,
                        QStringLiteral("ID_Building"), QStringLiteral("ID_Building"),
                        QString::fromLatin1(index));
    };
    TbBuildingLnk = ofBuilding("TbBuildingLnk", "BuildingLnk", "ID_Building;ID_Land");
    TbBuildingSrv = ofBuilding("TbBuildingSrv", "BuildingSrv", "ID_Building;DateFirst");
    TbOwner = ofBuilding("TbOwner", "Owner", "ID_Building;DateFirst");
    TsOwner = ofBuilding("TsOwner", "Owner", "ID_Building;DateFirst");
    TbOwnerDoc =
        m.detail(QStringLiteral("TbOwnerDoc"), QStringLiteral("OwnerDoc"), TbOwner,
                 QStringLiteral("ID_Owner"), QStringLiteral("ID_Owner"), QStringLiteral("ID_Owner;DateTake"));
    TbOwnerLnk =
        m.detail(QStringLiteral("TbOwnerLnk"), QStringLiteral("OwnerLnk"), TbOwner,
                 QStringLiteral("ID_Owner"), QStringLiteral("ID_Owner"), QStringLiteral("ID_Owner;ID_Code"));
    TbPledge = ofBuilding("TbPledge", "Pledge", "ID_Building;DateFirst");
    TbRestriction = ofBuilding("TbRestriction", "Restriction", "ID_Building;DateFirst");
    QsBuilding =
        m.query(QStringLiteral("QsBuilding"), lines({"Select *", "From Building", "Order By ID_Building"}));
    QsPlan = m.query(
        QStringLiteral("QsPlan"),
        lines({"Select O.IKN || ':' || L.IKN As COLUMN1, L.Name, L.Address, L.Area, L.Floors, L.ID_Land, "
               "L.ID_Object",
               "From Land L, Object O, TypeLand T",
               "Where L.ID_Object = :ID_Object And O.ID_Object = L.ID_Object And L.ID_TypeLand = "
               "T.ID_TypeLand And T.ID_Type >= 8",
               "Order By Name, ID_Land"}));
    QsPlan->setMasterSource(QbBuilding);
    QsPlan->setReadOnly(true);
    QsPlan->setKeyFields(QStringLiteral("ID_Land"));

    // New rows.
    QbBuilding->OnNewRecord = [](Dataset& d) {
        d.fieldByName(QStringLiteral("ID_State")).setValue(0);
        d.fieldByName(QStringLiteral("ID_Type")).setValue(0);
    };
    TbOwner->OnNewRecord = [](Dataset& d) {
        d.fieldByName(QStringLiteral("ID_Type")).setValue(0);
        d.fieldByName(QStringLiteral("ID_TypeOwner")).setValue(1);
        d.fieldByName(QStringLiteral("DateFirst")).setValue(QDateTime(QDate::currentDate(), QTime()));
    };
    TbOwnerDoc->OnNewRecord = [](Dataset& d) {
        d.fieldByName(QStringLiteral("DateTake")).setValue(QDateTime(QDate::currentDate(), QTime()));
    };
    // A document with an attached file shows "*".
    TbOwnerDoc->addCalculatedField(QStringLiteral("Flag"), FieldType::String, 1);
    TbOwnerDoc->OnCalcFields = [](Dataset& d) {
        d.fieldByName(QStringLiteral("Flag"))
            .setAsString(d.fieldByName(QStringLiteral("AttachDoc")).AsString().contains(QLatin1Char('.'))
                             ? QStringLiteral("*")
                             : QString());
    };

    // The edit log: snapshots when editing begins, the kind of post after
    // it, and the deleted rows before they go.
    QbBuilding->BeforeEdit = [this](Dataset& ds) { BuildingSnapshot = TDM1::RecordTexts(ds); };
    TbOwner->BeforeEdit = [this](Dataset& ds) { OwnerSnapshot = TDM1::RecordTexts(ds); };
    chain(QbBuilding->BeforePost,
          [this](Dataset& d) { BuildingPostState = d.state() == Dataset::State::Insert; });
    chain(TbOwner->BeforePost, [this](Dataset& d) { OwnerPostState = d.state() == Dataset::State::Insert; });
    QbBuilding->AfterPost = [this](Dataset&) {
        if (DM1)
            DM1->LogEvent(QStringLiteral("building"), BuildingPostState ? 1 : 2);
    };
    TbOwner->AfterPost = [this](Dataset&) {
        if (DM1)
            DM1->LogEvent(QStringLiteral("owner"), OwnerPostState ? 1 : 2);
    };
    // A building goes with every row of it, an owner with its links and
    // documents; all within the delete's transaction.
    QbBuilding->BeforeDelete = [this](Dataset&) {
        if (DM1)
            DM1->LogEvent(QStringLiteral("building"), 3);
        for (Dataset* ds : {TbBuildingLnk, TbOwner, TbBuildingSrv, TbRestriction, TbPledge})
            if (ds->isActive())
                deleteAll(ds);
    };
    TbOwner->BeforeDelete = [this](Dataset&) {
        if (DM1)
            DM1->LogEvent(QStringLiteral("owner"), 3);
        for (Dataset* ds : {TbOwnerLnk, TbOwnerDoc})
            if (ds->isActive())
                deleteAll(ds);
    };
    // A new building's barcode: kind 20 under its parcel number's prefix.
    if (DM1)
        DM1->BarcodeOnInsert(QbBuilding, QStringLiteral("Building"), QStringLiteral("ID_IKN"),
                             QStringLiteral("20"));

    // The registry inquiry. The holders and owners are narrowed by the
    // server to the parcel and the building.
    QiObject = m.query(QStringLiteral("QiObject"), lines({"Select * ", "From Object ", "Where IKN=:sIKN"}));
    QiUser = m.query(QStringLiteral("QiUser"),
                     lines({"Select * ", "From UserRec", "Where ID_Object=:ID_Object", "Order by ID_User"}));
    QiBuilding =
        m.query(QStringLiteral("QiBuilding"),
                lines({"Select * ", "From Building", "Where ID_Object=:ID_Object", "Order by ID_Building"}));
    QiOwner =
        m.query(QStringLiteral("QiOwner"),
                lines({"Select *", "From Owner", "Where ID_Building=:ID_Building", "Order by ID_Owner"}));
    QiGosAkt = m.query(
        QStringLiteral("QiGosAkt"),
        lines({"Select G.*, L.ID_Object, L.ID_User, L.Address, L.NameUser", "From GosAktLnk L, Gosakt G",
               "Where L.ID_Object=:ID_Object And G.ID_Gosakt=L.ID_Gosakt", "Order by ID_Gosakt, ID_User"}));
    QiRegCard = m.query(
        QStringLiteral("QiRegCard"),
        lines({"Select R.*, L.ID_Object, L.ID_User, L.Address, L.NameUser", "From RegCardLnk L, RegCard R",
               "Where L.ID_Object=:ID_Object And R.ID_RegCard=L.ID_RegCard",
               "Order by ID_RegCard, ID_User"}));
    QiBookRec = m.query(QStringLiteral("QiBookRec"),
                        lines({"Select R.*, B.Number As Book_Number", "From BookRec R, BookReg B",
                               "Where R.ID_Kuatu=:IKN And B.ID_BookReg = R.ID_BookReg",
                               "Order by Book_Number, Number, ID_BookRec"}));
    QiLease =
        m.query(QStringLiteral("QiLease"),
                lines({"Select L.*, P.ID_LeasePoly, P.Number As Poly_Number", "From LeasePoly P, Lease L",
                       "Where P.ID_Object=:ID_Object And L.ID_Lease = P.ID_Lease", "Order by ID_LeasePoly"}));
    QiOrder = m.query(QStringLiteral("QiOrder"),
                      lines({"Select *", "From [Order]", "Where ID_IKN=:IKN", "Order by ID_Order"}));
    QiTechDoc = m.query(
        QStringLiteral("QiTechDoc"),
        lines({"Select T.*, L.ID_Object, L.ID_User, L.Address, L.NameUser", "From TechDocLnk L, TechDoc T",
               "Where L.ID_Object=:ID_Object And T.ID_TechDoc=L.ID_TechDoc",
               "Order by ID_TechDoc, ID_User"}));
    const std::pair<const char*, Dataset*> inquiry[] = {
        {"FiObject", QiObject}, {"FiUser", QiUser},       {"FiBuilding", QiBuilding}, {"FiOwner", QiOwner},
        {"FiGosAkt", QiGosAkt}, {"FiRegCard", QiRegCard}, {"FiBookRec", QiBookRec},   {"FiLease", QiLease},
        {"FiOrder", QiOrder},   {"FiTechDoc", QiTechDoc}};
    for (const auto& [name, ds] : inquiry) {
        ds->setReadOnly(true);
        if (ds != QiObject)
            ds->setMasterSource(ds == QiOwner ? QiBuilding : QiObject);
        DatasetRegistry::add(QStringLiteral("dm4"), ds, QString::fromLatin1(name));
    }
    QiObject->setKeyFields(QStringLiteral("ID_Object"));
    QiUser->setKeyFields(QStringLiteral("ID_User"));
    QiBuilding->setKeyFields(QStringLiteral("ID_Building"));
    QiOwner->setKeyFields(QStringLiteral("ID_Owner"));
    QiGosAkt->setKeyFields(QStringLiteral("ID_Gosakt;ID_User"));
    QiRegCard->setKeyFields(QStringLiteral("ID_RegCard;ID_User"));
    QiBookRec->setKeyFields(QStringLiteral("ID_BookRec"));
    QiLease->setKeyFields(QStringLiteral("ID_LeasePoly"));
    QiOrder->setKeyFields(QStringLiteral("ID_Order"));
    QiTechDoc->setKeyFields(QStringLiteral("ID_TechDoc;ID_User"));

    m.link(LinkedDatasets::QbBuilding, QbBuilding);
    m.link(LinkedDatasets::TbOwner, TbOwner);
}

TDM4::~TDM4() {
    m_datasets->clear();
    if (DM4 == this)
        DM4 = nullptr;
}

void TDM4::OpenRegistryInquiry(const QString& ikn) {
    CloseRegistryInquiry();
    QiObject->setParam(QStringLiteral("sIKN"), ikn);
    for (Dataset* ds :
         {QiObject, QiUser, QiBuilding, QiOwner, QiGosAkt, QiRegCard, QiBookRec, QiLease, QiOrder, QiTechDoc})
        ds->open();
}

void TDM4::CloseRegistryInquiry() {
    for (Dataset* ds :
         {QiObject, QiUser, QiBuilding, QiOwner, QiGosAkt, QiRegCard, QiBookRec, QiLease, QiOrder, QiTechDoc})
        ds->close();
}

void TDM4::Create() {
    DbConnection& c = DbConnection::current();
    SchemaUpgrade upgrade(c);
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
        upgrade.CreateTableIfMissing(name);
        ShowLoadStep(name);
        for (Dataset* ds : datasets)
            ds->open();
    }
    ShowLoadStep(QStringLiteral("Запуск программы успешно выполнен"));
    ShowLoadStep(QString());
    moduleHost().LoadFinished();
}
