// The templates shipped in "Reports" for the register's print commands: each
// command runs its template over the datasets it prepares, and the PDF shows
// the parcel's values.
#include "data/MergeBaseHost.h"
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "register/main/FMain.h"
#include "register/tests/ProgramPrinting.h"
#include "shell/ReportRunner.h"
#include "testsupport/PdfText.h"
#include "testsupport/PrintedText.h"
#include "testsupport/RichParcel.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Rows are written first, then db.start() and the main window, and one handler collects what each
// command prints. Every case triggers an action by name and compares the template's file name and
// the PDF's text with figures set up here.
VLM_BOTH_BACKENDS(GuiShippedReports, EachCommandPrintsTheParcel, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    ProgramFunctions functions;
    RegisterDb db(kind);
    const int parcel = db.addParcel("5123456789:01:001:0042", 0, "с. Вербівка, вул. Шкільна, 7");
    // The 'ю' in Ok marks the parcel for the list commands. The area 1234.5 is looked for in the
    // parcel list as "1 234,50", with a grouping space and two decimals.
    db.m.run("Update Object Set Area = 1234.5, Ok = 'ю' Where ID_Object = ?", {parcel});
    db.build.holder({.ID_Object = parcel,
                     .NameUser = "Коваль",
                     .Part = "3/4",
                     .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
    // The returned ID ties the two points and the stored side length below to this contour.
    const int polygon = db.build.contour({.ID_Object = parcel, .Number = 1, .Area = 1234.5});
    // A side's stored length stands with the point it reaches; a ring's
    // first point has none.
    db.build.points(VertexTable::Parcel(), polygon,
                    {{1, 5432101.25, 1234567.75, 151.5}, {2, 5432136.35, 1234567.75, 151.5}});
    // The length agrees with the points: 5432136.35 - 5432101.25 = 35.10, with the second
    // coordinate unchanged. It is stored on point 2, where the side ends, and N120 has to print it
    // as "35,10".
    db.m.run("Update Point Set LenLine = 35.1 Where ID_Polygon = ? And Number = 2", {polygon});
    // The single corner has no height. Its coordinates differ from those of the parcel's points,
    // so finding "5432111,50" in a sheet shows that the plan's points were printed and not only
    // the contour's.
    db.build.plan({.ID_Object = parcel, .Name = "Клуня", .IKN = "1", .Area = 96.25, .Perimetr = 40},
                  {{7, 5432111.5, 1234577.5, std::nullopt}});
    db.build.card({.C_Number = "К-77", .ID_TypeLegal = 1, .ID_User = 0, .ID_Object = parcel});
    db.start();
    TMain main;
    ScriptedPrompt prompt;
    // The cursor is put on the parcel and the plans are read again before any command runs. If the
    // parcel is not found the test ends here, since the cases below expect that parcel's values.
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", parcel));
    db.dm().TbPlan->refresh();

    QTemporaryDir out;
    QString text, file;
    // The handler runs while a command is being triggered and leaves its results in the two
    // strings. An ASSERT that fails inside it leaves only the handler, not the test; text then
    // stays empty and the checks in the loop fail as well.
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        file = QFileInfo(engine.fileName()).fileName();
        ASSERT_TRUE(engine.prepare());
        const QString pdf = out.filePath("report.pdf");
        ReportExport::toPdf(*engine.prepared(), pdf);
        QProcess p;
        // The final "-" sends the text to standard output, which is read below, and -layout keeps
        // the page's column arrangement.
        p.start(pdftotext, {"-layout", pdf, "-"});
        p.waitForFinished(30000);
        // simplified() turns every run of spaces and line ends into one space, so an expected
        // value such as "1 234,50" matches however wide the gaps in the layout are.
        text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    });
    // Each row gives the action's name, the template it must choose and texts the PDF must
    // contain. Several templates are reached by two actions, for example N103 and ToolButton19,
    // and both are tried. Expected numbers have a decimal comma and two places: 151.5 is "151,50".
    const struct {
        const char* item;
        const char* file;
        QStringList shows;
    } cases[] = {
        {"N120", "Ведомость координат без высот.frf", {"5123456789:01:001:0042", "5432101,25", "35,10"}},
        {"N101", "Ведомость координат с высотами.frf", {"1234567,75", "151,50"}},
        {"tbPrintTableClick", "Ведомость координат с высотами.frf", {"5432101,25"}},
        {"c2", "Список земельных участков.frf", {"с. Вербівка, вул. Шкільна, 7", "1 234,50"}},
        {"c1", "Список собственников по участкам.frf", {"3/4", "с. Вербівка"}},
        {"N103", "Поконтурная ведомость вычисления площадей.frf", {"Клуня", "96,25"}},
        {"ToolButton19", "Поконтурная ведомость вычисления площадей.frf", {"Клуня"}},
        {"N104", "Ведомость координат плана.frf", {"Клуня", "5432111,50"}},
        {"ToolButton18", "Ведомость координат плана.frf", {"1234577,50"}},
        {"ToolButton13",
         "Ведомость координат внутрихозяйственного устройства.frf",
         {"5432101,25", "5432111,50", "Клуня"}},
        {"N105", "Регистрационная карточка объектов недвижимости.frf", {"Клуня", "5123456789:01:001:0042"}},
        {"mPrintRegCard", "Регистрационная карточка.frf", {"К-77", "5123456789:01:001:0042"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Both results are emptied before each command. N101 and tbPrintTableClick use the same
        // template, so without this an action that printed nothing would pass on the text left by
        // the one before it.
        text.clear();
        file.clear();
        // The checks that follow rely on the handler having finished by the time trigger()
        // returns.
        main.Item(c.item)->trigger();
        EXPECT_EQ(file, QString::fromUtf8(c.file));
        for (const QString& s : c.shows)
            EXPECT_TRUE(text.contains(s)) << text.toStdString();
    }
    // The handler holds references to text, file and out, so it is taken away before these go out
    // of scope.
    ReportRunner().SetShowReport(nullptr);
    EXPECT_EQ(prompt.pending(), 0);
}

// The holders of the marked parcels are named, person or firm, beside the
// parcel's cadastral number.
VLM_BOTH_BACKENDS(GuiShippedReports, HoldersListNamesHoldersAndParcels, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    ProgramFunctions functions;
    RegisterDb db(kind);
    RichParcel::Seed(db.m.conn());
    // A holder known only by the name its row shows.
    const int other = db.addParcel("5123456789:01:001:0078", 0, "с. Вербівка, вул. Польова, 14");
    db.build.holder({.ID_Object = other,
                     .NameUser = "Гнатюк Олег",
                     .Part = "1",
                     .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
    // There is no Where clause, so the seeded parcel and the one added above are both marked and
    // the list has to cover both.
    db.m.run("Update Object Set Ok = ?", {QStringLiteral("ю")});
    db.start();
    // The merge base linked with one field and no templates folder yet.
    const LinkedMergeBase merge(db);
    const QString mergeBase = mergeBaseHost().ReportPath() + "Vlm5.dbf";
    // The folder must be missing at this point. Otherwise finding the file after the print would
    // not show that it was created in the meantime.
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(mergeBase).path()));
    TMain main;
    ScriptedPrompt prompt;
    QTemporaryDir out;
    QStringList pages;
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        ASSERT_TRUE(engine.prepare());
        const QString pdf = out.filePath("holders.pdf");
        ReportExport::toPdf(*engine.prepared(), pdf);
        pages = pdfPages(pdftotext, pdf);
    });
    main.Item("c1")->trigger();
    // The handler is removed before the checks, because an ASSERT that fails in the loop below
    // leaves the test at once, and the handler refers to its local variables.
    ReportRunner().SetShowReport(nullptr);
    EXPECT_TRUE(QFileInfo::exists(mergeBase));
    // The page text is split at '|' below to get single rows. Joining the pages with the same
    // character keeps the last row of one page apart from the first row of the next.
    const QString text = pages.join('|');
    // Each holder's row holds its parcel's number and its name.
    const struct {
        QString ikn, name;
    } rows[] = {{RichParcel::Ikn, RichParcel::Owner1},
                {RichParcel::Ikn, RichParcel::Owner2},
                {RichParcel::Ikn, RichParcel::Firm},
                {"5123456789:01:001:0078", "Гнатюк Олег"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name.toStdString());
        const QStringList lines = text.split('|').filter(r.name);
        // Exactly one row may hold the name: none means the holder was left out, two that he was
        // listed twice. The check also guards lines[0] below.
        ASSERT_EQ(lines.size(), 1) << text.toStdString();
        EXPECT_TRUE(lines[0].contains(r.ikn)) << lines[0].toStdString();
    }
    // Three holders of the seeded parcel and one of the added parcel give 3 + 1 = 4.
    EXPECT_TRUE(text.contains(QStringLiteral("Усього записів: 4"))) << text.toStdString();
    EXPECT_EQ(prompt.pending(), 0);
}

// The register's coordinate sheets and parcel list for the rich parcel, the
// merge base linked with one field and no templates folder yet.
VLM_BOTH_BACKENDS(GuiShippedReports, RichParcelInTheRegisterPrints, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    ProgramFunctions functions;
    RegisterDb db(kind);
    const RichParcel rich = RichParcel::Seed(db.m.conn());
    // Every parcel is marked, the seeded one included, so that the list commands c1 and c2 take it
    // in.
    db.m.run("Update Object Set Ok = ?", {QStringLiteral("ю")});
    db.build.plan({.ID_Object = rich.Parcel, .Name = "Склад", .IKN = "1", .Area = 48.5, .Perimetr = 29},
                  {{1, 5400020.25, 1300010.5, std::nullopt}});
    // The date goes through the connection's dialect because the test runs on two back ends. The
    // card must show it as "15.03.2021". Legal type 1 leads to the ordinary card; the end of the
    // test changes it to get the lease card.
    db.build.card({.C_Number = "РК-0077",
                   .Reg_Date = db.m.conn().dialect().dateValue(QDate(2021, 3, 15)),
                   .ID_TypeLegal = 1,
                   .ID_User = rich.Holder1,
                   .ID_Object = rich.Parcel});
    db.start();
    const LinkedMergeBase merge(db);
    TMain main;
    ScriptedPrompt prompt;
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", rich.Parcel));
    db.dm().TbPlan->refresh();
    QTemporaryDir out;
    QString text, file;
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        file = QFileInfo(engine.fileName()).fileName();
        ASSERT_TRUE(engine.prepare());
        const QString pdf = out.filePath("report.pdf");
        ReportExport::toPdf(*engine.prepared(), pdf);
        // Row marks become spaces here, since this test looks for texts anywhere in the report and
        // does not tie them to a row.
        text = pdfPages(pdftotext, pdf).join(' ').replace('|', ' ');
    });
    // These texts are shared by the three coordinate sheets: the parcel's number and address, the
    // contour's heading, one point with both coordinates, and the closing line with area and
    // perimeter.
    const QStringList sheet = {RichParcel::Ikn, RichParcel::Address,
                               QStringLiteral("Контур № 1, площа 1100,00 кв.м"),
                               QStringLiteral("5400046,38 1300012,50"),
                               QStringLiteral("Площа ділянки: 1100,00 кв.м, периметр: 131,24 м")};
    const struct {
        const char* item;
        const char* file;
        QStringList shows;
    } cases[] = {
        {"N120", "Ведомость координат без высот.frf", sheet},
        {"N101", "Ведомость координат с высотами.frf", sheet},
        {"tbPrintTableClick", "Ведомость координат с высотами.frf", sheet},
        {"ToolButton13",
         "Ведомость координат внутрихозяйственного устройства.frf",
         {RichParcel::Ikn, RichParcel::Address, QStringLiteral("5400046,38")}},
        {"c2", "Список земельных участков.frf", {RichParcel::Ikn, RichParcel::Address}},
        {"c1",
         "Список собственников по участкам.frf",
         {RichParcel::Owner1, RichParcel::Owner2, RichParcel::Firm}},
        // The parcel's building: its areas, its corners, its card with the
        // parcel's holders.
        {"N103",
         "Поконтурная ведомость вычисления площадей.frf",
         {RichParcel::Ikn, RichParcel::Address, QStringLiteral("Склад"), QStringLiteral("48,50")}},
        {"N104",
         "Ведомость координат плана.frf",
         {RichParcel::Ikn, RichParcel::Address, QStringLiteral("Склад"), QStringLiteral("5400020,25")}},
        {"N105",
         "Регистрационная карточка объектов недвижимости.frf",
         {RichParcel::Ikn, RichParcel::Address, QStringLiteral("Склад"), RichParcel::Owner1,
          RichParcel::Owner2, RichParcel::Firm}},
        // The card names the parcel, every holder in force and the decision.
        {"mPrintRegCard",
         "Регистрационная карточка.frf",
         {QStringLiteral("РК-0077"), QStringLiteral("15.03.2021"), RichParcel::Ikn, RichParcel::Address,
          RichParcel::Owner1, RichParcel::Owner2, RichParcel::Firm,
          QStringLiteral("рішення Вербівської сільської ради")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        text.clear();
        file.clear();
        main.Item(c.item)->trigger();
        EXPECT_EQ(file, QString::fromUtf8(c.file));
        for (const QString& s : c.shows)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << " not in: " << text.toStdString();
        // The area has to come out as 1100,00. A report with 1099,99 anywhere in its text fails,
        // even if all the expected texts are there too.
        EXPECT_FALSE(text.contains(QStringLiteral("1099,99"))) << text.toStdString();
        EXPECT_TRUE(PrintsClean(text));
    }
    // A lease's card names the lease in force and its lessee.
    db.m.run("Update RegCard Set ID_TypeLegal = 22");
    // The card's dataset was filled by the earlier print. Closing it makes the next print read the
    // row again with legal type 22.
    db.dm().QiRegCard->close();
    // Only the text is emptied. The file name still holds the ordinary card's template, which
    // differs from the one expected next, so a command that printed nothing would still fail.
    text.clear();
    main.Item("mPrintRegCard")->trigger();
    EXPECT_EQ(file, QStringLiteral("Регистрационная карточка для аренды.frf"));
    for (const QString& s : {QStringLiteral("РК-0077"), RichParcel::Ikn, RichParcel::Owner1, RichParcel::Firm,
                             RichParcel::LeaseNumber, RichParcel::Lessee})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << " not in: " << text.toStdString();
    ReportRunner().SetShowReport(nullptr);
    EXPECT_EQ(prompt.pending(), 0);
}
