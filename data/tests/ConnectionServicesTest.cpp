// The connection module's SQL services, dataset handlers and run log.
#include "ModulesFixture.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetRegistry.h"
#include "platform/sql/SqlDialect.h"
#include "testsupport/ScriptedPrompt.h"

#include <QDateTime>

namespace {
// Runs the call and gives back the message of the VlmError it throws. A call that returns normally
// gives "<no error>", which matches none of the expected openings, so a service that stays silent
// fails the check. Exceptions of other types pass through and fail the test.
QString failureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}
} // namespace

// The steps build on one another: the Polygon rows written for the first numbers are changed later
// to reach the result 0, and the Object row is read again by the GetSqlValue checks. Moving a step
// changes the numbers expected after it.
VLM_BOTH_BACKENDS(ConnectionServices, NextNumbersValuesAndFailures, DbKind kind) {
    Modules m(kind);
    TDM2& dm = *m.dm2;
    // A maximum over an empty table is one Null row: it gives 1, as no rows do.
    EXPECT_EQ(dm.GetNextInteger("Select MAX( Number) From Polygon Where (ID_Object = 5)"), 1);
    EXPECT_EQ(dm.GetNextInteger("Select Number From Polygon"), 1);
    m.run("Insert Into Object (IKN, Address) Values ('1', 'a')");
    // The insert leaves the key to the database, so it is read back before the polygons refer to
    // it.
    const int parcel = m.value("Select Max(ID_Object) From Object").toInt();
    for (int n : {1, 2, 5})
        m.run("Insert Into Polygon (ID_Object, ID_Layer, Number) Values (?, 1, ?)", {parcel, n});
    // The rows 1, 2 and 5 leave a gap: the maximum 5 gives 6, and the free 3 is not handed out.
    // The descending statement below returns 5, 2, 1, ends on 1 and so gives 2.
    EXPECT_EQ(dm.GetNextInteger(
                  QStringLiteral("Select MAX( Number) From Polygon Where (ID_Object = %1)").arg(parcel)),
              6);
    // The last row counts, so callers order their statements.
    EXPECT_EQ(dm.GetNextInteger("Select Number From Polygon Order By Number Desc"), 2);

    // A result of 0 is reported and returned.
    m.run("Update Polygon Set Number = -1 Where Number = 5");
    {
        // The update turned 5 into -1, the one number below zero, so the next one is -1 + 1 = 0.
        // The prompt has to exist before the call, because this case shows a message instead of
        // throwing and the caller still gets its 0.
        ScriptedPrompt prompt;
        prompt.expect("Не можливо виконати SQL запрос:");
        EXPECT_EQ(dm.GetNextInteger("Select MAX( Number) From Polygon Where Number < 0"), 0);
        EXPECT_TRUE(prompt.unexpected().isEmpty());
    }

    // Barcodes: the text of the last row read as a 64-bit number.
    EXPECT_EQ(dm.GetNextInt64("Select BARCODE From GosAkt WHERE (BARCODE > '1') ORDER BY BARCODE"), 1);
    // Sixteen digits do not fit a 32-bit integer. In ascending order the code ending in 7 is the
    // last row, and adding 1 gives the one ending in 8.
    m.run("Insert Into GosAkt (Barcode) Values ('1234502000000001')");
    m.run("Insert Into GosAkt (Barcode) Values ('1234502000000007')");
    EXPECT_EQ(dm.GetNextInt64("Select BARCODE From GosAkt ORDER BY BARCODE"), Q_INT64_C(1234502000000008));
    // Texts compare character by character: at the sixth place 'x' comes after the '0' of the
    // longer codes. This row is therefore the last one read, and since it is no number the service
    // throws instead of falling back to an earlier row.
    m.run("Insert Into GosAkt (Barcode) Values ('12345x')");
    EXPECT_TRUE(
        failureOf([&] {
            dm.GetNextInt64("Select BARCODE From GosAkt ORDER BY BARCODE");
        }).startsWith("Не можливо виконати SQL запрос:\nSelect BARCODE From GosAkt ORDER BY BARCODE\n"));

    // The starting text shows that the variable is overwritten even when the statement finds no
    // row: it becomes 0, not Null and not the old value.
    QVariant v = QStringLiteral("unchanged");
    dm.GetSqlValue("Select Name From Object Where ID_Object = -1", v);
    EXPECT_EQ(v, QVariant(0));
    // Here the row exists but its Name was never filled in, so the result is Null. A caller can
    // tell an empty field from a missing row, which gives 0.
    dm.GetSqlValue("Select Name From Object", v);
    EXPECT_TRUE(v.isNull());
    dm.GetSqlValue("Select Address From Object", v);
    EXPECT_EQ(v.toString(), "a");

    // A bad statement: the service's message, the statement, then the server's reason.
    const QString bad = QStringLiteral("Select Nothing From Nowhere");
    // The four services have to report a bad statement in the same form, so they run through the
    // same checks. The output variables live inside the lambdas because their contents do not
    // matter after a failure.
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { dm.GetNextInteger(bad); }, [&] { dm.GetNextInt64(bad); },
             [&] {
                 QVariant x;
                 dm.GetSqlValue(bad, x);
             },
             [&] {
                 QStringList l;
                 dm.FillStringsFromSql(bad, l, true, true);
             }}) {
        const QString msg = failureOf(call);
        EXPECT_TRUE(msg.startsWith("Не можливо виконати SQL запрос:\n" + bad + "\n")) << msg.toStdString();
        // The server's reason is worded differently by each back end, so the test asks only that
        // some text follows the statement.
        EXPECT_GT(msg.size(), QString("Не можливо виконати SQL запрос:\n" + bad + "\n").size());
    }
}

VLM_BOTH_BACKENDS(ConnectionServices, PickListsSkipEmptyTextsButKeepTheirIds, DbKind kind) {
    Modules m(kind);
    TDM2& dm = *m.dm2;
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (1, 'вулиця', 'вул.')");
    // This row carries two cases: the empty NameSmall drops its line from the two-column list, and
    // the blanks around the name have to be trimmed in the one-column list.
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (2, ' провулок ', '')");
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (3, 'площа', 'пл.')");
    QStringList lines{"kept"};
    // With false as the third argument the lines are added after those already there.
    // ID_TypeStreet goes to ListIds and not into the text. Positions in the two lists need not
    // match: "вулиця вул." stands at index 1, while its id 1 stands at index 0.
    dm.FillStringsFromSql("Select Name, NameSmall, ID_TypeStreet From TypeStreet Order By ID_TypeStreet",
                          lines, false, true);
    EXPECT_EQ(lines, QStringList({"kept", "вулиця вул.", "площа пл."}));
    EXPECT_EQ(dm.ListIds, QVector<qint32>({1, 2, 3}))
        << "entries stay in row order, also for rows without a line";

    // With true the list is emptied first, so "kept" is gone. The statement has no key column, so
    // each row adds the id 0. ListIds holds three entries and not six, because it starts afresh
    // with the call.
    dm.FillStringsFromSql("Select Name From TypeStreet Order By ID_TypeStreet", lines, true, true);
    EXPECT_EQ(lines, QStringList({"вулиця", "провулок", "площа"}));
    EXPECT_EQ(dm.ListIds, QVector<qint32>({0, 0, 0}));

    m.run("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, Cost) Values (1, 1, 1, 3.5)");
    m.run("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, Cost) Values (2, 1, 1, 2.125)");
    // Money is written with a comma and two decimals. 2.125 lies exactly halfway between 2.12 and
    // 2.13 and comes out as 2,12.
    dm.FillStringsFromSql("Select Cost From Ksp Order By ID_Ksp", lines, true, true);
    EXPECT_EQ(lines, QStringList({"3,50", "2,12"}));
}

// The first country of an empty table gets 1, the next one 2, whatever was typed.
VLM_BOTH_BACKENDS(ConnectionServices, DirectoryKeysNumberedFromOneAndKeptOnEdit, DbKind kind) {
    Modules m(kind);
    TDM2& dm = *m.dm2;
    Dataset& country = *dm.TbCountry;
    country.append();
    country.fieldByName("Name").setAsString("Україна");
    country.post();
    country.append();
    // The typed 804 is replaced when the row is posted: the largest key so far is 1, so the row
    // gets 2. The checks below look at both the table and the dataset's current row, which has to
    // show the new key without a refresh.
    country.fieldByName("ID_Country").setAsInteger(804);
    country.fieldByName("Name").setAsString("Польща");
    country.post();
    EXPECT_EQ(m.value("Select Max(ID_Country) From Country").toInt(), 2);
    EXPECT_EQ(country.fieldByName("ID_Country").AsInteger(), 2);
    // Editing keeps the key.
    country.edit();
    country.fieldByName("Name").setAsString("Республіка Польща");
    country.post();
    EXPECT_EQ(m.value("Select ID_Country From Country Where Name = ?", {QStringLiteral("Республіка Польща")})
                  .toInt(),
              2);
}

// A refused post gives the transaction back: the next post is written for all to see.
VLM_BOTH_BACKENDS(ConnectionServices, RefusedPostGivesTheTransactionBack, DbKind kind) {
    Modules m(kind);
    TDM2& dm = *m.dm2;
    m.run("Insert Into Area (ID_Area, Name) Values (5, 'Область')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (5, 1, 'Район')");
    // The rows were written past the datasets, so the area is read again and made current; the
    // region list follows the current area, and the assertion makes sure it has a row before an
    // advice is added.
    dm.TbArea->refresh();
    dm.TbArea->first();
    ASSERT_FALSE(dm.TbRegion->isEmpty());
    Dataset& advice = *dm.TbAdvice;
    advice.append();
    advice.fieldByName("ID_Region").Clear();
    EXPECT_THROW(advice.post(), VlmError);
    // The refused row is still being inserted and has to be dropped before a new one is begun.
    advice.cancel();
    advice.append();
    advice.fieldByName("ID_Advice").setAsInteger(100);
    advice.fieldByName("Name").setAsString("Рада");
    advice.post();
    // The test never sets ID_Code; the value 1 shows that the refused row used up no number.
    EXPECT_EQ(advice.fieldByName("ID_Code").AsInteger(), 1);
    {
        // A connection sees its own uncommitted rows, so counting through the module would prove
        // nothing. A second connection finds the row only if the post was really committed.
        DbConnection other;
        other.open(m.conn().target(), m.login(), QString());
        QSqlQuery q(other.database());
        ASSERT_TRUE(q.exec(other.dialect().adaptSql("Select Count(*) From Advice")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
}

// Deleting a role deletes its rights first; deleting a use its purposes.
VLM_BOTH_BACKENDS(ConnectionServices, DeletingRoleOrUseDeletesItsLinks, DbKind kind) {
    Modules m(kind);
    if (m.isPg()) // roles are written by an administrator
        m.grant(m.login(), 1, {60});
    TDM2& dm = *m.dm2;
    const int role = m.grant("clerk", 1, {21, 22});
    dm.TbRole->refresh();
    // The links follow the current role, so the count of 2, for the rights 21 and 22, holds only
    // once the cursor stands on this role.
    ASSERT_TRUE(dm.TbRole->locate("ID_Role", role));
    EXPECT_EQ(dm.TbRoleLnk->recordCount(), 2);
    // NameTypeRole is looked up in the list of rights, which is read again before the name is
    // checked.
    dm.TbTypeRole->refresh();
    EXPECT_EQ(dm.TbRoleLnk->fieldByName("NameTypeRole").AsString(), "Удаление и групповое редактирование");
    dm.TbRole->deleteRecord();
    EXPECT_EQ(m.value("Select Count(*) From RoleLnk Where ID_Role = ?", {role}).toInt(), 0);
    m.run("Insert Into TypeUses (Groupe, Number, Name) Values ('1', '01.01', 'Для ведення товарного "
          "виробництва')");
    const int typeUses = m.value("Select Max(ID_TypeUses) From TypeUses").toInt();
    m.run("Insert Into Uses (Name) Values ('Сільське господарство')");
    const int use = m.value("Select Max(ID_Uses) From Uses").toInt();
    m.run("Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (?, ?)", {use, typeUses});
    // The purposes are refreshed as well as the uses, because NameUses is put together from the
    // purpose's Number and Name; its Groupe takes no part.
    dm.TsTypeUses->refresh();
    dm.TbUses->refresh();
    ASSERT_TRUE(dm.TbUses->locate("ID_Uses", use));
    EXPECT_EQ(dm.TbUsesLnk->fieldByName("NameUses").AsString(), "01.01 Для ведення товарного виробництва");
    dm.TbUses->deleteRecord();
    EXPECT_EQ(m.value("Select Count(*) From UsesLnk").toInt(), 0);
}

VLM_BOTH_BACKENDS(ConnectionServices, CalculatedTexts, DbKind kind) {
    Modules m(kind);
    TDM2& dm = *m.dm2;
    m.run("Insert Into TypeOwner (ID_TypeOwner, Number, Name) Values (1, '1.1', 'Громадянин')");
    dm.TbTypeOwner->refresh();
    EXPECT_EQ(dm.TbTypeOwner->fieldByName("NameFull").AsString(), "1.1 Громадянин");
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (1, 'вулиця', 'вул.')");
    m.run("Insert Into Street (ID_TypeStreet, NameStreet) Values (1, 'Шевченка')");
    // No street type has the key 9. The full name is then the street name alone, with no blank in
    // front.
    m.run("Insert Into Street (ID_TypeStreet, NameStreet) Values (9, 'Лісова')");
    dm.TbTypeStreet->refresh();
    dm.TbStreet->refresh();
    QStringList streets;
    for (dm.TbStreet->first(); !dm.TbStreet->eof(); dm.TbStreet->next())
        streets << dm.TbStreet->fieldByName("NameFull").AsString();
    // The table is read in no promised order, so the texts are sorted. Capital Cyrillic letters
    // have lower codes than small ones, which puts "Лісова" before "вул. Шевченка".
    streets.sort();
    EXPECT_EQ(streets, QStringList({"Лісова", "вул. Шевченка"}));
}

// A new merge-base field is marked for export; a new login is stamped.
VLM_BOTH_BACKENDS(ConnectionServices, NewRowsMarkedAndStamped, DbKind kind) {
    Modules m(kind);
    if (m.isPg()) // logins are written by an administrator
        m.grant(m.login(), 1, {60});
    TDM2& dm = *m.dm2;
    dm.TbExport->append();
    // The mark is there as soon as the row is begun, before any post, so the row can be cancelled
    // and nothing is written.
    EXPECT_EQ(dm.TbExport->fieldByName("Flag").AsString(), "ю");
    dm.TbExport->cancel();
    dm.TbAccess->append();
    // The two dates are checked at different moments: DateCreate right after the append, DateEdit
    // in the table after the post.
    EXPECT_FALSE(dm.TbAccess->fieldByName("DateCreate").IsNull());
    dm.TbAccess->fieldByName("Login").setAsString("new");
    dm.TbAccess->post();
    EXPECT_FALSE(m.value("Select DateEdit From Access Where Login = 'new'").isNull());
}

// Edit kinds 1 to 3 have words; any other kind none.
VLM_BOTH_BACKENDS(ConnectionServices, EditKindsHaveWords, DbKind kind) {
    Modules m(kind);
    TDM2& dm = *m.dm2;
    const int run = dm.RunId;
    for (int k : {1, 3, 4})
        m.run("Insert Into EventEdit (ID_EventUser, ID_TypeEvent, ID_Code, DateEdit) Values (?, ?, 1, ?)",
              {run, k, m.conn().dialect().dateValue(QDateTime::currentDateTime())});
    // EventName is worked out from ID_TypeEvent, so a replacement statement has to keep that
    // column. The order by kind fixes the order of the words: 1, 3, then 4 with an empty text.
    dm.QbEvent->setSql("Select * From EventEdit Order By ID_TypeEvent");
    dm.QbEvent->open();
    QStringList kinds;
    for (; !dm.QbEvent->eof(); dm.QbEvent->next())
        kinds << dm.QbEvent->fieldByName("EventName").AsString();
    EXPECT_EQ(kinds, QStringList({"создание", "удаление", ""}));
}

VLM_BOTH_BACKENDS(ConnectionServices, EachRunLeavesOneRowCompletedAtTheEnd, DbKind kind) {
    // Taken before the run starts: a loaded machine may take seconds to start.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto m = std::make_unique<Modules>(kind);
    const int first = m->dm2->RunId;
    EXPECT_GT(first, 0);
    EXPECT_TRUE(m->value("Select DateOut From EventUser Where ID_EventUser = ?", {first}).isNull());
    // The edit log hangs under the run's row.
    m->dm2->TbEventEdit->append();
    // The new row takes the run's key by itself, from the current row of the run log.
    EXPECT_EQ(m->dm2->TbEventEdit->fieldByName("ID_EventUser").AsInteger(), first);
    m->dm2->TbEventEdit->cancel();
    // Moving off the run's row does not keep the end from being written.
    m->run("Insert Into EventUser (Login) Values ('other')");
    m->dm2->QbEventUser->refresh();
    m->dm2->QbEventUser->first();
    m->dm2->QbEventUser->next();
    // Destroying the module is what writes DateOut. The global pointer is cleared afterwards so
    // that nothing reaches the destroyed object through it.
    m->dm2.reset();
    DM2 = nullptr;

    // The module's connection ended with it, so the finished row is read through a new one. The
    // fixture stays alive because it still holds the work folder and the server database.
    DbConnection c;
    c.open(ConnectionTarget::fromServer(m->isPg() ? m->pg->serverText() : QString(), m->env.workFolder()),
           m->isPg() ? m->pg->user() : QString("sa"), QString());
    QSqlQuery q(c.database());
    ASSERT_TRUE(
        q.exec(c.dialect().adaptSql("Select ID_Access, OS, Computer, Screen, Login, Name, DateIn, DateOut "
                                    "From EventUser Where ID_EventUser = " +
                                    QString::number(first))));
    ASSERT_TRUE(q.next());
    if (!m->isPg()) {
        // The seeded administrator is the login's Access row.
        EXPECT_EQ(q.value(0).toInt(), 1);
        EXPECT_EQ(q.value(5).toString(), "Администратор");
        EXPECT_EQ(q.value(4).toString(), "sa");
    } else {
        EXPECT_TRUE(q.value(0).isNull()) << "a login without an Access row";
        EXPECT_TRUE(q.value(5).toString().isEmpty());
    }
    EXPECT_FALSE(q.value(1).toString().isEmpty());
    EXPECT_FALSE(q.value(2).toString().isEmpty());
    EXPECT_TRUE(q.value(3).toString().contains(QStringLiteral("х")));
    const QDateTime in = SqlDialect::dateFromDb(q.value(6));
    const QDateTime out = SqlDialect::dateFromDb(q.value(7));
    // The second taken off at the start leaves room for a stored date without fractions: a start
    // at 12:00:05.7 saved as 12:00:05 is still later than 12:00:04.7.
    EXPECT_GE(in, before);
    EXPECT_GE(out, in);
    EXPECT_FALSE(q.next());
    q.finish();
    QSqlQuery n(c.database());
    // The row added by hand is left out. A count of 1 shows that the end of the run completed the
    // row written at the start and did not add another.
    ASSERT_TRUE(n.exec(c.dialect().adaptSql("Select Count(*) From EventUser Where Login <> 'other'")) &&
                n.next());
    EXPECT_EQ(n.value(0).toInt(), 1);
}

VLM_BOTH_BACKENDS(ConnectionServices, TheComputerNameComesFromTheRegistryWhenItIsThere, DbKind kind) {
    // The computer name is stored in the run's row when the module starts, so the registry value
    // is written from the fixture's callback; set after the constructor it would come too late.
    Modules m(kind, "sa", [](Modules&) {
        Registry::writeValue(RegRoot::LocalMachine, RegKeys::ComputerName, "ComputerName", "WS-07");
    });
    EXPECT_EQ(m.value("Select Computer From EventUser Where ID_EventUser = ?", {m.dm2->RunId}).toString(),
              "WS-07");
}
