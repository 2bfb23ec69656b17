// Every item of the point-file import window is connected or listed below
// as inert, with the reason; an item still listed once it works fails too.
#include "data/tests/ModulesFixture.h"
#include "exchange/points/FImpPrism.h"
#include "exchange/tests/MarkedRegister.h"
#include "shell/FileDialogUi.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPlainTextEdit>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// The register's parcels have contours only.
QHash<QString, const char*> impPrismQuiet() {
    // Each entry pairs a reason with the items it excuses. PressingWalk gives the table to Quiet,
    // and any item it still names fails the test, so a command that has nothing to do on this
    // register must be added here with its reason.
    return CommandWalk::Reasons(
        {{"the current parcel has no plan: no points to take", {"N30", "ToolButton7"}},
         {"the current parcel has no soil characteristic: no points to take", {"N29", "ToolButton8"}},
         {"the current parcel has no restriction: no points to take", {"N39"}},
         {"the letters' box is empty: every line is kept", {"N11"}},
         {"the option its group starts on: choosing it again changes nothing", {"N7", "N37", "N21", "N34"}},
         {"holds a box of the tool bar, which is pressed on its own", {"ToolBar1/"}}});
}
} // namespace

TEST(GuiCommandLinksImpPrism, EveryItemIsConnectedOrListedInert) {
    Modules m{DbKind::SQLite};
    m.startWorking();
    // The scripted runner and prompt are made before the window and, being destroyed in reverse
    // order, outlive it.
    ScriptedModalRunner modal;
    ScriptedPrompt prompt;
    TImpPrism w;
    // Keyed by the item's object name, with the reason as the value. When one of these commands is
    // given an action, its entry has to go.
    const QHash<QString, const char*> inert = {
        {"USR2", "\"Участок из пользовательского формата\": no action"},
        {"N50", "a check item that toggles on each click; the import from Инвент-Град reads it"},
        {"nHelp", "\"?\": the item is disabled in the menu"},
    };
    const QList<QAction*> items = CommandWalk::Items(&w);
    // Without this an empty list would leave Check with no item to look at, and a window that
    // failed to build its menu could go unnoticed.
    EXPECT_FALSE(items.isEmpty());
    const CommandWalk::Result r = CommandWalk::Check(items, inert);
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
}

// The window's menu items carry their captions and keys.
TEST(GuiCommandLinksImpPrism, CarriesItsCommandsAndKeys) {
    // The modules are started before the window is built, the same order as in the test above.
    Modules m{DbKind::SQLite};
    m.startWorking();
    TImpPrism w;
    // Each row gives an object name, a caption and a key, and an empty third text stands for no
    // key; only nHelp has one, F1. A caption changed in the window must be changed here too.
    const QStringList wrong =
        CommandWalk::Compare(&w, {
                                     {"PrismPTS1", "Prism (*.PTS)", ""},
                                     {"PowerSet1", "PowerSet (*.ICS)", ""},
                                     {"ArcViewDbf1", "ArcView (*.Dbf)", ""},
                                     {"ArcViewXYZ1", "ArcView (*.XYZ)", ""},
                                     {"MapInfoWOR1", "MapInfo (*.WOR)", ""},
                                     {"IN41", "Инвент-Град (*.IN4)", ""},
                                     {"I151", "Инвент-Град (*.I15)", ""},
                                     {"Gdb1", "Инвент-Град (*.GBD)", ""},
                                     {"Cat1", "Digital (*.CAT)", ""},
                                     {"USR1", "Пользовательский (*.USR)", ""},
                                     {"Art1", "Формат (*.ART)", ""},
                                     {"Txt1", "Панорама (*.TXT)", ""},
                                     {"TrimbleARE", "Trimble GDM (*.ARE)", ""},
                                     {"PacSoftCSV", "PacSoft (*.CSV)", ""},
                                     {"N2", "Очистить поле импорта", ""},
                                     {"N28", "Координаты текущего участка", ""},
                                     {"N30", "Координаты из текущего плана", ""},
                                     {"N29", "Координаты из текущей почвенной характеристики", ""},
                                     {"N39", "Координаты из текущего ограничения", ""},
                                     {"N11", "по второй букве", ""},
                                     {"N10", "по наименованию", ""},
                                     {"N31", "Упорядочить координаты по и против часовой стрелки", ""},
                                     {"N27", "Преобразовать точки в окружности и сохранить", ""},
                                     {"N8", "Координаты для текущего участка", ""},
                                     {"N26", "Координаты для текущего плана ", ""},
                                     {"N23", "Координаты для текущей почвенной характеристики", ""},
                                     {"N40", "Координаты для текущего ограничения", ""},
                                     {"N38", "Координаты в косметический слой", ""},
                                     {"Dos1", "Участки из Инвент-Град", ""},
                                     {"USR2", "Участок из пользовательского формата", ""},
                                     {"AutoCad1", "Участки из формата Art", ""},
                                     {"ArcView1", "Участки из ArcView", ""},
                                     {"ArcView2", "Внутрихозяйственный план из ArcView", ""},
                                     {"ArcViewVlm1", "Почвенную характеристику из ArcView", ""},
                                     {"ArcViewPts1", "ArcView из формата Pts", ""},
                                     {"PTSSdr1", "Файл Sdr для электронного тахеометра из формата PTS", ""},
                                     {"N7", "после последей записи", ""},
                                     {"N13", "после текущей координаты", ""},
                                     {"N14", "между координатами", ""},
                                     {"N37", "наименование точки", ""},
                                     {"N17", "вычисленные расстояния", ""},
                                     {"N18", "номер точки", ""},
                                     {"N19", "ФИО смежника", ""},
                                     {"N21", "только отрицательные", ""},
                                     {"N22", "по заданным X и Y", ""},
                                     {"N34", "Угодья сохранять в внутрихозяйственный план", ""},
                                     {"N35", "Угодья сохранять в почвенную характеристику", ""},
                                     {"N50", "Конвертировать текст Dos в Windows формат", ""},
                                     {"nHelp", "?", "F1"},
                                 });
    // All the differences are joined into one message, so a single run shows every item that went
    // wrong.
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

// Every enabled item of the point-file import window pressed on a register of
// three parcels: each reader is given the sample file of its format, each
// conversion writes its file, and none throws or shows an error box.
TEST(GuiCommandLinksImpPrism, PressingWalk) {
    MarkedRegister r;
    const QDir data(QStringLiteral(VLM_TEST_DATA "/points"));
    // Keyed by the extension, which is how the right sample is found for a reader. Two samples
    // with the same extension would not do: the later insert would replace the earlier one. The
    // three "invent" files differ only in this part of their names.
    QHash<QString, QString> files;
    for (const char* name : {"header.pts", "powerset.ics", "arcview.dbf", "points.xyz", "mapinfo.wor",
                             "invent.in4", "invent.i15", "invent.gbd", "digital.cat", "user.usr", "plain.art",
                             "panorama.txt", "trimble.are", "pacsoft.csv"})
        files.insert(QFileInfo(QString::fromLatin1(name)).suffix(), data.filePath(QString::fromLatin1(name)));
    TImpPrism w;
    w.show();
    // The lines each reader put into the pane, by the file read.
    QHash<QString, int> read;
    QObject::connect(w.Memo1, &QPlainTextEdit::textChanged, [&] {
        // An empty document still counts as one block. Were the clearing of the pane recorded, a
        // reader that loaded nothing would have a count of 1 and pass the check below. Each later
        // change overwrites the entry, so the last non-empty text of a file counts.
        if (!w.Memo1->toPlainText().isEmpty())
            read.insert(QFileInfo(TImpPrism::OpenDialog1().FileName).fileName(), w.Memo1->blockCount());
    });
    // Items listed here are not pressed at all, unlike those in impPrismQuiet, which are pressed
    // and excused for showing no effect.
    const QHash<QString, const char*> skip = {
        {"SpeedButton2", "reads the file list's selected file, which the walk leaves unselected"},
    };
    // The samples go in by extension, and the register's own directory is given as the place for
    // the files that the conversions write.
    const CommandWalk::PressResult p = CommandWalk::Press(&w, skip, {}, nullptr, files, r.dir.path());
    EXPECT_TRUE(p.Ok()) << p.Report().toStdString();
    // The excused items are taken out first, so whatever text remains names commands that did
    // nothing without a known reason.
    const QString quiet = p.Quiet(impPrismQuiet());
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

    // Every format's reader was given its file and put its points into the pane.
    for (const QString& path : std::as_const(files)) {
        const QString name = QFileInfo(path).fileName();
        // Two separate failures are told apart: the file was never given to a reader, or it was
        // given but no text reached the pane.
        EXPECT_TRUE(p.Answered.contains(name)) << name.toStdString();
        // value() returns 0 for a name that was never recorded, so a missing entry fails here as
        // well.
        EXPECT_GT(read.value(name), 0) << name.toStdString();
    }
    // The conversions of the pane wrote their files: ArcView's points and the
    // total station's Sdr.
    EXPECT_EQ(p.Written, p.Saved);
    for (const char* item : {"ArcViewPts1", "PTSSdr1"})
        EXPECT_TRUE(
            std::any_of(p.Written.begin(), p.Written.end(),
                        [item](const QString& f) { return QFileInfo(f).baseName() == QLatin1String(item); }))
            << item << " wrote nothing: " << p.Saved.join(QLatin1Char(' ')).toStdString();
    w.hide();
}
