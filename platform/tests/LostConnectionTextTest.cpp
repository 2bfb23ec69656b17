// Once the server's session is gone every statement fails: a statement, a
// dataset's open, a transaction and a command tell it in the program's
// words and what to do, never by the statement that met it nor by the
// server's English; the program goes on.
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/sql/ConnectionLost.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"

#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// The server ends the test's session, as a stopped server or a broken
// network does; the program's connection stays the main one meanwhile.
struct LostSession {
    std::unique_ptr<TestDb> t = TestDb::postgres();
    DbConnection* before = DbConnection::main();
    LostSession() {
        t->exec(QStringLiteral("CREATE TABLE Item (ID_Item SERIAL PRIMARY KEY, Name VARCHAR(20))"));
        t->exec(QStringLiteral("INSERT INTO Item (Name) VALUES ('one')"));
        const QVariant pid = t->value(QStringLiteral("SELECT pg_backend_pid()"));
        const std::unique_ptr<DbConnection> other = t->another();
        TestDb::runAll(*other, QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        DbConnection::setMain(&t->conn);
    }
    ~LostSession() { DbConnection::setMain(before); }
};

void expectProgramWords(const QString& text) {
    for (const char* word : {"SELECT", "INSERT", "Item", "server", "connection", "SQL", "QPSQL"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(word), Qt::CaseInsensitive)) << text.toStdString();
}
} // namespace

TEST(PgLostConnection, EveryStatementTellsTheLossInTheProgramsWords) {
    VLM_REQUIRE_PG();
    LostSession lost;
    DbConnection& c = lost.t->conn;
    const QString statement = errorOf([&] { SqlRun::exec(c, QStringLiteral("Select * From Item")); });
    EXPECT_TRUE(connectionLost(c));
    const QString failures[] = {
        statement,
        errorOf([&] { SqlRun::exec(c, QStringLiteral("Select * From Item Where ID_Item = ?"), {1}); }),
        errorOf([&] {
            SqlStatement(c.database(), c.dialect(), QStringLiteral("Update Item Set Name = ?"))
                .bind(0, u("два"))
                .exec();
        }),
        errorOf([&] {
            Dataset ds(nullptr, &c);
            ds.setTableName(QStringLiteral("Item"));
            ds.open();
        }),
        errorOf([&] { Transaction tx(c); }),
    };
    for (const QString& failure : failures) {
        EXPECT_EQ(failure, ConnectionLost::Text());
        expectProgramWords(failure);
    }
    EXPECT_TRUE(ConnectionLost::Text().contains(ConnectionLost::Advice()));
}

// A command's error once the program's connection is gone: the loss in
// full the first time, shortly after; an operation's own account of it
// kept, with what to do added.
TEST(PgLostConnection, CommandsTellTheLossOnceThenShortly) {
    VLM_REQUIRE_PG();
    LostSession lost;
    ScriptedPrompt prompt;
    prompt.answerAll(MbOk);
    const QString own =
        u("Импорт файла parcels.dxf: потеряна связь с сервером базы данных (запись участка 1). "
          "Ничего не записано.");
    const std::function<void()> commands[] = {
        [&] { SqlRun::exec(lost.t->conn, QStringLiteral("Select * From Item")); },
        [] { throw VlmError(u("no connection to the server\nSELECT * FROM (\nSelect * From Object")); },
        [&] { throw VlmError(own); },
        [] { throw std::runtime_error("server closed the connection unexpectedly"); },
    };
    for (const auto& command : commands)
        EXPECT_FALSE(CommandGuard::run(command));
    ASSERT_EQ(prompt.shown().size(), 4);
    EXPECT_EQ(prompt.shown()[0].text, ConnectionLost::Text());
    EXPECT_EQ(prompt.shown()[1].text, ConnectionLost::ShortText());
    EXPECT_EQ(prompt.shown()[2].text, own + u("\n") + ConnectionLost::Advice());
    EXPECT_EQ(prompt.shown()[3].text, ConnectionLost::ShortText());
    for (const ScriptedPrompt::Shown& s : prompt.shown())
        expectProgramWords(s.text);
}

// Without a loss every error is shown as it is, on both back ends.
VLM_BOTH_BACKENDS(LostConnection, OtherErrorsAreShownAsTheyAre, DbKind kind) {
    std::unique_ptr<TestDb> t = TestDb::open(kind);
    DbConnection* before = DbConnection::main();
    DbConnection::setMain(&t->conn);
    ScriptedPrompt prompt;
    prompt.answerAll(MbOk);
    const QString failure = errorOf([&] { SqlRun::exec(t->conn, QStringLiteral("Select * From Missing")); });
    EXPECT_TRUE(failure.contains(QStringLiteral("Select * From Missing"))) << failure.toStdString();
    EXPECT_FALSE(CommandGuard::run([&] { throw VlmError(failure); }));
    DbConnection::setMain(before);
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].text, failure);
    EXPECT_FALSE(connectionLost(t->conn));
}
