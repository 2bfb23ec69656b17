// The print commands of the drawing editor without a window or database: a
// recording report runner stands in for the main frame's.
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingLinks.h"
#include "drawing/print/DrawingPrint.h"
#include "platform/VlmError.h"
#include "platform/system/AppPaths.h"
#include "platform/system/ParadoxTable.h"
#include "shell/ReportRunner.h"
#include "shell/StartData.h"
#include "testsupport/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct RecordingRunner : TReportRunner {
    struct Run {
        QString path;
        bool merge;
        int printMode;
    };
    std::vector<Run> runs;
    RecordingRunner() { SetReportRunner(this); }
    ~RecordingRunner() override { SetReportRunner(nullptr); }
    std::function<void()> during; // run inside each template run
    void RunReportTemplate(const QString& path, bool merge, const QVariantHash&) override {
        runs.push_back({path, merge, StartData().PrintMode});
        if (during)
            during();
    }
};

// Two folders, a picture in the program folder and a document without a
// database whose composition is recorded.
struct PrintBench {
    QTemporaryDir start, work;
    TStartData data;
    EditorHost host;
    DrawingDocument doc{host};
    TDrawPrint print{doc};
    RecordingRunner runner;
    std::vector<int> composedIn; // PrintMode during each composition
    bool failComposition = false;
    // The document's compositions, with the PrintMode of each.
    struct Compositions final : PictureSteps {
        PrintBench& B;
        explicit Compositions(PrintBench& b) : B(b) {}
        void ComposePicture() override {
            B.composedIn.push_back(StartData().PrintMode);
            if (B.failComposition)
                throw VlmError(QStringLiteral("сбой рисунка"));
        }
    } compositions{*this};

    PrintBench() {
        SetStartData(&data);
        data.StartPath = start.path();
        data.WorkPath = work.path();
        doc.Current = [] { return DrawingDocument::CurrentRows{}; };
        host.Picture.Install(compositions);
        QFile f(start.filePath("Tmp.svg"));
        f.open(QIODevice::WriteOnly);
        f.write("<svg/>");
    }
    ~PrintBench() { SetStartData(nullptr); }
    // The shipped template: the working folder has none of its own.
    static QString reports(const QString& name) {
        return AppPaths::join(AppPaths::resourceFolder(), QStringLiteral("Reports/") + name);
    }
    bool copied() const { return QFile::exists(work.filePath("Tmp.svg")); }
};
} // namespace

TEST(PrintTable, EachItemRunsItsTemplateWithItsCompositionCopyAndMerge) {
    struct Case {
        const char* item;
        const char* file;
        bool compose, copy, merge;
    };
    const Case cases[] = {
        {"N17", "Ведомость координат с высотами.frf", false, false, true},
        {"N18", "Описание границ земельного участка.frf", true, false, true},
        {"ToolButton21", "Описание границ земельного участка.frf", true, false, true},
        {"N46", "Описание границ и ведомость координат.frf", true, true, true},
        {"N19", "Участок на чистом листе для окна камеральные функции.frf", true, true, false},
        {"N20", "Технический паспорт земельного участка.frf", true, true, true},
        {"N21", "Акт приёмо-передачи земельного участка - пая.frf", true, true, true},
        {"N22", "Акт согласования границ.frf", true, true, true},
        {"N121", "Поземельная книга.frf", true, false, true},
        {"N5", "Кадастровое дело.frf", true, true, true},
        {"N1103", "Кадастровый план земельного участка 1.frf", true, true, true},
        {"N244", "Кадастровый план земельного участка 2.frf", true, true, true},
        {"N167", "Разбивочный чертёж.frf", true, true, true},
        {"N197", "Технический отчёт - оформление.frf", true, true, true},
        {"N224", "Технический отчёт.frf", true, true, true},
        {"N54", "Договор аренды сельхоз земель 01.frf", true, false, true},
        {"N25", "Договор аренды сельхоз земель 02.frf", true, false, true},
        {"N211", "Договор аренды сельхоз земель 03.frf", true, false, true},
        {"N24", "Договор аренды сельхоз земель 04.frf", true, false, true},
        {"N314", "Кадастровый план земельного участка А3.frf", true, false, true},
        {"N255", "Акт согласования границ - полигоны.frf", true, false, true},
        {"N258", "Акт согласования границ - энергетика.frf", true, false, true},
        {"N257", "План контуров земель.frf", true, false, true},
        {"N260", "План контуров земель для энергетики.frf", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        PrintBench b;
        ASSERT_TRUE(b.print.Run(QString::fromLatin1(c.item)));
        ASSERT_EQ(b.runner.runs.size(), 1u);
        EXPECT_EQ(b.runner.runs[0].path, b.reports(QString::fromUtf8(c.file)));
        EXPECT_EQ(b.runner.runs[0].merge, c.merge);
        EXPECT_EQ(b.runner.runs[0].printMode, 0) << "the flag is down again when the template runs";
        EXPECT_EQ(b.composedIn, c.compose ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(b.copied(), c.copy);
    }
    // The table holds the 29 commands of the menu, the map among them.
    EXPECT_EQ(DrawingPrint::PrintItems().size(), 29u);
    EXPECT_FALSE(PrintBench().print.Run(QStringLiteral("N53")));
}

// A command whose template is found in neither folder is disabled and runs
// nothing; a state act waits for every form it may choose.
TEST(PrintTable, MissingTemplatesDisableTheirCommands) {
    PrintBench b;
    QTemporaryDir noResources;
    const QByteArray resources = qgetenv("VLM_RESOURCES");
    qputenv("VLM_RESOURCES", noResources.path().toUtf8());
    struct Restore {
        QByteArray value;
        ~Restore() {
            if (value.isEmpty())
                qunsetenv("VLM_RESOURCES");
            else
                qputenv("VLM_RESOURCES", value);
        }
    } restore{resources};
    const QString agreement = QStringLiteral("Акт согласования границ.frf");
    EXPECT_EQ(DrawingPrint::MissingTemplates(QStringLiteral("N22")), QStringList{agreement});
    EXPECT_FALSE(b.print.Enabled(QStringLiteral("N22")));
    EXPECT_TRUE(b.print.Run(QStringLiteral("N22")));
    EXPECT_TRUE(b.runner.runs.empty());
    EXPECT_TRUE(b.composedIn.empty());
    // The tool button of the state act names the five forms it may choose.
    EXPECT_EQ(DrawingPrint::MissingTemplates(QStringLiteral("ToolButton22")).size(), 5);
    EXPECT_EQ(DrawingPrint::TemplatesOf(QStringLiteral("N313")).size(), 3);
    // Commands without a template of their own stay as they were.
    EXPECT_TRUE(DrawingPrint::MissingTemplates(QStringLiteral("N239")).isEmpty());
    EXPECT_TRUE(b.print.Enabled(QStringLiteral("N241")) == bool(b.print.ListData));

    // One of the working folder's own is enough.
    QDir().mkpath(b.work.filePath("Reports"));
    QFile f(b.work.filePath("Reports/") + agreement);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(b.print.Enabled(QStringLiteral("N22")));
    b.print.Run(QStringLiteral("N22"));
    ASSERT_EQ(b.runner.runs.size(), 1u);
    EXPECT_EQ(b.runner.runs[0].path, b.work.filePath("Reports/") + agreement);
}

TEST(PrintTable, AFailedCompositionLowersTheFlagAndRunsNothing) {
    PrintBench b;
    b.failComposition = true;
    EXPECT_THROW(b.print.Run(QStringLiteral("N20")), VlmError);
    EXPECT_EQ(b.composedIn, std::vector<int>{1});
    EXPECT_EQ(StartData().PrintMode, 0);
    EXPECT_TRUE(b.runner.runs.empty());
    EXPECT_FALSE(b.copied());
}

TEST(PrintTable, PictureCopyReplacesTheOldOneAndSkipsTheSameFolder) {
    PrintBench b;
    QFile old(b.work.filePath("Tmp.svg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    DrawingPrint::CopyPicture();
    QFile now(b.work.filePath("Tmp.svg"));
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), "<svg/>");
    EXPECT_EQ(QDir(b.work.path()).entryList(QDir::Files), QStringList{"Tmp.svg"}) << "no temporary left";

    StartData().WorkPath = b.start.path();
    DrawingPrint::CopyPicture();
    QFile same(b.start.filePath("Tmp.svg"));
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), "<svg/>");
}

TEST(PrintTable, MapKeepsThePrintFlagWhileItsPreviewIsOpen) {
    PrintBench b;
    EXPECT_FALSE(b.print.Enabled(QStringLiteral("ToolButton28"))) << "no preview yet";
    std::vector<int> during;
    bool fail = false;
    DrawingLinks::MapPreView = [&] {
        during.push_back(StartData().PrintMode);
        // The preview recomposes for itself.
        b.doc.ComposeParcelPicture();
        if (fail)
            throw VlmError(QStringLiteral("сбой просмотра"));
    };
    EXPECT_TRUE(b.print.Enabled(QStringLiteral("N239")));
    b.print.Run(QStringLiteral("ToolButton28"));
    EXPECT_EQ(during, std::vector<int>{1});
    EXPECT_EQ(b.composedIn, (std::vector<int>{1, 1}));
    EXPECT_EQ(StartData().PrintMode, 0);
    fail = true;
    EXPECT_THROW(b.print.Run(QStringLiteral("N239")), VlmError);
    EXPECT_EQ(StartData().PrintMode, 0);
    EXPECT_TRUE(b.runner.runs.empty());
    DrawingLinks::MapPreView = nullptr;
}

// The previous version's marked parcels go to the decision and the act as
// "dm1.QuerySQL": each marked SubVlm row with its Vlm parcels; the source
// goes again after the run. Without the tables the items are disabled, the
// tables named in their tip, and nothing runs.
TEST(PrintTable, PreviousVersionItemsOfferTheMarkedParcels) {
    PrintBench b;
    for (const char* item : {"N246", "N247"}) {
        EXPECT_FALSE(b.print.Enabled(QString::fromLatin1(item)));
        EXPECT_EQ(DrawingPrint::MissingSource(QString::fromLatin1(item)),
                  QStringLiteral("Не найден файл - %1, Не найден файл - %2")
                      .arg(b.start.filePath("Vlm.DB"), b.start.filePath("SubVlm.DB")));
    }
    EXPECT_TRUE(b.print.Run(QStringLiteral("N247")));
    EXPECT_TRUE(b.runner.runs.empty()) << "no tables: nothing runs";
    EXPECT_TRUE(DrawingPrint::MissingSource(QStringLiteral("N22")).isEmpty()) << "reads no table";
    {
        ParadoxWriter vlm(b.start.filePath("VLM.DB"), QStringLiteral("Vlm"),
                          {{QStringLiteral("Poligon"), ParadoxType::Long, 4},
                           {QStringLiteral("Name"), ParadoxType::Alpha, 20}});
        vlm.append({1, QStringLiteral("перша")});
        vlm.append({2, QStringLiteral("друга")});
        vlm.append({2, QStringLiteral("друга, ще")});
        vlm.finish();
        ParadoxWriter sub(b.start.filePath("SubVlm.DB"), QStringLiteral("SubVlm"),
                          {{QStringLiteral("Code"), ParadoxType::Long, 4},
                           {QStringLiteral("OK"), ParadoxType::Alpha, 1},
                           {QStringLiteral("Name"), ParadoxType::Alpha, 20},
                           {QStringLiteral("Area"), ParadoxType::Number, 8}});
        sub.append({2, QStringLiteral("ю"), QStringLiteral("x"), 1.5});
        sub.append({1, QString(), QStringLiteral("y"), 2.5});
        sub.append({3, QStringLiteral("ю"), QStringLiteral("z"), 3.5});
        sub.finish();
    }
    QStringList seen;
    b.runner.during = [&] {
        auto source = ReportRunner().frReport().findDataSource(QStringLiteral("dm1.QuerySQL"));
        ASSERT_NE(source, nullptr);
        for (source->first(); !source->eof(); source->next())
            seen << source->fieldValue(QStringLiteral("Name")).toString() + QLatin1Char('/') +
                        source->fieldValue(QStringLiteral("Area")).toString();
    };
    EXPECT_TRUE(b.print.Enabled(QStringLiteral("N246")));
    EXPECT_TRUE(DrawingPrint::MissingSource(QStringLiteral("N247")).isEmpty());
    b.print.Run(QStringLiteral("N246"));
    ASSERT_EQ(b.runner.runs.size(), 1u);
    EXPECT_EQ(b.runner.runs[0].path,
              b.reports(QStringLiteral("Решение для передачи земельных участков в собственность.frf")));
    EXPECT_EQ(b.runner.runs[0].printMode, 0);
    EXPECT_EQ(b.composedIn, std::vector<int>{1}) << "composed for the run only, not while disabled";
    EXPECT_EQ(seen, (QStringList{QStringLiteral("друга/1.5"), QStringLiteral("друга, ще/1.5")}));
    b.runner.during = nullptr;
    auto gone = ReportRunner().frReport().findDataSource(QStringLiteral("dm1.QuerySQL"));
    EXPECT_TRUE(!gone || gone->recordCount() != 2) << "the marked parcels are not left behind";
}

TEST(PrintTable, OpenAndDesignTemplates) {
    PrintBench b;
    QDir().mkpath(b.work.filePath("Reports"));
    const QString file = b.work.filePath("Reports/Свой.frf");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        R"(<?xml version="1.0" encoding="UTF-8"?><report><page><band type="reportTitle" height="5"/></page></report>)");
    f.close();
    QString asked;
    QString answer;
    b.print.OpenTemplateDialog = [&](const QString& folder) {
        asked = folder;
        return answer;
    };
    int designed = 0;
    QString designedFile;
    b.print.Designer = [&](ReportEngine& e) {
        ++designed;
        designedFile = e.fileName();
    };
    // Cancelled, then a name that does not exist: nothing.
    b.print.Run(QStringLiteral("N102"));
    answer = b.work.filePath("Reports/Нет.frf");
    b.print.Run(QStringLiteral("N102"));
    b.print.Run(QStringLiteral("N168"));
    EXPECT_EQ(asked, b.work.filePath("Reports"));
    EXPECT_TRUE(b.runner.runs.empty());
    EXPECT_TRUE(b.composedIn.empty());
    EXPECT_EQ(designed, 0);

    answer = file;
    b.print.Run(QStringLiteral("N102"));
    ASSERT_EQ(b.runner.runs.size(), 1u);
    EXPECT_EQ(b.runner.runs[0].path, file);
    EXPECT_TRUE(b.runner.runs[0].merge);
    EXPECT_EQ(b.composedIn, std::vector<int>{1});
    EXPECT_TRUE(b.copied());

    b.print.Run(QStringLiteral("N168"));
    EXPECT_EQ(designed, 1);
    EXPECT_EQ(designedFile, file);
    b.print.Run(QStringLiteral("N188"));
    EXPECT_EQ(designed, 2);
    EXPECT_TRUE(designedFile.isEmpty()) << "a new report starts empty";
    EXPECT_EQ(b.composedIn.size(), 1u) << "designing composes nothing";
}

TEST(StateAct, TemplateByLegalFormAndSettings) {
    using DrawingPrint::StateActChoice;
    struct Case {
        const char* form;
        int privateForm, permanentForm;
        StateActChoice::Kind result;
        const char* file;
    };
    const Case a4[] = {
        {"", 0, 0, StateActChoice::Template, "Госакт на право собственности А4 2000.frf"},
        {"  ", -1, 0, StateActChoice::Template, "Госакт на право собственности А4 2000.frf"},
        {"", 1, 0, StateActChoice::Template, "Госакт на право собственности А4.frf"},
        {"приватної власності", 0, 0, StateActChoice::Template, "Госакт на право собственности А4 1996.frf"},
        {"приватної власності", 1, 1, StateActChoice::Template, "Госакт на право собственности А4 1996.frf"},
        // The shipped classifier's text of the same form.
        {"приватної власності на землю", 1, 0, StateActChoice::Template,
         "Госакт на право собственности А4 1996.frf"},
        {"власності на землю", 1, 0, StateActChoice::Template, "Госакт на право собственности А4.frf"},
        {"колективної власності", 1, 0, StateActChoice::Template, "Госакт на право собственности А4.frf"},
        {"постійного користування", 0, 0, StateActChoice::Template,
         "Госакт на право постоянного пользования А4 1996.frf"},
        {"постійного користування", 0, 1, StateActChoice::Template,
         "Госакт на право постоянного пользования А4.frf"},
        {"постійного користування", 0, -1, StateActChoice::Nothing, ""},
        {"оренди", 0, 0, StateActChoice::Warning, ""},
    };
    for (const Case& c : a4) {
        SCOPED_TRACE(c.form);
        const StateActChoice got =
            DrawingPrint::StateActA4(QString::fromUtf8(c.form), c.privateForm, c.permanentForm);
        EXPECT_EQ(got.Result, c.result);
        EXPECT_EQ(got.Name, QString::fromUtf8(c.file));
    }
    using DrawingPrint::StateActA3;
    EXPECT_EQ(StateActA3(QStringLiteral("постійного користування"), 1).Name,
              QStringLiteral("Госакт на право постоянного пользования А3 для энергетики.frf"));
    EXPECT_EQ(StateActA3(QStringLiteral("постійного користування"), 0).Name,
              QStringLiteral("Госакт на право постоянного пользования А3.frf"));
    EXPECT_EQ(StateActA3(QString(), 1).Name, QStringLiteral("Госакт на право собственности А3.frf"));
    EXPECT_EQ(StateActA3(QStringLiteral("оренди"), 0).Result, StateActChoice::Warning);
}
