#include "shell/Settings.h"
#include "platform/VlmError.h"
#include "platform/system/IniFile.h"
#include "platform/system/Registry.h"
#include "testsupport/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
struct SettingsEnv {
    TestEnv env;
    SettingsEnv() { Settings::Reset(); }
    ~SettingsEnv() { Settings::Reset(); }
    QString ini() const { return env.path("VLM.INI"); }
};

QString reg(RegRoot root, const QString& key, const QString& name) {
    return Registry::readValue(root, key, name).value_or(QStringLiteral("<no key>"));
}
} // namespace

TEST(Settings, TableHoldsOneKeyPerControlAndEveryDefaultFitsItsKind) {
    QSet<QString> controls, keys;
    for (const SettingDef& d : Settings::Definitions()) {
        EXPECT_FALSE(controls.contains(d.Control())) << d.control;
        controls.insert(d.Control());
        const QString key = d.Section().toLower() + '|' + d.Key().toLower();
        EXPECT_FALSE(keys.contains(key)) << d.key;
        keys.insert(key);
        EXPECT_EQ(Settings::FindDefinition(d.Control()), &d);
        if (d.kind == SettingKind::Choice) {
            EXPECT_GE(d.Default().toInt(), 0) << d.control;
            EXPECT_LT(d.Default().toInt(), d.Items().size()) << d.control;
        }
        if (d.kind == SettingKind::Flag) {
            EXPECT_TRUE(d.Default() == "0" || d.Default() == "1") << d.control;
        }
    }
    EXPECT_EQ(Settings::Definition(Setting::Edit18).Key().front(), QChar('C')); // Latin, as stored
    EXPECT_EQ(Settings::DecimalsSetting(1), Setting::Edit35);
    EXPECT_EQ(Settings::DecimalsSetting(8), Setting::RoundLength);
    EXPECT_EQ(Settings::DecimalsSetting(9), Setting::Count);
}

TEST(Settings, DefaultsUntilLoadedAndAfterLoadingAnEmptyFile) {
    SettingsEnv s;
    EXPECT_EQ(Settings::Text(Setting::DBFontSize), "6"); // the design value until the first load
    EXPECT_FALSE(Settings::IsFileOpen());
    Settings::LoadOrSaveSettings(0);
    EXPECT_TRUE(Settings::IsFileOpen());
    for (const SettingDef& d : Settings::Definitions()) {
        const QString want = d.id == Setting::DBFontSize ? QStringLiteral("8") : d.Default();
        EXPECT_EQ(Settings::Text(d.id), want) << d.control;
    }
    EXPECT_TRUE(Settings::AutoLogin());   // no login prompt value: automatic
    EXPECT_FALSE(QFile::exists(s.ini())); // loading creates nothing
}

TEST(Settings, RegistryValuesWinWheneverTheProductKeyExists) {
    SettingsEnv s;
    IniFile ini(s.ini());
    ini.WriteString("Рабочие файлы и каталоги", "Путь к шаблонам документов", "/srv/doc/");
    ini.WriteString("Рабочие файлы и каталоги", "Путь к базам общего назначения", "/srv/data/");

    // No product key: the file's values.
    Settings::LoadOrSaveSettings(0);
    EXPECT_EQ(Settings::Text(Setting::Edit99), "/srv/doc/");

    // Key present without the value: empty, whatever the file holds.
    Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, "PathGlobalDatas", "/reg/data/");
    Settings::LoadOrSaveSettings(2);
    EXPECT_EQ(Settings::Text(Setting::Edit99), "");
    EXPECT_EQ(Settings::Text(Setting::Edit80), "/reg/data/");
    EXPECT_EQ(Settings::Text(Setting::Edit30), "");
}

TEST(Settings, LoadingFixesTheFontSizeAndOutOfRangeChoices) {
    SettingsEnv s;
    IniFile ini(s.ini());
    ini.WriteString("Формирование изображения", "Размер", "6");
    ini.WriteString("Формирование изображения", "Размер расстояний", "6");
    ini.WriteString("Формирование обменного файла кадастровой информации",
                    "Экспорт описания границ для обменного файла", "7");
    ini.WriteString("Прочее", "Отображать в главном окне кнопку закрытия программы", "-4");
    ini.WriteString("формирование ИЗОБРАЖЕНИЯ", "шрифт", "Times"); // case-blind sections and keys
    Settings::LoadOrSaveSettings(0);
    EXPECT_EQ(Settings::Text(Setting::DBFontSize), "8");
    EXPECT_EQ(Settings::Text(Setting::DBFontSizeLen), "6"); // only the main size
    EXPECT_EQ(Settings::Choice(Setting::RadioGroup24), 2);
    EXPECT_EQ(Settings::Choice(Setting::RadioGroup16), -1);
    EXPECT_EQ(Settings::Text(Setting::DBFontName), "Times");
}

TEST(Settings, SavingNormalisesTheLengthDecimalsAndScaleFactors) {
    SettingsEnv s;
    Settings::LoadOrSaveSettings(0);
    struct Case {
        Setting id;
        const char* typed;
        const char* stored; // in the file, or in the registry for the scale factors
    };
    const Case cases[] = {
        {Setting::RoundLength, "3abc", "3"}, {Setting::RoundLength, "xyz", "0"},
        {Setting::Edit89, "1.25", "1,25"},   {Setting::Edit89, "", "1"},
        {Setting::Edit90, "0,5 ед", "0,5"},  {Setting::Edit36, "2abc", "2abc"}, // other texts as typed
    };
    for (const Case& c : cases) {
        Settings::SetText(c.id, QString::fromUtf8(c.typed));
        Settings::LoadOrSaveSettings(1);
        const SettingDef& d = Settings::Definition(c.id);
        const QString stored = d.registry ? reg(RegRoot::LocalMachine, RegKeys::Product, d.RegistryName())
                                          : IniFile(s.ini()).ReadString(d.Section(), d.Key(), "<none>");
        EXPECT_EQ(stored, QString::fromUtf8(c.stored)) << c.typed;
        EXPECT_EQ(Settings::Text(c.id), QString::fromUtf8(c.typed)); // the value itself stays as typed
    }
    // Registry-backed values are not written to the file while the registry takes them.
    EXPECT_FALSE(IniFile(s.ini()).ValueExists("Формирование изображения",
                                              "Коеффициент масштабирования изображения по горизонтали"));
    EXPECT_EQ(reg(RegRoot::LocalMachine, RegKeys::Product, "MSSQLLoginPrompt"), "0");
    Settings::SetAutoLogin(false);
    Settings::LoadOrSaveSettings(1);
    EXPECT_EQ(reg(RegRoot::LocalMachine, RegKeys::Product, "MSSQLLoginPrompt"), "1");
}

TEST(Settings, RegistryValuesFallBackToTheFileWhenTheRegistryCannotBeWritten) {
    SettingsEnv s;
    QFile blocker(s.env.path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Registry::setFilePath(s.env.path("blocker/registry.ini")); // under a plain file: cannot be created
    Settings::LoadOrSaveSettings(0);
    Settings::SetText(Setting::Edit99, "/srv/doc/");
    Settings::SetText(Setting::Edit89, "2.5");
    Settings::LoadOrSaveSettings(1);
    IniFile ini(s.ini());
    EXPECT_EQ(ini.ReadString("Рабочие файлы и каталоги", "Путь к шаблонам документов", ""), "/srv/doc/");
    EXPECT_EQ(ini.ReadString("Формирование изображения",
                             "Коеффициент масштабирования изображения по горизонтали", ""),
              "2,5");
    EXPECT_EQ(ini.ReadString("Рабочие файлы и каталоги", "Аллиас доступа к общей базе VLM", "<none>"), "");
}

TEST(Settings, ConnectionValuesNeedBothServerAndLogin) {
    SettingsEnv s;
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser", "old");
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, "Server", "(local)");
    const auto unchanged = [] {
        return reg(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser") == "old" &&
               reg(RegRoot::CurrentUser, RegKeys::Odbc, "Server") == "(local)";
    };
    Settings::SaveConnection("", "operator");
    EXPECT_TRUE(unchanged());
    Settings::SaveConnection("host=db1 dbname=vlm", "");
    EXPECT_TRUE(unchanged());
    // A server text with a password is refused, nothing written.
    for (const char* server :
         {"host=db1 dbname=vlm password=secret", "postgresql://operator:secret@db1/vlm"}) {
        EXPECT_THROW(Settings::SaveConnection(server, "operator"), VlmError) << server;
        EXPECT_TRUE(unchanged()) << server;
    }
    Settings::SaveConnection("host=db1 dbname=vlm", "operator");
    EXPECT_EQ(reg(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser"), "operator");
    EXPECT_EQ(reg(RegRoot::CurrentUser, RegKeys::Odbc, "Server"), "host=db1 dbname=vlm");
    EXPECT_EQ(reg(RegRoot::LocalMachine, RegKeys::Product, "MSSQLPassword"), "<no key>");
}

TEST(Settings, TheFileOfAnotherLetterCaseIsUsed) {
    SettingsEnv s;
    IniFile old(s.env.path("Vlm.Ini"));
    old.WriteString("Координаты", "Округление до знака", "4");
    EXPECT_EQ(Settings::FileName(), s.env.path("Vlm.Ini"));
    Settings::LoadOrSaveSettings(0);
    EXPECT_EQ(Settings::Text(Setting::Edit35), "4");
    // Windows keep their own sections through the open file.
    Settings::File().WriteString("Печать карты", "Поле", "10");
    EXPECT_EQ(IniFile(s.env.path("Vlm.Ini")).ReadString("Печать карты", "Поле", ""), "10");
}
