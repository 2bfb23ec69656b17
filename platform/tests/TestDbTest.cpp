#include "testsupport/TestDb.h"
#include "platform/VlmError.h"

// The shared fixture's failure injection and snapshots, on both back ends.
VLM_BOTH_BACKENDS(TestDbFixture, FailOnRefusesOnlyTheNamedRowsUntilStopped) {
    t.exec("Create Table \"Item\" (\"ID_Item\" Int Not Null, \"Name\" VarChar(20))");
    t.exec("Insert Into \"Item\" (\"ID_Item\", \"Name\") Values (1, 'a')");
    t.exec("Insert Into \"Item\" (\"ID_Item\", \"Name\") Values (2, 'b')");
    const QStringList before = t.snapshot("Item");
    EXPECT_EQ(before, QStringList({"1|a", "2|b"}));

    t.failOn("Item", "DELETE", "OLD.\"ID_Item\" = 2");
    t.exec("Delete From \"Item\" Where \"ID_Item\" = 1");
    try {
        t.exec("Delete From \"Item\" Where \"ID_Item\" = 2");
        ADD_FAILURE() << "the injected failure did not fire";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains("injected failure")) << e.message().toStdString();
    }
    t.failOn("Item", "INSERT");
    EXPECT_THROW(t.exec("Insert Into \"Item\" (\"ID_Item\") Values (3)"), VlmError);
    t.stopFailing("Item", "INSERT");
    t.stopFailing("Item", "DELETE");
    t.exec("Delete From \"Item\" Where \"ID_Item\" = 2");
    t.exec("Insert Into \"Item\" (\"ID_Item\") Values (3)");
    EXPECT_EQ(t.snapshot("Item"), QStringList({"3|<null>"}));
}

// Databases are made ahead of the tests and dropped behind them: each test
// still gets a new one of its own, with nothing of the one before.
TEST(PgTestDbFixture, EveryDatabaseIsNewWhateverTheOneBefore) {
    VLM_REQUIRE_PG();
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        auto t = TestDb::postgres();
        EXPECT_TRUE(t->d().tableNames(t->db()).isEmpty()) << i;
        t->exec("Create Table Item (ID_Item Int)");
        names << t->pg->name();
    }
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 3);
}
