// Orders served by an index whose first column holds long runs of equal
// values (a mark, a kind): a far record lands on its place, the pages on
// either side of it follow in the server's order across the runs and the
// NULLs, and on SQLite reaching a record deep in a run costs no more in a
// long list than in a short one.
#include "platform/dataset/Dataset.h"
#include "platform/sql/SqlDialect.h"
#include "testsupport/InsertRows.h"
#include "testsupport/TestDb.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace {

// Tie: Mark is 'ю' in most rows, NULL in every third and 'а' in every
// eleventh; Grp takes five values; Name repeats and is NULL in every
// thirteenth row. Each sort column leads an index.
void tieTable(TestDb& t) {
    const QString id = t.isPg() ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    t.exec("CREATE TABLE Tie (ID_Tie " + id + ", Mark " + t.d().columnType(SqlType::VarChar, 1) + ", Grp " +
           t.d().columnType(SqlType::Int, 0) + " NOT NULL, Name " + t.d().columnType(SqlType::VarChar, 20) +
           ")");
    t.exec("CREATE INDEX SE_Tie_Mark ON Tie (Mark)");
    t.exec("CREATE INDEX SE_Tie_Grp ON Tie (Grp)");
    t.exec("CREATE INDEX SE_Tie_Name ON Tie (Name, Grp)");
}

void fill(TestDb& t, int rows, int from = 1) {
    QList<QVariantList> values;
    const QVariant none(QMetaType(QMetaType::QString));
    for (int i = from; i < from + rows; ++i)
        values << QVariantList{
            i % 11 == 0  ? QVariant(QStringLiteral("а"))
            : i % 3 == 0 ? none
                         : QVariant(QStringLiteral("ю")),
            i % 5, i % 13 == 0 ? none : QVariant(QStringLiteral("n%1").arg(i % 40, 2, 10, QChar('0')))};
    QSqlDatabase db = t.db();
    db.transaction();
    insertRows(t.conn, "Tie", {"Mark", "Grp", "Name"}, values);
    db.commit();
}

qint64 key(Dataset& ds) {
    return ds.fieldByName("ID_Tie").AsLargeInt();
}

sqlite3* sqliteOf(const QSqlDatabase& db) {
    const QVariant h = db.driver()->handle();
    return qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(h.constData()) : nullptr;
}

int countTick(void* ticks) {
    ++*static_cast<quint64*>(ticks);
    return 0;
}

} // namespace

VLM_BOTH_BACKENDS_WITH(DatasetTies, PagesFollowTheOrderAcrossRunsOfEqualValues, tieTable) {
    const int n = 1500;
    fill(t, n);
    struct Case {
        const char* index;
        const char* serverOrder;
    };
    const Case cases[] = {
        {"Mark", "Mark, ID_Tie"},
        {"Mark DESC", "Mark DESC, ID_Tie"},
        {"Grp;Name", "Grp, Name, ID_Tie"},
        {"Grp DESC;Name DESC", "Grp DESC, Name DESC, ID_Tie"},
        {"Name;Grp DESC", "Name, Grp DESC, ID_Tie"},
        {"Mark;Grp", "Mark, Grp, ID_Tie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        QList<qint64> order;
        for (const QVariant& v : t.column(QString("SELECT ID_Tie FROM Tie ORDER BY ") + c.serverOrder))
            order << v.toLongLong();
        ASSERT_EQ(order.size(), n);
        Dataset ds(nullptr, &t.conn);
        ds.setTableName("Tie");
        ds.setIndexFieldNames(c.index);
        ds.open();
        // Ends, the middle, and rows on either side of where a run ends.
        QList<int> places{n - 1, 0, n / 2, 7, n - 3};
        for (int i = 1; i < n && places.size() < 9; ++i)
            if (t.value("SELECT Mark FROM Tie WHERE ID_Tie = ?", {order[i]}) !=
                t.value("SELECT Mark FROM Tie WHERE ID_Tie = ?", {order[i - 1]}))
                places << i - 1 << i;
        for (int pos : places) {
            SCOPED_TRACE(pos);
            ASSERT_TRUE(ds.locate("ID_Tie", order[pos]));
            EXPECT_EQ(key(ds), order[pos]);
            EXPECT_EQ(ds.recNo(), pos + 1);
        }
        // From the middle: 400 rows back, then on to the end and back to the first.
        ASSERT_TRUE(ds.locate("ID_Tie", order[n / 2]));
        int pos = n / 2;
        for (int i = 0; i < 400; ++i) {
            ds.prior();
            --pos;
            ASSERT_EQ(key(ds), order[pos]) << "back at " << pos;
        }
        for (ds.next(), ++pos; !ds.eof(); ds.next(), ++pos)
            ASSERT_EQ(key(ds), order[pos]) << "on at " << pos;
        EXPECT_EQ(pos, n);
        for (pos = n - 1; !ds.bof(); ds.prior(), --pos)
            ASSERT_EQ(key(ds), order[pos]) << "back at " << pos;
        EXPECT_EQ(pos, -1);
        EXPECT_EQ(ds.recordCount(), n);
    }
}

// The work SQLite does (its virtual machine's steps) to land on a record in
// the middle of the marked rows and read the pages around it: as much in a
// list of 30,000 as in one of 3,000, since the row number after the mark is
// sought, not walked to.
TEST(DbDatasetTies, ARecordDeepInARunCostsAsMuchInALongListAsInAShortOne) {
    auto t = TestDb::open(DbKind::SQLite, tieTable);
    sqlite3* h = sqliteOf(t->db());
    ASSERT_NE(h, nullptr);
    std::vector<quint64> costs;
    int rows = 0;
    for (int size : {3000, 30000}) {
        fill(*t, size - rows, rows + 1);
        rows = size;
        t->exec("ANALYZE");
        for (const char* index : {"Mark", "Mark DESC", "Grp"}) {
            SCOPED_TRACE(index);
            Dataset ds(nullptr, &t->conn);
            ds.setTableName("Tie");
            ds.setIndexFieldNames(index);
            ds.open();
            // The marked row standing in the middle of the list by key.
            const qint64 middle =
                t->value("SELECT MIN(ID_Tie) FROM Tie WHERE Mark = 'ю' AND Grp = 1 AND ID_Tie >= ?",
                         {size / 2})
                    .toLongLong();
            quint64 ticks = 0;
            sqlite3_progress_handler(h, 100, countTick, &ticks);
            const bool found = ds.locate("ID_Tie", middle);
            sqlite3_progress_handler(h, 0, nullptr, nullptr);
            ASSERT_TRUE(found);
            EXPECT_EQ(key(ds), middle);
            costs.push_back(ticks);
        }
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_LE(costs[i + 3], costs[i] * 3 / 2 + 20)
            << "order " << i << ": " << costs[i] << " then " << costs[i + 3];
}
