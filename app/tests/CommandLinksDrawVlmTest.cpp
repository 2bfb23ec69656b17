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
#include "map/parcelview/FMapVlm.h"
#include "register/CommandMap.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QHash>
#include <QImage>
#include <QMenu>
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
    const WalkFiles files;
    const CommandWalk::PressResult r =
        CommandWalk::Press(editor, editorNotPressed(), editorErrors(), nullptr, files.Files, files.SaveDir);
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    EXPECT_TRUE(r.Unanswered.isEmpty()) << r.Unanswered.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(WalkFiles::Unwritten(r).isEmpty())
        << WalkFiles::Unwritten(r).join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(r.Pressed.size(), 100);
    RecordProperty("unchanged", r.Unchanged.join(QLatin1Char(' ')).toStdString());
    for (const auto* table : {&editorNotPressed(), &editorErrors()})
        for (auto it = table->cbegin(); it != table->cend(); ++it)
            EXPECT_TRUE(r.Pressed.contains(it.key()) || table == &editorNotPressed())
                << it.key().toStdString();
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
            ::testing::Test::RecordProperty(d->objectName().toStdString() + "_unchanged",
                                            r.Unchanged.join(QLatin1Char(' ')).toStdString());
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
