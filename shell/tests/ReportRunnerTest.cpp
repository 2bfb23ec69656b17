// The report runner: templates by path, the report variables and the merge
// base around a run.
#include "shell/ReportRunner.h"
#include "platform/VlmError.h"
#include "platform/report/ReportDataSource.h"
#include "platform/system/AppPaths.h"
#include "shell/StartData.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The text replaces %1 as raw XML without escaping, so a test can also break the document on
// purpose, as "<memo" does.
const char* const kTemplate = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<report name="Проба" fontName="DejaVu Sans" fontSize="9">
  <page size="A5">
    <band type="reportTitle" name="Title" height="6">
      <memo name="Text" x="0" y="0" width="120" height="6">%1</memo>
    </band>
  </page>
</report>)XML";

// A runner with the merge-base hooks and a show step that records the
// prepared texts; the hooks go when the test ends.
struct Runner {
    // Members are destroyed in reverse order, so the environment and the prompt outlive the runner
    // declared after them.
    TestEnv env;
    ScriptedPrompt prompt;
    TReportRunner runner;
    QStringList trail;
    QStringList printed;
    // The hook calls through this member at each run, so a test can assign another function after
    // construction, for example one that throws.
    std::function<std::shared_ptr<ReportDataSource>()> open = [this] {
        trail << "open";
        auto record = std::make_shared<ReportMemoryDataSource>(QStringList{"IKN"});
        record->addRow({"4624884200:01:001:0001"});
        return record;
    };

    Runner() {
        // Both hooks hold a pointer to this object and are kept outside it, which is why the
        // destructor has to take them back.
        ReportRunnerLinks::SetMergeBaseHooks([this] { return open(); }, [this] { trail << "close"; });
        // "show" is recorded before prepare(), so a template that fails while being prepared still
        // leaves it in the trail. The texts are appended, so a test that runs several reports
        // clears printed between them.
        runner.SetShowReport([this](ReportEngine& engine) {
            trail << "show";
            engine.prepare();
            for (const PreparedPage& p : engine.prepared()->pages)
                for (const PreparedItem& i : p.items)
                    printed << i.text;
        });
        // QFile does not create folders, so this must exist before write() is called.
        QDir().mkpath(env.path("Reports"));
    }
    ~Runner() {
        // Hooks or an editor left behind would reach the next test with references to objects that
        // are gone.
        ReportRunnerLinks::SetMergeBaseHooks(nullptr, nullptr);
        ReportRunnerLinks::SetDrawingEditor(nullptr);
    }

    // A template printing one memo text.
    QString write(const QString& name, const QString& text) {
        const QString path = env.path("Reports/" + name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString::fromUtf8(kTemplate).arg(text).toUtf8());
        return path;
    }
    QVariant var(const char* name) const {
        return const_cast<TReportRunner&>(runner).frReport().variable(name);
    }
};

TEST(ReportRunner, AMissingTemplateOrAFolderIsReportedAndNothingElseHappens) {
    Runner r;
    for (const QString& path : {r.env.path("Reports/Нет такого.frf"), r.env.path("Reports"),
                                r.env.workFolder() + "\\Reports\\Нет такого.frf", QString()}) {
        // The expectation is queued before the run that asks for it. The message must repeat the
        // path exactly as it was passed, with its backslashes, or with nothing after the dash for
        // the empty one.
        r.prompt.expect("Не найден файл шаблона - " + path);
        r.runner.RunReportTemplate(path, true);
    }
    EXPECT_TRUE(r.prompt.unexpected().isEmpty());
    EXPECT_EQ(r.prompt.pending(), 0);
    EXPECT_TRUE(r.trail.isEmpty()); // the merge base untouched, nothing shown
    // The refusal comes before the runner sets its own variables.
    EXPECT_FALSE(r.runner.frReport().hasVariable("StartPath"));
}

TEST(ReportRunner, SetsTheFoldersAndThePictureSizeOnlyWhileTheDrawingEditorExists) {
    Runner r;
    const QString path = r.write("Змінні.frf", "[WmfWidth] x [WmfHeight] [LinesColor] [Scale]");
    // Nobody has set the picture size yet: the runner does not invent one.
    EXPECT_THROW(r.runner.RunReportTemplate(path, false), VlmError);
    EXPECT_FALSE(r.runner.frReport().hasVariable("WmfWidth"));
    EXPECT_FALSE(r.runner.frReport().hasVariable("WmfHeight"));
    // This one is set even though the run failed: without an editor it is false, while the size
    // stays undefined.
    EXPECT_EQ(r.var("LinesColor"), QVariant(false));
    // Only the trail needs clearing, because the failed run stopped before any text was added to
    // printed.
    r.trail.clear();
    r.runner.SetReportVariable("WmfWidth", 1500.0);
    r.runner.SetReportVariable("WmfHeight", 900.0);
    r.runner.SetReportVariable("Scale", "500");
    r.runner.RunReportTemplate(path, false);
    EXPECT_EQ(r.printed, QStringList({"1500 x 900 False 500"})); // a caller's picture, no editor
    EXPECT_EQ(r.var("StartPath").toString(), StartData().StartPath);
    EXPECT_EQ(r.var("WorkPath").toString(), StartData().WorkPath);
    EXPECT_EQ(r.trail, QStringList({"show"}));

    const struct {
        bool active, checked;
        bool linesColor;
    } editors[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    // The editor's size replaces the caller's 1500 x 900 in all three cases, even when the editor
    // is inactive. LinesColor is true only when the editor is both active and checked. Scale is
    // not the editor's, so the caller's 500 stays.
    for (const auto& e : editors) {
        ReportRunnerLinks::SetDrawingEditor([&] {
            return DrawingEditorState{2100.5, 2970, e.active, e.checked};
        });
        r.printed.clear();
        r.runner.RunReportTemplate(path, false);
        EXPECT_EQ(r.printed.value(0), QString("2100,5 x 2970 %1 500").arg(e.linesColor ? "True" : "False"))
            << e.active << e.checked;
    }
    // The editor closed: its last size stays until a caller sets another.
    ReportRunnerLinks::SetDrawingEditor([] { return std::optional<DrawingEditorState>(); });
    r.printed.clear();
    r.runner.RunReportTemplate(path, false);
    // The size is remembered, but LinesColor is worked out anew for each run and falls back to
    // False.
    EXPECT_EQ(r.printed.value(0), "2100,5 x 2970 False 500");
    EXPECT_TRUE(r.prompt.unexpected().isEmpty());
}

TEST(ReportRunner, ACallersOwnVariablesWinOverTheDrawingEditors) {
    Runner r;
    const QString path = r.write("Карта.frf", "[WmfWidth] x [WmfHeight] [LinesColor] [Scale]");
    // TemplateFile returns the path of a template that exists and an empty string for one that
    // does not.
    EXPECT_EQ(TReportRunner::TemplateFile(path), path);
    EXPECT_TRUE(TReportRunner::TemplateFile(r.env.path("Reports/Нет.frf")).isEmpty());
    ReportRunnerLinks::SetDrawingEditor([] { return DrawingEditorState{2100.5, 2970, true, true}; });
    // Variables passed with the call are applied over the editor's: 25000 x 15000 replaces 2100.5
    // x 2970, and LinesColor is false although this editor is active and checked.
    r.runner.RunReportTemplate(
        path, false, {{"WmfWidth", 25000.0}, {"WmfHeight", 15000.0}, {"LinesColor", false}, {"Scale", 2000}});
    EXPECT_EQ(r.printed, QStringList({"25000 x 15000 False 2000"}));
}

TEST(ReportRunner, TheMergeBaseServesTheRunAndIsClosedAlsoWhenTheTemplateFails) {
    Runner r;
    // The memo reads the single row that the opening hook supplies under the name dm1.TbVlm5.
    const QString good = r.write("Злиття.frf", "[dm1.TbVlm5.\"IKN\"]");
    r.runner.RunReportTemplate(QString(good).replace('/', '\\'), true); // old separators still find it
    EXPECT_EQ(r.printed, QStringList({"4624884200:01:001:0001"}));
    EXPECT_EQ(r.trail, QStringList({"open", "show", "close"}));
    // The source is taken out of the engine after the run, so a later report cannot read a merge
    // base that is already closed.
    EXPECT_EQ(r.runner.frReport().findDataSource("dm1.TbVlm5"), nullptr);

    const struct {
        QString path;
        bool throwOnOpen;
    } failures[] = {
        {r.write("Помилка.frf", "[dm1.TbVlm5.\"IKN\"] [Невідома]"),
         false},                                   // a name the template does not know
        {r.write("Зламаний.frf", "<memo"), false}, // a template that does not load
        {good, true},                              // the refill itself fails
    };
    // The case that replaces r.open comes last, because the replacement stays in place for the
    // runs after it.
    for (const auto& f : failures) {
        r.trail.clear();
        // It throws without recording "open", so the trail begins with "close": the closing hook
        // runs even when the opening one failed.
        if (f.throwOnOpen)
            r.open = [&]() -> std::shared_ptr<ReportDataSource> { throw VlmError("Ошибка базы слияния"); };
        EXPECT_THROW(r.runner.RunReportTemplate(f.path, true), VlmError) << f.path.toStdString();
        EXPECT_EQ(r.trail.value(0), f.throwOnOpen ? "close" : "open") << f.path.toStdString();
        EXPECT_EQ(r.trail.last(), "close") << f.path.toStdString();
        EXPECT_EQ(r.runner.frReport().findDataSource("dm1.TbVlm5"), nullptr);
    }

    // Without the refill the merge base is left alone.
    r.trail.clear();
    // r.open still throws here, so a run that touched the merge base would fail as well as add to
    // the trail.
    r.runner.RunReportTemplate(r.write("Без злиття.frf", "текст"), false);
    EXPECT_EQ(r.trail, QStringList({"show"}));
}

TEST(ReportRunner, LogicReachesTheMainFramesRunnerOrAStandIn) {
    // Taken while no frame is set; the reference is kept to check that the same object comes back
    // at the end.
    TReportRunner& standIn = ReportRunner();
    {
        TReportRunner frame;
        SetReportRunner(&frame);
        EXPECT_EQ(&ReportRunner(), &frame);
        ReportRunner().SetReportVariable("CostPay", 12.5);
        // The variable is set as CostPay and read as costpay, so names are matched without regard
        // to case.
        EXPECT_EQ(frame.frReport().variable("costpay").toDouble(), 12.5);
    }
    // Nothing here resets the runner by hand: the end of the frame's life must do it, or
    // ReportRunner() would return a dangling reference.
    EXPECT_EQ(&ReportRunner(), &standIn); // the frame went away
}

} // namespace
