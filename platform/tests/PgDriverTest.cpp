// The program's PostgreSQL driver: statements, values, results, failures and
// transactions as the program reads them, and where Qt's own driver is
// installed, the same answers as that one gives.
#include "platform/sql/PgDriver.h"
#include "platform/sql/DriverHandles.h"
#include "platform/sql/Transaction.h"
#include "testsupport/TestDb.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QUuid>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

// Works on the text alone, without a server. What is skipped follows PostgreSQL's lexical rules: a
// doubled quote stays inside a literal, a backslash escapes the quote in an E'' literal, block
// comments nest, and $q$ ends at the same tag. An unclosed literal runs to the end, so its ? is
// left as it is.
TEST(PgDriver, PlaceholdersAreNumberedOutsideQuotesAndComments) {
    const struct {
        const char* sql;
        const char* numbered;
    } cases[] = {
        {"SELECT ?", "SELECT $1"},
        {"UPDATE t SET a = ?, b = ? WHERE c IN (?, ?)", "UPDATE t SET a = $1, b = $2 WHERE c IN ($3, $4)"},
        {"SELECT 'a?b', ? FROM t", "SELECT 'a?b', $1 FROM t"},
        {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1"},
        {"SELECT E'\\' ?', ?", "SELECT E'\\' ?', $1"},
        {"SELECT \"odd?name\" FROM t WHERE x = ?", "SELECT \"odd?name\" FROM t WHERE x = $1"},
        {"SELECT ? -- why?\n, ?", "SELECT $1 -- why?\n, $2"},
        {"SELECT /* a /* nested? */ b? */ ?", "SELECT /* a /* nested? */ b? */ $1"},
        {"SELECT $$ what? $$, $q$ it's ? $q$, ?", "SELECT $$ what? $$, $q$ it's ? $q$, $1"},
        {"SELECT a::text, ? FROM t", "SELECT a::text, $1 FROM t"},
        {"SELECT 'unclosed ?", "SELECT 'unclosed ?"},
        {"SELECT 1", "SELECT 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(PgDriver::numberedPlaceholders(QString::fromUtf8(c.sql)), QString::fromUtf8(c.numbered));
    }
}

namespace {
// A session of Qt's own driver on the test's database, when it is installed.
class QtDriverSession {
public:
    // The name carries a UUID because Qt keeps connections by name for the whole process, and
    // adding a name again would replace the earlier connection.
    explicit QtDriverSession(const TestDb& t)
        : m_name(QStringLiteral("qpsql-") + QUuid::createUuid().toString()) {
        // Without the driver nothing is registered under the name; database() then gives an
        // invalid connection, open() is false and the comparisons are left out.
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            return;
        const QSqlDatabase ours = t.db();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(ours.hostName());
        db.setPort(ours.port());
        db.setDatabaseName(ours.databaseName());
        db.setUserName(ours.userName());
        if (db.open())
            t.d().prepareConnection(db);
    }
    ~QtDriverSession() {
        // The false keeps database() from opening the connection just to close it. No QSqlDatabase
        // of this name may still be held when it is removed, so a caller must not keep what db()
        // returns.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool open() const { return QSqlDatabase::database(m_name, false).isOpen(); }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// What a program sees of a statement's first row: each value's type, text
// and nullness, and each column's type, length and precision; or the failure.
std::string seen(const QSqlDatabase& db, const QString& sql, const QVariantList& binds, bool forwardOnly) {
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    // A statement without binds goes straight to exec() and one with binds is prepared first, so
    // the probes cover both routes.
    bool ok = binds.isEmpty() ? q.exec(sql) : q.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    // After a failed prepare exec() is not called, so lastError() still tells of the prepare.
    ok = ok && (binds.isEmpty() || q.exec());
    if (!ok) {
        // The message and the closing line with the SQLSTATE; the lines
        // between point into the statement as the server received it.
        const QStringList lines = q.lastError().text().split(QLatin1Char('\n'));
        return QStringLiteral("failed %1: %2 %3")
            .arg(q.lastError().nativeErrorCode(), lines.first(), lines.last())
            .toStdString();
    }
    QStringList r;
    r << QStringLiteral("size %1 affected %2").arg(q.size()).arg(q.numRowsAffected());
    if (!q.next())
        return (r << QStringLiteral("no row")).join(QLatin1Char('\n')).toStdString();
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const QVariant v = q.value(i);
        QString text = v.toString();
        // The number of the time spec is added, so that local time and UTC with the same clock
        // reading cannot pass for the same value.
        if (v.typeId() == QMetaType::QDateTime)
            text = v.toDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') +
                   QString::number(int(v.toDateTime().timeSpec()));
        else if (v.typeId() == QMetaType::QByteArray)
            text = QString::fromLatin1(v.toByteArray().toHex());
        // The texts go in by one arg() call, so a "%2" inside a value is not filled in by another
        // of them. Nullness is noted twice, from the variant and from the query's isNull().
        r << QStringLiteral("%1 %2 %3 %4 | %5 %6 %7 %8")
                 .arg(rec.fieldName(i), QString::fromLatin1(v.typeName()), text,
                      v.isNull() ? QStringLiteral("null") : QStringLiteral("value"),
                      QString::fromLatin1(rec.field(i).metaType().name()))
                 .arg(rec.field(i).length())
                 .arg(rec.field(i).precision())
                 .arg(q.isNull(i));
    }
    return r.join(QLatin1Char('\n')).toStdString();
}

// A probe with a first value is checked against it and one with an SQLSTATE must fail with that
// code; a probe with neither counts only through the comparison with Qt's own driver.
struct Probe {
    const char* sql;
    QVariantList binds;
    const char* firstValue;         // what the program reads from the first column
    const char* sqlState = nullptr; // of the failure
};

const QList<Probe>& probes() {
    static const QList<Probe> list = {
        {"SELECT 42::int2 AS a, 42 AS b, 1234567890123::int8 AS c, -5::int8 AS d", {}, "42"},
        {"SELECT 2.5::float4 AS a, 0.1::float8 AS b, 1234.5678::numeric(10,4) AS c, 'NaN'::float8 AS d",
         {},
         "2.5"},
        {"SELECT true AS a, false AS b, NULL::boolean AS c", {}, "true"},
        {"SELECT 'Київ ?'::varchar(20) AS a, 'x'::char(3) AS b, 'long'::text AS c", {}, "Київ ?"},
        {"SELECT DATE '2024-02-29' AS a, TIME '13:45:10.5' AS b, TIMESTAMP '2024-02-29 13:45:10.25' AS c",
         {},
         "2024-02-29"},
        {"SELECT TIMESTAMPTZ '2024-07-01 10:00:00+00' AS a", {}, nullptr},
        {"SELECT '\\x00ff10'::bytea AS a, NULL::bytea AS b, NULL::int AS c, NULL::date AS d, NULL::text AS e",
         {},
         "00ff10"},
        {"SELECT 7::oid AS a, 'int4'::regtype AS b, '{1,2}'::int[] AS c", {}, nullptr},
        // Bound values travel as text and become what the statement wants.
        {"SELECT CAST(? AS integer) + 1 AS a, CAST(? AS varchar(10)) AS b, CAST(? AS double precision) AS c",
         {QVariant(41), QVariant(QStringLiteral("Львів")), QVariant(0.25)},
         "42"},
        {"SELECT ?::boolean AS a, ?::bytea AS b, ?::date AS c, ?::timestamp AS d",
         {QVariant(true), QVariant(QByteArray("\0\1'?", 4)), QVariant(QDate(2023, 12, 31)),
          QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58, 120)))},
         "true"},
        {"SELECT ?::timestamptz = TIMESTAMPTZ '2024-01-01 00:00:00+00' AS a",
         {QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC))},
         "true"},
        {"SELECT COALESCE(?, 'none') AS a", {QVariant(QString())}, "none"},
        // A value whose type the statement leaves open is refused, as Qt's driver refuses it.
        {"SELECT ? IS NULL AS a", {QVariant(QString())}, nullptr, "42P18"},
        {"SELECT 'a?b' || ? AS a", {QVariant(QStringLiteral("''c"))}, "a?b''c"},
        {"SELECT 1 AS a WHERE false", {}, nullptr},
        {"SELECT 1 AS a UNION ALL SELECT 2 UNION ALL SELECT 3", {}, "1"},
        // Failures carry the SQLSTATE.
        {"SELECT * FROM no_such_table", {}, nullptr, "42P01"},
        {"SELECT 1/0 AS a", {}, nullptr, "22012"},
        {"SELECT CAST(? AS integer) AS a", {QVariant(QStringLiteral("x"))}, nullptr, "22P02"},
        {"SELEC 1", {}, nullptr, "42601"},
    };
    return list;
}
} // namespace

// The statements that may change a definition, by their words: a word that
// only begins or ends a longer name is none.
TEST(PgDriver, StatementsThatMayChangeADefinitionAreCounted) {
    // The words are looked for without parsing the statement: 'create' inside a literal counts,
    // while "drop" in double quotes, a name, does not. Changes of role, rights and search path
    // count as well, since they can change which table a bare name means or what the session may
    // do with it.
    const struct {
        const char* sql;
        bool counted;
    } cases[] = {
        {"CREATE TABLE Deed (ID int)", true},
        {"  drop index deed_title", true},
        {"ALTER TABLE Deed ADD Pages int", true},
        {"SELECT 1;DROP TABLE Deed", true},
        {"SELECT 1 FROM Deed WHERE X = 'create\n'", true},
        {"SELECT DateCreate, Created_By FROM Deed", false},
        {"SET ROLE clerk", true},
        {"RESET ROLE", true},
        {"GRANT SELECT ON Deed TO clerk", true},
        {"set search_path=elsewhere", true},
        {"INSERT INTO Dropped VALUES (1)", false},
        {"UPDATE Deed SET \"drop\" = 1", false},
        {"SELECT alter_ FROM Deed", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // A new session for each case, so that no mark of an earlier statement plays in. It has no
        // connection: noteStatement() goes by the text.
        const PgDriver session;
        // The generation is static and shared by the sessions, so it is compared with its value
        // just before and not with a fixed number.
        const quint64 before = PgDriver::definitionsGeneration();
        session.noteStatement(c.sql);
        EXPECT_EQ(PgDriver::definitionsGeneration() != before, c.counted) << c.sql;
    }
}

// The end of a transaction counts only when the transaction may have changed
// a definition: the read-only snapshots that data sets end by a rollback
// keep the catalog.
TEST(PgDriver, ARollbackCountsAfterAChangeInItsTransaction) {
    // The steps run in order on one session, so an answer depends on the steps before it. CREATE
    // TABLE marks the transaction; ROLLBACK TO SAVEPOINT counts but leaves the mark, so the
    // ROLLBACK after it counts too and clears it. The next read-only transaction then ends without
    // counting. ALTER TABLE sets the mark even without a BEGIN, the COMMIT after it counts and
    // clears it, and the last two steps count nothing.
    const struct {
        const char* sql;
        bool counted;
    } steps[] = {
        {"BEGIN READ ONLY", false},
        {"SELECT 1", false},
        {"ROLLBACK", false},
        {"BEGIN", false},
        {"CREATE TABLE Deed (ID int)", true},
        {"ROLLBACK TO SAVEPOINT before_deed", true},
        {"ROLLBACK", true},
        {"BEGIN READ ONLY", false},
        {"rollback", false},
        {"ALTER TABLE Deed ADD Pages int", true},
        {"COMMIT", true},
        {"ROLLBACK", false},
        {"COMMIT", false},
    };
    PgDriver session;
    for (const auto& c : steps) {
        const quint64 before = PgDriver::definitionsGeneration();
        session.noteStatement(c.sql);
        EXPECT_EQ(PgDriver::definitionsGeneration() != before, c.counted) << c.sql;
    }
    // The driver's own rollback follows the same rule.
    quint64 before = PgDriver::definitionsGeneration();
    session.rollbackTransaction();
    EXPECT_EQ(PgDriver::definitionsGeneration(), before);
    session.noteStatement("DROP TABLE Deed");
    // Taken anew because the DROP itself has counted; a further change is then due to the rollback
    // alone.
    before = PgDriver::definitionsGeneration();
    session.rollbackTransaction();
    EXPECT_NE(PgDriver::definitionsGeneration(), before);
}

TEST(PgDriver, ValuesColumnsAndFailuresAsTheProgramReadsThem) {
    VLM_REQUIRE_PG();
    auto t = TestDb::postgres();
    // Without this the probes could run on Qt's driver and compare it with itself.
    ASSERT_TRUE(DriverHandles::postgresOf(t->db()));
    // Declared after t and so destroyed first: its session is closed before the test database
    // goes.
    QtDriverSession qt(*t);
    for (const Probe& p : probes()) {
        SCOPED_TRACE(p.sql);
        const QString sql = QString::fromUtf8(p.sql);
        const std::string ours = seen(t->db(), sql, p.binds, false);
        // Runs the statement once more, since seen() gives one text of the whole row and not the
        // bare first value.
        if (p.firstValue) {
            QSqlQuery q(t->db());
            bool ok = p.binds.isEmpty() ? q.exec(sql) : q.prepare(sql);
            for (const QVariant& b : p.binds)
                q.addBindValue(b);
            ASSERT_TRUE(ok && (p.binds.isEmpty() || q.exec()) && q.next())
                << q.lastError().text().toStdString();
            const QVariant v = q.value(0);
            EXPECT_EQ(v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                          : v.toString(),
                      QString::fromUtf8(p.firstValue));
        }
        if (p.sqlState) {
            // rfind at position 0 tests for a prefix: for 42P01 the text must begin with "failed
            // 42P01: " and also hold "(42P01)", which comes from the error's message.
            EXPECT_EQ(ours.rfind(std::string("failed ") + p.sqlState + ": ", 0), 0u) << ours;
            EXPECT_NE(ours.find(std::string("(") + p.sqlState + ")"), std::string::npos) << ours;
        }
        // Types, texts, nullness, lengths and precisions must agree as one text, first with a
        // result that can be walked both ways and then forward only.
        if (qt.open()) {
            EXPECT_EQ(ours, seen(qt.db(), sql, p.binds, false));
            EXPECT_EQ(seen(t->db(), sql, p.binds, true), seen(qt.db(), sql, p.binds, true));
        }
    }
}

// Statements that change rows, results walked both ways, and a value of each
// column type written through bound values and read back.
TEST(PgDriver, RowsWrittenAndWalkedAsTheProgramDoes) {
    VLM_REQUIRE_PG();
    auto t = TestDb::postgres();
    t->exec(
        QStringLiteral("CREATE TABLE kinds (id serial PRIMARY KEY, i integer, b bigint, f double precision, "
                       "v varchar(12), x text, ok boolean, d date, ts timestamp, pic bytea)"));
    // The second row goes through the kinds of nothing: typed null variants, an empty text that is
    // not null, a null string, an invalid date, an invalid date and time, and a null byte array.
    const QList<QVariantList> rows = {
        {7, qlonglong(1) << 40, 1.5, QStringLiteral("Поле"), QStringLiteral("it's ?"), true,
         QDate(2020, 1, 2), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 600)), QByteArray("\0\xff", 2)},
        {QVariant(QMetaType(QMetaType::Int)), QVariant(QMetaType(QMetaType::LongLong)), -0.0,
         QStringLiteral(""), QVariant(QString()), false, QVariant(QDate()), QVariant(QDateTime()),
         QVariant(QByteArray())},
    };
    QSqlQuery insert(t->db());
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO kinds (i, b, f, v, x, ok, d, ts, pic) "
                                              "VALUES (:i, :b, :f, :v, :x, :ok, :d, :ts, :pic)")));
    // In the order of the columns of the SELECT below, so one index serves the placeholder, the
    // value written and the value read.
    const QStringList names = {":i", ":b", ":f", ":v", ":x", ":ok", ":d", ":ts", ":pic"};
    for (const QVariantList& row : rows) {
        for (int c = 0; c < names.size(); ++c)
            insert.bindValue(names[c], row[c]);
        ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
        EXPECT_EQ(insert.numRowsAffected(), 1);
    }

    QSqlQuery read(t->db());
    ASSERT_TRUE(read.exec(QStringLiteral("SELECT i, b, f, v, x, ok, d, ts, pic FROM kinds ORDER BY id")));
    EXPECT_EQ(read.size(), 2);
    // last() and previous() reach the first row backwards, which a forward-only result does not
    // allow.
    ASSERT_TRUE(read.last());
    ASSERT_TRUE(read.previous());
    for (int c = 0; c < names.size(); ++c)
        EXPECT_EQ(read.value(c), rows[0][c]) << c;
    ASSERT_TRUE(read.seek(1));
    // In Qt 6 a variant holding a null string or an invalid date is not itself null.
    // rows[1][c].isNull() therefore covers the typed nulls of columns 0 and 1, and the other
    // columns are listed by number.
    for (int c = 0; c < names.size(); ++c) {
        SCOPED_TRACE(c);
        // A null string, an invalid date or date and time and an empty byte array are stored as NULL.
        EXPECT_EQ(read.isNull(c), rows[1][c].isNull() || c == 4 || c == 6 || c == 7 || c == 8);
    }
    // An empty text that is not null stays a value, unlike the null string of column 4.
    EXPECT_EQ(read.value(3), QVariant(QStringLiteral("")));
    EXPECT_FALSE(read.next());
    // varchar(12) reports its limit; text has none, hence the -1 below.
    EXPECT_EQ(read.record().field(3).length(), 12);
    EXPECT_EQ(read.record().field(4).length(), -1);

    QSqlQuery update(t->db());
    ASSERT_TRUE(update.exec(QStringLiteral("UPDATE kinds SET i = 1")));
    EXPECT_EQ(update.numRowsAffected(), 2);
    EXPECT_FALSE(update.isSelect());
    // The same query object is used again. With rows fetched forward only their number is not
    // known beforehand, so size() is -1 although two rows follow.
    update.setForwardOnly(true);
    ASSERT_TRUE(update.exec(QStringLiteral("SELECT id FROM kinds ORDER BY id")));
    EXPECT_EQ(update.size(), -1);
    EXPECT_TRUE(update.next());
    EXPECT_TRUE(update.next());
    EXPECT_FALSE(update.next());
}

// Transactions of the driver and of the program's Transaction, a failed
// commit reported, and a copy of the connection that opens by the driver's name.
TEST(PgDriver, TransactionsAndCopiesOfTheConnection) {
    VLM_REQUIRE_PG();
    auto t = TestDb::postgres();
    t->exec(QStringLiteral("CREATE TABLE items (id integer PRIMARY KEY)"));
    QSqlDatabase db = t->db();
    ASSERT_TRUE(db.transaction());
    // A transaction begun through QSqlDatabase must be seen by the program's own class too.
    EXPECT_TRUE(Transaction::active(db));
    t->exec(QStringLiteral("INSERT INTO items VALUES (1)"));
    ASSERT_TRUE(db.rollback());
    EXPECT_FALSE(Transaction::active(db));
    EXPECT_EQ(t->count(QStringLiteral("items")), 0);

    ASSERT_TRUE(db.transaction());
    t->exec(QStringLiteral("INSERT INTO items VALUES (2)"));
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(t->count(QStringLiteral("items")), 1);

    ASSERT_TRUE(db.transaction());
    QSqlQuery q(db);
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO items VALUES (2)")));
    EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("23505"));
    // PostgreSQL answers COMMIT in a failed transaction with a rollback and no error, so the
    // driver has to notice this itself for commit() to give false. The transaction is over all the
    // same.
    EXPECT_FALSE(db.commit());
    EXPECT_EQ(db.lastError().type(), QSqlError::TransactionError);
    EXPECT_FALSE(Transaction::active(db));

    const QString copyName = QStringLiteral("copy-") + QUuid::createUuid().toString();
    {
        // cloneDatabase copies the driver's name and the settings but does not open the
        // connection. The block ends the copy and its query before removeDatabase, which must find
        // neither in use.
        QSqlDatabase copy = QSqlDatabase::cloneDatabase(db, copyName);
        ASSERT_TRUE(copy.open()) << copy.lastError().text().toStdString();
        EXPECT_NE(DriverHandles::postgresOf(copy), nullptr);
        QSqlQuery c(copy);
        ASSERT_TRUE(c.exec(QStringLiteral("SELECT count(*) FROM items")) && c.next());
        EXPECT_EQ(c.value(0).toInt(), 1);
        copy.close();
    }
    QSqlDatabase::removeDatabase(copyName);
}

// A session opened ahead is the one the next open() of the same target
// takes; one nobody takes is closed on request.
TEST(PgDriver, ASessionOpenedAheadIsTakenByTheNextOpen) {
    VLM_REQUIRE_PG();
    auto t = TestDb::postgres();
    const ConnectionTarget target = t->conn.target();
    const QString user = t->pg->user();
    // Counts through t's own session, which is therefore among those counted: the start is 1. The
    // numbers hold as long as nothing else connects to this database.
    auto sessions = [&] {
        return t
            ->value(
                QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"))
            .toInt();
    };
    ASSERT_EQ(sessions(), 1);
    DbConnection::openAhead(target, user);
    EXPECT_EQ(sessions(), 2);
    DbConnection other;
    other.open(target, user, QString());
    // Still 2, because open() took the waiting session; a new one would have made 3.
    EXPECT_EQ(sessions(), 2);
    EXPECT_EQ(TestDb::runAll(other, QStringLiteral("SELECT 1")), QVariantList{1});

    DbConnection::openAhead(target, user);
    EXPECT_EQ(sessions(), 3);
    // Nobody took this one. The two sessions left are t's own and that of other.
    DbConnection::closeAhead(t->pg->name());
    // The server lets a closed session go a moment later.
    int left = sessions();
    // Each look is a query to the server, which gives it time to drop the session. After 1000
    // looks the last count goes to the check, which fails if the session is still there.
    for (int look = 0; look < 1000 && left > 2; ++look)
        left = sessions();
    EXPECT_EQ(left, 2);
}
