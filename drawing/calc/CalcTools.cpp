// The construction-tool engine of the edit mode and the tools that compute
// points into the calculation table or a line annotation.
#include "common/VlmFunctionsGeodesy.h"
#include "data/Data1.h"
#include "drawing/DrawingEditRows.h"
#include "drawing/calc/CalcPoints.h"
#include "drawing/calc/CalcTableCommands.h"
#include "geometry/GeometryDb.h"
#include "geometry/SegmentTools.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"
#include "register/geometry/RegisterMainCommands.h"

#include <cmath>

using namespace VlmTypes;
using CalcText::full;
using CalcText::lenient;

namespace {
// The name that stands for no construction tool. ConstructionPick ignores picks under it, and a
// finished run falls back to it.
const QString kPoints = QStringLiteral("NEditPoints");

using CalcPoints::fromLine;
using CalcPoints::point;
} // namespace

// In each row the third value is the number of picks that starts the tool, and the fourth is the
// one-based pick that may miss a vertex, 0 for none. n2PntToLine with 3, 3 takes two vertices and
// then a third pick anywhere. ConstructionPick dispatches on the same name strings, so a name
// changed here must change there too.
const std::vector<CalcTableCommands::ToolInfo>& CalcTableCommands::Tools() {
    static const std::vector<ToolInfo> tools = {
        {"NEditPoints", "Перемещение", 0, 0},
        {"nNewVector", "Добавить смежество", 2, 2},
        {"NEditLength", "Длина", 2, 0},
        {"NEditAngle", "Угол", 3, 0},
        {"NEditShiftAndRotate", "Преобразование", 2, 0},
        {"nEditTransform", "Преобразование по ключу", 2, 0},
        {"NEditNewPoints", "Полярный метод", 2, 0},
        {"NEditIntersect", "Точки пересечения", 4, 0},
        {"NEditDistance", "Точек соприкосновения", 2, 0},
        {"NEditParallel", "Параллельно", 3, 0},
        {"NEditPerpendicular", "Перпендикулярно", 3, 0},
        {"n3PntToPoly", "Полигон по трём точкам", 3, 0},
        {"n2PntToPoly", "Прямоугольник по двум точкам", 2, 0},
        {"n3PntToPoly90", "Прямоугольник по трём точкам", 3, 0},
        {"nPntToPoly", "Прямоугольник по ширине и высоте", 1, 0},
        {"n2PntToLine", "Линия по 2 точкам и смещению", 3, 3},
        {"nPerToLine", "Перпендикуляр к линии", 3, 0},
        {"nPntCentre", "Центр между точками", 2, 0},
        {"nCloneObject", "Зеркальная копия объекта", 2, 0},
        {"NEditSecantLine", "Секущая линия", 2, 0},
        {"nCentreLine", "Центральная линия", 2, 0},
        {"nEditArea", "Корректировка площади", 2, 0},
    };
    return tools;
}

// Gives null for an unknown name. The pointer goes into the static table, so it stays valid when
// the tool changes; ConstructionPick reads Picks through it after setTool.
const CalcTableCommands::ToolInfo* CalcTableCommands::toolOf(const QString& name) {
    for (const ToolInfo& t : Tools())
        if (name == QLatin1String(t.Name))
            return &t;
    return nullptr;
}

// The captions are narrow UTF-8 literals, hence the explicit conversion. An unknown tool has an
// empty caption.
QString CalcTableCommands::ToolCaption() const {
    const ToolInfo* t = toolOf(Tool);
    return t ? QString::fromUtf8(t->Caption) : QString();
}

// Keeps the flag Ui.NEditPoints in step with Tool and tells the listener, if one is set. It leaves
// the picks alone on purpose: ConstructionPick switches to kPoints before the tool has read its
// hits.
void CalcTableCommands::setTool(const QString& name) {
    Tool = name;
    Ui.NEditPoints = name == kPoints;
    if (ToolChanged)
        ToolChanged();
}

// An unknown name is treated like the points tool, so a wrong menu name ends in the neutral state
// and not in a tool that cannot run.
void CalcTableCommands::ChooseTool(const QString& name) {
    const ToolInfo* t = toolOf(name);
    if (!t || name == kPoints) {
        NEditPointsClick();
        return;
    }
    setTool(name);
    // With the count at zero the next accepted pick is the first of a new run, and that pick
    // empties the boxes and the former hits.
    Ui.PickedCount = 0;
}

void CalcTableCommands::NEditPointsClick() {
    setTool(kPoints);
    PickedHits.clear();
    Ui.PickedCount = 0;
    Ui.ActionCancelObjectEnabled = Ui.ActionDeleteLastPointEnabled = false;
    RedrawTableOverlay();
}

// The same reset as in NEditPointsClick, but Tool is left as it is, which lets the adjacency
// vector go on. The boxes keep their values.
void CalcTableCommands::endRun() {
    Ui.PickedCount = 0;
    PickedHits.clear();
    Ui.ActionCancelObjectEnabled = Ui.ActionDeleteLastPointEnabled = false;
    RedrawTableOverlay();
}

// Collects picks until the tool has its number and then runs it. A rejected pick changes nothing,
// so the user can simply try again. E and N are the position of this last pick; the earlier ones
// are reached through pick() or the boxes.
void CalcTableCommands::ConstructionPick(double E, double N, const TSelObjectItem& hit) {
    const ToolInfo* tool = toolOf(Tool);
    if (!tool || Tool == kPoints)
        return;
    // Only the free pick of a tool may lie off the vertices.
    if (!hit.OnVertex && tool->FreePick != Ui.PickedCount + 1)
        return;
    // The first pick of a run clears what the previous run left, otherwise a tool with few picks
    // would stand beside old coordinates in the remaining boxes.
    if (Ui.PickedCount == 0) {
        Boxes.fill(QString());
        Ui.ActionCancelObjectEnabled = Ui.ActionDeleteLastPointEnabled = true;
        PickedHits.clear();
    }
    // A point takes three boxes, so the second pick fills boxes 3, 4 and 5. North goes first
    // because X is the northing here. The height is written as 0 whatever the vertex has. A free
    // pick fills no box.
    if (hit.OnVertex && Ui.PickedCount < 4) {
        const size_t row = size_t(Ui.PickedCount) * 3;
        Boxes[row] = full(N);
        Boxes[row + 1] = full(E);
        Boxes[row + 2] = full(0);
    }
    ++Ui.PickedCount;
    PickedHits.push_back(hit);
    RedrawTableOverlay();
    if (Ui.PickedCount == tool->Picks) {
        // A copy, because setTool overwrites Tool while the dispatch below still needs the name.
        const QString running = Tool;
        // Every tool but the adjacency vector ends the run, whatever its
        // dialog answers.
        if (running != QLatin1String("nNewVector"))
            setTool(kPoints);
        // A name without a branch here goes to the handler registered in OtherTools, if that is
        // not empty, and otherwise to runEditTool. The hits are still in place during the call;
        // endRun drops them afterwards.
        if (running == QLatin1String("NEditNewPoints"))
            toolPolar();
        else if (running == QLatin1String("NEditIntersect"))
            toolIntersect();
        else if (running == QLatin1String("nCloneObject"))
            toolClone();
        else if (running == QLatin1String("nPntCentre"))
            toolCentre();
        else if (running == QLatin1String("nPerToLine"))
            toolPerToLine();
        else if (running == QLatin1String("n2PntToLine"))
            toolLineByTwo(E, N);
        else if (running == QLatin1String("n3PntToPoly"))
            toolThreeToPoly();
        else if (running == QLatin1String("nPntToPoly"))
            toolCentreRect();
        else if (running == QLatin1String("n2PntToPoly"))
            toolTwoToPoly(true);
        else if (running == QLatin1String("n3PntToPoly90"))
            toolTwoToPoly(false);
        else if (running == QLatin1String("NEditDistance"))
            toolDistance();
        else if (running == QLatin1String("NEditParallel"))
            toolParallel(false);
        else if (running == QLatin1String("NEditPerpendicular"))
            toolParallel(true);
        else if (auto other = OtherTools.find(running); other != OtherTools.end() && other->second)
            other->second(E, N);
        else
            runEditTool(running, E, N);
    }
    // Tool is already kPoints here when a run has finished. A run that still lacks picks enters
    // neither branch and keeps what it has collected.
    if (Tool == kPoints) {
        endRun();
    } else if (Ui.PickedCount >= tool->Picks) {
        // The adjacency vector stays chosen: its next two picks add another.
        endRun();
        Ui.PickedCount = 0;
    }
}

// Does nothing outside the edit mode or without a chosen tool, so it can be called from a general
// cancel command.
void CalcTableCommands::CancelTool() {
    if (Ui.Down == DrawingInteraction::TbEdit && Tool != kPoints)
        NEditPointsClick();
}

// Steps back one pick. With no pick left to remove, it leaves the tool altogether.
void CalcTableCommands::DeleteLastPick() {
    if (Ui.Down != DrawingInteraction::TbEdit || Tool == kPoints)
        return;
    if (PickedHits.empty()) {
        NEditPointsClick();
        return;
    }
    // Count and list shrink together, since the count also selects the boxes: the next vertex
    // overwrites the three boxes of the removed pick.
    --Ui.PickedCount;
    PickedHits.pop_back();
    RedrawTableOverlay();
}

// ---- prompts ----

bool CalcTableCommands::askNumber(const QString& caption, const QString& proposed, double& value) {
    // The text stays in m_answer after the prompt, which is how toolDistance proposes the last
    // answer again. There proposed is m_answer itself, and this assignment changes nothing.
    m_answer = proposed;
    if (!ask(caption, m_answer))
        return false;
    // Reached only after an accepted prompt; on a cancel the caller's value is untouched.
    value = lenient(m_answer, 1);
    return true;
}

// ---- tools ----

CalcTableCommands::Vertex CalcTableCommands::pick(int k) const {
    // The hit of the k-th pick, from zero, as a vertex. An index outside the list gives a default
    // Vertex and no error, so a tool must ask for no more picks than its row in Tools() demands.
    return k >= 0 && size_t(k) < PickedHits.size() ? vertexOf(PickedHits[size_t(k)]) : Vertex{};
}

// Computes no point itself: ConstructionPick has already put the two vertices into the boxes, and
// what remains is the choice between an empty table and the present one.
void CalcTableCommands::toolPolar() {
    if (FocusTable)
        FocusTable();
    if (Prompt::message(MsgType::Confirmation, QStringLiteral("Очистить информацию в таблице расчётов ?"),
                        MbYes | MbNo) == MbYes)
        ClearTable();
    else
        RedrawTableOverlay();
}

void CalcTableCommands::toolIntersect() {
    if (FocusTable)
        FocusTable();
    // Picks 1 and 2 make the first line, 3 and 4 the second. They are read back from the boxes and
    // not from the hits.
    const Vertex a1 = boxPoint(0, false), a2 = boxPoint(1, false), b1 = boxPoint(2, false),
                 b2 = boxPoint(3, false);
    const Geometry::SegmentCrossing x =
        Geometry::IntersectSegments(3, a1.X, a1.Y, a1.H, a2.X, a2.Y, a2.H, b1.X, b1.Y, 0, b2.X, b2.Y, 0,
                                    Geometry::Db::RecalcSettingsFromSettings().Precision);
    WriteBlock({point(x.Point.X, x.Point.Y, x.Point.H)});
}

// Finds the points that lie at r1 from the first centre and at r2 from the second. A cancelled
// prompt ends the tool before anything is written.
void CalcTableCommands::toolDistance() {
    double r1 = 1, r2 = 1;
    if (!askNumber(QStringLiteral("Радиус № 1, м"), m_answer, r1))
        return;
    if (!askNumber(QStringLiteral("Радиус № 2, м"), m_answer, r2))
        return;
    if (FocusTable)
        FocusTable();
    const Vertex c1 = boxPoint(0, false), c2 = boxPoint(1, false);
    const double d = std::hypot(c1.X - c2.X, c1.Y - c2.Y);
    // The law of cosines, solved for the negated cosine of the angle at c1. For r1 = 3, r2 = 4 and
    // d = 5 it is (16 - 25 - 9) / 30 = -0.6. Coinciding centres or a zero r1 would divide by zero
    // and give NAN instead, which the check below turns into the message.
    double c = d > 0 && r1 != 0 ? (r2 * r2 - d * d - r1 * r1) / (2 * d * r1) : NAN;
    // Touching circles may land a rounding step outside [-1, 1].
    if (std::isfinite(c) && std::fabs(c) > 1 && std::fabs(c) - 1 < 1e-12)
        c = std::copysign(1.0, c);
    // Covers circles too far apart as well as one inside the other: r1 = 1, r2 = 5, d = 2 gives c
    // = 5.
    if (!std::isfinite(c) || d > std::fabs(r1) + std::fabs(r2) || c > 1 || c < -1) {
        Prompt::message(MsgType::Confirmation,
                        QStringLiteral("Точки соприкосновения отсутствуют !\nРасстояние между точками ") +
                            full(d) + QStringLiteral("\nРадиус 1 = ") + full(r1) +
                            QStringLiteral("\nРадиус 2 = ") + full(r2),
                        MbOk);
        return;
    }
    // Subtracting from 180 undoes the negated cosine: -0.6 gives 180 - 126.87 = 53.13 degrees. The
    // two results lie at plus and minus this angle from the line c1 to c2. Touching circles give 0
    // and so the same point twice.
    const double a = 180 - std::acos(c) * 180 / M_PI;
    WriteBlock({fromLine(c1.X, c1.Y, c1.H, c2.X, c2.Y, c2.H, a, r1),
                fromLine(c1.X, c1.Y, c1.H, c2.X, c2.Y, c2.H, -a, r1)},
               true);
}

void CalcTableCommands::toolParallel(bool perpendicular) {
    const Vertex p1 = pick(0), p2 = pick(1), p3 = pick(2);
    double length = 1;
    if (!askNumber(QStringLiteral("Длина, м"), full(std::hypot(p2.X - p1.X, p2.Y - p1.Y)), length))
        return;
    // p4 only gives the direction: p3 moved by the vector from p1 to p2. For p1 (0, 0), p2 (10, 0)
    // and p3 (0, 5) it is (10, 5), and a parallel of length 4 ends at (4, 5).
    const Vertex p4{p3.X + p2.X - p1.X, p3.Y + p2.Y - p1.Y, p3.H + p2.H - p1.H};
    WriteBlock({point(p3.X, p3.Y, p3.H),
                fromLine(p3.X, p3.Y, p3.H, p4.X, p4.Y, p4.H, perpendicular ? 90 : 0, length)});
}

void CalcTableCommands::toolPerToLine() {
    const Vertex p1 = pick(0), p2 = pick(1), p3 = pick(2);
    TCalcPoint r;
    // An auxiliary point at 90 degrees to the line, as far from p3 as p1 is from p2. It serves as
    // the second point of the perpendicular whose crossing with p1-p2 is the foot.
    VlmFunctions::PolarPoint(r, p3.X, p3.Y, p3.H,
                             VlmFunctions::DirectionPlusAngle(p1.X, p1.Y, p1.H, p2.X, p2.Y, p2.H, 0), 90,
                             std::hypot(p2.X - p1.X, p2.Y - p1.Y));
    const Geometry::SegmentCrossing f =
        Geometry::IntersectSegments(3, p1.X, p1.Y, p1.H, p2.X, p2.Y, p2.H, p3.X, p3.Y, p3.H, r.X, r.Y, r.H,
                                    Geometry::Db::RecalcSettingsFromSettings().Precision);
    const TCalcPoint foot = point(f.Point.X, f.Point.Y, f.Point.H);
    // An annotation needs both ends of the perpendicular, while the table receives just the foot,
    // p3 being a known vertex.
    if (!noteOutput({point(p3.X, p3.Y, p3.H), foot}))
        WriteBlock({foot});
}

// Goes from p2 towards p1 by half their distance.
void CalcTableCommands::toolCentre() {
    const Vertex p1 = pick(0), p2 = pick(1);
    WriteBlock({fromLine(p2.X, p2.Y, p2.H, p1.X, p1.Y, p1.H, 0, std::hypot(p2.X - p1.X, p2.Y - p1.Y) / 2)});
}

void CalcTableCommands::toolLineByTwo(double E, double N) {
    const Vertex p1 = pick(0), p2 = pick(1);
    // The offset is the straight distance from p2 to the free pick, not the distance square to the
    // line: a pick 3 along and 4 aside gives 5.
    double d = std::hypot(N - p2.X, E - p2.Y);
    const double r = VlmFunctions::AngleBetweenLines(p1.X, p1.Y, p2.X, p2.Y, N, E, p2.X, p2.Y);
    // The angle at p2 tells on which side of the line the pick lies; a negative offset moves both
    // new points to the other side.
    if (r > 180 || r < 0)
        d = -d;
    // The -90 from p1 and the 90 from p2 point the same way because the second line runs
    // backwards: with a bearing of 0, both give 270. The four points form an open line, with no
    // repetition of the first.
    const std::vector<TCalcPoint> points = {fromLine(p1.X, p1.Y, p1.H, p2.X, p2.Y, p2.H, -90, d),
                                            point(p1.X, p1.Y, p1.H), point(p2.X, p2.Y, p2.H),
                                            fromLine(p2.X, p2.Y, p2.H, p1.X, p1.Y, p1.H, 90, d)};
    if (!noteOutput(points))
        WriteBlock(points);
}

void CalcTableCommands::toolClone() {
    const Vertex p1 = pick(0), p2 = pick(1);
    // The second hit names the object. The index is checked against the model before use, and
    // without a valid one the tool ends with no output.
    const int object = PickedHits.size() > 1 ? PickedHits[1].ObjectIndex : -1;
    if (object < 0 || object >= Doc.Model.Items.size())
        return;
    const double r = VlmFunctions::DirectionPlusAngle(p1.X, p1.Y, p1.H, p2.X, p2.Y, p2.H, 0);
    std::vector<TCalcPoint> points;
    // The object of the second pick is mirrored, all its vertices.
    for (const TArrPoint& v : Doc.Model.Items[object].Points) {
        // The angle at p1 from the vertex to the axis is added to the axis direction, which
        // carries the vertex to the other side at the same distance. With the axis at 30 degrees
        // and a vertex at 50, b is -20 and the copy lies at 10.
        const double b = VlmFunctions::AngleBetweenLines(v.X, v.Y, p1.X, p1.Y, p2.X, p2.Y, p1.X, p1.Y);
        TCalcPoint m;
        VlmFunctions::PolarPoint(m, p1.X, p1.Y, p1.H, r, b, std::hypot(v.X - p1.X, v.Y - p1.Y));
        points.push_back(m);
    }
    WriteBlock(points);
}

// Completes a parallelogram: p4 leaves p1 in the direction from p2 to p3 and by the same length.
// For (0, 0), (10, 0), (10, 5) it is (0, 5). The first point is repeated to close the ring.
void CalcTableCommands::toolThreeToPoly() {
    const Vertex p1 = pick(0), p2 = pick(1), p3 = pick(2);
    const double r = VlmFunctions::AngleBetweenLines(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p2.X, p2.Y) - 180;
    const TCalcPoint p4 =
        fromLine(p1.X, p1.Y, p1.H, p2.X, p2.Y, p2.H, r, std::hypot(p3.X - p2.X, p3.Y - p2.Y));
    WriteBlock({point(p1.X, p1.Y, p1.H), point(p2.X, p2.Y, p2.H), point(p3.X, p3.Y, p3.H), p4,
                point(p1.X, p1.Y, p1.H)});
}

// A rectangle on the side p1-p2. Both far corners use the same width and opposite angles from
// opposite ends, so they fall on one side of it.
void CalcTableCommands::toolTwoToPoly(bool askWidth) {
    const Vertex p1 = pick(0), p2 = pick(1);
    double width = 0;
    if (askWidth) {
        if (!askNumber(QStringLiteral("Ширина, м"), full(std::hypot(p2.X - p1.X, p2.Y - p1.Y)), width))
            return;
    } else {
        // The third pick supplies nothing but the width, its distance from p2; the corner need not
        // pass through it.
        const Vertex p3 = pick(2);
        width = std::hypot(p3.X - p2.X, p3.Y - p2.Y);
    }
    WriteBlock({point(p1.X, p1.Y, p1.H), point(p2.X, p2.Y, p2.H),
                fromLine(p2.X, p2.Y, p2.H, p1.X, p1.Y, p1.H, -90, width),
                fromLine(p1.X, p1.Y, p1.H, p2.X, p2.Y, p2.H, 90, width), point(p1.X, p1.Y, p1.H)});
}

void CalcTableCommands::toolCentreRect() {
    const Vertex c = pick(0);
    // The first prompt starts empty. The second starts with the first answer, so accepting it
    // unchanged gives a square.
    m_answer.clear();
    if (!ask(QStringLiteral("Ширина, м"), m_answer))
        return;
    const double w = lenient(m_answer, 1);
    if (!ask(QStringLiteral("Высота, м"), m_answer))
        return;
    const double h = lenient(m_answer, 1);
    // Written as a negation so that a value that is not a number is refused too.
    if (!(w > 0) || !(h > 0)) {
        Prompt::information(QStringLiteral("Ширина и высота должны быть больше нуля !"));
        return;
    }
    // Height runs along X and width along Y. A centre of (100, 200) with width 10 and height 4
    // gives (98, 195), (98, 205), (102, 205), (102, 195) and the first again.
    WriteBlock({point(c.X - h / 2, c.Y - w / 2, c.H), point(c.X - h / 2, c.Y + w / 2, c.H),
                point(c.X + h / 2, c.Y + w / 2, c.H), point(c.X + h / 2, c.Y - w / 2, c.H),
                point(c.X - h / 2, c.Y - w / 2, c.H)});
}

// ---- annotation output ----

bool CalcTableCommands::noteOutput(const std::vector<TCalcPoint>& points) {
    // True means the output is dealt with and the caller must not fill the table, even where a
    // coordinate that is not finite kept the note from being stored. The range test relies on the
    // annotation kinds lying together from LayerNotes to LayerCatalogue.
    const int kind = Doc.GetActiveLayerKind();
    if (kind < LayerNotes || kind > LayerCatalogue || Host.LVLayer.EditImage != EditorHost::ImageEditable)
        return false;
    for (const TCalcPoint& p : points)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.H))
            return true; // nothing not finite is stored
    InsertNote(QStringLiteral("Новый объект"), DrawingEditRows::noteLayerOf(kind), 3, points);
    Doc.LoadModel(true);
    Doc.ComposeParcelPicture();
    return true;
}

// Stores the note's row, then its vertices, and returns the new ID_Note. numbers may be shorter
// than points; the points beyond it get no Number.
int CalcTableCommands::InsertNote(const QString& name, int idLayer, int idType,
                                  const std::vector<TCalcPoint>& points, const std::vector<double>& numbers,
                                  bool recalc) {
    TDM1& dm = TDM1::instance();
    Dataset& note = *dm.TbNote;
    if (!note.isActive())
        note.open();
    const Precision::PrecisionSettings p = Geometry::Db::RecalcSettingsFromSettings().Precision;
    // Row, vertices and recalculation share this transaction, and an exception in any of them
    // leaves before the commit at the end.
    Transaction transaction(Doc.Db());
    note.append();
    try {
        MainGeometry::SetNoteDefaults();
        note.fieldByName(QStringLiteral("ID_Object")).setValue(Doc.Rows().ID_Object);
        note.fieldByName(QStringLiteral("Note")).setValue(name);
        note.fieldByName(QStringLiteral("ID_Type")).setValue(idType);
        note.fieldByName(QStringLiteral("ID_Layer")).setValue(idLayer);
        // Runs after SetNoteDefaults, so a style other than 0 set there is kept.
        if (note.fieldByName(QStringLiteral("PenStyle")).AsInteger() == 0)
            note.fieldByName(QStringLiteral("PenStyle")).setValue(1);
        note.post();
    } catch (...) {
        // TbNote is shared with the rest of the program; a refused row must not stay pending in
        // it.
        if (note.state() != Dataset::State::Browse)
            note.cancel();
        throw;
    }
    // Read after the post, when the dataset stands on the stored row; the vertices need this key.
    const int key = note.fieldByName(QStringLiteral("ID_Note")).AsInteger();
    QList<QVariantHash> rows;
    for (size_t i = 0; i < points.size(); ++i) {
        const TCalcPoint& pt = points[i];
        QVariantHash row{
            {QStringLiteral("X"), Precision::RoundByPrecision(pt.X, Precision::Coordinates, 0, p)},
            {QStringLiteral("Y"), Precision::RoundByPrecision(pt.Y, Precision::Coordinates, 0, p)},
            {QStringLiteral("Z"), Precision::RoundByPrecision(pt.H, Precision::Coordinates, 0, p)}};
        if (i < numbers.size())
            row.insert(QStringLiteral("Number"), numbers[i]);
        rows.append(row);
    }
    dm.AppendVertices(dm.TbNotePoint, rows, {key, QVariant()});
    if (recalc)
        Geometry::Db::RecalcNote(Doc.Db(), key, Geometry::Db::RecalcSettingsFromSettings());
    transaction.commit();
    return key;
}
