// The column-name hook and the failed-post event, on both back ends.
#include "DatasetTestDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"

namespace {
// Installs a restorer for the test's duration.
struct RestorerScope {
    // The hook is static, one for all datasets of the process, so it has to be in place before a
    // dataset opens and be gone before the next test.
    explicit RestorerScope(Dataset::ColumnNameRestorer r) { Dataset::setColumnNameRestorer(std::move(r)); }
    // Runs also when an ASSERT leaves the test early. It clears the hook and does not bring back
    // an earlier one, so only one scope may be alive at a time.
    ~RestorerScope() { Dataset::setColumnNameRestorer(nullptr); }
};

QStringList fieldNames(const Dataset& ds) {
    QStringList r;
    for (const DatasetField* f : ds.fields())
        r << f->name();
    return r;
}

class DatasetColumnNames : public DatasetDb {};
} // namespace

TEST_P(DatasetColumnNames, FieldsTakeTheRestoredSpellingOnBothBackEnds) {
    addPersons({{"Іваненко", "Київ", 12.5, 1}});
    QStringList seenTables;
    // The lambda writes to seenTables by reference; the list is declared first so that it outlives
    // the scope.
    RestorerScope scope([&](const QString& table, const QString& column) {
        seenTables << table;
        static const QStringList known = {"ID_Person", "Name", "Town", "Amount", "Born", "Active", "Kind"};
        for (const QString& k : known)
            if (k.compare(column, Qt::CaseInsensitive) == 0)
                return k;
        // A name outside the list, such as the alias kind_code, goes back unchanged.
        return column;
    });
    Dataset table;
    table.setConnection(&conn());
    table.setTableName("Person");
    table.open();
    EXPECT_EQ(fieldNames(table),
              QStringList({"ID_Person", "Name", "Town", "Amount", "Born", "Active", "Kind"}));
    EXPECT_TRUE(seenTables.contains("Person")) << "the restorer is told the table";
    // Posting still finds the server's columns.
    table.edit();
    // On PostgreSQL the column is really "town"; the post has to reach it from the restored
    // "Town".
    table.fieldByName("Town").setAsString("Рівне");
    table.post();
    EXPECT_EQ(scalar("SELECT Town FROM Person").toString(), "Рівне");

    // A join has no table of its own; an alias unknown to the restorer stays as the server gives it.
    seenTables.clear();
    Dataset join;
    join.setConnection(&conn());
    // The column is asked for as P.NAME, so getting "Name" back shows that the restorer works on a
    // query's columns too.
    join.setSql("SELECT P.NAME, P.Kind AS kind_code FROM Person P, Doc D WHERE 1 = 1 UNION SELECT Name, Kind "
                "FROM Person");
    join.open();
    EXPECT_EQ(fieldNames(join), QStringList({"Name", "kind_code"}));
    EXPECT_EQ(seenTables.value(0), QString());
}

TEST_P(DatasetColumnNames, WithoutARestorerPostgresNamesAreLowerCase) {
    Dataset table;
    table.setConnection(&conn());
    table.setTableName("Person");
    table.open();
    // Finding a field ignores case: "ID_Person" is found even where PostgreSQL has folded the name
    // to "id_person".
    ASSERT_NE(table.findField("ID_Person"), nullptr);
    if (GetParam() == DbKind::PostgreSQL)
        EXPECT_EQ(table.field(0).name(), "id_person");
    else
        EXPECT_EQ(table.field(0).name(), "ID_Person");
}

TEST_P(DatasetColumnNames, OnPostErrorFollowsAFailedPostOnly) {
    addPersons({{"Іваненко", "Київ", 12.5, 1}});
    Dataset ds;
    ds.setConnection(&conn());
    ds.setTableName("Person");
    QStringList events;
    ds.BeforePost = [&](Dataset&) { events << "BeforePost"; };
    // Records the state at the moment of the event, to show that the handler still finds the
    // record in insert.
    ds.OnPostError = [&](Dataset& d) { events << QStringLiteral("OnPostError:%1").arg(int(d.state())); };
    ds.AfterPost = [&](Dataset&) { events << "AfterPost"; };
    ds.open();

    ds.edit();
    ds.fieldByName("Kind").setAsInteger(4);
    ds.post();
    EXPECT_EQ(events, QStringList({"BeforePost", "AfterPost"}));

    // A required field left empty.
    events.clear();
    ds.append();
    EXPECT_THROW(ds.post(), VlmError);
    EXPECT_EQ(events,
              QStringList({"BeforePost", QStringLiteral("OnPostError:%1").arg(int(Dataset::State::Insert))}));
    EXPECT_EQ(ds.state(), Dataset::State::Insert);

    // The server refuses the row (a key that exists already).
    events.clear();
    // The record is still in insert after the first refusal. With a name it passes the required
    // check, and key 1, already taken, makes the server refuse it.
    ds.fieldByName("Name").setAsString("Коваль");
    ds.fieldByName("ID_Person").setAsInteger(1);
    EXPECT_THROW(ds.post(), VlmError);
    EXPECT_EQ(events.size(), 2);
    EXPECT_TRUE(events.value(1).startsWith("OnPostError"));
    ds.cancel();
    EXPECT_EQ(count("Person"), 1);
}

VLM_DATASET_BACKENDS(DatasetColumnNames);
