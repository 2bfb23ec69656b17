// The directory windows carry the commands and keys of their family and of
// their members, and every enabled item of every list and card, pressed on
// filled directories, works: no exception, no error box, no window past the
// scripted services. The administration window likewise.
#include "data/tests/ModulesFixture.h"
#include "directories/FAdmin.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct Windows {
    ~Windows() { DirectoryWindows::reset(); }
};

// A row in every directory the lists show, so that edit, delete and the
// pick buttons have something to work on.
void fillDirectories(Modules& m) {
    m.run("Insert Into Country (ID_Country, Name) Values (804, 'Україна')");
    m.run("Insert Into Area (ID_Area, Name) Values (32, 'Київська')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (32, 1, 'Баришівський район')");
    m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) Values (7, 32, 1, 80100, "
          "'Лукаші')");
    m.run("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name) Values (1, 32, 1, 7, "
          "80101, 'Лукаші')");
    m.run("Insert Into Street (ID_Kuatu, ID_TypeStreet, NameStreet) Values ('3220880101', 1, 'Шевченка')");
    m.run("Insert Into People (Family, Taxcode, Address) Values (?, '3123456789', ?)",
          {u("Іваненко Петро Іванович"), u("вул. Шевченка, 1")});
    m.run("Insert Into Firm (Name_Who, Name_Small, ID_Code) Values (?, ?, '12345678')",
          {u("Агрофірма \"Лан\""), u("Лан")});
    m.run("Insert Into People (Family) Values (?)", {u("Бондар Олена")});
    m.run("Insert Into Firm (Name_Who, Name_Small) Values (?, ?)", {u("ТОВ \"Рута\""), u("Рута")});
    m.run("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, Name) Values (5, 7, 1, 'Лан')");
    m.run("Insert Into Bank (ID_Bank, Name) Values (300001, 'Ощадбанк')");
    m.run("Insert Into BankScore (ID_Firm, ID_Bank, CountNumber) Values (1, 300001, '2600')");
    m.run("Insert Into Working (ID_Firm, ID_People, ID_TypeWorking) Values (1, 1, 1)");
    TDM1& dm1 = *m.dm1;
    TDM2& dm2 = *m.dm2;
    for (Dataset* ds : {dm2.TbCountry, dm2.TbArea, dm2.TbRegion, dm2.TbAdvice, dm2.TbPlace, dm2.TbKsp,
                        dm2.TbStreet, dm1.QbPeople, dm1.QbFirm, dm1.QbBank, dm1.TbBankScore, dm1.TbWorking})
        ds->close();
    for (Dataset* ds : {dm2.TbCountry, dm2.TbArea, dm2.TbRegion, dm2.TbAdvice, dm2.TbPlace, dm2.TbKsp,
                        dm2.TbStreet, dm1.QbPeople, dm1.QbFirm, dm1.QbBank, dm1.TbBankScore, dm1.TbWorking})
        ds->open();
}

// The item of the list's pop-up menu by the tool bar command it presses
// ("tbNew"): its caption and key are the pop-up's own.
QAction* popupItem(TDirectoryList* list, const QString& command) {
    const QHash<QString, QString> captions = {
        {QStringLiteral("tbNew"), u("Создать")},    {QStringLiteral("tbEdit"), u("Изменить")},
        {QStringLiteral("tbDelete"), u("Удалить")}, {QStringLiteral("tbSelect"), u("Выбрать")},
        {QStringLiteral("tbFind"), u("Найти ...")}, {QStringLiteral("tbFindNext"), u("Продолжить поиск")},
    };
    for (QAction* a : list->PopupMenu1->actions()) {
        QString text = a->text();
        if (text.remove(QLatin1Char('&')) == captions.value(command))
            return a;
    }
    return nullptr;
}

bool searching(const QString& list) {
    return list == QLatin1String("ListPeople") || list == QLatin1String("ListFirm") ||
           list == QLatin1String("ListStreet");
}
} // namespace

// Each list's pop-up carries the family's commands with their keys, the
// searching lists add find and continue; its tool bar carries the commands
// with their tooltips.
namespace {
// The items of the directories' cards that rightly change nothing visible
// on the walk's records, by card, with the reason.
QHash<QString, const char*> cardQuiet(const QString& card) {
    const char* const head = "the head is picked among the staff of the body chosen beside it, and the walk "
                             "chose no body";
    static const QHash<QString, QHash<QString, const char*>> cards = {
        {QStringLiteral("NewAdvice"), CommandWalk::Reasons({{head, {"btnRda_People"}}})},
        {QStringLiteral("NewPlace"), CommandWalk::Reasons({{head, {"btnRda_People"}}})},
        {QStringLiteral("NewRegion"), CommandWalk::Reasons({{head, {"btnRda_People", "btnLnd_People"}}})},
        {QStringLiteral("NewArea"), CommandWalk::Reasons({{head, {"btnRda_People", "btnLnd_People"}}})},
        {QStringLiteral("NewFirms"),
         CommandWalk::Reasons(
             {{"composes the address from the street, house and territory, none of which the firm has",
               {"btnAddress"}}})},
    };
    return cards.value(card);
}

// The items of a directory's list that rightly change nothing visible on
// the rows the walk finds there, with the reason: the list stands on its
// first row; with one row that is the last too, with two "next" reaches the
// last.
QHash<QString, const char*> listQuiet(const QString& list, int rows) {
    QHash<QString, const char*> quiet =
        CommandWalk::Reasons({{"the list stands on its first row", {"tbFirst", "tbPrior"}}});
    if (rows == 1)
        quiet.insert(CommandWalk::Reasons({{"the list's one row is its last too", {"tbNext", "tbLast"}}}));
    else if (rows == 2)
        quiet.insert(QStringLiteral("tbLast"), "\"next\", pressed before it, reached the last of two rows");
    // The lists that search: the search was closed unanswered.
    for (const char* searching : {"ListPeople", "ListFirm", "ListStreet"})
        if (list == QLatin1String(searching))
            quiet.insert(CommandWalk::Reasons({{"the search was closed unanswered: nothing to continue",
                                                {"tbFindNext", "PopupMenu1/Продолжить поиск"}}}));
    if (list == QLatin1String("ListFirm"))
        quiet.insert(QStringLiteral("tbReload"), "reads the same firms again");
    return quiet;
}

// The search windows' items that rightly change nothing visible, with the
// reason.
QHash<QString, const char*> searchQuiet() {
    return CommandWalk::Reasons(
        {{"the first way of searching, chosen already", {"RadioButton1"}},
         {"the text typed matches one row, which \"Найти\" found: none further", {"btnNext"}}});
}

// The administration window's items that rightly change nothing visible,
// with the reason.
QHash<QString, const char*> adminQuiet() {
    return CommandWalk::Reasons({{"acts on the \"Правила\" page, which is not the one shown",
                                  {"RoleNew", "RoleEdit", "RoleDelete", "RightDelete"}},
                                 {"edits the login in place: its boxes show the same", {"UserEdit"}},
                                 {"the login is active already", {"RadioActive"}}});
}
} // namespace

TEST(GuiCommandLinksDirectories, ListsCarryTheirCommandsAndKeys) {
    Modules m(DbKind::SQLite, QStringLiteral("sa"), Modules::withClassifiers);
    m.startWorking();
    Windows windows;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    modal.allowUnexpected();
    for (const Directory::ListConfig& l : Directory::lists()) {
        SCOPED_TRACE(l.name.toStdString());
        auto* list = qobject_cast<TDirectoryList*>(DirectoryWindows::window(l.name));
        ASSERT_NE(list, nullptr);
        const auto find = [list](const QString& caption) { return popupItem(list, caption); };
        QStringList differ = CommandWalk::CompareBy(find, {
                                                              {"tbNew", "Создать", "Ctrl+N"},
                                                              {"tbEdit", "Изменить", "Ctrl+E"},
                                                              {"tbDelete", "Удалить", "Ctrl+D"},
                                                              {"tbSelect", "Выбрать", "Return"},
                                                          });
        if (searching(l.name))
            differ << CommandWalk::CompareBy(find, {
                                                       {"tbFind", "Найти ...", "Ctrl+F"},
                                                       {"tbFindNext", "Продолжить поиск", "F3"},
                                                   });
        EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
        // Continue is offered in the pop-up exactly when its button is.
        if (searching(l.name) && list->tbFindNext)
            for (const bool enabled : {false, true}) {
                list->tbFindNext->setEnabled(enabled);
                ASSERT_NE(find(QStringLiteral("tbFindNext")), nullptr);
                EXPECT_EQ(find(QStringLiteral("tbFindNext"))->isEnabled(), enabled);
            }

        // The tool bar's commands by their tooltips.
        const bool parties = l.name == QLatin1String("ListPeople") || l.name == QLatin1String("ListFirm");
        QList<std::pair<QAction*, QString>> tips = {
            {list->tbDelete, parties ? u("Удалить активную запись") : u("Удалить текущую запись")},
            {list->tbNew, u("Создать новую запись")},
            {list->tbEdit, u("Изменить текущую запись")},
        };
        if (parties) {
            tips.append({list->tbReload, u("Сохранение изменений")});
            tips.append({list->tbSelect, u("Выбрать активную запись")});
        }
        if (l.name == QLatin1String("ListFirm")) {
            tips.append({list->tbWorking, u("Список сотрудников")});
            tips.append({list->tbBankScore, u("Список счетов")});
        }
        if (l.name == QLatin1String("ListTypeRole"))
            tips.append({list->tbSelect, u("Выбор проекта")});
        if (l.select == Directory::SelectKind::S5)
            tips.append({list->tbStopHere, u("Выбор значения")});
        for (const auto& [item, tip] : tips) {
            ASSERT_NE(item, nullptr) << tip.toStdString();
            EXPECT_EQ(item->toolTip(), tip) << item->objectName().toStdString();
            EXPECT_TRUE(list->ToolBar1->actions().contains(item)) << item->objectName().toStdString();
        }
        if (searching(l.name))
            for (QAction* a : {list->tbFind, list->tbFindNext}) {
                ASSERT_NE(a, nullptr);
                EXPECT_TRUE(list->ToolBar1->actions().contains(a)) << a->text().toStdString();
            }
    }
}

// Every enabled item of every card, then of every list, pressed on filled
// directories: questions are refused and the windows a command opens are
// closed.
VLM_BOTH_BACKENDS(GuiCommandLinksDirectories, ListsAndCardsPressingWalk, DbKind kind) {
    Modules m(kind, QStringLiteral("sa"), Modules::withClassifiers);
    m.startWorking();
    fillDirectories(m);
    Windows windows;
    // The territorial picks go through the lists, as in the program.
    DirectoryWindows::install();
    ScriptedPrompt opening;
    opening.allowUnexpected();
    CommandWalk::ClosingRunner closing;
    int pressed = 0;
    // The cards first: an empty directory gets its first record there.
    for (const Directory::CardConfig& c : Directory::cards()) {
        SCOPED_TRACE(c.name.toStdString());
        auto* card = qobject_cast<TDirectoryCard*>(DirectoryWindows::window(c.name));
        ASSERT_NE(card, nullptr);
        Dataset* ds = card->logic.dataset();
        ASSERT_NE(ds, nullptr);
        card->Hint() = QStringLiteral("Edit");
        // An empty directory gets its first record through the card, code first.
        const bool first = ds->isEmpty();
        if (c.starts == Directory::Starts::List)
            first ? ds->append() : ds->edit();
        card->prepare();
        // The record as the user completes it, so that the save saves.
        for (const Directory::Required& r : c.required) {
            DatasetField& f = ds->fieldByName(r.column);
            if (r.number && f.AsInteger() == 0)
                f.setValue(9);
            else if (!r.number && f.AsString().trimmed().isEmpty())
                f.setValue(u("Зразок"));
        }
        if (first && ds->fieldByName(c.fields.first().column).AsString().isEmpty())
            ds->fieldByName(c.fields.first().column).setValue(9);
        card->show();
        const CommandWalk::PressResult r = CommandWalk::Press(card, {});
        EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
        const QString quiet = r.Quiet(cardQuiet(c.name));
        EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

        pressed += int(r.Pressed.size());
        if (ds->state() != Dataset::State::Browse)
            ds->cancel();
        card->hide();
    }
    for (const Directory::ListConfig& l : Directory::lists()) {
        SCOPED_TRACE(l.name.toStdString());
        auto* list = qobject_cast<TDirectoryList*>(DirectoryWindows::window(l.name));
        ASSERT_NE(list, nullptr);
        // As the directory menus open them: the streets all shown (their
        // header buttons work only then), the others for maintenance.
        list->Hint() =
            l.name == QLatin1String("ListStreet") ? QStringLiteral("ShowAll") : QStringLiteral("Edit");
        // Every directory holds a row by now: the cards' Save wrote the first ones.
        ASSERT_FALSE(list->logic.dataset()->isEmpty());
        list->prepare();
        list->logic.show();
        list->show();
        const int rows = list->logic.dataset()->recordCount();
        // With rows, only continue waits, for a search to continue.
        for (const CommandWalk::Pressable& p : CommandWalk::Pressables(list))
            if (!p.enabled()) {
                EXPECT_TRUE(p.Action && p.Action->text() == u("Продолжить поиск")) << p.Key.toStdString();
            }
        const CommandWalk::PressResult r = CommandWalk::Press(list, {});
        EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
        const QString quiet = r.Quiet(listQuiet(l.name, rows));
        EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

        EXPECT_FALSE(r.Pressed.isEmpty());
        pressed += int(r.Pressed.size());
        list->hide();
    }
    testing::Test::RecordProperty("pressed", pressed);
}

// The person and firm searches: their three buttons, pressed with a text in
// the first option's box, find, step and close; the list stands on the match.
VLM_BOTH_BACKENDS(GuiCommandLinksDirectories, SearchWindowsPressingWalk, DbKind kind) {
    Modules m(kind, QStringLiteral("sa"), Modules::withClassifiers);
    m.startWorking();
    fillDirectories(m);
    Windows windows;
    ScriptedPrompt prompt;
    CommandWalk::ClosingRunner closing;
    const struct {
        const char* window;
        const char* typed;
        Dataset* list;
        const char* column;
        const char* found;
        const char* other;
    } searches[] = {
        {"SeekPeople", "Петро", m.dm1->QbPeople, "Family", "Іваненко Петро Іванович", "Бондар Олена"},
        {"SeekFirm", "Лан", m.dm1->QbFirm, "Name_Small", "Лан", "Рута"},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.window);
        auto* w = qobject_cast<TSeekWindow*>(DirectoryWindows::window(QLatin1String(s.window)));
        ASSERT_NE(w, nullptr);
        const std::pair<QPushButton*, const char*> buttons[] = {
            {w->btnFind, "&Найти"}, {w->btnNext, "&Найти далее"}, {w->btnClose, "&Отменить"}};
        for (const auto& [button, caption] : buttons)
            EXPECT_EQ(button->text(), u(caption));
        ASSERT_TRUE(s.list->locate(QLatin1String(s.column), u(s.other)));
        w->edits[0]->setText(u(s.typed));
        w->show();
        const CommandWalk::PressResult r = CommandWalk::Press(w, {});
        EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
        const QString quiet = r.Quiet(searchQuiet());
        EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

        for (const char* b : {"btnFind", "btnNext", "btnClose"})
            EXPECT_TRUE(r.Pressed.contains(QLatin1String(b))) << b;
        EXPECT_EQ(s.list->fieldByName(QLatin1String(s.column)).AsString(), u(s.found));
        EXPECT_TRUE(prompt.shown().isEmpty());
        w->hide();
    }
}

// The administration window's pop-ups carry their commands; each, pressed
// on a login and a role with rights, works.
VLM_BOTH_BACKENDS(GuiCommandLinksDirectories, AdministrationPressingWalk, DbKind kind) {
    Modules m(kind, QStringLiteral("sa"), Modules::withClassifiers);
    m.startWorking();
    Windows windows;
    TAdmin admin;
    const QStringList differ = CommandWalk::Compare(&admin, {
                                                                {"UserNew", "Создать", ""},
                                                                {"UserEdit", "Изменить", ""},
                                                                {"UserDelete", "Удалить", ""},
                                                                {"RoleNew", "Создать", ""},
                                                                {"RoleEdit", "Изменить", ""},
                                                                {"RoleDelete", "Удалить", ""},
                                                                {"RightAdd", "Создать", ""},
                                                                {"RightDelete", "Удалить", ""},
                                                            });
    EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
    admin.show();
    const CommandWalk::PressResult r = CommandWalk::Press(&admin, {});
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    const QString quiet = r.Quiet(adminQuiet());
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

    EXPECT_GE(r.Pressed.size(), 8);
    testing::Test::RecordProperty("unchanged", r.Unchanged.join(QLatin1Char(' ')).toStdString());
}

// The pop-up's keys work while the list has the focus, without opening it:
// create, edit and find open their windows, delete asks, Enter selects.
TEST(GuiCommandLinksDirectories, PopupKeysWorkInTheList) {
    Modules m(DbKind::SQLite, QStringLiteral("sa"), Modules::withClassifiers);
    m.startWorking();
    fillDirectories(m);
    Windows windows;
    const struct {
        const char* list;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* window; // the modal window the key opens, else null
        const char* asked;  // the question it asks, else null
        const char* hint;   // the list's answer afterwards, else null
    } cases[] = {
        {"ListCountry", Qt::Key_N, Qt::ControlModifier, "NewCountry", nullptr, nullptr},
        {"ListCountry", Qt::Key_E, Qt::ControlModifier, "NewCountry", nullptr, nullptr},
        {"ListCountry", Qt::Key_D, Qt::ControlModifier, nullptr, "удалить страну Україна", nullptr},
        {"ListPeople", Qt::Key_F, Qt::ControlModifier, "SeekPeople", nullptr, nullptr},
        {"ListFirm", Qt::Key_F, Qt::ControlModifier, "SeekFirm", nullptr, nullptr},
        {"ListStreet", Qt::Key_F, Qt::ControlModifier, "NewForAll", nullptr, nullptr},
        {"ListTypeDoc", Qt::Key_Return, Qt::NoModifier, nullptr, nullptr, "Ok"},
        {"ListArea", Qt::Key_Return, Qt::NoModifier, nullptr, nullptr, "Ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + QKeySequence(c.key | c.modifiers).toString().toStdString());
        ScriptedPrompt prompt;
        prompt.allowUnexpected();
        CommandWalk::ClosingRunner closing;
        auto* list = qobject_cast<TDirectoryList*>(DirectoryWindows::window(QLatin1String(c.list)));
        ASSERT_NE(list, nullptr);
        list->Hint() = QStringLiteral("Select");
        list->prepare();
        list->show();
        QApplication::setActiveWindow(list);
        list->DBGrid1->setFocus();
        QTest::keyClick(list->DBGrid1, c.key, c.modifiers);
        EXPECT_EQ(closing.Shown.value(0), QLatin1String(c.window ? c.window : ""));
        if (c.asked) {
            ASSERT_EQ(prompt.shown().size(), 1);
            EXPECT_TRUE(prompt.shown()[0].text.contains(u(c.asked))) << prompt.shown()[0].text.toStdString();
        } else {
            EXPECT_TRUE(prompt.shown().isEmpty());
        }
        if (c.hint) {
            EXPECT_EQ(list->Hint(), QLatin1String(c.hint));
            EXPECT_FALSE(list->isVisible());
        }
        list->hide();
    }
    EXPECT_EQ(m.value("Select Count(*) From Country").toInt(), 1);
}
