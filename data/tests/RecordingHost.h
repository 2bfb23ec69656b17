#pragma once
// A module host that keeps what the data modules tell it: the steps as
// given, the linked datasets by name, the parcel moves; the decimals of the
// precision classes are set by the test. Installed for its lifetime.
#include "data/ModuleHost.h"

#include <QHash>
#include <QStringList>

struct RecordingHost : ModuleHost {
    QStringList steps;
    bool finished = false;
    QHash<QString, RecordLink*> links;
    int moved = 0;
    QHash<int, QString> decimals; // precision class -> text; the defaults otherwise

    RecordingHost() { SetModuleHost(this); }
    ~RecordingHost() override { SetModuleHost(nullptr); }
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    void ShowLoadStep(const QString& text) override { steps << text; }
    void LoadFinished() override { finished = true; }
    void LinkDataset(const QString& name, RecordLink* link) override { links.insert(name, link); }
    void UnlinkDataset(const QString& name, RecordLink* link) override {
        if (links.value(name) == link)
            links.remove(name);
    }
    void ParcelMoved() override { ++moved; }
    QString DecimalsText(int precisionClass) const override {
        return decimals.contains(precisionClass) ? decimals.value(precisionClass)
                                                 : ModuleHost::DecimalsText(precisionClass);
    }
};
