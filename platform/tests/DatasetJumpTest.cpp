// A far record reached by locate or kept by a refresh is read with the rows
// around it only: its position comes from the server, moving on from it
// reads the next pages either way, and the rows shown stay those of the
// server, once each, whatever the order.
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/sql/DriverHandles.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatementCounter.h"
#include "testsupport/InsertRows.h"
#include "testsupport/TestDb.h"

#include <QSet>
#include <algorithm>
#include <sqlite3.h>

namespace {

// Item: Grp repeats (ties), Note is NULL in every seventh row, Name a family
// spread over the alphabet as the key goes.
void itemTable(TestDb& t) {
    const QString id = t.isPg() ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    t.exec("CREATE TABLE Item (ID_Item " + id + ", Grp " + t.d().columnType(SqlType::Int, 0) +
           " NOT NULL, Note " + t.d().columnType(SqlType::VarChar, 20) + ", Name " +
           t.d().columnType(SqlType::VarChar, 40) + ")");
}

void fill(TestDb& t, int rows, int from = 1) {
    QList<QVariantList> values;
    for (int i = from; i < from + rows; ++i)
        values << QVariantList{i % 37,
                               i % 7 == 0 ? QVariant(QMetaType(QMetaType::QString))
                                          : QVariant(QString("n%1").arg(i % 101, 3, 10, QChar('0'))),
                               QString("Прізвище%1").arg((qint64(i) * 7919) % 100000, 5, 10, QChar('0'))};
    QSqlDatabase db = t.db();
    db.transaction();
    insertRows(t.conn, "Item", {"Grp", "Note", "Name"}, values);
    db.commit();
}

QList<qint64> keys(const QVariantList& values) {
    QList<qint64> r;
    for (const QVariant& v : values)
        r << v.toLongLong();
    return r;
}

qint64 key(Dataset& ds) {
    return ds.fieldByName("ID_Item").AsLargeInt();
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

// Far records located by key under orders with ties, NULLs and downward
// columns: each lands on its place in the server's order, with few rows
// read; walking back and forth from there crosses the pages read on the way
// in the same order. An order by an expression is read through instead, and
// lands right as well.
VLM_BOTH_BACKENDS_WITH(DatasetJump, AFarRecordLandsOnItsPlaceInAnyOrder, itemTable) {
    const int n = 3000;
    fill(t, n);
    struct Case {
        const char* table; // or the query
        const char* sql;
        const char* index;
        const char* serverOrder;
        bool keyed;
    };
    const Case cases[] = {
        {"", "Select * From Item Order By Grp", "", "Grp, ID_Item", true},
        {"", "Select I.* From Item I Where I.Grp >= 0 Order By I.Note Desc, I.Grp", "",
         "Note DESC, Grp, ID_Item", true},
        {"Item", "", "Note", "Note, ID_Item", true},
        {"Item", "", "Grp DESC;Note", "Grp DESC, Note, ID_Item", true},
        // A NULL within the order read from each term's own range: after a
        // column of ties, and leading in both directions.
        {"Item", "", "Grp;Note", "Grp, Note, ID_Item", true},
        {"Item", "", "Note DESC;Grp DESC", "Note DESC, Grp DESC, ID_Item", true},
        {"Item", "", "Note;Grp DESC", "Note, Grp DESC, ID_Item", true},
        {"", "Select * From Item Order By Grp * 2 + 1, ID_Item", "", "Grp * 2 + 1, ID_Item", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + c.sql + " / " + c.index);
        const QList<qint64> order =
            keys(t.column(QString("SELECT ID_Item FROM Item ORDER BY ") + c.serverOrder));
        Dataset ds(nullptr, &t.conn);
        if (*c.table)
            ds.setTableName(c.table);
        else
            ds.setSql(c.sql);
        ds.setIndexFieldNames(c.index);
        ds.open();
        // Keys 1400 and 2107 have a NULL Note.
        for (int pos :
             {n - 1, 250, n * 3 / 4, 5, int(order.indexOf(1400)), int(order.indexOf(2107)), n / 2}) {
            SCOPED_TRACE(pos);
            ASSERT_TRUE(ds.locate("ID_Item", order[pos]));
            EXPECT_EQ(key(ds), order[pos]);
            EXPECT_EQ(ds.recNo(), pos + 1);
            EXPECT_FALSE(ds.eof());
            EXPECT_FALSE(ds.bof());
            if (c.keyed) {
                EXPECT_LT(ds.bufferedCount(), 1000) << "the rows around it only";
            }
        }
        // From the middle: 700 rows back across the first row held, then to the end.
        int pos = n / 2;
        for (int i = 0; i < 700; ++i) {
            ds.prior();
            --pos;
            ASSERT_EQ(key(ds), order[pos]) << "back at " << pos;
            ASSERT_EQ(ds.recNo(), pos + 1);
        }
        for (ds.next(), ++pos; !ds.eof(); ds.next(), ++pos) {
            ASSERT_EQ(key(ds), order[pos]) << "on at " << pos;
            ASSERT_EQ(ds.recNo(), pos + 1);
        }
        EXPECT_EQ(pos, n);
        // And back to the first record.
        for (pos = n - 1; !ds.bof(); ds.prior(), --pos)
            ASSERT_EQ(key(ds), order[pos]) << "back at " << pos;
        EXPECT_EQ(pos, -1);
        EXPECT_EQ(ds.recNo(), 1);
        EXPECT_EQ(ds.recordCount(), n);
    }
}

// Locating the last record reads the same few rows and statements whatever
// the length of the list.
VLM_BOTH_BACKENDS_WITH(DatasetJump, TheLastOfALongListCostsAsMuchAsOfAShortOne, itemTable) {
    int rows = 0;
    std::vector<std::pair<int, quint64>> costs; // rows held, statements (SQLite)
    for (int size : {2000, 20000}) {
        fill(t, size - rows, rows + 1);
        rows = size;
        Dataset ds(nullptr, &t.conn);
        ds.setSql("Select * From Item Order By Name");
        ds.open();
        const qint64 last =
            t.value("SELECT ID_Item FROM Item ORDER BY Name DESC, ID_Item DESC LIMIT 1").toLongLong();
        SqlStatementCounter::start(t.db());
        ASSERT_TRUE(ds.locate("ID_Item", last));
        costs.emplace_back(ds.bufferedCount(), SqlStatementCounter::count(t.db()));
        SqlStatementCounter::stop(t.db());
        EXPECT_EQ(ds.recNo(), size);
        EXPECT_EQ(key(ds), last);
        ds.next();
        EXPECT_TRUE(ds.eof());
        EXPECT_EQ(ds.recNo(), size);
    }
    EXPECT_EQ(costs[0].first, costs[1].first);
    EXPECT_LE(costs[1].first, 300);
    EXPECT_EQ(costs[0].second, costs[1].second);
    if (!t.isPg()) {
        EXPECT_LE(costs[1].second, 2u) << "the record with the rows around it, and the count";
    }
}

// A list sorted by a value its query computes, served by an index on the
// same expression (a number's sort key): a record a quarter down, located
// and kept by a reorder, is sought through the index, so the work of each
// statement does not grow with the rows before the record.
VLM_BOTH_BACKENDS_WITH(DatasetJump, AComputedOrderIsSoughtThroughItsIndex, itemTable) {
    t.exec("CREATE INDEX Item_NameKey ON Item ((substr(Name, 9)))");
    sqlite3* h = t.isPg() ? nullptr : DriverHandles::sqliteOf(t.db());
    // The most virtual-machine steps one statement took (SQLite).
    quint64 steps = 0;
    const auto measure = [&](bool on) {
        if (!h)
            return;
        steps = 0;
        if (on)
            sqlite3_trace_v2(
                h, SQLITE_TRACE_PROFILE,
                [](unsigned, void* context, void* statement, void*) {
                    quint64& most = *static_cast<quint64*>(context);
                    most = std::max<quint64>(
                        most, quint64(sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement),
                                                          SQLITE_STMTSTATUS_VM_STEP, 0)));
                    return 0;
                },
                &steps);
        else
            sqlite3_trace_v2(h, 0, nullptr, nullptr);
    };
    int rows = 0;
    std::vector<std::pair<quint64, quint64>> costs; // locate, reorder
    for (int size : {2000, 20000}) {
        SCOPED_TRACE(size);
        fill(t, size - rows, rows + 1);
        rows = size;
        t.exec("ANALYZE");
        const QList<qint64> order =
            keys(t.column("SELECT ID_Item FROM Item ORDER BY substr(Name, 9), ID_Item"));
        const int pos = size / 4;
        Dataset ds(nullptr, &t.conn);
        ds.setSql("Select *, substr(Name, 9) As NameKey From Item Order By NameKey");
        ds.open();
        measure(true);
        ASSERT_TRUE(ds.locate("ID_Item", order[pos]));
        const quint64 located = steps;
        measure(false);
        EXPECT_EQ(key(ds), order[pos]);
        EXPECT_EQ(ds.recNo(), pos + 1);
        ds.reorder("Grp");
        measure(true);
        ds.reorder("NameKey");
        costs.emplace_back(located, steps);
        measure(false);
        ASSERT_EQ(key(ds), order[pos]);
        EXPECT_LT(ds.bufferedCount(), 1000);
        for (int at = pos + 1; at < pos + 300; ++at) {
            ds.next();
            ASSERT_EQ(key(ds), order[at]) << "on at " << at;
        }
    }
    if (h) {
        EXPECT_LE(costs[1].first, costs[0].first * 2) << "located";
        EXPECT_LE(costs[1].second, costs[0].second * 2) << "reordered";
    }
}

// Rows changed here around a far record: one moved ahead by a post, one
// inserted, one deleted. Walking from there to either end shows every row of
// the server once, the moved one where it was edited.
VLM_BOTH_BACKENDS_WITH(DatasetJump, ChangesAroundAFarRecordShowEveryRowOnce, itemTable) {
    fill(t, 3000);
    const QList<qint64> order = keys(t.column("SELECT ID_Item FROM Item ORDER BY Grp, ID_Item"));
    Dataset ds(nullptr, &t.conn);
    ds.setSql("Select * From Item Order By Grp");
    ds.open();
    ASSERT_TRUE(ds.locate("ID_Item", order[2000]));
    ds.prior();
    const qint64 moved = key(ds);
    ds.edit();
    ds.fieldByName("Grp").setAsInteger(0); // sorts far before the rows held now
    ds.post();
    ds.next();
    ds.next();
    ds.insert();
    ds.fieldByName("Grp").setAsInteger(20);
    ds.post();
    const qint64 added = key(ds);
    ds.moveBy(3);
    const qint64 deleted = key(ds);
    ds.deleteRecord();
    EXPECT_EQ(t.count("Item", "ID_Item = ?", {deleted}), 0);

    const int here = ds.recNo();
    const qint64 start = key(ds);
    QList<qint64> seen{start};
    for (ds.next(); !ds.eof(); ds.next())
        seen << key(ds);
    const int total = ds.recNo();
    while (ds.recNo() > here)
        ds.prior();
    ASSERT_EQ(key(ds), start);
    for (ds.prior(); !ds.bof(); ds.prior())
        seen << key(ds);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(onceEach(seen, keys(t.column("SELECT ID_Item FROM Item"))), "");
    EXPECT_TRUE(seen.contains(moved));
    EXPECT_TRUE(seen.contains(added));
    EXPECT_EQ(total, seen.size());
}

// Another workstation deletes the record as soon as one statement has found
// it and read the rows around it: locate shows it as read. A refresh on a
// record deleted meanwhile lands on the record now in its place.
VLM_BOTH_BACKENDS_WITH(DatasetJump, ARecordDeletedByAnotherWorkstationOnTheWay, itemTable) {
    fill(t, 3000);
    const QList<qint64> order = keys(t.column("SELECT ID_Item FROM Item ORDER BY Grp, ID_Item"));
    auto other = t.another();
    Dataset ds(nullptr, &t.conn);
    ds.setSql("Select * From Item Order By Grp");
    ds.addCalculatedField("Calc", FieldType::Integer);
    qint64 victim = 0;
    ds.OnCalcFields = [&](Dataset& d) {
        // Calculated once read: gone before it is shown.
        if (victim && d.fieldByName("ID_Item").AsLargeInt() == victim) {
            TestDb::runAll(*other, "DELETE FROM Item WHERE ID_Item = ?", {victim});
            victim = 0;
        }
    };
    ds.open();
    ds.moveBy(10);
    victim = order[2500];
    EXPECT_TRUE(ds.locate("ID_Item", order[2500]));
    EXPECT_EQ(victim, 0) << "it was read";
    EXPECT_EQ(key(ds), order[2500]);
    EXPECT_EQ(ds.recNo(), 2501);

    ASSERT_TRUE(ds.locate("ID_Item", order[2000]));
    TestDb::runAll(*other, "DELETE FROM Item WHERE ID_Item = ?", {order[2000]});
    ds.refresh();
    EXPECT_EQ(key(ds), order[2001]);
    EXPECT_EQ(ds.recNo(), 2001);
    EXPECT_LT(ds.bufferedCount(), 1000);
}

// Locate by the beginning of a text, as the lists' typed-key find does: the
// first record in the list's order whose text begins so, with regard to
// case; none leaves the list where it was.
VLM_BOTH_BACKENDS_WITH(DatasetJump, ATextBeginningFindsTheFirstRecordInListOrder, itemTable) {
    fill(t, 3000);
    Dataset ds(nullptr, &t.conn);
    ds.setTableName("Item");
    ds.open();
    ds.moveBy(4);
    struct Case {
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"Прізвище9", true},     // many begin so: the first by key
        {"Прізвище44", true},    // the first far from the top
        {"прізвище9", false},    // another case
        {"Прізвище9999x", false} // none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const qint64 was = key(ds);
        const int wasAt = ds.recNo();
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ds.locate("Name", text, Dataset::LoPartialKey), c.found);
        if (!c.found) {
            EXPECT_EQ(key(ds), was);
            EXPECT_EQ(ds.recNo(), wasAt);
            continue;
        }
        const qint64 first =
            t.value("SELECT MIN(ID_Item) FROM Item WHERE substr(Name, 1, ?) = ?", {int(text.size()), text})
                .toLongLong();
        EXPECT_EQ(key(ds), first);
        EXPECT_EQ(ds.recNo(), t.value("SELECT COUNT(*) FROM Item WHERE ID_Item <= ?", {first}).toInt());
    }
}

// Around a far record: a grid shows the rows held, numbered by record; moving
// onto its first row brings the rows before it; a lookup, a filter and a
// refresh still see the whole list.
VLM_BOTH_BACKENDS_WITH(DatasetJump, GridsLookupsAndFiltersAroundAFarRecord, itemTable) {
    fill(t, 3000);
    const QList<qint64> order = keys(t.column("SELECT ID_Item FROM Item ORDER BY Grp, ID_Item"));
    Dataset ds(nullptr, &t.conn);
    ds.setSql("Select * From Item Order By Grp");
    ds.open();
    DatasetModel model(&ds);
    ASSERT_TRUE(ds.locate("ID_Item", order[2400]));
    EXPECT_EQ(model.rowCount(), ds.bufferedCount());
    EXPECT_EQ(model.headerData(ds.currentRow(), Qt::Vertical).toInt(), 2401);
    ds.moveTo(0);
    const int at = ds.recNo();
    EXPECT_GT(ds.currentRow(), 0) << "the rows before the first held came in";
    EXPECT_EQ(key(ds), order[at - 1]);
    EXPECT_EQ(model.headerData(ds.currentRow(), Qt::Vertical).toInt(), at);

    // A lookup of a record before those held, without moving.
    EXPECT_EQ(ds.lookup("ID_Item", order[3], "Grp").toInt(),
              t.value("SELECT Grp FROM Item WHERE ID_Item = ?", {order[3]}).toInt());
    EXPECT_EQ(ds.recNo(), at);

    ds.refresh();
    EXPECT_EQ(ds.recNo(), at);
    EXPECT_EQ(key(ds), order[at - 1]);

    ds.setFilter("Grp = 5");
    ds.setFiltered(true);
    QList<qint64> seen;
    for (ds.first(); !ds.eof(); ds.next())
        seen << key(ds);
    EXPECT_EQ(seen, keys(t.column("SELECT ID_Item FROM Item WHERE Grp = 5 ORDER BY ID_Item")));
    ds.setFiltered(false);
    ds.close();
    ds.open();
    ASSERT_TRUE(ds.locate("ID_Item", order[2999]));
    ASSERT_LT(ds.bufferedCount(), 1000);
    while (ds.canFetchMore())
        ds.fetchMore();
    EXPECT_EQ(ds.bufferedCount(), 3000) << "reading until nothing is left holds every row";
    EXPECT_EQ(ds.recNo(), 3000);
    EXPECT_EQ(key(ds), order[2999]);
}

// Put in another order, a list stays on its record. A record far down the new
// order is read with the rows from it on in the one statement that reads a
// near one, and a refresh on it afterwards costs what one near the top
// does. From there the list walks back and on in the new order. A record whose
// sort value another workstation changed meanwhile is still the one kept.
VLM_BOTH_BACKENDS_WITH(DatasetJump, AReorderStaysOnAFarRecordAtTheCostOfANearOne, itemTable) {
    fill(t, 3000);
    const QList<qint64> byName = keys(t.column("SELECT ID_Item FROM Item ORDER BY Name, ID_Item"));
    std::vector<quint64> reorders, refreshes;
    for (int pos : {20, 2500}) {
        SCOPED_TRACE(pos);
        Dataset ds(nullptr, &t.conn);
        ds.setTableName("Item");
        ds.open();
        ASSERT_TRUE(ds.locate("ID_Item", byName[pos]));
        SqlStatementCounter::start(t.db());
        ds.reorder("Name");
        reorders.push_back(SqlStatementCounter::count(t.db()));
        ASSERT_EQ(key(ds), byName[pos]);
        EXPECT_LT(ds.bufferedCount(), 1000);
        SqlStatementCounter::start(t.db());
        ds.refresh();
        refreshes.push_back(SqlStatementCounter::count(t.db()));
        SqlStatementCounter::stop(t.db());
        ASSERT_EQ(key(ds), byName[pos]);
        EXPECT_EQ(ds.recNo(), pos + 1);
        int at = pos;
        for (; at > std::max(0, pos - 300); --at) {
            ds.prior();
            ASSERT_EQ(key(ds), byName[at - 1]) << "back at " << at - 1;
        }
        for (; at < std::min(2999, pos + 300); ++at) {
            ds.next();
            ASSERT_EQ(key(ds), byName[at + 1]) << "on at " << at + 1;
        }
        EXPECT_EQ(ds.recNo(), at + 1);
    }
    if (!t.isPg()) {
        EXPECT_EQ(reorders[1], reorders[0]) << "the first page and the page from the record at once";
        EXPECT_EQ(refreshes[1], refreshes[0]);
    }

    Dataset ds(nullptr, &t.conn);
    ds.setTableName("Item");
    ds.open();
    ASSERT_TRUE(ds.locate("ID_Item", byName[2000]));
    TestDb::runAll(*t.another(), "UPDATE Item SET Name = ? WHERE ID_Item = ?",
                   {QStringLiteral("Прізвище00000"), byName[2000]});
    ds.reorder("Name");
    EXPECT_EQ(key(ds), byName[2000]);
    EXPECT_EQ(ds.fieldByName("Name").AsString(), QStringLiteral("Прізвище00000"));
    ds.close();
    ds.reorder("Grp;Name");
    EXPECT_TRUE(ds.isActive()) << "a closed list opens in the new order";
    EXPECT_EQ(ds.recNo(), 1);
}

// The nearest matching record after or before the current one, under orders
// with ties, NULLs and downward columns (and an order by an expression,
// walked): the record the server's order puts there, near or far; none
// leaves the current record current.
VLM_BOTH_BACKENDS_WITH(DatasetJump, NearestMatchOnEitherSide, itemTable) {
    const int n = 1500;
    fill(t, n);
    const struct {
        const char* sql;
        const char* serverOrder;
    } cases[] = {
        {"Select * From Item Order By Name", "Name, ID_Item"},
        {"Select * From Item Order By Note Desc, Grp", "Note DESC, Grp, ID_Item"},
        {"Select * From Item Order By Grp * 2 + 1, ID_Item", "Grp * 2 + 1, ID_Item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const QList<qint64> order =
            keys(t.column(QString("SELECT ID_Item FROM Item ORDER BY ") + c.serverOrder));
        const QVariantList groups = t.column(QString("SELECT Grp FROM Item ORDER BY ") + c.serverOrder);
        const QVariantList names = t.column(QString("SELECT Name FROM Item ORDER BY ") + c.serverOrder);
        Dataset ds(nullptr, &t.conn);
        ds.setSql(c.sql);
        ds.open();
        for (const int from : {700, 3, n - 2}) {
            for (const bool forward : {true, false}) {
                SCOPED_TRACE(std::to_string(from) + (forward ? " forward" : " back"));
                int expected = -1;
                for (int p = from + (forward ? 1 : -1); p >= 0 && p < n && expected < 0;
                     p += forward ? 1 : -1)
                    if (groups[p].toInt() == 5)
                        expected = p;
                ASSERT_TRUE(ds.locate("ID_Item", order[from]));
                EXPECT_EQ(ds.locateNext("Grp", 5, forward), expected >= 0);
                const int at = expected >= 0 ? expected : from;
                EXPECT_EQ(key(ds), order[at]);
                EXPECT_EQ(ds.recNo(), at + 1);
                // A match far beyond the rows next to the current one (names
                // are all different).
                const int far = from + (forward ? 400 : -400);
                if (far < 0 || far >= n)
                    continue;
                ASSERT_TRUE(ds.locate("ID_Item", order[from]));
                EXPECT_TRUE(ds.locateNext("Name", names[far], forward));
                EXPECT_EQ(key(ds), order[far]);
                EXPECT_EQ(ds.recNo(), far + 1);
            }
        }
    }
}
