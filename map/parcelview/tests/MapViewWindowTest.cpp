// The parcel view window offscreen: the register's plan view opens it
// fitted, its commands rescale and redraw, and the blank-sheet print puts
// its picture on paper.
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingLinks.h"
#include "drawing/EditorHost.h"
#include "drawing/FDrawVlm.h"
#include "map/MapWindowsUi.h"
#include "map/parcelview/FMapVlm.h"
#include "platform/picture/VectorPicture.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPrepared.h"
#include "register/CommandMap.h"
#include "register/tests/MainWindowFixture.h"
#include "register/tests/RegisterFixture.h"
#include "shell/ReportRunner.h"
#include "shell/StartData.h"
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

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

namespace {
// The program folder in a temporary folder and the map windows installed;
// openObjects shows "Objects" through open, checks that the picture's lines
// lie in the view box and prints the blank sheet to a PDF with the parcel
// inside the page. Returns the number of the picture's lines.
struct ObjectsSheet {
    QTemporaryDir dir;
    TStartData start;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    ObjectsSheet() {
        start.StartPath = start.WorkPath = dir.path();
        SetStartData(&start);
        prompt.allowUnexpected();
        MapWindows::install();
    }
    ~ObjectsSheet() {
        ReportRunner().SetShowReport(nullptr);
        MapWindows::reset();
        SetStartData(nullptr);
    }
    int openObjects(const std::function<void()>& open) {
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        ReportRunner().SetShowReport([&](ReportEngine& engine) {
            ASSERT_TRUE(engine.prepare());
            ReportExport::toPdf(*engine.prepared(), pdf);
        });
        int lines = 0;
        runner.expect("MapView", [&](QDialog* d) -> int {
            auto* w = static_cast<TMapView*>(d);
            w->show();
            EXPECT_EQ(w->Hint(), QStringLiteral("Objects"));
            if (!w->logic.Picture)
                return 0;
            const QRect box(0, -int(w->logic.WmfHeight), int(w->logic.WmfWidth), int(w->logic.WmfHeight));
            for (const PictureRecord& r : w->logic.Picture->records())
                if (r.kind == PictureRecord::Polyline) {
                    ++lines;
                    for (const QPoint& p : r.points)
                        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(p)) << p.x() << " " << p.y();
                }
            w->N5->trigger();
            const PdfInk ink = pdfInk(pdf);
            EXPECT_GT(ink.Pixels, 0) << "the parcel is on the sheet";
            EXPECT_GE(ink.Millimetres.left(), 0);
            EXPECT_GE(ink.Millimetres.top(), 0);
            EXPECT_LE(ink.Millimetres.right(), ink.Page.width());
            EXPECT_LE(ink.Millimetres.bottom(), ink.Page.height());
            w->hide();
            return 0;
        });
        open();
        EXPECT_EQ(runner.pending(), 0);
        return lines;
    }
};

void selectAll(DrawingDocument& doc) {
    doc.Selection.Items.clear();
    for (int i = 0; i < doc.Model.Items.size(); ++i)
        if (!doc.Model.Items[i].Points.isEmpty()) {
            VlmTypes::TSelObjectItem item;
            item.ObjectIndex = i;
            doc.Selection.Items.append(item);
        }
}
} // namespace

// The drawing editor's selection at real coordinates, one contour shown
// at display offsets: the blank-sheet print has both inside the page.
VLM_BOTH_BACKENDS(MapViewWindow, EditorObjectsOnBlankSheet, DbKind kind) {
    RegisterDb db(kind);
    ObjectsSheet sheet;
    EditorHost host;
    DrawingDocument doc{host};
    const double e0 = 1300000.25, n0 = 5400000.75;
    const QList<QPointF> ring{{e0, n0}, {e0 + 40, n0}, {e0 + 45, n0 + 30}, {e0 + 10, n0 + 38}, {e0, n0}};
    for (const QPointF offset : {QPointF(0, 0), QPointF(120, -80)}) {
        doc.Model.Items.append(VlmTypes::TArrPoly());
        const int obj = int(doc.Model.Items.size()) - 1;
        doc.Model.Items[obj].Oy = offset.x();
        doc.Model.Items[obj].Ox = offset.y();
        int n = 0;
        for (const QPointF& p : ring) {
            ++n;
            const int number = n == ring.size() ? 1 : n;
            doc.AppendVertex(obj, n, n, number, QString::number(number), p.x() + offset.x(),
                             p.y() + offset.y(), 0);
        }
        doc.RecalcObject(obj);
    }
    selectAll(doc);
    EXPECT_EQ(sheet.openObjects([&] { MapViewWindow::Show(QStringLiteral("Objects"), &doc); }), 2);
}

// The drawing editor opened on a parcel at real coordinates, its contour
// selected: "Objects" from the editor prints the parcel on the sheet.
VLM_BOTH_BACKENDS(MapViewWindow, ParcelFromDrawingEditorOnBlankSheet, DbKind kind) {
    RegisterDb db(kind);
    ObjectsSheet sheet;
    const double n0 = 5400000, e0 = 1300000;
    const int a = db.addParcel(QStringLiteral("1"), 0);
    db.addContour(a, {{n0, e0}, {n0 + 40, e0}, {n0 + 45, e0 + 30}, {n0 + 10, e0 + 38}, {n0, e0}});
    ASSERT_TRUE(db.startOn(a));
    StartData().CurrentScale = QStringLiteral("0");
    TDrawVlm* editor = ShowDrawVlm();
    ASSERT_NE(editor, nullptr);
    selectAll(editor->Doc);
    ASSERT_FALSE(editor->Doc.Selection.Items.isEmpty());
    EXPECT_GE(sheet.openObjects([] { DrawingLinks::MapViewObjects(); }), 1);
    FreeDrawVlm();
}

// The register's contour and plan views at real coordinates, printed on the
// blank sheet as the first thing done in the view: the view opened fitted,
// and the sheet holds the parcel inside its page.
VLM_BOTH_BACKENDS(MapViewWindow, RegisterViewPrintedAtOnce, DbKind kind) {
    RegisterDb db(kind);
    const double n0 = 5400000.5, e0 = 1300000.25;
    const QList<QPointF> ring{{n0, e0}, {n0 + 40, e0}, {n0 + 45, e0 + 30}, {n0 + 10, e0 + 38}, {n0, e0}};
    const int a = db.addParcel(QStringLiteral("1"), 0);
    db.addContour(a, ring);
    db.build.plan(a, u("Поле"), NumberedPoints(ring));
    ASSERT_TRUE(db.startOn(a));
    ObjectsSheet sheet;
    ActiveMainWindow window;
    const QString pdf = sheet.dir.filePath(QStringLiteral("sheet.pdf"));
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        ASSERT_TRUE(engine.prepare());
        ReportExport::toPdf(*engine.prepared(), pdf);
    });
    const struct {
        const char* item;
        const char* hint;
    } views[] = {{"nPointShow", "Polygon"}, {"mShowPlan", "Plan"}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.item);
        QFile::remove(pdf);
        sheet.runner.expect("MapView", [&](QDialog* d) -> int {
            auto* w = static_cast<TMapView*>(d);
            w->show();
            QCoreApplication::processEvents();
            EXPECT_EQ(w->Hint(), QString::fromLatin1(v.hint));
            // The picture shown is the one written, its lines in its box.
            const auto expectFitted = [w] {
                ASSERT_TRUE(w->logic.Picture);
                const QRect box(0, -int(w->logic.WmfHeight), int(w->logic.WmfWidth), int(w->logic.WmfHeight));
                int lines = 0;
                for (const PictureRecord& r : w->logic.Picture->records())
                    if (r.kind == PictureRecord::Polyline) {
                        ++lines;
                        for (const QPoint& p : r.points)
                            EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(p)) << p.x() << " " << p.y();
                    }
                EXPECT_GE(lines, 1);
            };
            expectFitted();
            // The window taking another size (as a window manager maximises
            // it after it appears) keeps it fitted.
            const double scale = w->logic.Scale;
            w->setWindowState(Qt::WindowNoState);
            w->resize(w->width() * 3 / 4, w->height() / 2);
            QCoreApplication::processEvents();
            EXPECT_NE(w->logic.Scale, scale);
            expectFitted();
            w->N5->trigger();
            const PdfInk ink = pdfInk(pdf);
            EXPECT_GT(ink.Pixels, 50) << "the parcel is on the sheet";
            EXPECT_GE(ink.Millimetres.left(), 0);
            EXPECT_GE(ink.Millimetres.top(), 0);
            EXPECT_LE(ink.Millimetres.right(), ink.Page.width());
            EXPECT_LE(ink.Millimetres.bottom(), ink.Page.height());
            w->hide();
            return 0;
        });
        QAction* item = window.main->Item(QString::fromLatin1(v.item));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_EQ(sheet.runner.pending(), 0);
    }
}
