// A parcel of two separate plots typed through the register's cards: the
// first clockwise with two cut-outs drawn against it (one closed, the last
// left open), the second typed anticlockwise. Whatever the setting
// "Площадь против часовой стрелки", the parcel's area is the plots' areas
// added, each less its cut-outs: after the register's recalculation, after
// the drawing editor opens, after a vertex is dragged in the editor, and on
// the map window's coordinate sheet. The expected area is worked out here
// from the stored points, ring by ring.
#include "app/tests/ParcelInWindows.h"
#include "app/tests/ProgramFixture.h"
#include "app/tests/TypedContours.h"
#include "data/Data1.h"
#include "drawing/EditorViewUi.h"
#include "drawing/FDrawVlm.h"
#include "map/document/MapDocument.h"
#include "map/plotvue/FPlotvue.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "register/main/FMain.h"
#include "shell/FStart.h"
#include "shell/Settings.h"
#include "testsupport/PdfText.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QApplication>
#include <QSqlQuery>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

QVariantList row(const QString& sql, const QVariantList& binds) {
    return SqlRun::firstRow(DbConnection::current(), sql, binds, SqlText::Braced);
}

constexpr double kX0 = 5400000, kY0 = 1300000;

// The five-corner plot (1 100 m², clockwise), a closed cut-out of 6 by 8 m
// and an open one of 10 by 6 m, both anticlockwise; then a separate plot of
// 20 by 30 m 100 m east, typed anticlockwise and left open.
std::vector<TypedContour> typedContours() {
    TypedContour holed = PlotWithCutOut(kX0, kY0, kX0 + 4, kY0 + 4, kX0 + 10, kY0 + 12, true);
    holed.insert(holed.end(), {{10, kX0 + 20, kY0 + 8},
                               {11, kX0 + 20, kY0 + 14},
                               {12, kX0 + 30, kY0 + 14},
                               {13, kX0 + 30, kY0 + 8}});
    TypedContour separate = {
        {1, kX0, kY0 + 100}, {2, kX0, kY0 + 130}, {3, kX0 + 20, kY0 + 130}, {4, kX0 + 20, kY0 + 100}};
    return {holed, separate};
}

struct Place {
    double Number, X, Y;
};

// A ring's area by the shoelace sum, taken absolute.
double ringArea(const std::vector<Place>& ring) {
    double s = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Place& a = ring[i];
        const Place& b = ring[(i + 1) % ring.size()];
        s += a.X * b.Y - b.X * a.Y;
    }
    return std::fabs(s) / 2;
}

// The rows of a statement written {Name}.
std::vector<QVariantList> rows(const QString& sql, const QVariantList& binds, int columns) {
    QSqlQuery q = SqlRun::exec(DbConnection::current(), sql, binds, SqlText::Braced);
    std::vector<QVariantList> out;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < columns; ++i)
            r << q.value(i);
        out.push_back(r);
    }
    return out;
}

// The parcel's area from its stored points: per contour, its first ring
// less the rings after it (each ring ends at the point repeating its first
// number; a ring left open closes back to its first point).
double expectedArea(int parcel) {
    double total = 0;
    for (const QVariantList& contour : rows(
             QStringLiteral("SELECT {ID_Polygon} FROM {Polygon} WHERE {ID_Object} = ? ORDER BY {ID_Polygon}"),
             {parcel}, 1)) {
        std::vector<std::vector<Place>> rings;
        std::vector<Place> ring;
        for (const QVariantList& r :
             rows(QStringLiteral(
                      "SELECT {Number}, {X}, {Y} FROM {Point} WHERE {ID_Polygon} = ? ORDER BY {SortNumber}"),
                  {contour[0]}, 3)) {
            const Place p{r[0].toDouble(), r[1].toDouble(), r[2].toDouble()};
            if (!ring.empty() && p.Number == ring.front().Number) {
                rings.push_back(ring);
                ring.clear();
            } else {
                ring.push_back(p);
            }
        }
        if (!ring.empty())
            rings.push_back(ring);
        double area = ringArea(rings.front());
        for (size_t k = 1; k < rings.size(); ++k)
            area -= ringArea(rings[k]);
        total += area;
    }
    return std::round(total * 100) / 100;
}

double parcelArea(int parcel) {
    return row(QStringLiteral("SELECT {Area} FROM {Object} WHERE {ID_Object} = ?"), {parcel})
        .value(0)
        .toDouble();
}

// The contours' stored areas in their order.
QList<double> contourAreas(int parcel) {
    QList<double> r;
    for (const QVariantList& v :
         rows(QStringLiteral("SELECT {Area} FROM {Polygon} WHERE {ID_Object} = ? ORDER BY {ID_Polygon}"),
              {parcel}, 1))
        r << v[0].toDouble();
    return r;
}

void separateContours(bool postgres, bool plus) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    RunningProgram program(postgres);
    ASSERT_TRUE(program.up());

    RegisterBuilder b(DbConnection::current());
    const int parcel = b.parcel({.Address = u("вул. Лугова, 7"), .ID_State = 0});
    TMain* main = RegisterOnParcel(parcel);
    ASSERT_NE(main, nullptr);
    Settings::SetChoice(Setting::RadioGroup7, plus ? 1 : 0);

    TypeContours(main, modal, typedContours());
    ASSERT_EQ(contourAreas(parcel).size(), 2);
    ASSERT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM {Point} P JOIN {Polygon} L ON L.{ID_Polygon} = "
                                 "P.{ID_Polygon} WHERE L.{ID_Object} = ?"),
                  {parcel})
                  .value(0)
                  .toInt(),
              19);
    // 1 100 - 48 - 60 for the first plot, 600 for the second.
    const double expected = expectedArea(parcel);
    ASSERT_DOUBLE_EQ(expected, 992 + 600);

    // The register's recalculation: each contour keeps its signed area.
    main->Item(QStringLiteral("ToolButton11"))->trigger();
    EXPECT_DOUBLE_EQ(parcelArea(parcel), expected);
    const QList<double> byRegister = contourAreas(parcel);
    EXPECT_NEAR(byRegister.value(0), 992, 1e-6);
    EXPECT_NEAR(byRegister.value(1), -600, 1e-6);

    // The editor recalculates on opening; with "+" its contours are absolute.
    TDrawVlm* editor = EditorFromRegister();
    ASSERT_NE(editor, nullptr);
    EXPECT_DOUBLE_EQ(parcelArea(parcel), expected);
    const QList<double> byEditor = contourAreas(parcel);
    EXPECT_NEAR(byEditor.value(0), 992, 1e-6);
    EXPECT_NEAR(byEditor.value(1), plus ? 600 : -600, 1e-6);

    // A corner of the separate plot dragged in the editor ("участок" made
    // active and editable first).
    DrawingDocument& doc = editor->Doc;
    editor->MapLayersPanel->show();
    QApplication::processEvents();
    QTreeWidget* list = editor->ListLayers;
    Click(list->viewport(), QPoint(20, list->visualItemRect(list->topLevelItem(0)).center().y()));
    Click(editor->LVLayer->viewport(), QPoint(200, 5));
    ASSERT_EQ(editor->Host.LVLayer.EditImage, EditorHost::ImageEditable);
    editor->MapLayersPanel->hide();
    editor->findChild<QAction*>(QStringLiteral("NShowAll"))->trigger();
    editor->findChild<QAction*>(QStringLiteral("TbEdit"))->trigger();
    QWidget* obj = editor->View->OBJImage;
    const QPoint corner = doc.WorldToScreen(kY0 + 130, kX0 + 20);
    Click(obj, corner);
    ASSERT_TRUE(editor->Interaction.EditHit.OnObject);
    Drag(obj, corner, corner + QPoint(6, -4));
    const double moved = expectedArea(parcel);
    EXPECT_NE(moved, expected) << "the corner moved";
    EXPECT_DOUBLE_EQ(parcelArea(parcel), moved);
    editor->close();
    QApplication::processEvents();

    // The register's recalculation again gives the same.
    main->Item(QStringLiteral("ToolButton11"))->trigger();
    EXPECT_DOUBLE_EQ(parcelArea(parcel), moved);

    // The map window's coordinate sheet of the parcel.
    TPlotvue* map = MapWithTheParcelSelected();
    ASSERT_NE(map, nullptr);
    QString sheet;
    {
        Printed printed(pdftotext);
        map->N134->trigger();
        sheet = printed.texts.value(u("Ведомость координат объектов.frf"));
    }
    const QString shown = u("Площа: ") + TypedNumber(moved) + u(" кв.м");
    EXPECT_TRUE(sheet.contains(shown)) << shown.toStdString() << "\nin: " << sheet.toStdString();

    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    EXPECT_TRUE(modal.unexpected().isEmpty()) << modal.unexpected().join('|').toStdString();
}
} // namespace

TEST(GuiSeparateContours, PlusSettingSqlite) {
    separateContours(false, true);
}

TEST(GuiSeparateContours, MinusSettingSqlite) {
    separateContours(false, false);
}

TEST(GuiSeparateContours, PlusSettingPostgres) {
    VLM_REQUIRE_PG();
    separateContours(true, true);
}

TEST(GuiSeparateContours, MinusSettingPostgres) {
    VLM_REQUIRE_PG();
    separateContours(true, false);
}
