// The map window in the main frame keeps its view while the frame's other
// windows come and go: left for the register and brought back by "Окна",
// closed (minimised) and restored, it shows the parcel at the scale it had;
// its plan prints at that scale, and so do the drawing editor's prints that
// follow, which take the scale the plan left.
#include "app/tests/ParcelInWindows.h"
#include "app/tests/ProgramFixture.h"
#include "common/MapVlmUi.h"
#include "drawing/FDrawVlm.h"
#include "map/plotvue/FFirstOpen.h"
#include "map/plotvue/FPlotvue.h"
#include "shell/StartData.h"
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {
void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The extent of the points of an SVG picture's polylines (the parcel's
// sides in the drawing editor's picture), in the picture's units.
QRectF polylineExtent(const QString& svg) {
    QFile f(svg);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    double left = 0, right = 0, top = 0, bottom = 0;
    bool any = false;
    static const QRegularExpression polyline(QStringLiteral(R"re(<polyline[^>]*\spoints="([^"]*)")re"));
    for (auto m = polyline.globalMatch(text); m.hasNext();)
        for (const QString& pair : m.next().captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList xy = pair.split(QLatin1Char(','));
            if (xy.size() != 2)
                continue;
            const double x = xy[0].toDouble(), y = xy[1].toDouble();
            left = any ? std::min(left, x) : x;
            right = any ? std::max(right, x) : x;
            top = any ? std::min(top, y) : y;
            bottom = any ? std::max(bottom, y) : y;
            any = true;
        }
    return any ? QRectF(left, top, right - left, bottom - top) : QRectF();
}
} // namespace

TEST(GuiMapInFrame, TheMapKeepsItsScaleThroughTheFramesWindowsAndPrintsAtIt) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    ScriptedPrompt prompt;
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    // A parcel of 40 m by 40 m in the register, the frame shown with it.
    SquareParcel square;
    RegisterBuilder b(DbConnection::current());
    square.parcel = b.parcel({.Address = QStringLiteral("вул. Польова, 3"), .ID_State = 0});
    square.contour = b.contour({.ID_Object = square.parcel, .Number = 1});
    square.points = b.points(VertexTable::Parcel(), square.contour, SquareRing(5000, 1000, 40));
    DM1->QbObject->refresh();
    ScriptedModalRunner modal;
    modal.expect(QStringLiteral("Info"), [](QDialog*) { return int(QDialog::Rejected); });
    Start->resize(1366, 768);
    Start->show();
    QApplication::setActiveWindow(Start);
    settle();
    ASSERT_EQ(modal.pending(), 0);
    // The drawing editor opened on it (F6) gives it its shape on the map.
    Start->wObjectClick();
    settle();
    PressF6(Start);
    TDrawVlm* editor = DrawVlm;
    ASSERT_NE(editor, nullptr);
    editor->close();
    QApplication::setActiveWindow(Start);
    settle();

    // The map with the register's parcels, the welcome window closed, the
    // parcels in view.
    Start->wMapClick();
    settle();
    auto* map = dynamic_cast<TPlotvue*>(Start->RegisterWindow(RegisterWindowKind::Plotvue));
    ASSERT_NE(map, nullptr);
    TFirstOpen::Instance()->close();
    map->N66->trigger();
    settle();
    ASSERT_TRUE(map->Doc().HasLayers());
    map->TbViewLayers->trigger();
    settle();
    QMdiArea* area = Start->mdiArea();
    auto* mapSub = qobject_cast<QMdiSubWindow*>(map->parentWidget());
    ASSERT_NE(mapSub, nullptr);
    ASSERT_EQ(area->currentSubWindow(), mapSub);
    const double scale = map->Doc().Denominator();
    const QSize size = map->MapImage->size();
    ASSERT_GT(size.height(), 200);
    const double centreX = map->Doc().View.CentreX, centreY = map->Doc().View.CentreY;

    // To the register by the map's "Окна" and back by the frame's "Карта",
    // five times; then closed, which minimises it, and brought back.
    QAction* toRegister = map->findChild<QAction*>(QStringLiteral("N116"));
    QAction* toMap = Start->findChild<QAction*>(QStringLiteral("wMap"));
    ASSERT_NE(toRegister, nullptr);
    ASSERT_NE(toMap, nullptr);
    for (int trip = 1; trip <= 6; ++trip) {
        SCOPED_TRACE(trip);
        if (trip <= 5) {
            toRegister->trigger();
            settle();
            ASSERT_EQ(Start->ActiveKind(), RegisterWindowKind::Main);
        } else {
            // Closing offers to save the new map project: not saved.
            modal.expect(QStringLiteral("SaveProjectDialog"),
                         [](QDialog*) { return int(QDialog::Rejected); });
            mapSub->close();
            settle();
            ASSERT_TRUE(mapSub->isMinimized());
            ASSERT_EQ(modal.pending(), 0);
        }
        toMap->trigger();
        settle();
        ASSERT_EQ(area->currentSubWindow(), mapSub);
        EXPECT_FALSE(mapSub->isMinimized());
        EXPECT_EQ(map->MapImage->size(), size);
        EXPECT_NEAR(map->Doc().Denominator(), scale, scale * 1e-9);
        EXPECT_DOUBLE_EQ(map->Doc().View.CentreX, centreX);
        EXPECT_DOUBLE_EQ(map->Doc().View.CentreY, centreY);
        // The document the user chose not to save is still the window's.
        EXPECT_TRUE(map->Doc().HasLayers());
    }

    // The drawing editor opened on the parcel and left open, at a scale of
    // its own.
    Start->wObjectClick();
    settle();
    PressF6(Start);
    editor = DrawVlm;
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(StartData().CurrentScale, QString::number(qRound64(scale)));
    QApplication::setActiveWindow(Start);
    toMap->trigger();
    settle();
    ASSERT_EQ(area->currentSubWindow(), mapSub);

    // "Печать" → "План" at the view's scale, which the prints after it share.
    Printed printed(pdftotext);
    map->N135->trigger();
    ASSERT_EQ(printed.pdfs.size(), 1);
    const qint64 denominator = qRound64(scale);
    EXPECT_EQ(StartData().CurrentScale, QString::number(denominator));
    // The parcel's 40 m square drawn at that scale, in the middle of the
    // picture the template stretches to the view's size on paper from the
    // page's 10 mm margin; the heading is narrower than the square.
    const PdfInk plan = pdfInk(printed.pdfs.last());
    const double side = 40000.0 / scale, pixel = 25.4 / 30;
    EXPECT_NEAR(plan.Millimetres.width(), side, 2 * pixel);
    EXPECT_NEAR(plan.Millimetres.center().x(), 10 + map->Doc().View.ViewWidth / 200, 2 * pixel);
    EXPECT_NEAR(plan.Millimetres.bottom(), 10 + 10 + (map->Doc().View.ViewHeight / 100 + side) / 2,
                2 * pixel);

    // Back in the editor, its cadastral file draws the parcel at the scale
    // the plan left: the square's sides in the picture the template shows.
    QApplication::setActiveWindow(editor);
    settle();
    QAction* cadastralFile = editor->findChild<QAction*>(QStringLiteral("N5"));
    ASSERT_NE(cadastralFile, nullptr);
    cadastralFile->trigger();
    ASSERT_EQ(printed.pdfs.size(), 2);
    const QString file = printed.texts.value(QString::fromUtf8("Кадастровое дело.frf"));
    EXPECT_TRUE(file.contains(QStringLiteral("вул. Польова, 3"))) << file.toStdString();
    EXPECT_GT(pdfInk(printed.pdfs.last()).Pixels, 0);
    EXPECT_EQ(StartData().CurrentScale, QString::number(denominator));
    const QRectF sides = polylineExtent(QDir(StartData().WorkPath).filePath(QStringLiteral("Tmp.svg")));
    EXPECT_NEAR(sides.width(), 4000000.0 / denominator, 2);
    EXPECT_NEAR(sides.height(), 4000000.0 / denominator, 2);
    editor->close();

    // Minimised, whichever way, and brought back by "Карта", the map comes
    // back as it was at that moment: restored by its own button in between,
    // at its own size; maximised by it, maximised.
    QApplication::setActiveWindow(Start);
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised);
        mapSub->showMaximized();
        settle();
        mapSub->showMinimized();
        settle();
        mapSub->showNormal();
        if (maximised)
            mapSub->showMaximized();
        settle();
        mapSub->showMinimized();
        settle();
        toMap->trigger();
        settle();
        EXPECT_FALSE(mapSub->isMinimized());
        EXPECT_EQ(mapSub->isMaximized(), maximised);
    }
}
