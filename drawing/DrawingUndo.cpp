// The undo store: up to ten steps over five snapshots of the drawing model,
// written back into the parcel's tables on a step back or forward.
#include "common/VlmFunctionsText.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingEditRows.h"
#include "drawing/DrawingSql.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"

#include <QHash>
#include <QSet>

using namespace VlmTypes;
namespace Sql = Geometry::Db::Sql;

namespace {
// What a snapshot keeps of an object and its vertices.
TArrPoly keptCopy(const TArrPoly& o) {
    // Copied field by field: a field left out here keeps its default value in the snapshot, so a
    // new field that a step back must restore has to be added here and compared in sameContent.
    TArrPoly c;
    c.Name = o.Name;
    c.ID = o.ID;
    c.ID_Polygon = o.ID_Polygon;
    c.LayerKind = o.LayerKind;
    c.ObjectKind = o.ObjectKind;
    c.PointStyle = o.PointStyle;
    c.Area = o.Area;
    c.Perimeter = o.Perimeter;
    c.Max = o.Max;
    c.Min = o.Min;
    c.Center = o.Center;
    c.Points.reserve(o.Points.size());
    for (const TArrPoint& v : o.Points) {
        TArrPoint k;
        k.ID = v.ID;
        k.SortNumber = v.SortNumber;
        k.Number = v.Number;
        k.Name = v.Name;
        k.Y = v.Y;
        k.X = v.X;
        k.H = v.H;
        c.Points.append(k);
    }
    return c;
}

// Compares objects and vertices pairwise by position, so the same objects in another order count
// as a change. Coordinates are compared exactly, without a tolerance; areas, perimeters and
// extents are left out.
bool sameContent(const TArrObjects& a, const TArrObjects& b) {
    if (a.Items.size() != b.Items.size())
        return false;
    for (qsizetype i = 0; i < a.Items.size(); ++i) {
        const TArrPoly &x = a.Items[i], &y = b.Items[i];
        if (x.Name != y.Name || x.ID != y.ID || x.ID_Polygon != y.ID_Polygon || x.LayerKind != y.LayerKind ||
            x.ObjectKind != y.ObjectKind || x.PointStyle != y.PointStyle ||
            x.Points.size() != y.Points.size())
            return false;
        for (qsizetype j = 0; j < x.Points.size(); ++j) {
            const TArrPoint &p = x.Points[j], &q = y.Points[j];
            if (p.ID != q.ID || p.Name != q.Name || p.SortNumber != q.SortNumber || p.Number != q.Number ||
                p.X != q.X || p.Y != q.Y || p.H != q.H)
                return false;
        }
    }
    return true;
}

// An empty snapshot, or one whose summed area or perimeter is 0, is not written to the tables;
// UndoRedo still moves to such a step but stops before writeBack.
bool writable(const TArrObjects& slot) {
    return !slot.Items.isEmpty() && slot.Area != 0 && slot.Perimeter != 0;
}
} // namespace

// Neighbour objects are left out, except one whose ID equals idObject. The slot's Area and
// Perimeter are sums over the kept objects, which writable later tests against 0.
TArrObjects DrawingDocument::snapshot(int idObject) const {
    TArrObjects s;
    for (const TArrPoly& o : Model.Items)
        if (o.ID == idObject || o.LayerKind != LayerNeighbour) {
            s.Items.append(keptCopy(o));
            s.Area += o.Area;
            s.Perimeter += o.Perimeter;
        }
    return s;
}

// Five slots serve ten steps, so a step can be restored while its slot still carries the fill
// number noted for that step. With fills 1 to 5 in slots 1 to 5, a sixth snapshot refills slot 1
// as fill 6, and step 0, noted with fill 1, becomes stale. A step out of range counts as stale
// too.
bool DrawingDocument::stepStale(int step) const {
    if (step < 0 || step >= History.Steps.size() || step >= m_stepFill.size())
        return true;
    return m_stepFill[step] != m_slotFill[size_t(History.Steps[step] - 1)];
}

// Back needs an earlier step whose slot still holds it; forward needs just a later step. Call this
// after a change to Top, the steps or the slot fills.
void DrawingDocument::setHistoryButtons() {
    const int top = History.Top;
    Host.TbHistoryPriorEnabled = top > 0 && !stepStale(top - 1);
    Host.TbHistoryNextEnabled = top < History.Steps.size() - 1;
}

// Top is the index of the current step, -1 when there is none. Steps holds slot numbers from 1 to
// 5 and m_stepFill runs parallel to it, so an entry added, removed or cut in one must be treated
// alike in the other.
void DrawingDocument::PushUndoSnapshot() {
    const int idObject = current().ID_Object;
    TArrObjects copy = snapshot(idObject);
    // Another parcel starts a new history. The map of rows appended again goes too, because its
    // keys belong to the former parcel, while m_fills runs on so that a fill number is not given
    // twice.
    if (idObject != History.ID_Object) {
        History.ID_Object = idObject;
        History.Steps.clear();
        History.Top = -1;
        CurrentSlot = 1;
        for (TArrObjects& slot : History.Slots)
            slot = TArrObjects();
        m_stepFill.clear();
        m_rowAgain.clear();
    } else {
        if (sameContent(copy, History.Slots[size_t(CurrentSlot - 1)]))
            return;
        // The slots are used in a ring: 4 is followed by 5, and 5 by 1.
        CurrentSlot = CurrentSlot % 5 + 1;
    }

    QVector<int32_t>& steps = History.Steps;
    int t = History.Top;
    int n = int(steps.size());
    // The position stays when its step already names CurrentSlot. After a step back to slot 2,
    // UndoRedo sets CurrentSlot to 1; the next changed snapshot takes slot 2 again and refills the
    // restored step in place, with the later steps kept.
    if (n - 1 >= t && (t == -1 || steps[t] != CurrentSlot)) {
        // At index 9 the list is full, so the position stays on the last index and the oldest step
        // is dropped further down.
        t = t > 8 ? n - 1 : t + 1;
        if (t >= 0 && t <= n - 2) {
            // A new step cuts off the steps beyond it: with five steps and Top 1, t becomes 2 and
            // three entries remain, the last of which is overwritten below.
            steps.resize(t + 1);
            m_stepFill.resize(t + 1);
        }
    }
    n = int(steps.size());
    if (n - 1 < t || (n == t + 1 && steps[t] != CurrentSlot)) {
        // With ten steps the oldest one goes, so the appended entry lands at index 9 again.
        if (n > 9) {
            steps.removeFirst();
            steps.append(0);
            m_stepFill.removeFirst();
            m_stepFill.append(0);
        } else {
            steps.append(0);
            m_stepFill.append(0);
        }
    }
    m_stepFill.resize(steps.size());
    steps[t] = CurrentSlot;
    History.Top = t;
    History.Slots[size_t(CurrentSlot - 1)] = std::move(copy);
    // The slot and its step get the same new number; older steps on this slot keep their lower
    // number and so turn stale.
    m_slotFill[size_t(CurrentSlot - 1)] = ++m_fills;
    m_stepFill[t] = m_fills;
    setHistoryButtons();
}

void DrawingDocument::UndoRedo(bool Forward) {
    if (History.Steps.isEmpty())
        return;
    // Kept to put the history back when the write throws, since Top and CurrentSlot change before
    // it.
    const int oldTop = History.Top;
    const int oldSlot = CurrentSlot;
    int top = History.Top;
    if (Forward) {
        if (top < History.Steps.size() - 1)
            ++top;
    } else if (top >= 1) {
        // A slot that a later snapshot filled again no longer holds the step.
        if (stepStale(top - 1)) {
            setHistoryButtons();
            return;
        }
        --top;
    }
    History.Top = top;
    CurrentSlot = History.Steps[top];
    setHistoryButtons();
    const TArrObjects& slot = History.Slots[size_t(CurrentSlot - 1)];
    // At either end of the history Top has not moved, so there is nothing to write.
    if (top == oldTop || !writable(slot))
        return;

    // fillCalcTable changes the grid in memory, where the database transaction does not reach, so
    // a copy is needed to put it back.
    const auto grid = Host.StringGrid1;
    try {
        writeBack(slot, History.ID_Object);
    } catch (...) {
        Host.StringGrid1 = grid;
        History.Top = oldTop;
        CurrentSlot = oldSlot;
        setHistoryButtons();
        refreshDatasets();
        throw;
    }
    // The next snapshot is compared with the slot before the restored one.
    if (CurrentSlot > 1)
        --CurrentSlot;
    else if (writable(History.Slots[4]))
        CurrentSlot = 5;
    refreshDatasets();
    LoadModel(true);
    ComposeParcelPicture();
}

namespace {
using DrawingEditRows::LayerTables;
using DrawingEditRows::tablesOf;
// The layer tables a snapshot is written into, in their order; a point
// row links to its parent row by the parent's key column.
constexpr int kWrittenLayers[] = {LayerParcel, LayerSoil,      LayerPlan,
                                  LayerNotes,  LayerServitude, LayerRestriction};

// The calculation table's coordinates from the snapshot's calculation-table
// objects; the other cells emptied.
void fillCalcTable(EditorHost& host, const TArrObjects& slot) {
    // Row 0 and column 0 keep their text; the loops start at 1.
    for (size_t r = 1; r < host.StringGrid1.size(); ++r)
        for (int col = 1; col < EditorHost::GridColumns; ++col)
            host.StringGrid1[r][size_t(col)].clear();
    for (const TArrPoly& o : slot.Items) {
        if (o.LayerKind != LayerCalcTable)
            continue;
        for (const TArrPoint& v : o.Points)
            if (v.ID >= 0 && size_t(v.ID) < host.StringGrid1.size()) {
                // The ID of a calculation-table point is its grid row; with 1000 rows, a negative
                // ID or one of 1000 and above is passed over.
                auto& row = host.StringGrid1[size_t(v.ID)];
                row[6] = VlmFunctions::FloatToStrLocale(v.X);
                row[7] = VlmFunctions::FloatToStrLocale(v.Y);
                row[8] = VlmFunctions::FloatToStrLocale(v.H);
            }
    }
}

// A snapshot written into the parcel's layer tables: the rows present
// before, the rows written, and the rows that go.
class SnapshotWriter {
public:
    // The present rows are read at once, so the writer must be created inside the transaction and
    // before the first write; parent rows appended later are added to owners by the methods that
    // insert them.
    SnapshotWriter(DbConnection& c, DrawingSql& sql, int idObject, QHash<QPair<int, int>, int>& rowAgain)
        : c(c), sql(sql), db(c.database()), idObject(idObject), rowAgain(rowAgain) {
        readAddress();
        readPresentRows();
    }

    // The object's row (appended when it vanished) and its points.
    void write(const TArrPoly& o) {
        const LayerTables* t = tablesOf(o.LayerKind);
        if (!t)
            return;
        int owner = 0;
        if (t->kind == LayerParcel) {
            if (!o.ID_Polygon) {
                // A note of the parcel layer: kept as it is.
                notesAsTheyAre.insert(o.ID);
                return;
            }
            owner = writeContour(o);
        } else {
            owner = writeOwner(*t, o);
        }
        // Filed under the table's kind, not o.LayerKind, because several layer kinds share the
        // notes table. An object without points needs this entry too, or deleteVanishedOwners
        // could remove its row.
        keptOwners[t->kind].insert(owner);
        writePoints(*t, o, owner);
    }

    // What the snapshot does not hold goes: points of every contour, of
    // every group written; parent rows of the layers whose parentsGo is set.
    void deleteVanished(const QHash<int, bool>& parentsGo) {
        // Must run after the snapshot's objects are written, because a row missing from the kept
        // sets counts as vanished. A layer absent from parentsGo reads as false and keeps its
        // parent rows.
        for (int layer : kWrittenLayers) {
            const LayerTables& t = *tablesOf(layer);
            deleteVanishedPoints(t);
            if (parentsGo.value(t.kind))
                deleteVanishedOwners(t);
        }
    }

private:
    DbConnection& c;
    DrawingSql& sql;
    QSqlDatabase db;
    const int idObject;
    // The document's own map, by reference: the keys of rows appended again must outlive this
    // writer, since snapshots of other steps still name the vanished ones.
    QHash<QPair<int, int>, int>& rowAgain;
    QString address;

    QHash<int, QSet<int>> owners;                 // layer table -> owner keys
    QHash<int, QHash<int, QSet<int>>> pointsOf;   // layer table -> owner -> point keys
    QHash<int, QSet<int>> keptOwners;             // layer table -> owners written
    QHash<int, QHash<int, QSet<int>>> keptPoints; // layer table -> owner -> points written
    QSet<int> notesAsTheyAre;                     // notes of the parcel layer, not written
    // One prepared update per layer table, made on first use and bound anew for each point.
    QHash<const LayerTables*, SqlStatement*> updates;

    void readAddress() {
        auto& q = sql.run(QStringLiteral("SELECT {Address} FROM {Object} WHERE {ID_Object} = ?"), {idObject});
        if (!q.next())
            throw VlmError(QStringLiteral("Участок с кодом %1 не найден").arg(idObject));
        address = q.value(0).toString();
    }

    // The rows each layer holds now: owner keys and, per owner, point keys.
    void readPresentRows() {
        for (int layer : kWrittenLayers) {
            const LayerTables& t = *tablesOf(layer);
            auto& q = sql.run(DrawingEditRows::names(t, "SELECT {@key} FROM {@record} WHERE {ID_Object} = ?"),
                              {idObject});
            while (q.next())
                owners[t.kind].insert(q.value(0).toInt());
            // A parent row without points yields nothing here and is known from owners alone.
            auto& p = sql.run(
                DrawingEditRows::names(t, "SELECT P.{@key}, P.{@pointKey} FROM {@points} P, {@record} R "
                                          "WHERE R.{ID_Object} = ? AND P.{@key} = R.{@key}"),
                {idObject});
            while (p.next())
                pointsOf[t.kind][p.value(0).toInt()].insert(p.value(1).toInt());
        }
    }

    // A vanished row appended again by an earlier step stands for it.
    int againOrSelf(int kind, int key) {
        // If row 12 vanished and was appended as 40, snapshots still say 12 and are led to 40
        // here. The presence test is needed because an entry may name a row deleted since, or one
        // whose write was not committed; the caller then gets the old key.
        const auto it = rowAgain.constFind({kind, key});
        return it != rowAgain.constEnd() && owners[kind].contains(*it) ? *it : key;
    }
    int nextNumber(const char* table) {
        auto& q = sql.run(QStringLiteral("SELECT MAX({Number}) FROM {%1} WHERE {ID_Object} = ?")
                              .arg(QString::fromLatin1(table)),
                          {idObject});
        // MAX over no rows is null, which toInt turns into 0, so the first number is 1; a highest
        // number of 7 gives 8.
        return q.next() ? q.value(0).toInt() + 1 : 1;
    }
    int insertRow(const QString& table, const QStringList& columns, const QVariantList& values,
                  const QString& key) {
        const QVariant id = c.dialect().insertRow(db, table, columns, values, key);
        if (!id.isValid())
            throw VlmError(QStringLiteral("Не удалось добавить запись в %1").arg(table));
        return id.toInt();
    }

    // The contour's row, appended when it vanished.
    int writeContour(const TArrPoly& o) {
        const int owner = againOrSelf(LayerParcel, o.ID_Polygon);
        if (owners[LayerParcel].contains(owner))
            return owner;
        // The new contour starts with area 0; writeBack calls the recalculation once the points
        // are in.
        const int id = insertRow(QStringLiteral("Polygon"), {"ID_Object", "ID_Layer", "Number", "Area"},
                                 {idObject, 1, nextNumber("Polygon"), 0}, QStringLiteral("ID_Polygon"));
        // Both entries are needed: rowAgain serves later steps, and owners lets another object of
        // this snapshot with the same key find the row instead of appending it twice.
        rowAgain.insert({LayerParcel, o.ID_Polygon}, id);
        owners[LayerParcel].insert(id);
        return id;
    }

    // The row of a soil, plan, note, servitude or restriction object,
    // appended when it vanished.
    int writeOwner(const LayerTables& t, const TArrPoly& o) {
        // A row still present is returned as it is: its name, area and perimeter are not written
        // back, and the caller goes on to its points.
        int owner = againOrSelf(t.kind, o.ID);
        if (owners[t.kind].contains(owner))
            return owner;
        const QString table = QString::fromLatin1(t.record);
        const QString key = QString::fromLatin1(t.key);
        const QVariant area = Sql::number(o.Area, t.record, "Area");
        const QVariant perimeter = Sql::number(o.Perimeter, t.record, "Perimetr");
        // In the notes table ID_Layer tells the layer kinds apart: 0 for LayerNotes, otherwise
        // LayerKind less 3. Servitudes fall to the last branch.
        if (t.kind == LayerSoil)
            owner = insertRow(
                table, {"ID_Object", "Name", "Area", "Perimetr", "Number", "ID_TypeLand", "ID_TypeArea"},
                {idObject, o.Name, area, perimeter, nextNumber("Ground"), 7, false}, key);
        else if (t.kind == LayerPlan)
            owner = insertRow(
                table,
                {"ID_Object", "Name", "Area", "Perimetr", "Number", "ID_TypePlan", "ID_TypeLine", "Address"},
                {idObject, o.Name, area, perimeter, nextNumber("Land"), 0, 0, address}, key);
        else if (t.kind == LayerNotes)
            owner =
                insertRow(table, {"ID_Object", "Note", "ID_Type", "PenStyle", "ID_Layer", "Area", "Perimetr"},
                          {idObject, o.Name, o.ObjectKind, 1, o.LayerKind == LayerNotes ? 0 : o.LayerKind - 3,
                           area, perimeter},
                          key);
        else if (t.kind == LayerRestriction)
            owner = insertRow(table,
                              {"ID_Object", "Note", "Area", "Perimetr", "Visible", "ID_TypeTermin",
                               "ID_TypeDec", "ID_TypeUser"},
                              {idObject, o.Name, area, perimeter, true, 0, 0, 1}, key);
        else
            owner = insertRow(table, {"ID_Object", "Note", "Area", "Perimetr"},
                              {idObject, o.Name, area, perimeter}, key);
        owners[t.kind].insert(owner);
        rowAgain.insert({t.kind, o.ID}, owner);
        return owner;
    }

    // The object's points: the present ones updated, the others appended.
    void writePoints(const LayerTables& t, const TArrPoly& o, int owner) {
        const bool note = t.kind == LayerNotes;
        SqlStatement*& update = updates[&t];
        if (!update)
            update = &sql.prepare(DrawingEditRows::names(
                t, note ? "UPDATE {@points} SET {SortNumber} = ?, {Number} = ?, {X} = ?, {Y} = ?, "
                          "{Z} = ?, {Name} = ? WHERE {@pointKey} = ?"
                        : "UPDATE {@points} SET {SortNumber} = ?, {Number} = ?, {X} = ?, {Y} = ?, "
                          "{Z} = ? WHERE {@pointKey} = ?"));
        // For a parent row just appended this set is empty, so its points are appended with new
        // keys.
        const QSet<int>& present = pointsOf[t.kind][owner];
        QSet<int>& written = keptPoints[t.kind][owner];
        for (const TArrPoint& v : o.Points) {
            // A text note's anchor is the note row itself.
            if (note && o.ObjectKind == ObjectText && v.ID == o.ID && v.SortNumber == 0)
                continue;
            // The order follows both the placeholders of the update and the columns of the insert
            // below; the three must change together.
            QVariantList values{v.SortNumber, v.Number, Sql::number(v.X, t.points, "X"),
                                Sql::number(v.Y, t.points, "Y"), Sql::number(v.H, t.points, "Z")};
            if (note)
                values << v.Name.left(20);
            // A key is updated once per object: with points 5 and 6 present and a snapshot holding
            // 5, 6, 5, the third vertex is appended as a new row instead of overwriting the first.
            if (present.contains(v.ID) && !written.contains(v.ID)) {
                for (int i = 0; i < values.size(); ++i)
                    update->bind(i, values[i]);
                // The key's placeholder follows the values, at index 5, or 6 for notes.
                update->bind(int(values.size()), v.ID).exec();
                written.insert(v.ID);
            } else {
                QStringList columns{t.key, "SortNumber", "Number", "X", "Y", "Z"};
                if (note)
                    columns << QStringLiteral("Name");
                values.prepend(owner);
                // New point keys are not remembered in rowAgain. If point 5 came back as 90, a
                // further step whose snapshot still says 5 appends it again, and
                // deleteVanishedPoints removes 90.
                written.insert(insertRow(QString::fromLatin1(t.points), columns, values,
                                         QString::fromLatin1(t.pointKey)));
            }
        }
    }

    void deleteVanishedPoints(const LayerTables& t) {
        SqlStatement& deletePoint =
            sql.prepare(DrawingEditRows::names(t, "DELETE FROM {@points} WHERE {@pointKey} = ?"));
        const auto& pointsNow = pointsOf[t.kind];
        for (auto it = pointsNow.constBegin(); it != pointsNow.constEnd(); ++it) {
            const bool ownerKept = keptOwners[t.kind].contains(it.key());
            if (t.kind == LayerNotes && notesAsTheyAre.contains(it.key()))
                continue;
            if (t.kind != LayerParcel && !ownerKept)
                continue; // its row goes below, or stays whole
            // With points 1 to 4 present and 1, 2 and 4 written, 3 goes. A contour the snapshot
            // does not hold has no entry here and gets an empty set, so it loses its points while
            // its row stays.
            const QSet<int>& written = keptPoints[t.kind].value(it.key());
            for (int key : it.value())
                if (!written.contains(key))
                    deletePoint.bind(0, key).exec();
        }
    }

    void deleteVanishedOwners(const LayerTables& t) {
        // Points go before their parent row, since they refer to it by its key.
        SqlStatement& deletePoints =
            sql.prepare(DrawingEditRows::names(t, "DELETE FROM {@points} WHERE {@key} = ?"));
        SqlStatement& deleteOwner =
            sql.prepare(DrawingEditRows::names(t, "DELETE FROM {@record} WHERE {@key} = ?"));
        // Rows appended during this write are in owners as well, but write has entered them in
        // keptOwners, so they stay.
        for (int key : owners[t.kind])
            if (!keptOwners[t.kind].contains(key) &&
                !(t.kind == LayerNotes && notesAsTheyAre.contains(key))) {
                deletePoints.bind(0, key).exec();
                deleteOwner.bind(0, key).exec();
            }
    }
};
} // namespace

void DrawingDocument::writeBack(const TArrObjects& slot, int idObject) {
    DbConnection& c = connection();
    // Declared before the transaction because locals are destroyed in reverse order: the
    // transaction must end while its statements still exist.
    DrawingSql sql(c);
    Transaction transaction(c);
    fillCalcTable(Host, slot);

    SnapshotWriter writer(c, sql, idObject, m_rowAgain);
    for (const TArrPoly& o : slot.Items)
        writer.write(o);

    // Parent rows go from the layers that are shown.
    const bool notesShown =
        Host.LayerShown(EditorHost::RowNotes) || Host.LayerShown(EditorHost::RowSituation) ||
        Host.LayerShown(EditorHost::RowDrawing) || Host.LayerShown(EditorHost::RowCatalogue);
    // Contour rows stay even when the snapshot lacks them, and so do the parent rows of a hidden
    // layer. Notes are spread over four rows of the layer list, so one shown row is enough.
    writer.deleteVanished({{LayerParcel, false},
                           {LayerSoil, Host.LayerShown(EditorHost::RowSoil)},
                           {LayerPlan, Host.LayerShown(EditorHost::RowPlan)},
                           {LayerNotes, notesShown},
                           {LayerServitude, Host.LayerShown(EditorHost::RowServitudes)},
                           {LayerRestriction, Host.LayerShown(EditorHost::RowRestrictions)}});

    // Needs the restored points, so it follows the writes; it runs before the commit, so an error
    // here leaves the step uncommitted too.
    Geometry::Db::RecalcContours(c, idObject, Geometry::Db::RecalcSettingsFromSettings());
    transaction.commit();
}
