#pragma once
#include "data/ModuleHost.h"

// While one lives, the data modules' host answers as before except that a
// saved parcel never asks about a cadastral number another parcel holds: the
// question only marks the parcel, and the bulk edits work on marked parcels.
class BulkSaves : public ModuleHost {
public:
    BulkSaves();
    ~BulkSaves() override;
    BulkSaves(const BulkSaves&) = delete;
    BulkSaves& operator=(const BulkSaves&) = delete;

    void ShowLoadStep(const QString& text) override;
    void LoadFinished() override;
    void LinkDataset(const QString& name, RecordLink* link) override;
    void UnlinkDataset(const QString& name, RecordLink* link) override;
    void ParcelMoved() override;
    QString ProgramFolder() const override;
    QString DecimalsText(int precisionClass) const override;
    bool AutoNumberBlanks() const override;
    bool CheckDuplicateIkn() const override;
    bool PropagateIknChanges() const override;

private:
    ModuleHost* m_previous = nullptr;
    bool m_wasInstalled = false;
};
