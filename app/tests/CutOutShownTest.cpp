// A parcel whose contour holds a cut-out around the middle of its extent,
// typed through the register's cards as an operator types it, with
// neighbours entered on the plot's and the cut-out's corners: the drawing
// editor's highlight leaves the cut-out clear, the parcel view's captions
// stand on the land, and the parcel view and the map window's coordinate
// sheet print the perimeter the register stores (the sides rounded to the
// centimetre, summed).
#include "app/tests/ParcelInWindows.h"
#include "app/tests/ProgramFixture.h"
#include "app/tests/TypedContours.h"
#include "data/Data1.h"
#include "drawing/FDrawVlm.h"
#include "map/MapWindowsUi.h"
#include "map/document/MapDocument.h"
#include "map/parcelview/FMapVlm.h"
#include "map/plotvue/FPlotvue.h"
#include "platform/dataset/Dataset.h"
#include "platform/picture/VectorPicture.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "register/CommandMap.h"
#include "register/main/FMain.h"
#include "register/records/EdVector.h"
#include "register/tests/WindowFixture.h"
#include "shell/FStart.h"
#include "testsupport/FiveCornerPlot.h"
#include "testsupport/PdfText.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"
#include "testsupport/Typing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

QVariantList row(const QString& sql, const QVariantList& binds) {
    return SqlRun::firstRow(DbConnection::current(), sql, binds, SqlText::Braced);
}

// The cut-out: 16 m (north) by 15 m (east) around the middle of the plot's
// extent (northing +23.19, easting +12.50), drawn anticlockwise against the
// plot's clockwise corners. 1,100.00 - 240.00 m² are left; the sides, each
// rounded to the centimetre, sum to 131.24 + 62 m, where the exact sides
// give 193.2349 m.
constexpr double kX0 = 5400000, kY0 = 1300000;
constexpr double kCutXMin = kX0 + 15, kCutXMax = kX0 + 31, kCutYMin = kY0 + 5, kCutYMax = kY0 + 20;

// The pixels of the blue hatch (its lines smoothed into the white) in a
// square of 2 * half + 1 pixels.
int bluePixels(const QImage& image, const QPoint& centre, int half) {
    int n = 0;
    for (int y = centre.y() - half; y <= centre.y() + half; ++y)
        for (int x = centre.x() - half; x <= centre.x() + half; ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.blue() - std::max(c.red(), c.green()) > 60;
        }
    return n;
}

void cutOutShown(bool postgres, bool cutClosed) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    RunningProgram program(postgres);
    ASSERT_TRUE(program.up());

    RegisterBuilder b(DbConnection::current());
    const int parcel = b.parcel({.Address = u("вул. Польова, 16"), .ID_State = 0});
    TMain* main = RegisterOnParcel(parcel);
    ASSERT_NE(main, nullptr);
    auto enter = [main](const char* grid) {
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(main->Grid(QString::fromLatin1(grid)), &in);
    };

    // The contour and its points, each through the point card.
    TypeContours(main, modal, {PlotWithCutOut(kX0, kY0, kCutXMin, kCutYMin, kCutXMax, kCutYMax, cutClosed)});
    // Neighbours from the plot's first corner, its third and the cut-out's
    // first, through the adjacency card.
    Dataset* points = DM1->TbPoint;
    for (const int sort : {1, 3, 7}) {
        ASSERT_TRUE(points->locate(QStringLiteral("SortNumber"), sort)) << sort;
        enter("DBGridVector");
        modal.expect("NewVector", [sort](QDialog* d) {
            typeInto(static_cast<TNewVector*>(d)->DBComboBoxOpismej->lineEdit(),
                     u("землі сусіда ") + QString::number(sort));
            child<QPushButton>(d, "SpeedButton1")->click();
            return d->result();
        });
        main->Item(QStringLiteral("nVectorNew"))->trigger();
    }
    main->Item(QStringLiteral("ToolButton11"))->trigger();
    const QVariantList measures =
        row(QStringLiteral("SELECT {Area}, {Perimetr} FROM {Object} WHERE {ID_Object} = ?"), {parcel});
    ASSERT_EQ(measures.size(), 2);
    EXPECT_NEAR(measures[0].toDouble(), kPlotArea - 240, 1e-6);
    EXPECT_NEAR(measures[1].toDouble(), kPlotPerimeter + 62, 1e-9);

    // The parcel view of the contour: its captions on the land, its
    // perimeter the register's.
    modal.expect("MapView", [&](QDialog* d) -> int {
        auto* w = static_cast<TMapView*>(d);
        w->show();
        EXPECT_EQ(w->Hint(), QStringLiteral("Polygon"));
        EXPECT_TRUE(w->logic.Picture) << "the view drew nothing";
        if (!w->logic.Picture)
            return 0;
        QStringList captions;
        for (const PictureRecord& r : w->logic.Picture->records()) {
            if (r.kind != PictureRecord::Text || !(r.text.endsWith(u(" м.")) || r.text.endsWith(u("кв.м."))))
                continue;
            captions << r.text;
            // The middle of the text's top: the caption's easting, and its
            // northing moved by a text's height (large on a small view).
            // The extent's middle lies in the cut-out; the caption stands on
            // its northing, beside the cut-out.
            const QPointF at = r.toPicture.map(QPointF(r.points.at(0)));
            const QPointF ground = w->logic.ScreenToWorld(at.x(), at.y());
            EXPECT_FALSE(ground.x() > kCutYMin && ground.x() < kCutYMax)
                << r.text.toStdString() << " at " << ground.y() << " " << ground.x();
        }
        EXPECT_TRUE(captions.contains(u("860,00 кв.м."))) << captions.join('|').toStdString();
        EXPECT_TRUE(captions.contains(u("P = 193,24 м."))) << captions.join('|').toStdString();
        w->hide();
        return 0;
    });
    CommandMap::MapView(CommandMap::ViewOf::Polygon);
    EXPECT_EQ(modal.pending(), 0);

    // The drawing editor with all parcels and the current one highlighted:
    // the land hatched, the cut-out clear.
    TDrawVlm* editor = EditorFromRegister();
    ASSERT_NE(editor, nullptr);
    for (const char* item : {"NViewAll", "nMarkPolygon"}) {
        QAction* a = editor->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        if (!a->isChecked())
            a->trigger();
        ASSERT_TRUE(a->isChecked()) << item;
    }
    ASSERT_TRUE(editor->Composer.Picture);
    const QImage image = editor->Composer.Picture->toImage(96);
    const QPoint land = editor->Doc.WorldToScreen(kY0 + 12.5, kX0 + 7.5);
    const QPoint hole = editor->Doc.WorldToScreen(kY0 + 12.5, (kCutXMin + kCutXMax) / 2);
    ASSERT_GT((hole - land).manhattanLength(), 40) << "the parcel is too small on the screen";
    EXPECT_GT(bluePixels(image, land, 8), 0) << "the land is hatched";
    EXPECT_EQ(bluePixels(image, hole, 8), 0) << "the cut-out is clear";
    editor->close();
    QApplication::processEvents();

    // The map window's coordinate sheet of the parcel: the register's perimeter.
    TPlotvue* map = MapWithTheParcelSelected();
    ASSERT_NE(map, nullptr);
    {
        Printed printed(pdftotext);
        map->N134->trigger();
        const QString sheet = printed.texts.value(u("Ведомость координат объектов.frf"));
        EXPECT_TRUE(sheet.contains(u("Площа: 860,00 кв.м, периметр: 193,24 м"))) << sheet.toStdString();
    }
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    EXPECT_TRUE(modal.unexpected().isEmpty()) << modal.unexpected().join('|').toStdString();
}
} // namespace

TEST(GuiCutOutShown, OpenCutOutSqlite) {
    cutOutShown(false, false);
}

TEST(GuiCutOutShown, ClosedCutOutPostgres) {
    VLM_REQUIRE_PG();
    cutOutShown(true, true);
}
