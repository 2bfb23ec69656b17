// The point window's commands that store the pane's ArcView polygons.
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/gis/ArcViewPolygons.h"
#include "exchange/points/FImpPrism.h"
#include "geometry/GeometryDb.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"

void TImpPrism::ArcViewClick(ArcViewPolygons::Target kind) {
    if (!DM1 || !DM2)
        return;
    // The controls go into Pane first because Read takes both the lines and the settings from it.
    // Reading ends before RunStoring begins, so a text that cannot be read stores nothing.
    PaneFromControls();
    const QVector<ArcViewPolygons::Polygon> polygons =
        ArcViewPolygons::Read(Pane.Lines, Pane, kind, Geometry::Db::RecalcSettingsFromSettings().Precision);
    ArcViewPolygons::Result result;
    RunStoring([&](GreedGauges& gauges) {
        result = ArcViewPolygons::Store(*DM1, DbConnection::current(), polygons, kind, gauges);
        // False tells RunStoring that the user stopped; the captured result outlives the lambda
        // for the summary.
        return !result.Stopped;
    });
    const QString summary = ArcViewPolygons::Summary(result);
    if (!summary.isEmpty())
        Prompt::information(summary);
}
