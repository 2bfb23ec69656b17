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

VLM_BOTH_BACKENDS(GuiValuationSheets, PdfShowsTheParcelAndItsAct, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RegisterDb db(kind);
    const SqlDialect& d = db.m.conn().dialect();
    const int p = db.addParcel("5123456789:01:001:0042", 0, "с. Вербівка, вул. Шкільна, 7");
    db.m.run("Update Object Set Area = 1234.5 Where ID_Object = ?", {p});
    const int user = db.build.holder({.ID_Object = p,
                                      .NameUser = "Коваленко Марія Іванівна",
                                      .Part = "1",
                                      .DateFirst = d.dateValue(QDate(2020, 1, 1))});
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
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", p));

    QTemporaryDir out;
    QMap<QString, QString> texts;
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        const QString pdf = out.filePath(QStringLiteral("%1.pdf").arg(texts.size()));
        texts[QFileInfo(engine.fileName()).fileName()] =
            pdfThroughPreview(engine, pdftotext, pdf).join(QLatin1Char('|'));
    });
    struct Reset {
        ~Reset() { ReportRunner().SetShowReport(nullptr); }
    } reset;
    ScriptedPrompt prompt;
    MainGeometry::ValuationSheet(true);
    MainGeometry::ValuationSheet(false);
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
    QTemporaryDir out;
    QMap<QString, QString> texts;
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        const QString pdf = out.filePath(QStringLiteral("%1.pdf").arg(texts.size()));
        texts[QFileInfo(engine.fileName()).fileName()] = pdfThroughPreview(engine, pdftotext, pdf)
                                                             .join(QLatin1Char(' '))
                                                             .replace(QLatin1Char('|'), QLatin1Char(' '));
    });
    struct Reset {
        ~Reset() { ReportRunner().SetShowReport(nullptr); }
    } reset;
    ScriptedPrompt prompt;
    MainGeometry::ValuationSheet(true);
    MainGeometry::ValuationSheet(false);
    ASSERT_EQ(texts.size(), 2);
    for (auto t = texts.cbegin(); t != texts.cend(); ++t) {
        SCOPED_TRACE(t.key().toStdString());
        for (const QString& shown :
             {RichParcel::Ikn, RichParcel::Owner1, QStringLiteral("1100,00"), QStringLiteral("123456"),
              RichParcel::ActRegNumber, QStringLiteral("15.03.2021")})
            EXPECT_TRUE(t.value().contains(shown))
                << shown.toStdString() << " not in " << t.value().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(mergeBaseHost().ReportPath() + "Vlm5.dbf"));
    EXPECT_TRUE(prompt.shown().isEmpty());
}
