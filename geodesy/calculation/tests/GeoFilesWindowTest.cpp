// The calculation window's file commands on the user's road: the project
// written to an exchange file and read back, its coordinates handed to the
// import window and a parcel point taken as a fixed point.
#include "data/tests/WorkingRows.h"
#include "geodesy/LstProject.h"
#include "geodesy/calculation/FCalcGeodetic.h"
#include "geodesy/files/GeoFileCommands.h"
#include "geodesy/points/LstPoint.h"
#include "geodesy/scheme/TraverseSchemeData.h"
#include "geodesy/tests/GeodeticFixture.h"
#include "register/records/RegisterWindowsUi.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QAction>
#include <QFileDialog>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// Runs on each way out of the test, including a failed ASSERT, so no window and no import hook
// outlives the project they were opened on.
struct WindowsGone {
    ~WindowsGone() {
        CalcGeodeticWindow::Reset();
        ListPointWindow::Reset();
        GeodesyWindows::reset();
        RegisterWindows::reset();
        GeoFileCommands::AddImportLines.reset();
    }
};
// Table and column names cannot be bound as query parameters, so they are spliced into the text,
// while the project's key is bound. Pass only literal names here.
int rowCount(GeoProject& g, const char* table, const char* projectColumn) {
    return g.m
        .value(QStringLiteral("Select Count(*) From %1 Where %2 = ?")
                   .arg(QString::fromLatin1(table), QString::fromLatin1(projectColumn)),
               {g.project})
        .toInt();
}
} // namespace

VLM_BOTH_BACKENDS(GeoFilesWindow, MainRoad, DbKind kind) {
    GeoProject g(kind);
    DM1->LoginRights.insert(40);
    DM1->LoginRights.insert(41);
    g.fixed(u("A"), 1000, 2000);
    g.station(1, u("A"), 0, 100, 90);
    g.station(1, u("5"), 0, 0);
    g.m.run("Insert Into Geomove (ID_Geodetic, Type, Number) Values (?, 0, 1)", {g.project});
    RegisterBuilder b(g.m.conn());
    const int parcel = b.parcel({.IKN = QStringLiteral("0000000002"), .ID_State = 0, .ID_Type = QVariant()});
    b.contour({.ID_Object = parcel}, {QPointF(1000, 2100), QPointF(1100, 2100), QPointF(1100, 2200)});
    WorkingRows::opened(g.m.dm1->QbObject).refresh();
    ASSERT_TRUE(g.m.dm1->QbObject->locate(QStringLiteral("ID_Object"), parcel));
    // The traverse row above went in by plain SQL, so the datasets are reread before the window
    // opens on them.
    for (Dataset* ds : {g.dm3.TGeoStation, g.dm3.TGeomove, g.dm3.TGeoProj})
        ds->refresh();
    QStringList handed;
    // Stands in for the import window and collects the lines it would receive. The lambda holds a
    // reference to the local list, so the hook has to be cleared before that list is destroyed.
    GeoFileCommands::AddImportLines = [&handed](const QStringList& lines) { handed << lines; };
    TraverseSchemeData scheme(g.dm3, g.calc);
    // Declared after the project, the list and the scheme, hence destroyed before them: the
    // windows and the hook go while what they refer to still exists.
    WindowsGone gone;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.equ"));
    ScriptedModalRunner runner;
    // This body runs inside Show below, while the window is open. Each nested dialog is expected
    // just before the action that opens it, and the checks after a trigger rely on that dialog
    // having already closed.
    runner.expect("CalcGeodetic", [&](QDialog* d) {
        auto* w = static_cast<TCalcGeodetic*>(d);
        w->show();
        runner.expect("CalcGeodeticSaveDialog1", [&](QDialog* f) {
            EXPECT_EQ(static_cast<QFileDialog*>(f)->defaultSuffix(), QStringLiteral("equ"));
            static_cast<QFileDialog*>(f)->selectFile(path);
            return int(QDialog::Accepted);
        });
        w->N25->trigger();
        EXPECT_TRUE(GeoFileCommands::ReadWhole(path).startsWith("!Vlm6"));
        runner.expect("CalcGeodeticOpenDialog1", [&](QDialog* f) {
            static_cast<QFileDialog*>(f)->selectFile(path);
            return int(QDialog::Accepted);
        });
        w->N27->trigger();
        // Reading the project's own file back doubles its rows: one fixed point becomes 2, two
        // stations become 4.
        EXPECT_EQ(rowCount(g, "Geostation", "ID_Geodetic"), 2) << "the reader adds to the project";
        EXPECT_EQ(rowCount(g, "Geoproject", "ID_Geodetic"), 4);
        EXPECT_EQ(w->TabCntProj->count(), 1);

        EXPECT_TRUE(w->N6->isEnabled());
        w->N6->trigger();
        // Uncomputed stations (X, Y and Z all 0) are left out.
        const int computed = g.m.value("Select Count(*) From Geoproject Where ID_Geodetic = ? And "
                                       "(Coalesce(X, 0) <> 0 Or Coalesce(Y, 0) <> 0 Or Coalesce(Z, 0) <> 0)",
                                       {g.project})
                                 .toInt();
        // Without this, a project with nothing computed would pass the next comparison as 0 equal
        // to 0.
        EXPECT_GT(computed, 0);
        EXPECT_EQ(handed.size(), computed);
        // On an empty list value(0) gives an empty string, so the check fails instead of reading
        // out of range.
        EXPECT_TRUE(handed.value(0).startsWith(QStringLiteral("00001"))) << handed.value(0).toStdString();

        // A parcel vertex as a fixed point while the fixed points are shown.
        w->PageControl1->setCurrentIndex(0);
        runner.expect("ListPoint", [&](QDialog* p) {
            auto* picker = static_cast<TListPoint*>(p);
            picker->show();
            picker->SpeedButton1->click();
            // Hands on the result the click left in the picker, so a click that did not accept is
            // not hidden.
            return picker->result();
        });
        w->N28->trigger();
        // The two rows left after the import plus the picked vertex.
        EXPECT_EQ(rowCount(g, "Geostation", "ID_Geodetic"), 3);
        w->accept();
        return int(QDialog::Accepted);
    });
    CalcGeodeticWindow::Show(g.dm3, g.calc, scheme);
    // Also catches a window that never opened, since its expectation would still be waiting.
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_TRUE(g.prompt.unexpected().isEmpty());
}
