/*
 * Passes each call of the data modules on to the part of the shell that holds the answer: the
 * start-up log, ShellLinks, StartData or the settings. The host keeps no values of its own, so a
 * changed setting counts from the next call.
 */
#include "shell/ShellHost.h"

#include "shell/Settings.h"
#include "shell/ShellLinks.h"
#include "shell/StartData.h"
#include "shell/StartupLog.h"

void ShellHost::ShowLoadStep(const QString& text) {
    if (StartupLog* log = StartupLog::current())
        log->ShowLoadStep(text);
}

void ShellHost::LoadFinished() {
    if (StartupLog* log = StartupLog::current())
        log->CloseLog();
}

void ShellHost::LinkDataset(const QString& name, RecordLink* link) {
    ShellLinks::SetDataset(name, link);
}

void ShellHost::UnlinkDataset(const QString& name, RecordLink* link) {
    // A link is removed only by its owner: if another has since taken the name, that newer one
    // stays.
    if (ShellLinks::Dataset(name) == link)
        ShellLinks::SetDataset(name, nullptr);
}

void ShellHost::ParcelMoved() {
    ShellLinks::ParcelMoved();
}

QString ShellHost::ProgramFolder() const {
    return StartData().StartPath;
}

QString ShellHost::DecimalsText(int precisionClass) const {
    const Setting id = Settings::DecimalsSetting(precisionClass);
    // Class 9, for example, gives Count, which is no setting to read.
    if (id == Setting::Count)
        return QString();
    return Settings::Text(id);
}

bool ShellHost::AutoNumberBlanks() const {
    return Settings::Flag(Setting::cbAutoCreteNum);
}

bool ShellHost::CheckDuplicateIkn() const {
    return Settings::Flag(Setting::CBDuplexIKN);
}

bool ShellHost::PropagateIknChanges() const {
    return Settings::Flag(Setting::cbAutoSetIKN);
}

void ShellHost::install() {
    static ShellHost host;
    SetModuleHost(&host);
}
