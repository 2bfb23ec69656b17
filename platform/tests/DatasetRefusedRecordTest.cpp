// A record whose post is refused does not get lost nor stay behind: a
// detail's changed record refused as its master is about to move keeps the
// master where it is and stays in edit for the user, told in the words of
// the grid that shows it; where the master's record changes with no step
// of its own (closed, a new record stored, a cancel), the refused record is
// dropped, every detail follows all the same, and that is reported; a
// record a command posts in one step goes when refused.
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/sql/SqlDialect.h"
#include "testsupport/TestDb.h"

namespace {

// Heads with their lines and notes; a line needs its head and a title.
void schema(TestDb& t) {
    const QString id = t.isPg() ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    t.exec("CREATE TABLE Head (ID_Head " + id + ", Name " + t.d().columnType(SqlType::VarChar, 30) +
           " NOT NULL)");
    t.exec("CREATE TABLE Line (ID_Line " + id + ", ID_Head " + t.d().columnType(SqlType::Int, 0) +
           " NOT NULL, Title " + t.d().columnType(SqlType::VarChar, 30) + " NOT NULL)");
    t.exec("CREATE TABLE Note (ID_Note " + id + ", ID_Head " + t.d().columnType(SqlType::Int, 0) + ", Text " +
           t.d().columnType(SqlType::VarChar, 30) + ")");
    t.exec("INSERT INTO Head (Name) VALUES ('перший'), ('другий')");
    t.exec("INSERT INTO Line (ID_Head, Title) VALUES (1, 'а'), (2, 'б'), (2, 'в')");
    t.exec("INSERT INTO Note (ID_Head, Text) VALUES (1, 'x'), (2, 'y')");
}

struct HeadAndLines {
    explicit HeadAndLines(TestDb& t) {
        heads.setConnection(&t.conn);
        heads.setObjectName("TbHead");
        heads.setTableName("Head");
        lines.setConnection(&t.conn);
        lines.setObjectName("TbLine");
        lines.setTableName("Line");
        lines.setIndexFieldNames("ID_Head;ID_Line");
        lines.setMaster(&heads, "ID_Head", "ID_Head");
        heads.open();
        lines.open();
    }
    Dataset heads, lines;
};

// The heads with three details in this order: the lines, a second cursor
// over the lines and the notes.
struct HeadAndDetails : HeadAndLines {
    explicit HeadAndDetails(TestDb& t) : HeadAndLines(t) {
        linesToo.setConnection(&t.conn);
        linesToo.setTableName("Line");
        linesToo.setIndexFieldNames("ID_Head;ID_Line");
        linesToo.setMaster(&heads, "ID_Head", "ID_Head");
        notes.setConnection(&t.conn);
        notes.setTableName("Note");
        notes.setIndexFieldNames("ID_Head;ID_Note");
        notes.setMaster(&heads, "ID_Head", "ID_Head");
        linesToo.open();
        notes.open();
    }
    // The head each detail shows (0: no row).
    std::vector<int> shownHeads() {
        std::vector<int> r;
        for (Dataset* d : {&lines, &linesToo, &notes})
            r.push_back(d->isEmpty() ? 0 : d->fieldByName("ID_Head").AsInteger());
        return r;
    }
    Dataset linesToo, notes;
};

// The refusal's text; PostgreSQL names the columns in lower case.
QString refusal(const std::function<void()>& step) {
    try {
        step();
    } catch (const VlmError& e) {
        return e.message().toLower();
    }
    return QString();
}

const QString kNoTitle = QStringLiteral("поле 'title' должно иметь значение");
const QString kKept =
    QStringLiteral("\nстрока остаётся в редактировании: исправьте её или отмените изменения.");

} // namespace

// A line left without its title: refused when it is posted, and again when
// the head is about to move on, which it does not: the line stays as typed
// for the user to complete or cancel, and no detail moves. Completed, the
// line is stored with its head and every detail follows the next head.
VLM_BOTH_BACKENDS_WITH(DatasetRefusedRecord, ADetailRecordRefusedBeforeItsMasterMovesKeepsTheMaster, schema) {
    HeadAndDetails d(t);
    const QStringList stored = t.snapshot("Line");
    d.lines.append();
    d.lines.fieldByName("Title").setAsString("");
    EXPECT_EQ(refusal([&] { d.lines.post(); }), kNoTitle);
    EXPECT_EQ(d.lines.state(), Dataset::State::Insert) << "the user may still give the title";

    for (const auto& [what, step] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"next", [&] { d.heads.next(); }},
             {"last", [&] { d.heads.last(); }},
             {"a click", [&] { d.heads.moveTo(1); }},
             {"locate", [&] { d.heads.locate("ID_Head", 2); }},
             {"a new head", [&] { d.heads.append(); }},
             {"refresh", [&] { d.heads.refresh(); }},
         }) {
        SCOPED_TRACE(what);
        EXPECT_EQ(refusal(step), "изменения записи не сохранены.\n" + kNoTitle + kKept);
        EXPECT_EQ(d.heads.state(), Dataset::State::Browse);
        EXPECT_EQ(d.heads.fieldByName("ID_Head").AsInteger(), 1);
        EXPECT_EQ(d.lines.state(), Dataset::State::Insert);
        EXPECT_EQ(d.lines.fieldByName("ID_Head").AsInteger(), 1);
        EXPECT_EQ(d.shownHeads(), (std::vector<int>{1, 1, 1}));
    }
    EXPECT_EQ(t.snapshot("Line"), stored);

    d.lines.fieldByName("Title").setAsString("г");
    EXPECT_EQ(refusal([&] { d.heads.next(); }), QString());
    EXPECT_EQ(d.heads.fieldByName("ID_Head").AsInteger(), 2);
    EXPECT_EQ(d.shownHeads(), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(d.lines.recordCount(), 2);
    EXPECT_EQ(t.count("Line", "ID_Head = 1 AND Title = 'г'"), 1);
    EXPECT_EQ(refusal([&] {
                  d.heads.prior();
                  d.heads.edit();
                  d.heads.fieldByName("Name").setAsString("змінений");
                  d.heads.post();
                  d.heads.refresh();
              }),
              QString());
    EXPECT_EQ(t.value("SELECT Name FROM Head WHERE ID_Head = 1").toString(), "змінений");
}

// The refusal names the row by what the grid showing the lines shows of it
// and the column by the grid's title; a row another workstation deleted
// while it was being changed cannot be stored, and the user cancels it.
VLM_BOTH_BACKENDS_WITH(DatasetRefusedRecord, TheRefusalIsToldInTheGridsWords, schema) {
    HeadAndDetails d(t);
    DatasetModel grid(&d.lines);
    grid.setColumns({"ID_Line", "Title"});
    grid.setTitles({"№", "Назва"});
    d.heads.last();
    d.lines.last();
    d.lines.edit();
    d.lines.fieldByName("Title").setAsString("");
    EXPECT_EQ(refusal([&] { d.heads.first(); }),
              QStringLiteral("изменения строки «3» не сохранены.\nполе 'назва' должно иметь значение") +
                  kKept);

    d.lines.fieldByName("Title").setAsString("ґ");
    TestDb::runOn(*t.another(), "DELETE FROM Line WHERE ID_Line = 3");
    EXPECT_EQ(
        refusal([&] { d.heads.first(); }),
        QStringLiteral("изменения строки «3; ґ» не сохранены.\nзапись не найдена: её удалил или изменил "
                       "другой пользователь") +
            kKept);
    EXPECT_EQ(d.heads.fieldByName("ID_Head").AsInteger(), 2);
    EXPECT_EQ(d.lines.state(), Dataset::State::Edit);
    EXPECT_EQ(d.lines.fieldByName("Title").AsString(), "ґ");
    d.lines.cancel();
    EXPECT_EQ(refusal([&] { d.heads.first(); }), QString());
    EXPECT_EQ(d.shownHeads(), (std::vector<int>{1, 1, 1}));
}

// The heads closed (as a list is queried anew) while a line is being
// changed: the line's changes are dropped, every detail follows, the ones
// after the line too, and then the refusal is told once.
VLM_BOTH_BACKENDS_WITH(DatasetRefusedRecord, EveryDetailFollowsAMasterClosedUnderARefusedRecord, schema) {
    HeadAndDetails d(t);
    const QStringList stored = t.snapshot("Line");
    d.lines.edit();
    d.lines.fieldByName("Title").setAsString("");
    EXPECT_EQ(refusal([&] { d.heads.close(); }), "изменения записи не сохранены и отменены.\n" + kNoTitle);
    EXPECT_EQ(d.lines.state(), Dataset::State::Browse);
    EXPECT_EQ(d.shownHeads(), (std::vector<int>{0, 0, 0}));
    d.heads.open();
    EXPECT_EQ(d.shownHeads(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(t.snapshot("Line"), stored);
}

// A new head cancelled takes its lines entered meanwhile with it, whole or
// not, without posting them; a new head posted with a line that has no head
// yet is refused once, then stored alone.
VLM_BOTH_BACKENDS_WITH(DatasetRefusedRecord, ANewMasterTakesItsUnpostedDetailRecordsAlong, schema) {
    for (const char* title : {"", "г"}) {
        SCOPED_TRACE(title);
        HeadAndLines d(t);
        const QStringList stored = t.snapshot("Line");
        d.heads.append();
        d.heads.fieldByName("Name").setAsString("новий");
        d.lines.append();
        d.lines.fieldByName("Title").setAsString(title);
        EXPECT_EQ(refusal([&] { d.heads.cancel(); }), QString());
        EXPECT_EQ(d.heads.state(), Dataset::State::Browse);
        EXPECT_EQ(d.lines.state(), Dataset::State::Browse);
        EXPECT_EQ(t.snapshot("Line"), stored);
        EXPECT_EQ(d.heads.recordCount(), 2);
        EXPECT_EQ(refusal([&] { d.heads.last(); }), QString());
        EXPECT_EQ(d.lines.recordCount(), 2);
    }

    HeadAndLines d(t);
    const QStringList stored = t.snapshot("Line");
    d.heads.append();
    d.heads.fieldByName("Name").setAsString("третій");
    d.lines.append();
    d.lines.fieldByName("Title").setAsString("г");
    EXPECT_EQ(
        refusal([&] { d.heads.post(); }),
        QStringLiteral("изменения записи не сохранены и отменены.\nполе 'id_head' должно иметь значение"));
    EXPECT_EQ(d.heads.state(), Dataset::State::Insert) << "the head is not stored with a line it cannot take";
    EXPECT_EQ(t.value("SELECT COUNT(*) FROM Head").toInt(), 2);
    EXPECT_EQ(refusal([&] { d.heads.post(); }), QString());
    EXPECT_EQ(t.value("SELECT COUNT(*) FROM Head").toInt(), 3);
    EXPECT_EQ(t.snapshot("Line"), stored);
    EXPECT_EQ(d.lines.recordCount(), 0);
}

// A record a command makes and posts in one step: refused, nothing of it
// stays (a new record goes, an edited one shows its stored values again);
// accepted, it is stored as post stores it.
VLM_BOTH_BACKENDS_WITH(DatasetRefusedRecord, PostOrCancelLeavesNoRefusedRecord, schema) {
    HeadAndLines d(t);
    struct Case {
        const char* what;
        bool append;
        const char* title;
        QString refused;
        QStringList lines; // the head's titles afterwards
    } cases[] = {
        {"a new line without a title", true, "", kNoTitle, {"а"}},
        {"a line's title removed", false, "", kNoTitle, {"а"}},
        {"a new line", true, "д", {}, {"а", "д"}},
        {"a line's title changed", false, "е", {}, {"е", "д"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d.lines.first();
        if (c.append)
            d.lines.append();
        else
            d.lines.edit();
        d.lines.fieldByName("Title").setAsString(QString::fromUtf8(c.title));
        EXPECT_EQ(refusal([&] { d.lines.postOrCancel(); }), c.refused);
        EXPECT_EQ(d.lines.state(), Dataset::State::Browse);
        QStringList titles;
        for (d.lines.first(); !d.lines.eof(); d.lines.next())
            titles << d.lines.fieldByName("Title").AsString();
        EXPECT_EQ(titles, c.lines);
        EXPECT_EQ(refusal([&] { d.heads.next(); }), QString());
        d.heads.first();
    }
    EXPECT_EQ(t.value("SELECT COUNT(*) FROM Line WHERE ID_Head = 1").toInt(), 2);
}
