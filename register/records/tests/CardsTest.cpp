// The record card and list-picker base, the decision card, list and search,
// and the change history, on both back ends; windows offscreen, driven
// through the scripted modal runner and prompt.
#include "directories/FDirectory.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/DatasetField.h"
#include "register/records/DecisionLogic.h"
#include "register/records/EdDecision.h"
#include "register/records/EventHistory.h"
#include "register/records/FSeekDecision.h"
#include "register/records/LstDecision.h"
#include "register/records/LstEvent.h"
#include "register/records/RegisterCards.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/RegisterFixture.h"
#include "register/tests/WindowFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The registries keep their dialogs between runs, so a test has to drop them itself. Declare this
// after RegisterDb: locals are destroyed in reverse order, and the dialogs then go while the
// database and its datasets still exist.
struct Windows {
    ~Windows() {
        RegisterWindows::reset();
        DirectoryWindows::reset();
    }
};

// A card of the family with only X and Y, to drive the base on the soil
// group points.
class PointCard : public TCardWindow {
public:
    // It takes the specification of a real card, so the runner sees it under the name
    // "NewAgroPoint". The tests look the edits up by the names given here.
    PointCard() : TCardWindow(*Cards::card(QStringLiteral("NewAgroPoint"))) {
        addEdit(QStringLiteral("SortNumber"), QStringLiteral("SortNumber"));
        addEdit(QStringLiteral("X"), QStringLiteral("X"));
        addEdit(QStringLiteral("Y"), QStringLiteral("Y"));
    }
};

// Runs a card that does not come from the window registry. Hint carries the mode in and the answer
// out, so it has to be set before prepare() and read after the card has closed.
QString exec(QDialog* d, const QString& mode) {
    // The cast is unchecked: the caller must pass a TCardWindow.
    auto* card = static_cast<TCardWindow*>(d);
    card->Hint() = mode;
    card->prepare();
    Modal::exec(card);
    // A card closed with reject() has had no button pressed, so this call comes between the end of
    // the modal loop and the reading of the answer.
    card->logic.closedWithoutAnswer();
    return card->Hint();
}

// Every column of every row, in order.
QVariantList all(RegisterDb& db, const char* sql) {
    // The rows are laid end to end without separators. With four columns, the second row starts at
    // index 4, so a test should check the size before indexing.
    QSqlQuery q = db.m.run(QString::fromLatin1(sql));
    QVariantList r;
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
    return r;
}

// Adds a decision with a fixed date and a valid ten-character territory code, and returns its key.
// Leaving out blank stores a database null, which differs from storing an empty text.
int addDecision(RegisterDb& db, const QString& name, const QString& number,
                const QString& blank = QString()) {
    return db.build.decision({.ID_Kuatu = QStringLiteral("0512300456"),
                              .Name = name,
                              .Dec_Date = QDateTime(QDate(2021, 3, 4), QTime(0, 0)),
                              .Dec_Num = number,
                              .Blank_Num = blank.isNull() ? QVariant() : QVariant(blank)});
}
} // namespace

// Every member names its unit after its class, keeps its message and has a
// focus control among its checks' or its own columns; the lists' menus take
// their shortcuts.
TEST(CardTable, MembersAndMenus) {
    // A changed number of cards stops the test here, before the lookups below dereference what
    // card() returns.
    ASSERT_EQ(Cards::cards().size(), 17);
    EXPECT_EQ(Cards::card(QStringLiteral("NewPoints"))->unit, QStringLiteral("EdPoint"));
    EXPECT_EQ(Cards::card(QStringLiteral("NewAgroPoint"))->unit, QStringLiteral("EdAgroPoint"));
    // The point card's Latin "c", the others' Cyrillic "с".
    EXPECT_TRUE(Cards::card(QStringLiteral("NewPoints"))->message.contains(QStringLiteral("поля c ")));
    EXPECT_TRUE(Cards::card(QStringLiteral("NewPlanPoint"))->message.contains(u("поля с ")));
    EXPECT_EQ(Cards::card(QStringLiteral("NewAgro"))->captionOther,
              u("Создание (корректирование) почвенной  характеристики участка"));
    EXPECT_TRUE(Cards::card(QStringLiteral("NewPolygon"))->captionOther.isEmpty());
    EXPECT_EQ(Cards::card(QStringLiteral("NewUser"))->help, 10);
    // Gives the shortcut of a command in one list. An unknown command gives a null string, which
    // fails against the non-empty shortcuts expected below.
    const auto find = [](const QString& list, const QString& command) {
        for (const Cards::MenuItem& m : Cards::menuItems(*Cards::picker(list)))
            if (m.command == command)
                return m.shortcut;
        return QString();
    };
    // The same command name carries different shortcuts in different lists: ToolButton8 is Ctrl+F
    // for decisions and F5 for objects. The lookup therefore needs the list as well as the
    // command.
    EXPECT_EQ(find(QStringLiteral("ListDecision"), QStringLiteral("ToolButton8")), QStringLiteral("Ctrl+F"));
    EXPECT_EQ(find(QStringLiteral("ListObject"), QStringLiteral("ToolButton8")), QStringLiteral("F5"));
    EXPECT_EQ(find(QStringLiteral("ListUser"), QStringLiteral("ToolButton1")), QStringLiteral("Ctrl+D"));
}

TEST(DecisionText, NameNumberAndDate) {
    EXPECT_EQ(Decisions::DecisionText(u("Рішення ради"), QStringLiteral("12"), QDate(2021, 3, 4)),
              u("Рішення ради № 12 від 04.03.2021"));
    // A missing number and an invalid date leave their places empty, but the fixed words and
    // spaces stay. That is why two spaces follow the number sign and one space ends the text.
    EXPECT_EQ(Decisions::DecisionText(u("Договір"), QString(), QDate()), u("Договір №  від "));
}

TEST(EventHistory, RegistersAndRowColours) {
    // The first word of each pair is the key stored with a change, the second the title shown for
    // that register.
    const std::pair<const char*, const char*> words[] = {
        {"object", "земельные участки"},
        {"user", "субъекты права на земельные участки"},
        {"regcard", "регистрационные карточки"},
        {"gosakt", "государственные акты"},
        {"lease", "договора аренды"},
        {"building", "недвижимость"},
        {"owner", "субъекты права на недвижимость"},
    };
    for (const auto& w : words) {
        const EventHistory::Register* r = EventHistory::registerOf(QString::fromLatin1(w.first));
        // An unknown word gives a null pointer, so the test must stop before reading the name.
        ASSERT_TRUE(r) << w.first;
        EXPECT_EQ(r->name, u(w.second));
    }
    // The lookup respects letter case: "object" is known and "Object" is not.
    EXPECT_FALSE(EventHistory::registerOf(QStringLiteral("Object")));
    const QColor selected(10, 36, 106), grey(228, 228, 228);
    // An empty colour means that the row gets none of its own. Selection is decided first and the
    // parity of the row number after it: row 2 is grey when unselected but takes the selection
    // colour when selected, and row 5 turns from no colour to that colour.
    struct Case {
        int recNo;
        bool selected;
        std::optional<QColor> colour;
    } cases[] = {{1, false, std::nullopt}, {2, false, grey},    {3, false, std::nullopt},
                 {4, false, grey},         {5, true, selected}, {2, true, selected}};
    for (const Case& c : cases)
        EXPECT_EQ(EventHistory::RowColour(c.recNo, c.selected, selected), c.colour) << c.recNo;
}

// The series on the soil group points: text still in the focused edit is
// saved, each point one higher, a zero coordinate refused with the window and
// input kept, Cancel drops only the last empty row and answers "Cancel".
VLM_BOTH_BACKENDS(CardBase, SeriesOfPointsThroughTheBase, DbKind kind) {
    RegisterDb db(kind, QList<int>{22}); // right 22: the vertex tables
    const int parcel = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    // The points entered below belong to this soil group, and the soil group to the parcel.
    db.build.soil({.ID_Object = parcel, .Name = u("Чорнозем")});
    db.start();
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    PointCard card;
    // The script runs when the card is shown, so it has to be registered before exec(). It plays
    // the user and returns the dialog's result.
    runner.expect("NewAgroPoint", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Создание новой координаты почвенной характеристики"));
        auto* x = child<QLineEdit>(d, "X");
        auto* y = child<QLineEdit>(d, "Y");
        auto* save = child<QPushButton>(d, "SpeedButton1");
        typeInto(x, QStringLiteral("100.5"));
        typeInto(y, QStringLiteral("-200")); // still being typed when Save is pressed
        save->click();
        // A successful save in "New" mode stores the point and starts the next one in the same
        // window, which is why the number has already moved to 2.
        EXPECT_EQ(child<QLineEdit>(d, "SortNumber")->text(), QStringLiteral("2"));
        retype(x, QStringLiteral("101"));
        // The message appears inside click(), so the expected text must be registered before the
        // button is pressed.
        prompt.expect(u("поля с координатами"));
        save->click(); // Y still 0: refused
        // After the refusal the typed 101 has reached the record, and the record is still being
        // inserted. Only Y has to be corrected before the next save.
        EXPECT_EQ(db.dm().TbAgroPoint->fieldByName("X").AsFloat(), 101);
        EXPECT_EQ(db.dm().TbAgroPoint->state(), Dataset::State::Insert);
        retype(y, QStringLiteral("201"));
        save->click();
        // The second save started a third, empty point. Cancel discards that one and leaves the
        // two stored points alone.
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    // The answer is "Cancel" although two points were stored, so a caller can't conclude from it
    // that nothing changed.
    EXPECT_EQ(exec(&card, QStringLiteral("New")), QStringLiteral("Cancel"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    const QVariantList rows = all(db, "Select SortNumber, Number, X, Y From GroundPoint Order By SortNumber");
    // Two points of four columns each make eight values. A ninth to twelfth would mean that the
    // abandoned third point had been stored.
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[0].toInt(), 1);
    EXPECT_EQ(rows[1].toInt(), 1);
    EXPECT_DOUBLE_EQ(rows[2].toDouble(), 100.5);
    EXPECT_DOUBLE_EQ(rows[3].toDouble(), -200);
    EXPECT_EQ(rows[4].toInt(), 2);
    EXPECT_EQ(rows[5].toInt(), 2);
    // The cancelled insert must not leave the dataset in an editing state, because the runs below
    // reuse it.
    EXPECT_EQ(db.dm().TbAgroPoint->state(), Dataset::State::Browse);

    // "Edit": the change made and then cancelled, or the window closed and
    // the change not kept, stores nothing.
    for (bool byCancel : {true, false}) {
        // Both ways of leaving are tried on the same card and the same point. The first presses
        // the Cancel button, the second closes the window and declines the question about saving.
        runner.expect("NewAgroPoint", [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u("Изменение координаты почвенной характеристики"));
            retype(child<QLineEdit>(d, "X"), QStringLiteral("999"));
            if (byCancel) {
                child<QPushButton>(d, "SpeedButton2")->click();
            } else {
                // The question comes up while the window is closing, so its answer is prepared
                // before reject().
                prompt.expect(u("Сохранить изменения?"), MbNo);
                d->reject();
            }
            return d->result();
        });
        EXPECT_EQ(exec(&card, QStringLiteral("Edit")), QStringLiteral("Cancel"));
        // 999 is a value that no stored point has, so a single count shows whether the abandoned
        // change reached the table.
        EXPECT_EQ(db.m.value("Select Count(*) From GroundPoint Where X = 999").toInt(), 0);
        EXPECT_EQ(db.dm().TbAgroPoint->state(), Dataset::State::Browse);
    }
}

// The decision card: the caption by mode, name and ten-character territory
// required (9 and 11 refused with the same message), the territorial names
// and the stored record.
VLM_BOTH_BACKENDS(DecisionCard, SaveNeedsNameAndTenCharacterCode, DbKind kind) {
    RegisterDb db(kind);
    db.start();
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // Both refusals below are compared with the text from the card's specification, so a change of
    // wording there needs no change here.
    const QString message = Cards::card(QStringLiteral("NewDecision"))->message;
    runner.expect("NewDecision", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Создание нового решения возникновения права"));
        auto* save = child<QPushButton>(d, "SpeedButton1");
        auto* kuatu = child<QLineEdit>(d, "ID_Kuatu");
        // The first attempt has neither name nor territory. One expectation is registered for each
        // refused save.
        prompt.expect(message);
        save->click(); // all empty
        typeInto(child<QPlainTextEdit>(d, "Name"), u("Рішення сесії"));
        // Nine characters, one short of a full code. The name is filled in by now, so the code
        // alone causes the refusal.
        retype(kuatu, QStringLiteral("051230045"));
        prompt.expect(message);
        save->click();
        // A refusal must leave the user's input in the field, ready to be completed.
        EXPECT_EQ(kuatu->text(), QStringLiteral("051230045"));
        // The tenth character makes the code complete, and no message is expected for the save
        // that follows.
        retype(kuatu, QStringLiteral("0512300456"));
        typeInto(child<QLineEdit>(d, "Dec_Num"), QStringLiteral("12/3"));
        save->click();
        return d->result();
    });
    // This goes through the registry, so the card created here is kept and serves the "Edit" run
    // below as well.
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewDecision"), QStringLiteral("New")),
              QStringLiteral("Ok"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    // One flat row of three values also proves that the refused saves stored no records of their
    // own.
    EXPECT_EQ(all(db, "Select Name, ID_Kuatu, Dec_Num From Decision"),
              (QVariantList{u("Рішення сесії"), QStringLiteral("0512300456"), QStringLiteral("12/3")}));

    // Cancel in "Edit" stores nothing.
    runner.expect("NewDecision", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Изменение решения возникновения права"));
        retype(child<QLineEdit>(d, "Dec_Num"), QStringLiteral("99"));
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewDecision"), QStringLiteral("Edit")),
              QStringLiteral("Cancel"));
    // The number from the first run is still there, so the 99 typed before Cancel went no further
    // than the card.
    EXPECT_EQ(db.m.value("Select Dec_Num From Decision").toString(), QStringLiteral("12/3"));
}

// The issuing body: a firm with employees brings its current employee, a
// firm without employees leaves the representative as it was; the
// representative is shown only with a body found.
VLM_BOTH_BACKENDS(DecisionCard, IssuingBodyAndRepresentative, DbKind kind) {
    RegisterDb db(kind);
    // The council has an employee and the court has none, which gives the two cases that
    // TakeFirm() tells apart.
    const int people = db.build.person({.Family = u("Петренко")});
    const int council = db.build.firm({.Name_Who = u("Сільрада")});
    const int court = db.build.firm({.Name_Who = u("Суд")});
    db.build.employee(council, people);
    addDecision(db, u("Рішення"), QStringLiteral("1"));
    db.start();
    Dataset& dec = *db.dm().QbDecision;
    dec.refresh();
    dec.first();

    // TakeFirm() gets only the decision; the body is the row on which the firm dataset stands.
    // Each call therefore needs its own locate() first.
    db.dm().QbFirm->locate(QStringLiteral("ID_Firm"), council);
    Decisions::TakeFirm(dec);
    EXPECT_EQ(dec.fieldByName("ID_People").AsInteger(), people);
    Decisions::Info info = Decisions::ShowDecisionInfo(dec);
    EXPECT_EQ(info.firm, u("Сільрада"));
    EXPECT_EQ(info.working, u("Петренко"));

    db.dm().QbFirm->locate(QStringLiteral("ID_Firm"), court);
    Decisions::TakeFirm(dec);
    EXPECT_EQ(dec.fieldByName("ID_Firm").AsInteger(), court);
    // The court has nobody to offer, so the person taken over from the council stays in the record
    // while the body itself changes.
    EXPECT_EQ(dec.fieldByName("ID_People").AsInteger(), people);

    // Clearing the body leaves ID_People filled. The representative's name must still come back
    // empty, because it is shown only together with a body.
    dec.fieldByName("ID_Firm").setValue(QVariant());
    info = Decisions::ShowDecisionInfo(dec);
    EXPECT_TRUE(info.firm.isEmpty());
    EXPECT_TRUE(info.working.isEmpty());
    // TakeFirm() and setValue() changed the record without posting it, so the edit is dropped
    // before the fixture goes.
    dec.cancel();
}

// Quick find in the list's grid: a digit opens "Найти документ" holding it,
// the answer finds the first number beginning with it; a Latin letter does
// nothing; a miss names the text; a Cyrillic letter finds by name.
VLM_BOTH_BACKENDS(DecisionList, QuickFindByTyping, DbKind kind) {
    RegisterDb db(kind);
    // Two numbers begin with 12 and one does not, so the search has to pick the first match and
    // pass over the rest.
    addDecision(db, u("Перше"), QStringLiteral("5"));
    addDecision(db, u("Друге"), QStringLiteral("123"));
    addDecision(db, u("Третє"), QStringLiteral("124"));
    db.start();
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    Dataset& dec = *db.dm().QbDecision;
    // Prepares one answer to the find prompt: checks the text it opens with, then replaces it. The
    // start and the text are captured by value because the script runs later, when this function
    // has already returned.
    const auto answer = [&](const char* expectedStart, const QString& text) {
        runner.expect("NewForAll", [&, expectedStart, text](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u("Найти документ"));
            auto* edit = child<QLineEdit>(d, "Edit");
            EXPECT_EQ(edit->text(), u(expectedStart));
            edit->setText(text);
            // The prompt's caller reads Hint as well as the dialog result, so the script sets both
            // instead of pressing a button.
            static_cast<TNewForAll*>(d)->Hint = QStringLiteral("Ok");
            return int(QDialog::Accepted);
        });
    };
    runner.expect("ListDecision", [&](QDialog* d) {
        auto* grid = child<QTableView>(d, "DBGrid1");
        // Typing 1 must open the prompt with "1" in it. The answer "12" matches both 123 and 124,
        // and the list stops on 123.
        answer("1", QStringLiteral("12"));
        typeInto(grid, QStringLiteral("1"));
        EXPECT_EQ(dec.fieldByName("Dec_Num").AsString(), QStringLiteral("123"));
        // No answer is registered at this point, so a prompt opened by the Latin letter would meet
        // an empty script.
        typeInto(grid, QStringLiteral("q")); // no prompt
        // Two answers are registered at once and used up in order: the first 1 typed below gets
        // "12", the second gets "13".
        answer("1", QStringLiteral("12"));
        answer("1", QStringLiteral("13"));
        typeInto(grid, QStringLiteral("1"));
        // Registered between the two keystrokes, because the first search succeeds and shows no
        // message.
        prompt.expect(u("Номер документа 13 не найден в базе !"), MbOk);
        typeInto(grid, QStringLiteral("1"));
        // A miss leaves the list on the row where it stood, here still 123 from the search before.
        EXPECT_EQ(dec.fieldByName("Dec_Num").AsString(), QStringLiteral("123"));
        answer("Т", u("Тре"));
        typeInto(grid, u("Т"));
        EXPECT_EQ(dec.fieldByName("Name").AsString(), u("Третє"));
        // The same letters in lower case find nothing, although "Тре" has just found the decision:
        // this quick find respects case, and the prompt opens with the letter exactly as typed.
        answer("т", u("тре"));
        prompt.expect(u("Наименование документа тре не найдено в базе !"), MbOk);
        typeInto(grid, u("т"));
        // This is the list's select command, which closes the list with the answer "Ok".
        child<QAction>(d, "ToolButton2")->trigger();
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("ListDecision"), QStringLiteral("Select")),
              QStringLiteral("Ok"));
    // The chosen decision is passed on as the current row of the dataset, so it must still be
    // current after the list has closed.
    EXPECT_EQ(dec.fieldByName("Name").AsString(), u("Третє"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// An empty list starts its create at once; select on it answers nothing and
// closing turns "Select" into "Cancel".
VLM_BOTH_BACKENDS(DecisionList, EmptyListCreatesAndSelectsNothing, DbKind kind) {
    RegisterDb db(kind);
    db.start();
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // Nothing in the script asks for this card. The list opens it by itself because it has no
    // rows, and cancelling leaves the table empty.
    runner.expect("NewDecision", [&](QDialog* d) {
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    runner.expect("ListDecision", [&](QDialog* d) {
        auto* list = static_cast<TListWindow*>(d);
        // Select has no row to take, so it neither closes the list nor gives an answer: Hint still
        // holds the mode it was opened with.
        list->buttons.value(QStringLiteral("ToolButton2"))->trigger();
        EXPECT_EQ(list->Hint(), QStringLiteral("Select"));
        EXPECT_TRUE(d->isVisible() || d->result() == 0);
        d->reject();
        return d->result();
    });
    // The unanswered mode "Select" must not reach the caller as if it were a choice, so closing
    // the list turns it into "Cancel".
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("ListDecision"), QStringLiteral("Select")),
              QStringLiteral("Cancel"));
    EXPECT_EQ(runner.pending(), 0);
    // The card opened automatically has to go without leaving an empty decision behind.
    EXPECT_EQ(db.m.value("Select Count(*) From Decision").toInt(), 0);
}

// The search window: a number begins with the text, a name or form number
// contains it, literally and without regard to case; three matches are
// visited 1, 2, 3, 1, 2 (the search shows the first).
VLM_BOTH_BACKENDS(DecisionSearch, BeginsContainsLiteralAndCircle, DbKind kind) {
    RegisterDb db(kind);
    // The last two names are near twins. They differ just where a percent sign or an underscore
    // taken as a wildcard would match both, so an unescaped search would return two decisions
    // instead of one.
    const int d12 = addDecision(db, u("Рішення сесії ради"), QStringLiteral("12"), QStringLiteral("АА 1"));
    const int d2 = addDecision(db, u("Договір оренди"), QStringLiteral("2"), QStringLiteral("АБ 2"));
    const int pct = addDecision(db, u("Наказ 50% o'Brien_x"), QStringLiteral("3"), QStringLiteral("АВ 3"));
    const int plain = addDecision(db, u("Наказ 50 x OBrien1x"), QStringLiteral("4"), QStringLiteral("АГ 4"));
    db.start();
    Dataset& dec = *db.dm().QbDecision;
    Decisions::Search s;
    // Collects the keys of the matches in search order. A search that finds nothing gives an empty
    // list, and the cursor goes back to the first match after the walk.
    const auto found = [&](int option, const QString& text) {
        QList<int> r;
        if (!s.search(option, text))
            return r;
        for (s.QbSelect->first(); !s.QbSelect->eof(); s.QbSelect->next())
            r << s.QbSelect->fieldByName("ID_Decision").AsInteger();
        s.QbSelect->first();
        return r;
    };
    using S = Decisions::Search;
    struct Case {
        int option;
        QString text;
        QList<int> ids;
    } cases[] = {
        {S::Number, QStringLiteral("2"), {d2}},
        {S::Number, QStringLiteral("1"), {d12}},
        {S::Name, u("сесії"), {d12}},
        {S::Name, u("СЕСІЇ"), {d12}},
        {S::Name, QStringLiteral("50%"), {pct}},
        {S::Name, QStringLiteral("o'Brien"), {pct}},
        {S::Name, QStringLiteral("n_x"), {pct}},
        {S::Name, QStringLiteral("Brien1"), {plain}},
        {S::Blank, u("аб"), {d2}},
        {S::Name, QStringLiteral("'; drop table Decision; --"), {}},
    };
    // The text "2" finds d2 and not d12, since a number must begin with the text. As a wildcard,
    // "n_x" would also match "n1x" in the plain name, but just pct may come back. The lower-case
    // "аб" finds the form number "АБ 2", so case is ignored here.
    for (const Case& c : cases)
        EXPECT_EQ(found(c.option, c.text), c.ids) << c.text.toStdString();
    // The last case carries a quote and a second statement. It must be searched for as ordinary
    // text, so all four decisions are still in the table.
    EXPECT_EQ(db.m.value("Select Count(*) From Decision").toInt(), 4);

    // A blank text searches nothing.
    EXPECT_FALSE(s.search(S::Name, QStringLiteral("  ")));
    // A refused search leaves no matches to step through, so the command for the next one stays
    // off.
    EXPECT_FALSE(s.canFindNext());

    // The circle through the window: the search shows match 1, F3 in the
    // list shows 2, 3, 1, 2.
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("ListDecision", [&](QDialog* d) {
        auto* list = static_cast<TListWindow*>(d);
        // Registered inside the list's script because the search window opens on top of the list
        // while that script is running.
        runner.expect("SeekDecision", [&](QDialog* seek) {
            auto* sd = static_cast<TSeekDecision*>(seek);
            // There is nothing to continue until a search has found something. The same button is
            // enabled again after sbFind.
            EXPECT_FALSE(sd->sbFindNext->isEnabled());
            sd->rbBlank->setChecked(true);
            // All four form numbers contain this letter, so the circle has four stops.
            sd->EditBlank->setText(u("А"));
            sd->sbFind->click();
            EXPECT_TRUE(sd->sbFindNext->isEnabled());
            seek->reject();
            return seek->result();
        });
        list->buttons.value(QStringLiteral("ToolButton8"))->trigger();
        // The search window is closed by now, but the list already stands on the first match,
        // which makes it the first decision visited.
        QList<int> visited{dec.fieldByName("ID_Decision").AsInteger()};
        // Three steps reach d2, pct and plain, and the fourth passes the end and returns to d12.
        // Fewer steps would not show the wrap.
        for (int i = 0; i < 4; ++i) {
            list->buttons.value(QStringLiteral("ToolButton9"))->trigger();
            visited << dec.fieldByName("ID_Decision").AsInteger();
        }
        EXPECT_EQ(visited, (QList<int>{d12, d2, pct, plain, d12}));
        d->reject();
        return d->result();
    });
    RegisterWindows::exec(QStringLiteral("ListDecision"), QStringLiteral("Select"));
    EXPECT_EQ(runner.pending(), 0);
}

// Deleting: a decision a holder refers to is refused with the count; an
// unused one is deleted after the question, and kept when it is declined.
VLM_BOTH_BACKENDS(DecisionList, DeleteRefusesAUsedDecision, DbKind kind) {
    RegisterDb db(kind);
    const int parcel = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    const int used = addDecision(db, u("Використане"), QStringLiteral("1"));
    const int unused = addDecision(db, u("Зайве"), QStringLiteral("2"));
    // This holder is the one record that refers to the decision, hence the count of 1 in the
    // refusal.
    db.build.holder(
        {.ID_Object = parcel, .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0)), .ID_Decision = used});
    db.start();
    ScriptedPrompt prompt;
    Dataset& dec = *db.dm().QbDecision;
    // DeleteCommand() works on the current row, so the test must not go on if the cursor is
    // elsewhere.
    ASSERT_TRUE(dec.locate("ID_Decision", used));
    prompt.expect(u("(1) и не может быть удалено"));
    // False covers both a refusal and a declined question. The caller gets true only when the row
    // has been deleted.
    EXPECT_FALSE(Decisions::DeleteCommand(dec));
    ASSERT_TRUE(dec.locate("ID_Decision", unused));
    prompt.expect(u("Вы уверены, что хотите удалить решение - Зайве ?"), MbCancel);
    EXPECT_FALSE(Decisions::DeleteCommand(dec));
    prompt.expect(u("удалить решение - Зайве"), MbOk);
    EXPECT_TRUE(Decisions::DeleteCommand(dec));
    EXPECT_EQ(prompt.pending(), 0);
    // One key is left, so the first two calls kept their decisions and the third removed just the
    // unused one.
    EXPECT_EQ(TestDb::runAll(db.m.conn(), "Select ID_Decision From Decision"), (QVariantList{used}));
}

// The history of the current parcel: only its own word and key, by date,
// the action's name (none for type 4), the register name, and the texts of
// the current row; a record without rows shows empty texts.
VLM_BOTH_BACKENDS(History, RowsOfTheCurrentRecordByDate, DbKind kind) {
    RegisterDb db(kind);
    const int a = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    const int b = db.addParcel(QStringLiteral("0512300456:01:001:0002"), 0);
    db.start();
    // The change records below refer to this run, so a real key is needed before they can be
    // inserted.
    const int run = db.m.dm2->RunId;
    ASSERT_GT(run, 0);
    // Writes a change record directly, with a chosen type and day, so that the test controls the
    // order. The day is a day of January 2024.
    const auto log = [&](int type, int code, const char* table, int day, const char* note) {
        db.m.run("Insert Into EventEdit (ID_EventUser, ID_TypeEvent, ID_Code, DateEdit, TableName, Note) "
                 "Values (?, ?, ?, ?, ?, ?)",
                 {run, type, code, QDateTime(QDate(2024, 1, day), QTime(10, 0)), QString::fromLatin1(table),
                  QString::fromLatin1(note)});
    };
    // The days go in as 3, 1, 2. Reading them back as first, second, third therefore shows that
    // the query sorts by date and doesn't rely on the order of insertion.
    log(2, a, "object", 3, "third");
    log(1, a, "object", 1, "first");
    log(4, a, "object", 2, "second");
    // This row and the next each share one half of the search key with the parcel's own rows: the
    // word here, the number there. Both halves must match, so neither may appear.
    log(1, b, "object", 1, "other parcel");
    log(1, a, "user", 1, "holder with the same key");
    // The caller passes just the word "object"; the record itself is the one on which the register
    // stands.
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", a));
    Windows w;
    ScriptedModalRunner runner;
    runner.expect("ListEvent", [&](QDialog* d) {
        auto* h = static_cast<TListEvent*>(d);
        EXPECT_EQ(h->Label7->text(), u("земельные участки"));
        // Five rows were written, and two belong to other records.
        EXPECT_EQ(h->DBGrid1->model()->rowCount(), 3);
        // The window opens on the earliest change, and the texts beside the grid describe that
        // row.
        EXPECT_EQ(h->lbNote->text(), QStringLiteral("first"));
        EXPECT_EQ(h->lbEvent->text(), u("создание"));
        Dataset& q = *db.m.dm2->QbEvent;
        QStringList notes, actions;
        for (q.first(); !q.eof(); q.next()) {
            notes << q.fieldByName("Note").AsString();
            actions << q.fieldByName("EventName").AsString();
        }
        EXPECT_EQ(notes, (QStringList{"first", "second", "third"}));
        // Type 4 has no name, so its row appears with an empty action. Dropping such rows would
        // lose "second" from the notes above.
        EXPECT_EQ(actions, (QStringList{u("создание"), QString(), u("изменение")}));
        d->reject();
        return d->result();
    });
    RegisterWindows::exec(QStringLiteral("ListEvent"), QStringLiteral("object"));
    // The query is closed when the window has finished, so the next opening reads the changes
    // afresh.
    EXPECT_FALSE(db.m.dm2->QbEvent->isActive());

    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", b));
    // The second parcel had one change; without it the history is empty.
    db.m.run("Delete From EventEdit Where ID_Code = ?", {b});
    runner.expect("ListEvent", [&](QDialog* d) {
        auto* h = static_cast<TListEvent*>(d);
        EXPECT_EQ(h->DBGrid1->model()->rowCount(), 0);
        // The window is the one kept from the first opening, so these labels would still show the
        // earlier texts if an empty history did not clear them.
        EXPECT_TRUE(h->lbNote->text().isEmpty());
        EXPECT_TRUE(h->lbEvent->text().isEmpty());
        d->reject();
        return d->result();
    });
    RegisterWindows::exec(QStringLiteral("ListEvent"), QStringLiteral("object"));
    EXPECT_EQ(runner.pending(), 0);
}

// The sort buttons order the decision list by their index (key, date, name)
// and keep the decision the list stood on.
VLM_BOTH_BACKENDS(DecisionList, SortButtonsFollowTheirIndexAndKeepTheRow, DbKind kind) {
    RegisterDb db(kind);
    // The day serves as the number too, so date and number give the same order.
    const auto add = [&](const char* name, int day) {
        return db.build.decision({.ID_Kuatu = QStringLiteral("0512300456"),
                                  .Name = u(name),
                                  .Dec_Date = QDateTime(QDate(2021, 3, day), QTime(0, 0)),
                                  .Dec_Num = QString::number(day)});
    };
    // The values are chosen so that the three orders differ: by day 1, 5, 9 gives b, c, a; by name
    // gives a, c, b; by key gives a, b, c.
    const int a = add("Друге", 9);
    const int b = add("Третє", 1);
    const int c = add("Перше", 5);
    db.start();
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    Dataset& dec = *db.dm().QbDecision;
    // Reads the order by walking the dataset that the list itself uses, then goes back to the
    // starting row so that the next case still begins on c.
    const auto order = [&] {
        QVariantList ids;
        const int here = dec.fieldByName("ID_Decision").AsInteger();
        for (dec.first(); !dec.eof(); dec.next())
            ids << dec.fieldByName("ID_Decision").AsInteger();
        dec.locate("ID_Decision", here);
        return ids;
    };
    runner.expect("ListDecision", [&](QDialog* d) {
        auto* l = static_cast<TListDecision*>(d);
        // c comes first in none of the three orders, so a sort that simply jumped to the top row
        // would be noticed.
        EXPECT_TRUE(dec.locate("ID_Decision", c));
        struct Case {
            QToolButton* button;
            QVariantList ids;
        } cases[] = {
            {l->sbSortNumber, {b, c, a}},
            {l->sbSortName, {a, c, b}},
            {l->sbSortCode, {a, b, c}},
        };
        for (const Case& s : cases) {
            // The kept row is checked before order() runs, because order() moves the cursor.
            s.button->click();
            EXPECT_TRUE(s.button->isChecked()) << s.button->objectName().toStdString();
            EXPECT_EQ(dec.fieldByName("ID_Decision").AsInteger(), c) << s.button->objectName().toStdString();
            EXPECT_EQ(order(), s.ids) << s.button->objectName().toStdString();
        }
        d->reject();
        return d->result();
    });
    RegisterWindows::exec(QStringLiteral("ListDecision"), QStringLiteral("Select"));
    EXPECT_EQ(runner.pending(), 0);
}

// The decision card's pickers: the territorial lists write the code and the
// names (the oblast list cancelled keeps the code); the kind of ground list
// writes its key only on "Ok"; the representative list opens only for a body
// that is found and writes the chosen employee.
VLM_BOTH_BACKENDS(DecisionCard, TerritoryKindAndRepresentativePickers, DbKind kind) {
    // The directories get one oblast, one region in it and one kind of document, just enough for
    // each picker to have a row to choose.
    RegisterDb db(kind);
    db.m.run("Insert Into Area (ID_Area, Name) Values (32, ?)", {u("Київська")});
    db.m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (32, 1, ?)", {u("Баришівський район")});
    db.m.run("Insert Into TypeDec (ID_TypeDec, Name) Values (41, ?)", {u("Рішення ради")});
    const int firm = db.build.firm({.Name_Who = u("Сільрада")});
    // Two employees are needed: choosing the second shows that the picker writes the chosen person
    // and not simply the first one.
    QList<int> people;
    for (const char* family : {"Петренко", "Коваль"}) {
        people << db.build.person({.Family = u(family)});
        db.build.employee(firm, people.last());
    }
    const int dec = addDecision(db, u("Рішення"), QStringLiteral("1"));
    db.start();
    // The directory rows went in through plain SQL, so the datasets have to read them again before
    // a list can show them.
    for (Dataset* ds : {db.m.dm2->TbArea, db.m.dm2->TbRegion, db.m.dm2->TbTypeDec})
        ds->refresh();
    Dataset& decisions = *db.dm().QbDecision;
    decisions.refresh();
    ASSERT_TRUE(decisions.locate("ID_Decision", dec));
    Windows w;
    // The territory and kind lists belong to the directory windows, which must be connected before
    // the card's buttons ask for them.
    DirectoryWindows::install();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // Prepares one list to open: a command name triggers that action, and a null closes the list
    // without a choice. The command is captured by value because the script runs after this
    // function has returned.
    const auto list = [&](const char* name, const char* command) {
        runner.expect(name, [command](QDialog* d) {
            if (command)
                child<QAction>(d, command)->trigger();
            else
                d->reject();
            return d->result();
        });
    };
    runner.expect("NewDecision", [&](QDialog* d) {
        auto* card = static_cast<TNewDecision*>(d);
        list("ListArea", nullptr);
        card->sbSelectKuatu->click();
        // Leaving the first list must keep the earlier code whole.
        EXPECT_EQ(decisions.fieldByName("ID_Kuatu").AsString(), QStringLiteral("0512300456"));
        // One click leads through two lists in turn, so both are prepared first. The second one
        // stops at the region and does not go on to a smaller territory.
        list("ListArea", "tbSelect");
        list("ListRegion", "tbStopHere");
        card->sbSelectKuatu->click();
        // The code is put together from the chosen keys: 32 for the area, 001 for region 1, then
        // zeros for the levels not chosen, which fills ten characters.
        EXPECT_EQ(decisions.fieldByName("ID_Kuatu").AsString(), QStringLiteral("3200100000"));
        EXPECT_EQ(card->lbArea->text(), u("Київська"));
        EXPECT_EQ(card->lbRegion->text(), u("Баришівський район"));

        list("ListTypeDec", nullptr);
        card->SpeedButton3->click();
        // The decision had no kind at the start, so a list closed without a choice must leave the
        // field null.
        EXPECT_TRUE(decisions.fieldByName("ID_Typeorgan").IsNull());
        runner.expect("ListTypeDec", [&](QDialog* l) {
            // The list writes the row on which its dataset stands, so the script moves there
            // before it selects.
            EXPECT_TRUE(db.m.dm2->TbTypeDec->locate("ID_TypeDec", 41));
            child<QAction>(l, "tbSelect")->trigger();
            return l->result();
        });
        card->SpeedButton3->click();
        EXPECT_EQ(decisions.fieldByName("ID_Typeorgan").AsInteger(), 41);

        card->sbSelectWorking->click(); // no body yet: no list
        // The body is set straight in the record, without its own picker. That is enough for the
        // button to open the list of employees.
        decisions.fieldByName("ID_Firm").setAsInteger(firm);
        runner.expect("ListWorking", [&](QDialog* l) {
            // Moves to the second employee, Коваль, whose name the card must show afterwards.
            EXPECT_TRUE(db.dm().TbWorking->locate("ID_People", people[1]));
            child<QAction>(l, "tbSelect")->trigger();
            return l->result();
        });
        card->sbSelectWorking->click();
        EXPECT_EQ(decisions.fieldByName("ID_People").AsInteger(), people[1]);
        EXPECT_EQ(card->EditWorking->text(), u("Коваль"));
        // The pickers have so far changed just the record being edited; this save stores it.
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewDecision"), QStringLiteral("Edit")),
              QStringLiteral("Ok"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    // All four chosen values are read back from the table, which shows that they were stored
    // together by the one save.
    EXPECT_EQ(all(db, "Select ID_Kuatu, ID_Typeorgan, ID_Firm, ID_People From Decision"),
              (QVariantList{QStringLiteral("3200100000"), 41, firm, people[1]}));
}
