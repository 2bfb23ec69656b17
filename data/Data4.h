#pragma once
#include <QObject>
#include <QStringList>
#include <memory>

class Dataset;
class ModuleDatasets;

// The buildings data module: the real-estate register (buildings and flats,
// their plan objects, holders with their links and documents, servitudes,
// restrictions and pledges) and the general registry inquiry of one
// cadastral number. It is the last module created at start-up and ends the
// start-up log.
class TDM4 : public QObject {
    Q_OBJECT
public:
    explicit TDM4(QObject* parent = nullptr);
    ~TDM4() override;
    void Create();

    // The register's buildings and the rows of the current building.
    Dataset *QbBuilding = nullptr, *TbBuildingLnk = nullptr, *TbBuildingSrv = nullptr, *TbOwner = nullptr,
            *TbOwnerDoc = nullptr, *TbOwnerLnk = nullptr, *TbPledge = nullptr, *TbRestriction = nullptr;
    // A second cursor on the current building's owners; the buildings by key
    // (the encumbrance editors' header); the plan objects of the building's
    // parcel whose land kind is 8 or above.
    Dataset *TsOwner = nullptr, *QsBuilding = nullptr, *QsPlan = nullptr;

    // The registry inquiry: the parcel of a cadastral number, its holders,
    // buildings and their owners, and every document that names it.
    Dataset *QiObject = nullptr, *QiUser = nullptr, *QiBuilding = nullptr, *QiOwner = nullptr,
            *QiGosAkt = nullptr, *QiRegCard = nullptr, *QiBookRec = nullptr, *QiLease = nullptr,
            *QiOrder = nullptr, *QiTechDoc = nullptr;
    // Closes the ten, binds the number and opens them in order; an unknown
    // number leaves them open and empty.
    void OpenRegistryInquiry(const QString& ikn);
    void CloseRegistryInquiry();

    // The texts of the building's and the owner's fields when their editing
    // began, for the edit log (TDM1::LogEvent).
    QStringList BuildingSnapshot, OwnerSnapshot;
    // Whether the last post of a building (owner) inserted it.
    bool BuildingPostState = false, OwnerPostState = false;

private:
    std::unique_ptr<ModuleDatasets> m_datasets;
};

extern TDM4* DM4;
