// The import window: the list and its file dialog, the options kept in the
// settings file, the check, the run that stops at a failed file, and the
// register's command.
#include "In4ExportFixture.h"
#include "common/FGreed.h"
#include "exchange/in4/FImportIn4.h"
#include "exchange/in4/In4RightsImport.h"
#include "platform/system/CodePage.h"
#include "register/main/FMain.h"
#include "register/tests/RegisterFixture.h"
#include "shell/Settings.h"
#include "shell/ShellLinks.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace in4test;

namespace {
// Unlike the export tests, the window is not shown here. Tests call FormShow and the button
// handlers directly, and queue an answer with choose before each call that opens the file dialog.
struct Window {
    Modules m{DbKind::SQLite};
    ScriptedModalRunner modal;
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    std::unique_ptr<TImportIn4> w;

    Window() {
        Settings::LoadOrSaveSettings(0);
        // The register starts without parcels, so the counts of Object in the tests are exactly
        // what the import stored. DM1 is touched only after start has brought the working module
        // up.
        start(m, {});
        DM1->AllowDuplicateIkn = false;
        w = std::make_unique<TImportIn4>();
    }

    QString file(const char* name, const QString& sr) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray bytes = CodePage::toCp1251(
            u("BL,\nDS=\"4810136901\",\nSD=\"01\",\nCS=\"1,СК-63\",\nSR,\n") + sr + u("\nN=1,X=1,Y=2\n"));
        // Line ends are changed after the conversion to bytes, so breaks that came in with sr
        // become CR LF too.
        bytes.replace("\n", "\r\n");
        f.write(bytes);
        return path;
    }
    // The file dialog chooses path (empty: cancelled).
    void choose(const QString& path) {
        // The handler is queued and runs when the window opens its dialog. The folder is set first
        // because selectFile gets the bare file name.
        modal.expect(u("OpenDialog"), [path](QDialog* d) {
            if (path.isEmpty())
                return int(QDialog::Rejected);
            auto* fd = static_cast<QFileDialog*>(d);
            fd->setDirectory(QFileInfo(path).absolutePath());
            fd->selectFile(QFileInfo(path).fileName());
            return int(QDialog::Accepted);
        });
    }
    QStringList column(int c) const {
        QStringList out;
        for (int i = 0; i < w->ListView->topLevelItemCount(); ++i)
            out.append(w->ListView->topLevelItem(i)->text(c));
        return out;
    }
    // Clears what was selected before, so a test that wants a second row selected must add it
    // after this call.
    void select(int row) {
        w->ListView->clearSelection();
        w->ListView->topLevelItem(row)->setSelected(true);
        w->ListView->setCurrentItem(w->ListView->topLevelItem(row));
    }
};
} // namespace

TEST(GuiImportIn4, EveryShowingStartsEmptyWithTheDialogOpen) {
    Window t;
    EXPECT_EQ(t.w->windowTitle(), u("Импорт обменных файлов в формате In4"));
    EXPECT_EQ(t.w->size(), QSize(800, 600));
    const QString a = t.file("a.IN4", u("SC=\"0010017\",AD=\"a,1\","));
    t.choose(a);
    // FormShow opens the file dialog by itself, so its answer has to be queued beforehand.
    t.w->FormShow();
    EXPECT_EQ(t.column(1), QStringList{QFileInfo(a).absoluteFilePath()});
    EXPECT_EQ(t.w->LabelFiles->text(), u("1"));
    t.w->cbObjectAutoMark->setChecked(true);
    t.w->cbObjectAutoEditStatus->setChecked(false);
    EXPECT_EQ(t.w->EdZoneOblast->text(), QString());
    t.w->EdZoneOblast->setText(u("48"));
    t.w->sbCloseClick();

    t.choose(QString());
    // The controls are turned to the opposite of what was set before closing. Values that return
    // at the next showing must therefore come from the stored options and not from the controls.
    t.w->cbObjectAutoMark->setChecked(false);
    t.w->cbObjectAutoEditStatus->setChecked(true);
    t.w->EdZoneOblast->clear();
    t.w->FormShow();
    // The file list is not kept between showings: a.IN4 is gone although the options came back.
    EXPECT_EQ(t.w->ListView->topLevelItemCount(), 0);
    EXPECT_EQ(t.w->LabelFiles->text(), u("0"));
    EXPECT_TRUE(t.w->cbObjectAutoMark->isChecked());
    EXPECT_FALSE(t.w->cbObjectAutoEditStatus->isChecked());
    EXPECT_EQ(t.w->EdZoneOblast->text(), u("48"));
    EXPECT_EQ(In4::ZoneOblastFromSettings(), u("48"));
    EXPECT_EQ(t.modal.pending(), 0);

    // Nothing listed: the run only closes the window.
    QSignalSpy accepted(t.w.get(), &QDialog::accepted);
    // An empty list counts as a finished run, so the window is accepted and no prompt is expected.
    t.w->sbSaveClick();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(t.m.value("Select Count(*) From Object").toInt(), 0);
}

TEST(GuiImportIn4, DeletingRenumbersTheRows) {
    Window t;
    const QString paths[] = {t.file("1.in4", u("SC=\"0010001\",")), t.file("2.in4", u("SC=\"0010002\",")),
                             t.file("3.in4", u("SC=\"0010003\","))};
    // Each opening adds to the list and does not replace it; with the repeated first file there
    // are four rows.
    for (const QString& p : paths) {
        t.choose(p);
        t.w->sbOpenClick();
    }
    t.choose(paths[0]);
    t.w->sbOpenClick(); // the same file may be listed twice
    EXPECT_EQ(t.column(0), (QStringList{u("1"), u("2"), u("3"), u("4")}));
    t.select(1);
    // Rows 2 and 3 are both selected, but one click removes one row. 2.in4 goes, 3.in4 moves up to
    // index 1, and the numbers close up to 1, 2, 3.
    t.w->ListView->topLevelItem(2)->setSelected(true);
    t.w->sbDeleteClick();
    EXPECT_EQ(t.column(0), (QStringList{u("1"), u("2"), u("3")}));
    EXPECT_EQ(t.column(1).at(1), QFileInfo(paths[2]).absoluteFilePath());
    EXPECT_EQ(t.w->LabelFiles->text(), u("3"));
    // With nothing selected, delete must leave the list alone.
    t.w->ListView->clearSelection();
    t.w->sbDeleteClick();
    EXPECT_EQ(t.w->ListView->topLevelItemCount(), 3);
    t.w->sbClearClick();
    EXPECT_EQ(t.w->ListView->topLevelItemCount(), 0);
    EXPECT_EQ(t.w->LabelFiles->text(), u("0"));
}

TEST(GuiImportIn4, CheckFillsTheColumnsAndWritesNothing) {
    Window t;
    // One file for each outcome: a good one, an impossible date, a quote left open, and an address
    // with no content. The open quote gives a remark, the date and the address give errors.
    for (const QString& p : {t.file("ok.in4", u("SC=\"0010017\",AD=\"a,1\",")),
                             t.file("bad.in4", u("SC=\"0010018\",\nTM=\"Н,32.13.2004,1,-\",")),
                             t.file("quote.in4", u("SC=\"0010019\",AD=\"a,1\",NM=\"x")),
                             t.file("noaddress.in4", u("SC=\"0010020\",AD=\",-,-,-\","))}) {
        t.choose(p);
        t.w->sbOpenClick();
    }
    t.w->sbValidClick();
    EXPECT_EQ(t.column(2), (QStringList{u("Без ошибок"), u("Ошибка"), u("Замечания"), u("Ошибка")}));
    EXPECT_EQ(t.column(3), (QStringList{u("0"), u("1"), u("1"), u("1")}));
    // The file with the bad date shows no coordinate system, while the one without an address
    // does: its error does not keep the header from being shown.
    EXPECT_EQ(t.column(4), (QStringList{u("1,СК-63"), QString(), u("1,СК-63"), u("1,СК-63")}));
    EXPECT_EQ(t.w->LabelOk->text(), u("1"));
    // Remarks count here as well: two files with errors and one with remarks make 3.
    EXPECT_EQ(t.w->LabelError->text(), u("3"));
    EXPECT_EQ(t.m.value("Select Count(*) From Object").toInt(), 0);

    t.select(1);
    t.prompt.expect(u("строка 7, код TM"));
    t.w->sbViewClick();
    t.select(3);
    t.prompt.expect(u("Поле 'Адрес земельного участка' должно иметь значение"));
    t.w->sbViewClick();
    EXPECT_EQ(t.prompt.pending(), 0);
}

TEST(GuiImportIn4, RunStopsAtTheFailedFileAndStaysOpen) {
    Window t;
    t.prompt.answerAll(MbNo);
    // The bad file stands in the middle to show both sides: the first file stays stored, and the
    // third is not tried and keeps an empty state.
    for (const QString& p : {t.file("1.in4", u("SC=\"0010017\",AD=\"a,1\",")),
                             t.file("2.in4", u("SC=\"0010018\",AD=\"a,1\",\nTM=\"Н,32.13.2004,1,-\",")),
                             t.file("3.in4", u("SC=\"0010019\",AD=\"a,1\","))}) {
        t.choose(p);
        t.w->sbOpenClick();
    }
    t.w->cbObjectAutoMark->setChecked(true);
    QSignalSpy finished(t.w.get(), &QDialog::finished);
    t.w->sbSaveClick();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(t.column(2), (QStringList{u("Импортирован"), u("Ошибка"), QString()}));
    EXPECT_EQ(t.m.value("Select Count(*) From Object").toInt(), 1);
    // The stored mark comes from the auto mark option set above; it is the same letter the fixture
    // gives to marked parcels.
    EXPECT_EQ(t.m.value("Select Ok From Object").toString(), u("ю"));
    EXPECT_FALSE(Greed && Greed->isVisible());
    // The run ends with what it did and what it left out.
    ASSERT_FALSE(t.prompt.shown().isEmpty());
    // Only the last message is the summary; others may have been shown and answered with No before
    // it.
    const QStringList said = t.prompt.shown().last().text.split(QLatin1Char('\n'));
    // The size is asserted first because the lines are then read by index.
    ASSERT_EQ(said.size(), 4) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(said[0], u("Импортировано файлов: 1 из 3"));
    EXPECT_EQ(said[1], u("Прочитано участков: 1, записано: 1"));
    EXPECT_TRUE(said[2].startsWith(u("Файл 2.in4 не импортирован: "))) << said[2].toStdString();
    EXPECT_EQ(said[3], u("Не импортировано файлов после ошибки: 1"));

    // A run without errors closes the window.
    t.w->sbClearClick();
    t.choose(t.file("4.in4", u("SC=\"0010020\",AD=\"a,1\",")));
    t.w->sbOpenClick();
    t.w->sbSaveClick();
    // The spy has watched both runs, so a count of 1 means that only the second one closed the
    // window.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(t.m.value("Select Count(*) From Object").toInt(), 2);
    EXPECT_EQ(t.prompt.shown().last().text,
              u("Импортировано файлов: 1 из 1\nПрочитано участков: 1, записано: 1"));
}

// What was left out is counted with its reason.
TEST(In4RunSummary, CountsWhatWasReadStoredAndLeftOut) {
    // The numbers agree with each other: of 3 parcels read, 1 was refused and 2 were written.
    In4::FileResult stored;
    stored.Path = u("/d/a.in4");
    stored.Read = stored.Stored = true;
    stored.Parcels = 3;
    stored.Refused = 1;
    stored.Written = 2;
    stored.Findings.append(In4::Finding{});
    // Read and stored but with no parcel: it counts among the imported files and also gets the
    // line about files without a parcel.
    In4::FileResult empty;
    empty.Path = u("/d/b.in4");
    empty.Read = empty.Stored = true;
    In4::FileResult failed;
    failed.Path = u("/d/c.in4");
    failed.Error = u("Неверная дата");
    // In the last case 4 files are listed and 2 have results, one of them failed, so 4 - 2 = 2
    // files were left after the error. Lines whose count is zero are left out; the first two lines
    // stay even at zero.
    const struct {
        QList<In4::FileResult> results;
        int listed;
        const char* text;
    } cases[] = {
        {{}, 0, "Импортировано файлов: 0 из 0\nПрочитано участков: 0, записано: 0"},
        {{stored, empty},
         2,
         "Импортировано файлов: 2 из 2\nПрочитано участков: 3, записано: 2\n"
         "Пропущено участков, уже присутствующих в базе: 1\nПропущено файлов без земельного участка: 1\n"
         "Замечаний: 1 (\"Просмотр ошибок\")"},
        {{stored, failed},
         4,
         "Импортировано файлов: 1 из 4\nПрочитано участков: 3, записано: 2\n"
         "Пропущено участков, уже присутствующих в базе: 1\nФайл c.in4 не импортирован: Неверная дата\n"
         "Не импортировано файлов после ошибки: 2\nЗамечаний: 1 (\"Просмотр ошибок\")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(In4::RunSummary(c.results, c.listed), u(c.text));
}

TEST(GuiImportIn4, CommandNeedsTheImportRightAndKeepsItsWindow) {
    Window t;
    // Right 41 is checked before the shared window is created, so the pointer must still be null
    // after the throw.
    DM1->LoginRights.remove(41);
    EXPECT_THROW(TImportIn4::In41Click(), VlmError);
    EXPECT_EQ(ImportIn4, nullptr);
    DM1->LoginRights.insert(41);
    t.modal.expect(u("ImportIn4"), [](QDialog*) { return int(QDialog::Rejected); });
    TImportIn4::In41Click();
    TImportIn4* first = ImportIn4;
    ASSERT_NE(first, nullptr);
    t.modal.expect(u("ImportIn4"), [](QDialog*) { return int(QDialog::Rejected); });
    TImportIn4::In41Click();
    EXPECT_EQ(ImportIn4, first);
    // The shared window survives its showings, and the test has to delete it before the data
    // module goes.
    delete ImportIn4;
}

TEST(GuiImportIn4, RegisterItemOpensTheWindow) {
    RegisterDb db(DbKind::SQLite, QList<int>{41, 51});
    db.addParcel(u("11"), 0, u("а"));
    db.start();
    ScriptedModalRunner modal;
    // Stands in for the program's wiring. It is cleared at the end because the services object
    // outlives this test.
    ShellLinks::services().ImportFromIn4 = [] { TImportIn4::In41Click(); };
    {
        TMain main;
        QAction* item = main.Item(u("In41"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), u("Данных из обменного файла кадастровой информации в формате In4"));
        EXPECT_EQ(item->shortcut(), QKeySequence(u("Alt+I")));
        modal.expect(u("ImportIn4"), [](QDialog*) { return int(QDialog::Rejected); });
        item->trigger();
        EXPECT_EQ(modal.pending(), 0);
        EXPECT_NE(ImportIn4, nullptr);
    }
    delete ImportIn4;
    ShellLinks::services().ImportFromIn4 = nullptr;
}
