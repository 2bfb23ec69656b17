// Posts and deletes with their handlers as one transaction; rows another
// workstation deleted; lookups that fail.
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatementCounter.h"
#include "platform/sql/Transaction.h"
#include "testsupport/InsertRows.h"
#include "testsupport/TestDb.h"

#include <algorithm>
#include <set>

namespace {

const char* const kRowGone = "Запись не найдена: её удалил или изменил другой пользователь";

// Item rows and a log of rows written for them by handlers.
void schema(TestDb& t) {
    const QString id = t.isPg() ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    t.exec("CREATE TABLE Item (ID_Item " + id + ", Grp " + t.d().columnType(SqlType::Int, 0) +
           " NOT NULL, Name " + t.d().columnType(SqlType::VarChar, 30) + ")");
    t.exec("CREATE TABLE ItemLog (ID_Log " + id + ", ID_Item " + t.d().columnType(SqlType::Int, 0) +
           ", Text " + t.d().columnType(SqlType::VarChar, 30) + ")");
    for (int i = 1; i <= 5; ++i)
        t.exec("INSERT INTO Item (Grp, Name) VALUES (?, ?)", {i, QString("item %1").arg(i)});
    t.exec("INSERT INTO ItemLog (ID_Item, Text) VALUES (1, 'a'), (1, 'b'), (2, 'c')");
}

struct Tables {
    explicit Tables(TestDb& t) : t(t), items(t.snapshot("Item")), logs(t.snapshot("ItemLog")) {}
    bool unchanged() const { return t.snapshot("Item") == items && t.snapshot("ItemLog") == logs; }
    TestDb& t;
    QStringList items, logs;
};

void table(Dataset& ds, TestDb& t, const char* name) {
    ds.setConnection(&t.conn);
    ds.setObjectName(QString("Tb") + name);
    ds.setTableName(name);
    ds.open();
}

// A handler's row: written through a dataset of its own, so a savepoint
// inside the post.
void logRow(Dataset& log, qint64 item, const QString& text) {
    log.append();
    log.fieldByName("ID_Item").setAsLargeInt(item);
    log.fieldByName("Text").setAsString(text);
    log.post();
}

std::string refusal(const std::function<void()>& step) {
    try {
        step();
    } catch (const VlmError& e) {
        return e.message().toStdString();
    }
    return "accepted";
}

} // namespace

// A post refused after its BeforePost handler wrote a row (by AfterPost, or
// by the server half-way) writes nothing at all: the record stays in edit or
// insert with the user's values, and the handler's dataset no longer shows
// its row. Posted again without the refusal, both rows are written.
VLM_BOTH_BACKENDS_WITH(DatasetWrites, ARefusedPostWritesNothingAndKeepsTheValues, schema) {
    struct Case {
        const char* name;
        bool inserting;
        bool serverRefuses; // else AfterPost throws
    };
    for (const Case c : {Case{"edit, AfterPost", false, false}, Case{"insert, AfterPost", true, false},
                         Case{"edit, server", false, true}, Case{"insert, server", true, true}}) {
        SCOPED_TRACE(c.name);
        Dataset items, log;
        table(items, t, "Item");
        table(log, t, "ItemLog");
        const int logRows = log.recordCount();
        items.BeforePost = [&](Dataset& d) {
            logRow(log, d.fieldByName("ID_Item").IsNull() ? 0 : d.fieldByName("ID_Item").AsLargeInt(),
                   "posted");
        };
        bool refuse = true;
        if (!c.serverRefuses)
            items.AfterPost = [&](Dataset&) {
                if (refuse)
                    throw VlmError("Отказано");
            };
        else
            t.failOn("Item", c.inserting ? "INSERT" : "UPDATE");
        const Tables before(t);
        if (c.inserting) {
            items.append();
            items.fieldByName("Grp").setAsInteger(99);
        } else {
            items.setRecNo(3);
            items.edit();
        }
        items.fieldByName("Name").setAsString("змінено");

        const std::string why = refusal([&] { items.post(); });
        EXPECT_NE(why, "accepted");
        if (c.serverRefuses) {
            EXPECT_NE(why.find("injected failure"), std::string::npos) << why;
        }
        EXPECT_TRUE(before.unchanged());
        EXPECT_EQ(items.state(), c.inserting ? Dataset::State::Insert : Dataset::State::Edit);
        EXPECT_EQ(items.fieldByName("Name").AsString(), "змінено");
        EXPECT_EQ(items.recNo(), c.inserting ? 6 : 3);
        if (c.inserting) {
            EXPECT_TRUE(items.fieldByName("ID_Item").IsNull()) << "no key from an undone insert";
        }
        EXPECT_EQ(log.recordCount(), logRows) << "the handler's row is not shown";
        EXPECT_FALSE(Transaction::active(t.db()));

        refuse = false;
        if (c.serverRefuses)
            t.stopFailing("Item", c.inserting ? "INSERT" : "UPDATE");
        items.post();
        EXPECT_EQ(items.state(), Dataset::State::Browse);
        EXPECT_EQ(t.count("Item", "Name = 'змінено'"), 1);
        EXPECT_EQ(t.count("ItemLog", "Text = 'posted'"), 1);
        t.exec("DELETE FROM ItemLog WHERE Text = 'posted'");
        t.exec(c.inserting ? "DELETE FROM Item WHERE Grp = 99"
                           : "UPDATE Item SET Name = 'item 3' WHERE ID_Item = 3");
    }
}

// The dataset commits the post itself: handlers that replace one another
// (none of them committing) cannot leave the rows uncommitted.
VLM_BOTH_BACKENDS_WITH(DatasetWrites, APostIsCommittedWhateverTheHandlers, schema) {
    Dataset items, log;
    table(items, t, "Item");
    table(log, t, "ItemLog");
    items.BeforePost = [&](Dataset& d) { logRow(log, d.fieldByName("ID_Item").AsLargeInt(), "first"); };
    items.AfterPost = [](Dataset&) {};
    items.edit();
    items.fieldByName("Name").setAsString("збережено");
    items.post();
    EXPECT_FALSE(Transaction::active(t.db()));
    auto other = t.another();
    EXPECT_EQ(TestDb::runAll(*other, "SELECT Name FROM Item WHERE ID_Item = 1").value(0).toString(),
              "збережено");
    EXPECT_EQ(TestDb::runAll(*other, "SELECT COUNT(*) FROM ItemLog WHERE Text = 'first'").value(0).toInt(),
              1);

    // Inside the caller's transaction the post is a savepoint of it.
    {
        Transaction outer(t.db());
        items.edit();
        items.fieldByName("Name").setAsString("відкладено");
        items.post();
        EXPECT_TRUE(Transaction::active(t.db()));
        outer.rollback();
    }
    EXPECT_EQ(t.value("SELECT Name FROM Item WHERE ID_Item = 1").toString(), "збережено");
}

// A delete whose BeforeDelete deletes the detail rows one by one, the
// second refused by the server: the item and both rows stay, and both
// datasets show them as before.
VLM_BOTH_BACKENDS_WITH(DatasetWrites, ACascadeRefusedHalfWayDeletesNothing, schema) {
    Dataset items, log;
    table(items, t, "Item");
    log.setConnection(&t.conn);
    log.setTableName("ItemLog");
    log.setMaster(&items, "ID_Item", "ID_Item");
    log.open();
    ASSERT_EQ(log.recordCount(), 2);
    items.BeforeDelete = [&](Dataset&) {
        while (!log.isEmpty()) {
            log.first();
            log.deleteRecord();
        }
    };
    const qint64 second = t.value("SELECT MAX(ID_Log) FROM ItemLog WHERE ID_Item = 1").toLongLong();
    t.failOn("ItemLog", "DELETE", QString("OLD.ID_Log = %1").arg(second));
    const Tables before(t);
    const std::string why = refusal([&] { items.deleteRecord(); });
    EXPECT_NE(why.find("injected failure"), std::string::npos) << why;
    EXPECT_TRUE(before.unchanged());
    EXPECT_EQ(items.recordCount(), 5);
    EXPECT_EQ(items.fieldByName("ID_Item").AsInteger(), 1);
    EXPECT_EQ(log.recordCount(), 2) << "the detail shows both rows again";
    EXPECT_FALSE(Transaction::active(t.db()));

    t.stopFailing("ItemLog", "DELETE");
    items.deleteRecord();
    EXPECT_EQ(t.count("Item", "ID_Item = 1"), 0);
    EXPECT_EQ(t.count("ItemLog", "ID_Item = 1"), 0);
    EXPECT_EQ(items.fieldByName("ID_Item").AsInteger(), 2);
}

// An edit or a delete of a row another workstation deleted: the message,
// nothing written, the record as it was (in edit with its values, or still
// shown).
VLM_BOTH_BACKENDS_WITH(DatasetWrites, ARowDeletedElsewhereIsReported, schema) {
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "delete" : "edit");
        Dataset items;
        table(items, t, "Item");
        auto other = t.another();
        TestDb::runAll(*other, "DELETE FROM Item WHERE ID_Item = 2");
        const Tables before(t);
        items.setRecNo(2);
        if (deleting) {
            EXPECT_EQ(refusal([&] { items.deleteRecord(); }), kRowGone);
            EXPECT_EQ(items.state(), Dataset::State::Browse);
        } else {
            items.edit();
            items.fieldByName("Name").setAsString("нове");
            EXPECT_EQ(refusal([&] { items.post(); }), kRowGone);
            EXPECT_EQ(items.state(), Dataset::State::Edit);
            EXPECT_EQ(items.fieldByName("Name").AsString(), "нове");
            items.cancel();
        }
        EXPECT_TRUE(before.unchanged());
        EXPECT_EQ(items.recordCount(), 5) << "the row stays shown until the list is read again";
        EXPECT_EQ(items.fieldByName("ID_Item").AsInteger(), 2);
        TestDb::runAll(*other, "INSERT INTO Item (ID_Item, Grp, Name) VALUES (2, 2, 'item 2')");
    }
}

// Posts and deletes one after another, of the same shape or another (the
// fields a new row gives, the field an edit changes), each write only its
// own values; a refused one leaves the next to go through; a trigger or a
// column the table gains between two posts holds from the next one on, and
// so does a connection closed and opened again.
VLM_BOTH_BACKENDS_WITH(DatasetWrites, WritesInARowKeepToTheirOwnValues, schema) {
    Dataset items;
    table(items, t, "Item");
    enum Kind { Add, Edit, Delete, DeletedElsewhere, Fail, StopFailing, AddColumn, Reopen };
    struct Step {
        Kind kind;
        int grp;          // Add: the new row's; Edit, Delete: the row's (its Grp); Fail: the refused Grp
        const char* name; // Add, Edit: nullptr leaves Name untouched
        int newGrp;       // Edit: 0 leaves Grp untouched
        const char* refused;
    };
    const Step steps[] = {
        {Add, 10, "a", 0, nullptr},        {Add, 11, "b", 0, nullptr},
        {Add, 12, nullptr, 0, nullptr},    {Add, 13, "c", 0, nullptr},
        {Edit, 1, "x", 0, nullptr},        {Edit, 2, "y", 0, nullptr},
        {Edit, 3, nullptr, 30, nullptr},   {Edit, 10, "a2", 0, nullptr},
        {Fail, 99, nullptr, 0, nullptr},   {Add, 99, "z", 0, "injected failure"},
        {Add, 14, "d", 0, nullptr},        {StopFailing, 0, nullptr, 0, nullptr},
        {Add, 99, "z", 0, nullptr},        {AddColumn, 0, nullptr, 0, nullptr},
        {Add, 15, "e", 0, nullptr},        {Reopen, 0, nullptr, 0, nullptr},
        {Edit, 15, "e2", 0, nullptr},      {Add, 16, "f", 0, nullptr},
        {Edit, 11, nullptr, 21, nullptr},  {Delete, 4, nullptr, 0, nullptr},
        {Delete, 5, nullptr, 0, nullptr},  {DeletedElsewhere, 12, nullptr, 0, kRowGone},
        {Delete, 13, nullptr, 0, nullptr},
    };
    auto other = t.another();
    for (const Step& s : steps) {
        SCOPED_TRACE(QString("step %1 of Grp %2").arg(int(s.kind)).arg(s.grp).toStdString());
        std::string why = "accepted";
        switch (s.kind) {
        case Add:
            items.append();
            items.fieldByName("Grp").setAsInteger(s.grp);
            if (s.name)
                items.fieldByName("Name").setAsString(s.name);
            why = refusal([&] { items.post(); });
            if (s.refused)
                items.cancel();
            else
                EXPECT_EQ(items.fieldByName("Name").AsString(), s.name ? s.name : "")
                    << "the values the server returned";
            break;
        case Edit:
            if (!items.locate("Grp", s.grp))
                break;
            items.edit();
            if (s.name)
                items.fieldByName("Name").setAsString(s.name);
            if (s.newGrp)
                items.fieldByName("Grp").setAsInteger(s.newGrp);
            why = refusal([&] { items.post(); });
            break;
        case DeletedElsewhere:
            TestDb::runAll(*other, "DELETE FROM Item WHERE Grp = ?", {s.grp});
            [[fallthrough]];
        case Delete:
            ASSERT_TRUE(items.locate("Grp", s.grp));
            why = refusal([&] { items.deleteRecord(); });
            break;
        case Fail:
            t.failOn("Item", "INSERT", QString("NEW.Grp = %1").arg(s.grp));
            break;
        case StopFailing:
            t.stopFailing("Item", "INSERT");
            break;
        case Reopen: {
            QSqlDatabase db = t.db();
            db.close();
            ASSERT_TRUE(db.open());
            break;
        }
        case AddColumn:
            t.exec("ALTER TABLE Item ADD Extra " + t.d().columnType(SqlType::Int, 0) + " DEFAULT 7");
            break;
        }
        if (s.refused)
            EXPECT_NE(why.find(s.refused), std::string::npos) << why;
        else
            EXPECT_EQ(why, "accepted");
    }
    QStringList rows;
    for (const QVariant& row : TestDb::runAll(
             *other, "SELECT Grp || '|' || COALESCE(Name, '') || '|' || Extra FROM Item ORDER BY Grp"))
        rows << row.toString();
    EXPECT_EQ(rows.join(' ').toStdString(),
              "1|x|7 2|y|7 10|a2|7 14|d|7 15|e2|7 16|f|7 21|b|7 30|item 3|7 99|z|7");
}

// On SQLite every post counts its statements, the ones run again as well:
// a series of rows of one shape counts alike for each.
TEST(DatasetWritesCounted, ARepeatedPostCountsAsTheFirst) {
    auto t = TestDb::sqlite();
    schema(*t);
    Dataset items;
    table(items, *t, "Item");
    ASSERT_TRUE(SqlStatementCounter::start(t->db()));
    std::vector<quint64> counts;
    {
        Transaction tx(t->db());
        for (int i = 0; i < 4; ++i) {
            const quint64 before = SqlStatementCounter::count(t->db());
            items.append();
            items.fieldByName("Grp").setAsInteger(20 + i);
            items.post();
            counts.push_back(SqlStatementCounter::count(t->db()) - before);
        }
        tx.commit();
    }
    SqlStatementCounter::stop(t->db());
    EXPECT_EQ(t->count("Item", "Grp >= 20"), 4);
    EXPECT_GE(counts[0], 1u);
    EXPECT_EQ(std::count(counts.begin(), counts.end(), counts[0]), 4) << counts[0] << " " << counts[3];
}

// A lookup field is empty for a key that has no row; a failing read of the
// looked-up rows reaches the caller instead of an empty cell.
VLM_BOTH_BACKENDS_WITH(DatasetWrites, ALookupShowsEmptyForNoRowAndFailsOnAnError, schema) {
    QSqlDatabase db = t.db();
    db.transaction();
    QList<QVariantList> rows;
    for (int i = 0; i < 600; ++i)
        rows << QVariantList{i, QStringLiteral("more")};
    insertRows(t.conn, "ItemLog", {"ID_Item", "Text"}, rows);
    db.commit();
    // Item 4 looks up a row beyond the first page, item 900 a row that is not there.
    t.exec("UPDATE Item SET ID_Item = 500 WHERE ID_Item = 4");
    t.exec("UPDATE Item SET ID_Item = 900 WHERE ID_Item = 5");
    Dataset log(nullptr, &t.conn);
    log.setTableName("ItemLog");
    Dataset items(nullptr, &t.conn);
    items.setTableName("Item");
    items.addLookupField("LogText", FieldType::String, 30, "ID_Item", &log, "ID_Log", "Text");
    log.open();
    ASSERT_LT(log.bufferedCount(), log.recordCount()) << "the looked-up list is read in pages";
    items.open();
    EXPECT_EQ(items.fieldByName("LogText").AsString(), "a");
    items.setRecNo(4);
    EXPECT_EQ(items.fieldByName("LogText").AsString(), "more");
    items.last();
    EXPECT_TRUE(items.fieldByName("LogText").IsNull());
    t.exec("DROP TABLE ItemLog");
    items.close();
    EXPECT_NE(refusal([&] { items.open(); }), "accepted");
}

namespace {
// A row of every kind of column: a text cut to its width, numbers, a
// number SQLite keeps as an integer, a flag, a date, a time with
// milliseconds the server stores to the second (SQLite), a column of a
// type of its own (SQLite turns "0012" into 12), one with a default.
void typesSchema(TestDb& t) {
    const bool pg = t.isPg();
    t.exec(QString("CREATE TABLE Sample (ID_Sample %1, Code varchar(5), Note text, Qty integer, Big bigint, "
                   "Price %2, Rate numeric(10,2), Flag %3, Day date, Stamp %4, Data %5, Shape %6, "
                   "Kind integer DEFAULT 7)")
               .arg(pg ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT",
                    pg ? "double precision" : "float", pg ? "boolean" : "bit", pg ? "timestamp" : "datetime",
                    pg ? "bytea" : "blob", pg ? "text" : "geom"));
}
} // namespace

// A posted row holds the values reading it again gives, their types
// included: rows of one shape posted one after another (the statement run
// again), a row leaving a column to its default, edits of one field and of
// another.
VLM_BOTH_BACKENDS_WITH(DatasetWrites, APostedRowHoldsWhatReadingItAgainGives, typesSchema) {
    Dataset ds(nullptr, &t.conn);
    ds.setTableName("Sample");
    ds.open();
    const auto fill = [&](int i, bool kind) {
        ds.fieldByName("Code").setAsString(QString("abcdefgh").mid(i));
        ds.fieldByName("Note").setAsString(QString("примітка %1").arg(i));
        ds.fieldByName("Qty").setAsInteger(i);
        ds.fieldByName("Big").setAsLargeInt(5000000000LL + i);
        ds.fieldByName("Price").setAsFloat(2.5 * i);
        ds.fieldByName("Rate").setAsFloat(i % 2 ? 1.234 : 5.0);
        ds.fieldByName("Flag").setAsBoolean(i % 2);
        ds.fieldByName("Day").setAsDateTime(QDateTime(QDate(2024, 2, 28 + i % 2), QTime(0, 0)));
        ds.fieldByName("Stamp").setAsDateTime(QDateTime(QDate(2024, 1, 2), QTime(9, 5, 7, 250 + i)));
        ds.fieldByName("Data").setValue(QByteArray("\0\1bytes", 7));
        ds.fieldByName("Shape").setAsString("0012");
        if (kind)
            ds.fieldByName("Kind").setAsInteger(i);
    };
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        const QVariant key = ds.fieldByName("ID_Sample").Value();
        ASSERT_FALSE(key.isNull());
        Dataset again(nullptr, &t.conn);
        again.setSql("Select * From Sample Where ID_Sample = :id");
        again.setParam("id", key);
        again.open();
        ASSERT_FALSE(again.isEmpty());
        for (int i = 0; i < again.fieldCount(); ++i) {
            const DatasetField& f = again.field(i);
            SCOPED_TRACE(f.name().toStdString());
            const QVariant held = ds.fieldByName(f.name()).Value();
            EXPECT_STREQ(held.typeName(), f.Value().typeName());
            EXPECT_EQ(held, f.Value());
        }
    };
    QVariantList keys;
    for (int i = 1; i <= 4; ++i) {
        ds.append();
        fill(i, i != 3);
        ds.post();
        check(i == 3 ? "insert, default" : "insert");
        keys << ds.fieldByName("ID_Sample").Value();
    }
    EXPECT_EQ(ds.fieldByName("Kind").AsInteger(), 4);
    ASSERT_TRUE(ds.locate("ID_Sample", keys[2]));
    EXPECT_EQ(ds.fieldByName("Kind").AsInteger(), 7);
    EXPECT_EQ(std::set<qlonglong>(
                  {keys[0].toLongLong(), keys[1].toLongLong(), keys[2].toLongLong(), keys[3].toLongLong()})
                  .size(),
              4u);
    for (const char* name : {"Stamp", "Stamp", "Rate", "Shape"}) {
        ds.edit();
        if (QString(name) == "Stamp")
            ds.fieldByName(name).setAsDateTime(ds.fieldByName(name).AsDateTime().addMSecs(1500));
        else
            ds.fieldByName(name).setAsString(QString(name) == "Rate" ? "9.876" : "007");
        ds.post();
        check(name);
    }
    EXPECT_EQ(t.count("Sample"), 4);
}
