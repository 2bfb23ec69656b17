/*
 * Carries the objects of a parcel from one rectangular system into another. CollectObjects reads
 * the rows into SourceObjects and notes the parcel in ID_Object; rotation, key, shift and axis
 * swap each hand a point function to transform, which fills TargetObjects; WriteObjects updates
 * the rows from there. Point keys and owners travel with the coordinates, because the updates find
 * their rows by them. WriteObjects pairs TargetObjects with the current ID_Object, so a target has
 * to be written before another parcel is collected. For a rotation, CalcAngles first turns the
 * typed texts into the numbers RotatePoint uses.
 */
#include "geodesy/transform/CalcRotate.h"

#include "common/PrecisionRounding.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"

#include <QHash>

#include <sys/mman.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace CalcRotate {
namespace {
double lenient(const QString& text) {
    return double(VlmFunctions::StrToFloatLenient(text, 0));
}
double strict(const QString& text) {
    return VlmFunctions::StrToFloatLocal(text);
}
// A blank height counts as 0, but other text that is not a number still fails as in strict.
double strictOrZero(const QString& text) {
    return text.trimmed().isEmpty() ? 0.0 : strict(text);
}
// Fresh storage of many points is mapped in huge pages where the system
// grants them on request: first touching it then costs a few faults
// instead of one per 4 KB page.
void adviseHugePages(const void* data, size_t bytes) {
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    // From 4 MB on, the storage holds at least one whole aligned 2 MB page wherever it begins;
    // smaller blocks are not worth the call.
    if (bytes < 2 * huge)
        return;
    // The start is rounded up and the end down, so the advice covers only whole huge pages inside
    // the storage. Storage from 3 MB to 9 MB gives the range from 4 MB to 8 MB.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(huge - 1);
    // The result is ignored on purpose of speed alone: if the system refuses the advice, the
    // memory works as before with ordinary pages.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Only the text is rounded to three decimals; CalcAngles keeps the unrounded angle for the
// computation.
QString angleText(double angle) {
    return VlmFunctions::FloatToStrLocale(VlmFunctions::RoundDecimals(3, angle));
}

// Where the points of a kind live.
struct KindTable {
    ObjectKind kind;
    const char* owner;      // the owner table; null for the one-object kinds
    const char* ownerKey;   // its key
    // The text is put directly before the key in ORDER BY, so it must be empty or end with a comma
    // and a space.
    const char* ownerOrder; // the owner table's order before its key
    const char* points;     // the point table (for kinds 1, 6, 2 the owner rows themselves)
    const char* pointKey;
    // Decides whether Z is selected and updated at all. Without it the points are collected with
    // height 0, and a height changed by a shift is not written.
    bool hasZ;
};

// In the order of collection.
const KindTable kKinds[] = {
    {KindContour, "Polygon", "ID_Polygon", "{ID_Layer}, {Number}, ", "Point", "ID_Point", true},
    {KindNoteAnchors, nullptr, nullptr, "{SortNumber}, ", "Note", "ID_Note", false},
    {KindNotePolygon, "Note", "ID_Note", "{SortNumber}, ", "NotePoint", "ID_NotePoint", false},
    {KindOtherAnchors, nullptr, nullptr, "", "Other", "ID_Other", false},
    {KindOtherPolygon, "Other", "ID_Other", "", "OtherPoint", "ID_OtherPoint", false},
    {KindRoads, nullptr, nullptr, "", "Road", "ID_Road", false},
    {KindSoil, "Ground", "ID_Ground", "{Name}, ", "GroundPoint", "ID_Point", true},
    {KindPlan, "Land", "ID_Land", "{Name}, ", "LandPoint", "ID_Point", true},
    {KindServitude, "Servitut", "ID_Servitut", "{DateFirst}, ", "ServPoint", "ID_ServPoint", true},
    {KindRestriction, "Limination", "ID_Limination", "{DateFirst}, ", "LimPoint", "ID_LimPoint", true},
};

// A kind without a row in the table, such as 5, throws. WriteObjects asks once per object, so the
// linear search does not run for each point.
const KindTable& tableOf(uint8_t kind) {
    for (const KindTable& t : kKinds)
        if (t.kind == kind)
            return t;
    throw VlmError(QStringLiteral("Неизвестный вид объекта %1").arg(kind));
}

// A table or column name of the object tables.
QString nameText(const char* text) {
    return QString::fromLatin1(text);
}
} // namespace

Engine& SharedEngine() {
    // Built at the first call and kept until the program ends, so points, ID_Object and KeepSource
    // stay as the last user left them.
    static Engine engine;
    return engine;
}

// Zero decimals means unrounded, not whole numbers: 12.345 with 0 comes back as 12.345.
double RoundResult(double value, int decimals) {
    if (decimals <= 0)
        return value;
    return Precision::RoundByPrecision(value, Precision::AnyDecimals, decimals,
                                       Precision::PrecisionSettings{});
}

RotateAngles CalcAngles(const RotateInputs& in) {
    RotateAngles a;
    a.LX1 = strict(in.LX1);
    a.LY1 = strict(in.LY1);
    a.LX2 = strict(in.LX2);
    a.LY2 = strict(in.LY2);
    a.LZ1 = strictOrZero(in.LZ1);
    a.LZ2 = strictOrZero(in.LZ2);
    a.CondAngle = 0;
    // Two stations at the same place in plan have no direction, so the angle stays 0 whatever
    // their heights are.
    if (a.LX1 != a.LX2 || a.LY1 != a.LY2)
        a.CondAngle = VlmFunctions::DirectionPlusAngle(a.LX1, a.LY1, a.LZ1, a.LX2, a.LY2, a.LZ2, 0);
    a.LD1 = angleText(a.CondAngle);

    a.EX1 = lenient(in.EX1);
    a.EY1 = lenient(in.EY1);
    a.EZ1 = lenient(in.EZ1);
    a.EX2 = lenient(in.EX2);
    a.EY2 = lenient(in.EY2);
    a.EZ2 = lenient(in.EZ2);
    // A computed direction needs reduced points that differ in plan and a target with at least one
    // positive coordinate. Otherwise the typed ED1 is read and a.ED1 stays unset, so the caller
    // can tell that there is no new text for the field.
    if ((a.EX1 != a.EX2 || a.EY1 != a.EY2) && (a.EX2 > 0 || a.EY2 > 0)) {
        a.RedAngle = VlmFunctions::DirectionPlusAngle(a.EX1, a.EY1, a.EZ1, a.EX2, a.EY2, a.EZ2, 0);
        a.ED1 = angleText(a.RedAngle);
    } else {
        a.RedAngle = lenient(in.ED1);
    }
    // A reduced direction of 0 stands for none given, and the typed rotation is used. The
    // difference is not brought into 0 to 360: RedAngle 20 and CondAngle 50 give -30.
    if (a.RedAngle != 0) {
        a.RotAngle = a.RedAngle - a.CondAngle;
        a.ED2 = angleText(a.RotAngle);
    } else {
        a.RotAngle = lenient(in.ED2);
    }
    return a;
}

TVlmObjPoint RotatePoint(const TVlmObjPoint& p, const RotateAngles& a, int round) {
    // A reduced coordinate of 0 keeps that axis of the conditional system.
    const long double dX = a.EX1 != 0 ? (long double)a.EX1 - a.LX1 : 0.0L;
    const long double dY = a.EY1 != 0 ? (long double)a.EY1 - a.LY1 : 0.0L;
    const long double dZ = a.EZ1 != 0 ? (long double)a.EZ1 - a.LZ1 : 0.0L;
    // The centre of the turn is the shifted conditional station, that is EX1, or LX1 where EX1 is
    // 0. With LX1 = 100 and EX1 = 5000, a point at X = 130 moves to 5030 and lies 30 from the
    // centre.
    const long double bx = a.LX1 + dX, by = a.LY1 + dY;
    const long double sx = p.X + dX, sy = p.Y + dY;
    TVlmObjPoint r = p;
    // The station itself does not move in the turn, so it gets the shift alone.
    if (sx == bx && sy == by) {
        r.X = double(sx);
        r.Y = double(sy);
    } else {
        const long double w = (long double)a.RotAngle * std::numbers::pi_v<long double> / 180.0L;
        const long double c = std::cos(w), s = std::sin(w);
        // A positive angle turns X towards Y: at 90 degrees a point 30 from the centre along X
        // ends 30 from it along Y.
        r.X = double(bx + (sx - bx) * c - (sy - by) * s);
        r.Y = double(by + (sx - bx) * s + (sy - by) * c);
    }
    r.Z = double(p.Z + dZ);
    if (round > 0) {
        r.X = RoundResult(r.X, round);
        r.Y = RoundResult(r.Y, round);
        r.Z = RoundResult(r.Z, round);
    }
    return r;
}

// The target is written in one pass. A source the caller gives up
// (KeepSource false) is carried where it lies and becomes the target; a
// target of the source's shape from a previous computation takes the new
// points where it holds the old ones; otherwise each point is copied and
// changed on its way into storage of the object's size, taken before it is
// written. First writes to fresh memory cost more than the arithmetic.
template <typename Fn> void Engine::transform(Fn fn) {
    if (!KeepSource) {
        TargetObjects = std::move(SourceObjects);
        // The source is reset to a definite empty state after the move. Another transformation
        // without a new collection would therefore produce an empty target.
        SourceObjects = {};
        // Iterating for writing detaches points that are still shared with another copy of the
        // vector, so that copy keeps its values.
        for (TVlmObj& t : TargetObjects)
            for (TVlmObjPoint& p : t.Points)
                fn(p);
        return;
    }
    // Only the numbers of objects and points are compared, not owners or kinds, since only the
    // storage is to be reused.
    const auto sameShape = [this] {
        if (TargetObjects.size() != SourceObjects.size())
            return false;
        for (qsizetype i = 0; i < SourceObjects.size(); ++i)
            if (TargetObjects[i].Points.size() != SourceObjects[i].Points.size())
                return false;
        return true;
    };
    if (sameShape()) {
        for (qsizetype i = 0; i < SourceObjects.size(); ++i) {
            const TVlmObj& o = SourceObjects[i];
            TVlmObj& t = TargetObjects[i];
            // The target may come from another parcel of the same shape, so owner and kind are
            // written anew. The points are assigned whole, which replaces their keys too.
            t.Owner = o.Owner;
            t.Kind = o.Kind;
            // Taking the pointer once makes the vector detach at most once, instead of checking
            // for sharing at each point.
            TVlmObjPoint* to = t.Points.data();
            for (TVlmObjPoint p : o.Points) {
                fn(p);
                *to++ = p;
            }
        }
        return;
    }
    // The new target is built aside and moved in at the end, so an exception on the way leaves the
    // previous target whole.
    QVector<TVlmObj> target;
    target.reserve(SourceObjects.size());
    for (const TVlmObj& o : SourceObjects) {
        TVlmObj& t = target.emplace_back();
        t.Owner = o.Owner;
        t.Kind = o.Kind;
        t.Points.reserve(o.Points.size());
        // The advice must come after reserve, when the storage exists, and before the first
        // append, because it helps only pages that have not been touched yet.
        adviseHugePages(t.Points.constData(), size_t(o.Points.size()) * sizeof(TVlmObjPoint));
        for (TVlmObjPoint p : o.Points) {
            fn(p);
            t.Points.append(p);
        }
    }
    TargetObjects = std::move(target);
}

// With KeepSource true each call starts from the source again, so a second rotation replaces the
// first one instead of adding to it.
void Engine::RotateObjects(const RotateAngles& angles, int round) {
    transform([&](TVlmObjPoint& p) { p = RotatePoint(p, angles, round); });
}

// The height is neither carried nor rounded, unlike in RotateObjects, which rounds Z as well.
void Engine::ApplyKey(int Round, double Kof, double Cx, double Cy, double CosA, double SinA) {
    transform([&](TVlmObjPoint& p) {
        KeyPoint(p.X, p.Y, Kof, Cx, Cy, CosA, SinA);
        if (Round > 0) {
            p.X = RoundResult(p.X, Round);
            p.Y = RoundResult(p.Y, Round);
        }
    });
}

void Engine::SetPointPair(int owner, const TVlmObjPoint& p1, const TVlmObjPoint& p2) {
    // This replaces the parcel noted by CollectObjects, so a collected parcel has to be written
    // before a point pair is set.
    ID_Object = owner;
    TVlmObj o;
    o.Owner = owner;
    o.Kind = KindContour;
    o.Points = {p1, p2};
    o.Points[0].Key = o.Points[1].Key = 0;
    SourceObjects = {o};
    // An old target would otherwise pass for the converted pair, since TargetPointPair looks only
    // at what TargetObjects holds.
    TargetObjects.clear();
}

// The pair is taken from the first object without looking at its kind or owner, so it has meaning
// only after SetPointPair and a transformation.
std::optional<std::pair<TVlmObjPoint, TVlmObjPoint>> Engine::TargetPointPair() const {
    if (TargetObjects.isEmpty() || TargetObjects[0].Points.size() < 2)
        return std::nullopt;
    return std::pair{TargetObjects[0].Points[0], TargetObjects[0].Points[1]};
}

// Shifts do not add up while the source is kept: X = 10 shifted by 5 gives 15, and a second call
// gives 15 again.
void Engine::ShiftObjects(double DX, double DY, double DZ) {
    transform([&](TVlmObjPoint& p) {
        p.X += DX;
        p.Y += DY;
        p.Z += DZ;
    });
}

void Engine::SwapObjectsXY() {
    transform([](TVlmObjPoint& p) { std::swap(p.X, p.Y); });
}

// TargetObjects is left as it was: the next transformation reuses its storage if the shape fits
// and replaces it otherwise.
void Engine::CollectObjects(DbConnection& connection, int idObject) {
    SourceObjects.clear();
    ID_Object = idObject;
    SqlStatements st(connection);
    for (const KindTable& t : kKinds) {
        if (!t.owner) {
            // One object for all rows of the parcel.
            const bool road = t.kind == KindRoads;
            const QString sql =
                road ? QStringLiteral(
                           "SELECT {ID_Road}, {X1}, {Y1}, {X2}, {Y2} FROM {Road} WHERE {ID_Object} = ? "
                           "ORDER BY {ID_Road}")
                     : QStringLiteral("SELECT {%1}, {X}, {Y} FROM {%2} WHERE {ID_Object} = ? ORDER BY %3{%1}")
                           .arg(nameText(t.pointKey), nameText(t.points), nameText(t.ownerOrder));
            SqlStatement& q = st.run(sql, {idObject});
            TVlmObj o;
            o.Kind = t.kind;
            while (q.next()) {
                const int key = q.value(0).toInt();
                o.Points.push_back({key, q.number(1), q.number(2), 0});
                // Both ends of a road carry the same key and stand next to each other;
                // WriteObjects tells the second end from the first by this.
                if (road)
                    o.Points.push_back({key, q.number(3), q.number(4), 0});
            }
            if (!o.Points.isEmpty())
                SourceObjects.push_back(std::move(o));
            continue;
        }
        // One object per owner; contours also without points.
        QVector<TVlmObj> owned;
        // The join below returns no row for a contour without points, so the contours are listed
        // first and the points filled in afterwards.
        if (t.kind == KindContour) {
            SqlStatement& q =
                st.run(QStringLiteral(
                           "SELECT {ID_Polygon} FROM {Polygon} WHERE {ID_Object} = ? ORDER BY %1{ID_Polygon}")
                           .arg(nameText(t.ownerOrder)),
                       {idObject});
            while (q.next())
                owned.push_back({q.value(0).toInt(), t.kind, {}});
        }
        QString order = nameText(t.ownerOrder);
        // The order columns belong to the owner table and need its alias in the join: "{ID_Layer},
        // {Number}, " becomes "o.{ID_Layer}, o.{Number}, ".
        order.replace(QStringLiteral("{"), QStringLiteral("o.{"));
        const QString sql =
            QStringLiteral("SELECT o.{%1}, p.{%2}, p.{X}, p.{Y}%3 FROM {%4} o JOIN {%5} p ON p.{%1} = "
                           "o.{%1} WHERE o.{ID_Object} = ? ORDER BY %6o.{%1}, p.{SortNumber}, p.{%2}")
                .arg(nameText(t.ownerKey), nameText(t.pointKey),
                     t.hasZ ? QStringLiteral(", p.{Z}") : QString(), nameText(t.owner), nameText(t.points),
                     order);
        SqlStatement& q = st.run(sql, {idObject});
        // The index in owned of the object that receives the current rows, or -1 while there is
        // none.
        int at = -1;
        while (q.next()) {
            const int owner = q.value(0).toInt();
            if (t.kind == KindContour) {
                // Rows of one contour come together, so the search runs only when the owner
                // changes, not for each point.
                if (at < 0 || owned[at].Owner != owner) {
                    at = -1;
                    for (int i = 0; i < owned.size(); ++i)
                        if (owned[i].Owner == owner) {
                            at = i;
                            break;
                        }
                    // A contour that the first statement did not list is passed over, and its
                    // points with it.
                    if (at < 0)
                        continue;
                }
            } else if (at < 0 || owned[at].Owner != owner) {
                // The rows are sorted by owner, so a changed key starts a new object and no owner
                // gets two.
                owned.push_back({owner, t.kind, {}});
                at = int(owned.size()) - 1;
            }
            // Column 4 is in the SELECT only for kinds with a height, so it must not be read for
            // the others.
            owned[at].Points.push_back(
                {q.value(1).toInt(), q.number(2), q.number(3), t.hasZ ? q.number(4) : 0.0});
        }
        SourceObjects += owned;
    }
}

void Engine::WriteObjects(DbConnection& connection) const {
    const int parcel = ID_Object;
    SqlStatements st(connection);
    QHash<int, SqlStatement*> prepared; // by kind; the second road end at 100 + its kind
    auto statement = [&](int slot, const QString& sql) -> SqlStatement& {
        // A slot used for the first time holds a null pointer, so each statement is prepared once
        // and then only bound again. The statements belong to st, and the hash merely points to
        // them.
        SqlStatement*& s = prepared[slot];
        if (!s)
            s = &st.prepare(sql);
        return *s;
    };
    Transaction transaction(connection);
    for (const TVlmObj& o : TargetObjects) {
        if (o.Points.isEmpty())
            continue;
        const KindTable& t = tableOf(o.Kind);
        if (t.kind == KindRoads) {
            SqlStatement& first = statement(
                KindRoads,
                QStringLiteral(
                    "UPDATE {Road} SET {X1} = ?, {Y1} = ? WHERE {ID_Road} = ? AND {ID_Object} = ?"));
            SqlStatement& second = statement(
                100 + KindRoads,
                QStringLiteral(
                    "UPDATE {Road} SET {X2} = ?, {Y2} = ? WHERE {ID_Road} = ? AND {ID_Object} = ?"));
            for (int i = 0; i < o.Points.size(); ++i) {
                const TVlmObjPoint& p = o.Points[i];
                // Keys 7, 7, 8, 8 use first, second, first, second. This relies on the two ends
                // staying adjacent, as CollectObjects leaves them.
                SqlStatement& q = i > 0 && o.Points[i - 1].Key == p.Key ? second : first;
                q.bind(0, p.X).bind(1, p.Y).bind(2, p.Key).bind(3, parcel).exec();
            }
            continue;
        }
        // A point moved to another owner meanwhile is not this object's.
        const QString where = t.owner ? QStringLiteral("{%1} = ?").arg(nameText(t.ownerKey))
                                      : QStringLiteral("{ID_Object} = ?");
        SqlStatement& q =
            statement(t.kind, QStringLiteral("UPDATE {%1} SET {X} = ?, {Y} = ?%2 WHERE {%3} = ? AND %4")
                                  .arg(nameText(t.points), t.hasZ ? QStringLiteral(", {Z} = ?") : QString(),
                                       nameText(t.pointKey), where));
        // Has to agree with the condition chosen above: anchors are one object for the whole
        // parcel, so their rows are matched by the parcel instead of an owner.
        const int owner = t.owner ? o.Owner : parcel;
        for (const TVlmObjPoint& p : o.Points) {
            q.bind(0, p.X);
            q.bind(1, p.Y);
            // The height shifts the later placeholders by one: the key and owner are at 3 and 4
            // with Z, and at 2 and 3 without it.
            const int next = t.hasZ ? 3 : 2;
            if (t.hasZ)
                q.bind(2, p.Z);
            q.bind(next, p.Key);
            q.bind(next + 1, owner);
            q.exec();
        }
    }
    transaction.commit();
}

QVector<TVlmObjPoint> Engine::TargetContourPoints() const {
    QVector<TVlmObjPoint> r;
    for (const TVlmObj& o : TargetObjects)
        if (o.Kind == KindContour)
            r += o.Points;
    return r;
}

// Takes the list as an argument, so it serves the source and the target alike. A road counts as
// two points.
int Engine::PointCount(const QVector<TVlmObj>& objects) const {
    int n = 0;
    for (const TVlmObj& o : objects)
        n += int(o.Points.size());
    return n;
}
} // namespace CalcRotate
