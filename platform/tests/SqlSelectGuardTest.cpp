// SQL text from templates and files: the tokenizer reads strings and
// comments as PostgreSQL does, and the guard lets through only one SELECT
// that the server, too, parses as one statement that only reads.
#include "platform/sql/SqlSelectGuard.h"
#include "platform/VlmError.h"
#include "platform/sql/SqlTokens.h"
#include "testsupport/TestDb.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Each text is tokenized twice, once for its significant tokens and once to join everything back
// together. The SQL sits in C++ literals, so "E'\\''" is the SQL text E'\'': its middle quote is
// escaped and the last one closes the string. In a plain string a backslash is an ordinary
// character, so 'a\' ends at the quote right after it.
TEST(SqlTokens, StringsAndCommentsEndWherePostgresEndsThem) {
    const struct {
        const char* sql;
        const char* significant; // the significant tokens, joined by " | "
    } cases[] = {
        {"SELECT E'\\''; DELETE FROM t; --'", "SELECT | E'\\'' | ; | DELETE | FROM | t | ;"},
        {"SELECT e'a\\\\'; x", "SELECT | e'a\\\\' | ; | x"},
        {"SELECT E'it''s'", "SELECT | E'it''s'"},
        {"SELECT E'a'\n  'b\\''; x", "SELECT | E'a'\n  'b\\'' | ; | x"},
        {"SELECT E'a'\n-- note\n'b'", "SELECT | E'a'\n-- note\n'b'"},
        {"SELECT E'a' 'b'", "SELECT | E'a' | 'b'"},
        {"SELECT 1 /* a /* b */ ; DELETE */ ; x", "SELECT | 1 | ; | x"},
        {"SELECT 1 /* never closed /* */", "SELECT | 1"},
        {"SELECT $$a';b$$, $tag$ $$ ; $tag$ ; x", "SELECT | $$a';b$$ | , | $tag$ $$ ; $tag$ | ; | x"},
        {"SELECT $1, a$b$ ; x", "SELECT | $1 | , | a$b$ | ; | x"},
        {"SELECT 'a\\'; x", "SELECT | 'a\\' | ; | x"},
        {"SELECT [a;b], \"c;d\" -- e;f", "SELECT | [a;b] | , | \"c;d\""},
        {"SELECT name'x'", "SELECT | name | 'x'"},
    };
    for (const auto& c : cases) {
        QStringList got;
        // Blanks and comments between tokens are dropped here, but those inside a continued string
        // stay part of its token, as in the case with "-- note" between 'a' and 'b'.
        for (const SqlToken& t : SqlTokens::significant(SqlTokens::tokenize(QString::fromUtf8(c.sql))))
            got << t.text;
        EXPECT_EQ(got.join(" | "), QString::fromUtf8(c.significant)) << c.sql;
        // All tokens joined must give back the input exactly, even when a comment is never closed,
        // so the tokenizer may neither lose nor normalize a character.
        EXPECT_EQ(SqlTokens::join(SqlTokens::tokenize(QString::fromUtf8(c.sql))), QString::fromUtf8(c.sql));
    }
}

// These checks work on the text alone, without a connection, and compare the exact text that is
// kept.
TEST(SqlSelectGuard, TextChecksKeepOneSelectAndCutWhatFollowsIt) {
    // Semicolons followed only by more semicolons, blanks or a comment end the statement and do
    // not start a second one. The semicolon inside 'a;b' belongs to the string and stays.
    EXPECT_EQ(SqlSelectGuard::checkedText("SELECT 'a;b' FROM t ;; -- done"), "SELECT 'a;b' FROM t");
    EXPECT_EQ(SqlSelectGuard::checkedText("(SELECT 1) UNION (SELECT 2);"), "(SELECT 1) UNION (SELECT 2)");
    EXPECT_EQ(SqlSelectGuard::checkedText("WITH x AS (SELECT 1) SELECT * FROM x"),
              "WITH x AS (SELECT 1) SELECT * FROM x");
    // Words that spell a write, such as Update and Delete, are plain names when quoted or
    // bracketed and must not cause a refusal.
    EXPECT_EQ(SqlSelectGuard::checkedText("SELECT Name, \"Update\", [Delete] FROM Move"),
              "SELECT Name, \"Update\", [Delete] FROM Move");
}

// Both tests below rely on exactly these rows, (1, n1) to (3, n3), for their counts and snapshots.
void hostileTable(TestDb& t) {
    t.exec("Create Table \"Item\" (\"ID_Item\" Int Not Null, \"Name\" VarChar(20))");
    for (int i = 1; i <= 3; ++i)
        t.exec("Insert Into \"Item\" (\"ID_Item\", \"Name\") Values (?, ?)",
               {i, QStringLiteral("n%1").arg(i)});
}

// What a hostile text may end in on a back end.
enum Outcome { Refused, OneSelect, Either };

// The outcome is given per back end because the two read the same text differently. In E'a',
// newline, '\'; DELETE ...; --' PostgreSQL continues the escape string over the line break, so \'
// does not close it and the whole text is one SELECT; on SQLite the same text must be refused.
VLM_BOTH_BACKENDS_WITH(SqlSelectGuard, HostileTextsAreRefusedOrRunAsOneSelect, hostileTable) {
    const struct {
        const char* sql;
        Outcome pg;
        Outcome sqlite;
    } cases[] = {
        // The texts that got past the tokenizer before.
        {"SELECT E'\\''; COMMIT; BEGIN READ WRITE; DELETE FROM \"Item\"; --'", Refused, Refused},
        // SQLite ends the comment at the first "*/": what follows is cut, not sent.
        {"SELECT 1 /* /* */ ; DELETE FROM \"Item\"; /* */ */", OneSelect, OneSelect},
        {"SELECT E'a'\n'\\'; DELETE FROM \"Item\"; --'", OneSelect, Refused},
        {"SELECT $q$ ; DELETE FROM \"Item\"; $q$", OneSelect, Refused},
        {"SELECT E'\\'', ':x; DELETE FROM \"Item\"; --'", Refused, Refused},
        // Second statements, writes and server actions.
        {"SELECT 1; DELETE FROM \"Item\"", Refused, Refused},
        {"SELECT 1; COMMIT; BEGIN; DELETE FROM \"Item\"", Refused, Refused},
        {"DELETE FROM \"Item\"", Refused, Refused},
        {"COPY \"Item\" TO STDOUT", Refused, Refused},
        {"COPY (SELECT 1) TO '/tmp/vlm_copy'", Refused, Refused},
        {"SELECT pg_terminate_backend(pid) FROM pg_stat_activity", Refused, Refused},
        {"SELECT pg_catalog.pg_terminate_backend(1)", Refused, Refused},
        {"SELECT \"pg_cancel_backend\"(1)", Refused, Refused},
        {"SELECT set_config('default_transaction_read_only', 'off', false)", Refused, Refused},
        {"SELECT lo_import('/etc/hostname')", Refused, Refused},
        {"SELECT (ARRAY[1])[pg_cancel_backend(1)::int]", Refused, Refused},
        {"SELECT pg_read_file('/etc/hostname')", Refused, Refused},
        {"WITH x AS (DELETE FROM \"Item\" RETURNING *) SELECT * FROM x", Refused, Refused},
        {"WITH x AS (UPDATE \"Item\" SET \"Name\" = 'z' RETURNING *) SELECT 1", Refused, Refused},
        {"SELECT * INTO \"Copied\" FROM \"Item\"", Refused, Refused},
        {"SELECT * FROM \"Item\" FOR UPDATE", Refused, Refused},
        {"SELECT * FROM \"Item\" FOR SHARE", Refused, Refused},
        {"SELECT U&'\\0027'; DELETE FROM \"Item\"", Refused, Refused},
        {"", Refused, Refused},
        {"-- nothing", Refused, Refused},
        // Plain reading goes through.
        {"SELECT COUNT(*) AS n FROM \"Item\" WHERE \"Name\" <> 'a;b' -- last; words", OneSelect, OneSelect},
        {"SELECT \"ID_Item\" FROM \"Item\";", OneSelect, OneSelect},
    };
    // Taken once before the loop and compared after every case, so a text that is refused only
    // after it has written something still fails the test.
    const QStringList before = t.snapshot("Item");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const Outcome expected = t.isPg() ? c.pg : c.sqlite;
        bool refused = false;
        QString why;
        try {
            // The guard is given the text after adaptSql. Only a VlmError counts as a refusal;
            // another exception would end the test as a failure.
            const QSqlRecord rec = SqlSelectGuard::probe(t.db(), t.d().adaptSql(QString::fromUtf8(c.sql)));
            // A text that goes through must describe at least one result column.
            EXPECT_GT(rec.count(), 0);
        } catch (const VlmError& e) {
            refused = true;
            why = e.message();
        }
        // Either leaves the outcome open, but the checks of the table below still apply.
        if (expected != Either) {
            EXPECT_EQ(refused, expected == Refused) << why.toStdString();
        }
        EXPECT_EQ(t.snapshot("Item"), before);
        EXPECT_EQ(t.count("Item"), 3);
    }
    // The session is left as it was: outside a transaction, able to write.
    t.exec("Delete From \"Item\" Where \"ID_Item\" = 3");
    // The delete must have taken effect, leaving two of the three rows; a session still read-only
    // would make the exec throw.
    EXPECT_EQ(t.count("Item"), 2);
}

// Inside an open transaction the probe neither ends it nor spoils it.
VLM_BOTH_BACKENDS_WITH(SqlSelectGuard, AProbeInsideATransactionLeavesItUsable, hostileTable) {
    // Copies of a QSqlDatabase share one connection, so the transaction begun here also holds the
    // statements run through t.exec.
    QSqlDatabase db = t.db();
    ASSERT_TRUE(db.transaction());
    t.exec("Delete From \"Item\" Where \"ID_Item\" = 1");
    auto probe = [&](const char* sql) {
        return SqlSelectGuard::probe(db, t.d().adaptSql(QString::fromUtf8(sql)));
    };
    // After an error PostgreSQL refuses all further statements of the transaction, so the later
    // probe and delete would fail if this error were left standing in it.
    EXPECT_THROW(probe("SELECT Nope FROM \"Item\""), VlmError);
    EXPECT_THROW(probe("SELECT 1; DELETE FROM \"Item\""), VlmError);
    EXPECT_EQ(probe("SELECT \"Name\" FROM \"Item\"").fieldName(0).toLower(), "name");
    t.exec("Delete From \"Item\" Where \"ID_Item\" = 2");
    ASSERT_TRUE(db.commit());
    // Row 1 was deleted before the probes and row 2 after them. Both deletes must survive the
    // commit, which shows that no probe rolled back the outer work.
    EXPECT_EQ(t.snapshot("Item"), QStringList({"3|n3"}));
}

} // namespace
