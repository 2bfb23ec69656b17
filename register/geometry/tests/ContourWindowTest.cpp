// The register window's contour details as the user reaches them: a new
// adjacency row's card proposes the letter after the parcel's largest, and
// deleting the last contour leaves the one tab "Полигон 1".
#include "forms/CardKitUi.h"
#include "register/main/FMain.h"
#include "register/records/EdVector.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/MainWindowFixture.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/Typing.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct Window : ActiveMainWindow {
    ~Window() { RegisterWindows::reset(); }
    void enter(const char* grid) {
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(main->Grid(QString::fromLatin1(grid)), &in);
    }
    QStringList tabs() const {
        QStringList r;
        for (int i = 0; i < main->TabControlPolygon->count(); ++i)
            r << main->TabControlPolygon->tabText(i);
        return r;
    }
};

// A parcel with two contours of three points, the login holding rights 21 and 22.
struct ContourDb : RegisterDb {
    int parcel = 0;
    QList<int> contours;
    explicit ContourDb(const std::function<void(Modules&)>& prepare = {}, DbKind kind = DbKind::SQLite)
        : RegisterDb(kind, QList<int>{21, 22}, prepare) {
        parcel = addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
        contours << build.contour({.ID_Object = parcel, .Number = 1, .Area = 50},
                                  {{10, 10}, {10, 20}, {20, 20}})
                 << build.contour({.ID_Object = parcel, .Number = 1, .Area = 70},
                                  {{30, 30}, {30, 40}, {40, 40}});
    }
    void go() { startOn(parcel); }
    int point(int contour, int sort) {
        return m.value("Select ID_Point From Point Where ID_Polygon = ? And SortNumber = ?", {contour, sort})
            .toInt();
    }
};
} // namespace

// The letter after the largest one on the parcel (on another contour too),
// in the letter directory's order; "А" when the largest lies beyond the
// directory's letters. The card stores what it proposed.
TEST(GuiContourDetails, NewAdjacencyTakesTheNextLetter) {
    const struct {
        const char* used;
        const char* expected;
    } cases[] = {{"Б", "В"}, {"Я", "А"}};
    for (const auto& c : cases) {
        ContourDb db;
        db.m.run("Delete From TypeLitera");
        for (const char* l : {"А", "Б", "В"})
            db.m.run("Insert Into TypeLitera (Litera) Values (?)", {u(l)});
        db.build.neighbour(
            {.ID_Point = db.point(db.contours[1], 2), .Litera = u(c.used), .Opismej = u("Землі")});
        db.go();
        Window w;
        ScriptedPrompt prompt;
        ScriptedModalRunner runner;
        ASSERT_TRUE(db.dm().TbPolygon->locate(QStringLiteral("ID_Polygon"), db.contours[0]));
        w.enter("DBGridVector");
        runner.expect("NewVector", [&](QDialog* d) {
            auto* card = static_cast<TNewVector*>(d);
            EXPECT_EQ(card->Hint(), QStringLiteral("New"));
            EXPECT_EQ(card->DBComboBoxLitera->currentText(), u(c.expected)) << c.used;
            typeInto(card->DBComboBoxOpismej->lineEdit(), u("Землі"));
            d->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
            return d->result();
        });
        w.main->Item(QStringLiteral("nVectorNew"))->trigger();
        EXPECT_EQ(runner.pending(), 0);
        EXPECT_EQ(db.m.value("Select Litera From Vector Where ID_Point = ?", {db.point(db.contours[0], 1)})
                      .toString(),
                  u(c.expected))
            << c.used;
    }
}

// On a new register, whose letter directory the program fills, neighbours
// typed one after another on the card are proposed the letters in order, and
// each corner takes its neighbour's letter, shown in the points' grid.
TEST(GuiContourDetails, NewRegisterHandsOutLettersInOrder) {
    ContourDb db(Modules::withClassifiers);
    db.go();
    Window w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    ASSERT_TRUE(db.dm().TbPolygon->locate(QStringLiteral("ID_Polygon"), db.contours[0]));
    const char* const proposed[] = {"А", "Б"};
    for (int corner = 1; corner <= 2; ++corner) {
        SCOPED_TRACE(corner);
        const int point = db.point(db.contours[0], corner);
        ASSERT_TRUE(db.dm().TbPoint->locate(QStringLiteral("ID_Point"), point));
        w.enter("DBGridVector");
        runner.expect("NewVector", [&](QDialog* d) {
            auto* card = static_cast<TNewVector*>(d);
            EXPECT_EQ(card->DBComboBoxLitera->currentText(), u(proposed[corner - 1]));
            typeInto(card->DBComboBoxOpismej->lineEdit(), u("Землі запасу"));
            d->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
            return d->result();
        });
        w.main->Item(QStringLiteral("nVectorNew"))->trigger();
        EXPECT_EQ(runner.pending(), 0);
        EXPECT_EQ(db.m.value("Select Litera From Point Where ID_Point = ?", {point}).toString(),
                  u(proposed[corner - 1]));
        EXPECT_EQ(db.dm().TbPoint->fieldByName(QStringLiteral("Litera")).AsString(), u(proposed[corner - 1]));
    }
    EXPECT_EQ(prompt.pending(), 0);
}

// A corner whose neighbours' letters the recalculation joined ("БД") keeps
// them when another neighbour is typed on the card; the new neighbour keeps
// the letter the card proposed.
VLM_BOTH_BACKENDS(GuiContourDetails, JoinedLettersStayWithANewNeighbour, DbKind kind) {
    ContourDb db(Modules::withClassifiers, kind);
    db.go();
    Window w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    w.openTab(u("Координаты"));
    ASSERT_TRUE(db.dm().TbPolygon->locate(QStringLiteral("ID_Polygon"), db.contours[0]));
    const int corner = db.point(db.contours[0], 2);
    const auto stored = [&] {
        return db.m.value("Select Litera From Point Where ID_Point = ?", {corner}).toString();
    };
    // A neighbour of the corner typed on the card, with the letter typed or,
    // without one, the letter proposed.
    const auto neighbour = [&](const char* letter, const char* proposed) {
        ASSERT_TRUE(db.dm().TbPoint->locate(QStringLiteral("ID_Point"), corner));
        w.enter("DBGridVector");
        runner.expect("NewVector", [&, letter, proposed](QDialog* d) {
            auto* card = static_cast<TNewVector*>(d);
            if (proposed) {
                EXPECT_EQ(card->DBComboBoxLitera->currentText(), u(proposed));
            }
            if (letter)
                retype(card->DBComboBoxLitera->lineEdit(), u(letter));
            typeInto(card->DBComboBoxOpismej->lineEdit(), u("Землі запасу"));
            d->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
            return d->result();
        });
        w.main->Item(QStringLiteral("nVectorNew"))->trigger();
        EXPECT_EQ(runner.pending(), 0);
    };
    neighbour("Б", nullptr);
    neighbour("Д", nullptr);
    EXPECT_EQ(stored(), u("Б"));
    w.main->Item(QStringLiteral("ToolButton11"))->trigger();
    ASSERT_EQ(stored(), u("БД"));

    neighbour(nullptr, "Е");
    EXPECT_EQ(
        db.m.value("Select Count(*) From Vector Where ID_Point = ? And Litera = ?", {corner, u("Е")}).toInt(),
        1);
    EXPECT_EQ(stored(), u("БД"));
    ASSERT_TRUE(db.dm().TbPoint->locate(QStringLiteral("ID_Point"), corner));
    EXPECT_EQ(db.dm().TbPoint->fieldByName(QStringLiteral("Litera")).AsString(), u("БД"));

    // Neighbour Д re-lettered Ж on the card: the corner joins its letters
    // again as the recalculation does, and the recalculation keeps them.
    ASSERT_TRUE(db.dm().TbPoint->locate(QStringLiteral("ID_Point"), corner));
    ASSERT_TRUE(db.dm().TbVector->locate(QStringLiteral("Litera"), u("Д")));
    w.enter("DBGridVector");
    runner.expect("NewVector", [&](QDialog* d) {
        auto* card = static_cast<TNewVector*>(d);
        EXPECT_EQ(card->DBComboBoxLitera->currentText(), u("Д"));
        retype(card->DBComboBoxLitera->lineEdit(), u("Ж"));
        d->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
        return d->result();
    });
    w.main->Item(QStringLiteral("nVectorEdit"))->trigger();
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(stored(), u("БЖЕ"));
    ASSERT_TRUE(db.dm().TbPoint->locate(QStringLiteral("ID_Point"), corner));
    EXPECT_EQ(db.dm().TbPoint->fieldByName(QStringLiteral("Litera")).AsString(), u("БЖЕ"));
    w.main->Item(QStringLiteral("ToolButton11"))->trigger();
    EXPECT_EQ(stored(), u("БЖЕ"));
    EXPECT_EQ(prompt.pending(), 0);
}

// Contours deleted from the contour tabs' pop-up: one tab per remaining
// contour, and after the last one the single tab "Полигон 1".
TEST(GuiContourDetails, LastContourDeletedLeavesPolygonOne) {
    ContourDb db;
    db.go();
    Window w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    w.openTab(u("Координаты"));
    w.main->RefreshParcelPanels();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.tabs(), QStringList({"50,00", "70,00"}));
    QAction* del = w.main->Item(QStringLiteral("nPolygonDel"));
    ASSERT_TRUE(del);
    prompt.expect(u("Вы уверены, что хотите удалить полигон площадью "));
    del->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.tabs().size(), 1);
    EXPECT_NE(w.tabs().value(0), u("Полигон 1"));
    prompt.expect(u("Вы уверены, что хотите удалить полигон площадью "));
    del->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.tabs(), QStringList{u("Полигон 1")});
    EXPECT_EQ(db.m.value("Select Count(*) From Polygon Where ID_Object = ?", {db.parcel}).toInt(), 0);
    EXPECT_EQ(db.m.value("Select Count(*) From Point").toInt(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}
