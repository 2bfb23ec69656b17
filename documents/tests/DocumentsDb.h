#pragma once
// The working modules over a test register of either back end, with a
// builder of its rows. The windows of the documents, of the register and of
// the directories made during the test, and the one-line prompt it scripted,
// are dropped at its end.
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "forms/CardKitUi.h"
#include "register/records/RegisterWindowsUi.h"
#include "shell/ShellLinks.h"
#include "testsupport/RegisterBuilder.h"

#include <functional>

struct DocumentsDb {
    Modules m;
    RegisterBuilder build{m.conn()};
    explicit DocumentsDb(DbKind kind) : m(kind) { m.startWorking(); }
    ~DocumentsDb() {
        DocumentWindows::reset();
        RegisterWindows::reset();
        DirectoryWindows::reset();
        ShellLinks::services().AskLine = nullptr;
        if (atEnd)
            atEnd();
    }
    DocumentsDb(const DocumentsDb&) = delete;
    DocumentsDb& operator=(const DocumentsDb&) = delete;
    TDM1& dm() { return *m.dm1; }
    // Run last, once the windows are dropped.
    std::function<void()> atEnd;
};
