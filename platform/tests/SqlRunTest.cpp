#include "platform/sql/SqlRun.h"
#include "platform/VlmError.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/SqlStatementCounter.h"
#include "testsupport/TestDb.h"

namespace {
void makeItems(TestDb& t) {
    t.exec("Create Table \"Item\" (\"ID_Item\" Int Not Null, \"Name\" VarChar(20))");
    for (int i = 1; i <= 3; ++i)
        t.exec("Insert Into \"Item\" (\"ID_Item\", \"Name\") Values (?, ?)", {i, QString("n%1").arg(i)});
}

QString failureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const VlmError& e) {
        return e.message();
    }
    return {};
}
} // namespace

// Values bound in order or by name; text in either written form reaches the back end fit for it.
VLM_BOTH_BACKENDS(SqlRun, BindsInOrderOrByName) {
    makeItems(t);
    QSqlQuery q = SqlRun::exec(t.conn, "Select Name From [Item] Where ID_Item >= ? Order By ID_Item", {2});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    EXPECT_EQ(names, QStringList({"n2", "n3"}));

    SqlRun::execNamed(t.conn, "Update {Item} Set {Name} = :name Where {ID_Item} = :key",
                      {{":key", 1}, {":name", "renamed"}}, SqlText::Braced);
    EXPECT_EQ(SqlRun::firstRow(t.conn, "Select Name, ID_Item From Item Where ID_Item = ?", {1}),
              QVariantList({"renamed", 1}));
    EXPECT_TRUE(SqlRun::firstRow(t.conn, "Select Name From Item Where ID_Item = ?", {9}).isEmpty());
    // Without values the statement runs as it stands.
    EXPECT_EQ(SqlRun::firstRow(t.conn, "Select Count(*) From Item").value(0).toInt(), 3);

    // A statement prepared once runs again with new values.
    SqlStatements statements(t.conn);
    SqlStatement& byKey = statements.prepare("Select {Name} From {Item} Where {ID_Item} = ?");
    for (int key : {3, 2}) {
        byKey.bind(0, key).exec();
        ASSERT_TRUE(byKey.next());
        EXPECT_EQ(byKey.value(0).toString(), QString("n%1").arg(key));
    }
    EXPECT_EQ(statements.run("Delete From {Item} Where {ID_Item} > ?", {1}).rowsAffected(), 2);
}

// A failure names the statement as written and the server's reason, whichever way it was run.
VLM_BOTH_BACKENDS(SqlRun, FailureNamesTheStatement) {
    makeItems(t);
    const QString bad = "Select Nothing From Item Where ID_Item = ?";
    const QString named = "Select Nothing From Item Where ID_Item = :k";
    const QList<std::pair<QString, std::function<void()>>> ways{
        {bad, [&] { SqlRun::exec(t.conn, bad, {1}); }},
        {bad, [&] { SqlRun::exec(t.conn, bad); }},
        {named,
         [&] {
             SqlRun::execNamed(t.conn, named, {{":k", 1}});
         }},
        {bad, [&] { SqlStatement(t.db(), t.d(), bad).bind(0, 1).exec(); }},
    };
    for (const auto& [sql, way] : ways) {
        const QString head = "Не можливо виконати SQL запрос:\n" + sql + "\n";
        const QString msg = failureOf(way);
        EXPECT_TRUE(msg.startsWith(head)) << msg.toStdString();
        EXPECT_GT(msg.size(), head.size()) << "the reason follows";
    }
    // A failure when run (not when prepared) says the same.
    t.exec("Create Table \"Unique1\" (\"K\" Int Not Null Primary Key)");
    SqlStatement insert(t.db(), t.d(), "Insert Into {Unique1} ({K}) Values (?)");
    insert.bind(0, 1).exec();
    EXPECT_TRUE(failureOf([&] {
                    insert.bind(0, 1).exec();
                }).startsWith("Не можливо виконати SQL запрос:\nInsert Into {Unique1} ({K}) Values (?)\n"));
}

// Without the program's connection the one message says so.
TEST(DbSqlRun, NoConnectionIsOneMessage) {
    auto t = TestDb::sqlite();
    DbConnection* kept = DbConnection::main();
    DbConnection::setMain(nullptr);
    EXPECT_EQ(failureOf([] { SqlRun::exec("Select 1"); }), "Нет соединения с базой данных");
    DbConnection closed;
    EXPECT_EQ(failureOf([&] { DbConnection::required(&closed); }), "Нет соединения с базой данных");
    DbConnection::setMain(&t->conn);
    EXPECT_EQ(SqlRun::firstRow("Select 7").value(0).toInt(), 7);
    DbConnection::setMain(kept);
}

// Every statement the helper runs is counted once, a re-run of a prepared one again.
TEST(DbSqlRun, StatementsAreCounted) {
    auto t = TestDb::sqlite();
    makeItems(*t);
    ASSERT_TRUE(SqlStatementCounter::start(t->db()));
    SqlRun::exec(t->conn, "Select * From Item");
    SqlRun::firstRow(t->conn, "Select * From Item Where ID_Item = ?", {1});
    SqlStatement q(t->db(), t->d(), "Select {Name} From {Item} Where {ID_Item} = ?");
    q.bind(0, 1).exec();
    q.bind(0, 2).exec();
    EXPECT_EQ(SqlStatementCounter::count(t->db()), 4u);
    SqlStatementCounter::stop(t->db());
}
