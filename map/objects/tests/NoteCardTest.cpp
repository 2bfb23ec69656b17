// The annotation card offscreen on both back ends: a new line annotation
// through its kind, style menu and save; a picture chosen and registered.
#include "drawing/DrawingLinks.h"
#include "map/MapWindowsUi.h"
#include "map/objects/EdNote.h"
#include "platform/dataset/DatasetField.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// The picture chooser is static and outlives a test, while the lambdas put into it capture the
// test's locals by reference. Clearing it here keeps a later test from calling into them.
struct Installed {
    Installed() { MapWindows::install(); }
    ~Installed() {
        MapWindows::reset();
        TNewNote::OpenImageFile = nullptr;
    }
};
// One parcel of the register started on, the card's windows installed and
// the parcel's annotations open.
struct CardOnParcel {
    // Members are destroyed in reverse order: the scripted runner and prompt go first, then the
    // windows, and the register they work on goes last.
    RegisterDb db;
    bool up = false;
    // Optional so that the windows are installed in the constructor's body, after the parcel has
    // been started.
    std::optional<Installed> installed;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    explicit CardOnParcel(DbKind kind) : db(kind) {
        // The outcome is kept for the test to assert, since the ASSERT macros of gtest cannot be
        // used in a constructor.
        up = db.startOn(db.addParcel(QStringLiteral("1"), 0));
        installed.emplace();
        if (up && !db.dm().TbNote->isActive())
            db.dm().TbNote->open();
    }
    // A tuple of references, so the names a test binds from it stand for the members themselves
    // and not for copies.
    std::tuple<RegisterDb&, ScriptedPrompt&, ScriptedModalRunner&, Dataset&> parts() {
        return {db, prompt, runner, *db.dm().TbNote};
    }
};
} // namespace

VLM_BOTH_BACKENDS(NoteCard, NewLineAndPicture, DbKind kind) {
    CardOnParcel t(kind);
    ASSERT_TRUE(t.up);
    auto [db, prompt, runner, notes] = t.parts();

    // A new annotation: refused without its text, then a line with a style.
    notes.append();
    // The script is queued first and runs when NoteCard opens its dialog below. It uses EXPECT
    // throughout, because ASSERT returns no value and would not compile in a lambda that returns
    // int.
    runner.expect("NewNote", [&](QDialog* d) -> int {
        auto* c = static_cast<TNewNote*>(d);
        EXPECT_EQ(c->windowTitle(), u("Создание нового условного обозначения"));
        // isVisibleTo tells whether the panel would show if the card did, so the check does not
        // depend on the card being on screen.
        EXPECT_EQ(c->findChild<QWidget*>("PanelText")->isVisibleTo(c), true);
        EXPECT_FALSE(c->PageControl1->isTabEnabled(1));
        // The answer has to be queued before the click, because the message comes up while the
        // click is still being handled.
        prompt.expect(u("Прежде чем сохранить необходимо заполнить поле \"Условное обозначение\" !"), MbOk);
        c->saveButton->click();
        // The refusal leaves the new row unposted, so the same card can go on and complete it.
        EXPECT_EQ(notes.state(), Dataset::State::Insert);
        c->PSelectType->findChild<QAction*>("N4")->trigger();
        EXPECT_TRUE(c->PanelLine->isVisibleTo(c));
        EXPECT_FALSE(c->PanelText->isVisibleTo(c));
        EXPECT_TRUE(c->PageControl1->isTabEnabled(1));
        c->SpeedButton29->click();
        auto* styles = c->findChild<QMenu*>("PMenuStylePoint");
        EXPECT_TRUE(styles != nullptr);
        // EXPECT does not stop the script, so a missing menu has to end it here before the pointer
        // is used.
        if (!styles)
            return 0;
        styles->findChild<QAction*>("NPoint3")->trigger();
        // Triggering an action from code does not close its menu as a mouse click would.
        styles->hide();
        EXPECT_EQ(c->EditPointStyle1->text(), u("квадрат с заливкой"));
        // Width from its menu, colour from the colour dialog.
        const int draws = c->SampleDraws;
        c->PMenuWidth->findChild<QAction*>("N310")->trigger();
        // Only growth is checked, so the card may redraw its sample more than once for one change.
        EXPECT_GT(c->SampleDraws, draws);
        EXPECT_FALSE(c->ImageLine->pixmap().isNull());
        runner.expect("ColorDialog1", [](QDialog* dialog) {
            static_cast<QColorDialog*>(dialog)->setCurrentColor(QColor(0, 0, 255));
            return int(QDialog::Accepted);
        });
        c->findChild<QToolButton*>("SpeedButton12")->click();
        notes.fieldByName("Note").setValue(u("Межа"));
        c->saveButton->click();
        return c->result();
    });
    EXPECT_TRUE(DrawingLinks::NoteCard(QStringLiteral("New")));
    // Each choice ends in its own column: "N4" gives ID_Type 3, "NPoint3" PointStyle 3 and "N310"
    // PenWidth 3. The blue picked as (0, 0, 255) is stored as 0xFF0000, with blue in the highest
    // byte.
    EXPECT_EQ(db.count("Select Count(*) From Note Where ID_Type = 3 And PointStyle = 3 And PenWidth = 3 And "
                       "PenColor = ? "
                       "And Note = ?",
                       {0xFF0000, u("Межа")}),
              1);

    // A picture: a damaged one is reported and changes nothing; a world file
    // beside a good one gives its two corners and saves the card.
    QTemporaryDir dir;
    QImage(200, 100, QImage::Format_RGB32).save(dir.filePath("plan.jpg"));
    QFile world(dir.filePath("plan.jpgw"));
    ASSERT_TRUE(world.open(QIODevice::WriteOnly));
    world.write("0.5\n0\n0\n-0.5\n1000.25\n1999.75\n"); // corner at (1000, 2000)
    world.close();
    QFile bad(dir.filePath("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no picture");
    bad.close();
    // The damaged picture gets the same valid world file, so only its unreadable size can make the
    // registration fail.
    QFile::copy(dir.filePath("plan.jpgw"), dir.filePath("bad.jpgw"));
    QStringList choices = {dir.filePath("bad.jpgw"), dir.filePath("plan.jpgw")};
    // Each press of the picture button takes the next path, the damaged one first; once the list
    // is empty the chooser returns an empty name.
    TNewNote::OpenImageFile = [&] { return choices.isEmpty() ? QString() : choices.takeFirst(); };
    notes.append();
    notes.fieldByName("ID_Type").setValue(7);
    notes.fieldByName("Note").setValue(QStringLiteral("old.jpg"));
    // Posted and then reopened for editing, so that "old.jpg" is really in the database and a
    // failed registration can be compared with it.
    notes.post();
    const int key = notes.fieldByName("ID_Note").AsInteger();
    notes.edit();
    runner.expect("NewNote", [&](QDialog* d) -> int {
        auto* c = static_cast<TNewNote*>(d);
        EXPECT_TRUE(c->PanelImage->isVisibleTo(c));
        prompt.expect(u("Не удалось прочитать размер изображения"), MbOk);
        c->SpeedButton27->click();
        // After the failure the card is still editing the same row. The stored name is read by
        // SQL, past the dataset, so an unsaved change could not hide behind it.
        EXPECT_EQ(c->Hint(), QStringLiteral("Edit"));
        EXPECT_EQ(db.m.value("Select Note From Note Where ID_Note = ?", {key}).toString(),
                  QStringLiteral("old.jpg"));
        // The second choice succeeds. No click on the save button follows, so the result returned
        // can only come from the registration itself.
        c->SpeedButton27->click();
        return c->result();
    });
    EXPECT_TRUE(DrawingLinks::NoteCard(QStringLiteral("Edit")));
    // The annotation keeps the path of the picture, not that of the world file that was chosen.
    EXPECT_EQ(db.m.value("Select Note From Note Where ID_Note = ?", {key}).toString(),
              dir.filePath("plan.jpg"));
    // Half a pixel of 0.5 is 0.25, which moves the centre (1000.25, 1999.75) to the corner (1000,
    // 2000). The far corner is then 1000 + 200 * 0.5 = 1100 east and 2000 - 100 * 0.5 = 1950
    // north, stored as Y and X.
    EXPECT_EQ(db.count("Select Count(*) From NotePoint Where ID_Note = ? And Name = 'Pt2' And X = 1950 And "
                       "Y = 1100 And Xpt = 200 And Ypt = 100",
                       {key}),
              1);
    // A dialog that was expected but never opened would otherwise go unnoticed.
    EXPECT_EQ(runner.pending(), 0);
}

// A symbol annotation: its sample follows the boxes, the scale pop-up of
// the symbols panel writes and clears Scale, and the label panel of a
// points annotation carries its size, colour and scale buttons.
VLM_BOTH_BACKENDS(NoteCard, SymbolSampleAndScalePopup, DbKind kind) {
    CardOnParcel t(kind);
    ASSERT_TRUE(t.up);
    auto [db, prompt, runner, notes] = t.parts();
    notes.append();
    runner.expect("NewNote", [&](QDialog* d) -> int {
        auto* c = static_cast<TNewNote*>(d);
        c->PSelectType->findChild<QAction*>("N10")->trigger();
        EXPECT_TRUE(c->PanelSymbol->isVisibleTo(c));
        // Counts the pixels darker than mid-grey and averages their columns; -1 stands for a
        // sample with none, which also avoids dividing by zero.
        auto dark = [&] {
            const QImage img = c->Image1->pixmap().toImage();
            int n = 0, sumX = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qGray(img.pixel(x, y)) < 128)
                        ++n, sumX += x;
            return std::pair{n, n ? sumX / n : -1};
        };
        EXPECT_EQ(dark().first, 0) << "no symbol yet";
        c->PanelSymbol->findChild<QLineEdit*>("FontSize")->setText(QStringLiteral("20"));
        c->PanelSymbol->findChild<QLineEdit*>("TextSymbol")->setText(QStringLiteral("#"));
        const auto [pixels, centre] = dark();
        EXPECT_GT(pixels, 20);
        // "#" is nearly symmetrical, so the mean column of its dark pixels is close to its middle;
        // a few pixels are allowed for the font.
        EXPECT_NEAR(centre, 120, 4) << "centred";
        const int draws = c->SymbolSampleDraws;
        QTest::mouseClick(c->Image1, Qt::LeftButton);
        EXPECT_GT(c->SymbolSampleDraws, draws);

        QAction* at500 = nullptr;
        // The entry is looked up by its text, so the test does not depend on its object name.
        for (QAction* a : c->PMenuScale->actions())
            if (a->text() == QStringLiteral("1:500"))
                at500 = a;
        EXPECT_TRUE(at500);
        if (at500)
            at500->trigger();
        EXPECT_EQ(notes.fieldByName("Scale").AsInteger(), 500);
        // Clearing has to leave the field null, not 0. The scale is then set again for the final
        // query to find.
        c->PMenuScale->findChild<QAction*>("nScale0")->trigger();
        EXPECT_TRUE(notes.fieldByName("Scale").IsNull());
        if (at500)
            at500->trigger();

        // The kind changes after the scale was set; the query at the end shows that 500 survives
        // it.
        c->PSelectType->findChild<QAction*>("N3")->trigger();
        c->DBCheckBox3->click();
        EXPECT_TRUE(c->PanelTextLabel->isVisibleTo(c));
        for (QToolButton* b : {c->SpeedButton22, c->SpeedButton23, c->SpeedButton24, c->SpeedButton25})
            EXPECT_TRUE(b->isVisibleTo(c)) << b->objectName().toStdString();
        runner.expect("ColorDialog1", [](QDialog* dialog) {
            static_cast<QColorDialog*>(dialog)->setCurrentColor(QColor(0, 128, 0));
            return int(QDialog::Accepted);
        });
        c->SpeedButton25->click();
        notes.fieldByName("Note").setValue(u("Знак"));
        c->saveButton->click();
        return c->result();
    });
    EXPECT_TRUE(DrawingLinks::NoteCard(QStringLiteral("New")));
    // The green part 128 is 0x80 in the middle byte, hence 0x008000.
    EXPECT_EQ(db.count("Select Count(*) From Note Where Note = ? And Scale = 500 And TextBgColor = ?",
                       {u("Знак"), 0x008000}),
              1);
    EXPECT_EQ(runner.pending(), 0);
}

// A new picture annotation asks for its picture as it opens: a plain picture
// chosen becomes the annotation's file, stored, and the card closes.
VLM_BOTH_BACKENDS(NoteCard, NewPictureTakesTheChosenFile, DbKind kind) {
    CardOnParcel t(kind);
    ASSERT_TRUE(t.up);
    auto [db, prompt, runner, notes] = t.parts();
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("plan.bmp"));
    QImage(20, 10, QImage::Format_RGB32).save(picture);
    // Set before the card opens, because the card asks for the picture without any button being
    // pressed.
    TNewNote::OpenImageFile = [&] { return picture; };
    notes.append();
    notes.fieldByName("ID_Type").setValue(7);
    runner.expect("NewNote", [&](QDialog* d) -> int {
        // Showing the card and running the waiting events lets its opening work take place. The
        // script clicks nothing, so the result is the one the card set itself.
        d->show();
        QCoreApplication::processEvents();
        return d->result();
    });
    EXPECT_TRUE(DrawingLinks::NoteCard(QStringLiteral("New")));
    EXPECT_EQ(db.m.value("Select Count(*) From Note Where Note = ?", {picture}).toInt(), 1);
    EXPECT_EQ(prompt.pending(), 0);
}
