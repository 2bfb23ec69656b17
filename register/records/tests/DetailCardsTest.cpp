// The detail cards (contours, points, adjacency, plans, rooms, soil groups,
// restrictions, privileges, right documents, pledges) on both back ends,
// windows offscreen, driven through the scripted modal runner and prompt.
#include "directories/FDirectory.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/DatasetField.h"
#include "register/DetailCommands.h"
#include "register/records/DetailCardsLogic.h"
#include "register/records/EdLimination.h"
#include "register/records/EdMortgage.h"
#include "register/records/EdPlan.h"
#include "register/records/EdRoom.h"
#include "register/records/RegisterCards.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/RegisterFixture.h"
#include "register/tests/WindowFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Scripts a person at work on modal cards: a test queues a handler for a named card, opens that
// card through RegisterWindows::exec, and the handler fills fields and clicks buttons while the
// card is up. Handlers and expected messages have to be queued before the click that needs them,
// because the windows and prompts come up inside that click. Afterwards the test compares the
// returned "Ok" or "Cancel" and the stored rows with what the handler did. The database fixture is
// built first and the window guard after it, so the windows are reset while the database still
// exists. The last two tests need no cards and call the file and colour helpers directly.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Resets the window registries when the test ends, also after a failed ASSERT. Declare it after
// the database fixture: locals die in reverse order, so the windows let go of their datasets
// before the database closes.
struct Windows {
    ~Windows() {
        RegisterWindows::reset();
        DirectoryWindows::reset();
    }
};

// The click runs synchronously, so once this returns the save or cancel has finished and its
// effects can be checked on the next line. In these cards SpeedButton1 saves and SpeedButton2
// cancels.
void click(QDialog* d, const char* button) {
    child<QPushButton>(d, button)->click();
}

// A parcel with one contour of three points, a plan contour, a soil group,
// a servitude and a restriction, the login holding rights 21 and 22.
struct DetailDb : RegisterDb {
    // Keys of the rows built in the constructor body, kept so that tests can address exactly these
    // rows in SQL or with locate.
    int parcel = 0, contour = 0, plan = 0, ground = 0, servitude = 0, limination = 0;
    explicit DetailDb(DbKind kind) : RegisterDb(kind, QList<int>{21, 22}) {
        parcel = addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
        contour = addContour(parcel, {{10, 10}, {10, 20}, {20, 20}});
        plan = build.plan({.ID_Object = parcel, .Name = u("Сад"), .Number = 1});
        ground = build.soil({.ID_Object = parcel, .Name = u("Чорнозем"), .Number = 1});
        servitude = build.servitude({.ID_Object = parcel});
        // Term type 1 with an end date gives the restriction test a card that starts with the end
        // date showing.
        limination = build.restriction({.ID_Object = parcel,
                                        .ID_TypeLim = 1,
                                        .ID_TypeTermin = 1,
                                        .DateFirst = QDateTime(QDate(2020, 1, 1), QTime()),
                                        .DateLast = QDateTime(QDate(2030, 1, 1), QTime())});
        // Comes last, after the parcel and its dependent rows have been inserted.
        startOn(parcel);
    }
};

// The server refuses to delete (or insert) the rows the condition names,
// as a rule of another workstation's database might.
void refuse(RegisterDb& db, const char* table, const char* op, const QString& when) {
    QSqlQuery q(db.m.conn().database());
    const QString t = QString::fromLatin1(table), o = QString::fromLatin1(op);
    const QString name = QStringLiteral("refuse_") + t + QLatin1Char('_') + o;
    bool ok;
    // PostgreSQL needs a trigger function and parentheses around the WHEN condition. CREATE OR
    // REPLACE lets several triggers share the one function.
    if (db.m.isPg()) {
        ok =
            q.exec(
                QStringLiteral("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN RAISE EXCEPTION 'refused'; END $$")) &&
            q.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW WHEN (%4) EXECUTE FUNCTION "
                                  "refuse_row()")
                       .arg(name, o, t.toLower(), when));
    } else {
        // SQLite keeps the body inside the trigger; RAISE(ABORT) fails the statement and undoes
        // its changes.
        ok = q.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW WHEN %4 BEGIN SELECT "
                                   "RAISE(ABORT, 'refused'); END")
                        .arg(name, o, t, when));
    }
    ASSERT_TRUE(ok) << q.lastError().text().toStdString();
}
} // namespace

// Every point card: a zero X refuses Save with its message (the Latin "c"
// on the boundary-point card), X 0.001 and Y -5 are stored; the series
// cards stay open on the next point until Cancel, the others close "Ok". Each
// card is its own class with its owner shown above the fields.
VLM_BOTH_BACKENDS(DetailCards, PointsOnEveryPointCard, DbKind kind) {
    DetailDb db(kind);
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    struct Case {
        const char* card;
        const char* table;
        const char* owner;
        // True when a successful save leaves the card open on a fresh point, so the handler has to
        // cancel it and exec reports "Cancel" although a point was stored.
        bool series;
    } cases[] = {
        {"NewPoints", "Point", "ID_Polygon", true},
        {"NewPlanPoint", "LandPoint", "ID_Land", true},
        {"NewAgroPoint", "GroundPoint", "ID_Ground", true},
        {"NewServPoint", "ServPoint", "ID_Servitut", false},
        {"NewLimPoint", "LimPoint", "ID_Limination", false},
    };
    for (const Case& c : cases) {
        const QString card = QString::fromLatin1(c.card);
        const QString table = QString::fromLatin1(c.table);
        // Counted beforehand because the fixture's contour already has points; the check is for
        // growth by one, not for a fixed total.
        const int before = db.m.value(QStringLiteral("Select Count(*) From ") + table).toInt();
        // The card name and case are captured by value, the rest by reference; the handler runs
        // inside the exec call below, while those locals are alive.
        runner.expect(c.card, [&, c, card](QDialog* d) {
            // Its own class, and above the fields the contour it belongs to or the parcel.
            EXPECT_EQ(QString::fromLatin1(d->metaObject()->className()), QStringLiteral("T") + card);
            // True for NewPlanPoint and NewAgroPoint, which show ParentName; NewPoints,
            // NewServPoint and NewLimPoint show PanelAddress instead.
            const bool contour = c.series && card != QLatin1String("NewPoints");
            EXPECT_TRUE(d->findChild<QLineEdit*>(contour ? QStringLiteral("ParentName")
                                                         : QStringLiteral("PanelAddress")))
                << c.card;
            retype(child<QLineEdit>(d, "X"), QStringLiteral("0"));
            // Y is typed once, before the refused save, so finding -5 in the stored row also shows
            // that the refusal kept the entered values.
            typeInto(child<QLineEdit>(d, "Y"), QStringLiteral("-5"));
            prompt.expect(Cards::card(card)->message);
            click(d, "SpeedButton1");
            retype(child<QLineEdit>(d, "X"), QStringLiteral("0.001"));
            click(d, "SpeedButton1");
            if (c.series) {
                // Back in "New" mode after the save: the card is now on the next, still empty
                // point, which the cancel below discards.
                EXPECT_EQ(static_cast<TCardWindow*>(d)->Hint(), QStringLiteral("New"));
                click(d, "SpeedButton2");
            }
            return d->result();
        });
        EXPECT_EQ(RegisterWindows::exec(card, QStringLiteral("New")),
                  c.series ? QStringLiteral("Cancel") : QStringLiteral("Ok"))
            << c.card;
        // Exactly one more row: neither the refused zero nor the cancelled next point left
        // anything behind.
        EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From ") + table).toInt(), before + 1) << c.card;
        // A narrow range instead of equality, since 0.001 has no exact binary form and the back
        // ends may hold it at different precision.
        const QVariantList y =
            TestDb::runAll(db.m.conn(), QStringLiteral("Select Y From ") + table +
                                            QStringLiteral(" Where X > 0.0009 And X < 0.0011"));
        ASSERT_EQ(y.size(), 1) << c.card;
        EXPECT_DOUBLE_EQ(y[0].toDouble(), -5) << c.card;
    }
    // The letter between the spaces is Latin; the Cyrillic one looks the same but would not match.
    EXPECT_TRUE(Cards::card(QStringLiteral("NewPoints"))->message.contains(QStringLiteral("поля c ")));
    // Zero pending means each queued card was really opened; a handler that did not run would
    // otherwise skip its checks silently.
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// A contour saved with Number 7 takes the parcel's largest plus one.
VLM_BOTH_BACKENDS(DetailCards, ContourNumberedByTheParcel, DbKind kind) {
    DetailDb db(kind);
    // With 4 as the largest number the new contour must get 5. A maximum of 7 would mean the typed
    // number was stored, and 4 that no higher-numbered row was added.
    db.m.run("Update Polygon Set Number = 4 Where ID_Polygon = ?", {db.contour});
    // The update went straight to the database, so the open dataset has to be read again before
    // the card uses it.
    db.dm().QbObject->refresh();
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("NewPolygon", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Создание новой координаты участка"));
        typeInto(child<QLineEdit>(d, "Number"), QStringLiteral("7"));
        click(d, "SpeedButton1");
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewPolygon"), QStringLiteral("New")),
              QStringLiteral("Ok"));
    EXPECT_EQ(db.m.value("Select Max(Number) From Polygon Where ID_Object = ?", {db.parcel}).toInt(), 5);
    EXPECT_EQ(runner.pending(), 0);
}

// Rooms: a typed kind joins the directory once and other letter case reuses
// it; Area 0 is refused; a room added to a new plan contour stays with the
// contour when the contour card is cancelled.
VLM_BOTH_BACKENDS(DetailCards, RoomKindsAndRoomsOfANewContour, DbKind kind) {
    DetailDb db(kind);
    db.m.run("Delete From TypeRoom");
    // A single known kind with key 3 makes the next key predictable: 4.
    db.m.run("Insert Into TypeRoom (ID_TypeRoom, Name) Values (3, ?)", {u("Комора")});
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    const QString message = Cards::card(QStringLiteral("NewRoom"))->message;
    runner.expect("NewRoom", [&](QDialog* d) {
        auto* room = static_cast<TNewRoom*>(d);
        // Sets the text without choosing a list item, as when a user types a kind that is not in
        // the directory.
        room->ComboBox1->setEditText(u("Кухня"));
        prompt.expect(message);
        click(d, "SpeedButton1"); // Area 0
        typeInto(child<QLineEdit>(d, "Area"), QStringLiteral("12"));
        click(d, "SpeedButton1");
        // The new kind is offered in the open card at once, without reopening it.
        EXPECT_TRUE(room->ComboBox1->findText(u("Кухня")) >= 0);
        // Cyrillic letters matter here: SQLite's built-in case-insensitive comparison covers ASCII
        // alone, so it would take this for a different name.
        room->ComboBox1->setEditText(u("КУХНЯ"));
        typeInto(child<QLineEdit>(d, "Area"), QStringLiteral("5"));
        click(d, "SpeedButton1");
        room->ComboBox1->setEditText(u("комора"));
        typeInto(child<QLineEdit>(d, "Area"), QStringLiteral("3"));
        click(d, "SpeedButton1");
        click(d, "SpeedButton2");
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewRoom"), QStringLiteral("New")),
              QStringLiteral("Cancel"));
    EXPECT_EQ(TestDb::runAll(db.m.conn(), "Select Name From TypeRoom Order By ID_TypeRoom"),
              (QVariantList{u("Комора"), u("Кухня")}));
    EXPECT_EQ(db.count("Select Max(ID_TypeRoom) From TypeRoom"), 4);
    // By area the rooms are 3, 5 and 12, entered as "комора", "КУХНЯ" and "Кухня", which gives
    // kinds 3, 4, 4.
    EXPECT_EQ(TestDb::runAll(db.m.conn(), "Select ID_Type From Floor Where ID_Polygon = ? Order By Area",
                             {db.plan}),
              (QVariantList{3, 4, 4}));

    runner.expect("NewPlan", [&](QDialog* d) {
        auto* plan = static_cast<TNewPlan*>(d);
        typeInto(child<QLineEdit>(d, "Name"), u("Будинок"));
        // Queued from inside the contour card's handler, because the room card opens on top of it
        // during the trigger call below.
        runner.expect("NewRoom", [&](QDialog* r) {
            static_cast<TNewRoom*>(r)->ComboBox1->setEditText(u("Кухня"));
            typeInto(child<QLineEdit>(r, "Area"), QStringLiteral("20"));
            click(r, "SpeedButton1");
            click(r, "SpeedButton2");
            return r->result();
        });
        plan->findChild<QAction*>(QStringLiteral("MenuItem7"))->trigger();
        // Cancels the contour card after the room was saved; the room refers to the contour's key,
        // so the contour row has to outlive this cancel.
        click(d, "SpeedButton2");
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewPlan"), QStringLiteral("New")),
              QStringLiteral("Cancel"));
    // The key is assigned during the save, so the row is looked up by name; a missing row converts
    // to 0 and stops the test at the next line.
    const int house = db.m.value("Select ID_Land From Land Where Name = ?", {u("Будинок")}).toInt();
    ASSERT_GT(house, 0);
    EXPECT_EQ(db.count("Select Count(*) From Floor Where ID_Polygon = ? And Area = 20", {house}), 1);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// Restriction: the end date shows only for "временный"; switching back
// hides it and keeps the stored date; a decision fills the start date only
// when it is empty.
VLM_BOTH_BACKENDS(DetailCards, RestrictionTermAndDecision, DbKind kind) {
    DetailDb db(kind);
    // Dated 2019, unlike the restriction's 2020 start, so it is visible whether the decision
    // overwrote the date.
    const int decision = db.build.decision({.ID_Kuatu = QStringLiteral("0512300456"),
                                            .Name = u("Рішення"),
                                            .Dec_Date = QDateTime(QDate(2019, 5, 6), QTime()),
                                            .Dec_Num = QStringLiteral("7")});
    db.dm().QbDecision->refresh();
    db.dm().TbLimination->refresh();
    // The card is opened with "Edit" and works on the dataset's current row, so the restriction
    // has to be selected first.
    ASSERT_TRUE(db.dm().TbLimination->locate("ID_Limination", db.limination));
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // The dataset behind the card; reading its fields shows the pending edit before anything is
    // saved.
    Dataset& lim = *db.dm().TbLimination;
    // Queues one visit to the decision list, so it must be called before each click on the list
    // button. The handler moves the dataset to the decision and then triggers the list's choose
    // action.
    const auto chooseDecision = [&] {
        runner.expect("ListDecision", [&](QDialog* l) {
            EXPECT_TRUE(db.dm().QbDecision->locate("ID_Decision", decision));
            static_cast<TListWindow*>(l)->buttons.value(QStringLiteral("ToolButton2"))->trigger();
            return l->result();
        });
    };
    runner.expect("NewLimination", [&](QDialog* d) {
        auto* card = static_cast<TNewLimination*>(d);
        EXPECT_FALSE(card->DateLastEdit->isHidden());
        // isHidden reports the field's own state, whether or not the window around it is on
        // screen. Term 0 hides the end date and term 1 shows it.
        card->radios.value(QStringLiteral("ID_TypeTermin"))->button(0)->click();
        EXPECT_TRUE(card->DateLastEdit->isHidden());
        // Hiding is a matter of display: the 2030 date stays in the record.
        EXPECT_EQ(lim.fieldByName("DateLast").AsDateTime().date(), QDate(2030, 1, 1));
        card->radios.value(QStringLiteral("ID_TypeTermin"))->button(1)->click();
        EXPECT_FALSE(card->DateLastEdit->isHidden());
        chooseDecision();
        card->sbListDecisuion->click();
        EXPECT_EQ(lim.fieldByName("ID_Decision").AsInteger(), decision);
        // The start date was already filled, so choosing the decision leaves 2020 in place.
        EXPECT_EQ(lim.fieldByName("DateFirst").AsDateTime().date(), QDate(2020, 1, 1));
        EXPECT_EQ(card->EditDecision->text(), u("Рішення № 7 від 06.05.2019"));
        // A null start date is the one case where the decision's own date, 6 May 2019, is copied
        // in.
        lim.fieldByName("DateFirst").setValue(QVariant());
        chooseDecision();
        card->sbListDecisuion->click();
        EXPECT_EQ(lim.fieldByName("DateFirst").AsDateTime().date(), QDate(2019, 5, 6));
        card->radios.value(QStringLiteral("ID_TypeTermin"))->button(0)->click();
        click(d, "SpeedButton1");
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewLimination"), QStringLiteral("Edit")),
              QStringLiteral("Ok"));
    // count() returns the selected value here, so 0 is the term code chosen just before saving.
    EXPECT_EQ(db.count("Select ID_TypeTermin From Limination Where ID_Limination = ?", {db.limination}), 0);
    EXPECT_EQ(db.count("Select ID_Decision From Limination Where ID_Limination = ?", {db.limination}),
              decision);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// Pledge: six known digits fill the bank's name, five leave it; a new MFO
// adds its bank once with the pledge, a second pledge with another name
// keeps the first; a pledge the server refuses adds no bank either.
VLM_BOTH_BACKENDS(DetailCards, PledgeBanks, DbKind kind) {
    DetailDb db(kind);
    db.m.run("Insert Into Bank (ID_Bank, Name) Values (300001, ?)", {u("Перший банк")});
    // Reopened so that the dataset includes the bank inserted directly by SQL.
    db.dm().QbBank->close();
    db.dm().QbBank->open();
    Windows w;
    ScriptedPrompt prompt;
    // Messages are answered with Ok and not listed one by one, which is why this test checks no
    // pending prompts.
    prompt.answerAll(MbOk);
    ScriptedModalRunner runner;
    // Opens one pledge card, runs the digit checks, enters the given bank and returns the card's
    // result. Pass false for stored when the server will refuse the row: the card then stays open
    // and has to be cancelled, or the modal call would not end.
    const auto pledge = [&](const char* mfo, const char* name, bool stored) {
        runner.expect("NewMortgage", [&, mfo, name, stored](QDialog* d) {
            auto* card = static_cast<TNewMortgage*>(d);
            retype(card->DBEdit1, QStringLiteral("300001"));
            EXPECT_EQ(card->EditBank->text(), u("Перший банк"));
            retype(card->DBEdit1, QStringLiteral("30000"));
            EXPECT_EQ(card->EditBank->text(), u("Перший банк"));
            retype(card->DBEdit1, QString::fromLatin1(mfo));
            // Set after the number, because typing a known number fills this field and would
            // replace the name. That happens on the third pledge, when 300002 already exists.
            card->EditBank->setText(u(name));
            typeInto(child<QLineEdit>(d, "Reg_Number"), QStringLiteral("R1"));
            click(d, "SpeedButton1");
            if (!stored) {
                // The refused row is still being inserted, so the user could correct it and save
                // again.
                EXPECT_EQ(db.dm().TbMortgage->state(), Dataset::State::Insert);
                click(d, "SpeedButton2");
            }
            return d->result();
        });
        return RegisterWindows::exec(QStringLiteral("NewMortgage"), QStringLiteral("New"));
    };
    // The trigger blocks the pledge and not the bank, so an absent bank below shows that the two
    // are stored together or not at all.
    refuse(db, "Mortgage", "INSERT", QStringLiteral("NEW.ID_Bank = 300002"));
    EXPECT_EQ(pledge("300002", "Новий банк", false), QStringLiteral("Cancel"));
    EXPECT_EQ(db.count("Select Count(*) From Bank Where ID_Bank = 300002"), 0);
    EXPECT_EQ(db.count("Select Count(*) From Mortgage"), 0);
    // PostgreSQL wants the table named in DROP TRIGGER, SQLite does not. The unquoted mixed-case
    // name works because PostgreSQL folds it to lower case both here and at creation.
    QSqlQuery(db.m.conn().database())
        .exec(db.m.isPg() ? QStringLiteral("DROP TRIGGER refuse_Mortgage_INSERT ON mortgage")
                          : QStringLiteral("DROP TRIGGER refuse_Mortgage_INSERT"));
    EXPECT_EQ(pledge("300002", "Новий банк", true), QStringLiteral("Ok"));
    EXPECT_EQ(pledge("300002", "Інша назва", true), QStringLiteral("Ok"));
    EXPECT_EQ(TestDb::runAll(db.m.conn(), "Select Name From Bank Where ID_Bank = 300002"),
              (QVariantList{u("Новий банк")}));
    EXPECT_EQ(db.count("Select Count(*) From Mortgage Where ID_Bank = 300002"), 2);
    EXPECT_EQ(runner.pending(), 0);
}

// The attached file: no dot, nothing; an existing file reaches the opener
// as that one path, whatever it holds; a missing path or a folder gives
// the message; an executable script and a desktop entry never reach it;
// an opener that fails, its own message.
TEST(DetailCardFiles, OnlyExistingFilesReachTheOpener) {
    QTemporaryDir dir;
    // The space and semicolon would split this name in a shell command; the opener must receive it
    // whole.
    const QString odd = dir.filePath(QStringLiteral("a;touch x.pdf"));
    // Opening for writing creates the empty file, and the temporary closes it at the end of the
    // statement.
    QFile(odd).open(QIODevice::WriteOnly);
    // The dot in the folder's name gets it past the check for a dot, so it reaches the check that
    // the path is a file.
    QDir(dir.path()).mkdir(QStringLiteral("folder.d"));
    const QString script = dir.filePath(QStringLiteral("run.sh"));
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\ntouch pwned\n");
        // The owner's execute permission marks this file as a program.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // The capital D checks that the suffix is matched regardless of case; this file has no execute
    // permission set by the test.
    const QString entry = dir.filePath(QStringLiteral("viewer.Desktop"));
    QFile(entry).open(QIODevice::WriteOnly);
    QStringList opened;
    bool opens = true;
    DetailCards::SetFileOpener([&](const QString& p) {
        opened << p;
        return opens;
    });
    ScriptedPrompt prompt;
    struct Case {
        QString path;
        bool opens;
        // Null means no message is expected; otherwise the path is appended to this text.
        const char* message;
        bool result;
    } cases[] = {
        {dir.filePath(QStringLiteral("nodot")), true, nullptr, false},
        {odd, true, nullptr, true},
        {dir.filePath(QStringLiteral("missing.pdf")), true, "Не найден файл документа - ", false},
        {dir.filePath(QStringLiteral("folder.d")), true, "Не найден файл документа - ", false},
        {odd, false, "Не удалось открыть файл документа - ", false},
        {script, true, "Не удалось открыть файл документа - ", false},
        {entry, true, "Не удалось открыть файл документа - ", false},
    };
    for (const Case& c : cases) {
        opened.clear();
        opens = c.opens;
        if (c.message)
            prompt.expect(u(c.message) + c.path);
        EXPECT_EQ(DetailCards::OpenAttached(c.path), c.result) << c.path.toStdString();
        const bool refused = c.path == script || c.path == entry;
        // A path is recorded when opening succeeds, or when the opener itself returns false, as in
        // the second case for the odd name. For a missing file, a folder or a refused type the
        // list stays empty.
        EXPECT_EQ(opened,
                  !refused && (c.result || (c.message && !c.opens)) ? QStringList{c.path} : QStringList())
            << c.path.toStdString();
    }
    EXPECT_EQ(prompt.pending(), 0);
    // An empty function takes away the opener that captured this test's locals, so later calls
    // cannot reach them.
    DetailCards::SetFileOpener({});
}

TEST(DetailCardSwatches, ZeroGivesTheFallback) {
    // Zero counts as no colour set and not as black, which is why white comes back.
    EXPECT_EQ(DetailCards::SwatchColour(QStringLiteral("0"), Qt::white), QColor(Qt::white));
    EXPECT_EQ(DetailCards::SwatchColour(QString(), Qt::black), QColor(Qt::black));
    // Red sits in the lowest byte: 255 is 0x0000FF, giving full red with no green or blue.
    EXPECT_EQ(DetailCards::SwatchColour(QStringLiteral("255"), Qt::white), QColor(255, 0, 0));
    // The reverse direction: 1 + 2 * 256 + 3 * 65536 = 197121, which is 0x030201.
    EXPECT_EQ(DetailCards::StoredColour(QColor(1, 2, 3)), 0x030201);
}
