// One document from the database to a PDF: the rights holders of a parcel,
// printed through the report runner from the working data module's datasets.
#include "data/tests/ModulesFixture.h"

#include "platform/dataset/Dataset.h"
#include "platform/report/ReportExport.h"
#include "shell/ReportRunner.h"
#include "shell/StartData.h"
#include "shell/frVlmLib.h"
#include "testsupport/PdfText.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>

namespace {

// The test follows the data forward: rows go into the tables, the working datasets are placed on
// one parcel, the runner prepares the report and exports it, and the text is read back from the
// finished PDF with pdftotext.
TEST(DbReportProof, AParcelsRightsHoldersPrintIntoAPdf) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);

    Modules m(DbKind::SQLite); // the connection module creates the schema
    // The neighbouring parcel goes in first, so the one to be printed is not the first row
    // inserted.
    m.run("Insert Into Object (IKN, Address) Values (?, ?)", {"4624884200:01:001:0002", "с. Дубове"});
    m.run("Insert Into Object (IKN, Address) Values (?, ?)",
          {"4624884200:01:001:0001", "с. Липове, вул. Садова, 3"});
    // The keys are read back by cadastral number, so the test does not rely on how the database
    // numbers the rows.
    const int parcel =
        m.value("Select ID_Object From Object Where IKN = ?", {"4624884200:01:001:0001"}).toInt();
    const int other =
        m.value("Select ID_Object From Object Where IKN = ?", {"4624884200:01:001:0002"}).toInt();
    const auto holder = [&](int object, const char* name, const char* part, QDate since, double cost) {
        m.run("Insert Into UserRec (ID_Object, ID_Type, DateFirst, NameUser, Part, Cost) Values (?, 1, ?, ?, "
              "?, ?)",
              {object, QDateTime(since, QTime(0, 0)), QString::fromUtf8(name), part, cost});
    };
    // The two costs add up to 1000 + 234.56 = 1234.56, the total expected in words below. The
    // other parcel's holder would raise it to 1239.56.
    holder(parcel, "Петренко Іван Степанович", "1/2", QDate(2001, 2, 3), 1000);
    holder(parcel, "Бондар Олена Петрівна", "1/2", QDate(2005, 6, 7), 234.56);
    holder(other, "Інший Власник", "1", QDate(2010, 1, 1), 5);
    m.startWorking();
    // TbUser follows the current parcel, so the locate leaves it two of the three holders inserted
    // above.
    ASSERT_TRUE(DM1->QbObject->locate("ID_Object", parcel));
    ASSERT_EQ(DM1->TbUser->recordCount(), 2);

    auto lib = std::make_shared<TfrVlmLib>();
    ReportFunctionLibrary::registerLibrary(lib);
    TReportRunner runner;
    const QString pdf = m.env.path("Список.pdf");
    std::shared_ptr<const PreparedReport> prepared;
    // This step runs inside RunReportTemplate. The shared pointer keeps the prepared pages alive
    // after the run, for the barcode checks at the end.
    runner.SetShowReport([&](ReportEngine& engine) {
        engine.prepare();
        prepared = engine.prepared();
        ReportExport::toPdf(*prepared, pdf);
    });
    runner.SetReportVariable("DocDate", QDate(2024, 3, 5));
    runner.SetReportVariable("Executor", "Коваль О. П.");
    // As callers build it; the working folder has no copy, so the shipped one serves.
    runner.RunReportTemplate(
        StartData().WorkPath + "\\Reports\\Список правообладателей земельного участка.frf", true);
    ReportFunctionLibrary::unregisterLibrary(lib.get());
    // It is empty if the show step was not reached, and the checks below dereference it.
    ASSERT_TRUE(prepared);

    QProcess p;
    // The final "-" makes pdftotext write to standard output instead of a file.
    p.start(pdftotext, {"-enc", "UTF-8", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Line breaks and runs of spaces depend on the page layout; simplified() reduces each to one
    // space so that whole phrases can be searched for.
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    for (const char* expected : {
             "Список правовласників земельної ділянки",
             "Кадастровий номер: 4624884200:01:001:0001",
             "Адреса: с. Липове, вул. Садова, 3",
             "Петренко Іван Степанович",
             "3 лютого 2001 року",
             "Бондар Олена Петрівна",
             "7 червня 2005 року",
             "1 000,00",
             "234,56",
             "Усього правовласників: 2",
             "Загальна вартість: Одна тисяча двісті тридцять чотири гривні 56 копійок",
             "Складено 5 березня 2024 року",
             "Виконавець: Коваль О. П.",
             "Сторінка 1 з 1",
         })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\nin: " << text.toStdString();
    EXPECT_FALSE(text.contains("Інший Власник")); // another parcel's holder
    // Line numbers of the master band, in the holders' order.
    EXPECT_TRUE(text.contains(QRegularExpression("1 Петренко.*2 Бондар"))) << text.toStdString();

    // The barcode carries the cadastral number in bars and under them.
    const PreparedItem* barcode = nullptr;
    for (const PreparedItem& i : prepared->pages.at(0).items)
        if (i.object->name == "ParcelBarcode")
            barcode = &i;
    // Fatal on purpose, since the next checks read through the pointer.
    ASSERT_NE(barcode, nullptr);
    EXPECT_EQ(barcode->text, "4624884200:01:001:0001");
    EXPECT_FALSE(barcode->modules.empty());

    // Printing left the windows' datasets where they were.
    EXPECT_EQ(DM1->QbObject->fieldByName("ID_Object").AsInteger(), parcel);
    EXPECT_EQ(DM1->TbUser->recNo(), 1);
    EXPECT_FALSE(DM1->TbUser->controlsDisabled());
}

} // namespace
