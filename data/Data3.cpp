#include "data/Data3.h"

#include "data/ModuleDatasets.h"
#include "data/SchemaUpgrade.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"

TDM3* DM3 = nullptr;

TDM3::TDM3(QObject* parent)
    : QObject(parent), m_datasets(std::make_unique<ModuleDatasets>(this, QStringLiteral("dm3"))) {
    setObjectName(QStringLiteral("DM3"));
    ModuleDatasets& m = *m_datasets;
    TbGeodetic = m.table(QStringLiteral("TbGeodetic"), QStringLiteral("Geodetic"), QStringLiteral("Name"));
    TbGeomove = m.detail(QStringLiteral("TbGeomove"), QStringLiteral("Geomove"), TbGeodetic,
                         QStringLiteral("ID_Geodetic"), QStringLiteral("ID_Geodetic"),
                         QStringLiteral("ID_Geodetic;Number"));
    TbGeoproject = m.detail(QStringLiteral("TbGeoproject"), QStringLiteral("Geoproject"), TbGeodetic,
                            QStringLiteral("ID_Geodetic"), QStringLiteral("ID_Geodetic"),
                            QStringLiteral("ID_Geodetic;Move;SortNumber"));
    // Side points and levelling keep the project's key in ID_Geoproject.
    TbGeopoint = m.detail(QStringLiteral("TbGeopoint"), QStringLiteral("Geopoint"), TbGeodetic,
                          QStringLiteral("ID_Geodetic"), QStringLiteral("ID_Geoproject"),
                          QStringLiteral("ID_Geoproject;Move;SortNumber"));
    TbGeostation = m.detail(QStringLiteral("TbGeostation"), QStringLiteral("Geostation"), TbGeodetic,
                            QStringLiteral("ID_Geodetic"), QStringLiteral("ID_Geodetic"),
                            QStringLiteral("ID_Geodetic;SortNumber"));
    TbGeoheight = m.detail(QStringLiteral("TbGeoheight"), QStringLiteral("Geoheight"), TbGeodetic,
                           QStringLiteral("ID_Geodetic"), QStringLiteral("ID_Geoproject"),
                           QStringLiteral("ID_Geoproject;Move;SortNumber"));
    TGeodetic = m.table(QStringLiteral("TGeodetic"), QStringLiteral("Geodetic"), QStringLiteral("Name"));
    SGeoStation = m.detail(QStringLiteral("SGeoStation"), QStringLiteral("Geostation"), TGeodetic,
                           QStringLiteral("ID_Geodetic"), QStringLiteral("ID_Geodetic"),
                           QStringLiteral("ID_Geodetic;SortNumber"));
    SGeoProj = m.detail(QStringLiteral("SGeoProj"), QStringLiteral("Geoproject"), TGeodetic,
                        QStringLiteral("ID_Geodetic"), QStringLiteral("ID_Geodetic"),
                        QStringLiteral("ID_Geodetic;Move;SortNumber"));
    SGeoPoint = m.detail(QStringLiteral("SGeoPoint"), QStringLiteral("Geopoint"), TGeodetic,
                         QStringLiteral("ID_Geodetic"), QStringLiteral("ID_Geoproject"),
                         QStringLiteral("ID_Geoproject;Move;SortNumber"));
}

TDM3::~TDM3() {
    m_datasets->clear();
    if (DM3 == this)
        DM3 = nullptr;
}

void TDM3::Create() {
    SchemaUpgrade upgrade(DbConnection::current());
    for (Dataset* ds : {TbGeodetic, TbGeomove, TbGeoproject, TbGeopoint, TbGeostation, TbGeoheight, TGeodetic,
                        SGeoStation, SGeoProj, SGeoPoint}) {
        upgrade.CreateTableIfMissing(ds->tableName());
        OpenStep(ds);
    }
}
