#include "data/Data4.h"

#include "data/Data1.h"
#include "data/ModuleDatasets.h"
#include "data/ModuleHost.h"
#include "data/SchemaUpgrade.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"

TDM4* DM4 = nullptr;

TDM4::TDM4(QObject* parent)
    : QObject(parent), m_datasets(std::make_unique<ModuleDatasets>(this, QStringLiteral("dm4"))) {
    setObjectName(QStringLiteral("DM4"));
    ModuleDatasets& m = *m_datasets;
    QbBuilding =
        m.query(QStringLiteral("QbBuilding"),
                {QStringLiteral("Select *"), QStringLiteral("From Building"),
                 QStringLiteral("Where ID_Object=:ID_Object"), QStringLiteral("Order By ID_Building")});
    auto ofBuilding = [&](const char* name, const char* table, const char* index) {
        return m.detail(QString::fromLatin1(name), QString::fromLatin1(table), QbBuilding,
                        QStringLiteral("ID_Building"), QStringLiteral("ID_Building"),
                        QString::fromLatin1(index));
    };
    TbBuildingLnk = ofBuilding("TbBuildingLnk", "BuildingLnk", "ID_Building;ID_Land");
    TbBuildingSrv = ofBuilding("TbBuildingSrv", "BuildingSrv", "ID_Building;DateFirst");
    TbOwner = ofBuilding("TbOwner", "Owner", "ID_Building;DateFirst");
    TbOwnerDoc =
        m.detail(QStringLiteral("TbOwnerDoc"), QStringLiteral("OwnerDoc"), TbOwner,
                 QStringLiteral("ID_Owner"), QStringLiteral("ID_Owner"), QStringLiteral("ID_Owner;DateTake"));
    TbOwnerLnk =
        m.detail(QStringLiteral("TbOwnerLnk"), QStringLiteral("OwnerLnk"), TbOwner,
                 QStringLiteral("ID_Owner"), QStringLiteral("ID_Owner"), QStringLiteral("ID_Owner;ID_Code"));
    TbPledge = ofBuilding("TbPledge", "Pledge", "ID_Building;DateFirst");
    TbRestriction = ofBuilding("TbRestriction", "Restriction", "ID_Building;DateFirst");
    QbBuilding->BeforeEdit = [this](Dataset& ds) { BuildingSnapshot = TDM1::RecordTexts(ds); };
    TbOwner->BeforeEdit = [this](Dataset& ds) { OwnerSnapshot = TDM1::RecordTexts(ds); };
    m.link(LinkedDatasets::QbBuilding, QbBuilding);
    m.link(LinkedDatasets::TbOwner, TbOwner);
}

TDM4::~TDM4() {
    m_datasets->clear();
    if (DM4 == this)
        DM4 = nullptr;
}

void TDM4::Create() {
    DbConnection& c = DbConnection::current();
    // The buildings follow the working module's current parcel.
    if (DM1)
        QbBuilding->setMasterSource(DM1->QbObject);
    SchemaUpgrade upgrade(c);
    upgrade.CreateTableIfMissing(QStringLiteral("Building"));
    OpenStep(QbBuilding, QStringLiteral("Building"));
    for (Dataset* ds :
         {TbBuildingLnk, TbBuildingSrv, TbOwner, TbOwnerDoc, TbOwnerLnk, TbPledge, TbRestriction}) {
        upgrade.CreateTableIfMissing(ds->tableName());
        OpenStep(ds);
    }
    ShowLoadStep(QStringLiteral("Запуск программы успешно выполнен"));
    ShowLoadStep(QString());
    moduleHost().LoadFinished();
}
