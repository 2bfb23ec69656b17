// The table's points into the parcel's records: the points of the current
// contour, a new plan contour, soil group or annotation, and a new traverse
// from the coordinates. Each transfer is one transaction.
#include "common/DmsText.h"
#include "common/VlmFunctionsGeodesy.h"
#include "data/Data1.h"
#include "drawing/DrawingEditRows.h"
#include "drawing/DrawingLinks.h"
#include "drawing/calc/CalcTableCommands.h"
#include "geometry/GeometryDb.h"
#include "geometry/PointGrid.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/Transaction.h"

#include <cmath>

using namespace VlmTypes;
using CalcText::lenient;
namespace Sql = Geometry::Db::Sql;

namespace {
const QString kCreated = QStringLiteral("Созданный из таблицы расчётов");

Precision::PrecisionSettings precision() {
    return Geometry::Db::RecalcSettingsFromSettings().Precision;
}

// Throws instead of returning a flag, so callers place it ahead of their transaction and after the
// exits for empty input.
void requirePointsRight(const DrawingDocument& doc) {
    if (!doc.PointsRight())
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
}

// The current contour's points in their order and the current one.
struct ContourPoints {
    // SortNumber decides the place in the contour, Number is the point's own number; the two may
    // differ, as at a closing point.
    struct Row {
        int ID = 0;
        double SortNumber = 0;
        double Number = 0;
    };
    std::vector<Row> Rows;
    // Stays -1 only while Rows is empty; contourPoints sees to that, and parcelRows relies on it
    // when it converts the index to size_t.
    int Current = -1; // index into Rows
};

// Reads the contour from the database and finds the current point in it. Without a current contour
// the result is empty.
ContourPoints contourPoints(DrawingDocument& doc) {
    ContourPoints out;
    const int contour = doc.Rows().ID_Polygon;
    if (!contour)
        return out;
    int currentKey = 0;
    // The module may not exist yet, so its pointer is tested before use.
    TDM1* dm = TDM1::existing();
    // A point list that fails to follow its contour leaves the drawing's point.
    try {
        Dataset* points = dm ? dm->TbPoint : nullptr;
        if (points && points->isActive() && !points->isEmpty())
            currentKey = points->fieldByName(QStringLiteral("ID_Point")).AsInteger();
    } catch (const VlmError&) {
    }
    // The position in the point list goes first; the drawing's own point is taken when the list is
    // closed, empty or failing.
    if (!currentKey)
        currentKey = doc.Rows().TsPoint;
    DrawingSql sql(doc.Db());
    // ID_Point as the second key keeps the order stable where sort numbers are equal.
    auto& q = sql.run(
        QStringLiteral("SELECT {ID_Point}, {SortNumber}, {Number} FROM {Point} WHERE {ID_Polygon} = ? "
                       "ORDER BY {SortNumber}, {ID_Point}"),
        {contour});
    while (q.next()) {
        out.Rows.push_back({q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble()});
        if (out.Rows.back().ID == currentKey)
            out.Current = int(out.Rows.size()) - 1;
    }
    // A key that belongs to another contour or to a deleted point falls back to the first point.
    if (out.Current < 0 && !out.Rows.empty())
        out.Current = 0;
    return out;
}

// The working module's datasets read again, standing on the point.
void backToPoint(DrawingDocument& doc, int key) {
    // The refresh comes first and the position is then found by key, so it does not depend on
    // where the reread leaves the list.
    doc.Refresh();
    TDM1* dm = TDM1::existing();
    // A point list that cannot move (its pending edit refused) stays where it is.
    try {
        Dataset* points = dm ? dm->TbPoint : nullptr;
        if (points && points->isActive() && key)
            points->locate(QStringLiteral("ID_Point"), key);
    } catch (const VlmError&) {
    }
}
} // namespace

// ---- points of the current contour ----

void CalcTableCommands::parcelRows(int mode) {
    // mode 0: the current point; 1: from the current point on; 2: all.
    const ContourPoints contour = contourPoints(Doc);
    // A contour without points has nothing to overwrite; just its measures are computed again, and
    // no right is needed for that.
    if (contour.Rows.empty()) {
        Doc.RecalcParcelMeasures();
        return;
    }
    requirePointsRight(Doc);
    // The table's points begin at row 2. In the other modes an unfilled current row passes the
    // start to the next one: from an empty row 5 the transfer begins at row 6.
    int row = mode == 2 ? 2 : (filled(CurrentRow) ? CurrentRow : CurrentRow + 1);
    const Precision::PrecisionSettings p = precision();
    // Columns 6, 7 and 8 hold X, Y and Z as text; they are rounded to the coordinate precision
    // before they are stored.
    auto value = [&](int r, int col) {
        return Precision::RoundByPrecision(lenient(cell(r, col)), Precision::Coordinates, 0, p);
    };
    {
        DbConnection& c = Doc.Db();
        DrawingSql sql(c);
        Transaction transaction(c);
        size_t k = mode == 2 ? 0 : size_t(contour.Current);
        // Stops at whichever ends first, the contour or the filled rows, and neither adds nor
        // deletes points. With five points, the third current and two filled rows, mode 1 changes
        // the third and the fourth and leaves the fifth.
        for (; k < contour.Rows.size() && filled(row); ++k, ++row) {
            sql.run(QStringLiteral("UPDATE {Point} SET {X} = ?, {Y} = ?, {Z} = ? WHERE {ID_Point} = ?"),
                    {Sql::number(value(row, 6), "Point", "X"), Sql::number(value(row, 7), "Point", "Y"),
                     Sql::number(value(row, 8), "Point", "Z"), contour.Rows[k].ID});
            if (mode == 0)
                break;
        }
        transaction.commit();
    }
    // Returns to the point that was current before the transfer, also when several were
    // overwritten.
    backToPoint(Doc, contour.Rows[size_t(contour.Current)].ID);
    Doc.RecalcParcelMeasures();
}

void CalcTableCommands::OverwriteCurrentPoint() {
    parcelRows(0);
}

void CalcTableCommands::OverwritePointsFromCurrent() {
    parcelRows(1);
}

void CalcTableCommands::ReplaceParcelPoints() {
    parcelRows(2);
}

// Inserts table rows into the current contour directly after its current point: the filled rows
// from 2 on, or a single one.
void CalcTableCommands::appendRows(bool all) {
    const ContourPoints contour = contourPoints(Doc);
    const int polygon = Doc.Rows().ID_Polygon;
    // A contour without points has no current one to insert after, so it is left alone apart from
    // its measures.
    if (!polygon || contour.Current < 0) {
        Doc.RecalcParcelMeasures();
        return;
    }
    requirePointsRight(Doc);
    std::vector<int> rows;
    if (all) {
        for (int r = 2; filled(r); ++r)
            rows.push_back(r);
    } else {
        // The same choice as in parcelRows: the current row or, if it is unfilled, the next. When
        // neither is filled, nothing is inserted.
        const int r = filled(CurrentRow) ? CurrentRow : CurrentRow + 1;
        if (filled(r))
            rows.push_back(r);
    }
    // Every number is read before anything is written.
    const ContourPoints::Row current = contour.Rows[size_t(contour.Current)];
    // Numbers typed in column 12 count only while the contour has fewer than three points.
    // Otherwise the number is built from the current point's number and the table row: current
    // number 7 with rows 2 and 3 gives 72 and 73.
    const bool few = contour.Rows.size() < 3;
    std::vector<double> numbers;
    for (int r : rows) {
        const QString typed = cell(r, 12).trimmed();
        numbers.push_back(few && !typed.isEmpty() ? CalcText::strict(typed) : current.Number * 10 + r);
    }
    // Empty when the current point is the last one, so there is no upper neighbour to fit under.
    std::optional<double> next;
    if (size_t(contour.Current) + 1 < contour.Rows.size())
        next = contour.Rows[size_t(contour.Current) + 1].SortNumber;
    // One sort number for each row, derived from both neighbours; the stored points keep theirs
    // and no renumbering is needed.
    const std::vector<double> sorts = Geometry::PasteSortNumbers(current.SortNumber, next, rows.size());
    const Precision::PrecisionSettings p = precision();
    auto value = [&](int r, int col) {
        return Precision::RoundByPrecision(lenient(cell(r, col)), Precision::Coordinates, 0, p);
    };
    {
        DbConnection& c = Doc.Db();
        Transaction transaction(c);
        const DrawingEditRows::LayerTables* t = DrawingEditRows::tablesOf(LayerParcel);
        for (size_t k = 0; k < rows.size(); ++k) {
            const int r = rows[k];
            // The values follow the order of the column names, and the two lists must be changed
            // together.
            DrawingEditRows::appendPoint(c, *t, polygon, {"SortNumber", "Number", "X", "Y", "Z"},
                                         {sorts[k], numbers[k], Sql::number(value(r, 6), "Point", "X"),
                                          Sql::number(value(r, 7), "Point", "Y"),
                                          Sql::number(value(r, 8), "Point", "Z")});
        }
        transaction.commit();
    }
    // The former current point stays current, not the last inserted one, so a further append
    // starts from the same place.
    backToPoint(Doc, current.ID);
    Doc.RecalcParcelMeasures();
}

void CalcTableCommands::AppendCurrentPoint() {
    appendRows(false);
}

void CalcTableCommands::AppendAllPoints() {
    appendRows(true);
}

// ---- new records from the table's objects ----

void CalcTableCommands::pointsIntoContour(int layerKind) {
    TArrObjects objects;
    Doc.CalcTableToObjects(true, objects);
    const int idObject = Doc.Rows().ID_Object;
    // With no complete object in the table or no parcel the command ends quietly, before the
    // rights are asked for.
    if (objects.Items.isEmpty() || !idObject)
        return;
    requirePointsRight(Doc);
    // Declared outside the transaction's block because the card needs the key after the commit.
    int parent = 0;
    {
        DbConnection& c = Doc.Db();
        DrawingSql sql(c);
        Transaction transaction(c);
        parent = DrawingEditRows::appendParent(c, sql, layerKind, idObject, kCreated);
        const DrawingEditRows::LayerTables* t = DrawingEditRows::tablesOf(layerKind);
        // The sort number runs on through all objects of the one new record. Two closed objects of
        // four points get sort numbers 1 to 4 and 5 to 8, and numbers 1, 2, 3, 1 and 5, 6, 7, 5.
        double sort = 0;
        for (const TArrPoly& o : objects.Items) {
            double first = 0;
            for (qsizetype i = 0; i < o.Points.size(); ++i) {
                const TArrPoint& v = o.Points[i];
                sort = std::trunc(sort) + 1;
                if (i == 0)
                    first = sort;
                // The closing repetition of the first point takes its number.
                const double number = i + 1 == o.Points.size() ? first : sort;
                DrawingEditRows::appendPoint(c, *t, parent, {"SortNumber", "Number", "X", "Y", "Z"},
                                             {sort, number, Sql::number(v.X, t->points, "X"),
                                              Sql::number(v.Y, t->points, "Y"),
                                              Sql::number(v.H, t->points, "Z")});
            }
        }
        // Needs the stored points, and stands before the commit so that the record appears
        // together with its computed values.
        DrawingEditRows::recalcLayer(c, layerKind, parent, idObject,
                                     Geometry::Db::RecalcSettingsFromSettings());
        transaction.commit();
    }
    // Comes after the commit and before the card, so the datasets already contain the new record
    // when the card opens on it.
    Doc.Refresh();
    // The card opens on the stored record; the picture follows in any case.
    try {
        const NewRowCards::Card card = layerKind == LayerPlan ? NewRowCards::TNewPlan : NewRowCards::TNewAgro;
        if (Host.Cards->Opens(card))
            Host.Cards->Open(card, parent, QStringLiteral("Edit"));
    } catch (...) {
        // The record is committed by now, so the picture has to show it even though the card
        // failed; the error then goes on to the caller.
        Doc.ComposeParcelPicture();
        throw;
    }
    Doc.ComposeParcelPicture();
}

void CalcTableCommands::CreateAgroGroupFromTable() {
    pointsIntoContour(LayerSoil);
}

void CalcTableCommands::CreatePlanFromTable() {
    pointsIntoContour(LayerPlan);
}

// Puts the table's objects together into one annotation on the active annotation layer, or on
// layer 0 when another kind is active.
void CalcTableCommands::CreateCosmeticObject() {
    const int kind = Doc.GetActiveLayerKind();
    TArrObjects objects;
    Doc.CalcTableToObjects(true, objects);
    if (objects.Items.isEmpty() || !Doc.Rows().ID_Object)
        return;
    std::vector<TCalcPoint> points;
    std::vector<double> numbers;
    for (const TArrPoly& o : objects.Items) {
        // The number that the object's first point is about to get, kept for its closing
        // repetition.
        const double first = double(points.size() + 1);
        for (qsizetype i = 0; i < o.Points.size(); ++i) {
            TCalcPoint p;
            p.X = o.Points[i].X;
            p.Y = o.Points[i].Y;
            p.H = o.Points[i].H;
            points.push_back(p);
            // The point is already appended, so the size is its one-based number. It counts on
            // across objects: a second one after four points starts at 5.
            numbers.push_back(i + 1 == o.Points.size() ? first : double(points.size()));
        }
    }
    const int layer = kind >= LayerNotes && kind <= LayerCatalogue ? DrawingEditRows::noteLayerOf(kind) : 0;
    const int key = InsertNote(kCreated, layer, kind == LayerCatalogue ? 2 : 3, points, numbers, true);
    try {
        // NoteCard receives no key, so the dataset has to stand on the new note before the call.
        // If the note is not found there, no card opens.
        Dataset* note = TDM1::instance().TbNote;
        if (note->locate(QStringLiteral("ID_Note"), key))
            DrawingLinks::NoteCard(QStringLiteral("Edit"));
    } catch (...) {
        // As with the contours, the note is already stored and must show in the picture whatever
        // the card does.
        Doc.ComposeParcelPicture();
        throw;
    }
    Doc.ComposeParcelPicture();
}

// ---- a traverse from the coordinates ----

void CalcTableCommands::CreateInverseTraverse() {
    // Turns the first object of the table into a traverse: the project card creates the Geodetic
    // record, and the points follow as stations and project rows in one transaction.
    TArrObjects objects;
    Doc.CalcTableToObjects(true, objects);
    if (objects.Items.isEmpty() || !DrawingLinks::NewProject.connected())
        return;
    const QVector<TArrPoint> p = objects.Items.first().Points;
    if (DrawingLinks::CalcGeodeticLeftAngles.connected())
        DrawingLinks::CalcGeodeticLeftAngles();
    // An empty result means that the card stored no project, and then no points are written.
    const std::optional<int> stored = DrawingLinks::NewProject(QStringLiteral("New"));
    if (!stored)
        return;
    const int key = *stored;
    int decimals = 0;
    {
        DrawingSql sql(Doc.Db());
        // The number of decimals is read from the stored record, after the card has closed, and
        // later rounds the lengths.
        auto& q = sql.run(QStringLiteral("SELECT {Round} FROM {Geodetic} WHERE {ID_Geodetic} = ?"), {key});
        if (!q.next())
            return;
        decimals = q.value(0).toInt();
    }
    DbConnection& c = Doc.Db();
    Transaction transaction(c);
    QSqlDatabase db = c.database();
    // An insert that returns no valid key is turned into an exception, which leaves the function
    // before the commit.
    auto insert = [&](const QString& table, const QStringList& columns, const QVariantList& values) {
        if (!c.dialect().insertRow(db, table, columns, values, QStringLiteral("ID_") + table).isValid())
            throw VlmError(QStringLiteral("Не удалось добавить запись в %1").arg(table));
    };
    const QStringList pointColumns = {"ID_Geodetic", "SortNumber", "NPoint", "X", "Y", "Z"};
    auto values = [&](int sort, const QString& name, const TArrPoint& v) {
        return QVariantList{key, sort, name, v.X, v.Y, v.H};
    };
    // The traverse points up to the one before the closing repetition, each
    // with the distance to the next and the angle at it when both exist.
    const qsizetype m = p.size() - 1;
    // The first two points also become the stations, under the same names that they carry in the
    // project rows.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, p.size()); ++i)
        insert(QStringLiteral("Geostation"), pointColumns,
               values(int(i + 1), i == 0 ? QStringLiteral("AAAA") : QStringLiteral("BBBB"), p[i]));
    // The inner minimum keeps both points of a two-point object, where m is 1. An object of four
    // corners and its repetition has m = 4 and gives AAAA, BBBB, т1 and т2.
    for (qsizetype i = 0; i < std::max<qsizetype>(m, std::min<qsizetype>(2, p.size())); ++i) {
        const QString name = i == 0   ? QStringLiteral("AAAA")
                             : i == 1 ? QStringLiteral("BBBB")
                                      : QStringLiteral("т") + QString::number(i - 1);
        QStringList columns = pointColumns;
        QVariantList row = values(int(i + 1), name, p[i]);
        // The first point has no predecessor and the last no successor, so neither gets these
        // values. With m = 4 they are stored for BBBB and т1.
        if (i >= 1 && i + 1 < m) {
            const TArrPoint &a = p[i - 1], &b = p[i], &n = p[i + 1];
            double angle = VlmFunctions::AngleBetweenLines(a.X, a.Y, b.X, b.Y, n.X, n.Y, b.X, b.Y);
            // Brings a negative angle into the full circle: -90 becomes 270.
            if (angle < 0)
                angle += 360;
            const TDms dms = DmsText::Rounded(angle, 1);
            const double length = Precision::RoundByPrecision(std::hypot(n.X - b.X, n.Y - b.Y),
                                                              Precision::AnyDecimals, decimals, precision());
            // Added just for rows that have the values; the others leave these columns out of the
            // insert. Lcut takes the angle as computed, the last three its rounded degrees,
            // minutes and seconds.
            columns << "L"
                    << "Lcut"
                    << "Lcutg"
                    << "Lcutm"
                    << "Lcutc";
            row << length << angle << dms.D << dms.M << dms.S;
        }
        insert(QStringLiteral("Geoproject"), columns, row);
    }
    transaction.commit();
    Doc.Refresh();
}
