// The parcel view window offscreen: the register's plan view opens it
// fitted, its commands rescale and redraw, and the blank-sheet print puts
// its picture on paper.
#include "map/MapWindowsUi.h"
#include "map/parcelview/FMapVlm.h"
#include "platform/picture/VectorPicture.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPrepared.h"
#include "register/CommandMap.h"
#include "register/tests/RegisterFixture.h"
#include "shell/ReportRunner.h"
#include "shell/StartData.h"
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

VLM_BOTH_BACKENDS(MapViewWindow, PlanViewAndBlankSheet, DbKind kind) {
    RegisterDb db(kind);
    QTemporaryDir dir;
    TStartData start;
    start.StartPath = start.WorkPath = dir.path();
    SetStartData(&start);
    const int a = db.addParcel(QStringLiteral("1"), 0);
    db.build.plan(a, u("Поле"), SquareRing(100, 200, 10));
    ASSERT_TRUE(db.startOn(a));
    MapWindows::install();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // The sheet's picture, its size in millimetres, and the PDF written.
    QSizeF printed;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        ASSERT_TRUE(engine.prepare());
        for (const PreparedItem& i : engine.prepared()->pages.at(0).items)
            if (i.picture)
                printed = i.rect.size();
        ReportExport::toPdf(*engine.prepared(), pdf);
    });
    runner.expect("MapView", [&](QDialog* d) -> int {
        auto* w = static_cast<TMapView*>(d);
        w->show();
        EXPECT_EQ(w->windowTitle(), u("Просмотр объектов"));
        EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(w->Hint(), QStringLiteral("Plan"));
        QStringList menus;
        for (QAction* m : w->MainMenu->actions())
            menus << m->text();
        EXPECT_EQ(menus, (QStringList{u("Рисунок"), u("Печать"), u("Отображение")}));
        const QList<QAction*> presets = w->PMenuScale->actions();
        EXPECT_EQ(presets.size(), 17);
        if (presets.size() != 17 || !w->logic.Picture)
            return 0;
        EXPECT_EQ(presets[16]->text(), QStringLiteral("1:200000"));
        // Fitted on the plan, with its lengths, numbers, area and perimeter.
        QStringList texts;
        for (const PictureRecord& r : w->logic.Picture->records())
            if (r.kind == PictureRecord::Text)
                texts << r.text;
        EXPECT_EQ(texts.count(QStringLiteral("10,00")), 4);
        EXPECT_TRUE(texts.contains(u("100,00 кв.м.")));
        EXPECT_TRUE(texts.contains(u("P = 40,00 м.")));
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("map.svg"))).isFile());
        EXPECT_TRUE(w->StatusPanels[0]->text().startsWith(QStringLiteral("M 1:")));

        // The scale box, a preset, the zoom-in item and a zoom-tool click.
        w->EditScale->setText(QStringLiteral("500"));
        QTest::keyClick(w->EditScale, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(w->logic.Scale, 200);
        EXPECT_EQ(w->StatusPanels[0]->text(), QStringLiteral("M 1:500"));
        presets[5]->trigger(); // 1:1000
        EXPECT_DOUBLE_EQ(w->logic.Scale, 100);
        w->N10->trigger();
        EXPECT_DOUBLE_EQ(w->logic.Scale, 200);
        w->TBZoom->trigger();
        QTest::mouseClick(w->findChild<QWidget*>(QStringLiteral("MapImage")), Qt::LeftButton, {},
                          QPoint(50, 50));
        EXPECT_DOUBLE_EQ(w->logic.Scale, 400);
        EXPECT_EQ(w->EditScale->text(), QStringLiteral("250"));
        // A switch off: no more lengths.
        w->cbLength->trigger();
        EXPECT_FALSE(w->cbLength->isChecked());
        int lengths = 0;
        for (const PictureRecord& r : w->logic.Picture->records())
            lengths += r.kind == PictureRecord::Text && r.text == QStringLiteral("10,00");
        EXPECT_EQ(lengths, 0);
        w->cbLength->trigger();
        w->N3->trigger();

        // The picture on a blank sheet, with the view's own size.
        w->N5->trigger();
        EXPECT_NEAR(printed.width(), w->logic.WmfWidth / 100, 0.5);
        EXPECT_NEAR(printed.height(), w->logic.WmfHeight / 100, 0.5);
        EXPECT_GT(QFileInfo(pdf).size(), 1000);
        const PdfInk ink = pdfInk(pdf);
        EXPECT_GT(ink.Pixels, 0) << "the parcel is on the sheet";
        EXPECT_LE(ink.Millimetres.right(), ink.Page.width() - 9);
        w->hide();
        return 0;
    });
    CommandMap::MapView(CommandMap::ViewOf::Plan);
    EXPECT_EQ(runner.pending(), 0);
    ReportRunner().SetShowReport(nullptr);
    MapWindows::reset();
    SetStartData(nullptr);
}
