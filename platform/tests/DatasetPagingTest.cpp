// Long lists read in pages by key: every row that exists through a walk is
// shown exactly once, whatever the order, ties, NULLs or another
// workstation's changes meanwhile.
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DriverHandles.h"
#include "platform/sql/SqlDialect.h"
#include "testsupport/TestDb.h"

#include <QSet>
#include <algorithm>
#include <sqlite3.h>

namespace {

// Item: Grp repeats (ties), Note is NULL in every seventh row.
void itemTable(TestDb& t) {
    const QString id = t.isPg() ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    t.exec("CREATE TABLE Item (ID_Item " + id + ", Grp " + t.d().columnType(SqlType::Int, 0) +
           " NOT NULL, Note " + t.d().columnType(SqlType::VarChar, 20) + ")");
}

void fill(TestDb& t, int rows) {
    QSqlDatabase db = t.db();
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO Item (Grp, Note) VALUES (?, ?)");
    for (int i = 1; i <= rows; ++i) {
        q.addBindValue(i % 37);
        q.addBindValue(i % 7 == 0 ? QVariant(QMetaType(QMetaType::QString))
                                  : QVariant(QString("n%1").arg(i % 101, 3, 10, QChar('0'))));
        ASSERT_TRUE(q.exec());
    }
    db.commit();
}

QList<qint64> keys(const QVariantList& values) {
    QList<qint64> r;
    for (const QVariant& v : values)
        r << v.toLongLong();
    return r;
}

// The keys in the order a walk from first to eof shows them.
QList<qint64> walk(Dataset& ds) {
    QList<qint64> r;
    const int key = ds.fieldByName("ID_Item").index();
    for (ds.first(); !ds.eof(); ds.next())
        r << ds.field(key).AsLargeInt();
    return r;
}

// Names the first key shown twice, or the number of keys missing.
std::string onceEach(QList<qint64> seen, QList<qint64> expected) {
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    for (int i = 1; i < seen.size(); ++i)
        if (seen[i] == seen[i - 1])
            return "shown twice: " + std::to_string(seen[i]);
    if (seen != expected)
        return "shown " + std::to_string(seen.size()) + " of " + std::to_string(expected.size());
    return "";
}

} // namespace

// 40,000 rows walked under orders with ties, NULLs and downward columns, as
// a table sorted by fields and as queries sorted by their own text. Keyed
// orders come in pages and in the server's order of the same ORDER BY with
// the key added; orders by an expression are read in one pass.
VLM_BOTH_BACKENDS_WITH(DatasetPaging, ALongWalkShowsEveryRowOnceInAnyOrder, itemTable) {
    fill(t, 40000);
    const QList<qint64> all = keys(t.column("SELECT ID_Item FROM Item"));
    struct Case {
        const char* table; // or the query
        const char* sql;
        const char* index;
        const char* serverOrder; // empty: read in one pass, any order
    };
    const Case cases[] = {
        {"", "Select * From Item Order By Grp", "", "Grp, ID_Item"},
        {"", "Select I.* From Item I Where I.Grp >= 0 Order By I.Note Desc, I.Grp", "",
         "Note DESC, Grp, ID_Item"},
        {"Item", "", "Note", "Note, ID_Item"},
        {"Item", "", "Grp DESC;Note", "Grp DESC, Note, ID_Item"},
        {"", "Select * From Item Order By Grp * 2 + 1", "", ""},
        {"", "Select * From Item Order By random()", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + c.sql + " / " + c.index);
        Dataset ds(nullptr, &t.conn);
        if (*c.table)
            ds.setTableName(c.table);
        else
            ds.setSql(c.sql);
        ds.setIndexFieldNames(c.index);
        ds.open();
        if (*c.serverOrder) {
            EXPECT_LT(ds.bufferedCount(), 1000) << "opening reads the first page only";
        }
        const QList<qint64> seen = walk(ds);
        EXPECT_EQ(onceEach(seen, all), "");
        if (*c.serverOrder) {
            EXPECT_TRUE(seen == keys(t.column(QString("SELECT ID_Item FROM Item ORDER BY ") + c.serverOrder)))
                << "the order of the server's own ORDER BY";
        }
        ds.last();
        EXPECT_EQ(ds.recNo(), 40000);
    }
}

// The rows of a paged list read at once in its order: without a filter only
// the wanted columns are read, so that on SQLite an index holding the order
// and the key answers alone, without a page of the table; with a filter the
// whole rows are read and judged as before.
VLM_BOTH_BACKENDS_WITH(DatasetPaging, RowsInOrderReadOnlyTheWantedColumns, itemTable) {
    fill(t, 2000);
    t.exec("CREATE INDEX Item_Grp ON Item (Grp)");
    Dataset ds(nullptr, &t.conn);
    ds.setSql("Select * From Item Order By Grp");
    ds.open();
    QStringList statements;
    auto read = [&](const QStringList& fields) {
        sqlite3* h = t.isPg() ? nullptr : DriverHandles::sqliteOf(t.db());
        if (h)
            sqlite3_trace_v2(
                h, SQLITE_TRACE_STMT,
                [](unsigned, void* context, void*, void* text) {
                    static_cast<QStringList*>(context)->append(
                        QString::fromUtf8(static_cast<const char*>(text)));
                    return 0;
                },
                &statements);
        const std::vector<QVariantList> rows = ds.rowsInOrder(fields);
        if (h)
            sqlite3_trace_v2(h, 0, nullptr, nullptr);
        QVariantList r;
        for (const QVariantList& row : rows)
            r += row;
        return r;
    };
    EXPECT_EQ(keys(read({"ID_Item"})), keys(t.column("SELECT ID_Item FROM Item ORDER BY Grp, ID_Item")));
    if (!t.isPg()) {
        ASSERT_EQ(statements.size(), 1);
        QString plan;
        QSqlQuery eqp(t.db());
        ASSERT_TRUE(eqp.exec("EXPLAIN QUERY PLAN " + statements.first()));
        while (eqp.next())
            plan += eqp.value(3).toString() + "; ";
        EXPECT_TRUE(plan.contains("COVERING INDEX Item_Grp")) << plan.toStdString();
    }
    const QVariantList notes = read({"Note", "ID_Item"});
    const QVariantList expected = t.column("SELECT Note FROM Item ORDER BY Grp, ID_Item");
    ASSERT_EQ(notes.size(), expected.size() * 2);
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(notes[i * 2].isNull() ? "<null>" : notes[i * 2].toString(),
                  expected[i].isNull() ? "<null>" : expected[i].toString())
            << i;

    ds.setFilter("Grp = 3");
    ds.setFiltered(true);
    EXPECT_EQ(keys(read({"ID_Item"})),
              keys(t.column("SELECT ID_Item FROM Item WHERE Grp = 3 ORDER BY ID_Item")));
}

// A short list walked down and then up, with a row moved ahead of the read
// end by a post here: it is shown once, where it was edited.
VLM_BOTH_BACKENDS_WITH(DatasetPaging, ARowMovedAheadByAPostIsShownOnce, itemTable) {
    fill(t, 1000);
    Dataset ds(nullptr, &t.conn);
    ds.setSql("Select * From Item Order By Grp");
    ds.open();
    ds.moveBy(3);
    const qint64 moved = ds.fieldByName("ID_Item").AsLargeInt();
    ds.edit();
    ds.fieldByName("Grp").setAsInteger(36);
    ds.post();
    EXPECT_EQ(onceEach(walk(ds), keys(t.column("SELECT ID_Item FROM Item"))), "");
    ds.setRecNo(4);
    EXPECT_EQ(ds.fieldByName("ID_Item").AsLargeInt(), moved);
}

// While this connection walks a 1,000-row list, another deletes five rows
// it has not reached (two of them already read into the buffer) and inserts
// five (three sorting behind the cursor, two ahead of what was read).
VLM_BOTH_BACKENDS_WITH(DatasetPaging, AnotherWorkstationsChangesShiftNothing, itemTable) {
    fill(t, 1000);
    const QList<qint64> order = keys(t.column("SELECT ID_Item FROM Item ORDER BY Grp, ID_Item"));
    Dataset ds(nullptr, &t.conn);
    ds.setSql("Select * From Item Order By Grp");
    ds.open();
    QList<qint64> seen;
    for (ds.first(); !ds.eof() && seen.size() < 250; ds.next())
        seen << ds.fieldByName("ID_Item").AsLargeInt();
    ASSERT_LT(ds.bufferedCount(), 900) << "the rest is still on the server";

    auto other = t.another();
    QList<qint64> gone;
    for (int pos : {300, 301, 700, 800, 950})
        gone << order[pos];
    for (qint64 k : gone)
        TestDb::runAll(*other, "DELETE FROM Item WHERE ID_Item = ?", {k});
    for (int grp : {0, 0, 1, 36, 36})
        TestDb::runAll(*other, "INSERT INTO Item (Grp, Note) VALUES (?, 'new')", {grp});
    const QList<qint64> ahead =
        keys(TestDb::runAll(*other, "SELECT ID_Item FROM Item WHERE Grp = 36 AND Note = 'new'"));

    for (; !ds.eof(); ds.next())
        seen << ds.fieldByName("ID_Item").AsLargeInt();
    QList<qint64> survivors;
    for (qint64 k : order)
        if (!gone.contains(k))
            survivors << k;
    QList<qint64> expected = survivors + ahead;
    QList<qint64> shown;
    for (qint64 k : seen)
        if (!gone.mid(0, 2).contains(k))
            shown << k; // rows read into the buffer before their deletion stay shown
    EXPECT_EQ(onceEach(shown, expected), "");
    for (qint64 k : gone.mid(2))
        EXPECT_FALSE(seen.contains(k)) << "deleted before it was read: " << k;
}

// Times finer than the client reads them (microseconds on PostgreSQL) come
// back rounded, so the next page cannot start exactly after the last row
// read: the rows read again are skipped, none is lost.
VLM_BOTH_BACKENDS(DatasetPaging, TimesFinerThanTheClientReadsAreWalkedOnce) {
    const QString id = t.isPg() ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    t.exec("CREATE TABLE Stamp (ID_Stamp " + id + ", At " + t.d().columnType(SqlType::DateTime, 0) + ")");
    if (t.isPg()) {
        t.exec("INSERT INTO Stamp (At) SELECT TIMESTAMP '2020-01-01 10:00:00' + (g % 700) * INTERVAL '1 "
               "microsecond' "
               "FROM generate_series(1, 2000) g");
    } else {
        QSqlDatabase db = t.db();
        db.transaction();
        for (int g = 1; g <= 2000; ++g)
            t.exec("INSERT INTO Stamp (At) VALUES (?)",
                   {QString("2020-01-01 10:00:00.%1").arg(g % 700, 6, 10, QChar('0'))});
        db.commit();
    }
    Dataset ds(nullptr, &t.conn);
    ds.setSql("Select * From Stamp Order By At");
    ds.open();
    QList<qint64> seen;
    for (ds.first(); !ds.eof(); ds.next())
        seen << ds.fieldByName("ID_Stamp").AsLargeInt();
    EXPECT_EQ(onceEach(seen, keys(t.column("SELECT ID_Stamp FROM Stamp"))), "");
}
