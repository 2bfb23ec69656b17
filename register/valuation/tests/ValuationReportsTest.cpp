/*
 * Checks the valuation reports at three depths: the table built for each, the text a template
 * prints from it, and the text read back from a PDF. Table tests write their input with direct
 * SQL, open the database, and compare rows that build and rowsOf have joined into strings.
 * Printing tests replace the shared ReportRunner's show function, so that a report is prepared and
 * read instead of displayed, and put it back through a local Reset object. Several tests also
 * check that a list used for building is left on its first record.
 */
#include "register/valuation/ValuationReports.h"
#include "common/GreedGauges.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportExport.h"
#include "register/valuation/tests/ValuationFixture.h"
#include "shell/ReportRunner.h"
#include "testsupport/PdfText.h"

#include "shell/StartData.h"
#include <QProcess>

namespace {
using ValuationReports::Report;

// The table's rows, each its fields' texts joined by "|" (numbers rounded to 5 places).
QStringList rowsOf(ReportMemoryDataSource& t) {
    // Reading moves the table's cursor to the end. After rounding, QString::number writes at most
    // six significant digits, so 10000 stays as it is but 1234567 would read 1.23457e+06; expected
    // values have to fit that.
    QStringList rows;
    for (t.first(); !t.eof(); t.next()) {
        QStringList row;
        for (const QString& f : t.fields()) {
            const QVariant v = t.fieldValue(f);
            row << (v.typeId() == QMetaType::Double ? QString::number(std::round(v.toDouble() * 1e5) / 1e5)
                                                    : v.toString());
        }
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

// A report that cannot be built returns no table. The text "(none)" keeps that apart from a table
// without rows, which gives an empty list.
QStringList build(Report report, double* costPay = nullptr) {
    auto table = ValuationReports::BuildTable(report, costPay);
    return table ? rowsOf(*table) : QStringList({"(none)"});
}

VLM_BOTH_BACKENDS(ValuationReports, GroupsByNameAndParcel, DbKind kind) {
    ValuationDb db(kind);
    // A second soil group named as the first on the other parcel, one whose
    // roads take its whole area, and the scores of the first rows.
    db.addGround(db.p2, 7, u8("Чорнозем"), 20000, 0, 70);
    // Area equals road here, so nothing is left of the soil group and it is missing from both
    // reports.
    db.addGround(db.p1, 7, u8("Дорога"), 5000, 5000, 10);
    db.m.run("Update Ground Set Kof = 1.5, Cost = 100");
    db.open();
    // Grouped by name, Чорнозем has 1 + 2 = 3 ha and keeps the first row's score of 60. The next
    // report splits by parcel as well, so there the same soil shows 1 ha with 60 and 2 ha with 70.
    EXPECT_EQ(build(Report::N7), QStringList({u8("Лучний|3|40|1.5|0"), u8("Чорнозем|3|60|1.5|0")}));
    EXPECT_EQ(build(Report::N8), QStringList({u8("вул. Садова 1|Чорнозем|1||60|1.5|100"),
                                              u8("вул. Садова 2|Лучний|3||40|1.5|100"),
                                              u8("вул. Садова 2|Чорнозем|2||70|1.5|100")}));
    // The list is where it was.
    EXPECT_EQ(DM7->TsGround->recNo(), 1);
}

VLM_BOTH_BACKENDS(ValuationReports, ParcelsAndShares, DbKind kind) {
    ValuationDb db(kind);
    db.m.run("Delete From Ground");
    db.m.run("Update Object Set Address = ? Where ID_Object = ?", {u8("ВУЛ. САДОВА 1"), db.p2});
    // Each group has 2 ha with 0.1 ha of roads. Together that is 4 ha gross and 3.8 net, by Kof
    // 1.2 4.8 and 4.56. With Pay 2 the net figure gives 2.28 shares and the roads 0.2 x 1.2 / 2 =
    // 0.12; the costs add up to 10000.
    const int a = db.addGround(db.p1, 7, u8("Чорнозем"), 20000, 1000, 50);
    const int b = db.addGround(db.p2, 7, u8("Чорнозем"), 20000, 1000, 50);
    db.m.run("Update Ground Set Kof = 1.2, Cost = 5000 Where ID_Ground In (?, ?)", {a, b});
    db.m.run("Update Category Set Pay = 2");
    db.open();
    // Two addresses that differ in case only: one row with both.
    EXPECT_EQ(build(Report::N9), QStringList({u8("вул. Садова 1|4|4.8|3.8|4.56|10000|2.28|0.12")}));
    db.m.run("Update Category Set Pay = 0");
    // The direct SQL goes past the open dataset, which would still show Pay 2 without this. The
    // share is a divisor in this report, so at 0 it is refused with a message.
    DM7->TbCategory->refresh();
    ScriptedPrompt prompt;
    prompt.expect(u8("среднего пая"));
    EXPECT_EQ(build(Report::N9), QStringList({"(none)"}));
}

VLM_BOTH_BACKENDS(ValuationReports, NamesOfTwentyCharacters, DbKind kind) {
    ValuationDb db(kind);
    db.m.run("Delete From Ground");
    db.addGround(db.p1, 7, u8("Чорнозем звичайний малогумусний"), 10000, 0, 40);
    // The two names agree in their first 20 characters apart from case, so they make one row of 1
    // + 2 = 3 ha. Its figures are those of the group with 45, not the mean 42.5.
    db.addGround(db.p2, 7, u8("ЧОРНОЗЕМ ЗВИЧАЙНИЙ МАЛОГУМУСНИЙ ГЛИБОКИЙ"), 20000, 0, 45);
    db.m.run("Update Ground Set Kof = Agro / 10");
    db.open();
    EXPECT_EQ(build(Report::N10), QStringList({u8("Чорнозем звичайний м|3|45|4.5")}));
}

VLM_BOTH_BACKENDS(ValuationReports, SharesOverEveryCategory, DbKind kind) {
    ValuationDb db(kind);
    db.m.run("Update Category Set Pay = 2, Cost = 1000, Sum = 1, CostIndex = 2");
    db.m.run(
        "Insert Into Category (ID_KSP, ID_TypeLand, Pay, Cost, Sum, CostIndex) Values (5, 13, 1, 500, 1, 1)");
    db.m.run("Update Ground Set Cost = 3000 Where ID_Ground = ?", {db.g1});
    const int pasture = db.addGround(db.p1, 13, u8("Пасовище"), 10000, 2000, 30);
    db.m.run("Update Ground Set Cost = 2000 Where ID_Ground = ?", {pasture});
    db.open();
    double costPay = 0;
    // Each cost is first divided by its category's CostIndex: 3000 / 2 + 2000 / 1 = 3500. The
    // money share is 2 x 1000 + 1 x 500 = 2500, so the first parcel holds 3500 / 2500 = 1.4
    // shares. The second parcel's soil group has no cost and comes out at 0, but is still listed.
    EXPECT_EQ(build(Report::N11, &costPay),
              QStringList({QString::number(db.p1) + u8("|2|0.2|5000|1.4|вул. Садова 1"),
                           QString::number(db.p2) + u8("|3.2|0.2|0|0|вул. Садова 2")}));
    EXPECT_DOUBLE_EQ(costPay, 2500);
    // Building goes through the categories and has to put the list back on the record the user was
    // on.
    EXPECT_EQ(DM7->TbCategory->recNo(), 1);

    // Marked soil groups under a category without its indexation coefficient.
    db.m.run("Update Category Set CostIndex = 0 Where ID_TypeLand = 13");
    DM7->TbCategory->refresh();
    ScriptedPrompt prompt;
    prompt.expect(u8("коэффициента индексации для пасовища"));
    EXPECT_EQ(build(Report::N11), QStringList({"(none)"}));
}

// The shipped templates print the tables; the progress window closes.
VLM_BOTH_BACKENDS(ValuationReports, TemplatesPrintTheTables, DbKind kind) {
    ValuationDb db(kind);
    db.m.run("Update Category Set Pay = 2, Sum = 1");
    db.m.run("Update Ground Set Cost = 1000");
    db.open();
    QStringList printed;
    // The runner is shared and the function refers to a local list, so it must be removed before
    // that list is gone. Reset, declared after the list, does this even when the test ends early.
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        engine.prepare();
        for (const PreparedPage& p : engine.prepared()->pages)
            for (const PreparedItem& i : p.items)
                printed << i.text;
    });
    struct Reset {
        ~Reset() { ReportRunner().SetShowReport(nullptr); }
    } reset;
    ScriptedPrompt prompt;
    for (Report r : {Report::N7, Report::N8, Report::N9, Report::N10, Report::N11}) {
        // Cleared per report, so the check below cannot pass on an earlier report's text. After
        // the loop the list holds the last report, which the share cost check relies on.
        printed.clear();
        ValuationReports::Run(r);
        // Some of the reports list soil names and others addresses, hence the two alternatives.
        EXPECT_TRUE(printed.contains(u8("Лучний")) || printed.contains(u8("вул. Садова 2")))
            << qPrintable(ValuationReports::TemplateName(r)) << ": " << qPrintable(printed.join(" / "));
        EXPECT_FALSE(GreedGauges::instance().state().Visible);
    }
    EXPECT_TRUE(printed.contains(u8("Вартість паю: 2000"))) << qPrintable(printed.join(" / "));
}

// The reports' PDFs show their rows.
TEST(DbValuationReports, PdfShowsTheRows) {
    VLM_REQUIRE_PDFTOTEXT(tool);
    ValuationDb db(DbKind::SQLite);
    db.m.run("Update Category Set Pay = 2, Sum = 1");
    db.m.run("Update Ground Set Cost = 1000, Kof = 1.25");
    db.open();
    QStringList texts;
    int n = 0;
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        // A failed ASSERT leaves this function only, not the test. The missing text is then caught
        // by the count below, before the list is indexed.
        ASSERT_TRUE(engine.prepare());
        const QString pdf = db.m.env.path(QStringLiteral("report%1.pdf").arg(++n));
        ReportExport::toPdf(*engine.prepared(), pdf);
        QProcess p;
        // The final "-" sends the text to standard output, and UTF-8 is asked for because the
        // checks look for Cyrillic words.
        p.start(tool, {"-enc", "UTF-8", "-layout", pdf, "-"});
        p.waitForFinished(30000);
        texts << QString::fromUtf8(p.readAllStandardOutput());
    });
    struct Reset {
        ~Reset() { ReportRunner().SetShowReport(nullptr); }
    } reset;
    ScriptedPrompt prompt;
    for (Report r : {Report::N7, Report::N9, Report::N11})
        ValuationReports::Run(r);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].contains(u8("Лучний")) && texts[0].contains(u8("1,25000"))) << qPrintable(texts[0]);
    // The second parcel has 3 ha net: 3 x 1.25 / 2 = 1.875, printed as 1,88 with a decimal comma.
    EXPECT_TRUE(texts[1].contains(u8("вул. Садова 2")) && texts[1].contains(u8("1,88")))
        << qPrintable(texts[1]);
    EXPECT_TRUE(texts[2].contains(u8("Вартість паю: 2000"))) << qPrintable(texts[2]);
}

} // namespace
