// Sequences of dataset operations with the rows and events they must give,
// on SQLite and on PostgreSQL alike.
#include "DatasetTestDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetInternal.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetRegistry.h"
#include "platform/sql/SqlStatementCounter.h"
#include "testsupport/InsertRows.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QScopeGuard>
#include <QStringList>

#include <cmath>
#include <ctime>

namespace {

// Writes down the names of a dataset's events in the order they come. Since take() empties the
// list, each expectation covers just what happened after the previous take().
struct EventLog {
    QStringList events;

    void attach(Dataset& ds) {
        // Builds one handler for each name. Assigning it replaces the handler an event had, so a
        // test that wants its own must set it after attach(). OnCalcFields and OnPostError are not
        // recorded.
        auto add = [this](const char* name) {
            return [this, name](Dataset&) { events << QString::fromLatin1(name); };
        };
        ds.BeforeOpen = add("BeforeOpen");
        ds.AfterOpen = add("AfterOpen");
        ds.BeforeClose = add("BeforeClose");
        ds.AfterClose = add("AfterClose");
        ds.BeforeInsert = add("BeforeInsert");
        ds.AfterInsert = add("AfterInsert");
        ds.OnNewRecord = add("OnNewRecord");
        ds.BeforeEdit = add("BeforeEdit");
        ds.AfterEdit = add("AfterEdit");
        ds.BeforePost = add("BeforePost");
        ds.AfterPost = add("AfterPost");
        ds.BeforeCancel = add("BeforeCancel");
        ds.AfterCancel = add("AfterCancel");
        ds.BeforeDelete = add("BeforeDelete");
        ds.AfterDelete = add("AfterDelete");
        ds.BeforeScroll = add("BeforeScroll");
        ds.AfterScroll = add("AfterScroll");
        ds.BeforeRefresh = add("BeforeRefresh");
        ds.AfterRefresh = add("AfterRefresh");
    }

    QStringList take() {
        QStringList e = events;
        events.clear();
        return e;
    }
};

// Event names are plain ASCII, so Latin-1 is enough; Cyrillic text would not come through this
// helper.
QStringList L(std::initializer_list<const char*> items) {
    QStringList r;
    for (const char* i : items)
        r << QString::fromLatin1(i);
    return r;
}

// Joins one field of every record the dataset lets through, in its order, and returns to the
// record it started from. The walk is real navigation: it posts a pending change and fires scroll
// events, so a test with a log has to empty it afterwards.
QString names(Dataset& ds, const QString& field = "Name") {
    QStringList r;
    const auto bm = ds.bookmark();
    for (ds.first(); !ds.eof(); ds.next())
        r << ds.fieldByName(field).AsString();
    // Without a record to return to, as in an empty dataset, the cursor is left where the walk
    // ended.
    if (ds.bookmarkValid(bm))
        ds.gotoBookmark(bm);
    return r.join(',');
}

class DatasetConformance : public DatasetDb {
protected:
    void SetUp() override {
        DatasetDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Keys 1 to 4 follow this order and are used as literals in the tests. The fourth person
        // has a null Town, which the null cases of locate and filter depend on.
        addPersons({{"Іваненко", "Київ", 12.5, 1},
                    {"Петренко", "Львів", 3.25, 2},
                    {"Шевчук", "Київ", 100, 2},
                    {"Їжакевич", QString(), 0, 3}});
    }

    // Sets the dataset up over the whole table but leaves it closed, so that a test can add
    // fields, an order or a filter before opening.
    void person(Dataset& ds) {
        ds.setConnection(&conn());
        ds.setObjectName("TbPerson");
        ds.setTableName("Person");
    }

    // The persons with their documents following later, and a document on
    // the current document row; `reads` counts the documents' re-reads.
    struct FollowingDocs {
        // Members are destroyed in reverse order, so the document goes before its detail and the
        // detail before its master.
        Dataset master;
        Dataset detail;
        Dataset doc;
        int reads = 0;
    };
    void followingDocs(FollowingDocs& f) {
        // Person 1 has two documents, person 2 none and person 3 one, so the number of rows shown
        // tells which person a detail stands on.
        exec("INSERT INTO Doc (ID_Person, Title, Total) VALUES (1, 'Акт', 10), (1, 'Витяг', 20), (3, "
             "'Договір', 5)");
        person(f.master);
        f.master.setDetailsFollowLater(true);
        f.detail.setConnection(&conn());
        f.detail.setTableName("Doc");
        f.detail.setIndexFieldNames("ID_Person;Title");
        f.detail.setMaster(&f.master, "ID_Person", "ID_Person");
        f.doc.setConnection(&conn());
        // The parameter takes its name from a field of the detail, so this query follows the
        // detail's current row, two links away from the master.
        f.doc.setSql("Select * From Doc Where ID_Doc = :ID_Doc");
        f.doc.setMasterSource(&f.detail);
        f.detail.open();
        f.doc.open();
        // The master is opened last, so its open is what brings the first person's rows to the two
        // datasets waiting for it.
        f.master.open();
        // Connected after the opens, so reads starts at 0 and counts only what the test itself
        // causes.
        QObject::connect(&f.detail, &Dataset::resetDone, [&f] { ++f.reads; });
    }
};

// Takes one dataset through its whole life and compares the event list after each operation. The
// log is emptied at every step, so an extra event shows up where it happens.
TEST_P(DatasetConformance, EventOrderOfInsertEditPostDeleteAndCancel) {
    Dataset ds;
    person(ds);
    EventLog log;
    log.attach(ds);
    ds.open();
    EXPECT_EQ(log.take(), L({"BeforeOpen", "AfterOpen", "AfterScroll"}));
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());

    // This replaces the handler the log had attached, so it records the event's name itself.
    ds.OnNewRecord = [&](Dataset& d) {
        log.events << "OnNewRecord";
        d.fieldByName("Kind").setAsInteger(9);
    };
    ds.append();
    EXPECT_EQ(log.take(), L({"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    EXPECT_FALSE(ds.modified()) << "defaults of a new record do not count as a change";
    // An appended record stands after the four stored ones and has its number before it is posted.
    EXPECT_EQ(ds.recNo(), 5);
    ds.fieldByName("Name").setAsString("Коваль");
    ds.post();
    EXPECT_EQ(log.take(), L({"BeforePost", "AfterPost"}));
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    const int newId = ds.fieldByName("ID_Person").AsInteger();
    EXPECT_EQ(newId, 5) << "the key the database assigned is read back";
    EXPECT_EQ(scalar("SELECT Name FROM Person WHERE ID_Person = 5").toString(), "Коваль");
    EXPECT_EQ(scalar("SELECT Kind FROM Person WHERE ID_Person = 5").toInt(), 9);

    ds.edit();
    EXPECT_EQ(log.take(), L({"BeforeEdit", "AfterEdit"}));
    ds.fieldByName("Town").setAsString("Рівне");
    // The new person was posted without a town, so the old value is null even while the field
    // holds "Рівне".
    EXPECT_EQ(ds.fieldByName("Town").OldValue(), QVariant());
    ds.cancel();
    EXPECT_EQ(log.take(), L({"BeforeCancel", "AfterCancel"}));
    EXPECT_TRUE(ds.fieldByName("Town").IsNull());
    EXPECT_TRUE(scalar("SELECT Town FROM Person WHERE ID_Person = 5").isNull());

    // An insert cancelled returns to the record that was current.
    ds.first();
    ds.next();
    log.take();
    ds.insert();
    // insert() puts the new record in front of the current one: it takes number 2, and Петренко is
    // current again after the cancel.
    EXPECT_EQ(ds.recNo(), 2);
    ds.fieldByName("Name").setAsString("Нікому");
    ds.cancel();
    EXPECT_EQ(log.take(), L({"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                             "BeforeCancel", "AfterCancel"}));
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "Петренко");
    EXPECT_EQ(count("Person"), 5);

    ds.deleteRecord();
    // BeforeScroll comes inside the delete, after BeforeDelete, because removing the row moves the
    // cursor to another one.
    EXPECT_EQ(log.take(), L({"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "Шевчук") << "the next record becomes current";
    EXPECT_EQ(count("Person"), 4);
    EXPECT_EQ(names(ds), "Іваненко,Шевчук,Їжакевич,Коваль");

    // Deleting the last record leaves the cursor on the new last one.
    ds.last();
    ds.deleteRecord();
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "Їжакевич");
    log.take();
    ds.close();
    EXPECT_EQ(log.take(), L({"BeforeClose", "AfterClose"}));
}

// Records deleted one after another at the top, in the middle and at the
// bottom, filtered or not: each delete takes its own row only, the next row
// (at the bottom the one before) becomes current, and a model over the
// dataset follows every removal.
TEST_P(DatasetConformance, DeletesInARowAtTheTopMiddleAndBottomTakeTheirRowsOnly) {
    // Odd numbers get Київ and even ones no town. With the four persons of SetUp that makes 12
    // rows, six of which pass the filter.
    QList<std::tuple<QString, QString, double, int>> more;
    for (int i = 1; i <= 8; ++i)
        more.append({QStringLiteral("Р%1").arg(i), i % 2 ? QStringLiteral("Київ") : QString(), double(i), 5});
    addPersons(more);
    struct Pass {
        bool filtered;
        const char* before;
        std::vector<std::pair<const char*, const char*>> deletes; // deleted, then current
        const char* after;
        int inTable;
    };
    // The passes share one table, so their order matters: the first deletes 4 of 12 rows and
    // leaves 8, and the second starts from those 8 and deletes 5, leaving 3.
    const Pass passes[] = {
        {true,
         "Іваненко,Шевчук,Р1,Р3,Р5,Р7",
         {{"Іваненко", "Шевчук"}, {"Шевчук", "Р1"}, {"Р3", "Р5"}, {"Р7", "Р5"}},
         "Р1,Р5",
         8},
        {false,
         "Петренко,Їжакевич,Р1,Р2,Р4,Р5,Р6,Р8",
         {{"Петренко", "Їжакевич"}, {"Їжакевич", "Р1"}, {"Р2", "Р4"}, {"Р4", "Р5"}, {"Р8", "Р6"}},
         "Р1,Р5,Р6",
         3},
    };
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.filtered ? "filtered" : "all rows");
        Dataset ds;
        person(ds);
        if (p.filtered) {
            ds.setFilter("Town = 'Київ'");
            ds.setFiltered(true);
        }
        ds.open();
        DatasetModel model(&ds);
        ASSERT_EQ(names(ds), QString::fromUtf8(p.before));
        // Counts down by one for each delete, so a model that missed a removal, or took two rows
        // for one, fails at that step.
        int held = model.rowCount();
        for (const auto& [gone, next] : p.deletes) {
            ASSERT_TRUE(ds.locate("Name", QString::fromUtf8(gone))) << gone;
            // The last pair of each pass deletes the bottom row: after Р7 nothing follows under
            // the filter, so Р5 before it becomes current.
            ds.deleteRecord();
            EXPECT_EQ(ds.fieldByName("Name").AsString(), QString::fromUtf8(next)) << gone;
            EXPECT_EQ(model.rowCount(), --held) << gone;
        }
        EXPECT_EQ(names(ds), QString::fromUtf8(p.after));
        EXPECT_EQ(count("Person"), p.inTable);
    }
}

TEST_P(DatasetConformance, NavigationSetsEofAndBofTheWayLoopsExpect) {
    Dataset ds;
    person(ds);
    ds.open();
    QStringList seen;
    // eof turns true only when next() finds nothing after the last record, so the loop sees all
    // four records, the last included.
    while (!ds.eof()) {
        seen << ds.fieldByName("Name").AsString();
        ds.next();
    }
    EXPECT_EQ(seen.size(), 4);
    EXPECT_EQ(ds.recNo(), 4) << "eof stays on the last record";
    // last() sets eof at once, without a further next(); one step back clears it.
    ds.last();
    EXPECT_TRUE(ds.eof());
    ds.prior();
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.recNo(), 3);
    ds.first();
    EXPECT_TRUE(ds.bof());
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
    // moveBy returns the steps really made: from record 1 by 2 reaches record 3, and from there by
    // 10 makes one step to record 4 and sets eof.
    EXPECT_EQ(ds.moveBy(2), 2);
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "Шевчук");
    EXPECT_EQ(ds.moveBy(10), 1);
    EXPECT_TRUE(ds.eof());
    ds.setRecNo(2);
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "Петренко");
    EXPECT_EQ(ds.recordCount(), 4);

    Dataset empty;
    empty.setConnection(&conn());
    // No person has Kind 77, so the dataset is open without a record: bof and eof are both true,
    // recNo is 0 and fields read as null, while a delete has nothing to take and throws.
    empty.setSql("Select * From Person Where Kind = 77");
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_TRUE(empty.fieldByName("Name").IsNull());
    EXPECT_THROW(empty.deleteRecord(), VlmError);
}

TEST_P(DatasetConformance, MovingToAnotherRecordPostsTheChangedOne) {
    Dataset ds;
    person(ds);
    ds.open();
    EventLog log;
    log.attach(ds);
    ds.edit();
    ds.fieldByName("Town").setAsString("Одеса");
    ds.next();
    // The post is complete before BeforeScroll comes, so a refused post can still keep the cursor
    // where it is.
    EXPECT_EQ(log.take(),
              L({"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}));
    EXPECT_EQ(scalar("SELECT Town FROM Person WHERE ID_Person = 1").toString(), "Одеса");
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "Петренко");

    // A new record nobody touched is dropped, not written.
    ds.append();
    // Required fields are still empty here, yet the move does not throw: an untouched new record
    // is dropped before any check.
    ds.first();
    EXPECT_EQ(count("Person"), 4);
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "Іваненко");

    // Locate, refresh and filtering post first too.
    ds.edit();
    ds.fieldByName("Kind").setAsInteger(5);
    // Changing Kind started no move of its own; the search is what makes the dataset post the
    // record first.
    EXPECT_TRUE(ds.locate("Name", "Шевчук"));
    EXPECT_EQ(scalar("SELECT Kind FROM Person WHERE ID_Person = 1").toInt(), 5);
}

TEST_P(DatasetConformance, ARefusedPostLeavesTheRecordInEdit) {
    Dataset ds;
    person(ds);
    ds.open();
    EXPECT_TRUE(ds.fieldByName("Name").required()) << "NOT NULL columns are required";
    EXPECT_FALSE(ds.fieldByName("ID_Person").required()) << "the key the database assigns is not";
    // The message of a refused post uses this label in place of the column's name.
    ds.fieldByName("Name").setDisplayLabel("Прізвище");

    ds.append();
    ds.fieldByName("Town").setAsString("Суми");
    try {
        ds.post();
        FAIL() << "post accepted an empty required field";
    } catch (const VlmError& e) {
        EXPECT_EQ(e.message(), "Поле 'Прізвище' должно иметь значение");
    }
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    EXPECT_EQ(ds.fieldByName("Town").AsString(), "Суми");
    // Leaving the record is refused the same way, and the cursor stays.
    EXPECT_THROW(ds.first(), VlmError);
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    EXPECT_EQ(ds.recNo(), 5);
    ds.fieldByName("Name").setAsString("");
    EXPECT_THROW(ds.post(), VlmError) << "an empty text is empty too";
    ds.fieldByName("Name").setAsString("Бондар");
    ds.post();
    EXPECT_EQ(count("Person"), 5);

    // BeforePost throwing stops the post; nothing reaches the database.
    ds.BeforePost = [](Dataset& d) {
        if (d.fieldByName("Amount").AsFloat() < 0)
            throw VlmError("Сумма не может быть отрицательной");
    };
    ds.first();
    ds.edit();
    ds.fieldByName("Amount").setAsFloat(-1);
    // The handler's exception comes out of next(), since the move posts first; the cursor has not
    // moved by then.
    EXPECT_THROW(ds.next(), VlmError);
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    EXPECT_EQ(ds.recNo(), 1);
    // The field keeps the refused -1 for the user to correct, while the table still has 12.5.
    EXPECT_DOUBLE_EQ(ds.fieldByName("Amount").AsFloat(), -1);
    EXPECT_DOUBLE_EQ(scalar("SELECT Amount FROM Person WHERE ID_Person = 1").toDouble(), 12.5);
    ds.fieldByName("Amount").setAsFloat(1);
    ds.next();
    EXPECT_DOUBLE_EQ(scalar("SELECT Amount FROM Person WHERE ID_Person = 1").toDouble(), 1);

    // A row the server refuses: its message, the record still in insert.
    Dataset doc;
    doc.setConnection(&conn());
    doc.setTableName("Doc");
    doc.open();
    // Turns off the dataset's own check of the empty key, so that the refusal comes from the
    // server.
    doc.fieldByName("ID_Person").setRequired(false);
    doc.append();
    // The text is cut when it is set, 80 characters to 50, so the post later sends a text that
    // fits the column.
    doc.fieldByName("Title").setAsString(QString(80, 'x'));
    EXPECT_EQ(doc.fieldByName("Title").AsString().size(), 50) << "a text is cut to its field's size";
    EXPECT_THROW(doc.post(), VlmError);
    EXPECT_EQ(doc.state(), Dataset::State::Insert);
    doc.fieldByName("ID_Person").setAsInteger(1);
    doc.post();
    EXPECT_EQ(scalar("SELECT LENGTH(Title) FROM Doc").toInt(), 50);
    // Fields are set only in edit; a number field takes only numbers.
    EXPECT_THROW(doc.fieldByName("Title").setAsString("x"), VlmError);
    doc.edit();
    EXPECT_THROW(doc.fieldByName("Total").setAsString("дванадцять"), VlmError);
    doc.fieldByName("Total").setAsString("12,5");
    EXPECT_DOUBLE_EQ(doc.fieldByName("Total").AsFloat(), 12.5);
    doc.cancel();
}

// A number that is not finite is refused where it is set, naming the field;
// the record keeps its value and the row stays as it was.
TEST_P(DatasetConformance, ANumberThatIsNotFiniteIsRefused) {
    Dataset ds;
    person(ds);
    ds.open();
    ds.fieldByName("Amount").setDisplayLabel("Сумма");
    ds.first();
    ds.edit();
    // HUGE_VAL is infinity in IEEE arithmetic, so the loop tries not-a-number and both infinities
    // through setAsFloat; the two lines after it try setAsString and setValue.
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        try {
            ds.fieldByName("Amount").setAsFloat(bad);
            FAIL() << "accepted " << bad;
        } catch (const VlmError& e) {
            EXPECT_TRUE(e.message().contains("'Сумма'")) << e.message().toStdString();
        }
    }
    // Well-formed as a number, but far beyond the largest double, so the conversion cannot give a
    // finite value.
    EXPECT_THROW(ds.fieldByName("Amount").setAsString("1e999"), VlmError);
    EXPECT_THROW(ds.fieldByName("Amount").setValue(QVariant(std::nan(""))), VlmError);
    EXPECT_DOUBLE_EQ(ds.fieldByName("Amount").AsFloat(), 12.5);
    // The record is still in edit with its old value, so the post succeeds and the table keeps
    // 12.5.
    ds.post();
    EXPECT_DOUBLE_EQ(scalar("SELECT Amount FROM Person WHERE ID_Person = 1").toDouble(), 12.5);
}

// Checks three ways of following a master: a table linked by fields, a query with a parameter
// named after a master's field, and a query linked by fields and sorted by the dataset.
TEST_P(DatasetConformance, ADetailFollowsItsMastersScroll) {
    exec("INSERT INTO Doc (ID_Person, Title, Total) VALUES (1, 'Акт', 10), (1, 'Витяг', 20), (3, 'Договір', "
         "5)");
    Dataset master;
    person(master);
    Dataset detail;
    detail.setConnection(&conn());
    detail.setTableName("Doc");
    detail.setIndexFieldNames("ID_Person;Title");
    // The first name is the detail's field, the second the master's; both happen to be ID_Person.
    detail.setMaster(&master, "ID_Person", "ID_Person");
    EventLog dlog;
    dlog.attach(detail);
    detail.open();
    dlog.take();
    master.open();
    EXPECT_EQ(names(detail, "Title"), "Акт,Витяг");
    dlog.take();
    master.next();
    EXPECT_TRUE(detail.isEmpty());
    // The second person has no documents, yet the detail reports its scroll: its handlers learn of
    // an empty set as they do of a full one.
    EXPECT_EQ(dlog.take(), L({"BeforeScroll", "AfterScroll"}));
    master.next();
    EXPECT_EQ(names(detail, "Title"), "Договір");

    // A new detail row takes the master's key.
    detail.append();
    EXPECT_EQ(detail.fieldByName("ID_Person").AsInteger(), 3);
    detail.fieldByName("Title").setAsString("Заява");
    // Moving the master posts the detail's change first.
    master.first();
    // Договір and the new Заява. The detail had to be posted while the master still stood on
    // person 3, or the row would have been lost or linked wrongly.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Doc WHERE ID_Person = 3").toInt(), 2);
    EXPECT_EQ(names(detail, "Title"), "Акт,Витяг");

    // While the master inserts, the detail is empty; after the post it
    // follows the new key.
    master.append();
    EXPECT_TRUE(detail.isEmpty());
    master.fieldByName("Name").setAsString("Мельник");
    master.post();
    const int key = master.fieldByName("ID_Person").AsInteger();
    detail.append();
    EXPECT_EQ(detail.fieldByName("ID_Person").AsInteger(), key);
    detail.fieldByName("Title").setAsString("Перший");
    detail.post();
    // Moving away and back makes the detail read its rows again, so the posted document comes from
    // the database.
    master.first();
    master.last();
    EXPECT_EQ(names(detail, "Title"), "Перший");

    // A query whose parameter is filled from the master.
    Dataset q;
    q.setConnection(&conn());
    q.setSql("Select * From Doc Where ID_Person = :ID_Person Order By Title");
    // With the master as its source, the query fills :ID_Person from the master's field of that
    // name and is read again when the master moves.
    q.setMasterSource(&master);
    q.open();
    EXPECT_EQ(names(q, "Title"), "Перший");
    master.first();
    EXPECT_EQ(names(q, "Title"), "Акт,Витяг");

    // A query linked by fields and sorted by the client.
    Dataset qd;
    qd.setConnection(&conn());
    qd.setSql("Select * From Doc");
    // The statement has no order of its own; the dataset sorts by this, downward, so Витяг comes
    // before Акт.
    qd.setIndexFieldNames("Title DESC");
    qd.setMaster(&master, "ID_Person", "ID_Person");
    qd.open();
    EXPECT_EQ(names(qd, "Title"), "Витяг,Акт");
    qd.append();
    // The master stands on the first person, so a row added through the field link starts with key
    // 1.
    EXPECT_EQ(qd.fieldByName("ID_Person").AsInteger(), 1);
    qd.cancel();

    // Closing the master empties the detail.
    master.close();
    // The detail stays open and just has no rows, so opening the master again can fill it.
    EXPECT_TRUE(detail.isActive());
    EXPECT_TRUE(detail.isEmpty());
}

// With its details following later, a run of the master's steps re-reads a
// detail once: when it is first read (its own details reading it first) or
// when the events run. A grid keeps the rows it shows until then.
TEST_P(DatasetConformance, DetailsFollowASettledMasterOnce) {
    FollowingDocs f;
    followingDocs(f);
    Dataset& master = f.master;
    Dataset& detail = f.detail;
    Dataset& doc = f.doc;
    // A model stands in for a grid: it shows which rows are displayed while the detail waits.
    DatasetModel shown(&detail);
    int& reads = f.reads;
    EXPECT_EQ(shown.rowCount(), 2);

    // Two steps take the master from person 1 to person 3. Neither makes the detail read, so the
    // model still shows the first person's two documents.
    master.next();
    master.next();
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(detail.waitsForMaster());
    EXPECT_TRUE(doc.waitsForMaster());
    EXPECT_EQ(shown.rowCount(), 2);
    // Reading the document settles the chain from the top: the detail reads person 3's rows once,
    // then the document takes its current row.
    EXPECT_EQ(doc.fieldByName("Title").AsString(), "Договір");
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(detail.waitsForMaster());
    EXPECT_EQ(shown.rowCount(), 1);

    // Away and back: nothing to read once settled.
    master.prior();
    master.next();
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 1);
    master.first();
    EXPECT_EQ(reads, 1);
    // The deferred read runs from the event loop; before that the count has not changed, although
    // the master has moved.
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 2);
    EXPECT_FALSE(doc.waitsForMaster());
    EXPECT_EQ(shown.rowCount(), 2);
    EXPECT_EQ(names(detail, "Title"), "Акт,Витяг");

    // A detail in edit is posted before the master moves, then follows as
    // the others do.
    detail.first();
    detail.edit();
    detail.fieldByName("Title").setAsString("Акт 2");
    // The master goes to person 2, who has no documents. The edited title must be written under
    // person 1 before the detail lets go of that row.
    master.next();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Doc WHERE Title = 'Акт 2'").toInt(), 1);
    EXPECT_EQ(detail.state(), Dataset::State::Browse);
    // Asking for the count is a read too: it makes the detail follow, so the next line finds it no
    // longer waiting.
    EXPECT_EQ(detail.recordCount(), 0);
    EXPECT_FALSE(detail.waitsForMaster());
    EXPECT_EQ(shown.rowCount(), 0);

    // Closing the master empties the details at once, a waiting one too.
    master.next();
    EXPECT_TRUE(detail.waitsForMaster());
    // A close does not wait for the event loop: the rows shown belong to a person who is no longer
    // there.
    master.close();
    EXPECT_FALSE(detail.waitsForMaster());
    EXPECT_EQ(shown.rowCount(), 0);
    EXPECT_TRUE(doc.isEmpty());
}

// A detail set to follow when read stays on its record through the master's
// moves, settles and re-readings, its own details with it, until it is read
// or set to follow again; a grid showing it keeps its rows meanwhile.
TEST_P(DatasetConformance, DetailFollowingWhenReadWaitsUntilRead) {
    FollowingDocs f;
    followingDocs(f);
    Dataset& master = f.master;
    Dataset& detail = f.detail;
    Dataset& doc = f.doc;
    DatasetModel shown(&detail);
    int& reads = f.reads;
    // Set after the opens, so the detail already has the first person's rows and keeps them from
    // here on.
    detail.setFollowsWhenRead(true);

    master.next();
    master.next();
    QCoreApplication::processEvents();
    // Neither the event loop nor an explicit settle reads this detail, which is the difference
    // from one that only follows later.
    master.settleDetails();
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(detail.waitsForMaster());
    EXPECT_TRUE(doc.waitsForMaster());
    EXPECT_EQ(shown.rowCount(), 2);
    // Read: it follows, its detail with it.
    EXPECT_EQ(doc.fieldByName("Title").AsString(), "Договір");
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(shown.rowCount(), 1);

    // The master re-read: it waits again.
    master.first();
    master.refresh();
    QCoreApplication::processEvents();
    EXPECT_TRUE(detail.waitsForMaster());
    EXPECT_EQ(reads, 1);
    // Set to follow again: it follows at once.
    detail.setFollowsWhenRead(false);
    EXPECT_FALSE(detail.waitsForMaster());
    EXPECT_FALSE(doc.waitsForMaster());
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(shown.rowCount(), 2);
    master.next();
    QCoreApplication::processEvents();
    // Back in the ordinary mode, the master's step is followed as soon as the events run.
    EXPECT_EQ(reads, 3);

    // A detail in edit is posted before the master moves, then waits until read.
    detail.setFollowsWhenRead(true);
    master.first();
    // Moving inside the detail reads it, so the edit below starts on the first person's document
    // "Акт" and not on a row kept from before.
    detail.first();
    detail.edit();
    detail.fieldByName("Title").setAsString("Акт 2");
    master.next();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Doc WHERE Title = 'Акт 2'").toInt(), 1);
    EXPECT_EQ(detail.state(), Dataset::State::Browse);
    EXPECT_TRUE(detail.waitsForMaster());
    // The count makes the detail follow to person 2, who has no documents; until this line it was
    // waiting.
    EXPECT_EQ(detail.recordCount(), 0);
    EXPECT_FALSE(detail.waitsForMaster());
}

TEST_P(DatasetConformance, LocateIgnoresCaseOfCyrillicAndMatchesBeginnings) {
    // Adds keys 5 to 7: letters whose case has to be folded beyond ASCII, and a lower-case twin of
    // Іваненко that tells exact case from ignored case.
    exec("INSERT INTO Person (Name, Town, Kind) VALUES ('Єрмак', 'Ірпінь', 4), ('Ґудзь', 'Київ', 4), "
         "('іваненко-молодший', 'Київ', 5)");
    Dataset ds;
    person(ds);
    ds.open();
    EventLog log;
    log.attach(ds);
    struct Case {
        // With LoPartialKey the value need only begin the field. "іван" without LoCaseInsensitive
        // passes over Іваненко and finds only the lower-case name, and "Іваненк" without
        // LoPartialKey finds nothing.
        const char* field;
        const char* value;
        int options;
        const char* found; // null: not found
    } cases[] = {
        {"Name", "іваненко", Dataset::LoCaseInsensitive, "Іваненко"},
        {"Name", "ІВАНЕНКО", Dataset::LoCaseInsensitive, "Іваненко"},
        {"Name", "іваненко", 0, nullptr},
        {"Name", "ІВАН", Dataset::LoCaseInsensitive | Dataset::LoPartialKey, "Іваненко"},
        {"Name", "іван", Dataset::LoPartialKey, "іваненко-молодший"},
        {"Name", "їжак", Dataset::LoCaseInsensitive | Dataset::LoPartialKey, "Їжакевич"},
        {"Name", "єрмак", Dataset::LoCaseInsensitive, "Єрмак"},
        {"Name", "ґУДЗЬ", Dataset::LoCaseInsensitive, "Ґудзь"},
        {"Town", "ірп", Dataset::LoCaseInsensitive | Dataset::LoPartialKey, "Єрмак"},
        {"Kind", "5", 0, "іваненко-молодший"},
        {"Name", "Іваненк", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        // Starts each case from the third person, so finding Іваненко shows that the search covers
        // the rows before the cursor, and a failed one has a known record to stay on.
        ds.locate("Name", "Шевчук");
        log.take();
        const bool found = ds.locate(c.field, QString::fromUtf8(c.value), c.options);
        EXPECT_EQ(found, c.found != nullptr);
        EXPECT_EQ(ds.fieldByName("Name").AsString(),
                  c.found ? QString::fromUtf8(c.found) : QString("Шевчук"));
        // BeforeScroll comes before the outcome is known, also for a search that fails; only
        // AfterScroll means that the cursor moved.
        EXPECT_EQ(log.take(), c.found ? L({"BeforeScroll", "AfterScroll"}) : L({"BeforeScroll"}));
    }
    // All the fields must match at once: four people live in Київ, but only Ґудзь has Kind 4
    // there.
    EXPECT_TRUE(ds.locate("Town;Kind", QVariantList{"Київ", 4}));
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "Ґудзь");
    EXPECT_TRUE(ds.locate("Town", QVariant()));
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "Їжакевич") << "a null value finds the null field";
    // A wrong field name is an error and not a search without a result, which would give false.
    EXPECT_THROW(ds.locate("Surname", "x"), VlmError);

    // Lookup does not move.
    ds.first();
    EXPECT_EQ(ds.lookup("ID_Person", 3, "Name").toString(), "Шевчук");
    // Several result fields come back as a list in the order they were named; a single one comes
    // as a plain value.
    EXPECT_EQ(ds.lookup("Name", "Ґудзь", "Town;Kind").toList(), (QVariantList{"Київ", 4LL}));
    EXPECT_TRUE(ds.lookup("ID_Person", 99, "Name").isNull());
    EXPECT_EQ(ds.recNo(), 1);
}

TEST_P(DatasetConformance, RefreshKeepsTheCurrentRecordAndRereadsValues) {
    Dataset ds;
    person(ds);
    ds.setIndexFieldNames("Name");
    ds.open();
    ASSERT_TRUE(ds.locate("Name", "Шевчук"));
    // By name Шевчук is the last of the four, so pos is 4; the checks at the end count down from
    // it.
    const int pos = ds.recNo();
    // These statements go past the dataset, which learns of them only at refresh(): Антонюк sorts
    // before Шевчук and Петренко is taken from before it, so the number stays 4.
    exec("INSERT INTO Person (Name) VALUES ('Антонюк')");
    exec("UPDATE Person SET Town = 'Полтава' WHERE Name = 'Шевчук'");
    exec("DELETE FROM Person WHERE Name = 'Петренко'");
    EventLog log;
    log.attach(ds);
    ds.refresh();
    // The cursor ends on the same record, so a refresh reports no scroll.
    EXPECT_EQ(log.take(), L({"BeforeRefresh", "AfterRefresh"}));
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "Шевчук");
    EXPECT_EQ(ds.fieldByName("Town").AsString(), "Полтава");
    EXPECT_EQ(ds.recNo(), pos) << "one row added before it, one removed";
    EXPECT_EQ(ds.recordCount(), 4);

    // When the current record is gone, the cursor stays at its position (the
    // last row, as it was the last).
    exec("DELETE FROM Person WHERE Name = 'Шевчук'");
    ds.refresh();
    // Position 4 no longer exists among three rows, so the cursor ends on number 3.
    EXPECT_EQ(ds.recNo(), pos - 1);
    EXPECT_EQ(ds.recordCount(), pos - 1);
    ds.first();
    ds.refresh();
    EXPECT_EQ(ds.recNo(), 1);
}

TEST_P(DatasetConformance, FiltersInTheDataModulesSyntax) {
    // The date goes in through the dialect, in the form the back end stores, so that the filter on
    // Born compares like with like.
    exec("UPDATE Person SET Born = ? WHERE ID_Person = 2",
         {conn().dialect().dateValue(QDateTime(QDate(1980, 5, 17), QTime(0, 0)))});
    Dataset ds;
    person(ds);
    ds.open();
    // Each row gives a filter, its options and the names that pass, in key order. A null Town
    // satisfies neither = nor <> 'Київ', only = NULL. An asterisk at the end matches any
    // continuation unless FoNoPartialCompare makes it an ordinary character.
    struct Case {
        const char* filter;
        int options;
        const char* names;
    } cases[] = {
        {"Town = 'Київ'", 0, "Іваненко,Шевчук"},
        {"Town <> 'Київ'", 0, "Петренко"},
        {"Town = NULL", 0, "Їжакевич"},
        {"Town IS NOT NULL AND Kind = 2", 0, "Петренко,Шевчук"},
        {"Name = 'Іва*'", 0, "Іваненко"},
        {"Name = 'іва*'", Dataset::FoCaseInsensitive, "Іваненко"},
        {"Name = 'Іва*'", Dataset::FoNoPartialCompare, ""},
        {"(Kind > 1) And (Amount <= 10)", 0, "Петренко,Їжакевич"},
        {"NOT (Kind = 2) OR Amount > 50", 0, "Іваненко,Шевчук,Їжакевич"},
        {"Amount * 2 = 25", 0, "Іваненко"},
        {"Name LIKE '%енко'", 0, "Іваненко,Петренко"},
        {"Kind IN (1, 3)", 0, "Іваненко,Їжакевич"},
        {"Born = '17.05.1980'", 0, "Петренко"},
        {"Born > '01.01.1990'", 0, ""},
        {"UPPER(Town) = 'КИЇВ'", 0, "Іваненко,Шевчук"},
        {"ID_Person >= 3", 0, "Шевчук,Їжакевич"},
        {"", 0, "Іваненко,Петренко,Шевчук,Їжакевич"},
    };
    // Switched on before any filter is set; from here each setFilter on the open dataset takes
    // effect at once.
    ds.setFiltered(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        ds.setFilterOptions(c.options);
        ds.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(names(ds), QString::fromUtf8(c.names));
    }
    ds.setFilterOptions(0);
    ds.setFilter("Town = 'Київ'");
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_FALSE(ds.locate("Name", "Петренко")) << "locate sees only the rows the filter lets through";
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_TRUE(ds.locate("Name", "Петренко"));

    // A new record shows even when the filter would hide it; a bad filter is refused.
    ds.setFiltered(true);
    ds.append();
    ds.fieldByName("Name").setAsString("Гончар");
    ds.post();
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "Гончар");
    // Two kinds of error, a condition that breaks off and a field the table does not have; both
    // are refused when the filter is set, not when a row is read.
    EXPECT_THROW(ds.setFilter("Town = "), VlmError);
    EXPECT_THROW(ds.setFilter("Місто = 'Київ'"), VlmError);
    ds.setFilter("Town = 'Київ'");
    // Гончар was posted without a town, so once the filter is applied anew the record is hidden
    // like the others.
    EXPECT_EQ(names(ds), "Іваненко,Шевчук");

    // The filter holds across close and open.
    ds.close();
    ds.open();
    EXPECT_EQ(names(ds), "Іваненко,Шевчук");
}

// Two datasets over one table, each with its own cursor and its own copy of the rows; a change
// made through one shows in the other only after a refresh.
TEST_P(DatasetConformance, SecondCursorsOnOneTableMoveApart) {
    Dataset tb, ts;
    person(tb);
    person(ts);
    ts.setObjectName("TsPerson");
    tb.open();
    ts.open();
    ts.last();
    EXPECT_EQ(tb.recNo(), 1);
    EXPECT_EQ(ts.recNo(), 4);
    tb.edit();
    tb.fieldByName("Name").setAsString("Іваненко-Петрів");
    tb.post();
    EXPECT_EQ(ts.lookup("ID_Person", 1, "Name").toString(), "Іваненко")
        << "another cursor reads again only when told";
    ts.refresh();
    EXPECT_EQ(ts.recNo(), 4);
    EXPECT_EQ(ts.lookup("ID_Person", 1, "Name").toString(), "Іваненко-Петрів");
    // The second cursor still stands on record 4, so this removes Їжакевич; the first cursor stays
    // on its own renamed record.
    ts.deleteRecord();
    tb.refresh();
    EXPECT_EQ(tb.recordCount(), 3);
    EXPECT_EQ(tb.fieldByName("Name").AsString(), "Іваненко-Петрів");
}

TEST_P(DatasetConformance, CalculatedAndLookupFields) {
    // Person 9 does not exist, so the second document has a key that no lookup can resolve.
    exec("INSERT INTO Doc (ID_Person, Title, Total) VALUES (2, 'Акт', 10), (9, 'Сирота', 1)");
    Dataset persons;
    person(persons);
    persons.open();

    Dataset ds;
    person(ds);
    ds.addCalculatedField("Label", FieldType::String, 60);
    QList<Dataset::State> rowStates;
    // The handler fills Label from the row being calculated, which it reaches through fieldByName
    // as if it were current; calcRowState tells in what state that row is.
    ds.OnCalcFields = [&](Dataset& d) {
        rowStates << d.calcRowState();
        const QString town = d.fieldByName("Town").AsString();
        d.fieldByName("Label").setAsString(d.fieldByName("Name").AsString() +
                                           (town.isEmpty() ? QString() : " (" + town + ")"));
    };
    ds.open();
    EXPECT_EQ(names(ds, "Label"), "Іваненко (Київ),Петренко (Львів),Шевчук (Київ),Їжакевич");
    EXPECT_EQ(ds.fieldByName("Label").kind(), FieldKind::Calculated);
    EXPECT_THROW(ds.fieldByName("Label").setAsString("x"), VlmError) << "only OnCalcFields writes it";
    ds.edit();
    // Setting an ordinary field calculates the row again at once, so Label follows before any
    // post.
    ds.fieldByName("Town").setAsString("Ужгород");
    EXPECT_EQ(ds.fieldByName("Label").AsString(), "Іваненко (Ужгород)") << "recalculated while editing";
    EXPECT_EQ(rowStates.last(), Dataset::State::Edit);
    ds.cancel();
    rowStates.clear();
    ds.append();
    // One entry exactly: the new record is calculated once, and the handler sees it as a row in
    // insert.
    EXPECT_EQ(rowStates, QList<Dataset::State>{Dataset::State::Insert});
    ds.cancel();
    EXPECT_EQ(ds.state(), Dataset::State::Browse);

    Dataset doc;
    doc.setConnection(&conn());
    doc.setTableName("Doc");
    // The arguments after the size are the document's own key field, the dataset to look in, its
    // key field and the field whose value is taken.
    doc.addLookupField("PersonName", FieldType::String, 50, "ID_Person", &persons, "ID_Person", "Name");
    doc.open();
    // The comma at the end comes from the second document, whose PersonName is an empty string.
    EXPECT_EQ(names(doc, "PersonName"), "Петренко,") << "a key without a row leaves the field empty";
    doc.first();
    doc.edit();
    doc.fieldByName("ID_Person").setAsInteger(3);
    // The lookup follows the new key while the document is still in edit.
    EXPECT_EQ(doc.fieldByName("PersonName").AsString(), "Шевчук");
    doc.post();
    EXPECT_EQ(persons.recNo(), 1) << "lookups do not move the other dataset";
}

TEST_P(DatasetConformance, ValuesAndDisplayFormats) {
    Dataset ds;
    person(ds);
    // Adding the field before the open lets its format be set early; the open then fills in the
    // type from the column, Float.
    ds.addField("Amount");
    ds.fieldByName("Amount").setDisplayFormat("0.00");
    ds.open();
    DatasetField& amount = ds.fieldByName("Amount");
    EXPECT_EQ(amount.dataType(), FieldType::Float);
    EXPECT_EQ(ds.fieldByName("Name").dataType(), FieldType::String);
    EXPECT_EQ(ds.fieldByName("Name").size(), 50);
    EXPECT_EQ(ds.fieldByName("Kind").dataType(), FieldType::Integer);
    EXPECT_EQ(ds.fieldByName("Born").dataType(), FieldType::DateTime);
    EXPECT_EQ(ds.fieldByName("Active").dataType(), FieldType::Boolean);
    EXPECT_EQ(amount.displayText(), "12,50");
    // AsString leaves the display format aside and gives the shortest text, "12,5", where
    // displayText gives "12,50".
    EXPECT_EQ(amount.AsString(), "12,5");
    EXPECT_EQ(ds.fieldByName("Kind").AsString(), "1");

    ds.edit();
    amount.setAsString("5432123,4567");
    amount.setDisplayFormat("0 000.000");
    // The space in the format separates the last three digits and the zeros after the point ask
    // for three decimals: 5432123.4567 is rounded to 5432123,457 and shown as "5432 123,457".
    EXPECT_EQ(amount.displayText(), "5432 123,457");
    // A typed number may have spaces between its digits and a point in place of the comma.
    amount.setAsString("1 234.5");
    EXPECT_DOUBLE_EQ(amount.AsFloat(), 1234.5);
    ds.fieldByName("Born").setAsString("02.01.2024 9:05");
    ds.fieldByName("Active").setAsBoolean(true);
    // An empty text makes the number null, not zero; after the post the field says so through
    // IsNull while AsInteger still gives 0.
    ds.fieldByName("Kind").setAsString("");
    ds.post();
    ds.refresh();
    // The reference taken before the edit is still used after a post and a refresh: the dataset
    // keeps its field objects through both.
    EXPECT_DOUBLE_EQ(amount.AsFloat(), 1234.5);
    EXPECT_EQ(amount.displayText(), "1 234,500");
    EXPECT_EQ(ds.fieldByName("Born").AsDateTime(), QDateTime(QDate(2024, 1, 2), QTime(9, 5)));
    // The seconds nobody typed are shown as 00, while the hour keeps its single digit.
    EXPECT_EQ(ds.fieldByName("Born").AsString(), "02.01.2024 9:05:00");
    ds.fieldByName("Born").setDisplayFormat("dd.mm.yyyy");
    EXPECT_EQ(ds.fieldByName("Born").displayText(), "02.01.2024");
    EXPECT_TRUE(ds.fieldByName("Active").AsBoolean());
    EXPECT_TRUE(ds.fieldByName("Kind").IsNull());
    EXPECT_EQ(ds.fieldByName("Kind").AsInteger(), 0);

    // A date alone shows without a time; a null date shows nothing.
    ds.edit();
    ds.fieldByName("Born").setAsDateTime(QDateTime(QDate(1999, 12, 31), QTime(0, 0)));
    ds.post();
    // An empty format brings back the default text, which leaves out a time of midnight.
    ds.fieldByName("Born").setDisplayFormat("");
    EXPECT_EQ(ds.fieldByName("Born").AsString(), "31.12.1999");
    ds.next();
    EXPECT_EQ(ds.fieldByName("Born").displayText(), "");
}

// A wall time stored where the local zone puts its clocks forward (Kyiv,
// 31 March 2024, 03:00 to 04:00) names no local moment: it reads as the
// moment with the offset before the change, never as nothing.
TEST_P(DatasetConformance, StoredTimesTheZoneSkipsAreRead) {
    const QByteArray zone = qgetenv("TZ");
    // Keeps apart a variable that was not set and one set to an empty text, which qgetenv alone
    // returns alike.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Kyiv");
    // The C library remembers the zone it read, so it has to be told to look at TZ again, here and
    // after the restore.
    tzset();
    // The guard puts the zone back however the test ends, by an assertion or by the skip below
    // too; otherwise later tests would run on Kyiv time.
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
    });
    // In Kyiv this half-hour does not exist, so a valid value means that the system has no rules
    // for the zone and the test could show nothing.
    if (QDateTime(QDate(2024, 3, 31), QTime(3, 30)).isValid())
        GTEST_SKIP() << "no zone rules for Europe/Kyiv";
    exec("UPDATE Person SET Born = '2024-03-31 03:30:00' WHERE ID_Person = 1");
    exec("UPDATE Person SET Born = '2024-03-31 04:30:00' WHERE ID_Person = 2");
    exec("UPDATE Person SET Born = '2024-03-31 02:59:59' WHERE ID_Person = 3");
    Dataset ds;
    ds.setConnection(&conn());
    ds.setSql("Select ID_Person, Born From Person Order By ID_Person");
    ds.open();
    // The skipped 03:30 with the offset before the change, UTC+2, is 01:30 UTC; on the new summer
    // offset, UTC+3, that is 04:30. So records 1 and 2 read as the same moment.
    const QDateTime after(QDate(2024, 3, 31), QTime(4, 30));
    EXPECT_EQ(ds.fieldByName("Born").AsDateTime(), after);
    EXPECT_EQ(ds.fieldByName("Born").AsDateTime().toMSecsSinceEpoch(),
              QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC).toMSecsSinceEpoch());
    ds.next();
    EXPECT_EQ(ds.fieldByName("Born").AsDateTime(), after);
    ds.next();
    // One second before the change the time exists, so it must come through unaltered.
    EXPECT_EQ(ds.fieldByName("Born").AsDateTime(), QDateTime(QDate(2024, 3, 31), QTime(2, 59, 59)));
    // Kept as read when the record is written again.
    ds.first();
    ds.edit();
    // Writes back just what was read, to show that a second pass through the database does not
    // shift the time by another hour.
    ds.fieldByName("Born").setAsDateTime(ds.fieldByName("Born").AsDateTime());
    ds.post();
    ds.refresh();
    EXPECT_EQ(ds.fieldByName("Born").AsDateTime(), after);
}

// Goes from a query the dataset can write back by itself, through joins, to statements that return
// no rows.
TEST_P(DatasetConformance, QueriesWithParametersAndTheirUpdates) {
    Dataset q;
    q.setConnection(&conn());
    q.setObjectName("QbPerson");
    q.setSql("Select * From Person Where Kind = :Kind Order By Name");
    EXPECT_EQ(q.paramNames(), QStringList{"Kind"});
    q.setParam("Kind", 2);
    q.open();
    EXPECT_EQ(names(q), "Петренко,Шевчук");
    // With a single table in the statement the dataset works out by itself where to write.
    EXPECT_EQ(q.updateTable(), "Person");
    q.last();
    q.edit();
    q.fieldByName("Town").setAsString("Чернігів");
    q.post();
    EXPECT_EQ(scalar("SELECT Town FROM Person WHERE ID_Person = 3").toString(), "Чернігів");
    q.close();
    // Parameter names ignore case, so "kind" sets :Kind. The value is changed while the query is
    // closed and used by the next open.
    q.setParam("kind", 3);
    q.open();
    EXPECT_EQ(names(q), "Їжакевич");

    // A join cannot be posted to.
    exec("INSERT INTO Doc (ID_Person, Title) VALUES (1, 'Акт')");
    Dataset j;
    j.setConnection(&conn());
    j.setSql("Select D.Title, P.Name From Doc D Join Person P On P.ID_Person = D.ID_Person");
    j.open();
    EXPECT_EQ(names(j, "Title"), "Акт");
    // Two tables and no update table named: the dataset does not guess where a change should go
    // and refuses to start an edit.
    EXPECT_FALSE(j.canModify());
    EXPECT_THROW(j.edit(), VlmError);

    // A join with an update table: the extra columns are read again after a post.
    Dataset d;
    d.setConnection(&conn());
    d.setSql("Select D.*, P.Name From Doc D Join Person P On P.ID_Person = D.ID_Person");
    // Names the table to write to, and the next line the key that finds the row; together they
    // make the joined rows editable.
    d.setUpdateTable("Doc");
    d.setKeyFields("ID_Doc");
    d.open();
    d.edit();
    d.fieldByName("ID_Person").setAsInteger(2);
    d.post();
    // Name comes from Person, not from the table written to; only reading the joined row again can
    // turn it into the name of person 2.
    EXPECT_EQ(d.fieldByName("Name").AsString(), "Петренко");

    // A statement the server refuses: its message and the statement; the dataset stays closed.
    Dataset bad;
    bad.setConnection(&conn());
    bad.setSql("Select * From NoSuchTable");
    try {
        bad.open();
        FAIL();
    } catch (const VlmError& e) {
        // Case is ignored because PostgreSQL reports the unquoted name in lower case.
        EXPECT_TRUE(e.message().contains("NoSuchTable", Qt::CaseInsensitive)) << e.message().toStdString();
    }
    EXPECT_FALSE(bad.isActive());

    // Statements without rows, with and without parameters.
    Dataset x;
    x.setConnection(&conn());
    // The dialect supplies the type's name, since the two back ends may spell it differently.
    x.setSql("CREATE TABLE Scratch (A " + conn().dialect().columnType(SqlType::Int, 0) + ")");
    x.execSql();
    x.setSql("INSERT INTO Scratch (A) VALUES (:A)");
    x.setParam("A", 7);
    EXPECT_EQ(x.execSql(), 1);
    x.setSql("UPDATE Person SET Kind = :K WHERE Kind = 2");
    x.setParam("K", 4);
    // execSql returns the number of rows affected: Петренко and Шевчук had Kind 2.
    EXPECT_EQ(x.execSql(), 2);
    EXPECT_EQ(scalar("SELECT A FROM Scratch").toInt(), 7);
    x.setSql("DROP TABLE NoSuchTable");
    EXPECT_THROW(x.execSql(), VlmError);

    Dataset ro;
    person(ro);
    // The refusal comes when the edit, the append or the delete is begun, before anything has been
    // typed that could be lost.
    ro.setReadOnly(true);
    ro.open();
    EXPECT_THROW(ro.edit(), VlmError);
    EXPECT_THROW(ro.append(), VlmError);
    EXPECT_THROW(ro.deleteRecord(), VlmError);
}

TEST_P(DatasetConformance, BookmarksAndDisabledControls) {
    Dataset ds;
    person(ds);
    ds.open();
    ds.next();
    // The bookmark belongs to the record and not to its position: once Петренко is deleted it is
    // no longer valid, although another record now stands at number 2.
    const Dataset::Bookmark b = ds.bookmark();
    ds.last();
    ds.gotoBookmark(b);
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "Петренко");
    ds.deleteRecord();
    EXPECT_FALSE(ds.bookmarkValid(b));
    EXPECT_THROW(ds.gotoBookmark(b), VlmError);

    int moves = 0;
    QObject::connect(&ds, &Dataset::currentRowChanged, [&]() { ++moves; });
    // While controls are disabled the walk sends them nothing; enabling them again sends one
    // signal for the record on which the walk ended.
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
    }
    EXPECT_EQ(moves, 0);
    ds.enableControls();
    EXPECT_EQ(moves, 1);
}

TEST_P(DatasetConformance, NamedAccessForReports) {
    // Allocated by hand so that the test can delete it halfway and see the registry let go of it.
    auto* ds = new Dataset;
    person(*ds);
    ds->setObjectName("TbUser");
    DatasetRegistry::add("dm1", ds);
    ds->open();
    // The key is the module's name, a point and the dataset's object name, compared without regard
    // to case. Without the module, with another module or without the object name nothing is
    // found.
    EXPECT_EQ(DatasetRegistry::find("dm1.TbUser"), ds);
    EXPECT_EQ(DatasetRegistry::find("DM1.tbuser"), ds);
    EXPECT_EQ(DatasetRegistry::find("TbUser"), nullptr);
    EXPECT_EQ(DatasetRegistry::find("dm2.TbUser"), nullptr);
    EXPECT_EQ(DatasetRegistry::find("dm1."), nullptr);
    EXPECT_TRUE(DatasetRegistry::names().contains("dm1.TbUser"));
    EXPECT_EQ(DatasetRegistry::find("dm1.TbUser")->recordCount(), 4);
    // Deleting the dataset takes its entry out of the registry, so a later search gives null and
    // not a dead pointer.
    delete ds;
    EXPECT_EQ(DatasetRegistry::find("dm1.TbUser"), nullptr);
}

// A list longer than a page: it opens with the first page and reads the
// rest as the cursor gets there, without losing or repeating rows when
// rows are deleted or moved meanwhile.
TEST_P(DatasetConformance, LongListsAreReadInPages) {
    exec("DELETE FROM Person");
    QSqlDatabase db = conn().database();
    db.transaction();
    QList<QVariantList> rows;
    // The numbers are padded to five digits, so order by name is the order of insertion and P01200
    // must be record 1200.
    for (int i = 1; i <= 1500; ++i)
        rows << QVariantList{QString("P%1").arg(i, 5, 10, QChar('0')), i % 7};
    insertRows(conn(), "Person", {"Name", "Kind"}, rows);
    db.commit();
    // The sum of all keys, with the number of rows, shows a row lost or met twice in the walk
    // below.
    const qint64 allIds = scalar("SELECT SUM(ID_Person) FROM Person").toLongLong();

    Dataset ds;
    person(ds);
    ds.setSql("Select * From Person Order By Name");
    // person() has named the table; clearing that name leaves the query as the only source.
    ds.setTableName(QString());
    ds.open();
    EXPECT_LT(ds.bufferedCount(), 1500) << "opening reads the first page only";
    EXPECT_EQ(ds.recordCount(), 1500);
    EXPECT_LT(ds.bufferedCount(), 1500) << "the count comes from the server";
    const int before = ds.bufferedCount();
    EXPECT_FALSE(ds.locate("ID_Person", 999999));
    EXPECT_EQ(ds.bufferedCount(), before) << "a key that is not there is not searched for row by row";
    EXPECT_TRUE(ds.locate("Name", "P01200"));
    EXPECT_EQ(ds.recNo(), 1200);

    // Delete a row of the first page and rename one so that it sorts last;
    // then walk the whole list.
    ds.first();
    // Ten steps from the first record lead to record 11. After its delete the next one takes that
    // number, and five more steps lead to the row named P00017.
    ds.moveBy(10);
    const qint64 deleted = ds.fieldByName("ID_Person").AsLargeInt();
    ds.deleteRecord();
    ds.moveBy(5);
    ds.edit();
    // The new name sorts after every "P", so the server now puts the row on the last page, though
    // it was already read on the first; the walk must not meet it twice.
    ds.fieldByName("Name").setAsString("Z-moved");
    ds.post();
    qint64 sum = 0;
    int n = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        sum += ds.fieldByName("ID_Person").AsLargeInt();
        ++n;
    }
    // 1500 rows less the deleted one; the renamed row counts once.
    EXPECT_EQ(n, 1499);
    EXPECT_EQ(sum, allIds - deleted);
    ds.last();
    EXPECT_EQ(ds.recNo(), 1499);
    EXPECT_EQ(ds.recordCount(), 1499);

    // A filter on a long list reads as far as it needs.
    Dataset f;
    person(f);
    f.setFilter("Kind = 3");
    f.setFiltered(true);
    f.open();
    EXPECT_EQ(f.fieldByName("Kind").AsInteger(), 3);
    // The filtered count agrees with the server's: 214 of the numbers up to 1500 leave 3 when
    // divided by 7.
    EXPECT_EQ(f.recordCount(), int(scalar("SELECT COUNT(*) FROM Person WHERE Kind = 3").toInt()));
}

// The data modules add columns at start-up; datasets opened before see and
// write them once they read the table again.
TEST_P(DatasetConformance, ColumnsAddedToAnOpenTable) {
    exec("INSERT INTO Doc (ID_Person, Title) VALUES (1, 'Акт'), (2, 'Витяг')");
    Dataset master;
    person(master);
    Dataset detail;
    detail.setConnection(&conn());
    detail.setTableName("Doc");
    detail.setMaster(&master, "ID_Person", "ID_Person");
    master.open();
    detail.open();
    exec("ALTER TABLE Doc ADD AttachDoc " + conn().dialect().columnType(SqlType::VarChar, 250));
    // The step makes the detail read the second person's documents, and with that read the new
    // column becomes a field.
    master.next();
    ASSERT_NE(detail.findField("AttachDoc"), nullptr);
    detail.edit();
    detail.fieldByName("AttachDoc").setAsString("/doc/витяг.pdf");
    detail.post();
    EXPECT_EQ(scalar("SELECT AttachDoc FROM Doc WHERE ID_Person = 2").toString(), "/doc/витяг.pdf");

    // The master has to be closed and opened to see its own new column, since no other dataset's
    // move makes it read again.
    master.close();
    exec("ALTER TABLE Person ADD Note " + conn().dialect().columnType(SqlType::VarChar, 40));
    master.open();
    master.edit();
    master.fieldByName("Note").setAsString("примітка");
    master.post();
    EXPECT_EQ(scalar("SELECT Note FROM Person WHERE ID_Person = 1").toString(), "примітка");
}

// Rows far from the cursor let their values go and are read again by key;
// what the cursor shows does not change.
TEST_P(DatasetConformance, FarRowsAreReadAgainWhenNeeded) {
    exec("DELETE FROM Person");
    QSqlDatabase db = conn().database();
    db.transaction();
    QList<QVariantList> rows;
    for (int i = 1; i <= 1200; ++i)
        rows << QVariantList{QString("P%1").arg(i, 5, 10, QChar('0')), i * 0.5, i % 5};
    insertRows(conn(), "Person", {"Name", "Amount", "Kind"}, rows);
    db.commit();
    Dataset ds;
    person(ds);
    // At most 150 of the 1200 rows keep their values, so a walk from end to end has to let rows
    // go.
    ds.setMaxLoadedRows(150);
    ds.addCalculatedField("Twice", FieldType::Float);
    // Counts the calculations; a rise after the walk shows that rows already calculated were read
    // once more.
    int calculated = 0;
    ds.OnCalcFields = [&](Dataset& d) {
        ++calculated;
        d.fieldByName("Twice").setAsFloat(d.fieldByName("Amount").AsFloat() * 2);
    };
    ds.open();
    int n = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        ++n;
        ASSERT_EQ(ds.fieldByName("Name").AsString(), QString("P%1").arg(n, 5, 10, QChar('0')));
        // Amount is half the row's number and Twice doubles it, so record n must show n, whether
        // read the first time or again.
        ASSERT_DOUBLE_EQ(ds.fieldByName("Twice").AsFloat(), n * 1.0);
    }
    EXPECT_EQ(n, 1200);
    const int afterWalk = calculated;
    ds.first();
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "P00001");
    EXPECT_GT(calculated, afterWalk) << "the first rows were let go and read again";
    // Rows are counted from 0 here, so row 700 is record 701 with an amount of 350.5.
    EXPECT_DOUBLE_EQ(ds.rowValue(700, ds.fieldByName("Amount").index()).toDouble(), 350.5);
    EXPECT_TRUE(ds.locate("Name", "p00950", Dataset::LoCaseInsensitive));
    EXPECT_EQ(ds.recNo(), 950);

    // Changed rows stay as written, even when they leave the query.
    ds.edit();
    // The new name no longer fits the place the row had by name, yet the row keeps number 950
    // after the cursor has gone away and come back.
    ds.fieldByName("Name").setAsString("Змінений");
    ds.post();
    ds.first();
    ds.setRecNo(950);
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "Змінений");
    exec("DELETE FROM Person WHERE Name = 'P00020'");
    ds.setRecNo(20);
    EXPECT_TRUE(ds.fieldByName("Name").IsNull()) << "a row deleted elsewhere keeps its place, empty";
    ds.setFilter("Kind = 0");
    ds.setFiltered(true);
    // Of 1200 numbers 240 are divisible by 5, and P00020 was among them, which leaves 239.
    EXPECT_EQ(ds.recordCount(), 239) << "the row deleted elsewhere no longer passes";
    ds.last();
    EXPECT_EQ(ds.fieldByName("Name").AsString(), "P01200");
}

// Rows picked while the list is read stay loaded (not read again) until
// released, within half the rows the dataset holds at most.
TEST_P(DatasetConformance, KeptRowsStayLoadedUntilReleased) {
    exec("DELETE FROM Person");
    // The statement makes 6000 rows by counting up in a recursive query; row r, counted from 0,
    // gets the amount (r + 1) * 0.5.
    exec("INSERT INTO Person (Name, Amount, Kind) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
         "FROM n WHERE i < 6000) SELECT 'P' || (100000 + i), i * 0.5, i % 5 FROM n");
    Dataset ds;
    person(ds);
    // Of the 1000 rows that stay loaded at most half, 500, can be kept; the end of the test counts
    // to that limit.
    ds.setMaxLoadedRows(1000);
    ds.open();
    const int amount = ds.fieldByName("Amount").index();
    QList<int> kept;
    int row = 0;
    // Goes on from where the previous call stopped, so each row is offered once, while its page is
    // still fresh. Rows 10, 510 and so on to 5510 are picked, 12 in all.
    auto take = [&] {
        for (; row < ds.bufferedCount(); ++row)
            if (row % 500 == 10 && ds.keepLoaded(row))
                kept << row;
    };
    take();
    while (ds.canFetchMore()) {
        ds.fetchMore();
        take();
    }
    ASSERT_EQ(ds.bufferedCount(), 6000);
    ASSERT_EQ(kept.size(), 12);
    // Changed behind the dataset's back: a row read again would show it.
    exec("UPDATE Person SET Amount = -1");
    // Rows far from the kept ones read again, with their values changed.
    EXPECT_DOUBLE_EQ(ds.rowValue(3000, amount).toDouble(), -1);
    EXPECT_DOUBLE_EQ(ds.rowValue(5999, amount).toDouble(), -1);
    for (int r : kept)
        EXPECT_DOUBLE_EQ(ds.rowValue(r, amount).toDouble(), (r + 1) * 0.5) << "row " << r;

    ds.releaseKept();
    // Reads ten rows spread over the list, so that others are loaded and the released ones can be
    // let go.
    for (int r = 1000; r < 6000; r += 500)
        ds.rowValue(r, amount);
    EXPECT_DOUBLE_EQ(ds.rowValue(10, amount).toDouble(), -1) << "released, the row was let go and read again";

    int keptNow = 0;
    // Keeps rows from the first on until the dataset refuses one; the refusal comes after 500.
    for (int r = 0; r < 6000 && ds.keepLoaded(r); ++r)
        ++keptNow;
    EXPECT_EQ(keptNow, 500);
    ds.close();
    ds.open();
    // The limit was used up before the close, so a row accepted now shows that the count of kept
    // rows started again.
    EXPECT_TRUE(ds.keepLoaded(0)) << "closing lets the kept rows go";
}

VLM_DATASET_BACKENDS(DatasetConformance);

} // namespace

// A column added while a dataset is open: its refreshes prepare the kept
// statements again and show the new column with the rest.
TEST_P(DatasetConformance, RefreshAfterColumnAddedToAnOpenTable) {
    Dataset ds;
    person(ds);
    ds.setIndexFieldNames("Name");
    ds.open();
    // One refresh before the table changes, so that statements prepared for the old columns exist
    // when the new one arrives.
    ds.refresh();
    exec("ALTER TABLE Person ADD Note2 " + conn().dialect().columnType(SqlType::VarChar, 40));
    exec("UPDATE Person SET Note2 = 'n' || Name");
    // Repeated because the first refresh after the change and the later ones take different ways:
    // one meets statements prepared for the old table, the others reuse those prepared again.
    for (int i = 0; i < 3; ++i) {
        ds.refresh();
        ds.first();
        EXPECT_EQ(ds.fieldByName("Name").AsString(), "Іваненко");
        ds.last();
        EXPECT_EQ(ds.fieldByName("Name").AsString(), "Шевчук");
    }
    ds.first();
    EXPECT_EQ(ds.fieldByName("Note2").AsString(), "nІваненко");
}

// A record far down a list sorted by a column with NULLs and ties, upward
// or downward, lands on its place: the rows before it, read and counted from
// where it stands, are those the server puts before it, NULLs included, and
// walking back and on from it meets every row in the server's order.
TEST_P(DatasetConformance, AFarRecordAmongNullsAndTiesHasTheRowsBeforeItInOrder) {
    exec("DELETE FROM Person");
    QSqlDatabase db = conn().database();
    db.transaction();
    QList<QVariantList> rows;
    const int n = 1200;
    // Every fifth row has no town and every third no kind, and the rest share a few values, so
    // both sort columns have long runs of equal values and of NULLs.
    for (int i = 1; i <= n; ++i) {
        const QVariant town = i % 5 == 0 ? QVariant() : QVariant(QString("Місто %1").arg(i % 7));
        const QVariant kind = i % 3 == 0 ? QVariant() : QVariant(i % 4);
        rows << QVariantList{QString("P%1").arg(i), town, kind};
    }
    insertRows(conn(), "Person", {"Name", "Town", "Kind"}, rows);
    db.commit();
    // The second text is the order the server is asked for. It ends in the key, upward even after
    // downward columns, because only the key settles the ties.
    struct Case {
        const char* index;
        const char* serverOrder;
    };
    const Case cases[] = {
        {"Town", "Town, ID_Person"},
        {"Town DESC", "Town DESC, ID_Person"},
        {"Town;Kind", "Town, Kind, ID_Person"},
        {"Kind DESC;Town DESC", "Kind DESC, Town DESC, ID_Person"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        QList<qint64> order;
        QSqlQuery q(db);
        // The expected order comes from the server itself, since SQLite puts NULLs first in an
        // upward order and PostgreSQL puts them last.
        ASSERT_TRUE(q.exec(QString("SELECT ID_Person FROM Person ORDER BY ") + c.serverOrder));
        while (q.next())
            order << q.value(0).toLongLong();
        ASSERT_EQ(order.size(), n);
        Dataset ds;
        person(ds);
        ds.setIndexFieldNames(c.index);
        ds.open();
        // Either end, rows among NULLs and rows among values.
        for (int pos : {n - 1, 0, n / 2, 7, n - 8, n / 3, 2 * n / 3 + 1}) {
            SCOPED_TRACE(pos);
            ASSERT_TRUE(ds.locate("ID_Person", order[pos]));
            EXPECT_EQ(ds.fieldByName("ID_Person").AsLargeInt(), order[pos]);
            // The number is right although the rows before the record were not all read.
            EXPECT_EQ(ds.recNo(), pos + 1);
            EXPECT_LT(ds.bufferedCount(), n / 2) << "the rows around it only";
        }
        // 801 is the last position of the loop above, so the cursor stands there already; changing
        // that list means changing this value.
        int pos = 2 * n / 3 + 1;
        // 450 steps back lead to position 351, through rows that were not held and have to be read
        // backwards.
        for (int i = 0; i < 450; ++i) {
            ds.prior();
            --pos;
            ASSERT_EQ(ds.fieldByName("ID_Person").AsLargeInt(), order[pos]) << "back at " << pos;
        }
        EXPECT_EQ(ds.recNo(), pos + 1);
        for (ds.next(), ++pos; !ds.eof(); ds.next(), ++pos)
            ASSERT_EQ(ds.fieldByName("ID_Person").AsLargeInt(), order[pos]) << "on at " << pos;
        // The walk on ends one past the last position, so no row was missing between 351 and the
        // end.
        EXPECT_EQ(pos, n);
        EXPECT_EQ(ds.recordCount(), n);
    }
}

// Put in another order, a list stays on its record and opens the new order
// at it: near the top among the rows from the first, farther down with the
// rows from it on, the rows before it coming as navigation asks. Wherever it
// lands the re-sort costs the same statements, and the record is current
// when the open's AfterScroll comes. NULLs, ties, downward columns and an
// order with a time; a filtered list, and an order by a time on PostgreSQL
// (read back rounded), are read through to the record and keep it too. A record deleted
// elsewhere leaves the list on its first record; one whose sort value
// changed elsewhere is still the one kept, where it sorts now.
TEST_P(DatasetConformance, AReSortKeepingARecordOpensTheNewOrderAtIt) {
    exec("DELETE FROM Person");
    QSqlDatabase db = conn().database();
    db.transaction();
    QList<QVariantList> rows;
    const int n = 1200;
    const QDateTime day(QDate(2020, 3, 1), QTime(8, 30));
    // 1200 rows with NULLs and repeated values in Town, Kind and Born; the names are unique and
    // padded, so an order by Name has no ties.
    for (int i = 1; i <= n; ++i)
        rows << QVariantList{QString("P%1").arg(i, 4, 10, QChar('0')),
                             i % 5 == 0 ? QVariant() : QVariant(QString("Місто %1").arg(i % 7)),
                             i % 3 == 0 ? QVariant() : QVariant(i % 4),
                             i % 4 == 0 ? QVariant() : conn().dialect().dateValue(day.addDays(i % 50))};
    insertRows(conn(), "Person", {"Name", "Town", "Kind", "Born"}, rows);
    db.commit();
    // Asks the server directly for the keys in a given order, for one filter or for all rows, as
    // the measure for what the dataset shows.
    const auto serverOrder = [&](const QString& order, const QString& where = QString()) {
        QList<qint64> keys;
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("SELECT ID_Person FROM Person" +
                           (where.isEmpty() ? QString() : " WHERE " + where) + " ORDER BY " + order));
        while (q.next())
            keys << q.value(0).toLongLong();
        return keys;
    };
    const auto key = [](Dataset& ds) { return ds.fieldByName("ID_Person").AsLargeInt(); };
    // The order the list is opened in, the one it is changed to, the same order in SQL with the
    // key to settle ties, and a filter or null.
    struct Case {
        const char* from;
        const char* to;
        const char* serverOrder;
        const char* filter;
    };
    const Case cases[] = {
        {"Name", "Town", "Town, ID_Person", nullptr},
        {"Town", "Town DESC;Kind", "Town DESC, Kind, ID_Person", nullptr},
        {"Name DESC", "Kind DESC;Town", "Kind DESC, Town, ID_Person", nullptr},
        {"Town;Kind", "Name DESC", "Name DESC, ID_Person", nullptr},
        {"Name", "Born;Name", "Born, Name, ID_Person", nullptr},
        {"Name", "Kind;Name DESC", "Kind, Name DESC, ID_Person", "Town = 'Місто 3'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.to) + (c.filter ? " filtered" : ""));
        const QList<qint64> order =
            serverOrder(c.serverOrder, c.filter ? QString::fromUtf8(c.filter) : QString());
        // Tells the lists that can open at the record from those read through to it: a filtered
        // one, and an order by Born on PostgreSQL. Only the first kind is held to the limits on
        // rows and statements below.
        const bool paged =
            !c.filter && !(GetParam() == DbKind::PostgreSQL && QString(c.to).startsWith("Born"));
        std::vector<quint64> statements;
        // Either end, in the first page and just past it, far down.
        const int page = DatasetInternal::kFirstChunk;
        // Three quarters of a page, a place well inside the part that is still read from the first
        // row.
        const int nearTop = page * 3 / 4;
        for (int pos : {0, nearTop, page - 1, page, page + 1, 700, int(order.size()) - 1}) {
            // The filtered list has only 137 rows, so positions beyond it are left out.
            if (pos >= order.size())
                continue;
            SCOPED_TRACE(pos);
            Dataset ds;
            person(ds);
            ds.setIndexFieldNames(c.from);
            if (c.filter) {
                ds.setFilter(QString::fromUtf8(c.filter));
                ds.setFiltered(true);
            }
            ds.open();
            ASSERT_TRUE(ds.locate("ID_Person", order[pos]));
            qint64 atScroll = -1;
            int scrolls = 0;
            // Set after the locate, so it sees only the scrolls of the re-sort; the last key it
            // stores is the one that counts.
            ds.AfterScroll = [&](Dataset& d) {
                atScroll = key(d);
                ++scrolls;
            };
            // The count covers the re-sort alone: the open and the search come before it, the walk
            // after it.
            SqlStatementCounter::start(db);
            ds.reorder(c.to);
            statements.push_back(SqlStatementCounter::count(db));
            SqlStatementCounter::stop(db);
            // Taken off before the walk, whose moves would otherwise overwrite what the re-sort
            // reported.
            ds.AfterScroll = nullptr;
            ASSERT_EQ(key(ds), order[pos]);
            EXPECT_EQ(atScroll, order[pos]) << "the last AfterScroll is on the record";
            EXPECT_GE(scrolls, 1);
            EXPECT_EQ(ds.recNo(), pos + 1);
            // Neither flag is set even on the first or the last position: the list landed on a
            // record, it did not run into an end.
            EXPECT_FALSE(ds.bof());
            EXPECT_FALSE(ds.eof());
            if (paged) {
                EXPECT_LT(ds.bufferedCount(), n / 2) << "the rows around it only";
                if (pos <= nearTop) {
                    EXPECT_TRUE(ds.holdsFromFirst()) << "near the top: the rows from the first";
                }
                if (pos >= 700) {
                    EXPECT_FALSE(ds.holdsFromFirst()) << "far down: the rows from it on";
                }
            }
            // currentRow counts within the rows held. If they start at the first of the list it
            // equals the position; if they start at the record it is 0, while recNo gives the
            // place in the whole list either way.
            if (ds.holdsFromFirst()) {
                EXPECT_EQ(ds.currentRow(), pos);
                EXPECT_EQ(ds.rowValue(0, ds.fieldByName("ID_Person").index()).toLongLong(), order[0]);
            } else {
                EXPECT_EQ(ds.currentRow(), 0);
            }
            // Back and on from it in the new order.
            int at = pos;
            // Up to 230 steps back, fewer near the top; from position 700 that leads to 470.
            for (; at > std::max(0, pos - 230); --at) {
                ds.prior();
                ASSERT_EQ(key(ds), order[at - 1]) << "back at " << at - 1;
            }
            // Passes the starting record again and goes up to 230 beyond it, so rows read before
            // and after it must join without a gap.
            for (; at < std::min(int(order.size()) - 1, pos + 230); ++at) {
                ds.next();
                ASSERT_EQ(key(ds), order[at + 1]) << "on at " << at + 1;
            }
            EXPECT_EQ(ds.recNo(), at + 1);
        }
        for (quint64 s : statements) {
            // Lists read through to the record need more reads the farther down it lies, so only
            // the others are compared.
            if (paged) {
                EXPECT_EQ(s, statements.front()) << "as many statements wherever the record lands";
            }
        }
    }

    // Deleted or changed elsewhere before the re-sort.
    const QList<qint64> byTown = serverOrder("Town, ID_Person");
    // Two different records, both far down the list, because the first round deletes its own and
    // the second still needs one.
    const qint64 gone = byTown[900], moved = byTown[950];
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "changed");
        const qint64 kept = deleted ? gone : moved;
        Dataset ds;
        person(ds);
        ds.setIndexFieldNames("Name");
        ds.open();
        ASSERT_TRUE(ds.locate("ID_Person", kept));
        if (deleted)
            exec("DELETE FROM Person WHERE ID_Person = ?", {kept});
        else
            exec("UPDATE Person SET Town = ? WHERE ID_Person = ?", {QString("Місто 00"), kept});
        // The dataset still holds the old row; only the re-sort finds out that it is gone or that
        // its town has changed.
        ds.reorder("Town");
        // Read after the change, so the expected place is where the record sorts now and not where
        // byTown had it.
        const QList<qint64> now = serverOrder("Town, ID_Person");
        if (deleted) {
            EXPECT_EQ(ds.recNo(), 1);
            EXPECT_EQ(key(ds), now[0]);
        } else {
            EXPECT_EQ(key(ds), kept);
            EXPECT_EQ(ds.fieldByName("Town").AsString(), "Місто 00");
            EXPECT_EQ(ds.recNo(), now.indexOf(kept) + 1);
        }
    }
}
