/*
 * Checks how a script is split into statements with their line numbers, and how a malformed
 * statement is reported and undone. The second test depends on what the first establishes: the
 * line kept for a statement is the one its error message quotes.
 */
#include "data/ScriptRunner.h"
#include "platform/VlmError.h"
#include "testsupport/TestDb.h"

#include <gtest/gtest.h>

TEST(ScriptRunner, StatementsKnowTheLineOfTheirFirstWord) {
    const auto s = ScriptRunner::statements(QStringLiteral("-- heading\n"
                                                           "\n"
                                                           "Insert Into T Values ('a;\n"
                                                           "b');  Update T Set A = 1\n"
                                                           "GO\n"
                                                           "/* two\n lines */ Delete From T;"));
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[1].line, 4);
    EXPECT_EQ(s[2].line, 7);
    EXPECT_EQ(s[2].text, QStringLiteral("/* two\n lines */ Delete From T"));
}

// An ALTER TABLE that names no column is an error of the script, with its
// name and line, and nothing of the script stays.
VLM_BOTH_BACKENDS(ScriptErrors, AlterWithoutAColumnNamesTheScriptAndLine) {
    t.exec(QStringLiteral("Create Table Kept (A int)"));
    struct Case {
        const char* statement;
    };
    const Case cases[] = {
        {"Alter Table \"Kept\" Alter Column"},   {"Alter Table \"Kept\" Add Column"},
        {"Alter Table \"Kept\" Alter Column ;"}, {"Alter Table \"Kept\" Add Column \n"},
        {"Alter Table Kept Add Column ,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const QString script =
            QStringLiteral("Insert Into \"Kept\" (\"A\") Values (1);\n\n") + QString::fromLatin1(c.statement);
        try {
            ScriptRunner(t.db(), t.d()).run(script, QStringLiteral("Update9999.Sql"));
            ADD_FAILURE() << "the script ran";
        } catch (const VlmError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Update9999.Sql"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("строка 3"))) << e.message().toStdString();
        }
        // The Insert before the fault is valid, so a count of 0 shows it was rolled back.
        EXPECT_EQ(t.count(QStringLiteral("Kept")), 0);
    }
}
