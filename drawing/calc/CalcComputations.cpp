// The computations of the calculation table over points chosen in the point
// picker: every value is read and checked before the table changes.
#include "common/VlmFunctionsGeodesy.h"
#include "data/Data1.h"
#include "drawing/DrawingLinks.h"
#include "drawing/calc/CalcTableCommands.h"
#include "geometry/GeometryDb.h"
#include "geometry/SegmentTools.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"

#include <cmath>

using namespace VlmTypes;
using CalcText::full;
using CalcText::strict;

namespace {
const QString kImpossible = QStringLiteral("Вычисление невозможно при заданных значениях !");

// A stand-in entry of PickedHits while a command clears the table, so that
// the boxes stay.
TSelObjectItem chosenHit(const TArrPoint& p) {
    // TArrPoint keeps the northing in X and the easting in Y, so the two are crossed over here to
    // fit PointN and PointE.
    TSelObjectItem hit;
    hit.PointE = p.Y;
    hit.PointN = p.X;
    return hit;
}
} // namespace

// Asks for one point per code. A cancelled pick steps back to the previous point, and a cancel at
// step 0 restores the boxes and returns false. Since a step can be picked again, chosen may run
// more than once for the same step and must overwrite what it kept before.
bool CalcTableCommands::pickSteps(const QStringList& codes, bool intoBoxes,
                                  const std::function<void(int step, const TArrPoint& p)>& chosen, int from) {
    if (!DrawingLinks::ListPoint.connected())
        return false;
    // The snapshot is taken only on a fresh start. A caller that re-enters at a later step still
    // gets back the boxes as they were before the command if the user then cancels all the way.
    if (from == 0)
        KeepStationBoxes(1);
    int step = from;
    while (step < codes.size()) {
        const std::optional<DrawingLinks::PickedPoints> picked = DrawingLinks::ListPoint(codes[step], false);
        if (!picked) {
            if (step == 0) {
                KeepStationBoxes(2);
                return false;
            }
            --step;
            continue;
        }
        // Three boxes belong to each point, so step 2 fills boxes 6, 7 and 8. The limit of four
        // points matches the twelve boxes.
        if (intoBoxes && step < 4) {
            Boxes[size_t(step * 3)] = full(picked->Point.X);
            Boxes[size_t(step * 3 + 1)] = full(picked->Point.Y);
            Boxes[size_t(step * 3 + 2)] = full(picked->Point.H);
        }
        if (chosen)
            chosen(step, picked->Point);
        ++step;
    }
    return true;
}

// ClearTable empties the boxes only when PickedHits is empty, so one entry is held there during
// the call. It is removed on failure too, or later redraws would mark that entry instead of the
// points in the boxes.
void CalcTableCommands::clearKeepingBoxes() {
    PickedHits.assign(1, TSelObjectItem());
    try {
        ClearTable();
    } catch (...) {
        PickedHits.clear();
        throw;
    }
    PickedHits.clear();
}

void CalcTableCommands::CalcPointCoordinates() {
    if (!pickSteps({QStringLiteral("CalcXY1"), QStringLiteral("CalcXY2")}, true))
        return;
    if (FocusTable)
        FocusTable();
    // The question comes after the picks, so either answer works with the new boxes: Yes archives
    // and empties the table around them, No keeps the rows and only recomputes and redraws.
    if (Prompt::message(MsgType::Confirmation, QStringLiteral("Очистить информацию в таблице расчётов ?"),
                        MbYes | MbNo) == MbYes)
        clearKeepingBoxes();
    else
        RedrawTableOverlay();
}

void CalcTableCommands::CalcIntersectionPoint() {
    if (!pickSteps({QStringLiteral("Cross1"), QStringLiteral("Cross2"), QStringLiteral("Cross3"),
                    QStringLiteral("Cross4")},
                   true))
        return;
    // The strict reads come before clearKeepingBoxes, so a box that can't be read as a number ends
    // the command with the table untouched. Only the first line's heights are read; the second
    // line goes in with height 0.
    const Vertex a1 = boxPoint(0, true), a2 = boxPoint(1, true);
    const double b1x = strict(Boxes[6]), b1y = strict(Boxes[7]), b2x = strict(Boxes[9]),
                 b2y = strict(Boxes[10]);
    const Geometry::SegmentCrossing x =
        Geometry::IntersectSegments(3, a1.X, a1.Y, a1.H, a2.X, a2.Y, a2.H, b1x, b1y, 0, b2x, b2y, 0,
                                    Geometry::Db::RecalcSettingsFromSettings().Precision);
    clearKeepingBoxes();
    // Without a finite crossing, row 2 simply stays empty after the clearing. Row 1 is left to the
    // station, so results start at row 2.
    if (std::isfinite(x.Point.X) && std::isfinite(x.Point.Y) && std::isfinite(x.Point.H)) {
        const Precision::PrecisionSettings p = Geometry::Db::RecalcSettingsFromSettings().Precision;
        cell(2, 6) = Precision::RoundByPrecisionText(x.Point.X, Precision::Coordinates, 0, p);
        cell(2, 7) = Precision::RoundByPrecisionText(x.Point.Y, Precision::Coordinates, 0, p);
        cell(2, 8) = Precision::RoundByPrecisionText(x.Point.H, Precision::Coordinates, 0, p);
    }
    RedrawTableOverlay();
    Doc.RecalcParcelMeasures();
}

void CalcTableCommands::CalcParallelLine() {
    if (!pickSteps({QStringLiteral("Parallel1"), QStringLiteral("Parallel2"), QStringLiteral("Parallel3")},
                   true))
        return;
    // The second line starts at the third point and repeats the shift from the first point to the
    // second. With (0, 0), (10, 0) and a third point (0, 5), its end is 0 - (0 - 10) = 10 and 5 -
    // (0 - 0) = 5, which is (10, 5).
    const Vertex s1 = boxPoint(0, true), t1 = boxPoint(1, true), s2 = boxPoint(2, true);
    const int r = CurrentRow;
    // Two rows below the current one are needed; when they don't both fit, nothing is written.
    if (r + 2 >= int(Host.StringGrid1.size()))
        return;
    cell(r + 1, 6) = Boxes[6];
    cell(r + 1, 7) = Boxes[7];
    cell(r + 1, 8) = Boxes[8];
    cell(r + 2, 6) = full(s2.X - (s1.X - t1.X));
    cell(r + 2, 7) = full(s2.Y - (s1.Y - t1.Y));
    cell(r + 2, 8) = full(s2.H - (s1.H - t1.H));
    RedrawTableOverlay();
    Doc.RecalcParcelMeasures();
}

void CalcTableCommands::CalcLinearIntersection() {
    if (!DrawingLinks::MarkCalc.connected())
        return;
    double d1 = 0, d2 = 0;
    // Picks beyond the step are dropped before the new one is added, so going back and choosing
    // again leaves one entry per step, in order.
    const auto remember = [this](int step, const TArrPoint& p) {
        PickedHits.resize(size_t(step));
        PickedHits.push_back(chosenHit(p));
    };
    // A distances window not confirmed goes back to the second point.
    for (int from = 0;; from = 1) {
        if (!pickSteps({QStringLiteral("Mark1"), QStringLiteral("Mark2")}, true, remember, from)) {
            PickedHits.clear();
            return;
        }
        const Vertex s = boxPoint(0, true), t = boxPoint(1, true);
        const std::optional<std::pair<double, double>> distances =
            DrawingLinks::MarkCalc(QStringLiteral("Enter"), std::hypot(s.X - t.X, s.Y - t.Y));
        if (distances) {
            d1 = distances->first;
            d2 = distances->second;
            break;
        }
    }
    // The table is cleared only once both distances are confirmed, so every cancel before this
    // leaves its rows alone.
    clearKeepingBoxes();
    PickedHits.clear();
    // 30 and 90 are only starting angles: they keep the traverse running past rows 1 and 2. Row 1
    // also receives both box points in this call, which are read back below.
    cell(1, 2) = QStringLiteral("30");
    cell(2, 2) = QStringLiteral("90");
    cell(1, 1) = full(d1);
    cell(2, 1) = full(d2);
    ComputeTableCoordinates();
    const double x1 = strict(cell(1, 6)), y1 = strict(cell(1, 7)), x2 = strict(cell(1, 9)),
                 y2 = strict(cell(1, 10));
    const double b = std::hypot(x1 - x2, y1 - y2);
    if (b <= std::fabs(d1) + std::fabs(d2)) {
        // This is the law of cosines with its sign turned round, which is why the angle is 180
        // minus the arc. With b = 5, d1 = 3 and d2 = 4, k = (16 - 25 - 9) / 30 = -0.6, the arc is
        // 126.87 and the angle 53.13. With d1 = -3, k is 0.6 and the cell gets -126.87.
        const double k = (d2 * d2 - b * b - d1 * d1) / (2 * d1 * b);
        // A zero d1 or b makes k infinite or not a number, and the finite test catches it before
        // acos. Emptying the degrees then stops the traverse at row 1, so no point is produced.
        if (!std::isfinite(k) || k > 1 || k < -1) {
            Prompt::message(MsgType::Confirmation, kImpossible, MbOk);
            cell(1, 2).clear();
        } else {
            const double arc = std::round(std::acos(k) * 180 / M_PI * 1000) / 1000;
            const double a = 180 - arc;
            cell(1, 2) = full(d1 > 0 ? a : -a);
        }
    }
    // Rows 2 and 3 still hold points computed from the starting angles. Once they are emptied, the
    // redraw recomputes row 2 from the final angle in row 1.
    for (int r = 2; r <= 3; ++r)
        for (int col = 1; col <= 11; ++col)
            cell(r, col).clear();
    RedrawTableOverlay();
    Doc.RecalcParcelMeasures();
}

void CalcTableCommands::ReconcilePointDistance() {
    if (DrawingLinks::CalcBazis.connected())
        DrawingLinks::CalcBazis(QStringLiteral("Bazis1"));
}

void CalcTableCommands::ReduceBaseline() {
    if (!pickSteps({QStringLiteral("PLine1"), QStringLiteral("PLine2"), QStringLiteral("PLine3"),
                    QStringLiteral("PLine4")},
                   true))
        return;
    const Vertex p1 = boxPoint(0, true), p2 = boxPoint(1, true), p3 = boxPoint(2, true),
                 p4 = boxPoint(3, true);
    const double dX12 = p1.X - p2.X, dY12 = p1.Y - p2.Y, dX34 = p3.X - p4.X, dY34 = p3.Y - p4.Y;
    const double r = dX12 * dX12 + dY12 * dY12;
    // Written as a negated comparison so that NaN is refused as well as a zero length, which
    // arises when the first two points coincide.
    if (!(r > 0) || !std::isfinite(r)) {
        Prompt::message(MsgType::Confirmation, kImpossible, MbOk);
        return;
    }
    // u and t are the scaled cosine and sine of the turn that takes the line p1-p2 onto p3-p4, so
    // a difference in length becomes a change of scale. With p1 (0, 0), p2 (10, 0), p3 (100, 100)
    // and p4 (100, 120), u = 0 and t = 2, and the point (10, 0) lands on (100, 120), which is p4.
    const double t = (dX12 * dY34 - dY12 * dX34) / r, u = (dX12 * dX34 + dY12 * dY34) / r;
    TDM1* dm = TDM1::existing();
    Dataset* points = dm ? dm->TbPoint : nullptr;
    const bool open = points && points->isActive();
    // The key of the current row is taken before the dataset is walked, so that the cursor can be
    // put back on the same point afterwards.
    const QVariant current = open ? points->fieldByName(QStringLiteral("ID_Point")).Value() : QVariant();
    clearKeepingBoxes();
    if (open) {
        int row = 2;
        // Points that don't fit in the grid are left out. Heights are not scaled: each one gets
        // the difference p4.H - p2.H.
        for (points->first(); !points->eof() && row < int(Host.StringGrid1.size()); points->next(), ++row) {
            const double v = points->fieldByName(QStringLiteral("X")).AsFloat() - p1.X;
            const double w = points->fieldByName(QStringLiteral("Y")).AsFloat() - p1.Y;
            cell(row, 6) = full(p3.X + (u * v - t * w));
            cell(row, 7) = full(p3.Y + (t * v + u * w));
            cell(row, 8) = full(points->fieldByName(QStringLiteral("Z")).AsFloat() + (p4.H - p2.H));
            cell(row, 12) = points->fieldByName(QStringLiteral("Number")).displayText();
            cell(row, 13) = points->fieldByName(QStringLiteral("Name")).AsString();
        }
        if (!current.isNull())
            points->locate(QStringLiteral("ID_Point"), current);
    }
    RedrawTableOverlay();
    Doc.RecalcParcelMeasures();
}

void CalcTableCommands::ConvertRectangularSystem() {
    if (!DrawingLinks::CalcRotatePoints.connected())
        return;
    TArrPoint first, second;
    // The boxes are not filled here. The points are caught in local variables, and a repeated step
    // overwrites its own one.
    if (!pickSteps({QStringLiteral("Rotate1"), QStringLiteral("Rotate2")}, false,
                   [&](int step, const TArrPoint& p) { (step == 0 ? first : second) = p; }))
        return;
    DrawingLinks::CalcRotatePoints(first, second);
    RedrawTableOverlay();
}
