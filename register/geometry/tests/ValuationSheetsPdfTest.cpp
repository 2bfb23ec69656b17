// The parcel's valuation sheets through the preview's export to PDF: the
// parcel's cadastral number, its holder and area, its state act's number and
// date and the soil groups valued.
#include "data/MergeBaseHost.h"
#include "platform/report/ReportEngine.h"
#include "platform/sql/SqlDialect.h"
#include "register/geometry/RegisterMainCommands.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/ProgramPrinting.h"
#include "register/tests/RegisterFixture.h"
#include "shell/ReportRunner.h"
#include "testsupport/PdfText.h"
#include "testsupport/RichParcel.h"
#include "testsupport/ScriptedPrompt.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The reports shown while this lives, through the preview's PDF export: each
// report's text by its template's file name, a line's cells apart ("|") or
// run together as one text.
struct Sheets {
    enum class Cells { Apart, AsText };
    // Removed together with the PDFs in it when the struct goes; what the tests compare is the
    // text already taken into the map.
    QTemporaryDir out;
    QMap<QString, QString> texts;
    // Puts its own step in place of the runner's showing of a report: export to PDF, read the text
    // back, keep it. The lambda holds this, so the object must stay alive and in place while the
    // step is installed; the path of pdftotext is copied in, since the lambda outlives the
    // constructor's arguments.
    Sheets(const QString& pdftotext, Cells cells) {
        ReportRunner().SetShowReport([this, pdftotext, cells](ReportEngine& engine) {
            // Numbered by the texts held so far: 0.pdf for the first report, 1.pdf for the second,
            // and from 0 again after the map is cleared.
            const QString pdf = out.filePath(QStringLiteral("%1.pdf").arg(texts.size()));
            const QStringList lines = pdfThroughPreview(engine, pdftotext, pdf);
            // The key is the template's file name, so a second report from the same template
            // replaces the first. Lines "a|b" and "c" become "a|b|c" with the cells apart and "a b
            // c" as text, where a sentence split over cells or lines can be found whole.
            texts[QFileInfo(engine.fileName()).fileName()] =
                cells == Cells::Apart
                    ? lines.join(QLatin1Char('|'))
                    : lines.join(QLatin1Char(' ')).replace(QLatin1Char('|'), QLatin1Char(' '));
        });
    }
    // The step writes into this object's map, so it is taken out before the members go.
    ~Sheets() { ReportRunner().SetShowReport(nullptr); }
    // A copy's destructor would take the step out while the original still counted on it.
    Sheets(const Sheets&) = delete;
    Sheets& operator=(const Sheets&) = delete;
};
} // namespace

VLM_BOTH_BACKENDS(GuiValuationSheets, PdfShowsTheParcelAndItsAct, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RegisterDb db(kind);
    const SqlDialect& d = db.m.conn().dialect();
    const int p = db.addParcel("5123456789:01:001:0042", 0, "с. Вербівка, вул. Шкільна, 7");
    // The sheets are expected to show this as "1234,50", with two decimals and a comma.
    db.m.run("Update Object Set Area = 1234.5 Where ID_Object = ?", {p});
    const int user = db.build.holder({.ID_Object = p,
                                      .NameUser = "Коваленко Марія Іванівна",
                                      .Part = "1",
                                      .DateFirst = d.dateValue(QDate(2020, 1, 1))});
    // The series and the number are stored as one value, but looked for below as "ЯЯ" and
    // "123456", since the sheet may hold them in separate cells. The link takes the ids returned
    // above, so holder and parcel are seeded first.
    db.build.act({.Blank_Num = "ЯЯ123456",
                  .Reg_Number = "010212300042",
                  .Date_Reg = d.dateValue(QDate(2021, 3, 15)),
                  .Link = {user, p}});
    db.build.soil({.ID_Object = p,
                   .Name = "53г",
                   .ID_TypeLand = 13,
                   .Area = 5000,
                   .Agro = 40,
                   .Kof = 0.8,
                   .Cost = 120});
    db.start();
    ActiveMain main;
    main.Create();
    // ValuationSheet is given no parcel, it works from the current record; on another record the
    // checks below would read the wrong sheet.
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", p));

    Sheets sheets(pdftotext, Sheets::Cells::Apart);
    QMap<QString, QString>& texts = sheets.texts;
    ScriptedPrompt prompt;
    MainGeometry::ValuationSheet(true);
    MainGeometry::ValuationSheet(false);
    // Stops the test here, as the loop over an empty map would pass without checking anything.
    ASSERT_EQ(texts.size(), 2);
    for (auto t = texts.cbegin(); t != texts.cend(); ++t) {
        SCOPED_TRACE(t.key().toStdString());
        for (const char* shown : {"5123456789:01:001:0042", "Коваленко Марія Іванівна", "1234,50", "ЯЯ",
                                  "123456", "010212300042", "15.03.2021", "53г"})
            EXPECT_TRUE(t.value().contains(QString::fromUtf8(shown)))
                << shown << " not in " << t.value().toStdString();
    }
    EXPECT_TRUE(prompt.shown().isEmpty());
}

// Both sheets say of the act what is held: its registration number and date,
// the date alone while it has no number, and no label left without a value.
VLM_BOTH_BACKENDS(GuiValuationSheets, ActRegistrationWithWhatIsHeld, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RegisterDb db(kind);
    const SqlDialect& d = db.m.conn().dialect();
    // The second act differs in two ways: its blank has no series, so "серія" must not appear, and
    // its registration number is null, so the date follows "зареєстрований" directly.
    const struct {
        const char* ikn;
        const char* blank;
        QVariant regNumber;
        QDate registered;
        const char* said;
    } acts[] = {
        {"5123456789:01:001:0042", "ЯЯ123456", QStringLiteral("010212300042"), QDate(2021, 3, 15),
         "Правовстановлюючий документ: державний акт серія ЯЯ № 123456, зареєстрований за № 010212300042 "
         "від 15.03.2021"},
        {"5123456789:01:001:0043", "234567", QVariant(), QDate(2022, 6, 10),
         "Правовстановлюючий документ: державний акт № 234567, зареєстрований 10.06.2022"},
    };
    // Filled in the order of acts, so parcels[i] and acts[i] belong together in the loop below.
    QList<int> parcels;
    for (const auto& a : acts) {
        const int p = db.addParcel(QString::fromUtf8(a.ikn), 0);
        const int user = db.build.holder({.ID_Object = p,
                                          .NameUser = "Коваленко Марія Іванівна",
                                          .DateFirst = d.dateValue(QDate(2020, 1, 1))});
        db.build.act({.Blank_Num = QString::fromUtf8(a.blank),
                      .Reg_Number = a.regNumber,
                      .Date_Reg = d.dateValue(a.registered),
                      .Link = {user, p}});
        parcels << p;
    }
    db.start();
    ActiveMain main;
    main.Create();
    Sheets sheets(pdftotext, Sheets::Cells::AsText);
    QMap<QString, QString>& texts = sheets.texts;
    ScriptedPrompt prompt;
    for (int i = 0; i < parcels.size(); ++i) {
        SCOPED_TRACE(acts[i].ikn);
        ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", parcels[i]));
        // Without this a sheet that failed to show for the second parcel would leave the first
        // one's text in the map, and the count would still be 2.
        texts.clear();
        MainGeometry::ValuationSheet(true);
        MainGeometry::ValuationSheet(false);
        ASSERT_EQ(texts.size(), 2);
        for (auto t = texts.cbegin(); t != texts.cend(); ++t) {
            SCOPED_TRACE(t.key().toStdString());
            EXPECT_TRUE(t.value().contains(QString::fromUtf8(acts[i].said))) << t.value().toStdString();
            // This is what a number's label followed by the date would give with the number itself
            // empty.
            EXPECT_FALSE(t.value().contains(QStringLiteral("№ від"))) << t.value().toStdString();
        }
    }
    EXPECT_TRUE(prompt.shown().isEmpty());
}

// The rich parcel's sheets, the merge base linked with one field and no
// templates folder yet: the parcel, the act of its owners and its area.
VLM_BOTH_BACKENDS(GuiValuationSheets, RichParcelFromAFreshFolder, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    ProgramFunctions functions;
    RegisterDb db(kind);
    const RichParcel rich = RichParcel::Seed(db.m.conn());
    db.build.soil({.ID_Object = rich.Parcel,
                   .Name = "53г",
                   .ID_TypeLand = 13,
                   .Area = 1100,
                   .Agro = 40,
                   .Kof = 0.8,
                   .Cost = 120});
    db.start();
    const LinkedMergeBase merge(db);
    ActiveMain main;
    main.Create();
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", rich.Parcel));
    ASSERT_TRUE(db.dm().TbUser->locate("ID_User", rich.Holder1));
    Sheets sheets(pdftotext, Sheets::Cells::AsText);
    QMap<QString, QString>& texts = sheets.texts;
    ScriptedPrompt prompt;
    MainGeometry::ValuationSheet(true);
    MainGeometry::ValuationSheet(false);
    ASSERT_EQ(texts.size(), 2);
    for (auto t = texts.cbegin(); t != texts.cend(); ++t) {
        SCOPED_TRACE(t.key().toStdString());
        // The names and numbers come from RichParcel itself, so the check follows the seed when
        // that changes.
        for (const QString& shown :
             {RichParcel::Ikn, RichParcel::Owner1, QStringLiteral("1100,00"), QStringLiteral("123456"),
              RichParcel::ActRegNumber, QStringLiteral("15.03.2021")})
            EXPECT_TRUE(t.value().contains(shown))
                << shown.toStdString() << " not in " << t.value().toStdString();
    }
    // Printing has to leave this file in the host's report folder; the name is appended directly,
    // so ReportPath must end with a separator.
    EXPECT_TRUE(QFileInfo::exists(mergeBaseHost().ReportPath() + "Vlm5.dbf"));
    EXPECT_TRUE(prompt.shown().isEmpty());
}
