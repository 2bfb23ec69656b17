#pragma once
#include "data/ModuleHost.h"

// The data modules' host in the program: steps go to the splash's start-up
// log, dataset links to the main frame's ShellLinks, the program folder
// comes from the main frame's data and the decimals from the user settings
// (loaded from "VLM.INI" at start, saved by the settings window).
class ShellHost : public ModuleHost {
public:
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

    // The one instance, installed as the data modules' host.
    static void install();
};
