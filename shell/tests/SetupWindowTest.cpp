#include "platform/system/IniFile.h"
#include "platform/system/Registry.h"
#include "shell/FSetup.h"
#include "shell/ShellLinks.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Window {
    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    std::unique_ptr<TFormSetup> w;
    Window() {
        Settings::Reset();
        w = std::make_unique<TFormSetup>();
    }
    ~Window() {
        w.reset();
        Settings::Reset();
    }
    QString ini() const { return env.path("VLM.INI"); }
};

// A value unlike the default, of the setting's kind.
QString otherValue(const SettingDef& d, int i) {
    switch (d.kind) {
    case SettingKind::Flag:
        return d.Default() == "1" ? "0" : "1";
    case SettingKind::Choice:
        return QString::number((d.Default().toInt() + 1) % int(d.Items().size()));
    case SettingKind::Text:
        break;
    }
    if (d.id == Setting::RoundLength)
        return "4";
    if (d.id == Setting::Edit89 || d.id == Setting::Edit90)
        return QStringLiteral("1,%1").arg(i); // stored normalised
    if (d.id == Setting::DBFontSize)
        return "11";
    return QStringLiteral("значение %1 \\ %2").arg(i).arg(d.Control());
}
} // namespace

TEST(GuiSetup, PagesAndControlsCarryTheirNames) {
    Window f;
    EXPECT_EQ(f.w->windowTitle(), "Установки системы");
    QStringList pages;
    for (int i = 0; i < f.w->PageControl1->count(); ++i)
        pages << f.w->PageControl1->tabText(i);
    EXPECT_EQ(pages, QStringList({"Реквизиты", "Отчётные формы", "Путь к служебным файлам", "Расчёты",
                                  "Рисунок", "Прочее"}));
    for (const SettingDef& d : Settings::Definitions()) {
        QWidget* c = f.w->findChild<QWidget*>(d.Control());
        ASSERT_NE(c, nullptr) << d.control;
        EXPECT_EQ(c, f.w->Control(d.id));
    }
    for (const char* b :
         {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4", "SpeedButton5", "SpeedButton6",
          "SpeedButton7", "SpeedButton9", "SpeedButton10", "SpeedButton11", "SpeedButton12", "SpeedButton13",
          "SpeedButton14", "SpeedButton15", "SpeedButton16"})
        EXPECT_NE(f.w->findChild<QPushButton*>(b), nullptr) << b;
    EXPECT_EQ(f.w->SpeedButton1->text(), "Сохранить ");
    EXPECT_EQ(f.w->SpeedButton3->text(), "Отменить");
    EXPECT_EQ(f.w->edPassword->echoMode(), QLineEdit::Password);
}

TEST(GuiSetup, EveryKeyRoundTripsThroughTheWindowAndTheFile) {
    Window f;
    bool applied = false;
    ShellLinks::services().ApplyNumberFormats = [&] { applied = true; };
    f.modal.expect("FormSetup", [&](QDialog*) {
        // Opening shows the defaults of an empty file.
        for (const SettingDef& d : Settings::Definitions()) {
            const QString want = d.id == Setting::DBFontSize ? QStringLiteral("8") : d.Default();
            EXPECT_EQ(f.w->ControlText(d.id), want) << d.control;
        }
        int i = 0;
        for (const SettingDef& d : Settings::Definitions())
            f.w->SetControlText(d.id, otherValue(d, i++));
        f.w->SpeedButton1->click();
        return f.w->result();
    });
    EXPECT_EQ(f.w->Execute(), QDialog::Accepted);
    EXPECT_TRUE(applied);
    ShellLinks::services().ApplyNumberFormats = nullptr;

    // The values reach the other subsystems at once.
    EXPECT_EQ(Settings::Text(Setting::edFileName), otherValue(Settings::Definition(Setting::edFileName), 31));

    // A fresh run reads them back, and so does a fresh window.
    Settings::Reset();
    TFormSetup again;
    again.LoadOrSaveSettings(0);
    int i = 0;
    for (const SettingDef& d : Settings::Definitions()) {
        EXPECT_EQ(again.ControlText(d.id), otherValue(d, i)) << d.control;
        EXPECT_EQ(Settings::Text(d.id), otherValue(d, i)) << d.control;
        if (!d.registry) {
            EXPECT_TRUE(IniFile(f.ini()).ValueExists(d.Section(), d.Key())) << d.control;
        }
        ++i;
    }
    EXPECT_TRUE(f.prompt.shown().isEmpty());
}

TEST(GuiSetup, AFontSizeSixShowsAndSavesAsEight) {
    Window f;
    IniFile(f.ini()).WriteString("Формирование изображения", "Размер", "6");
    f.w->LoadOrSaveSettings(0);
    EXPECT_EQ(f.w->ControlText(Setting::DBFontSize), "8");
    f.w->LoadOrSaveSettings(1);
    EXPECT_EQ(IniFile(f.ini()).ReadString("Формирование изображения", "Размер", ""), "8");
}

TEST(GuiSetup, CancelDiscardsTheEditsAndWritesNothing) {
    Window f;
    f.w->LoadOrSaveSettings(0);
    f.w->LoadOrSaveSettings(1);
    const QByteArray file = readBytes(f.ini());
    const QByteArray registry = readBytes(f.env.registryFile());
    f.w->SetControlText(Setting::Edit3, "Новий керівник");
    f.w->SetControlText(Setting::Edit99, "/elsewhere/");
    f.w->SpeedButton3->click();
    EXPECT_EQ(f.w->ControlText(Setting::Edit3), Settings::Definition(Setting::Edit3).Default());
    EXPECT_EQ(f.w->result(), QDialog::Rejected);
    EXPECT_EQ(readBytes(f.ini()), file);
    EXPECT_EQ(readBytes(f.env.registryFile()), registry);
}

TEST(GuiSetup, LoginValuesNeedServerAndLoginAndThePasswordIsNeverStored) {
    Window f;
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser", "old");
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, "Server", "(local)");
    Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, "MSSQLLoginPrompt", "1");
    f.w->FormActivate();
    EXPECT_FALSE(f.w->cbAutoLogin->isChecked());
    EXPECT_TRUE(f.w->edLogin->text().isEmpty()); // the login edits are not loaded

    f.w->edLogin->setText("operator");
    f.w->edPassword->setText("Secret-Pw-1234");
    f.w->cbAutoLogin->setChecked(true);
    f.w->LoadOrSaveSettings(1); // no server: the connection values stay
    EXPECT_EQ(Registry::readValue(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser").value_or(""), "old");
    EXPECT_EQ(Registry::readValue(RegRoot::LocalMachine, RegKeys::Product, "MSSQLLoginPrompt").value_or(""),
              "0");

    f.w->edServer->setText("host=db1 dbname=vlm");
    f.w->edPassword->setText("Secret-Pw-1234");
    f.w->LoadOrSaveSettings(1);
    EXPECT_EQ(Registry::readValue(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser").value_or(""), "operator");
    EXPECT_EQ(Registry::readValue(RegRoot::CurrentUser, RegKeys::Odbc, "Server").value_or(""),
              "host=db1 dbname=vlm");
    EXPECT_TRUE(f.w->edPassword->text().isEmpty());
    for (const QString& file : f.env.allFiles())
        EXPECT_FALSE(readBytes(file).contains("Secret-Pw-1234")) << file.toStdString();
}

TEST(GuiSetup, FileButtonsStartInTheTemplatesFolderAndTakeTheChosenFile) {
    Window f;
    struct Case {
        const char* button;
        Setting target;
        const char* templates;
        const char* value;
        const char* initial;
    };
    const Case cases[] = {
        {"SpeedButton9", Setting::Edit111, "C:\\Vlm\\Doc\\", "h6_35.xls", "C:\\Vlm\\Doc\\h6_35.xls"},
        {"SpeedButton12", Setting::edFileName, "C:\\Vlm\\Doc", "Vlm5.dbf", "C:\\Vlm\\Doc\\Vlm5.dbf"},
        {"SpeedButton10", Setting::Edit112, "C:\\Vlm\\Doc\\", "D:\\x\\h2.xls", "D:\\x\\h2.xls"},
        {"SpeedButton11", Setting::Edit113, "/srv/doc", "h0.xls", "/srv/doc/h0.xls"},
        {"SpeedButton2", Setting::Edit65, "C:\\Vlm\\Doc\\", "arj.exe", "arj.exe"}, // archivers: as typed
    };
    for (const Case& c : cases) {
        f.w->SetControlText(Setting::Edit99, c.templates);
        f.w->SetControlText(c.target, c.value);
        EXPECT_EQ(f.w->FileButtonInitialName(c.button), QString::fromUtf8(c.initial)) << c.button;
    }

    const QString chosen = f.env.path("forms/h6_36.xls");
    QDir().mkpath(f.env.path("forms"));
    QFile(chosen).open(QIODevice::WriteOnly);
    f.w->SetControlText(Setting::Edit99, f.env.path("forms"));
    f.w->SetControlText(Setting::Edit111, "h6_35.xls");
    QStringList filters;
    f.modal.expect("OpenDialog1", [&](QDialog* d) {
        auto* dlg = static_cast<QFileDialog*>(d);
        filters = dlg->nameFilters();
        EXPECT_EQ(QDir(dlg->directory()).absolutePath(), QDir(f.env.path("forms")).absolutePath());
        dlg->selectFile(chosen);
        return int(QDialog::Accepted);
    });
    f.w->findChild<QPushButton*>("SpeedButton9")->click();
    EXPECT_EQ(filters, QStringList({"Шаблоны в формате MS Excel (*.xls)"}));
    EXPECT_EQ(f.w->ControlText(Setting::Edit111), chosen);

    // Cancelled: the control keeps its text.
    f.modal.expect("OpenDialog1", [](QDialog*) { return int(QDialog::Rejected); });
    f.w->findChild<QPushButton*>("SpeedButton12")->click();
    EXPECT_EQ(f.w->ControlText(Setting::edFileName), "Vlm5.dbf");
    EXPECT_TRUE(f.modal.unexpected().isEmpty());
}

TEST(GuiSetup, ColourAndFontButtonsReadAndWriteTheirControls) {
    Window f;
    f.w->SetControlText(Setting::kdLineColor, "7124735");
    QColor shown;
    f.modal.expect("ColorDialog1", [&](QDialog* d) {
        auto* dlg = static_cast<QColorDialog*>(d);
        shown = dlg->currentColor();
        dlg->setCurrentColor(QColor(1, 2, 3));
        return int(QDialog::Accepted);
    });
    f.w->findChild<QPushButton*>("SpeedButton15")->click();
    EXPECT_EQ(shown, QColor(0xFF, 0xB6, 0x6C)); // 0x6CB6FF in the Windows order
    EXPECT_EQ(f.w->ControlText(Setting::kdLineColor), "197121");

    f.w->SetControlText(Setting::edTextColor, "");
    f.modal.expect("ColorDialog1", [&](QDialog* d) {
        shown = static_cast<QColorDialog*>(d)->currentColor();
        return int(QDialog::Rejected);
    });
    f.w->findChild<QPushButton*>("SpeedButton13")->click();
    EXPECT_EQ(shown, QColor(Qt::black));
    EXPECT_EQ(f.w->ControlText(Setting::edTextColor), "");

    f.w->SetControlText(Setting::DBFontSize, "9 pt");
    int size = 0;
    f.modal.expect("FontDialog1", [&](QDialog* d) {
        auto* dlg = static_cast<QFontDialog*>(d);
        size = dlg->currentFont().pointSize();
        QFont font = dlg->currentFont();
        font.setPointSize(12);
        dlg->setCurrentFont(font);
        return int(QDialog::Accepted);
    });
    f.w->findChild<QPushButton*>("SpeedButton7")->click();
    EXPECT_EQ(size, 9);
    EXPECT_EQ(f.w->ControlText(Setting::DBFontSize), "12");
    EXPECT_TRUE(f.modal.unexpected().isEmpty());
    EXPECT_TRUE(f.prompt.shown().isEmpty());
}

TEST(GuiSetup, OpeningReloadsTheFileAndKeepsTheAliasText) {
    Window f;
    Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, "DBIAllias", "VLMDATA");
    ShellLinks::services().StandardAliases = [] { return QStringList({"DBDEMOS", "VLMDATA"}); };
    f.w->SetControlText(Setting::Edit1, "не сохранено");
    f.w->FormActivate();
    ShellLinks::services().StandardAliases = nullptr;
    auto* aliases = qobject_cast<QComboBox*>(f.w->Control(Setting::cBoxAlliases));
    EXPECT_EQ(aliases->count(), 2);
    EXPECT_EQ(aliases->currentText(), "VLMDATA");
    EXPECT_EQ(f.w->ControlText(Setting::Edit1), Settings::Definition(Setting::Edit1).Default());
    // Other windows open it through the shell's link.
    f.modal.expect("FormSetup", [](QDialog*) { return int(QDialog::Rejected); });
    ShellLinks::services().ShowSettings();
    EXPECT_EQ(f.modal.shown(), QStringList({"FormSetup"}));
}
