/*
 * Checks the valuation itself: shares, fertility indices, soil-group costs and the cost of a
 * hectare, and the way they are stored. A test adjusts the fixture's rows by SQL, opens the
 * database so that module DM7 loads them, and then runs a CalcKofAgroLogic command. Results are
 * read from the tables, and in places also from DM7's datasets, which must show the new figures
 * without being reopened by the test. Messages are scripted through ScriptedPrompt. In the
 * fixture, farm 5 has two marked soil groups of 1 and 3 ha net with scores 60 and 40, and many
 * expected values follow from these.
 */
#include "common/GreedGauges.h"
#include "register/MainRoutines.h"
#include "register/valuation/tests/ValuationFixture.h"
#include "shell/Settings.h"

#include <QFile>

namespace {

// A land kind outside the four known ones, such as 5, is named as arable land. The cost of a share
// is the sum over the people, 1000 / 4 = 250, and 0 where there are no people, so there is no
// division by zero.
TEST(Valuation, CategoryNamesAndShareCost) {
    const struct {
        int kind;
        const char* name;
    } kinds[] = {{7, "рілля"}, {13, "пасовища"}, {14, "сіножаті"}, {10, "насадження"}, {5, "рілля"}};
    for (const auto& k : kinds)
        EXPECT_EQ(TDM7::UseAgroName(k.kind), u8(k.name)) << k.kind;
    const struct { double sum, people, cost; } costs[] = {{1000, 4, 250}, {0, 4, 0}, {1000, 0, 0}};
    for (const auto& c : costs)
        EXPECT_DOUBLE_EQ(TDM7::RCost(c.sum, c.people), c.cost) << c.sum << " / " << c.people;
}

TEST(Valuation, RoundingHalvesToEven) {
    EXPECT_DOUBLE_EQ(CalcKofAgroLogic::Round5(60.0 / 45), 1.33333);
    EXPECT_DOUBLE_EQ(CalcKofAgroLogic::Round5(40.0 / 45), 0.88889);
    // Both values are exact in binary, so they are true ties: 37.5 goes up to the even 38 and 12.5
    // down to the even 12. Rounding halves up would give 0.13 for the second.
    EXPECT_DOUBLE_EQ(CalcKofAgroLogic::Round2(0.375), 0.38);
    EXPECT_DOUBLE_EQ(CalcKofAgroLogic::Round2(0.125), 0.12);
}

VLM_BOTH_BACKENDS(Valuation, CategoryTableMadeWhenMissing, DbKind kind) {
    ValuationDb db(kind);
    // Opening a database without this table has to create it, and the list then stands open with
    // no rows.
    db.m.run("Drop Table Category");
    db.open();
    EXPECT_TRUE(db.dm().TableExists("Category"));
    EXPECT_TRUE(DM7->TbCategory->isActive());
    EXPECT_TRUE(DM7->TbCategory->isEmpty());
}

VLM_BOTH_BACKENDS(Valuation, ModuleFollowsTheParcelsFarm, DbKind kind) {
    ValuationDb db(kind);
    // A row of another farm with the same land kind: the filter has to hide it until SetKsp moves
    // the module to farm 6.
    db.m.run("Insert Into Category (ID_KSP, ID_TypeLand, People, Sum) Values (6, 7, 4, 1000)");
    db.open();
    TDM7& dm = *DM7;
    EXPECT_EQ(dm.TbCategory->filter(), "ID_KSP = 5");
    ASSERT_EQ(dm.TbCategory->recordCount(), 1);
    EXPECT_EQ(dm.TbCategory->fieldByName("UseAgroName").AsString(), u8("рілля"));
    // Marked parcels only, ordered by name.
    EXPECT_EQ(columnOf(*dm.TsGround, "Name"), QStringList({u8("Лучний"), u8("Чорнозем")}));
    // S carries the soil group's own area. The Area field of the same dataset reads 0 here, so
    // code that needs the soil group's size must take S.
    EXPECT_DOUBLE_EQ(dm.TsGround->fieldByName("S").AsFloat(), 32000);
    EXPECT_DOUBLE_EQ(dm.TsGround->fieldByName("Area").AsFloat(), 0);
    // With true, TbGround is ordered by parcel first, which puts Чорнозем of the first parcel
    // ahead of Лучний of the second. TsGround, from which the calculations and reports work, stays
    // ordered by name.
    dm.SortGround(true);
    EXPECT_EQ(columnOf(*dm.TbGround, "Name"), QStringList({u8("Чорнозем"), u8("Лучний")}));
    EXPECT_EQ(columnOf(*dm.TsGround, "Name"), QStringList({u8("Лучний"), u8("Чорнозем")}));

    CalcKofAgroLogic logic;
    // Changing the farm moves both lists: the category shows 1000 / 4 = 250, and the soil groups
    // are empty because farm 6 has none.
    logic.SetKsp(6);
    EXPECT_DOUBLE_EQ(dm.TbCategory->fieldByName("RCost").AsFloat(), 250);
    EXPECT_TRUE(dm.TsGround->isEmpty());
}

// A module made while the parcel has no farm stays closed until a farm is chosen.
VLM_BOTH_BACKENDS(Valuation, ChoosingAFarmOpensTheLists, DbKind kind) {
    ValuationDb db(kind);
    db.m.run("Update Object Set ID_KSP = Null Where ID_Object = ?", {db.p1});
    db.open();
    EXPECT_FALSE(DM7->TbCategory->isActive());
    ScriptedPrompt prompt;
    QStringList asked;
    // This hook stands in for the selection windows. Choosing a farm also means moving TbKsp to
    // it, which the real list would do, so the answer alone is not enough.
    TDM2::ShowTerritoryList = [&](const QString& list, const QString&) {
        asked << list;
        if (list == "TListAdvice")
            return QStringLiteral("Selected");
        if (list == "TListKSP")
            DM2->TbKsp->locate("ID_Ksp", 5);
        return QStringLiteral("Ok");
    };
    CalcKofAgroLogic logic;
    logic.FormCreate();
    // The hook is static and refers to a local list, so it is cleared as soon as the questions
    // have been asked.
    TDM2::ShowTerritoryList = nullptr;
    // The farm is reached from the top down, through area, region and council, and each list is
    // asked for once.
    EXPECT_EQ(asked, QStringList({"TListArea", "TListRegion", "TListAdvice", "TListKSP"}));
    EXPECT_EQ(logic.CurrentKsp, 5);
    EXPECT_EQ(logic.KspName, u8("Нива"));
    EXPECT_TRUE(DM7->TbCategory->isActive());
    EXPECT_EQ(DM7->TbCategory->recordCount(), 1);
    // The first parcel has lost its farm, so its soil group does not belong to farm 5 and just the
    // second parcel's is listed.
    EXPECT_EQ(columnOf(*DM7->TsGround, "Name"), QStringList({u8("Лучний")}));
}

VLM_BOTH_BACKENDS(Valuation, ShareAndIndices, DbKind kind) {
    ValuationDb db(kind);
    db.open();
    ScriptedPrompt prompt;
    CalcKofAgroLogic logic;
    logic.CurrentKsp = 5;
    // The average score is weighted by net area: (60 x 1 + 40 x 3) / 4 = 45. The share is 4 ha / 2
    // people = 2. An index is the score over the average, 60 / 45 = 1.33333 and 40 / 45 = 0.88889.
    // Costs use the rounded index: 1 ha x 1000 x 2 x 1.33333 = 2666.66 and 3 x 1000 x 2 x 0.88889
    // = 5333.34, together 8000.
    logic.CalculateSharesAndIndices();
    EXPECT_DOUBLE_EQ(db.category("Agro").toDouble(), 45.0);
    EXPECT_DOUBLE_EQ(db.category("Pay").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(db.category("Area").toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(db.category("Road").toDouble(), 0.2);
    EXPECT_DOUBLE_EQ(db.category("DifIncome").toDouble(), 45.0);
    EXPECT_DOUBLE_EQ(db.ground(db.g1, "Kof"), 1.33333);
    EXPECT_DOUBLE_EQ(db.ground(db.g2, "Kof"), 0.88889);
    EXPECT_NEAR(db.ground(db.g1, "Cost"), 2666.66, 1e-6);
    EXPECT_NEAR(db.ground(db.g2, "Cost"), 5333.34, 1e-6);
    EXPECT_DOUBLE_EQ(db.category("Sum").toDouble(), 8000);
    // The unmarked parcel's soil group is not touched.
    EXPECT_DOUBLE_EQ(db.ground(db.g3, "Kof"), 0);
    EXPECT_DOUBLE_EQ(db.ground(db.g3, "Cost"), 0);
    // These two read the open datasets, not the tables, so they fail if the calculation stores its
    // results without refreshing the lists. The list stands on Лучний, first by name.
    EXPECT_DOUBLE_EQ(DM7->TbCategory->fieldByName("RCost").AsFloat(), 4000);
    EXPECT_NEAR(DM7->TbGround->fieldByName("Kof").AsFloat(), 0.88889, 1e-9);
    EXPECT_FALSE(GreedGauges::instance().state().Visible);
}

// The total is a whole number, halves to even: 1234.5 -> 1234, 1235.5 -> 1236.
VLM_BOTH_BACKENDS(Valuation, TotalRoundsHalfToEven, DbKind kind) {
    for (const auto& [value, sum] : {std::pair{1234.5, 1234.0}, std::pair{1235.5, 1236.0}}) {
        ValuationDb db(kind);
        // With one soil group left, the average is its own score, so the index is exactly 1 and
        // the total equals the cost of a hectare. That lets the half reach the rounding unchanged.
        db.m.run("Delete From Ground Where ID_Ground <> ?", {db.g1});
        // One soil group: Kof 1, cost = 1 ha x Cost x 1.
        db.m.run("Update Category Set Cost = ?, CostIndex = 1", {value});
        db.open();
        ScriptedPrompt prompt;
        CalcKofAgroLogic logic;
        logic.CalculateSharesAndIndices();
        EXPECT_DOUBLE_EQ(db.category("Sum").toDouble(), sum) << value;
    }
}

VLM_BOTH_BACKENDS(Valuation, MissingInputsWriteNothing, DbKind kind) {
    // Missing inputs are collected, not reported one at a time: the first case gets three warnings
    // from one run. Setting Ok to null unmarks the parcels, and Road equal to Area leaves no net
    // area to average over.
    const struct {
        const char* update;
        QStringList warnings;
    } cases[] = {
        {"Update Category Set People = 0, Cost = 0, CostIndex = 0",
         {u8("количество сертификатов"), u8("стоимость одного гектара угодий"),
          u8("коєффициент индексации")}},
        {"Update Object Set Ok = Null", {u8("без записей в списке использования земель")}},
        {"Update Category Set Cost = 0 Where ID_KSP = 5; Update Object Set Ok = Null",
         {u8("стоимость одного гектара угодий"), u8("без записей в списке")}},
        {"Update Ground Set Road = Area", {u8("из-за отсутствия отмеченной почвенной характеристики")}},
    };
    for (const auto& c : cases) {
        ValuationDb db(kind);
        // The statements are run one by one, cut at a semicolon followed by a blank; a case
        // without that blank would be sent as a single statement.
        for (const QString& sql : QString::fromUtf8(c.update).split(QStringLiteral("; ")))
            db.m.run(sql);
        db.open();
        const QStringList ground = db.rows("Ground"), category = db.rows("Category");
        ScriptedPrompt prompt;
        for (const QString& w : c.warnings)
            prompt.expect(w);
        CalcKofAgroLogic logic;
        logic.CalculateSharesAndIndices();
        // A pending prompt would mean that an expected warning was not shown. The two tables are
        // then compared in full, since a warning must not leave partial results.
        EXPECT_EQ(prompt.pending(), 0) << c.update;
        EXPECT_EQ(db.rows("Ground"), ground) << c.update;
        EXPECT_EQ(db.rows("Category"), category) << c.update;
    }
}

// Without a score the averages are kept and no soil group changes.
VLM_BOTH_BACKENDS(Valuation, ZeroScoreChangesNoSoilGroup, DbKind kind) {
    ValuationDb db(kind);
    db.m.run("Update Ground Set Agro = 0");
    db.open();
    const QStringList ground = db.rows("Ground");
    ScriptedPrompt prompt;
    prompt.expect(u8("Дальнейший расчёт невозможен, из-за отсутствия бала бонитета агрогрупп !"));
    CalcKofAgroLogic logic;
    logic.CalculateSharesAndIndices();
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(db.rows("Ground"), ground);
    // The area was stored before the calculation stopped. The stop comes ahead of the indices,
    // which divide by the average score, here 0.
    EXPECT_DOUBLE_EQ(db.category("Area").toDouble(), 4.0);
}

VLM_BOTH_BACKENDS(Valuation, FailureMidPassChangesNoRow, DbKind kind) {
    ValuationDb db(kind);
    db.open();
    const QStringList ground = db.rows("Ground"), category = db.rows("Category");
    // The write to the second soil group is made to fail, so the failure can come after other rows
    // have been changed. Those have to be taken back with it.
    db.failOn("Ground", QStringLiteral("NEW.\"ID_Ground\" = %1").arg(db.g2));
    ScriptedPrompt prompt;
    CalcKofAgroLogic logic;
    EXPECT_THROW(logic.CalculateSharesAndIndices(), VlmError);
    EXPECT_EQ(db.rows("Ground"), ground);
    EXPECT_EQ(db.rows("Category"), category);
    // The list in memory has to go back as well: it shows the old average, and no edit is left
    // open that would block the next command.
    EXPECT_DOUBLE_EQ(DM7->TbCategory->fieldByName("Agro").AsFloat(), 0);
    EXPECT_EQ(DM7->TbCategory->state(), Dataset::State::Browse);
}

// Both back ends store the same figures.
TEST(PgValuation, DumpsAgree) {
    // The comparison needs both back ends at once, so it is a plain test with its own requirement
    // instead of one run per back end.
    VLM_REQUIRE_PG();
    QList<QStringList> dumps;
    for (DbKind kind : {DbKind::SQLite, DbKind::PostgreSQL}) {
        ValuationDb db(kind);
        db.m.run("Update Category Set Bdd = 40, Drk = 100, Drc = 20");
        db.open();
        ScriptedPrompt prompt;
        CalcKofAgroLogic logic;
        logic.CurrentKsp = 5;
        logic.CalculateMoneyValuation();
        QStringList dump;
        // The order is fixed by the key, because the two databases need not return rows in the
        // same order. Fifteen significant digits is what a double holds reliably; more would
        // compare noise of the last bits.
        QSqlQuery q = db.m.run("Select ID_Ground, Kof, Cost, Agro From Ground Order by ID_Ground");
        while (q.next())
            dump << QStringLiteral("%1 %2 %3 %4")
                        .arg(q.value(0).toInt())
                        .arg(q.value(1).toDouble(), 0, 'g', 15)
                        .arg(q.value(2).toDouble(), 0, 'g', 15)
                        .arg(q.value(3).toDouble(), 0, 'g', 15);
        q = db.m.run("Select Pay, Agro, Area, Road, DifIncome, Cost, Sum From Category");
        while (q.next())
            for (int i = 0; i < 7; ++i)
                dump << QString::number(q.value(i).toDouble(), 'g', 15);
        dumps << dump;
    }
    EXPECT_EQ(dumps[0], dumps[1]);
}

VLM_BOTH_BACKENDS(Valuation, MoneyValuation, DbKind kind) {
    ValuationDb db(kind);
    // Cost starts at 0, which the share calculation alone would refuse with a warning. No warning
    // is scripted, so the valuation must work out the cost of a hectare before it goes on to the
    // shares.
    db.m.run("Update Category Set Bdd = 40, Drk = 100, Drc = 20, Cost = 0");
    db.open();
    // The register shows another council's farm.
    DM2->TbAdvice->locate("ID_Code", 2);
    ASSERT_EQ(DM2->TbKsp->fieldByName("ID_Ksp").AsInteger(), 6);
    ScriptedPrompt prompt;
    CalcKofAgroLogic logic;
    logic.CurrentKsp = 5;
    logic.CalculateMoneyValuation();
    EXPECT_DOUBLE_EQ(db.category("DifIncome").toDouble(), 45);
    EXPECT_DOUBLE_EQ(db.category("Cost").toDouble(), 2145.0);
    // The total uses the new cost of a hectare: 4 ha x 2145 x 2 = 17160. The indices cancel out in
    // it, since 1 x 1.33333 + 3 x 0.88889 gives 4.
    EXPECT_DOUBLE_EQ(db.category("Sum").toDouble(), 17160);
    EXPECT_DOUBLE_EQ(db.ground(db.g1, "Kof"), 1.33333);
    EXPECT_EQ(DM2->TbKsp->fieldByName("ID_Ksp").AsInteger(), 5);
}

VLM_BOTH_BACKENDS(Valuation, MoneyValuationWithMissingInputs, DbKind kind) {
    // The three numbers are the category's area, share and cost afterwards. A cost of 1000 is the
    // fixture's value left alone, and 2145 is the newly calculated one. The cases that start with
    // Pay 3 tell a share that was kept from one that was recalculated.
    const struct {
        const char* update;
        QStringList warnings;
        double area, pay, cost;
    } cases[] = {
        // No district income: nothing stored, both step-4 texts for the empty averages.
        {"Update Category Set Bdd = 40, Drk = 0, Drc = 20",
         {u8("необходимо ввести диффеpенциальний pентний доход"), u8("о дифференциальном доходе"),
          u8("отмеченной почвенной характеристики")},
         0,
         0,
         1000},
        // No district score: averages kept, the cost of a hectare as it was.
        {"Update Category Set Bdd = 0, Drk = 100, Drc = 20", {u8("по админрайону !")}, 4, 2, 1000},
        // No certificates: the share stays as it was.
        {"Update Category Set Bdd = 40, Drk = 100, Drc = 20, People = 0, Pay = 3", {}, 4, 3, 2145},
        // No net area: the areas are written, no averages.
        {"Update Category Set Bdd = 40, Drk = 100, Drc = 20, Pay = 3; Update Ground Set Road = Area",
         {u8("о дифференциальном доходе"), u8("отмеченной почвенной характеристики")},
         0,
         3,
         1000},
    };
    for (const auto& c : cases) {
        ValuationDb db(kind);
        for (const QString& sql : QString::fromUtf8(c.update).split(QStringLiteral("; ")))
            db.m.run(sql);
        db.open();
        ScriptedPrompt prompt;
        // For the case without warnings nothing is scripted: missing certificates pass silently in
        // this command, unlike in the share calculation.
        for (const QString& w : c.warnings)
            prompt.expect(w);
        CalcKofAgroLogic logic;
        logic.CurrentKsp = 5;
        logic.CalculateMoneyValuation();
        EXPECT_EQ(prompt.pending(), 0) << c.update;
        EXPECT_DOUBLE_EQ(db.category("Area").toDouble(), c.area) << c.update;
        EXPECT_DOUBLE_EQ(db.category("Pay").toDouble(), c.pay) << c.update;
        EXPECT_DOUBLE_EQ(db.category("Cost").toDouble(), c.cost) << c.update;
    }
}

// Not a farm of the database: nothing is computed.
VLM_BOTH_BACKENDS(Valuation, MoneyValuationNeedsTheFarm, DbKind kind) {
    ValuationDb db(kind);
    db.m.run("Update Category Set Bdd = 40, Drk = 100, Drc = 20");
    db.open();
    const QStringList category = db.rows("Category");
    ScriptedPrompt prompt;
    CalcKofAgroLogic logic;
    // No farm has this number, so the command has to end without falling back to the farm the
    // lists are showing.
    logic.CurrentKsp = 99;
    logic.CalculateMoneyValuation();
    EXPECT_EQ(db.rows("Category"), category);
}

VLM_BOTH_BACKENDS(Valuation, ResultsToTheFarm, DbKind kind) {
    ValuationDb db(kind);
    db.m.run("Update Category Set Cost = 900, Agro = 45, Pay = 2, Sum = 8000, People = 2, CostIndex = 2");
    db.m.run("Insert Into Category (ID_KSP, ID_TypeLand, People, Cost, CostIndex, Agro) "
             "Values (5, 10, 1, 500, 3, 30)");
    db.open();
    ScriptedPrompt prompt;
    CalcKofAgroLogic logic;
    logic.CurrentKsp = 5;
    // The arable category is made current and has to be current again at the end, although the
    // transfer also reads the category of kind 10.
    DM7->TbCategory->locate("ID_TypeLand", 7);
    logic.TransferResultsToSettings();
    // The land kind decides the farm's fields: kind 7 fills CostRil and AgroRil, kind 10 CostSad
    // and AgroSad.
    EXPECT_DOUBLE_EQ(db.farm("CostRil").toDouble(), 900);
    EXPECT_DOUBLE_EQ(db.farm("AgroRil").toDouble(), 45);
    EXPECT_DOUBLE_EQ(db.farm("CostSad").toDouble(), 500);
    EXPECT_DOUBLE_EQ(db.farm("AgroSad").toDouble(), 30);
    // No pasture category: the farm's pasture figures stay.
    EXPECT_DOUBLE_EQ(db.farm("CostPas").toDouble(), 77);
    EXPECT_DOUBLE_EQ(db.farm("AgroPas").toDouble(), 7);
    EXPECT_DOUBLE_EQ(db.farm("Pay").toDouble(), 2);
    // RCost 8000 / 2 = 4000, by CostIndex 2.
    EXPECT_DOUBLE_EQ(db.farm("CostPay").toDouble(), 2000);
    // The coefficient comes from the arable category, 2, and not from the other one, which has 3.
    EXPECT_EQ(Settings::Text(Setting::Edit19), "2");
    // The file itself is read, so a value that was kept in memory and not written out would be
    // noticed.
    QFile ini(Settings::FileName());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(ini.readAll()).contains(u8("Коэф.индексации=2")))
        << qPrintable(ini.fileName());
    // The register window's box must show the amount as the field formats it, not the bare number.
    EXPECT_EQ(CurrentMain().PanelTexts.value("EditCost"), DM2->TbKsp->fieldByName("CostPay").displayText());
    EXPECT_EQ(DM7->TbCategory->fieldByName("ID_TypeLand").AsInteger(), 7);
}

VLM_BOTH_BACKENDS(Valuation, CategoryRowsAndCards, DbKind kind) {
    ValuationDb db(kind);
    db.open();
    ScriptedPrompt prompt;
    CalcKofAgroLogic logic;
    logic.CurrentKsp = 5;
    // A new category without its land kind is refused and stays in insert.
    logic.NewCategory();
    // A value is entered first, so the refusal is about the missing land kind and not about an
    // empty record. The insert stays open, and the same row is saved once the kind is set.
    DM7->TbCategory->fieldByName("People").setAsFloat(3);
    prompt.expect(u8("Прежде чем сохранить необходимо выбрать тип использования земель !"));
    EXPECT_FALSE(CalcKofAgroLogic::SaveCategory());
    EXPECT_EQ(DM7->TbCategory->state(), Dataset::State::Insert);
    DM7->TbCategory->fieldByName("ID_TypeLand").setAsInteger(13);
    EXPECT_TRUE(CalcKofAgroLogic::SaveCategory());
    EXPECT_EQ(db.category("People", 13).toDouble(), 3);

    // Deleting asks first, naming the land kind.
    DM7->TbCategory->locate("ID_TypeLand", 7);
    // The question is answered twice, first with cancel and then with OK. DeleteCategory returns
    // whether the row was deleted, and after the refusal the current row is still there to be
    // asked about again.
    prompt.expect(u8("Вы уверены, что хотите удалить запись использования земель рілля ?"), MbCancel);
    EXPECT_FALSE(logic.DeleteCategory());
    prompt.expect(u8("Вы уверены, что хотите удалить запись использования земель рілля ?"), MbOk);
    EXPECT_TRUE(logic.DeleteCategory());
    // A null value means that there is no row of kind 7 any more; a row that remained would give
    // its number of people.
    EXPECT_TRUE(db.category("People").isNull());

    // The soil-group card: a blank name refused; its area is the soil group's.
    DM7->TbCategory->locate("ID_TypeLand", 13);
    // The soil groups listed are those of the current category's land kind, so moving g1 to kind
    // 13 and refreshing makes it the one row shown.
    db.m.run("Update Ground Set ID_TypeLand = 13 Where ID_Ground = ?", {db.g1});
    DM7->TbGround->refresh();
    ASSERT_EQ(DM7->TbGround->recordCount(), 1);
    const double parcelArea = db.m.value("Select Area From Object Where ID_Object = ?", {db.p1}).toDouble();
    DM7->TbGround->edit();
    // A name of blanks counts as empty. The refusal leaves the record in edit, so the next fields
    // can be set without a second edit().
    DM7->TbGround->fieldByName("Name").setAsString("   ");
    prompt.expect(u8("Прежде чем сохранить необходимо заполнить поле \"Наименование агрогруппы\" !"));
    EXPECT_FALSE(CalcKofAgroLogic::SaveGround());
    DM7->TbGround->fieldByName("Name").setAsString(u8("Чорнозем типовий"));
    // The card's S is saved to the soil group's Area column. The parcel has an Area column too,
    // which must keep its value, so it was read beforehand for comparison.
    DM7->TbGround->fieldByName("S").setAsFloat(12345);
    EXPECT_TRUE(CalcKofAgroLogic::SaveGround());
    EXPECT_DOUBLE_EQ(db.ground(db.g1, "Area"), 12345);
    EXPECT_EQ(db.m.value("Select Name From Ground Where ID_Ground = ?", {db.g1}).toString(),
              u8("Чорнозем типовий"));
    EXPECT_DOUBLE_EQ(db.m.value("Select Area From Object Where ID_Object = ?", {db.p1}).toDouble(),
                     parcelArea);
    // The list gives back the new area after saving, so S is read from the column it was written
    // to.
    EXPECT_DOUBLE_EQ(DM7->TbGround->fieldByName("S").AsFloat(), 12345);
}

} // namespace
