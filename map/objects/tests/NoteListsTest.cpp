// The lists of annotations and of land used by others, and the card of
// land used by others, offscreen on both back ends.
#include "map/objects/NoteLists.h"
#include "directories/FDirectory.h"
#include "drawing/DrawingLinks.h"
#include "map/MapWindowsUi.h"
#include "map/objects/EdNote.h"
#include "map/objects/EdOther.h"
#include "map/objects/LstNote.h"
#include "map/symbols/LstTypePoint.h"
#include "platform/VlmError.h"
#include "platform/dataset/DatasetField.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// Typed as a user types, so that the card takes it.
void type(QLineEdit* e, const QString& text) {
    e->setText(text);
    // setText emits textChanged but not textEdited, so the signal is sent by hand.
    emit e->textEdited(text);
}
struct Installed {
    Installed() { MapWindows::install(); }
    ~Installed() {
        MapWindows::reset();
        DirectoryWindows::reset();
    }
};

// Three annotations "A", "B" and "C" and one point type. The annotations are written before the
// parcel is started, so the datasets opened after it already have them.
struct ListsDb : RegisterDb {
    int parcel = 0;
    QList<int> notes;
    explicit ListsDb(DbKind kind) : RegisterDb(kind) {
        parcel = addParcel(QStringLiteral("1"), 0);
        for (const char* n : {"A", "B", "C"})
            notes << build.note(parcel, 0, 0, QString::fromLatin1(n), {});
        // A known start, so that a row left alone reads as "0".
        m.run("Update Note Set Rotate = 0");
        m.run("Insert Into TypePoint (ID_TypePoint, Name) Values (5, ?)", {u("Колодязь")});
        // The type was inserted by SQL behind the dataset, which has to be read again to have it.
        m.dm2->TbTypePoint->refresh();
        startOn(parcel);
        if (!dm().TbNote->isActive())
            dm().TbNote->open();
        if (!dm().TbOther->isActive())
            dm().TbOther->open();
    }
    // Reads the stored angles in the order A, B, C, whatever the dataset's own order or current
    // row.
    QStringList rotations() const {
        QStringList r;
        for (int k : notes)
            r << m.value("Select Rotate From Note Where ID_Note = ?", {k}).toString();
        return r;
    }
};
} // namespace

// "Угол, гад" for the selected rows: all of them or none.
VLM_BOTH_BACKENDS(NoteLists, RotationOfSelected, DbKind kind) {
    ListsDb db(kind);
    Dataset& notes = *db.dm().TbNote;
    const QVariantList two = {db.notes[0], db.notes[2]};
    // An empty selection turns nothing; it does not stand for all rows.
    NoteLists::RotateSelected(notes, {}, u("45,6"), db.m.conn());
    EXPECT_EQ(db.rotations(), (QStringList{"0", "0", "0"}));
    // The angle is typed with a decimal comma and stored whole: 45.6 becomes 46, and the row
    // between the two keeps its 0.
    NoteLists::RotateSelected(notes, two, u("45,6"), db.m.conn());
    EXPECT_EQ(db.rotations(), (QStringList{"46", "0", "46"}));
    // Half to even.
    NoteLists::RotateSelected(notes, two, u("44,5"), db.m.conn());
    // 44.5 lies halfway between 44 and 45 and goes to the even 44; rounding halves up would have
    // given 45.
    EXPECT_EQ(db.rotations(), (QStringList{"44", "0", "44"}));
    // The server refuses the third row: the first keeps its angle too.
    {
        QSqlQuery q(db.m.conn().database());
        const QString key = QString::number(db.notes[2]);
        // The rule concerns the third row only and angles from 90 up. Its present 44 satisfies it,
        // which matters on PostgreSQL, where adding a constraint also checks the rows already
        // there.
        ASSERT_TRUE(q.exec(db.m.isPg()
                               ? "Alter Table note Add Constraint no_turn Check (rotate < 90 Or id_note <> " +
                                     key + ")"
                               : "Create Trigger no_turn Before Update On Note When New.Rotate >= 90 And "
                                 "New.ID_Note = " +
                                     key + " Begin Select Raise(Abort, 'refused'); End"))
            << q.lastError().text().toStdString();
    }
    // The first row alone would take 90, so finding 44 in it afterwards shows that the two updates
    // were undone together.
    EXPECT_THROW(NoteLists::RotateSelected(notes, two, u("90"), db.m.conn()), VlmError);
    EXPECT_EQ(db.rotations(), (QStringList{"44", "0", "44"}));
    // The failure must not leave the dataset in an edit that the list opened next would run into.
    EXPECT_EQ(notes.state(), Dataset::State::Browse);

    // Through the list: two rows selected, the angle typed.
    Installed installed;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("ListNote", [&](QDialog* d) -> int {
        auto* list = static_cast<TListNote*>(d);
        // Drops whatever the grid selected on opening, so that exactly the two rows below are
        // turned.
        list->DBGrid1->selectionModel()->clearSelection();
        for (int row : {0, 1})
            list->DBGrid1->selectionModel()->select(list->DBGrid1->model()->index(row, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Queued inside the list's script, because the angle dialog opens while tbRotate is being
        // triggered.
        runner.expect("NewForAll", [](QDialog* f) {
            auto* p = static_cast<TNewForAll*>(f);
            EXPECT_EQ(p->windowTitle(), u("Угол, гад"));
            EXPECT_EQ(p->Edit->text(), QStringLiteral("0"));
            p->Edit->setText(QStringLiteral("12"));
            p->Hint = QStringLiteral("Ok");
            return 1;
        });
        list->tbRotate->trigger();
        return 0;
    });
    DrawingLinks::ListNote();
    // Rows 0 and 1 of the grid are A and B; C was not selected and keeps its 44.
    EXPECT_EQ(db.rotations(), (QStringList{"12", "12", "44"}));
    EXPECT_EQ(runner.pending(), 0);
}

// "Создать" of the annotation list appends before its card opens; the card
// of land used by others appends for its list, refuses a row without a
// point type and stores nothing then.
VLM_BOTH_BACKENDS(NoteLists, CreateFromTheLists, DbKind kind) {
    ListsDb db(kind);
    Installed installed;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("ListNote", [&](QDialog* d) -> int {
        runner.expect("NewNote", [&](QDialog* c) -> int {
            // The row is already being inserted when the card comes up, so cancelling the card has
            // to drop it; the count of 3 below confirms that.
            EXPECT_EQ(db.dm().TbNote->state(), Dataset::State::Insert);
            EXPECT_EQ(static_cast<TNewNote*>(c)->Hint(), QStringLiteral("New"));
            static_cast<TNewNote*>(c)->cancelButton->click();
            return 0;
        });
        static_cast<TListNote*>(d)->ToolButton3->trigger();
        return 0;
    });
    DrawingLinks::ListNote();
    EXPECT_EQ(db.count("Select Count(*) From Note"), 3);

    // One message names both fields, and it appears although the land user has been typed and only
    // the type is missing.
    const QString refusal = u("Прежде чем сохранить необходимо заполнить поле \"Землепользователь\" и \"Тип "
                              "и условное обозначение\" !");
    runner.expect("ListOther", [&](QDialog* d) -> int {
        EXPECT_EQ(db.dm().TbOther->state(), Dataset::State::Browse);
        runner.expect("NewOther", [&](QDialog* c) -> int {
            auto* card = static_cast<TNewOther*>(c);
            EXPECT_EQ(card->windowTitle(), u("Создание нового стороннего землепользования"));
            EXPECT_EQ(db.dm().TbOther->state(), Dataset::State::Insert);
            type(card->Note, u("Петренко"));
            prompt.expect(refusal, MbOk);
            card->saveButton->click();
            // The refused row stays in insertion and nothing reaches the table, so the card could
            // still be completed or, as here, cancelled.
            EXPECT_EQ(db.dm().TbOther->state(), Dataset::State::Insert);
            EXPECT_EQ(db.count("Select Count(*) From Other"), 0);
            card->cancelButton->click();
            return 0;
        });
        d->findChild<QAction*>("ToolButton3")->trigger();
        return 0;
    });
    DrawingLinks::ListOther();
    EXPECT_EQ(db.count("Select Count(*) From Other"), 0);

    // The drawing editor's row at the pointer is the card's new row.
    Dataset& others = *db.dm().TbOther;
    // This row is appended by the caller, with its coordinates. The card has to fill this one and
    // not start another, which the single stored row with X = 10.5 proves.
    others.append();
    others.fieldByName("X").setValue(10.5);
    others.fieldByName("Y").setValue(20.5);
    runner.expect("NewOther", [&](QDialog* c) -> int {
        auto* card = static_cast<TNewOther*>(c);
        type(card->Note, u("Петренко"));
        runner.expect("ListTypePoint", [&](QDialog* l) {
            // The choice is made by moving the shared dataset to type 5 and setting "Ok" on the
            // list; the card then takes the key from the current row.
            EXPECT_TRUE(db.m.dm2->TbTypePoint->locate("ID_TypePoint", 5));
            static_cast<TListTypePoint*>(l)->Hint() = QStringLiteral("Ok");
            return 1;
        });
        card->SpeedButton5->click();
        card->saveButton->click();
        return 1;
    });
    EXPECT_TRUE(DrawingLinks::OtherCard(QStringLiteral("New")));
    EXPECT_EQ(db.count("Select Count(*) From Other"), 1);
    EXPECT_EQ(db.count("Select Count(*) From Other Where X = 10.5 And ID_TypePoint = 5 And Note = ?",
                       {u("Петренко")}),
              1);
    EXPECT_EQ(runner.pending(), 0);
}
