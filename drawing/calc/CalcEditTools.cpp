// The construction tools of the edit mode that change the drawing itself:
// the length of a side, the angle at a vertex, the transformations over two
// picked points, the secant cut, the area correction and the centre line.
#include "common/VlmFunctionsGeodesy.h"
#include "data/VectorLetters.h"
#include "drawing/AreaCorrection.h"
#include "drawing/CentreLine.h"
#include "drawing/DrawingLinks.h"
#include "drawing/DrawingSql.h"
#include "drawing/calc/CalcPoints.h"
#include "drawing/calc/CalcTableCommands.h"
#include "geometry/GeometryDb.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/Transaction.h"

#include <cmath>

using namespace VlmTypes;
using CalcText::full;

namespace {
using CalcPoints::point;
TCalcPoint fromLine(double X1, double Y1, double X2, double Y2, double angle, double dist) {
    return CalcPoints::fromLine(X1, Y1, 0, X2, Y2, 0, angle, dist);
}
} // namespace

bool CalcTableCommands::runEditTool(const QString& name, double E, double N) {
    if (name == QLatin1String("NEditLength"))
        toolLength();
    else if (name == QLatin1String("NEditAngle"))
        toolAngle();
    else if (name == QLatin1String("NEditShiftAndRotate"))
        toolTransform(false);
    else if (name == QLatin1String("nEditTransform"))
        toolTransform(true);
    else if (name == QLatin1String("NEditSecantLine"))
        toolSecant();
    else if (name == QLatin1String("nEditArea"))
        toolArea();
    else if (name == QLatin1String("nCentreLine"))
        toolCentreLine();
    else if (name == QLatin1String("nNewVector"))
        toolNewVector(E, N);
    else
        return false;
    return true;
}

// The first pick's vertex moves to the point at the typed length from the
// second pick on the line towards it.
void CalcTableCommands::toolLength() {
    const Vertex p1 = pick(0), p2 = pick(1);
    double length = 1;
    if (!askNumber(QStringLiteral("Длина, м"), full(std::hypot(p1.X - p2.X, p1.Y - p2.Y)), length))
        return;
    const TCalcPoint n = fromLine(p2.X, p2.Y, p1.X, p1.Y, 0, length);
    const TSelObjectItem& hit = PickedHits[0];
    Doc.MoveVertex(hit.ObjectIndex, hit.VertexIndex, n.Y, n.X, 0, true);
    Doc.LoadModel(true);
    Doc.ComposeParcelPicture();
}

// The first pick turns about the second, keeping its distance, to the typed
// angle clockwise from the side towards the third pick.
void CalcTableCommands::toolAngle() {
    const Vertex p1 = pick(0), p2 = pick(1), p3 = pick(2);
    double a0 = VlmFunctions::AngleBetweenLines(p3.X, p3.Y, p2.X, p2.Y, p1.X, p1.Y, p2.X, p2.Y);
    if (a0 < 0)
        a0 += 360;
    if (a0 > 360)
        a0 -= 360;
    double angle = 1;
    if (!askNumber(QStringLiteral("Угол, град"), full(a0), angle))
        return;
    const TCalcPoint n = fromLine(p2.X, p2.Y, p3.X, p3.Y, angle, std::hypot(p1.X - p2.X, p1.Y - p2.Y));
    const TSelObjectItem& hit = PickedHits[0];
    Doc.MoveVertex(hit.ObjectIndex, hit.VertexIndex, n.Y, n.X, 0, true);
    Doc.LoadModel(true);
    Doc.ComposeParcelPicture();
}

// The conversion between rectangular systems over the two picks; by key the
// converted points come first from the key conversion, and a cancelled
// conversion shows nothing more.
void CalcTableCommands::toolTransform(bool byKey) {
    const Vertex v1 = pick(0), v2 = pick(1);
    const TCalcPoint p1 = point(v1.X, v1.Y, v1.H), p2 = point(v2.X, v2.Y, v2.H);
    if (byKey) {
        if (!ConvertByKey || !RotateByPoints)
            return;
        const auto converted = ConvertByKey(Doc.Rows().ID_Object, p1, p2);
        if (!converted)
            return;
        RotateByPoints(p1, p2, &converted->first, &converted->second);
    } else {
        if (!RotateByPoints)
            return;
        RotateByPoints(p1, p2, nullptr, nullptr);
    }
    Doc.LoadModel(true);
    RedrawTableOverlay();
}

void CalcTableCommands::toolSecant() {
    double width = 1;
    if (!askNumber(QStringLiteral("Ширина, м"), QStringLiteral("4"), width))
        return;
    if (!SecantCut)
        return;
    auto keyOf = [this](size_t k) {
        const TSelObjectItem& hit = PickedHits[k];
        const auto& items = Doc.Model.Items;
        if (hit.ObjectIndex < 0 || hit.ObjectIndex >= items.size() || hit.VertexIndex < 0 ||
            hit.VertexIndex >= items[hit.ObjectIndex].Points.size())
            return 0;
        return int(items[hit.ObjectIndex].Points[hit.VertexIndex].ID);
    };
    SecantCut(keyOf(0), keyOf(1), width);
}

// The typed area for the object of both picks; nothing for picks on two
// objects, a cancelled prompt, a target that is not positive or equals the
// parcel's area.
void CalcTableCommands::toolArea() {
    DrawingSql sql(Doc.Db());
    auto& q =
        sql.run(QStringLiteral("SELECT {Area} FROM {Object} WHERE {ID_Object} = ?"), {Doc.Rows().ID_Object});
    const double area = q.next() ? q.number(0) : 0;
    m_answer = full(area);
    if (!ask(QStringLiteral("Площадь, кв.м"), m_answer))
        return;
    const double target = CalcText::lenient(m_answer, 0);
    const TSelObjectItem& a = PickedHits[0];
    const TSelObjectItem& b = PickedHits[1];
    if (!(target > 0) || target == area || a.ObjectIndex != b.ObjectIndex)
        return;
    AreaCorrection::CorrectDocument(Doc, a.ObjectIndex, a.VertexIndex, b.VertexIndex, target, area);
    Doc.LoadModel(true);
    Doc.ComposeParcelPicture();
}

// The centre line between the two picks into the table.
void CalcTableCommands::toolCentreLine() {
    const TSelObjectItem& s = PickedHits[0];
    const TSelObjectItem& e = PickedHits[1];
    const auto& items = Doc.Model.Items;
    if (s.ObjectIndex != e.ObjectIndex || s.ObjectIndex < 0 || s.ObjectIndex >= items.size()) {
        Prompt::message(MsgType::Information,
                        QStringLiteral("Необходимо выбрать точку начала и конца центральной линии для "
                                       "требуемого объекта !"),
                        MbOk);
        return;
    }
    std::vector<CentreLine::PlanPoint> ring;
    for (const TArrPoint& p : items[s.ObjectIndex].Points)
        ring.push_back({p.X, p.Y});
    const std::vector<CentreLine::PlanPoint> line = CentreLine::Build(
        ring, s.VertexIndex, e.VertexIndex, Geometry::Db::RecalcSettingsFromSettings().Precision);
    std::vector<TCalcPoint> points;
    for (const CentreLine::PlanPoint& p : line)
        points.push_back(point(p.X, p.Y, 0));
    for (size_t i = 0; i < 6; ++i)
        Boxes[i].clear();
    WriteBlock(points);
}

// The adjacency vector at a boundary point of the current contour towards
// the free pick: a vector row with the next letter of the parcel and its
// turn from the point's cut, and the point's letters joined again, in one
// transaction. Any other vertex writes nothing; the picture is composed
// either way.
void CalcTableCommands::toolNewVector(double E, double N) {
    const TSelObjectItem& hit = PickedHits[0];
    const auto& items = Doc.Model.Items;
    const bool onVertex = hit.ObjectIndex >= 0 && hit.ObjectIndex < items.size() && hit.VertexIndex >= 0 &&
                          hit.VertexIndex < items[hit.ObjectIndex].Points.size();
    if (onVertex && items[hit.ObjectIndex].LayerKind == LayerParcel) {
        const TArrPoint& v = items[hit.ObjectIndex].Points[hit.VertexIndex];
        double r = VlmFunctions::DirectionAngle(v.X, v.Y, N, E);
        while (r >= 360)
            r -= 360;
        while (r < 0)
            r += 360;
        writeVector(v.ID, r);
    }
    Doc.ComposeParcelPicture();
}

void CalcTableCommands::writeVector(int idPoint, double r) {
    DbConnection& c = Doc.Db();
    DrawingSql sql(c);
    auto& point = sql.run(QStringLiteral("SELECT {DCut}, {CutIn} FROM {Point} WHERE {ID_Point} = ? AND "
                                         "{ID_Polygon} = ?"),
                          {idPoint, Doc.Rows().ID_Polygon});
    if (!point.next())
        return;
    if (!Doc.PointsRight()) {
        Prompt::error(QStringLiteral("Нет прав на изменение координат и контуров"));
        return;
    }
    double a = point.number(0) - 180 + point.number(1);
    if (a < 0)
        a += 360;
    if (a > 360)
        a -= 360;
    const double gradus = -std::round((a - r - 180) * 100) / 100;
    Transaction transaction(c);
    const QString letter = VectorLetters::Next(c, Doc.Rows().ID_Object);
    sql.run(
        QStringLiteral("INSERT INTO {Vector} ({ID_Point}, {Litera}, {Vector}, {Gradus}) VALUES (?, ?, ?, ?)"),
        {idPoint, letter, 4, gradus});
    QStringList letters;
    auto& rows = sql.run(QStringLiteral("SELECT {Litera} FROM {Vector} WHERE {ID_Point} = ?"), {idPoint});
    while (rows.next())
        if (!rows.value(0).isNull())
            letters << rows.value(0).toString();
    VectorLetters::Sort(letters);
    sql.run(QStringLiteral("UPDATE {Point} SET {Litera} = ? WHERE {ID_Point} = ?"),
            {letters.join(QString()).left(5), idPoint});
    transaction.commit();
}
