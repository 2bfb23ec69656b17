// The valuation sheets of the marked parcels printed from the register
// window, and the point-symbol list from its "Списки" menu.
#include "common/FGreed.h"
#include "platform/dataset/Dataset.h"
#include "register/DetailCommands.h"
#include "register/SymbolPickers.h"
#include "register/main/FMain.h"
#include "register/tests/LaterLinks.h"
#include "register/tests/RegisterFixture.h"
#include "shell/Settings.h"
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

VLM_BOTH_BACKENDS(GuiValuationSheets, MarkedParcelsEachGetTheirOwnSheet, DbKind kind) {
    // Provides pdftotext, which the test uses to turn the printed file into text pages.
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RegisterDb db(kind);
    for (int i = 0; i < 4; ++i)
        db.addParcel(QStringLiteral("4810100000:01:001:000%1").arg(i + 1), 0);
    for (const int p : db.parcels)
        db.addHolder(p);
    // Soil groups: arable and pasture on the first, perennial plantations on
    // the third, arable on the unmarked second.
    const struct {
        int parcel, kind;
        const char* name;
        double area;
    } groups[] = {
        {0, 1, "101а", 25000},
        {0, 13, "53г", 5000},
        {1, 1, "77д", 40000},
        {2, 10, "12в", 12345},
    };
    // Agro, Kof and Cost are the same for all groups, so the sheets differ by name, kind and area.
    for (const auto& g : groups)
        db.m.run("Insert Into Ground (ID_Object, ID_TypeLand, Name, Area, Agro, Kof, Cost) "
                 "Values (?, ?, ?, ?, 40, 0.8, 120)",
                 {db.parcels[g.parcel], g.kind, QString::fromUtf8(g.name), g.area});
    // Marks the first and third parcels and gives them different values, 1000 and 1002, so a total
    // printed on the wrong sheet would show.
    for (const int i : {0, 2})
        db.m.run("Update Object Set Ok = 'ю', CostTax = ? Where ID_Object = ?", {1000 + i, db.parcels[i]});
    db.start();
    TDM1& dm = db.dm();
    auto* main = new TMain; // reads the settings
    // Both texts are set after the window has read its settings, and are expected again in the
    // indexation line of each sheet.
    Settings::SetText(Setting::Edit19, QStringLiteral("2,5"));
    Settings::SetText(Setting::Edit40, QStringLiteral("01.01.2024"));
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("sheets.pdf"));
    // Queues one answer to the print dialog and must be called before the item is triggered. The
    // inner lambda runs later, so it holds accept by value; pdf is held by reference and outlives
    // it. The printer is pointed at the file even for a rejection, so a file that does not appear
    // shows that the cancel was obeyed.
    auto choosePrinter = [&](bool accept) {
        modal.expect("PrintDialog1", [&pdf, accept](QDialog* d) {
            QPrinter* printer = qobject_cast<QPrintDialog*>(d)->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
    };
    // The current row is an unmarked parcel, so a batch that failed to return to its starting row
    // would be noticed.
    ASSERT_TRUE(dm.QbObject->locate("ID_Object", db.parcels[1]));
    const QVariant holder = dm.TbUser->fieldByName("ID_User").Value();
    // Shared check after both the cancelled and the completed run: the same parcel and holder are
    // current and the TGreed window is not visible.
    auto stayed = [&] {
        EXPECT_EQ(dm.QbObject->fieldByName("ID_Object").AsInteger(), db.parcels[1]);
        EXPECT_EQ(dm.TbUser->fieldByName("ID_User").Value(), holder);
        EXPECT_FALSE(TGreed::instance()->isVisible());
    };

    // The items: in the sheet-by-coefficients sub-menu of "Печать".
    QAction* n88 = main->Item("N88");
    ASSERT_TRUE(n88);
    auto* sub = main->findChild<QMenu*>("mPrintCost");
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->actions().contains(n88));
    EXPECT_TRUE(sub->actions().contains(main->Item("N87")));

    // Cancelled: nothing printed, nothing moved.
    choosePrinter(false);
    n88->trigger();
    EXPECT_FALSE(QFile::exists(pdf));
    stayed();

    // One sheet per marked parcel, in the list's order, each with its own
    // areas by kind in hectares, soil groups and value.
    choosePrinter(true);
    n88->trigger();
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(prompt.shown().isEmpty()) << prompt.shown().front().text.toStdString();
    const QStringList pages = pdfPages(pdftotext, pdf);
    // Four parcels, two of them marked, one page each; this also guards the indexing of pages in
    // the loop below.
    ASSERT_EQ(pages.size(), 2) << pages.join("\n").toStdString();
    // Areas are stored in square metres and printed in hectares with two decimals: 25000 gives
    // 2,50, 5000 gives 0,50 and 12345 gives 1,23. Kinds without a soil group are printed as 0,00.
    const struct {
        const char* ikn;
        const char* areas;
        QStringList groupsIn, groupsOut;
        const char* total;
    } sheets[] = {
        {"4810100000:01:001:0001",
         "Рілля 2,50 га; пасовища 0,50 га; сіножаті 0,00 га; багаторічні насадження 0,00 га",
         {"101а", "53г"},
         {"77д", "12в"},
         "1000,00 грн"},
        {"4810100000:01:001:0003",
         "Рілля 0,00 га; пасовища 0,00 га; сіножаті 0,00 га; багаторічні насадження 1,23 га",
         {"12в"},
         {"77д", "101а"},
         "1002,00 грн"},
    };
    // The row index is also the page index, so the loop checks the order of the sheets as well as
    // their content.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QString page = pages[i];
        const auto& s = sheets[i];
        EXPECT_TRUE(page.contains(QString::fromUtf8(s.ikn))) << page.toStdString();
        EXPECT_TRUE(page.contains(QString::fromUtf8(s.areas))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Коефіцієнт індексації 2,5 на 01.01.2024")))
            << page.toStdString();
        for (const QString& g : s.groupsIn)
            EXPECT_TRUE(page.contains(g)) << g.toStdString();
        // The names that must be absent come from the unmarked parcel and from the other marked
        // one, so groups carried over between sheets are caught.
        for (const QString& g : s.groupsOut)
            EXPECT_FALSE(page.contains(g)) << g.toStdString();
        EXPECT_TRUE(page.contains(QString::fromUtf8(s.total))) << page.toStdString();
        // The parcels have no holder: the sheet starts with their area.
        EXPECT_FALSE(page.contains(QStringLiteral("Власник (користувач): ;"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Площа ділянки"))) << page.toStdString();
    }
    stayed();
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(modal.unexpected().isEmpty());
    delete main;
}

// The point-symbol list belongs to the map: the item shows it, without a
// mode, once the map has connected it; before that it does nothing.
VLM_BOTH_BACKENDS(GuiValuationSheets, PointSymbolListFromTheListsMenu, DbKind kind) {
    RegisterDb db(kind);
    db.start();
    auto* main = new TMain;
    QAction* n1 = main->Item("N1");
    ASSERT_TRUE(n1);
    auto* lists = main->findChild<QMenu*>("mList");
    ASSERT_TRUE(lists);
    EXPECT_TRUE(lists->actions().contains(n1));
    ScriptedPrompt prompt;
    // Nothing is connected yet, so this click must pass without a message.
    n1->trigger();
    QStringList modes;
    {
        // The handler is held in a block of its own, around the second click. It records the mode
        // it was given and returns false, as if nothing had been chosen.
        Installed list(SymbolPickers::TypePointList, [&modes](SymbolPickers::TypePointMode mode) {
            modes << (mode == SymbolPickers::TypePointMode::AsLeft ? QStringLiteral("as left")
                                                                   : QStringLiteral("Select"));
            return false;
        });
        n1->trigger();
    }
    // A single entry proves two things: the first click did not reach the handler, and the second
    // passed AsLeft rather than the selecting mode.
    EXPECT_EQ(modes, QStringList{"as left"});
    EXPECT_TRUE(prompt.shown().isEmpty());
    delete main;
}
