// A record whose post is refused where nobody is left to correct it (a
// detail's record when its master moves on or is cancelled, a record a
// command posts in one step) does not stay behind: the next steps of the
// master and of the other datasets go through.
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/SqlDialect.h"
#include "testsupport/TestDb.h"

namespace {

// Heads with their lines; a line needs its head and a title.
void schema(TestDb& t) {
    const QString id = t.isPg() ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    t.exec("CREATE TABLE Head (ID_Head " + id + ", Name " + t.d().columnType(SqlType::VarChar, 30) +
           " NOT NULL)");
    t.exec("CREATE TABLE Line (ID_Line " + id + ", ID_Head " + t.d().columnType(SqlType::Int, 0) +
           " NOT NULL, Title " + t.d().columnType(SqlType::VarChar, 30) + " NOT NULL)");
    t.exec("INSERT INTO Head (Name) VALUES ('перший'), ('другий')");
    t.exec("INSERT INTO Line (ID_Head, Title) VALUES (1, 'а'), (2, 'б'), (2, 'в')");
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

} // namespace

// A line left without its title: refused when it is posted, and again when
// the head moves on; from then on it is gone, the lines follow their head
// and every later step of the head goes through.
VLM_BOTH_BACKENDS_WITH(DatasetRefusedRecord, ADetailRecordRefusedWhenItsMasterMovesIsDropped, schema) {
    HeadAndLines d(t);
    const QStringList stored = t.snapshot("Line");
    d.lines.append();
    d.lines.fieldByName("Title").setAsString("");
    EXPECT_EQ(refusal([&] { d.lines.post(); }), kNoTitle);
    EXPECT_EQ(d.lines.state(), Dataset::State::Insert) << "the user may still give the title";

    EXPECT_EQ(refusal([&] { d.heads.next(); }), kNoTitle);
    EXPECT_EQ(d.lines.state(), Dataset::State::Browse);
    EXPECT_EQ(d.heads.fieldByName("ID_Head").AsInteger(), 2);
    EXPECT_EQ(d.lines.recordCount(), 2) << "the lines of the head now current";

    EXPECT_EQ(refusal([&] { d.heads.prior(); }), QString());
    EXPECT_EQ(d.lines.recordCount(), 1);
    EXPECT_EQ(refusal([&] {
                  d.heads.edit();
                  d.heads.fieldByName("Name").setAsString("змінений");
                  d.heads.post();
                  d.heads.refresh();
              }),
              QString());
    EXPECT_EQ(t.snapshot("Line"), stored);
    EXPECT_EQ(t.value("SELECT Name FROM Head WHERE ID_Head = 1").toString(), "змінений");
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
    EXPECT_EQ(refusal([&] { d.heads.post(); }), QStringLiteral("поле 'id_head' должно иметь значение"));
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
