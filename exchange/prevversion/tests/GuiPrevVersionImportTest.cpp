// The command of the register: the folder chosen through its "vlm.db", the
// marked parcels imported, the final message and the run's details shown.
#include "data/Data1.h"
#include "data/tests/ModulesFixture.h"
#include "exchange/prevversion/PrevVersionImportUi.h"
#include "exchange/prevversion/tests/Vlm5Folder.h"
#include "platform/dataset/Dataset.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Runs the command from file dialog to final prompts with scripted answers, on one marked parcel
// with one holder, and then looks into the database for the result.
TEST(GuiPrevVersionImport, FolderChosenByItsMainFile) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    DM1->SeeAllParcels = true;
    ScriptedModalRunner modal;
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    ASSERT_TRUE(Vlm5Folder::Write(
        dir.path(), R"({"SubVlm.DB": [{"Code": 1, "OK": "ю", "IdentificationCode": "7", "House": "Тиха, 7"}],
                        "Vlm.DB": [{"Code": 1, "Poligon": 1, "Family": "Гнатюк"}]})"));
    int help = -1;
    QString title;
    // The script reads the help topic while the dialog is up, because the command sets it back to
    // 0 as soon as the dialog closes.
    modal.expect(QStringLiteral("OpenDialog1"), [&](QDialog* d) {
        help = TStart::OpenDialog1().HelpContext;
        title = TStart::OpenDialog1().Title;
        static_cast<QFileDialog*>(d)->selectFile(QDir(dir.path()).filePath(QStringLiteral("Vlm.DB")));
        return int(QDialog::Accepted);
    });
    // The two expectations follow the order of the prompts: first the totals of the import, then
    // the details that the command shows itself.
    prompt.expect(QString::fromUtf8("- земельных участков 1\n- субъектов права    1"));
    prompt.expect(QString::fromUtf8("Подробности импорта"));
    PrevVersionImportUi::mImportFromVLM5Click();
    // The details after the final message: counts, orders that fell back, columns copied by name.
    ASSERT_EQ(prompt.shown().size(), 2);
    const QString details = prompt.shown()[1].text;
    for (const char* part :
         {"Отмечено земельных участков: 1, импортировано: 1, отказано (номер уже в базе): 0",
          "Poligon.db: индекс \"SubVlm\" не найден, порядок по полям SubVlm;PutNumber",
          "Поля по совпадению имён SubVlm.DB -> Object: Ok, Coord_System"})
        EXPECT_TRUE(details.contains(QString::fromUtf8(part))) << details.toStdString();
    EXPECT_EQ(help, 19);
    // The dialog is shared, so the topic 19 seen during the run must not remain on it.
    EXPECT_EQ(TStart::OpenDialog1().HelpContext, 0);
    EXPECT_EQ(title, QString::fromUtf8("Импорт объектов из программы VLM v.5.2"));
    // Checks the stored holder row itself, not just the counts in the messages.
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From UserRec")).toInt(), 1);
    EXPECT_TRUE(modal.unexpected().isEmpty());
}
