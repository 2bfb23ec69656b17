// The export window: options, the save dialog, the files it writes, cancel,
// and a batch that fails.
#include "In4ExportFixture.h"
#include "common/FGreed.h"
#include "exchange/in4/FExportToIn4.h"
#include "register/main/FMain.h"
#include "register/tests/RegisterFixture.h"
#include "shell/FSetup.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"
#include "shell/Settings.h"
#include "shell/ShellLinks.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace in4test;

namespace {
// Members are destroyed in reverse order, so the export window goes first, before the folder, the
// scripted answers and the data module declared above it. A new member that the window uses
// belongs above w.
struct Window {
    Modules m{DbKind::SQLite};
    ScriptedModalRunner modal;
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    std::unique_ptr<TExportToIn4> w;
    // What the save dialog proposed, its help topic and its name label
    // once the name was typed.
    QString proposed;
    // Stays -1 until the scripted dialog runs, so a run that skips the dialog cannot pass for one
    // with topic 0.
    int help = -1;
    QString note;

    // The settings are loaded and the list is opened over the parcels before the window is made,
    // so it starts with both in place.
    explicit Window(std::initializer_list<Parcel> parcels) {
        Settings::LoadOrSaveSettings(0);
        start(m, parcels);
        w = std::make_unique<TExportToIn4>();
        w->show();
    }
    ~Window() { Settings::Reset(); }

    // The save dialog answers with name in the test's folder, or is cancelled.
    void answer(const QString& name) {
        // This only queues the handler, which runs when the window opens the dialog. The name is
        // captured by value because callers pass temporaries; the Window itself must outlive the
        // run.
        modal.expect(u("SaveDialog1"), [this, name](QDialog* d) {
            // Read while the dialog is up, and before the cancel branch, so a cancelled dialog
            // reports them too. After the run HelpContext is back at 0 and would tell nothing.
            proposed = TStart::SaveDialog1().FileName;
            help = TStart::SaveDialog1().HelpContext;
            if (name.isEmpty())
                return int(QDialog::Rejected);
            auto* dialog = static_cast<QFileDialog*>(d);
            dialog->selectFile(dir.filePath(name));
            // The label is read after selectFile because it is expected to follow the name just
            // chosen.
            note = dialog->labelText(QFileDialog::FileName);
            return int(QDialog::Accepted);
        });
    }
};
} // namespace

TEST(GuiExportToIn4, WritesTheFilesTheSaveDialogNames) {
    // Without separators only the digits stay: "../../x:1" gives 1.In4 and "12/34" gives 1234.In4.
    // With them, slashes and colons become underscores, as in .._.._x_1.In4, so a number cannot
    // lead out of the folder. The empty number still gets a file; it is the fifth marked parcel
    // and its name ends in 5.
    const std::initializer_list<Parcel> parcels = {{"4810136900:01:001:0017", true, "a"},
                                                   {"../../x:1", true, "b"},
                                                   {"12/34", true, "c"},
                                                   {"4810136900:01:001:0019", false, "d"},
                                                   {"4810136900:01:001:0020", true, "e"},
                                                   {"", true, "f"}};
    // Mode 0 writes the five marked parcels and leaves out "d"; the typed name gives no file of
    // its own, as whatever.In4 shows. Mode 1 writes one file named after the digits typed, and
    // "abc" has none, which gives 0.In4.
    const struct {
        bool separator;
        int mode;
        const char* typed;
        const char* proposed;
        QStringList files;
    } cases[] = {
        {false,
         0,
         "4810136900010010017.In4",
         "4810136900010010017.In4",
         {u("0000000000000000005.In4"), u("1.In4"), u("1234.In4"), u("4810136900010010017.In4"),
          u("4810136900010010020.In4")}},
        {true,
         0,
         "whatever.In4",
         "4810136900_01_001_0017.In4",
         {u(".._.._x_1.In4"), u("0000000000_00_000_0005.In4"), u("12_34.In4"),
          u("4810136900_01_001_0017.In4"), u("4810136900_01_001_0020.In4")}},
        {false, 1, "abc.In4", "4810136900010010017.In4", {u("0.In4")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new database and folder for each case, so files from one case cannot be counted in the
        // next.
        Window t(parcels);
        t.w->cbIn4Separator->setChecked(c.separator);
        t.w->rgExportMark->SetItemIndex(c.mode);
        t.answer(u(c.typed));
        t.prompt.expect(u("Записано файлов: %1 в ").arg(c.files.size()));
        t.w->SpeedButton1->click();
        EXPECT_EQ(t.prompt.pending(), 0);
        EXPECT_EQ(t.proposed, u(c.proposed));
        EXPECT_EQ(t.help, 20);
        // The save dialog is shared by the program, so the topic set for this run must be taken
        // back afterwards.
        EXPECT_EQ(TStart::SaveDialog1().HelpContext, 0);
        // Both lists are sorted by name, so the order in which the files were written does not
        // matter.
        QStringList expected = c.files;
        expected.sort();
        EXPECT_EQ(files(t.dir.path()), expected);
        EXPECT_FALSE(t.w->isVisible());
        EXPECT_EQ(t.w->result(), int(QDialog::Accepted));
        // The progress window may not have been created at all, so a null pointer passes as well
        // as a hidden window.
        EXPECT_FALSE(Greed && Greed->isVisible());
    }
}

// The save dialog tells the name the current parcel's file gets before it
// is written, and the run ends with the count and the folder.
TEST(GuiExportToIn4, TheDialogShowsTheNameToBeWritten) {
    Window t({{"4810136900:01:001:0017", true, "a"}});
    t.w->rgExportMark->SetItemIndex(1);
    // The typed name and the written one differ: from parcel1.in4 only the digit is kept, giving
    // 1.In4. That is why the label has to show the result.
    t.answer(u("parcel1.in4"));
    t.prompt.expect(u("Записано файлов: 1 в ") + QDir::toNativeSeparators(t.dir.path()));
    t.w->SpeedButton1->click();
    EXPECT_EQ(t.prompt.pending(), 0);
    EXPECT_TRUE(t.note.contains(u("1.In4"))) << t.note.toStdString();
    EXPECT_EQ(files(t.dir.path()), QStringList{u("1.In4")});
    // The dialog object is used again by later runs, so its label must not keep this run's file
    // name.
    EXPECT_EQ(TStart::SaveDialog1().Dialog()->labelText(QFileDialog::FileName).contains(u("1.In4")), false);
}

TEST(GuiExportToIn4, CancelWritesNothingAndCloses) {
    Window t({{"11", true, "a"}});
    // An empty name makes the scripted dialog return Rejected. The window must then close with
    // Rejected too, and the help topic must be put back on this path as well.
    t.answer(QString());
    t.w->SpeedButton1->click();
    EXPECT_EQ(files(t.dir.path()), QStringList());
    EXPECT_FALSE(t.w->isVisible());
    EXPECT_EQ(t.w->result(), int(QDialog::Rejected));
    EXPECT_EQ(TStart::SaveDialog1().HelpContext, 0);
}

// The options go to "VLM.INI" before the dialog asks and come back into a
// window that is activated again.
TEST(GuiExportToIn4, OptionsAreSavedAndShownAgain) {
    Window t({{"11", true, "a"}});
    t.w->CheckBox2->setChecked(false);
    t.w->Edit85->setText(u("07"));
    t.w->CheckBox7->setChecked(false);
    t.w->CBIn4ToDos->setChecked(true);
    t.w->cbIn4Separator->setChecked(true);
    t.w->RadioGroup24->SetItemIndex(2);
    t.w->Edit103->setText(u("Дорога"));
    // Cancelling is enough here: the options must reach the file even when no parcel is exported.
    t.answer(QString());
    t.w->SpeedButton1->click();

    // The file is read directly to pin the section and key names. A round trip through the window
    // alone would still pass if a key were renamed on both sides.
    QFile ini(Settings::FileName());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << Settings::FileName().toStdString();
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(text.contains(u("[Формирование обменного файла кадастровой информации]")));
    EXPECT_TRUE(text.contains(u("Код угодий по форме 6 зем (при отсутствии блока угодий)=07")));
    EXPECT_TRUE(text.contains(u("Описание произвольного смежества=Дорога")));

    // The settings are reset and loaded again, so the second window has to get its values from the
    // file and not from memory.
    Settings::Reset();
    Settings::LoadOrSaveSettings(0);
    TExportToIn4 again;
    again.show();
    EXPECT_FALSE(again.CheckBox2->isChecked());
    EXPECT_EQ(again.Edit85->text(), u("07"));
    EXPECT_FALSE(again.CheckBox7->isChecked());
    EXPECT_TRUE(again.CBIn4ToDos->isChecked());
    EXPECT_TRUE(again.cbIn4Separator->isChecked());
    EXPECT_EQ(again.RadioGroup24->ItemIndex(), 2);
    EXPECT_EQ(again.Edit103->text(), u("Дорога"));
}

// A folder standing where the first file would go: a message naming the
// file, nothing written, the list as before, the progress window closed.
TEST(GuiExportToIn4, UnwritableTargetIsReported) {
    Window t({{"11", true, "a"}, {"22", true, "b"}});
    // A folder with the target's name makes opening the file for writing fail. The files helper
    // lists files and not folders, so the expected list below is still empty.
    ASSERT_TRUE(QDir(t.dir.path()).mkdir(u("11.In4")));
    // Start away from the first parcel and holder, so that a run which rewinds the list and does
    // not return is noticed.
    moveToSecond();
    const Position before = position();
    t.answer(u("11.In4"));
    t.prompt.expect(QDir(t.dir.path()).filePath(u("11.In4")));
    t.w->SpeedButton1->click();
    EXPECT_EQ(t.prompt.pending(), 0);
    // Parcel 22 has a free name but is not written either: the first failure ends the batch.
    EXPECT_EQ(files(t.dir.path()), QStringList());
    EXPECT_EQ(position(), before);
    EXPECT_FALSE(Greed && Greed->isVisible());
}

// The register's command needs the export right and keeps its window.
TEST(GuiExportToIn4, CommandNeedsTheExportRight) {
    Window t({{"11", true, "a"}});
    // Without right 40 the command must throw before it creates the shared window, hence the null
    // check after it.
    DM1->LoginRights.remove(40);
    EXPECT_THROW(TExportToIn4::mExportToIn4Click(), VlmError);
    EXPECT_EQ(ExportToIn4, nullptr);
    DM1->LoginRights.insert(40);
    t.modal.expect(u("ExportToIn4"), [](QDialog*) { return int(QDialog::Rejected); });
    TExportToIn4::mExportToIn4Click();
    TExportToIn4* first = ExportToIn4;
    ASSERT_NE(first, nullptr);
    // One expectation answers one showing. The second call must show the same object again, not a
    // new one.
    t.modal.expect(u("ExportToIn4"), [](QDialog*) { return int(QDialog::Rejected); });
    TExportToIn4::mExportToIn4Click();
    EXPECT_EQ(ExportToIn4, first);
    // Closing does not destroy the shared window, so the test deletes it while the data module
    // still exists.
    delete ExportToIn4;
}

// The register window's item (F2) runs the command the program connects.
TEST(GuiExportToIn4, RegisterItemOpensTheWindow) {
    RegisterDb db(DbKind::SQLite, QList<int>{40, 51});
    db.addParcel(u("11"), 0, u("а"));
    db.start();
    ScriptedModalRunner modal;
    // The menu item reaches the command through this hook, which the test fills in the program's
    // place.
    ShellLinks::services().ExportToIn4 = [] { TExportToIn4::mExportToIn4Click(); };
    {
        // The inner block destroys the main window before the shared export window is deleted and
        // the hook is cleared for later tests.
        TMain main;
        QAction* item = main.Item(u("mExportToIn4"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), u("Участков в обменный файл кадастровой информации In4"));
        EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F2));
        modal.expect(u("ExportToIn4"), [](QDialog*) { return int(QDialog::Rejected); });
        item->trigger();
        EXPECT_EQ(modal.pending(), 0);
        EXPECT_NE(ExportToIn4, nullptr);
    }
    delete ExportToIn4;
    ShellLinks::services().ExportToIn4 = nullptr;
}
