// Copy and paste of drawing objects as point text on the clipboard.
#include "drawing/DrawingClipboard.h"

#include "common/VlmFunctionsText.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingEditRows.h"
#include "geometry/GeometryRounding.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cmath>

using namespace VlmTypes;
using namespace DrawingEditRows;
namespace Sql = Geometry::Db::Sql;

// Without TbPick or with an empty selection it leaves before touching the clipboard, so the text
// copied earlier stays there.
void DrawingDocument::CopySelectedToClipboard() {
    if (!Host.TbPick || Selection.Items.isEmpty())
        return;
    VlmFunctions::CopyTextToClipboard(
        DrawingClipboard::PointText(Model, Selection, Geometry::Db::RecalcSettingsFromSettings().Precision));
}

namespace {
// The pasted points after the last used row of the calculation table, a
// free row after each ring; nothing goes beyond its last row.
void pasteIntoCalcTable(DrawingDocument& doc, const TArrObjects& objects) {
    const Precision::PrecisionSettings precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
    auto& grid = doc.Host.StringGrid1;
    const int last = doc.LastCalcRow();
    // The index of the first row to write. If the last used row is 5, writing starts at 7 and row
    // 6 stays free; an empty table starts at 2, so the row above it, which write reads, exists
    // too.
    size_t r = last == 0 ? 2 : size_t(last) + 2;
    auto write = [&](const TArrPoint& v) {
        // The grid is not extended: points that no longer fit are dropped without a message, and r
        // stays where it is.
        if (r >= grid.size())
            return;
        auto& row = grid[r];
        for (int col = 1; col < EditorHost::GridColumns; ++col)
            row[size_t(col)].clear();
        row[6] = cellText(v.X, precision);
        row[7] = cellText(v.Y, precision);
        row[8] = cellText(v.H, precision);
        // Columns 9 to 11 repeat columns 6 to 8 of the row above, so each row also carries the
        // coordinates of the point before it. If the first point goes to row 7 and the second to
        // row 8, column 9 of row 8 gets the X text of the first. After a free row the copied cells
        // are those of that row.
        for (size_t col = 9; col <= 11; ++col)
            row[col] = grid[r - 1][col - 3];
        ++r;
    };
    for (const TArrPoly& o : objects.Items) {
        qsizetype ringStart = 0;
        for (qsizetype i = 0; i < o.Points.size(); ++i) {
            write(o.Points[i]);
            const TArrPoint& f = o.Points[ringStart];
            // One object can hold several rings in a row. For A B C A D E F D the point at index 3
            // equals A and more points follow, so a row is skipped and the next ring starts at
            // index 4. The closing D is the last point and is left to the step after the loop;
            // otherwise two rows would be skipped. The coordinates are compared exactly, without a
            // tolerance.
            if (i != ringStart && i + 1 < o.Points.size() && o.Points[i].X == f.X && o.Points[i].Y == f.Y) {
                ++r;
                ringStart = i + 1;
            }
        }
        ++r;
    }
}

// A ring that ends on its first point: the last point takes the first
// one's number.
void closeRing(const EditTarget& to, const QVector<TArrPoint>& points, double firstSort, int lastKey) {
    // A single point would always equal itself, hence the size test. Only Number changes: for A B
    // C A numbered 1 to 4 the last row gets Number 1 but keeps SortNumber 4, which holds its place
    // in the order. The call has to follow the insertion of the points, as it needs the key of the
    // last one.
    if (points.size() > 1 && points.last().X == points.first().X && points.last().Y == points.first().Y)
        to.sql.run(names(to.t, "UPDATE {@points} SET {Number} = ? WHERE {@pointKey} = ?"),
                   {firstSort, lastKey});
}

// The pasted rings as rings of the current contour, or of a new contour
// when none is current.
void pasteIntoParcel(const EditTarget& to, int currentContour, const TArrObjects& objects) {
    DbConnection& c = to.c;
    DrawingSql& sql = to.sql;
    const char* pt = to.t.points;
    // Fetched once before the loop, so that all pasted objects land in the same contour even when
    // it had to be created.
    const int contour = contourOrNew(c, sql, to.idObject, currentContour);
    for (const TArrPoly& o : objects.Items) {
        // Read again for each object, so a second ring is numbered on from the rows just inserted
        // for the first.
        double sort = lastSortNumber(sql, to.t, contour);
        double firstSort = 0;
        int lastKey = 0;
        for (const TArrPoint& v : o.Points) {
            sort = std::trunc(sort) + 1;
            // 0 stands for "not set yet"; the first point of the object fills it and the later
            // ones leave it alone.
            if (firstSort == 0)
                firstSort = sort;
            lastKey = appendPoint(c, to.t, contour, {"SortNumber", "Number", "X", "Y", "Z", "Name"},
                                  {sort, sort, Sql::number(v.X, pt, "X"), Sql::number(v.Y, pt, "Y"),
                                   Sql::number(v.H, pt, "Z"), v.Name.left(20)});
        }
        closeRing(to, o.Points, firstSort, lastKey);
    }
}

// The line annotation the pasted points make, on the active layer at the
// end of the parcel's notes.
int pasteNote(const EditTarget& to) {
    QSqlDatabase db = to.c.database();
    // The note's ID_Layer comes from the active layer kind in to.kind, not from to.t.kind, which
    // is the same for kinds 4 to 7. Kind 5, for example, is stored with ID_Layer 2.
    return to.c.dialect()
        .insertRow(db, QStringLiteral("Note"),
                   {"ID_Object", "Note", "ID_Type", "ID_Layer", "PenStyle", "SortNumber", "Area"},
                   {to.idObject, QStringLiteral("Созданный из ClipBoard"), int(ObjectLine),
                    noteLayerOf(to.kind), 1, nextNoteSortNumber(to.sql, to.idObject), 0.0},
                   QStringLiteral("ID_Note"))
        .toInt();
}

// The pasted points under their row, numbered on from 1: a contour closes
// its rings, an annotation keeps the points' names.
void pastePoints(const EditTarget& to, int parent, const TArrObjects& objects, bool contours) {
    const char* pt = to.t.points;
    // Declared outside the loop, so numbering runs on across the objects, while firstSort starts
    // anew for each. Two closed rings of four points get SortNumber 1 to 4 and 5 to 8; as contours
    // their last points get Number 1 and 5.
    double sort = 0;
    for (const TArrPoly& o : objects.Items) {
        double firstSort = 0;
        int lastKey = 0;
        for (const TArrPoint& v : o.Points) {
            sort = std::trunc(sort) + 1;
            if (firstSort == 0)
                firstSort = sort;
            QStringList columns{"SortNumber", "Number", "X", "Y", "Z"};
            QVariantList values{sort, sort, Sql::number(v.X, pt, "X"), Sql::number(v.Y, pt, "Y"),
                                Sql::number(v.H, pt, "Z")};
            // Column and value are added together, since the two lists are matched by position.
            if (!contours) {
                columns << QStringLiteral("Name");
                values << v.Name.left(20);
            }
            lastKey = appendPoint(to.c, to.t, parent, columns, values);
        }
        if (contours)
            closeRing(to, o.Points, firstSort, lastKey);
    }
}
} // namespace

void DrawingDocument::PasteFromClipboard() {
    if (!Host.TbPick)
        return;
    // QGuiApplication's clipboard needs a GUI application object; under a plain QCoreApplication
    // the pointer stays null and the paste ends below.
    QClipboard* clipboard =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return;
    TArrObjects objects = DrawingClipboard::ReadPointText(data->text());
    if (objects.Items.isEmpty())
        return;
    const int kind = GetActiveLayerKind();
    if (kind == LayerLease || Host.LVLayer.EditImage != EditorHost::ImageEditable)
        return;
    // This check may show a refusal, so it comes after the silent ones: the user sees it only when
    // there are points to paste and the layer is editable.
    if (pointsRefused(kind))
        return;

    if (kind == LayerCalcTable) {
        runEdit([&] {
            // The table is filled first, then the model is loaded again, and the undo snapshot
            // comes last, when the pasted points are in place.
            pasteIntoCalcTable(*this, objects);
            LoadModel(true);
            Host.Table->RedrawTableOverlay();
            PushUndoSnapshot();
        });
        return;
    }
    const LayerTables* t = tablesOf(kind);
    if (!t)
        return;

    // The last object closes onto its first point.
    TArrPoly& lastObject = objects.Items.last();
    // A B C becomes A B C A, and closeRing can then give the added point the number of the first.
    // A single point equals itself and gets no copy. The calculation table has returned before
    // this step and takes its points as read.
    if (lastObject.Points.last().X != lastObject.Points.first().X ||
        lastObject.Points.last().Y != lastObject.Points.first().Y)
        lastObject.Points.append(lastObject.Points.first());

    // True for soil, plan, servitude and restriction layers. The test on t->kind covers all the
    // annotation kinds 4 to 7, which share one table entry.
    const bool contours = kind != LayerParcel && t->kind != LayerNotes;
    // Kept outside the edit because the card is opened for this row after the edit has ended.
    int parent = 0;
    runEdit([&] {
        DbConnection& c = connection();
        const CurrentRows rows = current();
        const int idObject = rows.ID_Object;
        DrawingSql sql(c);
        Transaction transaction(c);
        const EditTarget to{c, sql, *t, kind, idObject};
        // The commit comes after the refresh and the recalculation, so an exception in either
        // leaves before the pasted rows are committed.
        if (kind == LayerParcel) {
            pasteIntoParcel(to, rows.ID_Polygon, objects);
            refreshDatasets();
            RecalcParcelMeasures();
            transaction.commit();
            return;
        }
        if (t->kind == LayerNotes)
            parent = pasteNote(to);
        else
            parent = appendParent(c, sql, kind, idObject, QStringLiteral("Созданный из таблицы расчётов"));
        pastePoints(to, parent, objects, contours);
        // Only the new row is recalculated here; reading the drawing again is left to
        // completeOnLayerCard.
        if (contours) {
            recalcLayer(c, kind, parent, idObject, Geometry::Db::RecalcSettingsFromSettings());
            transaction.commit();
            return;
        }
        refreshDatasets();
        RecalcParcelMeasures();
        transaction.commit();
    });
    if (!contours)
        return;

    completeOnLayerCard(kind, parent);
}
