// Every enabled item of the valuation window, of its two cards and of the
// import window, pressed as a user would on a farm with marked parcels: none
// throws, shows an error box or opens a window past the scripted services.
// Each window first carries the commands it is given.
#include "register/valuation/FCalcKofAgro.h"
#include "register/valuation/tests/ValuationFixture.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>

namespace {
// What one window's walk needs, filled by position, so an unused table in the middle must be given
// as {}. Given is an initializer_list and does not own its entries: they live as long as the
// WindowWalk they were braced into. Keep these as named locals; a copy that outlives the original
// would point at entries that are gone.
struct WindowWalk {
    const char* Title;
    std::initializer_list<CommandWalk::Given> Given;
    QHash<QString, const char*> Errors = {};
    QHash<QString, QString> Files = {};
    QHash<QString, const char*> Disabled = {};
    // The items that rightly change nothing visible, with the reason.
    QHash<QString, const char*> Quiet = {};
};

// Walks the window it is given, its caption checked too.
CommandWalk::PressResult walk(QDialog* d, const WindowWalk& w) {
    const std::string name = d->objectName().toStdString();
    EXPECT_EQ(d->windowTitle().toStdString(), w.Title) << name;
    // The order differs from the struct's: Quiet goes first, then Errors, Files and Disabled.
    // Three of these tables have the same type, so the compiler would not notice a swap.
    const CommandWalk::WindowResult r =
        CommandWalk::WalkWindow(d, w.Given, w.Quiet, {}, w.Errors, w.Files, w.Disabled);
    // The problems are gathered over the whole window and shown together, so one run lists every
    // item that needs attention. The items that changed nothing are recorded as a test property,
    // which makes them readable in the results even when the test passes.
    EXPECT_TRUE(r.Problems.isEmpty()) << name << ":\n" << r.Problems.join(QLatin1Char('\n')).toStdString();
    ::testing::Test::RecordProperty(name + "_unchanged",
                                    r.Press.Unchanged.join(QLatin1Char(' ')).toStdString());
    // The caller can look at the press results further, as the import window's walk does with the
    // files it answered.
    return r.Press;
}
} // namespace

// The three cards are walked first, each while its own command holds it open, and the main window
// last. That order matters, because the category saved in a card decides which navigator buttons
// the main window's walk finds disabled.
TEST(GuiValuationWindow, PressingWalk) {
    ValuationDb db(DbKind::SQLite);
    db.open();
    ScriptedPrompt prompt;
    // Pressing everything brings up message boxes that are not listed one by one, so unlisted ones
    // are let through here.
    prompt.allowUnexpected();
    TCalcKofAgro* w = TCalcKofAgro::instance();
    // The rows and reasons below hold for farm 5, so the test stops if the window opened on
    // another one.
    ASSERT_EQ(w->logic.CurrentKsp, 5);
    const char* const closedList = "the farms' list is closed unanswered: the farm stays";

    const WindowWalk category{"Создание записи использования земель",
                              {{"SpeedButton1", "Сохранить", ""}, {"SpeedButton2", "Отменить", ""}}};
    const WindowWalk ground{"Изменение параметров почвенной характеристики земельного участка",
                            {{"SpeedButton1", "Сохранить", ""}, {"SpeedButton2", "Отменить", ""}}};
    // The file dialog is answered from the Files table by its key "xls". The empty braces around
    // it stand for Errors and Disabled, and the last table gives the reason why choosing a farm
    // changes nothing.
    const WindowWalk import{"Импорт коэффициентов и баллов бонитета для агрогрупп",
                            {{"sbSelectKsp", "Выбор хозяйства", ""},
                             {"SpeedButton4", "Выбор Xls файла", ""},
                             {"SpeedButton2", "Импортировать", ""},
                             {"SpeedButton3", "Отменить", ""}},
                            {},
                            {{QStringLiteral("xls"), QStringLiteral(VLM_TEST_DATA "/agro.xls")}},
                            {},
                            CommandWalk::Reasons({{closedList, {"sbSelectKsp"}}})};
    QStringList walked;
    {
        // The handlers stand in for the modal loop and refer to locals of this test. The runner
        // lives in this block alone, so its answers are used up and gone before the main window is
        // walked.
        ScriptedModalRunner modal;
        modal.expect("NewGround", [&](QDialog* d) {
            walk(d, ground);
            walked << d->objectName();
            // The result is Rejected whatever was pressed inside: the walk has already tried the
            // save and cancel buttons, and the opener must cope with a card that ends this way.
            return int(QDialog::Rejected);
        });
        modal.expect("NewCategory", [&](QDialog* d) {
            walk(d, category);
            walked << d->objectName();
            return int(QDialog::Rejected);
        });
        modal.expect("ImpAgro", [&](QDialog* d) {
            const CommandWalk::PressResult r = walk(d, import);
            // The list must hold exactly one entry, so the file dialog was opened and answered
            // once during the walk.
            EXPECT_EQ(r.Answered, QStringList{QStringLiteral("agro.xls")});
            walked << d->objectName();
            return int(QDialog::Rejected);
        });
        // The tool bar serves both lists, and entering a grid chooses the one it works on. With
        // DBGrid2 the edit button opens the soil-group card; with DBGrid1 the insert button opens
        // the category card.
        w->GridEnter(w->DBGrid2);
        w->Item(QStringLiteral("ToolButton3"))->trigger();
        w->GridEnter(w->DBGrid1);
        w->Item(QStringLiteral("ToolButton2"))->trigger();
        w->Item(QStringLiteral("N16"))->trigger();
        EXPECT_EQ(modal.pending(), 0);
    }
    // Each handler adds its window's name, so this checks both that the three windows opened and
    // in which order.
    EXPECT_EQ(walked, (QStringList{"NewGround", "NewCategory", "ImpAgro"}));
    // The new category's card was saved with the last land kind pressed.
    EXPECT_EQ(db.rows("Category").size(), 2);
    // The list of categories is made current again before the walk, since the reasons given below
    // for the disabled navigator buttons speak of that list.
    w->DBGrid1->setFocus();
    w->GridEnter(w->DBGrid1);

    // The two empty tables are Errors and Files: no item here may end in an error or ask for a
    // file. Disabled explains items that cannot be pressed, and Quiet those that can be pressed
    // without a visible change. Reasons takes a reason with its items, so one text can serve
    // several. A new row left behind by the card walks, or its absence, would make the texts for
    // nbNext and nbLast wrong.
    const WindowWalk valuation{
        "Расчёт среднего пая и индексов плодородия почв",
        {{"ToolButton1", "Удаление текущей записи", ""},
         {"ToolButton2", "Создание новой записи", ""},
         {"ToolButton3", "Изменение текущей записи", ""},
         {"ToolButton6", "Выбор режима сортировки", ""},
         {"ToolButton7", "Расчёт денежной оценки угодий", ""},
         {"ToolButton4", "Расчёт индексов плодородия и среднего пая", ""},
         {"ToolButton8", "Сбросить информацию о угодьях  в установки системы", ""},
         {"tbSelectKSP", "Выбор хозяйства", ""},
         {"sbSortObject", "Сортировка по земельному участку и агрогруппе", ""},
         {"sbSortAgro", "Сортировка по агрогруппе", ""},
         {"N17", "Расчёт денежной оценки угодий", ""},
         {"N13", "Индексов плодородия и среднего пая по отмеченным земельным участкам", ""},
         {"N16", "Балов бонитета и индексов плодородия", ""},
         {"N7", "Шкалы бонитетов грунтов по агрогруппам", ""},
         {"N8", "Шкалы бонитетов грунтов по контурам и агрогруппам", ""},
         {"N9", "Анализа контуров", ""},
         {"N10", "Расчёта физического размера земельного участка (пая)", ""},
         {"N11", "Расчёта участков на поле с учётом угодий", ""},
         {"N19", "Расчёта денежной оценки земельных участков", ""},
         {"N21", "Уточнённого расчёта денежной оценки с/х угодий", ""},
         {"N23", "Изменить шаблон", ""},
         {"nCreate", "Создать", ""},
         {"nEdit", "Изменить", ""},
         {"nDelete", "Удалить", ""}},
        {},
        {},
        {{"nbNext", "the category list stands on its last row, the one just made"},
         {"nbLast", "the category list stands on its last row, the one just made"},
         {"nbPost", "the category list is not being edited"},
         {"nbCancel", "the category list is not being edited"}},
        CommandWalk::Reasons(
            {{"prepares its report for the report viewer, which is the main frame's: the fixture starts none "
              "(the program's own walk sees it open)",
              {"N7", "N8", "N10"}},
             {"nothing is printed by these two", {"N19", "N21"}},
             {"the sort mode's button has no command", {"ToolButton6"}},
             {"writes the results into the settings and the register window's box, not into this window",
              {"ToolButton8"}},
             {closedList, {"tbSelectKSP"}},
             {"holds a box of the tool bar, which is pressed on its own", {"ToolBar1/"}},
             {"reads the same rows again", {"nbRefresh"}}})};
    walk(w, valuation);
}

// A card closed by Escape or its close button, as by "Отменить", leaves no
// row half-made behind the window: the new category is not kept, the soil
// group's typed area is not written, and the window's commands go on.
TEST(GuiValuationWindow, CardsClosedByEscapeCancelTheirRow) {
    ValuationDb db(DbKind::SQLite);
    db.open();
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    TCalcKofAgro* w = TCalcKofAgro::instance();
    // Whole tables are compared, so a half-made row would show, and so would a changed field in an
    // existing one.
    const QStringList categories = db.rows("Category"), grounds = db.rows("Ground");
    // The table copies pointers out of the window and of DM7, so it has to be built after open()
    // and instance().
    const struct {
        QTableView* grid;
        const char* item;
        const char* card;
        const char* field;
        Dataset* dataset;
    } cases[] = {{w->DBGrid1, "ToolButton2", "NewCategory", "People", DM7->TbCategory},
                 {w->DBGrid2, "ToolButton3", "NewGround", "S", DM7->TbGround}};
    for (const auto& c : cases) {
        ScriptedModalRunner modal;
        modal.expect(c.card, [&](QDialog* d) {
            auto* box = d->findChild<QLineEdit*>(QString::fromLatin1(c.field));
            // EXPECT with a check after it, because the handler returns an int and the ASSERT
            // macros return nothing.
            EXPECT_NE(box, nullptr) << c.card;
            if (box) {
                // Focus is given and taken away around the text, as when a user types and moves
                // on, so that the row has a pending change when the card closes.
                box->setFocus();
                box->setText(QStringLiteral("123"));
                box->clearFocus();
            }
            // QDialog turns both Escape and its close button into reject(), so this one call
            // stands for either.
            d->reject();
            return d->result();
        });
        w->GridEnter(c.grid);
        w->Item(QString::fromLatin1(c.item))->trigger();
        EXPECT_EQ(modal.pending(), 0) << c.card;
        // Browse means that neither an insert nor an edit is left open, which a later command
        // would otherwise run into.
        EXPECT_EQ(c.dataset->state(), Dataset::State::Browse) << c.card;
    }
    EXPECT_EQ(db.rows("Category"), categories);
    EXPECT_EQ(db.rows("Ground"), grounds);
    // The next command runs without an error about the abandoned row.
    w->GridEnter(w->DBGrid1);
    w->Item(QStringLiteral("ToolButton4"))->trigger();
    // Unlisted messages were let through above and do not fail the test by themselves, so the ones
    // shown are searched for errors here.
    for (const auto& shown : prompt.shown())
        EXPECT_NE(shown.type, MsgType::Error) << shown.text.toStdString();
}
