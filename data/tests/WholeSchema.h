#pragma once
// The register's whole schema, made by the routine of the first start once
// per build of its sources and copied for every test that starts on it.
#include "data/SchemaUpgrade.h"
#include "testsupport/TestDb.h"
#include "testsupport/TestEnv.h"

namespace WholeSchema {
inline const QString kRecipe = QStringLiteral("whole");
inline void build(DbConnection& c) {
    SchemaUpgrade(c).CreateWholeSchema();
}
inline void start(TestDb& t, DbKind kind) {
    t.startWithSchema(kind, kRecipe, build);
}
inline std::unique_ptr<PgTestDatabase> pgDatabase() {
    return std::make_unique<PgTestDatabase>(PgTestDatabase::schemaTemplate(kRecipe, build));
}
} // namespace WholeSchema
