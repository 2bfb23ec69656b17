/*
 * Checks on an SQLite connection that the counter begins at zero, counts while it runs and reads
 * zero again after it is stopped.
 */
#include "platform/sql/SqlStatementCounter.h"
#include "testsupport/TestDb.h"

#include <gtest/gtest.h>

// Every statement run on the connection counts once, a trigger's work not again.
TEST(DbStatementCounter, CountsStatementsOfTheConnection) {
    auto t = TestDb::sqlite();
    t->exec("CREATE TABLE A (ID INTEGER PRIMARY KEY, V INT)");
    t->exec("CREATE TABLE B (ID INTEGER PRIMARY KEY, V INT)");
    t->exec("CREATE TRIGGER A_Copy AFTER INSERT ON A BEGIN INSERT INTO B (V) VALUES (NEW.V); END");
    ASSERT_TRUE(SqlStatementCounter::start(t->db()));
    EXPECT_EQ(SqlStatementCounter::count(t->db()), 0u);
    t->exec("INSERT INTO A (V) VALUES (?)", {1});
    t->exec("INSERT INTO A (V) VALUES (?)", {2});
    EXPECT_EQ(t->value("SELECT COUNT(*) FROM B").toInt(), 2);
    // Two inserts and the SELECT make 3; counting the trigger's two inserts into B as well would
    // give 5.
    EXPECT_EQ(SqlStatementCounter::count(t->db()), 3u);
    SqlStatementCounter::stop(t->db());
    t->exec("INSERT INTO A (V) VALUES (?)", {3});
    EXPECT_EQ(SqlStatementCounter::count(t->db()), 0u);
}
