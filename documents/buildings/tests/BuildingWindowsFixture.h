#pragma once
// The working modules with the buildings module for the building window
// tests: the fixture opens the buildings module and installs the document
// windows when the test's rows are in, and drops the windows made at the end.
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data4.h"
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/buildings/FBuilding.h"
#include "forms/CardKitUi.h"
#include "register/records/RegisterWindowsUi.h"
#include "shell/ShellLinks.h"
#include "testsupport/RegisterBuilder.h"

#include <memory>

struct BuildingWindowsDb {
    Modules m;
    RegisterBuilder build{m.conn()};
    TDM4 dm4;
    explicit BuildingWindowsDb(DbKind kind) : m(kind) { m.startWorking(); }
    ~BuildingWindowsDb() {
        DocumentWindows::reset();
        RegisterWindows::reset();
        DirectoryWindows::reset();
        if (DM4 == &dm4)
            DM4 = nullptr;
    }
    void openBuildings() {
        DM4 = &dm4;
        dm4.Create();
    }
    // A login with the rights to the buildings register and to delete, and
    // the document windows installed.
    void installWindows() {
        m.dm1->LoginRights = {AccessRights::Buildings, AccessRights::DeleteAndBulkEdit};
        DocumentWindows::install();
    }
    int count(const char* sql, const QVariantList& binds = {}) { return m.value(sql, binds).toInt(); }
    std::unique_ptr<TBuilding> window() {
        auto* w = static_cast<TBuilding*>(ShellLinks::GetWindowFactory(RegisterWindowKind::Building)());
        w->show();
        return std::unique_ptr<TBuilding>(w);
    }
};
