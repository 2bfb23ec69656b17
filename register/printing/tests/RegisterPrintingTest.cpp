// Printing from the register window: fixed templates of "Reports" with the
// current parcel, the coordinate sheet's refusal, the holders of marked
// parcels and the registration card.
#include "register/printing/RegisterPrinting.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "register/main/FMain.h"
#include "register/tests/RegisterFixture.h"
#include "shell/MergeBaseLinks.h"
#include "shell/ReportRunner.h"
#include "shell/StartData.h"
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A one-line template in the working folder's "Reports".
void writeTemplate(const QString& name, const QString& text, const QString& dataset = QString()) {
    QDir().mkpath(StartData().WorkPath + "/Reports");
    QFile f(StartData().WorkPath + "/Reports/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString band = dataset.isEmpty()
                             ? QStringLiteral("type=\"reportTitle\"")
                             : QStringLiteral("type=\"masterData\" dataset=\"%1\"").arg(dataset);
    f.write(QStringLiteral(R"XML(<?xml version="1.0" encoding="UTF-8"?>
<report name="Проба" fontName="DejaVu Sans" fontSize="9">
  <page size="A4">
    <band %1 name="B" height="6">
      <memo name="Text" x="0" y="0" width="180" height="6">%2</memo>
    </band>
  </page>
</report>)XML")
                .arg(band, text)
                .toUtf8());
}

struct Printed {
    QStringList lines;
    Printed() {
        ReportRunner().SetShowReport([this](ReportEngine& engine) {
            engine.prepare();
            for (const PreparedPage& p : engine.prepared()->pages)
                for (const PreparedItem& i : p.items)
                    lines << i.text;
        });
    }
    ~Printed() { ReportRunner().SetShowReport(nullptr); }
};
} // namespace

VLM_BOTH_BACKENDS(GuiRegisterPrinting, FixedTemplatesSheetsHoldersAndCards, DbKind kind) {
    RegisterDb db(kind);
    const int marked = db.addParcel("1111111111:11:111:1111", 0, "с. Позначене");
    const int other = db.addParcel("2222222222:22:222:2222", 0, "с. Інше");
    const int bare = db.addParcel("3333333333:33:333:3333", 0, "с. Порожнє");
    db.m.run("Update Object Set Ok = 'ю' Where ID_Object = ?", {marked});
    const QDateTime first(QDate(2020, 1, 1), QTime(0, 0));
    db.build.holder({.ID_Object = marked, .NameUser = "Перший", .Part = "1/2", .DateFirst = first});
    db.build.holder({.ID_Object = other, .NameUser = "Другий", .Part = "1/3", .DateFirst = first});
    db.build.contour({.ID_Object = other, .Number = 1});
    db.build.card({.C_Number = "К1", .ID_TypeLegal = 22, .ID_User = 0, .ID_Object = marked});
    db.start();
    auto* main = new TMain;
    ScriptedPrompt prompt;
    Printed printed;
    TDM1& dm = db.dm();

    // A fixed template with the current parcel's values.
    writeTemplate("Ведомость координат без высот.frf", "[dm1.QbObject.\"Address\"]");
    ASSERT_TRUE(dm.QbObject->locate("ID_Object", marked));
    main->Item("N120")->trigger();
    EXPECT_EQ(printed.lines, QStringList{"с. Позначене"});

    // A template missing from the working folder and the shipped ones is named
    // by its place in the working folder, with the platform's separator.
    {
        QTemporaryDir noResources;
        const QByteArray resources = qgetenv("VLM_RESOURCES");
        qputenv("VLM_RESOURCES", noResources.path().toUtf8());
        prompt.expect(QStringLiteral("Не найден файл шаблона - ") + StartData().WorkPath +
                      "/Reports/Список земельных участков.frf");
        main->Item("c2")->trigger();
        EXPECT_EQ(prompt.pending(), 0);
        // Opening "Печать" shows the command disabled, naming its template.
        QMenu* print = main->findChild<QMenu*>(QStringLiteral("mPrint"));
        ASSERT_NE(print, nullptr);
        emit print->aboutToShow();
        EXPECT_FALSE(main->Item("c2")->isEnabled());
        EXPECT_EQ(main->Item("c2")->toolTip(), QStringLiteral("Список земельных участков.frf"));
        EXPECT_EQ(main->Item("mPrintRegCard")->toolTip(),
                  QStringLiteral("Регистрационная карточка.frf, Регистрационная карточка для аренды.frf"));
        if (resources.isEmpty())
            qunsetenv("VLM_RESOURCES");
        else
            qputenv("VLM_RESOURCES", resources);
        emit print->aboutToShow();
        EXPECT_TRUE(main->Item("c2")->isEnabled());
    }

    // The coordinate sheet: neither contour nor vertex refuses; a contour
    // without vertices prints.
    writeTemplate("Ведомость координат с высотами.frf", "[dm1.QbObject.\"IKN\"]");
    ASSERT_TRUE(dm.QbObject->locate("ID_Object", bare));
    printed.lines.clear();
    prompt.expect(QStringLiteral("Отсутствуют координаты для формирования ведомости координат"));
    main->Item("tbPrintTableClick")->trigger();
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_TRUE(printed.lines.isEmpty());
    ASSERT_TRUE(dm.QbObject->locate("ID_Object", other));
    main->Item("tbPrintTableClick")->trigger();
    EXPECT_EQ(printed.lines, QStringList{"2222222222:22:222:2222"});

    // Holders of marked parcels only; the query closes after the run, also
    // when the template cannot be read.
    writeTemplate("Список собственников по участкам.frf", "[dm1.QuerySQL.\"Part\"]", "dm1.QuerySQL");
    printed.lines.clear();
    main->Item("c1")->trigger();
    EXPECT_EQ(printed.lines, QStringList{"1/2"});
    EXPECT_FALSE(dm.QuerySQL->isActive());
    {
        QFile f(StartData().WorkPath + "/Reports/Список собственников по участкам.frf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<report");
    }
    prompt.expect(QString());
    main->Item("c1")->trigger();
    EXPECT_FALSE(dm.QuerySQL->isActive());

    // Registration card: none for this parcel; legal form 22 prints from the
    // lease template.
    ASSERT_TRUE(dm.QbObject->locate("ID_Object", other));
    prompt.expect(QStringLiteral(
        "Отсутствует регистрационная карточка или информация о земельном участке и субъекте права"));
    main->Item("mPrintRegCard")->trigger();
    EXPECT_EQ(prompt.pending(), 0);
    writeTemplate("Регистрационная карточка.frf", "Звичайна");
    writeTemplate("Регистрационная карточка для аренды.frf", "Оренда");
    ASSERT_TRUE(dm.QbObject->locate("ID_Object", marked));
    printed.lines.clear();
    main->Item("mPrintRegCard")->trigger();
    EXPECT_EQ(printed.lines, QStringList{"Оренда"});
    EXPECT_EQ(main->Item("mPrintRegCard")->shortcut(), QKeySequence("Alt+R"));

    // The real-estate card: names from the directories, "" when not found,
    // no gas supply; the plan contours with a number.
    db.m.run("Insert Into TypeMat (ID_TypeMat, Name) Values (7, 'Цегла')");
    db.m.run("Insert Into TypeEng (ID_TypeEng, Name) Values (3, 'Центральне')");
    db.m.run("Insert Into Land (ID_Object, Name, IKN, M_Base, M_Walls, E_Power, E_Gas) "
             "Values (?, 'Будинок', '1', 7, 99, 3, 3)",
             {marked});
    db.m.run("Insert Into Land (ID_Object, Name) Values (?, 'Сарай')", {marked});
    db.m.dm2->TbTypeMat->close();
    db.m.dm2->TbTypeEng->close();
    dm.TbPlan->refresh();
    ReportRunner().SetReportVariable("E_Gas", "kept");
    writeTemplate("Регистрационная карточка объектов недвижимости.frf",
                  "[M_Base]/[M_Walls]/[E_Power]/[E_Heating]/[E_Gas]/[dm1.QuerySQL.\"Name\"]", "dm1.QuerySQL");
    ASSERT_TRUE(dm.TbPlan->locate("Name", "Будинок"));
    printed.lines.clear();
    main->Item("N105")->trigger();
    EXPECT_EQ(printed.lines, QStringList{"Цегла//Центральне//kept/Будинок"});
    EXPECT_FALSE(dm.QuerySQL->isActive());
    EXPECT_FALSE(dm.qbCardUser->isActive());

    // Open, edit and create any template through the open dialog.
    ScriptedModalRunner modal;
    const QString chosen = StartData().StartPath + "/Reports/Проба.frf";
    {
        QDir().mkpath(StartData().StartPath + "/Reports");
        QFile::copy(StartData().WorkPath + "/Reports/Ведомость координат без высот.frf", chosen);
    }
    // The dialog starts in the folder that holds the templates.
    auto choose = [&modal](const QString& file) {
        modal.expect("OpenDialog1", [file](QDialog* d) {
            EXPECT_EQ(static_cast<QFileDialog*>(d)->directory().absolutePath(),
                      QDir(StartData().WorkPath + "/Reports").absolutePath());
            static_cast<QFileDialog*>(d)->selectFile(file);
            return int(QDialog::Accepted);
        });
    };
    printed.lines.clear();
    choose(chosen);
    main->Item("nReportOpen")->trigger();
    EXPECT_EQ(printed.lines, QStringList{"с. Позначене"});
    choose(StartData().StartPath + "/Reports/Немає.frf");
    main->Item("nReportOpen")->trigger();
    choose(StartData().StartPath + "/Reports/Немає.frf");
    main->Item("nReportEdit")->trigger();
    EXPECT_EQ(printed.lines, QStringList{"с. Позначене"});
    choose(chosen);
    QString designed;
    modal.expect("ReportDesigner", [&designed](QDialog* d) {
        designed = d->findChild<QPlainTextEdit*>("TemplateText")->toPlainText();
        return int(QDialog::Rejected);
    });
    main->Item("nReportEdit")->trigger();
    EXPECT_TRUE(designed.contains("dm1.QbObject")) << designed.toStdString();
    modal.expect("ReportDesigner", [&designed](QDialog* d) {
        designed = d->findChild<QPlainTextEdit*>("TemplateText")->toPlainText();
        return int(QDialog::Rejected);
    });
    // The merge base is rebuilt first; this register lists no fields for it.
    prompt.expect("Export.db");
    main->Item("nReportCreate")->trigger();
    EXPECT_FALSE(designed.contains("dm1.QbObject"));
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(modal.unexpected().isEmpty());
    delete main;
}

// The merge base's field list is empty on a new register: a template that
// does not read the merge base prints without a word about it; one that
// reads it is not printed and says why; with a field list it prints.
VLM_BOTH_BACKENDS(GuiRegisterPrinting, TheMergeBaseRefusalOnlyWhenATemplateReadsIt, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RegisterDb db(kind);
    const int parcel = db.addParcel("1234567801:01:002:0003", 0, "с. Нове");
    db.m.run("Update Object Set Ok = 'ю' Where ID_Object = ?", {parcel});
    db.start();
    QDir().mkpath(StartData().StartPath + "/Reports");
    struct Links {
        Links() { MergeBaseLinks::install(); }
        ~Links() { MergeBaseLinks::uninstall(); }
    } links;
    auto* main = new TMain;
    ScriptedPrompt prompt;
    QTemporaryDir out;
    const QString pdf = out.filePath("print.pdf");
    ReportRunner().SetShowReport([&pdf](ReportEngine& engine) {
        engine.prepare();
        ReportExport::toPdf(*engine.prepared(), pdf);
    });
    auto printed = [&] {
        const QStringList pages = QFileInfo::exists(pdf) ? pdfPages(pdftotext, pdf) : QStringList();
        QFile::remove(pdf);
        return pages;
    };
    ASSERT_EQ(db.m.value("Select Count(*) From Export").toInt(), 0);
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", parcel));

    writeTemplate("Ведомость координат без высот.frf", "[dm1.QbObject.\"Address\"]");
    writeTemplate("Список земельных участков.frf", "Злиття [dm1.TbVlm5.\"IKN\"]");
    main->Item("N120")->trigger();
    EXPECT_EQ(printed(), QStringList{"с. Нове"});
    EXPECT_TRUE(prompt.shown().isEmpty());

    prompt.expect("Операция не может быть выполнена, т.к. база данных Export.db не открыта или в ней "
                  "отсутствуют записи !");
    main->Item("c2")->trigger();
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_TRUE(printed().isEmpty());

    // The batch over marked parcels: the same, one message for the batch.
    struct ToPdf : RegisterPrinting::BatchOutput {
        QPdfWriter writer;
        RegisterPrinting::PagedOutput paged{writer};
        explicit ToPdf(const QString& file) : writer(file) {}
        bool ChoosePrinter() override { return true; }
        void Print(const PreparedReport& report) override { paged.Print(report); }
        void ProgressBegin(int) override {}
        void ProgressStep() override {}
        void ProgressEnd() override {}
    };
    const QString reports = StartData().WorkPath + "/Reports/";
    {
        ToPdf batch(pdf);
        EXPECT_EQ(RegisterPrinting::PrintMarked(reports + "Ведомость координат без высот.frf", batch), 1);
    }
    EXPECT_EQ(printed(), QStringList{"с. Нове"});
    EXPECT_TRUE(prompt.shown().size() == 1);
    prompt.expect("база данных Export.db не открыта");
    {
        ToPdf batch(out.filePath("none.pdf"));
        EXPECT_EQ(RegisterPrinting::PrintMarked(reports + "Список земельных участков.frf", batch), 0);
    }
    EXPECT_EQ(prompt.pending(), 0);

    // With a field list the merge base is built and read.
    db.m.run("Insert Into Export (Name, DataBase, FieldName, Size, Flag) Values ('IKN', 'Object', 'IKN', 30, "
             "'ю')");
    db.m.dm2->TbExport->refresh();
    main->Item("c2")->trigger();
    EXPECT_EQ(printed(), QStringList{"Злиття 1234567801:01:002:0003"});
    EXPECT_EQ(prompt.shown().size(), 2);
    ReportRunner().SetShowReport(nullptr);
    delete main;
}
