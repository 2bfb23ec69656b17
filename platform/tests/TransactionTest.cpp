#include "platform/sql/Transaction.h"
#include "platform/VlmError.h"
#include "testsupport/TestDb.h"

#include <QSqlQuery>

namespace {
void makeItems(TestDb& t) {
    t.exec("Create Table \"Item\" (\"ID_Item\" Int Not Null, \"Name\" VarChar(20))");
    for (int i = 1; i <= 3; ++i)
        t.exec("Insert Into \"Item\" (\"ID_Item\", \"Name\") Values (?, ?)", {i, QString("n%1").arg(i)});
}
} // namespace

VLM_BOTH_BACKENDS(Transaction, NestedWorkIsASavepointOfTheOuterOne) {
    makeItems(t);
    {
        Transaction outer(t.conn);
        EXPECT_FALSE(outer.isSavepoint());
        EXPECT_TRUE(Transaction::active(t.db()));
        t.exec("Delete From \"Item\" Where \"ID_Item\" = 1");
        {
            Transaction inner(t.conn);
            EXPECT_TRUE(inner.isSavepoint());
            t.exec("Delete From \"Item\" Where \"ID_Item\" = 2");
            // Left uncommitted: only its own work is undone.
        }
        {
            Transaction inner(t.conn);
            t.exec("Update \"Item\" Set \"Name\" = 'x' Where \"ID_Item\" = 3");
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_FALSE(Transaction::active(t.db()));
    EXPECT_EQ(t.snapshot("Item"), QStringList({"2|n2", "3|x"}));

    // An exception in the work leaves everything as it was.
    try {
        Transaction tx(t.conn);
        t.exec("Delete From \"Item\"");
        throw VlmError("refused");
    } catch (const VlmError&) {
    }
    EXPECT_EQ(t.count("Item"), 2);
    EXPECT_FALSE(Transaction::active(t.db()));
}

// A query whose rows are still being read keeps the connection busy; a
// transaction begun then is a real one, not a savepoint of nothing.
VLM_BOTH_BACKENDS(Transaction, BeginsWhileAnotherQueryIsStillBeingRead) {
    makeItems(t);
    QSqlQuery reading(t.db());
    reading.setForwardOnly(true);
    ASSERT_TRUE(reading.exec(t.d().adaptSql("Select \"ID_Item\" From \"Item\" Order By \"ID_Item\"")));
    ASSERT_TRUE(reading.next());
    {
        Transaction tx(t.conn);
        EXPECT_FALSE(tx.isSavepoint());
        t.exec("Insert Into \"Item\" (\"ID_Item\", \"Name\") Values (4, 'n4')");
        tx.commit();
    }
    reading.finish();
    EXPECT_EQ(t.count("Item"), 4);
    EXPECT_FALSE(Transaction::active(t.db()));
}
