#pragma once
// The program of a test pointed at a new register: SQLite in the test's own
// folder, or a PostgreSQL database of its own whose login the registry
// names as the user and as the new register's first administrator.
#include "platform/system/Registry.h"
#include "testsupport/TestDb.h"
#include "testsupport/TestEnv.h"

#include <memory>

struct ProgramDatabase {
    std::unique_ptr<PgTestDatabase> pg;
    TestEnv env;

    explicit ProgramDatabase(bool postgres) : pg(postgres ? std::make_unique<PgTestDatabase>() : nullptr) {
        if (!pg)
            return;
        Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, "Server", pg->serverText());
        Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser", pg->user());
        Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, "DefaultLogin", pg->user());
    }
};
