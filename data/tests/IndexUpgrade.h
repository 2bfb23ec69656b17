#pragma once
// Indexes the schema declares, checked to join a database made before them:
// each is declared on its columns, and once dropped, the start's upgrade
// makes them all again (and nothing more when run again).
#include "BackEnds.h"

#include "data/Schema.h"
#include "data/SchemaUpgrade.h"

#include <gtest/gtest.h>
#include <vector>

// Table, index, its columns joined by ",".
struct DeclaredIndex {
    const char* table;
    const char* name;
    const char* columns;
};

inline void expectIndexesJoinOlderDatabases(TestDb& t, const std::vector<DeclaredIndex>& indexes) {
    SchemaUpgrade u(t.conn);
    u.CreateWholeSchema();
    for (const DeclaredIndex& ix : indexes) {
        const auto declared = Schema::index(QString::fromLatin1(ix.table), QString::fromLatin1(ix.name));
        ASSERT_TRUE(declared.has_value()) << ix.name;
        EXPECT_EQ(declared->columns.join(QLatin1Char(',')), QString::fromLatin1(ix.columns)) << ix.name;
        t.exec(QStringLiteral("Drop Index \"%1\"").arg(QLatin1String(ix.name)));
    }
    EXPECT_EQ(u.CreateMissingIndexes(), int(indexes.size()));
    for (const DeclaredIndex& ix : indexes)
        EXPECT_TRUE(u.IndexExists(QString::fromLatin1(ix.table), QString::fromLatin1(ix.name))) << ix.name;
    EXPECT_EQ(u.CreateMissingIndexes(), 0);
}
