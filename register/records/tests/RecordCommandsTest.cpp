// The register's create, edit and delete commands on its grids, the
// parcel, holder and contour commands and the join of two parcels, on both
// back ends; cards answered by recording stand-ins.
#include "register/records/RecordCommands.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetRegistry.h"
#include "register/DetailCommands.h"
#include "register/tests/LaterLinks.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Wraps a UTF-8 narrow literal, so the Cyrillic texts below reach the database and the comparisons
// as proper QString values.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A parcel with a contour of three points and one of each detail, the
// login holding rights 21 and 22 unless told.
struct CommandDb : RegisterDb {
    // Keys of the rows the constructor inserts. The tests bind them in their SQL, so nothing here
    // relies on fixed key values.
    int parcel = 0, contour = 0;
    // The register's user deletes, edits geometry and enters leases (right 7).
    explicit CommandDb(DbKind kind, QList<int> rights = {7, 21, 22}) : RegisterDb(kind, rights) {
        // These rows go in before open() starts the register. The numbers matter to the tests: one
        // contour with exactly three points gives the counts of 3 for the point grid and part of
        // the 9 in the join.
        parcel = addParcel(QStringLiteral("0512300456:01:001:0001"), 0, u("вул. Садова, 1"));
        contour = addContour(parcel, {{10.5, 20}, {10, 30}, {20, 30}});
    }
    // Kept apart from the constructor so that a test can insert further holders, parcels or links
    // first and have them in the database when the register starts on this parcel.
    void open() { startOn(parcel); }
};

// Makes the database itself refuse to delete the rows of `table` that match `when`, an SQL
// condition on OLD. The trigger has the fixed name refuse_delete, which the caller drops by name.
// On SQLite a second call without that drop would fail, since the name would be taken.
void refuseDelete(RegisterDb& db, const char* table, const QString& when) {
    QSqlQuery q(db.m.conn().database());
    const QString t = QString::fromLatin1(table);
    bool ok;
    // PostgreSQL triggers can only call a function, so the function is created first, and && keeps
    // q on the statement that failed for lastError() below. PostgreSQL also requires the
    // parentheses around the WHEN condition, while SQLite raises the error inside the trigger
    // body.
    if (db.m.isPg())
        ok = q.exec(
                 QStringLiteral("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$ BEGIN RAISE EXCEPTION 'refused'; END $$")) &&
             q.exec(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON %1 FOR EACH ROW WHEN (%2) "
                                   "EXECUTE FUNCTION refuse_row()")
                        .arg(t.toLower(), when));
    else
        ok = q.exec(
            QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON %1 FOR EACH ROW WHEN %2 BEGIN "
                           "SELECT RAISE(ABORT, 'refused'); END")
                .arg(t, when));
    // ASSERT_TRUE returns from this helper only, so the calling test goes on after a failure here,
    // already marked as failed.
    ASSERT_TRUE(ok) << q.lastError().text().toStdString();
}
} // namespace

// Each grid's create and edit open its card in its mode; the servitude and
// lease grids reach their windows only once they are connected.
VLM_BOTH_BACKENDS(DetailGrids, CreateAndEditOpenTheirCards, DbKind kind) {
    // Runs Create and then Edit on each grid of the table and compares the recorded "card mode"
    // pairs. The servitude grid is in the same table although its card is reached through an
    // installed hook and not through `show`.
    CommandDb db(kind);
    db.open();
    QStringList shown;
    // Records what the command asked for and answers "Cancel", so no card in this test stores a
    // row.
    const Details::ShowCard show = [&](const QString& card, const QString& mode) {
        shown << card + QLatin1Char(' ') + mode;
        return QStringLiteral("Cancel");
    };
    // A grid's name and the card name its commands are expected to pass on.
    struct Case {
        const char* grid;
        const char* card;
    } cases[] = {
        {"DBGridPoint", "NewPoints"},
        {"DBGridVector", "NewVector"},
        {"DBGridPlan", "NewPlan"},
        {"DBGridPlanPoint", "NewPlanPoint"},
        {"DBGridAgro", "NewAgro"},
        {"DBGridAgroPoint", "NewAgroPoint"},
        {"DBGridUserDoc", "NewUserDoc"},
        {"DBGridServPoint", "NewServPoint"},
        {"DBGridLimination", "NewLimination"},
        {"DBGridLimPoint", "NewLimPoint"},
        {"DBGridMortgage", "NewMortgage"},
        {"DBGridPrivilege", "NewPrivilege"},
        {"DBGridServitut", "NewServitut"},
    };
    // Without the servitude card nothing opens.
    Details::Create(*Details::grid(QStringLiteral("DBGridServitut")), show);
    // Create was given a working `show` here, so an empty list means that the servitude grid does
    // not fall back on it when no card is installed.
    EXPECT_TRUE(shown.isEmpty());
    // Installed only after the check above, which needs the hook unset. It writes the same
    // "NewServitut New" form as `show`, so the loop can compare this grid like the others.
    Installed servitude(Details::ServitudeCard, [&](Details::CardMode mode) {
        shown << QStringLiteral("NewServitut ") + modeName(mode);
        return false;
    });
    for (const Case& c : cases) {
        const Details::Grid* g = Details::grid(QString::fromLatin1(c.grid));
        ASSERT_TRUE(g) << c.grid;
        // Looks the grid up backwards from its dataset and compares addresses: the result must be
        // the same Grid object, not an equal one.
        EXPECT_EQ(Details::gridOf(DatasetRegistry::find(g->dataset)), g) << c.grid;
        // Emptied for each grid, so the comparison below demands exactly one "New" followed by one
        // "Edit" and catches a card opened twice.
        shown.clear();
        Details::Create(*g, show);
        Details::Edit(*g, show);
        const QString card = QString::fromLatin1(c.card);
        EXPECT_EQ(shown, (QStringList{card + QStringLiteral(" New"), card + QStringLiteral(" Edit")}))
            << c.grid;
    }
    // The parcel grid comes first for the parcel query.
    EXPECT_EQ(Details::gridOf(db.dm().QbObject)->name, QStringLiteral("DBGridObject"));
    // A null dataset is accepted and belongs to no grid.
    EXPECT_EQ(Details::gridOf(nullptr), nullptr);
}

// The questions as shown, in the display formats; an empty grid asks
// nothing.
VLM_BOTH_BACKENDS(DetailGrids, DeleteQuestions, DbKind kind) {
    // Fills one row for each question that needs one and leaves the other grids empty. All rows
    // are written before open(), so the datasets find them when the register starts.
    CommandDb db(kind);
    // The lowest key is the contour's first point, the one made current below by first(). It gets
    // a height for the "H" part of the question, and the neighbour is tied to it so that the
    // vector grid has a row.
    const int point = db.m.value("Select Min(ID_Point) From Point").toInt();
    db.m.run("Update Point Set Z = 1.25 Where ID_Point = ?", {point});
    db.build.neighbour({.ID_Point = point,
                        .Litera = u("Б"),
                        .Opismej = u("Землі"),
                        .OpisDel = u("Коваль"),
                        .OpisAdr = u("вул. Лісна")});
    db.build.plan({.ID_Object = db.parcel, .Name = u("Сад"), .Number = 1, .Area = 12.5});
    db.m.run("Insert Into Mortgage (ID_Object, ID_Bank, Reg_Number) Values (?, 300001, ?)",
             {db.parcel, u("З-12")});
    db.open();
    // With `selected` left at 0 the question describes the current row; a count of selected rows
    // asks about them together.
    const auto question = [](const char* grid, int selected = 0) {
        return Details::DeleteQuestion(*Details::grid(QString::fromLatin1(grid)), selected);
    };
    db.dm().TbPoint->first();
    // The expected text is built from displayText(), so the question has to use the field's
    // display format and not the raw number.
    const QString x = db.dm().TbPoint->fieldByName("X").displayText();
    EXPECT_EQ(question("DBGridPoint"),
              u("Вы уверены, что хотите удалить координату № 1; X = ") + x + QStringLiteral("; Y = ") +
                  db.dm().TbPoint->fieldByName("Y").displayText() + QStringLiteral("; H = ") +
                  db.dm().TbPoint->fieldByName("Z").displayText() + QStringLiteral(" ?"));
    // Guards the comparison above, which takes its numbers from the same fields: the X of 10.5
    // must really be shown with a decimal comma.
    EXPECT_TRUE(x.contains(QLatin1Char(','))) << x.toStdString();
    // With three points selected the question names no number or coordinates, since it no longer
    // concerns one row.
    EXPECT_EQ(question("DBGridPoint", 3), u("Вы уверены, что хотите удалить выбранные координаты участка ?"));
    // The neighbour's four texts, Litera, Opismej, OpisDel and OpisAdr, are joined by single
    // spaces in that order.
    EXPECT_EQ(question("DBGridVector"),
              u("Вы уверены, что хотите удалить смежество Б Землі Коваль вул. Лісна ?"));
    EXPECT_EQ(question("DBGridPlan"),
              u("Вы уверены, что хотите удалить внутрихозяйственный план Сад площадью ") +
                  db.dm().TbPlan->fieldByName("Area").displayText() + QStringLiteral(" ?"));
    EXPECT_EQ(question("DBGridMortgage"), u("Вы уверены, что хотите удалить залог номер З-12 ?"));
    // An empty grid must give a null string; isNull() would reject one that is merely empty.
    for (const char* empty : {"DBGridAgro", "DBGridAgroPoint", "DBGridUserDoc", "DBGridServitut",
                              "DBGridLimPoint", "DBGridPrivilege", "DBGridLease"})
        EXPECT_TRUE(question(empty).isNull()) << empty;
}

// Selected points go together: all three, or, when the server refuses the
// second, none.
VLM_BOTH_BACKENDS(DetailGrids, SelectedPointsAllOrNone, DbKind kind) {
    CommandDb db(kind);
    db.open();
    const Details::Grid& g = *Details::grid(QStringLiteral("DBGridPoint"));
    // Taken in SortNumber order, so keys[1] is the middle point. A deletion going key by key would
    // already have removed keys[0] when the refusal comes, which is what makes the rollback
    // visible.
    const QVariantList keys = TestDb::runAll(
        db.m.conn(), "Select ID_Point From Point Where ID_Polygon = ? Order By SortNumber", {db.contour});
    ASSERT_EQ(keys.size(), 3);
    refuseDelete(db, "Point", QStringLiteral("OLD.ID_Point = %1").arg(keys[1].toInt()));
    EXPECT_THROW(Details::DeleteKeys(g, keys), VlmError);
    EXPECT_EQ(db.count("Select Count(*) From Point"), 3);
    // The open dataset must agree with the table after the failure and still show all three
    // points.
    EXPECT_EQ(db.dm().TbPoint->recordCount(), 3);
    // The second DeleteKeys uses the same keys and would be refused again with the trigger in
    // place. PostgreSQL needs the table named in DROP TRIGGER, SQLite does not.
    QSqlQuery(db.m.conn().database())
        .exec(db.m.isPg() ? QStringLiteral("DROP TRIGGER refuse_delete ON point")
                          : QStringLiteral("DROP TRIGGER refuse_delete"));
    Details::DeleteKeys(g, keys);
    EXPECT_EQ(db.count("Select Count(*) From Point"), 0);
}

// A lease for a firm's holder: lessor, representative and account from the
// firm; a cancelled card adds no parcel row, an accepted one adds the parcel.
VLM_BOTH_BACKENDS(DetailGrids, LeaseForAFirmHolder, DbKind kind) {
    CommandDb db(kind);
    // Leaves the type 4 inserted next as the only ownership type, so the holder below can only be
    // matched with that one.
    db.m.run("Delete From TypeOwner");
    db.build.ownership({.ID_TypeOwner = 4,
                        .Number = QStringLiteral("4"),
                        .Name = u("юрособа"),
                        .ID_TypeUser = true,
                        .ID_TypeRight = 1});
    const int firm = db.build.firm({.Name_Who = u("Агрофірма")});
    const int people = db.build.person({.Family = u("Директор")});
    // This link makes the person an employee of the firm, which is where the expected
    // ID_LessorPeople comes from.
    db.build.employee(firm, people);
    db.m.run("Insert Into Bank (ID_Bank, Name) Values (300001, 'Bank')");
    db.m.run("Insert Into BankScore (ID_Firm, ID_Bank, CountNumber) Values (?, 300001, '26001')", {firm});
    // The key is assigned by the database, so it is read back for the comparison with
    // ID_LessorBank.
    const int account = db.m.value("Select Max(ID_BankScore) From BankScore").toInt();
    db.build.holder({.ID_Object = db.parcel,
                     .ID_TypeOwner = 4,
                     .ID_Firm = firm,
                     .NameUser = u("Агрофірма"),
                     .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
    db.open();
    // Both datasets are read again so that they hold the ownership type and the firm added above
    // before Create looks at them.
    db.m.dm2->TbTypeOwner->refresh();
    db.dm().QbFirm->refresh();
    QString answer = QStringLiteral("Cancel");
    QVariantList lessor;
    // One card serves both runs, because `answer` is captured by reference and changed between
    // them. The lessor fields are read before any post, so they show what Create had filled in by
    // the time the card opened.
    Installed leaseCard(Details::LeaseCard, [&](Details::CardMode mode) {
        EXPECT_EQ(mode, Details::CardMode::New);
        Dataset& lease = *db.dm().QbLease;
        lessor = {lease.fieldByName("ID_LessorType").Value(),   lease.fieldByName("ID_LessorFirm").Value(),
                  lease.fieldByName("ID_LessorPeople").Value(), lease.fieldByName("ID_LessorBank").Value(),
                  lease.fieldByName("LessorName").Value(),      lease.fieldByName("ID_Kuatu").Value()};
        // Only the "Ok" run posts the lease; the cancelled run leaves the unposted row to Create.
        if (answer == QLatin1String("Ok"))
            lease.post();
        return answer == QLatin1String("Ok");
    });
    const Details::Grid& g = *Details::grid(QStringLiteral("DBGridLease"));
    // The empty ShowCard is enough, because the lease grid opens its window through
    // Details::LeaseCard.
    Details::Create(g, {});
    // Stops the test if the card was never shown, since the indexes below would then be out of
    // range.
    ASSERT_EQ(lessor.size(), 6);
    EXPECT_EQ(lessor[0].toInt(), 3);
    EXPECT_EQ(lessor[1].toInt(), firm);
    EXPECT_EQ(lessor[2].toInt(), people);
    EXPECT_EQ(lessor[3].toInt(), account);
    EXPECT_EQ(lessor[4].toString(), u("Агрофірма"));
    EXPECT_EQ(lessor[5].toString(), QStringLiteral("0512300456:01:001:0001"));
    // Checked between the two runs, so that the single row counted after "Ok" is known to come
    // from the accepted card.
    EXPECT_EQ(db.count("Select Count(*) From LeasePoly"), 0);
    answer = QStringLiteral("Ok");
    Details::Create(g, {});
    EXPECT_EQ(db.count("Select Count(*) From LeasePoly Where ID_Object = ?", {db.parcel}), 1);
    EXPECT_EQ(db.dm().QiLease->recordCount(), 1);
}

// A new parcel: on "Ok" the holder question, then the holder card in
// "Create" on a row of the new parcel; on "Cancel" back to the parcel and
// holder that were current.
VLM_BOTH_BACKENDS(ParcelCommands, NewParcelThenItsHolder, DbKind kind) {
    CommandDb db(kind);
    // Gives the parcel a holder before the register starts, so there is a current holder to return
    // to after the cancelled card.
    db.addHolder(db.parcel);
    db.open();
    ScriptedPrompt prompt;
    Dataset& parcels = *db.dm().QbObject;
    const int holder = db.dm().TbUser->fieldByName("ID_User").AsInteger();
    QStringList shown;
    QVariant holderParcel;
    // Plays both cards in turn: "NewObject" stores the parcel, and the second call looks at the
    // holder row that the command has prepared.
    Records::NewParcel([&](const QString& card, const QString& mode) {
        shown << card + QLatin1Char(' ') + mode;
        if (card == QLatin1String("NewObject")) {
            parcels.fieldByName("IKN").setAsString(QStringLiteral("0512300456:01:001:0009"));
            parcels.fieldByName("Address").setAsString(u("вул. Нова, 9"));
            parcels.post();
            // The question is expected only from here on, after the post, because it quotes the
            // new parcel's address. Asked any earlier, it would be an unexpected prompt.
            prompt.expect(u("Добавить собственника(ков) для созданного земельного участка вул. Нова, 9 ?"),
                          MbOk);
            return QStringLiteral("Ok");
        }
        // Read while the holder row is still unsaved, so the parcel key must have been set by the
        // command and not by the card. The row is then cancelled.
        holderParcel = db.dm().TbUser->fieldByName("ID_Object").Value();
        db.dm().TbUser->cancel();
        return QStringLiteral("Cancel");
    });
    EXPECT_EQ(shown, (QStringList{"NewObject New", "NewUser Create"}));
    const int created =
        db.m.value("Select ID_Object From Object Where Address = ?", {u("вул. Нова, 9")}).toInt();
    EXPECT_EQ(holderParcel.toInt(), created);

    // Puts the query back on the first parcel, so the cancelled run starts from a known parcel and
    // holder.
    ASSERT_TRUE(parcels.locate("ID_Object", db.parcel));
    Records::NewParcel([&](const QString&, const QString&) {
        parcels.cancel();
        return QStringLiteral("Cancel");
    });
    EXPECT_EQ(parcels.fieldByName("ID_Object").AsInteger(), db.parcel);
    EXPECT_EQ(db.dm().TbUser->fieldByName("ID_User").AsInteger(), holder);
    EXPECT_EQ(prompt.pending(), 0);
}

// The join: B's contours, holders (logged), acts, cards, technical
// documents, lease parcels, book links and certificate holders follow A; a
// book record A holds already and B's link to A go; Cancel at the deletion
// keeps an empty B; choosing A itself is refused.
VLM_BOTH_BACKENDS(ParcelCommands, JoinMovesEverythingOfTheOtherParcel, DbKind kind) {
    // Parcel A has one contour, B gets two, each of three points, so A must end with 3 contours
    // and 9 points. C serves as the far end of a link that has to survive the join.
    CommandDb db(kind);
    const int a = db.parcel;
    const int b = db.addParcel(QStringLiteral("0512300456:01:001:0002"), 0, u("вул. Садова, 2"));
    const int c = db.addParcel(QStringLiteral("0512300456:01:001:0003"), 0);
    db.addContour(b, {{1, 1}, {1, 2}, {2, 2}});
    db.addContour(b, {{3, 3}, {3, 4}, {4, 4}});
    db.addHolder(a);
    db.addHolder(b);
    // Each statement has a single parameter, the parcel, so the loop can bind B to all of them. B
    // is given book records 1 and 2.
    for (const char* sql : {"Insert Into GosaktLnk (ID_Gosakt, ID_User, ID_Object) Values (1, 1, ?)",
                            "Insert Into RegCardLnk (ID_RegCard, ID_User, ID_Object) Values (1, 1, ?)",
                            "Insert Into TechDocLnk (ID_TechDoc, ID_User, ID_Object) Values (1, 1, ?)",
                            "Insert Into LeasePoly (ID_Lease, ID_Object) Values (1, ?)",
                            "Insert Into CertUser (ID_Certificat, ID_Object) Values (1, ?)",
                            "Insert Into BookLnk (ID_BookRec, ID_Object) Values (1, ?)",
                            "Insert Into BookLnk (ID_BookRec, ID_Object) Values (2, ?)"})
        db.m.run(QString::fromLatin1(sql), {b});
    // A already holds book record 1, so moving B's two links as they are would give A that record
    // twice. The expected result is 1 and 2, two rows in all.
    db.m.run("Insert Into BookLnk (ID_BookRec, ID_Object) Values (1, ?)", {a});
    // Moved to A, this link would join A with itself, so it has to go; the next one, from B to C,
    // becomes a link from A to C.
    db.m.run("Insert Into ObjectLnk (ID_Primary, ID_Object, IKN) Values (?, ?, 'x')", {b, a});
    db.m.run("Insert Into ObjectLnk (ID_Primary, ID_Object, IKN) Values (?, ?, 'y')", {b, c});
    db.open();
    ScriptedPrompt prompt;
    // The log is compared by its growth, so entries written earlier do not matter. Only B's holder
    // moves, which adds one.
    const int logBefore = db.count("Select Count(*) From EventEdit Where TableName = 'user'");

    prompt.expect(Records::SelfJoinMessage());
    EXPECT_FALSE(Records::Join(a));

    // Cancel answers only the deletion of B. The join itself still counts as done and returns
    // true.
    prompt.expect(u("Удалить присоединяемый участок вул. Садова, 2 ?"), MbCancel);
    EXPECT_TRUE(Records::Join(b));
    EXPECT_EQ(db.dm().QbObject->fieldByName("ID_Object").AsInteger(), a);
    EXPECT_EQ(db.count("Select Count(*) From Polygon Where ID_Object = ?", {a}), 3);
    EXPECT_EQ(db.count("Select Count(*) From Point P, Polygon L Where P.ID_Polygon = L.ID_Polygon And "
                       "L.ID_Object = ?",
                       {a}),
              9);
    EXPECT_EQ(db.count("Select Count(*) From UserRec Where ID_Object = ?", {a}), 2);
    EXPECT_EQ(db.count("Select Count(*) From EventEdit Where TableName = 'user'"), logBefore + 1);
    // Each of these tables holds a single row, so the query needs no condition: the row must now
    // name A.
    for (const char* table : {"GosaktLnk", "RegCardLnk", "TechDocLnk", "LeasePoly", "CertUser"})
        EXPECT_EQ(
            db.m.value(QStringLiteral("Select ID_Object From %1").arg(QString::fromLatin1(table))).toInt(), a)
            << table;
    EXPECT_EQ(TestDb::runAll(db.m.conn(),
                             "Select ID_BookRec From BookLnk Where ID_Object = ? Order By ID_BookRec", {a}),
              (QVariantList{1, 2}));
    EXPECT_EQ(db.count("Select Count(*) From BookLnk"), 2);
    EXPECT_EQ(TestDb::runAll(db.m.conn(), "Select ID_Object From ObjectLnk Where ID_Primary = ?", {a}),
              (QVariantList{c}));
    EXPECT_EQ(db.count("Select Count(*) From ObjectLnk"), 1);
    EXPECT_EQ(db.count("Select Count(*) From Object Where ID_Object = ?", {b}), 1);
    EXPECT_EQ(prompt.pending(), 0);
}

// Without right 22 B's contours cannot move: nothing is joined, the query
// stays on A with the data layer's refusal; without right 21 nothing runs.
VLM_BOTH_BACKENDS(ParcelCommands, JoinRefusedLeavesEverything, DbKind kind) {
    // Holds right 21, so the join gets past its first check, and lacks 22, so it fails on the
    // contours.
    CommandDb db(kind, {21});
    const int a = db.parcel;
    const int b = db.addParcel(QStringLiteral("0512300456:01:001:0002"), 0);
    db.addContour(b, {{1, 1}, {1, 2}, {2, 2}});
    db.addHolder(b);
    // A holder, a contour and this link all belong to B, so the checks below would show a join
    // that was left half done.
    db.m.run("Insert Into GosaktLnk (ID_Gosakt, ID_User, ID_Object) Values (1, 1, ?)", {b});
    db.open();
    ScriptedPrompt prompt;
    // The refusal reaches the caller as an exception, unlike the missing right 21, for which Join
    // returns false.
    EXPECT_THROW(Records::Join(b), VlmError);
    EXPECT_EQ(db.dm().QbObject->fieldByName("ID_Object").AsInteger(), a);
    EXPECT_EQ(db.count("Select Count(*) From UserRec Where ID_Object = ?", {b}), 1);
    EXPECT_EQ(db.count("Select Count(*) From Polygon Where ID_Object = ?", {b}), 1);
    EXPECT_EQ(db.count("Select ID_Object From GosaktLnk"), b);
    EXPECT_EQ(prompt.pending(), 0);
}

// Right 22 is granted, so only the absence of 21 stands in the way. Each command must return false
// before asking anything, and the parcel and its contour must still be stored afterwards.
VLM_BOTH_BACKENDS(ParcelCommands, DeletionsNeedRight21, DbKind kind) {
    CommandDb db(kind, {22});
    db.addHolder(db.parcel);
    db.open();
    ScriptedPrompt prompt; // any question would fail the test
    EXPECT_FALSE(Records::DeleteParcel());
    EXPECT_FALSE(Records::DeleteHolder());
    EXPECT_FALSE(Records::DeletePolygon());
    EXPECT_FALSE(Records::Join(db.parcel + 1));
    EXPECT_EQ(db.count("Select Count(*) From Object"), 1);
    EXPECT_EQ(db.count("Select Count(*) From Polygon"), 1);
}
