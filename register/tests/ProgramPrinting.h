#pragma once
// What the main frame sets up for printing: the program's report functions,
// and the merge base linked with one field in its list (the working folder
// has no templates folder yet).
#include "platform/report/ReportFunctionLibrary.h"
#include "register/tests/RegisterFixture.h"
#include "shell/MergeBaseLinks.h"
#include "shell/frVlmLib.h"

#include <memory>

struct ProgramFunctions {
    std::shared_ptr<TfrVlmLib> library = std::make_shared<TfrVlmLib>();
    ProgramFunctions() { ReportFunctionLibrary::registerLibrary(library); }
    ~ProgramFunctions() { ReportFunctionLibrary::unregisterLibrary(library.get()); }
};

// Links the merge base until it goes out of scope.
struct LinkedMergeBase {
    explicit LinkedMergeBase(RegisterDb& db) {
        MergeBaseLinks::install();
        db.m.run("Insert Into Export (Name, DataBase, FieldName, Size, Flag) Values ('IKN', 'Object', 'IKN', "
                 "30, ?)",
                 {QStringLiteral("ю")});
        db.m.dm2->TbExport->refresh();
    }
    ~LinkedMergeBase() { MergeBaseLinks::uninstall(); }
};
