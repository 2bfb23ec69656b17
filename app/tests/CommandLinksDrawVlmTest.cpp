// Every named item of the drawing editor's menus, pop-ups and tool bars, and
// of the parcel view window, is connected all the way at start-up or listed
// below as inert with the reason it does nothing; an item that is
// disabled only until its moment comes (a drawing under way, a step to
// undo) is listed with that moment. An item left disabled or without a
// command that no table names fails, and so does an item still listed once
// it works. Then every item is pressed on a parcel of the register.
#include "app/tests/ProgramFixture.h"
#include "app/tests/WalkFiles.h"
#include "drawing/FDrawVlm.h"
#include "exchange/points/FImpPrism.h"
#include "map/parcelview/FMapVlm.h"
#include "register/CommandMap.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QTableView>
#include <gtest/gtest.h>

namespace {
// The drawing editor's items that do nothing by design, by objectName.
const QHash<QString, const char*>& editorInert() {
    static const QHash<QString, const char*> items = {
        // "Печать", "Отчёты", "Документы": no action in this system.
        {"N53", "\"Рисунка\" has no action"},
        {"N39", "\"Технический отчёт - переоформление\" has no action"},
        {"N36", "\"По отмеченным участкам\" / \"Поземельной книги\" has no action"},
        {"N189", "\"По отмеченным участкам\" / \"Кадастрового плана земельного участка\" has no action"},
        {"N52", "\"Государственных актов\" / \"обе страницы\" has no action"},
        {"N51", "\"Государственных актов\" / \"обе страницы, два экземпляра\" has no action"},
        {"N109", "\"Государственных актов\" / \"первая сторона\" has no action"},
        {"N207", "\"Государственных актов\" / \"первая сторона, два экземпляра\" has no action"},
        {"N116", "\"Государственных актов\" / \"вторая сторона\" has no action"},
        {"N208", "\"Государственных актов\" / \"вторая сторона, два экземпляра\" has no action"},
        {"N44", "\"По отмеченным участкам\" / \"Описания границ\" has no command at all"},
        {"N45", "\"По отмеченным участкам\" / \"Ведомости координат\" has no command at all"},
        {"N47",
         "\"По отмеченным участкам\" / \"Описания границ и ведомости координат\" has no command at all"},
        {"N190", "\"Документы\" / \"Документов в Microsoft Word\" has no action"},
        {"MicrosoftWord2", "\"Документы\" / \"Документов в Microsoft Word (без графики)\" has no action"},
        {"N262", "\"Отчёты\" / \"Печать по отмеченным\" has no action"},
        // The parcel's records and calculations: no action in this system.
        {"N14", "\"Создание нового участка с координатами из таблицы расчётов\" has no action"},
        {"N160", "\"Создание участка с координатами из таблицы расчётов\" has no action"},
        {"N146", "\"Проставить смежества для текущего участка\" has no action"},
        {"N99", "\"Преобразование стороннего землепользования в точечные объекты\" has no action"},
        {"nThreePoly", "\"Разрезание треугольного участка на три части\" has no action"},
        {"N169", "\"импорт отмеченных участков\" of the selection popup has no action"},
        {"N139", "\"Вычисления\": disabled, its handler does nothing"},
        {"N138", "\"Вычисления\": disabled, its handler does nothing"},
        // The cut tools' menu.
        {"n3Secant", "\"Разрезать на три части\" is disabled and has no handler"},
    };
    return items;
}

// The drawing editor's items disabled until their moment, by objectName.
const QHash<QString, const char*>& editorUntil() {
    static const QHash<QString, const char*> items = {
        {"N153", "while a drawing is under way"},
        {"N154", "while a drawing is under way"},
        {"ActionCancelObject", "while a drawing or a ruler line is under way, or the draw tool is down"},
        {"ActionDeleteLastPoint", "while a drawing is under way"},
        {"TbHistoryPrior", "while there is a step to undo"},
        {"TbHistoryNext", "while there is a step to redo"},
        {"N242", "while an annotation is under the pointer"},
        {"N239", "while the map print preview can open"},
        {"ToolButton28", "while the map print preview can open"},
        {"N246", "while the previous version's Vlm.DB and SubVlm.DB are in the program folder"},
        {"N247", "while the previous version's Vlm.DB and SubVlm.DB are in the program folder"},
    };
    return items;
}

// The parcel view's items that do nothing by design.
const QHash<QString, const char*>& parcelViewInert() {
    static const QHash<QString, const char*> items = {
        {"tbCurrent", "the tool button \"Просмотр текущего объекта\" has no action"},
    };
    return items;
}

// Items the pressing walk leaves alone, with the reason.
const QHash<QString, const char*>& editorNotPressed() {
    static const QHash<QString, const char*> items = {};
    return items;
}

// Items whose error box is what they give on the seeded parcel: item ->
// a fragment of its text.
const QHash<QString, const char*>& editorErrors() {
    static const QHash<QString, const char*> items = {
        // The clipboard holds the statement of the other parcels, which every
        // composition of all parcels puts there, not points.
        {"N212", "не является правильным числом"},
        {"nTablePaste", "не является правильным числом"},
        {"ActionPasteObjects", "не является правильным числом"},
        // Pressed without the pointer over the picture: its coordinate boxes
        // are empty.
        {"N118", "'' не является правильным числом"},
        {"N95", "'' не является правильным числом"},
    };
    return items;
}

// Items that rightly change nothing visible when pressed on the seeded
// parcel (one closed square contour, no holder, no neighbour rows, an empty
// calculation table, nothing picked on the picture), with the reason.
// The contours' "Создать", pressed earlier in the walk, adds a contour and
// makes it current: the items after it act on that one.
const char* const newContour =
    "acts on the contour the contours' \"Создать\" (nPolygonNew) added earlier in the walk and made current: "
    "it has no neighbours and no points";

const QHash<QString, const char*>& editorQuiet() {
    static const QHash<QString, const char*> items = CommandWalk::Reasons({
        {"draws the same picture again", {"SpeedButton1", "TbDrawAll", "nbRefresh"}},
        {"the stored area, lengths and scale already agree with the contour",
         {"SpeedButton14", "nAutoCorectKof"}},
        {"the calculation table is empty",
         {"N69",  "N68",  "N66", "N77", "N165", "N57",  "N71",  "N70", "c1",   "N83",
          "N163", "N164", "N91", "N90", "N161", "N162", "N122", "N55", "N133", "N152"}},
        {"the parcel has no holder", {"N108"}},
        {"the seeded register holds one parcel, marked or not, until the editor's imports add more: no "
         "earlier or later one",
         {"N63", "N64", "N84", "N85", "ToolButton7", "ToolButton10", "ToolButton11"}},
        {"one parcel: no neighbour to draw near", {"N243"}},
        {"the contour is sound: nothing to report", {"N193"}},
        {"the contour is already numbered from its first corner and closed", {"N187", "nResortAndClose"}},
        {"copies a point by the number typed in a new row: no new row", {"N9", "N2"}},
        {"the import pane is not open", {"N135", "N136"}},
        {"earlier items moved the current point past the last one: none is left to add", {"N78"}},
        {"the parcel has no cut-outs to turn into ties", {"N42"}},
        {"acts on the object under the last click on the picture: none was clicked",
         {"N159", "N13", "N183", "N182", "NSelectPolygon", "N172", "N173", "N175", "N176", "N178", "N179",
          "N180", "N181", "N145", "N96", "N97", "N149", "N150"}},
        {"sets the label under the last click: none was clicked",
         {"nScale0",      "nScale1",      "nScale2",      "nScale3",      "nScale4",      "nScale5",
          "nScale6",      "nScale7",      "nScale8",      "nScale9",      "nScale10",     "nScale11",
          "nScale12",     "nScale13",     "nScale14",     "nScale15",     "nScale16",     "nScale17",
          "nScale18",     "nScale19",     "nScale20",     "nScale21",     "nScale22",     "nScale23",
          "nScale24",     "nScale25",     "nScale26",     "nScale27",     "nScale28",     "nScale29",
          "NF1",          "NF2",          "NF3",          "NF4",          "NF5",          "NF6",
          "NF7",          "NF8",          "NF9",          "NF10",         "NF11",         "NF12",
          "NF13",         "NF14",         "NF15",         "NF16",         "NF17",         "NF18",
          "NRotate0",     "NRotate23",    "NRotate45",    "NRotate68",    "NRotate90",    "NRotate113",
          "NRotate135",   "NRotate158",   "NRotate180",   "NRotate203",   "NRotate225",   "NRotate248",
          "NRotate270",   "NRotate293",   "NRotate315",   "NRotate338",   "NRotate360",   "NPoint0",
          "NPoint1",      "NPoint2",      "NPoint3",      "NPoint4",      "NPoint5",      "NPoint6",
          "NPoint7",      "NArrowLeft0",  "NArrowLeft1",  "NArrowLeft2",  "NArrowLeft3",  "NArrowLeft4",
          "NArrowLeft5",  "NArrowLeft6",  "NArrowLeft7",  "NArrowLeft8",  "NArrowLeft9",  "NArrowRight0",
          "NArrowRight1", "NArrowRight2", "NArrowRight3", "NArrowRight4", "NArrowRight5", "NArrowRight6",
          "NArrowRight7", "NArrowRight8", "NArrowRight9"}},
        {"the whole parcel is already in view at the default scale",
         {"N1", "N94", "TbShowPoint", "TbShowAll", "ActionViewAll"}},
        {"copies to the clipboard", {"nTableCopy"}},
        {newContour,
         {"MenuItem4", "MenuItem2", "tbMainEdit", "tbMainDelete", "SpeedButton6", "SpeedButton7",
          "SpeedButton8", "SpeedButton9"}},
        {"holds a box of the tool bar, which is pressed on its own", {"ToolBar1/", "ToolBar2/", "ToolBar3/"}},
        {"nothing is selected on the picture",
         {"ActionCopyObjects", "ActionDeleteObjects", "ActionCutObjects"}},
        {"opens the help in the system's viewer", {"nHelp"}},
    });
    return items;
}

// Items that rightly change nothing visible when pressed on the rich parcel
// (holders, a lease, a plan contour, a soil group, neighbours), with the
// reason.
const QHash<QString, const char*>& richEditorQuiet() {
    static const QHash<QString, const char*> items = [] {
        QHash<QString, const char*> r = editorQuiet();
        // Acting on the rich parcel: its holder, the plan's and the soil
        // group's vertices off the contour's, their parameters, the
        // recalculation after the ties.
        for (const char* acts : {"N108", "N63", "N193", "N135", "N149", "N150", "N42"})
            r.remove(QLatin1String(acts));
        r.insert(CommandWalk::Reasons({
            {"an earlier item already centred the view on the pointer's last place", {"N156"}},
        }));
        return r;
    }();
    return items;
}

// The calculation table's items: those of its menu and its pop-up, and the
// window's own that draws its points.
QStringList calculationTableItems(QWidget* editor) {
    QStringList out{QStringLiteral("N69")};
    for (const char* name : {"NCalcTable", "PopupMenu2"})
        if (auto* menu = editor->findChild<QMenu*>(QLatin1String(name)))
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && !a->menu() && !a->objectName().isEmpty() &&
                    !out.contains(a->objectName()))
                    out << a->objectName();
    return out;
}

// The calculation table's items that rightly change nothing visible when
// pressed on a table holding the square's corners, with the reason.
const QHash<QString, const char*>& calculationRowsQuiet() {
    static const QHash<QString, const char*> items = CommandWalk::Reasons({
        {"adds the rows to the point import window's text, a window made unseen and shown by the import "
         "command",
         {"c1", "N133"}},
        {"writes the distances between station 1 and target 1 into the labels at the end of tool bar 2, "
         "which lie in the bar's overflow on the test's screen 800 pixels wide",
         {"N77"}},
    });
    return items;
}

// The same for the parcel view and the map print preview, by window.
const QHash<QString, QHash<QString, const char*>>& viewsQuiet() {
    static const QHash<QString, QHash<QString, const char*>> windows = {
        {"MapView",
         CommandWalk::Reasons(
             {{"draws the same picture again", {"N1"}},
              {"shows all objects, as the view opened and as the zoom out and in before it left it", {"N3"}},
              {"has no action, as the view's inert table says", {"tbCurrent"}},
              {"holds a box or button of the tool bar, which is pressed on its own", {"ToolBar1/"}}})},
    };
    return windows;
}

struct Walked {
    QStringList Unlisted, Stale;
    QString Report() const {
        return QStringLiteral("neither connected nor listed:\n") + Unlisted.join(QLatin1Char('\n')) +
               QStringLiteral("\nworking now, drop them from the lists: ") + Stale.join(QStringLiteral(", "));
    }
};

// The walk with the inert table and the table of items disabled until their moment.
Walked walk(QWidget* window, const QHash<QString, const char*>& inert,
            const QHash<QString, const char*>& until = {}) {
    Walked r;
    for (QAction* a : CommandWalk::Items(window)) {
        const QString key = a->objectName();
        const QString lack = CommandWalk::Missing(a, true);
        const bool waits = lack == QLatin1String("disabled") && until.contains(key);
        if (!lack.isEmpty() && !waits && !inert.contains(key))
            r.Unlisted << key + QStringLiteral(" \"") + a->text() + QStringLiteral("\" (") + lack +
                              QLatin1Char(')');
        if (lack.isEmpty() && inert.contains(key))
            r.Stale << key;
    }
    return r;
}

// Every enabled item of the editor pressed: none throws, shows an error box
// beside those listed or opens a window past the scripted services, every
// save dialog's file is written, and what changed nothing visible is in the
// quiet table.
CommandWalk::PressResult pressEditor(TDrawVlm* editor, const QHash<QString, const char*>& quiet) {
    const WalkFiles files;
    const CommandWalk::PressResult r =
        CommandWalk::Press(editor, editorNotPressed(), editorErrors(), nullptr, files.Files, files.SaveDir);
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    EXPECT_TRUE(r.Unanswered.isEmpty()) << r.Unanswered.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(WalkFiles::Unwritten(r).isEmpty())
        << WalkFiles::Unwritten(r).join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(r.Pressed.size(), 100);
    const QString unlisted = r.Quiet(quiet);
    EXPECT_TRUE(unlisted.isEmpty()) << unlisted.toStdString();
    return r;
}
} // namespace

TEST(GuiCommandLinks, DrawingEditorItemsAreConnectedOrListedInert) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    SquareParcel square;
    TDrawVlm* editor = EditorOnSquareParcel(QStringLiteral("вул. Польова, 3"), 10, square);
    ASSERT_NE(editor, nullptr);

    const Walked r = walk(editor, editorInert(), editorUntil());
    EXPECT_TRUE(r.Unlisted.isEmpty() && r.Stale.isEmpty()) << r.Report().toStdString();
    // Listed items exist: a name that is no item of the window leaves the lists.
    for (const auto* table : {&editorInert(), &editorUntil()})
        for (auto it = table->cbegin(); it != table->cend(); ++it)
            EXPECT_NE(editor->findChild<QAction*>(it.key()), nullptr) << it.key().toStdString();
    // Without the previous version's tables their documents say what is missing.
    for (const char* name : {"N246", "N247"}) {
        const QAction* item = editor->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_FALSE(item->isEnabled()) << name;
        EXPECT_TRUE(item->toolTip().startsWith(QStringLiteral("Не найден файл - "))) << name;
        EXPECT_TRUE(item->toolTip().contains(QStringLiteral("Vlm.DB"))) << name;
    }
    // An item no part of the editor gives a behaviour is not shown.
    EXPECT_EQ(editor->findChild<QAction*>(QStringLiteral("N200")), nullptr);
    editor->close();
}

TEST(GuiCommandLinks, ParcelViewItemsAreConnectedOrListedInert) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    TMapView view;
    const Walked r = walk(&view, parcelViewInert());
    EXPECT_TRUE(r.Unlisted.isEmpty() && r.Stale.isEmpty()) << r.Report().toStdString();
    EXPECT_FALSE(CommandWalk::Items(&view).isEmpty());
}

// The display switches, their captions and keys as the editor must carry
// them; each toggles its mark and what the picture shows, without a message.
TEST(GuiCommandLinks, DrawingEditorDisplaySwitches) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    ScriptedPrompt prompt;
    SquareParcel square;
    TDrawVlm* editor = EditorOnSquareParcel(QStringLiteral("вул. Польова, 4"), 10, square);
    ASSERT_NE(editor, nullptr);
    const QStringList differ =
        CommandWalk::Compare(editor, {{"CheckBox12", "Рисунка", ""},
                                      {"CheckBox1", "Линий", ""},
                                      {"CheckBox2", "Вычисленных расстояний", "Alt+1"},
                                      {"CheckBox3", "Номеров точек", "Alt+2"},
                                      {"NShowPName", "Наименований точек", "Alt+3"},
                                      {"NShowCutIn", "Внутренних углов", ""},
                                      {"NShowDCut", "Дирекционных углов", ""},
                                      {"CheckBox4", "Стрелок смежества", ""},
                                      {"CheckBox11", "Смежества цветом", ""},
                                      {"CheckBox5", "Внутрихозяйственного плана", "Alt+4"},
                                      {"CheckBox10", "Площадей для контуров плана", ""},
                                      {"N119", "Условных обозначений", "Alt+5"},
                                      {"N98", "Стороннего землепользования", ""},
                                      {"NShowEnergy", "Объектов в виде электросетей", ""},
                                      {"nShowGeoLine", "Линий для теодолитного хода", ""},
                                      {"nShowGeoColor", "Теодолитный ход в цвете", ""},
                                      {"NViewAll", "Всех участков", "Alt+A"},
                                      {"CheckBox7", "Всех отмеченных участков", "F6"},
                                      {"nShowArea", "площадь контура", ""},
                                      {"CheckBox8", "номер участка", ""},
                                      {"CheckBox9", "ФИО собственника", ""},
                                      {"nMarkPolygon", "Выделить текущий участок", ""},
                                      {"CheckBox13", "Почвенной характеристики", "F7"},
                                      {"CheckBox6", "Сетки", ""},
                                      {"NShowLineDCut", "Полуокружности дирекционного угла", ""},
                                      {"NShowLineCutIn", "Полуокружности внутренноего угла", ""},
                                      {"nRotateText", "Вращение обозначений", "Alt+0"}});
    EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
    // The three for the other parcels sit in their own sub-menu.
    auto* others = editor->findChild<QMenu*>(QStringLiteral("N113"));
    ASSERT_NE(others, nullptr);
    EXPECT_EQ(others->title(), QStringLiteral("Для прочих участков"));
    for (const char* name : {"nShowArea", "CheckBox8", "CheckBox9"})
        EXPECT_TRUE(others->actions().contains(editor->findChild<QAction*>(QLatin1String(name)))) << name;

    const struct {
        const char* name;
        bool EditorHost::*flag;
    } switches[] = {{"CheckBox2", &EditorHost::CheckBox2}, {"NShowPName", &EditorHost::NShowPName},
                    {"CheckBox6", &EditorHost::CheckBox6}, {"NViewAll", &EditorHost::NViewAll},
                    {"CheckBox7", &EditorHost::CheckBox7}, {"CheckBox9", &EditorHost::CheckBox9}};
    for (const auto& s : switches) {
        QAction* a = editor->findChild<QAction*>(QLatin1String(s.name));
        ASSERT_NE(a, nullptr) << s.name;
        const bool was = a->isChecked();
        ASSERT_EQ(editor->Host.*s.flag, was) << s.name;
        a->trigger();
        EXPECT_EQ(a->isChecked(), !was) << s.name;
        EXPECT_EQ(editor->Host.*s.flag, !was) << s.name;
        a->trigger();
        EXPECT_EQ(editor->Host.*s.flag, was) << s.name;
    }
    // The grid shows on the picture and goes again.
    QAction* grid = editor->findChild<QAction*>(QStringLiteral("CheckBox6"));
    const QImage before = editor->grab().toImage();
    grid->trigger();
    EXPECT_NE(editor->grab().toImage(), before);
    grid->trigger();
    EXPECT_TRUE(prompt.shown().isEmpty()) << prompt.shown().value(0).text.toStdString();
    editor->close();
}

// Every enabled item of the editor, pressed on a parcel: none throws, shows
// an error box or opens a window past the scripted services.
TEST(GuiCommandLinks, DrawingEditorPressingWalk) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    SquareParcel square;
    TDrawVlm* editor = EditorOnSquareParcel(QStringLiteral("вул. Польова, 5"), 10, square);
    ASSERT_NE(editor, nullptr);
    const CommandWalk::PressResult r = pressEditor(editor, editorQuiet());
    for (const auto* table : {&editorNotPressed(), &editorErrors()})
        for (auto it = table->cbegin(); it != table->cend(); ++it)
            EXPECT_TRUE(r.Pressed.contains(it.key()) || table == &editorNotPressed())
                << it.key().toStdString();
    editor->close();
}

// Every enabled item of the editor, pressed on the rich parcel (two
// co-owners and a firm, their state act, a lease, a restriction, a
// servitude, a five-corner contour with neighbours, a plan contour and a
// soil group): the items that act on them act, and none throws or shows an
// error box.
TEST(GuiCommandLinks, DrawingEditorPressingWalkOnARichParcel) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    RichParcelInRegister();
    TDrawVlm* editor = EditorFromRegister();
    ASSERT_NE(editor, nullptr);
    pressEditor(editor, richEditorQuiet());
    editor->close();
}

// The square's corners put into an emptied calculation table as a user puts
// them: "Очистка таблицы расчётов"; the first corner chosen in the point
// grid as station 1 ("1 стоян."), the second as target 1 ("1 навед."); from
// the first corner on "Добавить координаты от текущей позиции в таблицу
// расчётов"; then the first corner's row chosen in the table.
void fillCalculationTable(TDrawVlm* editor) {
    ScriptedPrompt prompt;
    const auto press = [editor](const char* name) {
        QAction* a = editor->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    };
    auto* points = editor->findChild<QTableView*>(QStringLiteral("DBGrid4"));
    auto* table = editor->findChild<QTableView*>(QStringLiteral("StringGrid1"));
    ASSERT_NE(points, nullptr);
    ASSERT_NE(table, nullptr);
    press("N68");
    points->setCurrentIndex(points->model()->index(0, 1));
    press("SpeedButton6");
    points->setCurrentIndex(points->model()->index(1, 1));
    press("SpeedButton7");
    points->setCurrentIndex(points->model()->index(0, 1));
    press("N78");
    table->setCurrentIndex(table->model()->index(1, 6));
    QApplication::processEvents();
    ASSERT_GE(editor->Doc.LastCalcRow(), 4);
    ASSERT_FALSE(editor->Calc.Boxes[0].isEmpty());
    ASSERT_FALSE(editor->Calc.Boxes[3].isEmpty());
}

// Each item of the calculation table pressed on its own, on a table freshly
// filled with the parcel's corners: what acts on the rows is seen to act.
TEST(GuiCommandLinks, DrawingEditorPressingWalkOnCalculationRows) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    SquareParcel square;
    TDrawVlm* editor = EditorOnSquareParcel(QStringLiteral("вул. Польова, 11"), 10, square);
    ASSERT_NE(editor, nullptr);
    editor->show();
    const QStringList items = calculationTableItems(editor);
    ASSERT_GT(items.size(), 15);
    const WalkFiles files;
    CommandWalk::PressResult r;
    for (const QString& item : items) {
        SCOPED_TRACE(item.toStdString());
        ASSERT_NO_FATAL_FAILURE(fillCalculationTable(editor));
        QHash<QString, const char*> others;
        for (const CommandWalk::Pressable& p : CommandWalk::Pressables(editor))
            if (p.Key != item)
                others.insert(p.Key, "pressed on a table of its own");
        TImpPrism* import = TImpPrism::instance();
        import->PaneFromControls();
        const qsizetype imported = import->Pane.Lines.size(), rows = editor->Doc.LastCalcRow() - 1;
        const CommandWalk::PressResult one =
            CommandWalk::Press(editor, others, editorErrors(), nullptr, files.Files, files.SaveDir);
        // What the quiet ones do out of sight.
        if (item == QLatin1String("c1") || item == QLatin1String("N133")) {
            import->PaneFromControls();
            EXPECT_EQ(import->Pane.Lines.size(), imported + rows);
        }
        if (item == QLatin1String("N77")) {
            EXPECT_EQ(editor->Calc.Label27, QStringLiteral("Lпр. = 10,00"));
            EXPECT_EQ(editor->Calc.Label28, QStringLiteral("Lнк. = 10,00"));
        }
        EXPECT_TRUE(one.Ok()) << one.Report().toStdString();
        EXPECT_TRUE(one.Unanswered.isEmpty()) << one.Unanswered.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(one.Pressed.contains(item));
        r.Pressed << one.Pressed;
        r.Unchanged << one.Unchanged;
    }
    const QString quiet = r.Quiet(calculationRowsQuiet());
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
    editor->close();
}

// Every enabled item of the parcel view, opened on the register's parcel,
// and of the map print preview, opened from the editor on it, pressed as a
// user would: none throws, shows an error box or opens a window past the
// scripted services.
TEST(GuiCommandLinks, ParcelViewAndMapPrintPressingWalks) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    SquareParcel square;
    TDrawVlm* editor = EditorOnSquareParcel(QStringLiteral("вул. Польова, 6"), 10, square);
    ASSERT_NE(editor, nullptr);
    const auto pressing = [](bool& walked) {
        return [&walked](QDialog* d) {
            d->show();
            const CommandWalk::PressResult r = CommandWalk::Press(d, {}, {});
            EXPECT_TRUE(r.Ok()) << d->objectName().toStdString() << ": " << r.Report().toStdString();
            EXPECT_GT(r.Pressed.size(), 5) << d->objectName().toStdString();
            const QString quiet = r.Quiet(viewsQuiet().value(d->objectName()));
            EXPECT_TRUE(quiet.isEmpty()) << d->objectName().toStdString() << ": " << quiet.toStdString();
            d->hide();
            walked = true;
            return 0;
        };
    };
    bool view = false, print = false;
    {
        ScriptedModalRunner modal;
        modal.expect("MapView", pressing(view));
        CommandMap::MapView(CommandMap::ViewOf::Polygon);
    }
    {
        ScriptedModalRunner modal;
        modal.expect("MapPreView", pressing(print));
        QAction* item = editor->findChild<QAction*>(QStringLiteral("N239"));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }
    EXPECT_TRUE(view);
    EXPECT_TRUE(print);
    editor->close();
}
