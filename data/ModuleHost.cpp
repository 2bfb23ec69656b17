/*
 * Holds the pointer to the installed host and the fallback that answers while there is none.
 * moduleHost() reads the pointer at every call, so a newly installed host takes effect at once,
 * except through references obtained earlier.
 */
#include "data/ModuleHost.h"

#include "platform/system/AppPaths.h"

namespace {
ModuleHost* g_host = nullptr;
} // namespace

void ModuleHost::ShowLoadStep(const QString&) {}
void ModuleHost::LoadFinished() {}
void ModuleHost::LinkDataset(const QString&, RecordLink*) {}
void ModuleHost::UnlinkDataset(const QString&, RecordLink*) {}
void ModuleHost::ParcelMoved() {}

QString ModuleHost::ProgramFolder() const {
    return AppPaths::workFolder();
}

QString ModuleHost::DecimalsText(int precisionClass) const {
    // The settings' defaults.
    static const char* const byClass[] = {"3", "2", "3", "2", "2", "5", "4", "2"};
    // Classes count from 1 and the array from 0: class 6 reads element 5, "5". A class outside
    // 1..8 gives an empty text.
    return precisionClass >= 1 && precisionClass <= 8 ? QString::fromLatin1(byClass[precisionClass - 1])
                                                      : QString();
}

bool ModuleHost::AutoNumberBlanks() const {
    return true;
}

bool ModuleHost::CheckDuplicateIkn() const {
    return false;
}

bool ModuleHost::PropagateIknChanges() const {
    return true;
}

ModuleHost& moduleHost() {
    static ModuleHost none;
    return g_host ? *g_host : none;
}

void SetModuleHost(ModuleHost* host) {
    // Ownership stays with the caller, who must reset this to null before destroying the host.
    g_host = host;
}

void ShowLoadStep(const QString& text) {
    moduleHost().ShowLoadStep(text);
}
