// Every enabled item of the valuation window, pressed in the running program
// on a farm with two marked parcels: the farm's chain of territorial lists,
// the reports through the program's report engine and the import window
// all open and close without an exception, an error box or a window past
// the scripted services.
#include "app/Program.h"
#include "app/tests/ProgramFixture.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "register/valuation/FCalcKofAgro.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QDialog>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Names the controls whose press may leave the window unchanged, grouped under the reason why. The
// walk passes this table to Quiet, and the test expects nothing to remain, so a new control that
// does nothing visible fails until a reason is given for it here.
QHash<QString, const char*> valuationQuiet() {
    return CommandWalk::Reasons(
        {{"nothing is printed by these two", {"N19", "N21"}},
         {"the sort mode's button has no command", {"ToolButton6"}},
         {"computes the fertility indices again, as the menu's item did before it: the same figures",
          {"ToolButton4"}},
         {"writes the results into the settings and the register window's box, not into this window",
          {"ToolButton8"}},
         {"holds a box of the tool bar, which is pressed on its own", {"ToolBar1/"}},
         {"reads the same rows again", {"nbRefresh"}}});
}
} // namespace

// The rows are written first, the datasets are read again, and only then does the window open. The
// pressing happens inside the handler, while Show is still running.
TEST(GuiCommandLinks, ValuationPressingWalk) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    RegisterBuilder b(DbConnection::current());
    b.insert(QStringLiteral("Area"), {QStringLiteral("ID_Area"), QStringLiteral("Name")},
             {12, QStringLiteral("Область")});
    b.insert(QStringLiteral("Region"),
             {QStringLiteral("ID_Area"), QStringLiteral("ID_Region"), QStringLiteral("Name")},
             {12, 345, QStringLiteral("Район")});
    b.insert(QStringLiteral("Advice"),
             {QStringLiteral("ID_Code"), QStringLiteral("ID_Area"), QStringLiteral("ID_Region"),
              QStringLiteral("ID_Advice"), QStringLiteral("Name")},
             {1, 12, 345, 67800, QStringLiteral("Рада")});
    const int firm = b.firm({.Name_Who = QStringLiteral("КСП Нива")});
    // The farm's ID_Advice is 1, the ID_Code of the Advice row above, not that row's own ID_Advice
    // of 67800. Farm number 5 is the key repeated in the parcels and in Category below.
    b.insert(QStringLiteral("Ksp"),
             {QStringLiteral("ID_Ksp"), QStringLiteral("ID_Advice"), QStringLiteral("ID_Firm"),
              QStringLiteral("Name"), QStringLiteral("AbsInCome"), QStringLiteral("TimeCap"),
              QStringLiteral("CostGrain")},
             {5, 1, firm, QStringLiteral("Нива"), 10, 33, 2});
    const struct {
        const char* ikn;
        const char* address;
        const char* soil;
        double area, road, agro;
    } parcels[] = {{"1234567801:01:001:0001", "вул. Садова, 1", "Чорнозем", 10000, 0, 60},
                   {"1234567801:01:001:0002", "вул. Садова, 2", "Лучний", 32000, 2000, 40}};
    for (const auto& p : parcels) {
        const int parcel = b.parcel({.IKN = QString::fromUtf8(p.ikn),
                                     .Address = QString::fromUtf8(p.address),
                                     .ID_State = 0,
                                     .Ok = QStringLiteral("ю")});
        QSqlQuery q(DbConnection::current().database());
        // Ties the new parcel to farm 5. The builder call above does not set the farm, and the
        // window is expected to open on that same number.
        q.prepare(QStringLiteral("Update Object Set ID_KSP = 5 Where ID_Object = ?"));
        q.addBindValue(parcel);
        ASSERT_TRUE(q.exec());
        // MoneyOneGrain starts with the same figure as Agro, 60 for the first parcel and 40 for
        // the second, while Kof and Cost start at zero.
        b.soil({.ID_Object = parcel,
                .Name = QString::fromUtf8(p.soil),
                .ID_TypeLand = 7,
                .Area = p.area,
                .Road = p.road,
                .Agro = p.agro,
                .MoneyOneGrain = p.agro,
                .Kof = 0,
                .Cost = 0});
    }
    // The pair 5 and 7 repeats the farm's number and the ID_TypeLand given to both soils, so this
    // row belongs to the same land as the parcels.
    b.insert(QStringLiteral("Category"),
             {QStringLiteral("ID_KSP"), QStringLiteral("ID_TypeLand"), QStringLiteral("People"),
              QStringLiteral("Cost"), QStringLiteral("CostIndex")},
             {5, 7, 2, 1000, 2});
    // The territorial lists read again, as the program reads them at start.
    for (Dataset* ds : {DM2->TbArea, DM2->TbKsp, DM2->TsKSP})
        ds->refresh();
    // The dataset is read again before the search, because the parcels were inserted after the
    // program had started. The first parcel is then the current row when the window opens.
    DM1->QbObject->refresh();
    ASSERT_TRUE(DM1->QbObject->locate(QStringLiteral("IKN"), QString::fromUtf8(parcels[0].ikn)));

    // Set only at the end of the handler, so the test also fails if the window never opened and
    // none of the checks inside ran.
    bool walked = false;
    ScriptedModalRunner modal;
    // The handler must be registered before Show is called. It captures by reference, which holds
    // because Show is called in this same scope, while the locals are alive.
    modal.expect("CalcKofAgro", [&](QDialog* d) {
        auto* w = static_cast<TCalcKofAgro*>(d);
        // EXPECT and not ASSERT inside the handler: a failing ASSERT returns without a value,
        // which does not compile in a lambda that returns int.
        EXPECT_EQ(w->logic.CurrentKsp, 5);
        d->show();
        const CommandWalk::PressResult r = CommandWalk::Press(d, {}, {});
        EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
        const QString quiet = r.Quiet(valuationQuiet());
        EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
        // Puts the names of the unchanged controls into the test's result record, and has no
        // effect on whether it passes.
        RecordProperty("unchanged", r.Unchanged.join(QLatin1Char(' ')).toStdString());
        // The farm's choice goes through the territorial lists.
        EXPECT_FALSE(r.Unchanged.contains(QStringLiteral("tbSelectKSP")));
        // Each computation and report of the window acts.
        for (const char* report : {"N13", "N17", "N7", "N8", "N9", "N10", "N11"})
            EXPECT_FALSE(r.Unchanged.contains(QLatin1String(report))) << report;
        d->hide();
        walked = true;
        return 0;
    });
    TCalcKofAgro::Show();
    EXPECT_TRUE(walked);
    // A count above zero would mean that a scripted window was never asked for.
    EXPECT_EQ(modal.pending(), 0);
}
