// The record cards and list pickers of the card kit carry their commands
// and keys, and every enabled item of each, pressed in the running program
// on a parcel with a holder and a decision, works: no exception, no error
// box past the expected refusals, no window outside the scripted services.
// The one-line prompt carries no command of its own.
#include "app/tests/ProgramFixture.h"
#include "forms/CardKitUi.h"
#include "forms/EdForAll.h"
#include "register/records/RegisterCards.h"
#include "register/records/RegisterWindowsUi.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QDate>
#include <QHash>
#include <QMenu>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {
// The pop-up item of the list with the caption the tool bar button's
// command has in the menu.
QAction* menuItem(TListWindow* list, const QString& command) {
    // The captions are written without the mnemonic ampersand, because the comparison below strips
    // it from the menu's text. A command passed in needs a row here: for an unknown one
    // captions.value() gives an empty string, and that is what the items would then be compared
    // with.
    const QHash<QString, QString> captions = {
        {QStringLiteral("ToolButton3"), QStringLiteral("Создать")},
        {QStringLiteral("ToolButton26"), QStringLiteral("Изменить")},
        {QStringLiteral("ToolButton1"), QStringLiteral("Удалить")},
        {QStringLiteral("ToolButton2"), QStringLiteral("Выбрать")},
        {QStringLiteral("ToolButton8"), QStringLiteral("Найти ...")},
        {QStringLiteral("ToolButton9"), QStringLiteral("Продолжить поиск")},
    };
    for (QAction* a : list->PopupMenu1->actions()) {
        // text() gives a copy, so remove() below strips the ampersand in place without touching
        // the menu: "&Создать" is compared as "Создать".
        QString text = a->text();
        if (text.remove(QLatin1Char('&')) == captions.value(command))
            return a;
    }
    // Null tells the caller that the menu lacks the command's item; the pressing walk asserts
    // against it before it uses the item.
    return nullptr;
}

// A parcel with a contour, a holder and a decision; the register open on it.
void seed() {
    // Needs a running program: it writes through the current connection and then uses the global
    // Start and DM1.
    RegisterBuilder b(DbConnection::current());
    // The parcel comes first because its key ties the contour and the holder to it; in the same
    // way the decision is made before the holder that names it.
    const int parcel = b.parcel({.Address = QStringLiteral("вул. Лугова, 7"), .ID_State = 0});
    b.points(VertexTable::Parcel(), b.contour({.ID_Object = parcel, .Number = 1}),
             SquareRing(5000, 1000, 20));
    const int decision =
        b.decision({.Name = QStringLiteral("Рішення сесії"), .Dec_Num = QStringLiteral("12")});
    // The holder refers to the decision through ID_Decision. That link is why the walk over
    // ListDecision expects the deletion to be refused.
    b.holder({.ID_Object = parcel,
              .NameUser = QStringLiteral("Коваль Ганна"),
              .DateFirst = DbConnection::current().dialect().dateValue(QDate(2020, 1, 1)),
              .ID_Decision = decision});
    // The rows were written by the builder and not through the data module's datasets, so those
    // already open are refreshed afterwards to show them. Null or closed datasets are passed over.
    Start->wObjectClick();
    for (Dataset* ds : {DM1->QbObject, DM1->QsObject, DM1->TbUser, DM1->QbDecision})
        if (ds && ds->isActive())
            ds->refresh();
}
} // namespace

namespace {
// Each list holds one seeded record.
const char* const oneRecord = "the list holds one record: it stands on it already";
const char* const noFind = "this list has no search of its own: its find items do nothing";

// Gives the items of a picker that may be pressed without a visible change, each with its reason.
// An item left out of the table is not excused, and the walk's Quiet() check is expected to report
// nothing beyond it.
QHash<QString, const char*> pickerQuiet(const QString& list) {
    const CommandWalk::Because steps{oneRecord, {"ToolButton4", "ToolButton5", "ToolButton6", "ToolButton7"}};
    // This list does have a search, so its "Найти ..." is not excused: only going on with a search
    // that was never started may do nothing.
    if (list == QLatin1String("ListDecision"))
        return CommandWalk::Reasons(
            {steps,
             {"the search window was closed unanswered: there is no search to go on with",
              {"ToolButton9", "PopupMenu1/Продолжить поиск"}}});
    if (list == QLatin1String("ListUser"))
        return CommandWalk::Reasons({steps});
    // The remaining pickers have no search, so both find commands are excused, as tool buttons and
    // as pop-up items, since the two forms are pressed separately.
    return CommandWalk::Reasons(
        {steps,
         {noFind, {"ToolButton8", "ToolButton9", "PopupMenu1/Найти ...", "PopupMenu1/Продолжить поиск"}}});
}

// The same kind of table for the cards. A card without a row gets an empty table from value(), so
// none of its items is excused.
QHash<QString, const char*> cardQuiet(const QString& card) {
    // A new record's radio group starts on its first choice.
    const char* const chosen = "the new record's choice already: pressing it again changes nothing";
    // Built on the first call and kept. It stores bare pointers to the reasons, which works
    // because they are string literals; a pointer into a temporary string would dangle by the next
    // call.
    static const QHash<QString, QHash<QString, const char*>> tables = {
        {QStringLiteral("NewDecision"),
         CommandWalk::Reasons({{"no body is chosen (its list was closed unanswered): the staff are a body's",
                                {"sbSelectWorking"}}})},
        {QStringLiteral("NewObject"),
         CommandWalk::Reasons(
             {{"sets the rounding in its box on the \"Параметры\" page, which is not the page shown",
               {"PSelectRound/без округления", "PSelectRound/1 - 0.0", "PSelectRound/2 - 0.00",
                "PSelectRound/3 - 0.000", "PSelectRound/4 - 0.0000", "PSelectRound/5 - 0.00000"}},
              {"no old number is linked (the parcels' list was closed unanswered)", {"sbLinkDel"}}})},
        {QStringLiteral("NewUser"),
         CommandWalk::Reasons({{"the holder is linked to no other subject (the list was closed unanswered)",
                                {"PopupLinks/Изменить", "PopupLinks/Удалить", "sbDelete"}}})},
        {QStringLiteral("NewPlan"), CommandWalk::Reasons({{chosen, {"button/полигон", "button/сплошная"}}})},
        {QStringLiteral("NewAgro"), CommandWalk::Reasons({{chosen, {"button/пашня", "button/контур"}}})},
        {QStringLiteral("NewLimination"), CommandWalk::Reasons({{chosen, {"button/договор"}}})},
        {QStringLiteral("NewPrivilege"), CommandWalk::Reasons({{chosen, {"button/наличие"}}})},
        {QStringLiteral("NewUserDoc"),
         CommandWalk::Reasons(
             {{"no document is attached (the file dialog was closed unanswered): nothing to open",
               {"SpeedButton4"}}})},
    };
    return tables.value(card);
}
} // namespace

// Only compares captions, keys and hints here; nothing is pressed, so no seeded record is needed.
TEST(GuiCommandLinksForms, ListPickersCarryTheirCommandsAndKeys) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    for (const Cards::PickerSpec& spec : Cards::pickers()) {
        SCOPED_TRACE(spec.name.toStdString());
        auto* list = qobject_cast<TListWindow*>(RegisterWindows::window(spec.name));
        ASSERT_NE(list, nullptr);
        // The rows below name tool buttons, but the caption and key are those of the matching
        // pop-up item, so the comparison gets this lookup instead of searching by object name.
        const auto find = [list](const QString& command) { return menuItem(list, command); };
        const bool decisions = spec.name == QLatin1String("ListDecision");
        // The find command is compared apart because its key depends on the list: Ctrl+F on
        // ListDecision, F5 on the others. Its differences are appended to the first list, so one
        // failure shows them all.
        const QStringList differ =
            CommandWalk::CompareBy(find,
                                   {
                                       {"ToolButton3", "Создать", "Ctrl+N"},
                                       {"ToolButton26", "Изменить", "Ctrl+E"},
                                       {"ToolButton1", "Удалить", "Ctrl+D"},
                                       {"ToolButton2", "Выбрать", "Return"},
                                       {"ToolButton9", "Продолжить поиск", "F3"},
                                   })
            << CommandWalk::CompareBy(find, {{"ToolButton8", "Найти ...", decisions ? "Ctrl+F" : "F5"}});
        EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
        const std::pair<const char*, const char*> hints[] = {
            {"ToolButton1", "Удалить активную запись"},   {"ToolButton3", "Создать новую запись"},
            {"ToolButton26", "Изменить активную запись"}, {"ToolButton8", "Найти ..."},
            {"ToolButton9", "Продолжить поиск"},          {"ToolButton2", "Выбрать активную запись"},
        };
        for (const auto& [name, hint] : hints) {
            QAction* a = list->buttons.value(QLatin1String(name));
            ASSERT_NE(a, nullptr) << name;
            // The hints are UTF-8 literals held as plain char pointers, hence fromUtf8(); the
            // button names are plain Latin, for which QLatin1String is enough.
            EXPECT_EQ(a->toolTip(), QString::fromUtf8(hint)) << name;
            EXPECT_TRUE(list->ToolBar1->actions().contains(a)) << name;
        }
    }
}

// Every list picker, then every card, pressed on the seeded register. A
// card opened for a new record refuses its Save with its own message while
// the record lacks what the card requires.
TEST(GuiCommandLinksForms, CardsAndListsPressingWalk) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    seed();
    // Tolerates prompts nobody scripted. Together with the closing runner below it has to live
    // through both loops, since the pressed items open prompts and windows in either; the "closed
    // unanswered" reasons above rest on that runner.
    ScriptedPrompt opening;
    opening.allowUnexpected();
    CommandWalk::ClosingRunner closing;
    for (const Cards::PickerSpec& spec : Cards::pickers()) {
        SCOPED_TRACE(spec.name.toStdString());
        auto* list = qobject_cast<TListWindow*>(RegisterWindows::window(spec.name));
        ASSERT_NE(list, nullptr);
        list->Hint() = QStringLiteral("Select");
        list->prepare();
        list->show();
        // The seeded decision is the holder's: deleting it is refused.
        const QHash<QString, const char*> refused = {
            {QStringLiteral("ToolButton1"), "указано в записях других таблиц"},
            {QStringLiteral("PopupMenu1/Удалить"), "указано в записях других таблиц"}};
        // Each pop-up item is offered exactly when its button is.
        for (const char* command :
             {"ToolButton3", "ToolButton26", "ToolButton1", "ToolButton2", "ToolButton8", "ToolButton9"}) {
            // Compared before the walk, because pressing the items can change what is enabled.
            QAction* item = menuItem(list, QLatin1String(command));
            ASSERT_NE(item, nullptr) << command;
            EXPECT_EQ(item->isEnabled(), list->buttons.value(QLatin1String(command))->isEnabled()) << command;
        }
        // Refusals are expected for the decision list only, and under both names, since the button
        // and its pop-up item are pressed separately. The other lists get an empty table.
        const CommandWalk::PressResult r = CommandWalk::Press(
            list, {}, spec.name == QLatin1String("ListDecision") ? refused : QHash<QString, const char*>());
        EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
        // Guards against an empty walk: with nothing enabled there would be no failed press to
        // report.
        EXPECT_FALSE(r.Pressed.isEmpty());
        const QString quiet = r.Quiet(pickerQuiet(spec.name));
        EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
        list->hide();
    }
    for (const Cards::CardSpec& spec : Cards::cards()) {
        SCOPED_TRACE(spec.name.toStdString());
        auto* card = qobject_cast<TCardWindow*>(RegisterWindows::window(spec.name));
        if (!card)
            continue; // a card of another folder's windows
        Dataset* ds = card->logic.dataset();
        ASSERT_NE(ds, nullptr);
        // For a card that does not start its own record the test plays the calling window: it sets
        // "Edit" and brings the dataset into an editing state before prepare(). The other cards
        // are opened with "New".
        const bool caller = spec.starts != Cards::Starts::Card;
        card->Hint() = caller ? QStringLiteral("Edit") : QStringLiteral("New");
        // A dataset already being edited is left as it is. In Browse an empty one has no row to
        // edit, so a row is appended instead.
        if (caller && ds->state() == Dataset::State::Browse)
            ds->isEmpty() ? ds->append() : ds->edit();
        card->prepare();
        card->show();
        QHash<QString, const char*> errors;
        // This must stay a named variable: the errors table keeps only the pointer from
        // constData(), and Press() reads it later.
        const QByteArray message = spec.message.toUtf8();
        // A card with no message in its spec gets no expected refusal for its Save button.
        if (!spec.message.isEmpty())
            errors.insert(QStringLiteral("SpeedButton1"), message.constData());
        const CommandWalk::PressResult r = CommandWalk::Press(card, {}, errors);
        EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
        const QString quiet = r.Quiet(cardQuiet(spec.name));
        EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

        // Drops the record the walk left unfinished. A later card using the same dataset would
        // otherwise find it outside Browse and not be given a record of its own.
        if (ds->state() != Dataset::State::Browse)
            ds->cancel();
        card->hide();
    }
}

// The one-line prompt has no buttons: Enter and Esc answer it.
TEST(GuiCommandLinksForms, PromptHasNothingToPress) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    TNewForAll prompt;
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Найти штрих-код"));
    prompt.show();
    const CommandWalk::PressResult r = CommandWalk::Press(&prompt, {});
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    // Here the empty list is the result wanted, the reverse of the check in the walk over the
    // lists.
    EXPECT_TRUE(r.Pressed.isEmpty()) << r.Pressed.join(QLatin1Char(' ')).toStdString();
}
