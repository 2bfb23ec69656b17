// The grid model over a dataset, checked by Qt's model tester through every
// kind of change the dataset makes.
#include "platform/dataset/DatasetModel.h"
#include "DatasetTestDb.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/SqlStatementCounter.h"
#include "testsupport/InsertRows.h"

#include <QAbstractItemModelTester>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTableView>

namespace {

// Messages the model tester logged during the current test. They are file-level because a Qt
// message handler is a plain function without a context pointer.
QStringList g_failures;
QtMessageHandler g_previous = nullptr;

// Keeps the tester's non-debug messages for the check at the end of a test and passes the rest to
// the handler that was installed before.
void collect(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (type != QtDebugMsg && ctx.category && QByteArray(ctx.category).startsWith("qt.modeltest"))
        g_failures << msg;
    else if (g_previous)
        g_previous(type, ctx, msg);
}

class DatasetModelDb : public DatasetDb {
protected:
    // Person i gets Amount i * 1.5 and Kind i % 3, so each Kind has 200 of the 600 rows. The
    // number in Name is padded to three digits, so sorting by Name gives the numeric order.
    void SetUp() override {
        DatasetDb::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it has to be
        // checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        QSqlDatabase db = conn().database();
        db.transaction();
        QList<QVariantList> rows;
        for (int i = 1; i <= 600; ++i)
            rows << QVariantList{QString("Особа %1").arg(i, 3, 10, QChar('0')), i * 1.5, i % 3};
        insertRows(conn(), "Person", {"Name", "Amount", "Kind"}, rows);
        db.commit();
        // Person 1 has two documents, person 2 one and person 3 none; the master and detail steps
        // rely on these counts.
        exec("INSERT INTO Doc (ID_Person, Title) VALUES (1, 'Акт'), (1, 'Витяг'), (2, 'Договір')");
        g_failures.clear();
        g_previous = qInstallMessageHandler(collect);
    }
    void TearDown() override {
        qInstallMessageHandler(g_previous);
        DatasetDb::TearDown();
    }
};

// A view sizes its row header while the model's rows are replaced: a
// re-sort onto a record far down costs no count of the rows before it then
// (the statements of the same re-sort without a view), and the number the
// header shows is the record's position once it is asked for.
TEST_P(DatasetModelDb, ARowHeaderCountsFarRowsWhenShownOnly) {
    QSqlDatabase db = conn().database();
    std::vector<quint64> statements;
    // The pass without a view gives the baseline count; each pass opens its own dataset so that
    // both start from the same state.
    for (const bool withView : {false, true}) {
        SCOPED_TRACE(withView);
        Dataset ds;
        ds.setConnection(&conn());
        ds.setTableName("Person");
        ds.setIndexFieldNames("Name");
        ds.open();
        ASSERT_TRUE(ds.locate("ID_Person", 451));
        DatasetModel model(&ds);
        QTableView view;
        if (withView) {
            view.setModel(&model);
            view.show();
        }
        // Counting starts once the view is shown and stops before headerData is called, so it
        // covers the re-sort alone.
        SqlStatementCounter::start(db);
        ds.reorder("Kind;Name");
        statements.push_back(SqlStatementCounter::count(db));
        SqlStatementCounter::stop(db);
        ASSERT_EQ(ds.fieldByName("ID_Person").AsInteger(), 451);
        EXPECT_FALSE(ds.holdsFromFirst());
        // Kind 0 fills positions 1 to 200. Person 451 has Kind 1 and is number 151 among 1, 4, ...
        // 451, which gives 200 + 151 = 351.
        EXPECT_EQ(model.headerData(ds.currentRow(), Qt::Vertical).toInt(), 351);
        EXPECT_EQ(ds.recNo(), 351);
    }
    EXPECT_EQ(statements[1], statements[0]);
}

TEST_P(DatasetModelDb, FollowsEveryChangeOfTheDataset) {
    Dataset ds;
    ds.setConnection(&conn());
    ds.setTableName("Person");
    ds.addField("Amount").setDisplayFormat("0.00");
    ds.addField("Name").setDisplayLabel("Прізвище");
    DatasetModel model(&ds);
    // In Warning mode a broken model rule is only logged and would not fail the test by itself;
    // collect gathers it. The tester is attached before open so that it sees the opening too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy current(&model, &DatasetModel::currentRowChanged);

    EXPECT_EQ(model.rowCount(), 0);
    ds.open();
    const int firstPage = model.rowCount();
    EXPECT_GT(firstPage, 0);
    EXPECT_LT(firstPage, 600);
    ASSERT_TRUE(model.canFetchMore(QModelIndex()));
    // The row counts expected below need every row held, not just the first page.
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 600);

    model.setColumns({"Name", "Amount", "Kind"});
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Прізвище");
    // Model row 1 is person 2, whose Amount is 2 * 1.5 = 3. The display role applies the format,
    // the edit role does not.
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "3,00");
    EXPECT_EQ(model.data(model.index(1, 1), Qt::EditRole).toString(), "3");
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);

    // Editing a cell edits that row; moving away posts it.
    ASSERT_TRUE(model.setData(model.index(4, 0), "Нова назва"));
    // Record numbers start at 1 and model rows at 0.
    EXPECT_EQ(ds.recNo(), 5);
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    EXPECT_FALSE(current.isEmpty());
    EXPECT_FALSE(model.setData(model.index(4, 1), "не число"));
    EXPECT_FALSE(model.takeError().isEmpty());
    // Writing to row 5 leaves row 4, which posts its pending name; the query below reads it from
    // the database.
    ASSERT_TRUE(model.setData(model.index(5, 1), "7,25"));
    EXPECT_EQ(scalar("SELECT Name FROM Person WHERE ID_Person = 5").toString(), "Нова назва");
    ds.post();
    EXPECT_EQ(model.data(model.index(5, 1)).toString(), "7,25");

    ds.append();
    EXPECT_EQ(model.rowCount(), 601);
    ds.cancel();
    EXPECT_EQ(model.rowCount(), 600);
    ds.setRecNo(10);
    ds.insert();
    ds.fieldByName("Name").setAsString("Вставлена");
    ds.post();
    // The insert was made at record 10, so the new row takes model row 9.
    EXPECT_EQ(model.data(model.index(9, 0)).toString(), "Вставлена");
    ds.deleteRecord();
    EXPECT_EQ(model.rowCount(), 600);

    ds.setFilter("Kind = 1");
    ds.setFiltered(true);
    EXPECT_EQ(model.rowCount(), 200);
    ds.refresh();
    ds.setFiltered(false);
    // The move to the last record happens while controls are disabled, so the tester checks the
    // model as it catches up.
    ds.disableControls();
    ds.last();
    ds.enableControls();
    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    ds.open();
    // The chosen columns outlast a close: none are reported while closed, and the same three
    // return.
    EXPECT_EQ(model.columnCount(), 3);

    // A detail's model follows its master's moves.
    Dataset doc;
    doc.setConnection(&conn());
    doc.setTableName("Doc");
    doc.setMaster(&ds, "ID_Person", "ID_Person");
    doc.open();
    DatasetModel docModel(&doc);
    QAbstractItemModelTester docTester(&docModel, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(docModel.rowCount(), 2);
    ds.next();
    EXPECT_EQ(docModel.rowCount(), 1);
    doc.append();
    doc.fieldByName("Title").setAsString("Нова");
    // Moving the master posts the pending document. Person 3 has none, and going back to person 2
    // finds two, the new one linked without its ID_Person being set here.
    ds.next();
    EXPECT_EQ(docModel.rowCount(), 0);
    ds.prior();
    EXPECT_EQ(docModel.rowCount(), 2);

    EXPECT_TRUE(g_failures.isEmpty()) << g_failures.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Db, DatasetModelDb, ::testing::Values(DbKind::SQLite),
                         [](const auto&) { return std::string("SQLite"); });

} // namespace
