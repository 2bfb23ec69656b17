#pragma once
#include <QObject>
#include <QStringList>
#include <memory>

class Dataset;
class ModuleDatasets;

// The buildings data module: real-estate objects and their owners. It is the
// last module created at start-up and ends the start-up log.
class TDM4 : public QObject {
    Q_OBJECT
public:
    explicit TDM4(QObject* parent = nullptr);
    ~TDM4() override;
    void Create();

    // The buildings of the current parcel and the rows of the current building.
    Dataset *QbBuilding = nullptr, *TbBuildingLnk = nullptr, *TbBuildingSrv = nullptr, *TbOwner = nullptr,
            *TbOwnerDoc = nullptr, *TbOwnerLnk = nullptr, *TbPledge = nullptr, *TbRestriction = nullptr;

    // The texts of the building's and the owner's fields when their editing
    // began, for the edit log (TDM1::LogEvent).
    QStringList BuildingSnapshot, OwnerSnapshot;

private:
    std::unique_ptr<ModuleDatasets> m_datasets;
};

extern TDM4* DM4;
