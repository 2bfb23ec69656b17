// Every bulk command of the register window ends with the number of parcels
// it changed, driven through the window's own menu items.
#include "register/bulk/EditAll.h"
#include "register/bulk/FReplace.h"
#include "register/finding/ParcelMarks.h"
#include "register/main/FMain.h"
#include "register/tests/RegisterFixture.h"
#include "register/tests/WindowFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// A closed ring with side 10: the fifth point repeats the first.
QList<QPointF> square(double x, double y) {
    return {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}, {x, y}};
}

// One menu command with the dialogs it is expected to raise and the parcel count it must report.
struct Case {
    const char* item;
    const char* question; // the command's own question, answered OK; null when none
    std::function<void(ScriptedModalRunner&)> window;
    int changed;
};

// Five parcels: the current one, three marked (two of them with a contour and
// "ab" in the address) and one unmarked with both.
VLM_BOTH_BACKENDS(BulkSummary, EveryBulkCommandEndsWithTheParcelsChanged, DbKind kind) {
    // The counts tell the parcel sets apart. Replacing "ab" changes 2, because of the three marked
    // parcels only two have it in the address; the unmarked "ab-4" would make it 3. Filling
    // changes all 3 marked ones. N82, N16 and N119 count the 2 marked parcels with a contour,
    // while N29 counts all 5, marked or not.
    const QList<Case> cases{
        {"nServisSet", nullptr,
         [](ScriptedModalRunner& runner) {
             runner.expect("Replace", [](QDialog* d) {
                 choose(d, "ComboBox1", "заменить");
                 choose(d, "ComboBox2", "Object");
                 choose(d, "ComboBox3", "Address");
                 choose(d, "ComboBox4", "ab");
                 choose(d, "ComboBox5", "XY");
                 // The click runs the replacement inside the scripted dialog, and the dialog's own
                 // result is then passed back as the modal result.
                 d->findChild<QPushButton*>("SpeedButton2")->click();
                 return d->result();
             });
         },
         2},
        {"nServisFill", nullptr,
         [](ScriptedModalRunner& runner) {
             runner.expect("EditAllPoligons", [](QDialog* d) {
                 d->findChild<QCheckBox*>("CheckBox14")->setChecked(true);
                 d->findChild<QPushButton*>("SpeedButton2")->click();
                 return d->result();
             });
         },
         3},
        {"N82", "пересчитать площадь", nullptr, 2},
        {"N16", "перенумерацию", nullptr, 2},
        {"N119", "пересчитать Blob", nullptr, 2},
        {"N29", "сравнить площадь", nullptr, 5},
        // No parcel has soil groups: nothing recalculated.
        {"N31", "площадь агрогрупп", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Each case gets its own database, so changes made by one command cannot alter the next
        // count.
        RegisterDb db(kind, QList<int>{3, 21, 22});
        // The current parcel is unmarked and has neither a contour nor "ab", which keeps it out of
        // every count except that of N29.
        const int cur = db.addParcel("1234567890:01:001:0001", 0, U("джерело"));
        const int a = db.addParcel("1234567890:01:001:0002", 0, U("ab-1"));
        const int b = db.addParcel("1234567890:01:001:0003", 0, U("ab-2"));
        const int z = db.addParcel("1234567890:01:001:0004", 0, U("zz"));
        const int other = db.addParcel("1234567890:01:001:0005", 0, U("ab-4"));
        // The squares lie 100 apart and are 10 wide, so no contours touch.
        db.addContour(a, square(5400000, 1300000));
        db.addContour(b, square(5400100, 1300000));
        db.addContour(other, square(5400200, 1300000));
        // The marks are written before db.start() and the window's creation, so both begin with
        // them in place.
        for (int p : {a, b, z})
            db.m.run("Update Object Set Ok = ? Where ID_Object = ?", {ParcelMarks::Mark(), p});
        db.start();
        QMdiArea area;
        // No delete is needed: the subwindow takes the widget over, and it goes when the area is
        // destroyed.
        auto* main = new TMain;
        QMdiSubWindow* sub = area.addSubWindow(main);
        area.show();
        sub->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", cur));
        ScriptedModalRunner runner;
        ScriptedPrompt prompt;
        // All answers are queued before the trigger, because the command runs inside trigger() and
        // asks for them there. The summary is queued last, after the command's own question.
        if (c.window)
            c.window(runner);
        if (c.question)
            prompt.expect(U(c.question), MbOk);
        prompt.expect(U("Изменено участков: %1").arg(c.changed));
        QAction* item = main->Item(QString::fromLatin1(c.item));
        ASSERT_TRUE(item);
        item->trigger();
        // Zero pending shows that the question, the dialog and the summary with the exact count
        // all appeared; the unexpected list catches extra prompts.
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_EQ(runner.pending(), 0);
        EXPECT_TRUE(prompt.unexpected().isEmpty())
            << prompt.unexpected().join(QLatin1Char('\n')).toStdString();
    }
}
} // namespace
