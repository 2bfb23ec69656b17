/*
 * Stands in as the module host for as long as the object lives, passing calls on to the previous
 * host but answering no to the duplicate cadastral number check. Nested objects must be destroyed
 * in reverse order, or the wrong host is put back.
 */
#include "register/bulk/BulkSaves.h"

BulkSaves::BulkSaves() {
    m_previous = &moduleHost();
    // The host without a program is not installed: tell it from an installed one.
    SetModuleHost(nullptr);
    // With nothing installed, moduleHost() gives the fallback host; if that is the one found
    // before, none was installed.
    m_wasInstalled = m_previous != &moduleHost();
    SetModuleHost(this);
}

BulkSaves::~BulkSaves() {
    // Null restores the uninstalled state instead of installing the fallback.
    SetModuleHost(m_wasInstalled ? m_previous : nullptr);
}

void BulkSaves::ShowLoadStep(const QString& text) {
    m_previous->ShowLoadStep(text);
}
void BulkSaves::LoadFinished() {
    m_previous->LoadFinished();
}
void BulkSaves::LinkDataset(const QString& name, RecordLink* link) {
    m_previous->LinkDataset(name, link);
}
void BulkSaves::UnlinkDataset(const QString& name, RecordLink* link) {
    m_previous->UnlinkDataset(name, link);
}
void BulkSaves::ParcelMoved() {
    m_previous->ParcelMoved();
}
QString BulkSaves::ProgramFolder() const {
    return m_previous->ProgramFolder();
}
QString BulkSaves::DecimalsText(int precisionClass) const {
    return m_previous->DecimalsText(precisionClass);
}
bool BulkSaves::AutoNumberBlanks() const {
    return m_previous->AutoNumberBlanks();
}
bool BulkSaves::CheckDuplicateIkn() const {
    return false;
}
bool BulkSaves::PropagateIknChanges() const {
    return m_previous->PropagateIknChanges();
}
