// The project list and card on the user's main road: an empty database
// opens the card at once; the card's popups and toggle; marking, deleting
// and choosing in the list.
#include "geodesy/EdProject.h"
#include "geodesy/LstProject.h"
#include "geodesy/tests/GeodeticFixture.h"
#include "register/tests/WindowFixture.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// The popup's item of that text, triggered.
void pick(QDialog* d, const char* menu, const char* item) {
    // The popup is found by object name and the item by its exact visible text. A fatal assertion
    // returns only from this helper, so after a missing menu the calling dialog script still runs
    // on.
    auto* m = child<QMenu>(d, menu);
    ASSERT_TRUE(m);
    for (QAction* a : m->actions())
        if (a->text() == u(item)) {
            a->trigger();
            // Triggering an action from code does not close the popup that the button opened, so
            // it is hidden here before the script goes on to the next button.
            m->hide();
            return;
        }
    ADD_FAILURE() << "no item " << item << " in " << menu;
}
// Clean-up on every way out of the test, a failed ASSERT included. It is declared after the
// fixture and so destroyed before it, which means the windows are reset while the fixture's
// datasets still exist.
struct WindowsReset {
    ~WindowsReset() {
        GeodesyWindows::reset();
        // The callback holds a reference to a local of the test and must not stay installed once
        // the test has ended.
        TListProject::ProjectChosen() = nullptr;
    }
};
} // namespace

VLM_BOTH_BACKENDS(ProjectWindows, ListAndCardOnTheMainRoad, DbKind kind) {
    GeoProject g(kind);
    // The table is emptied by plain SQL behind the dataset's back. Without the refresh that
    // follows, the dataset could still hold rows that are gone, and the list would not count as
    // empty.
    g.m.run("Delete From Geodetic");
    g.dm3.TGeodetic->refresh();
    WindowsReset reset;
    ScriptedPrompt& prompt = g.prompt;
    ScriptedModalRunner runner;
    QString chosen;
    TListProject::ProjectChosen() = [&](const QString& name) { chosen = name; };
    const QString message = u("Прежде чем сохранить необходимо заполнить поле \"Наименование проекта\" !");

    // The empty list opens the card at once.
    runner.expect("NewProject", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Создание проекта"));
        auto* save = child<QPushButton>(d, "SpeedButton1");
        // The answer is queued before the click because the message appears, and is answered,
        // inside click() itself. The name field is still empty at this point.
        prompt.expect(message);
        save->click();
        EXPECT_TRUE(d->isVisible() || d->result() == 0) << "the card stays";
        typeInto(child<QLineEdit>(d, "DBEdit1"), u("Проект 1"));
        child<QToolButton>(d, "SpeedButton10")->click();
        pick(d, "PSelectRound", "без округления");
        EXPECT_EQ(child<QLineEdit>(d, "Bevel1")->text(), u("без округления"));
        auto* hv = child<QToolButton>(d, "SpeedButton7");
        // Three clicks in all: right-hand angles, left-hand angles, right-hand again. The card is
        // therefore saved with HV true, which the stored values confirm at the end.
        hv->click();
        EXPECT_EQ(hv->text(), u("правых по ходу углов"));
        hv->click();
        EXPECT_EQ(hv->text(), u("левых по ходу углов"));
        hv->click();
        // Both scale buttons open the same popup, so the button pressed last decides which field
        // takes the choice: SpeedButton6 fills Bevel4 (stored as MError, 1000) and SpeedButton9
        // fills Bevel7 (stored as Scale, 10000).
        child<QToolButton>(d, "SpeedButton6")->click();
        pick(d, "PSelectScale", "1000");
        child<QToolButton>(d, "SpeedButton9")->click();
        pick(d, "PSelectScale", "10000");
        EXPECT_EQ(child<QLineEdit>(d, "Bevel4")->text(), QStringLiteral("1000"));
        EXPECT_EQ(child<QLineEdit>(d, "Bevel7")->text(), QStringLiteral("10000"));
        child<QToolButton>(d, "SpeedButton3")->click();
        pick(d, "PSelectMeter", "мерным прибором (рулеткой)");
        EXPECT_EQ(child<QLineEdit>(d, "Bevel2")->text(), u("мерным прибором (рулеткой)"));
        save->click();
        return d->result();
    });
    runner.expect("ListProject", [&](QDialog* d) {
        auto* list = static_cast<TListProject*>(d);
        Dataset& ds = *g.dm3.TGeodetic;
        // A second project, "Б", sorted before the first.
        runner.expect("NewProject", [&](QDialog* card) {
            // Rounding 4 sets this project apart from the first one, which was saved without
            // rounding. It is the value the final query expects from the only row left.
            typeInto(child<QLineEdit>(card, "DBEdit1"), u("Б"));
            child<QToolButton>(card, "SpeedButton10")->click();
            pick(card, "PSelectRound", "4");
            child<QPushButton>(card, "SpeedButton1")->click();
            return card->result();
        });
        list->buttons.value(QStringLiteral("ToolButton3"))->trigger();
        // The key is read while the project still exists; after the deletion it is the only way to
        // ask for the project's stations.
        const int first =
            g.m.value("Select ID_Geodetic From Geodetic Where Name = ?", {u("Проект 1")}).toInt();
        // One station row gives the deletion something to remove; without it the later count of 0
        // would hold even if stations were left behind.
        g.m.run("Insert Into Geoproject (ID_Geodetic, Move, SortNumber, NPoint) Values (?, 1, 1, 'A')",
                {first});
        // Marks: "ю" and on to the next, cleared on a marked one.
        auto flagOf = [&](const QString& name) {
            return g.m.value("Select Flag From Geodetic Where Name = ?", {name}).toString();
        };
        ds.refresh();
        ds.first();
        // The name is read from the dataset, not assumed, so the mark is checked on whichever
        // project the list really shows first.
        const QString top = ds.fieldByName(QStringLiteral("Name")).AsString();
        list->nMark->trigger();
        EXPECT_EQ(flagOf(top), u("ю"));
        EXPECT_EQ(ds.recNo(), 2) << "moved on";
        const QString bottom = ds.fieldByName(QStringLiteral("Name")).AsString();
        // The top project is marked by now, so the same command clears its flag, and it moves on
        // just as marking does.
        ds.first();
        list->nMark->trigger();
        EXPECT_TRUE(flagOf(top).isEmpty());
        EXPECT_EQ(ds.recNo(), 2) << "moved on";
        // The cursor is on the second and last row, still unmarked: the mark is set, and with no
        // next row the record number remains 2.
        list->nMark->trigger();
        EXPECT_EQ(flagOf(bottom), u("ю"));
        EXPECT_EQ(ds.recNo(), 2) << "the last stays";
        // Editing, cancelled.
        runner.expect("NewProject", [&](QDialog* card) {
            EXPECT_EQ(card->windowTitle(), u("Изменение проекта"));
            child<QPushButton>(card, "SpeedButton2")->click();
            return card->result();
        });
        list->buttons.value(QStringLiteral("ToolButton26"))->trigger();
        // Deleting asks, then takes the stations too.
        EXPECT_TRUE(ds.locate(QStringLiteral("Name"), u("Проект 1")));
        // The same question is asked twice. Cancel must leave both projects in place; only OK
        // brings the count from 2 to 1.
        prompt.expect(u("Вы уверены, что хотите удалить проект Проект 1 ?"), MbCancel);
        list->buttons.value(QStringLiteral("ToolButton1"))->trigger();
        EXPECT_EQ(g.m.value("Select Count(*) From Geodetic").toInt(), 2);
        prompt.expect(u("Вы уверены, что хотите удалить проект Проект 1 ?"), MbOk);
        list->buttons.value(QStringLiteral("ToolButton1"))->trigger();
        EXPECT_EQ(g.m.value("Select Count(*) From Geodetic").toInt(), 1);
        EXPECT_EQ(g.m.value("Select Count(*) From Geoproject Where ID_Geodetic = ?", {first}).toInt(), 0);
        // Only "Б" is left, so choosing the current row must pass that name to ProjectChosen.
        list->buttons.value(QStringLiteral("ToolButton2"))->trigger();
        return d->result();
    });
    // The first project's settings were stored before it went.
    QVariantList stored;
    // The first project is deleted before exec returns, so its values are caught as they are
    // posted. The isEmpty test keeps the first capture and ignores later posts of the same
    // project.
    g.dm3.TGeodetic->AfterPost = [&](Dataset& ds) {
        if (ds.fieldByName(QStringLiteral("Name")).AsString() == u("Проект 1") && stored.isEmpty())
            stored = {ds.fieldByName(QStringLiteral("Round")).Value(),
                      ds.fieldByName(QStringLiteral("MError")).Value(),
                      ds.fieldByName(QStringLiteral("Scale")).Value(),
                      ds.fieldByName(QStringLiteral("HV")).AsBoolean(),
                      ds.fieldByName(QStringLiteral("Lens")).Value()};
    };
    // Everything above only sets the scene; the scripted dialogs run inside this call.
    EXPECT_EQ(GeodesyWindows::exec(QStringLiteral("ListProject"), QStringLiteral("New")),
              QStringLiteral("Ok"));
    // A dialog that never opened would skip its checks silently, so both queues must be used up.
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(chosen, u("Б"));
    EXPECT_EQ(g.m.value("Select Round From Geodetic").toInt(), 4);
    // Fatal, because the lines below index the list, and an empty one means that no post was seen.
    ASSERT_EQ(stored.size(), 5);
    EXPECT_EQ(stored[0].toInt(), 0);
    EXPECT_EQ(stored[1].toInt(), 1000);
    EXPECT_EQ(stored[2].toInt(), 10000);
    EXPECT_TRUE(stored[3].toBool());
    EXPECT_EQ(stored[4].toInt(), 2);
}

VLM_BOTH_BACKENDS(ProjectCard, RoundsAndScalesWritten, DbKind kind) {
    GeoProject g(kind);
    Dataset& ds = *g.dm3.TGeodetic;
    // Each rounding item writes its hint: "без округления" 0, "1" … "5".
    const QStringList items = ProjectCard::RoundItems();
    // Fatal, because the loop reads items up to index 5.
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0], u("без округления"));
    // The item's index equals the number it stores. Each value is posted and read back by SQL, so
    // the check sees the table and not the dataset's edit buffer.
    for (int i = 5; i >= 0; --i) {
        ProjectCard::SetRound(ds, QString::number(i));
        ds.post();
        EXPECT_EQ(g.m.value("Select Round From Geodetic").toInt(), i) << items[i].toStdString();
    }
    // The two scales and the two choices below share one post, so a setter that overwrote
    // another's field would show in the single query.
    ProjectCard::SetScale(ds, ProjectCard::ScaleOf::MError, QStringLiteral("2000"));
    ProjectCard::SetScale(ds, ProjectCard::ScaleOf::Scale, QStringLiteral("500"));
    // A disabled instrument writes nothing.
    ProjectCard::Choose(ds, QStringLiteral("Lens"), ProjectCard::LensItems()[3]);
    ProjectCard::Choose(ds, QStringLiteral("Type"), ProjectCard::TypeItems()[1]);
    ds.post();
    QSqlQuery q = g.m.run("Select MError, Scale, Lens, Type From Geodetic");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2000);
    EXPECT_EQ(q.value(1).toInt(), 500);
    EXPECT_EQ(q.value(2).toInt(), 3);
    EXPECT_EQ(q.value(3).toInt(), 1);
}
