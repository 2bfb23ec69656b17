// The Місто import window on the user's main road: the folder chosen
// through the open dialog, the settlement typed, the run closing the window
// with the count of contours cut short; the record edits show where each
// pass stopped.
#include "exchange/surveys/FImpMisto.h"
#include "exchange/tests/OneMarkedParcel.h"
#include "platform/system/IniFile.h"
#include "shell/Settings.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

TEST(GuiImpMisto, FolderChosenAndImported) {
    OneMarkedParcel r;
    auto& [m, modal, prompt, dir, id] = r;
    const int before = m.value(u("Select Count(*) From Object")).toInt();
    const QString go = QStringLiteral(VLM_TEST_DATA "/misto/MISTO/go.bat");

    modal.expect(u("ImportMisto"), [&](QDialog* d) {
        auto* w = static_cast<TImportMisto*>(d);
        EXPECT_EQ(w->windowTitle(), u("Импорт из программы \"Місто\""));
        EXPECT_TRUE(w->Edit1->text().isEmpty());
        EXPECT_EQ(w->EdRecFirm2->text(), u("*"));
        modal.expect(u("OpenDialog1"), [&](QDialog* f) {
            static_cast<QFileDialog*>(f)->selectFile(go);
            return int(QDialog::Accepted);
        });
        w->SpeedButton4->click();
        EXPECT_TRUE(w->Edit1->text().endsWith(u("/MISTO/")));
        w->EdKoatuu->setText(u("4810136900"));
        w->EdPlace->setText(u("м. Тестовое"));
        prompt.expect(u("Контуры прерваны (переход к уже прочитанной вершине: 1)"));
        w->BitBtn1->click();
        EXPECT_EQ(w->EdRecFirm->text(), u("4"));
        EXPECT_EQ(w->EdRecPeople->text(), u("2"));
        return d->result();
    });
    TImportMisto::nImportFromMistoClick();
    EXPECT_EQ(TImportMisto::instance()->result(), int(QDialog::Accepted));
    EXPECT_EQ(m.value(u("Select Count(*) From Object")).toInt(), before + 6);
    EXPECT_EQ(Settings::File().ReadString(u("Импорт из программы Місто"), u("Населённый пункт"), QString()),
              u("м. Тестовое"));

    // A folder without the tables: the error shown, nothing added, the
    // window closed all the same.
    modal.expect(u("ImportMisto"), [&](QDialog* d) {
        auto* w = static_cast<TImportMisto*>(d);
        EXPECT_EQ(w->EdPlace->text(), u("м. Тестовое"));
        w->Edit1->setText(dir.path());
        prompt.expect(u("Нет таблицы A1.DBF"));
        w->BitBtn1->click();
        return d->result();
    });
    TImportMisto::nImportFromMistoClick();
    EXPECT_EQ(m.value(u("Select Count(*) From Object")).toInt(), before + 6);
    EXPECT_TRUE(modal.unexpected().isEmpty());
    EXPECT_EQ(prompt.pending(), 0);
    delete TImportMisto::instance();
}
