#pragma once
#include "geodesy/transform/CalcRotate.h"
#include "geodesy/transform/TransformXY.h"

#include <QString>

#include <functional>

class EditorHost;
class MainRoutines;
namespace MainGeometry {
class BatchProgress;
}

// The coordinate tools' commands on the working data module without their
// windows. Every rewrite needs the right to edit geometry, checked before
// anything is read; each parcel is written in one transaction together with
// its recalculation, and the data module's datasets are read again on their
// current rows afterwards.
namespace CoordinateCommands {

// What a command does to the collected objects (rotate, apply a key, shift).
using Transform = std::function<void(CalcRotate::Engine&)>;
// The drawing editor's recalculation and redrawing of the current parcel,
// set while its window exists; without it the parcel's contours are
// recalculated in the database.
using EditorRecalc = std::function<void()>;

// Throws VlmError without the right to edit geometry.
void RequireRewriteRight();

// The current parcel's objects collected into engine, transformed and
// written back with the recalculation.
void TransformCurrent(CalcRotate::Engine& engine, const Transform& transform, const EditorRecalc& recalc);

// The batch over the marked parcels: asks the question, then runs the
// transformation on every parcel of the list (with markedRowsOnly only on
// those marked "ю"), each parcel with its recalculation in one transaction,
// a stop request ending the run after the parcel in hand; the list's
// filter, parcel and holder are restored on every way out. The success
// message only after a complete run; true then.
bool TransformMarked(MainRoutines& main, MainGeometry::BatchProgress& progress, bool markedRowsOnly,
                     const Transform& transform, const EditorRecalc& recalc);

// The questions and messages of the commands.
QString MarkedQuestion();
QString MarkedDone();
QString CurrentDone();

// An operation of the contour window on the points of the current contour
// (mode "5": DM1.TbPolygon's points) or plan contour ("20": DM1.TbPlan's),
// with the index of the current point; it returns the new list and may name
// rows to delete.
using ContourOperation =
    std::function<TransformXY::Points(const TransformXY::Points&, int current, QVector<int>* removed)>;
// Reads, runs and writes back in one transaction; the point table is read
// again on its current row. Nothing without a current contour.
void RunContourOperation(const QString& mode, const ContourOperation& operation);

// The plan contours of the current parcel moved by the minimum X and Y of
// all the parcel's contour points.
void AddPlanMinPoly();

// A new point of the current contour at X, Y, Z (the data module numbers
// it); the texts read strictly.
void AddClickPoint(const QString& x, const QString& y, const QString& z);
// The drawing editor's calculation table: every row after the header
// emptied; then the points from row 2 on, X, Y, Z in columns 6, 7 and 8,
// and the table drawn.
void ClearCalcTable(EditorHost& host);
void FillCalcTable(EditorHost& host, const QVector<VlmTypes::TVlmObjPoint>& points);
} // namespace CoordinateCommands
