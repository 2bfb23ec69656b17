// Every enabled button of the exchange file windows pressed on a seeded
// register: the import's file dialog answered with a sample exchange file,
// the export's save dialog with a name in the test's folder. None throws or
// shows an error box; the import stores the file's parcels and the export's
// files read back.
#include "In4ExportFixture.h"
#include "exchange/in4/FExportToIn4.h"
#include "exchange/in4/FImportIn4.h"
#include "exchange/in4/In4Reader.h"
#include "shell/Settings.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/RegisterBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace in4test;

namespace {
const QString kSeeds = QStringLiteral(VLM_TEST_DATA "/../../fuzz/seeds");

// Every pressable key of the window but those given.
QHash<QString, const char*> allBut(QWidget* w, const QStringList& pressed) {
    QHash<QString, const char*> skip;
    for (const CommandWalk::Pressable& p : CommandWalk::Pressables(w))
        if (!pressed.contains(p.Key))
            skip.insert(p.Key, "pressed by the walk before");
    return skip;
}
} // namespace

namespace {
// The import window's items that rightly change nothing visible when
// pressed, with the reason.
QHash<QString, const char*> importQuiet() {
    return CommandWalk::Reasons(
        {{"act on the file selected in the list: the walk selects none", {"sbView", "sbDelete"}}});
}
// The export window's.
QHash<QString, const char*> exportQuiet() {
    return CommandWalk::Reasons({{"the option chosen at first", {"button/отмеченных"}}});
}
} // namespace

TEST(GuiCommandLinksIn4, ImportPressingWalk) {
    Modules m{DbKind::SQLite};
    Settings::LoadOrSaveSettings(0);
    start(m, {});
    DM1->AllowDuplicateIkn = false;
    const QHash<QString, QString> files = {{QStringLiteral("in4"), kSeeds + QStringLiteral("/base.in4")}};
    const int before = m.value(QStringLiteral("Select Count(*) From Object")).toInt();
    {
        TImportIn4 w;
        const QStringList wrong = CommandWalk::CompareAll(
            &w, {{"sbOpen", "Добавить в список", ""},
                 {"sbValid", "Проверка файлов", ""},
                 {"sbView", "Просмотр ошибок", ""},
                 {"sbDelete", "Удалить из списка", ""},
                 {"sbClear", "Очистить список", ""},
                 {"sbSave", "Импорт", ""},
                 {"sbClose", "Отменить", ""},
                 {"cbObjectAutoMark", "Помечать земельные участки после импорта", ""},
                 {"cbObjectAutoEditStatus", "Менять в земельном участке состояние на \"активно\"", ""}});
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
        w.show();
        const CommandWalk::PressResult p = CommandWalk::Press(&w, {}, {}, nullptr, files);
        EXPECT_TRUE(p.Ok()) << p.Report().toStdString();
        const QString quiet = p.Quiet(importQuiet());
        EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

        EXPECT_TRUE(p.Answered.contains(QStringLiteral("base.in4")));
        for (const char* button : {"sbOpen", "sbValid", "sbView", "sbDelete", "sbClear", "sbSave"})
            EXPECT_TRUE(p.Pressed.contains(QLatin1String(button))) << button;
    }
    // The walk clears the list before "Импорт"; the user's road, the file
    // added and imported, stores the file's parcels.
    TImportIn4 w;
    w.show();
    const CommandWalk::PressResult p = CommandWalk::Press(
        &w, allBut(&w, {QStringLiteral("sbOpen"), QStringLiteral("sbSave")}), {}, nullptr, files);
    EXPECT_TRUE(p.Ok()) << p.Report().toStdString();
    const QString quiet = p.Quiet(QHash<QString, const char*>());
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

    const int parcels = In4::ReadIn4File(files.value(QStringLiteral("in4"))).ParcelCount();
    ASSERT_GT(parcels, 0);
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From Object")).toInt(), before + parcels);
    Settings::Reset();
}

TEST(GuiCommandLinksIn4, ExportPressingWalk) {
    Modules m{DbKind::SQLite};
    Settings::LoadOrSaveSettings(0);
    start(m, {{"4810136900:01:001:0017", true, "a"}, {"4810136900:01:001:0018", true, "b"}});
    // Each parcel a square contour.
    const RegisterBuilder build(m.conn());
    int n = 0;
    for (QSqlQuery q = m.run(QStringLiteral("Select ID_Object From Object Order By ID_Object")); q.next();) {
        ++n;
        build.points(VertexTable::Parcel(), build.contour({.ID_Object = q.value(0).toInt()}),
                     SquareRing(n * 100, n * 100, 10));
    }
    QTemporaryDir dir;
    {
        TExportToIn4 w;
        const QStringList wrong = CommandWalk::CompareAll(
            &w, {{"CheckBox2", "Автоматическое формирование блока угодий", ""},
                 {"CheckBox7", "Формировать в блоке \"Смежники\" направляющие стрелок", ""},
                 {"CBIn4ToDos", "Конвертировать текст в DOS формат", ""},
                 {"cbIn4Separator", "Разделитель в наименовании файла", ""},
                 {"button/участков", "участков", ""},
                 {"button/квартала", "квартала", ""},
                 {"button/произвольный", "произвольный", ""},
                 {"button/отмеченных", "отмеченных", ""},
                 {"button/текущего", "текущего", ""},
                 {"SpeedButton1", "Экспорт", ""},
                 {"SpeedButton3", "Отменить", ""}});
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
        for (const auto& [group, title] :
             {std::pair{"RadioGroup24", "Экспорт описания границ для обменного файла"},
              std::pair{"rgExportMark", "Экспорт земелього(ных) участка(ов) в обменный файл"}})
            EXPECT_EQ(w.findChild<QGroupBox*>(QLatin1String(group))->title(), QString::fromUtf8(title))
                << group;
        w.show();
        const CommandWalk::PressResult p = CommandWalk::Press(&w, {}, {}, nullptr, {}, dir.path());
        EXPECT_TRUE(p.Ok()) << p.Report().toStdString();
        const QString quiet = p.Quiet(exportQuiet());
        EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

        EXPECT_TRUE(p.Pressed.contains(QStringLiteral("SpeedButton1")));
        EXPECT_FALSE(p.Saved.isEmpty());
    }
    // The files written each read back to a parcel of the register (the
    // walk leaves the last choice of what to export in force).
    const QStringList written = QDir(dir.path()).entryList({QStringLiteral("*.In4")}, QDir::Files);
    ASSERT_FALSE(written.isEmpty()) << files(dir.path()).join(' ').toStdString();
    for (const QString& name : written) {
        const QString path = dir.filePath(name);
        EXPECT_GT(QFileInfo(path).size(), 0) << name.toStdString();
        EXPECT_GE(In4::ReadIn4File(path).ParcelCount(), 1) << name.toStdString();
    }
    Settings::Reset();
}
