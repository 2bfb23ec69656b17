// The merge base in the program: its folder and the record a template reads.
#include "shell/MergeBaseLinks.h"
#include "data/MergeBaseHost.h"
#include "data/tests/ModulesFixture.h"
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportEngine.h"
#include "shell/ReportRunner.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Keeps the links installed for one test and takes them out in the destructor, so an early return
// from an ASSERT cleans up too. Resetting the settings there keeps the Edit99 written by one test
// from reaching the next. Declare it after the environment or fixture, so that it is destroyed
// before them.
struct Installed {
    Installed() { MergeBaseLinks::install(); }
    ~Installed() {
        MergeBaseLinks::uninstall();
        Settings::Reset();
    }
};
} // namespace

TEST(MergeBaseLinks, TheFolderComesFromTheSettingOrThePrograms) {
    TestEnv env;
    Installed links;
    const QString start = StartData().StartPath;
    ASSERT_TRUE(QDir().mkpath(env.path("RePorts")));
    ASSERT_TRUE(QDir().mkpath(env.path("Шаблони/Договори")));
    // The setting as typed and the folder expected from it. The third case holds two backslashes
    // before the last folder name and one after it, and must come out with single forward slashes
    // and one at the end. An empty or unusable setting falls back to RePorts under the start path.
    struct Case {
        QString setting;
        QString folder;
    } cases[] = {
        {"", start + "/RePorts/"},
        // A folder of another system, or one that is gone.
        {"C:\\Vlm\\Doc\\", start + "/RePorts/"},
        {env.path("Шаблони") + "\\\\Договори\\", env.path("Шаблони/Договори/")},
        {env.path("Шаблони") + "//", env.path("Шаблони/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        Settings::SetText(Setting::Edit99, c.setting);
        EXPECT_EQ(mergeBaseHost().ReportPath(), c.folder);
        EXPECT_EQ(StartData().ReportPath, c.folder);
    }
}

VLM_BOTH_BACKENDS(MergeBaseLinks, ATemplateReadsTheRecordJustWritten, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    Installed links;
    Settings::SetText(Setting::Edit99, "");
    ASSERT_TRUE(QDir().mkpath(m.env.path("Reports")));
    m.run(
        "Insert Into Object (IKN, Address, ID_State) Values ('1234567801:01:002:0003', 'вул. Нова, № 4', 0)");
    // The row went in by plain SQL, so the dataset has to read again before the merge can see it.
    m.dm1->QbObject->refresh();
    m.run("Insert Into Export (Name, DataBase, FieldName, Size, Flag) Values ('IKN', 'Object', 'IKN', 30, "
          "'ю')");
    m.run(
        "Insert Into Export (Name, DataBase, FieldName, Size, Flag) Values ('polynum', 'Vlm5', '', 5, 'ю')");
    m.dm2->TbExport->refresh();
    // This value is shared by the whole program, so it is cleared again after the run. The scale
    // field, which names no source field, takes its text from here.
    StartData().CurrentScale = "1000";
    m.run("Insert Into Export (Name, DataBase, FieldName, Size, Flag) Values ('scale', 'Vlm5', '', 8, 'ю')");
    m.dm2->TbExport->refresh();

    const QString path = m.env.path("Reports/Картка.frf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"XML(<?xml version="1.0" encoding="UTF-8"?>
<report name="Проба" fontName="DejaVu Sans" fontSize="9">
  <page size="A5">
    <band type="reportTitle" name="Title" height="6">
      <memo name="Text" x="0" y="0" width="120" height="6">[dm1.TbVlm5."IKN"] [dm1.TbVlm5."polynum"] [dm1.TbVlm5."scale"]</memo>
    </band>
  </page>
</report>)XML");
    }
    QStringList printed;
    TReportRunner runner;
    // Stands in for the preview: it prepares the report and gathers the text of each printed item,
    // page by page.
    runner.SetShowReport([&](ReportEngine& engine) {
        engine.prepare();
        for (const PreparedPage& p : engine.prepared()->pages)
            for (const PreparedItem& i : p.items)
                printed << i.text;
    });
    runner.RunReportTemplate(path, true);
    StartData().CurrentScale.clear();
    // The template has one memo, so one string is printed, its three fields parted by the spaces
    // between the brackets.
    EXPECT_EQ(printed, QStringList{"1234567801:01:002:0003 4 1000"});
    EXPECT_TRUE(QFileInfo::exists(m.env.path("Reports/Vlm5.dbf")));
}
