// A parcel whose contour holds a cut-out, typed through the register's point
// card as an operator types it: the five corners closed by the first, then
// the cut-out's four corners drawn the other way (once closed, once left
// open). The register's recalculation, the drawing editor opened on the
// parcel, the documents printed from it and the map window's coordinate
// sheet all give the outer ring's area less the cut-out's.
#include "app/tests/ParcelInWindows.h"
#include "app/tests/ProgramFixture.h"
#include "app/tests/TypedContours.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "drawing/FDrawVlm.h"
#include "drawing/LabelIndex.h"
#include "map/document/MapDocument.h"
#include "map/plotvue/FPlotvue.h"
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportEngine.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "register/main/FMain.h"
#include "register/tests/WindowFixture.h"
#include "shell/FStart.h"
#include "shell/ReportRunner.h"
#include "shell/Settings.h"
#include "testsupport/FiveCornerPlot.h"
#include "testsupport/PdfText.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"
#include "testsupport/Typing.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// One row, the tables and columns written {Name} (XMin and XMax are no
// system columns on PostgreSQL then).
QVariantList row(const QString& sql, const QVariantList& binds) {
    return SqlRun::firstRow(DbConnection::current(), sql, binds, SqlText::Braced);
}

QList<double> numbers(const QVariantList& values) {
    QList<double> r;
    for (const QVariant& v : values)
        r << v.toDouble();
    return r;
}

// The cut-out: 6 m (north) by 8 m (east), near the plot's south side and
// away from its middle, drawn anticlockwise against the plot's clockwise
// corners; 1,100.00 - 48.00 m² are left.
constexpr double kX0 = 5400000, kY0 = 1300000;
constexpr double kCutXMin = kX0 + 4, kCutXMax = kX0 + 10, kCutYMin = kY0 + 4, kCutYMax = kY0 + 12;
constexpr double kLeft = kPlotArea - 48;
// Both rings, every side rounded to the centimetre: 131.24 + 28 m.
constexpr double kBothRings = kPlotPerimeter + 28;

TypedContour typedCorners(bool cutClosed) {
    return PlotWithCutOut(kX0, kY0, kCutXMin, kCutYMin, kCutXMax, kCutYMax, cutClosed);
}

bool inCutOut(double x, double y) {
    return x > kCutXMin && x < kCutXMax && y > kCutYMin && y < kCutYMax;
}

// The contour's and the parcel's stored measures.
QList<double> contourMeasures(int contour) {
    return numbers(row(QStringLiteral("SELECT {Area}, {Perimetr}, {XMin}, {YMin}, {XMax}, {YMax}, {XCenter}, "
                                      "{YCenter} FROM {Polygon} WHERE {ID_Polygon} = ?"),
                       {contour}));
}
QList<double> parcelMeasures(int parcel) {
    return numbers(row(
        QStringLiteral(
            "SELECT {Area}, {Area_Control}, {Perimetr}, {Area_Build} FROM {Object} WHERE {ID_Object} = ?"),
        {parcel}));
}

void expectTexts(const QString& text, const QStringList& shows, const QStringList& hides) {
    for (const QString& s : shows)
        EXPECT_TRUE(text.contains(s)) << "missing: " << s.toStdString() << "\nin: " << text.toStdString();
    for (const QString& s : hides)
        EXPECT_FALSE(text.contains(s)) << "present: " << s.toStdString() << "\nin: " << text.toStdString();
}

void cutOutAreas(bool postgres, bool cutClosed) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    RunningProgram program(postgres);
    ASSERT_TRUE(program.up());

    RegisterBuilder b(DbConnection::current());
    const int parcel = b.parcel({.Address = u("вул. Польова, 14"), .ID_State = 0});
    TMain* main = RegisterOnParcel(parcel);
    ASSERT_NE(main, nullptr);
    // The land balance written at every recalculation (the register window
    // has read the settings file by now).
    Settings::SetChoice(Setting::RadioGroup31, 0);

    // The contour and its points, each through the point card.
    const TypedContour corners = typedCorners(cutClosed);
    TypeContours(main, modal, {corners});
    const int contour =
        row(QStringLiteral("SELECT {ID_Polygon} FROM {Polygon} WHERE {ID_Object} = ?"), {parcel})
            .value(0)
            .toInt();
    ASSERT_GT(contour, 0);
    ASSERT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM {Point} WHERE {ID_Polygon} = ?"), {contour})
                  .value(0)
                  .toInt(),
              int(corners.size()));

    // The register's recalculation: the contour's area is the difference,
    // its perimeter both rings', its extent and centre the plot's.
    main->Item(QStringLiteral("ToolButton11"))->trigger();
    const QList<double> byRegister = contourMeasures(contour);
    ASSERT_EQ(byRegister.size(), 8);
    EXPECT_NEAR(byRegister[0], kLeft, 1e-6);
    EXPECT_NEAR(byRegister[1], kBothRings, 1e-9);
    EXPECT_EQ(byRegister.mid(2, 4), (QList<double>{kX0, kY0 - 6.25, kX0 + 46.38, kY0 + 31.25}));
    const QList<double> parcelByRegister = parcelMeasures(parcel);
    EXPECT_EQ(parcelByRegister, (QList<double>{kLeft, kLeft, kBothRings, kLeft}));

    // The drawing editor recalculates on opening and stores the same.
    TDrawVlm* editor = EditorFromRegister();
    ASSERT_NE(editor, nullptr);
    const QList<double> byEditor = contourMeasures(contour);
    ASSERT_EQ(byEditor.size(), 8);
    EXPECT_NEAR(byEditor[0], byRegister[0], 1e-6);
    EXPECT_EQ(byEditor.mid(1), byRegister.mid(1));
    EXPECT_EQ(parcelMeasures(parcel), parcelByRegister);
    // The picture's area captions say the same and stand off the cut-out.
    int captions = 0;
    for (const TLabelRecord& l : editor->Composer.Labels)
        if (l.Kind == LabelKind::ContourCaption || l.Kind == LabelKind::ParcelCaption) {
            ++captions;
            EXPECT_TRUE(l.Text.endsWith(u("1052,00 кв.м."))) << l.Text.toStdString();
            EXPECT_FALSE(inCutOut(l.Value(2), l.Value(1))) << l.Value(2) << " " << l.Value(1);
        }
    EXPECT_GT(captions, 0);

    // The documents printed from the editor: the contour's area, the
    // parcel's, and its land balance.
    {
        Printed printed(pdftotext);
        for (const char* item : {"N46", "N215"}) {
            QAction* a = editor->findChild<QAction*>(QString::fromLatin1(item));
            ASSERT_NE(a, nullptr) << item;
            a->trigger();
        }
        const QString sheet = printed.texts.value(u("Описание границ и ведомость координат.frf"));
        expectTexts(sheet, {u("Контур № 1, площа 1052,00 кв.м"), u("1052,00 кв.м")},
                    {u("1148,00"), u("площа 48,00")});
        expectTexts(printed.texts.value(u("Техническая документация.frf")), {u("1052,00")}, {u("1148,00")});
    }
    EXPECT_EQ(parcelMeasures(parcel), parcelByRegister) << "the land balance leaves the built-up area";
    editor->close();
    QApplication::processEvents();

    // The map window's coordinate sheet of the parcel: the same area, and
    // both rings' perimeter.
    TPlotvue* map = MapWithTheParcelSelected();
    ASSERT_NE(map, nullptr);
    {
        Printed printed(pdftotext);
        map->N134->trigger();
        const QString sheet = printed.texts.value(u("Ведомость координат объектов.frf"));
        expectTexts(sheet, {u("Площа: 1052,00 кв.м, периметр: 159,2")}, {u("1148,00")});
    }
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    EXPECT_TRUE(modal.unexpected().isEmpty()) << modal.unexpected().join('|').toStdString();
}
} // namespace

TEST(GuiCutOutAreas, ClosedCutOutSqlite) {
    cutOutAreas(false, true);
}

TEST(GuiCutOutAreas, OpenCutOutSqlite) {
    cutOutAreas(false, false);
}

TEST(GuiCutOutAreas, ClosedCutOutPostgres) {
    VLM_REQUIRE_PG();
    cutOutAreas(true, true);
}
