/*
 * Compares the vertices of parcel, soil and plan polygons, collects the places that do not agree,
 * and stores them as one annotation of the parcel. CheckParcelCoordinates drives the run: it
 * reloads the model, lets FindMarks fill a list of marks, and hands the list to ReplaceControlNote
 * only when the search was not stopped. The database is thus written after the whole search, in a
 * single transaction. The marks are copies of names and coordinates, so they do not depend on the
 * model once found.
 */
#include "drawing/CrossCheck.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctionsGeodesy.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingSql.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/Transaction.h"

#include <algorithm>
#include <cmath>

using namespace VlmTypes;

namespace CrossCheck {

// The text is both written into the new annotation and used to recognise earlier ones. If it
// changes, annotations stored under the old text are no longer found and stay.
QString ControlText() {
    return QStringLiteral("Контроль координат участка, плана и агрогрупп");
}

namespace {
bool examined(const TArrPoly& o) {
    return o.ObjectKind == ObjectPolygon &&
           (o.LayerKind == LayerParcel || o.LayerKind == LayerSoil || o.LayerKind == LayerPlan);
}

// Whether polygon k is compared with polygon i: parcel contours with soil
// groups and plan contours; soil groups and plan contours with the parcel
// contours and the others of their own layer.
bool paired(const TArrPoly& i, size_t iIndex, const TArrPoly& k, size_t kIndex) {
    if (!examined(k))
        return false;
    // Parcel contours are not compared with each other, and soil groups are not compared with plan
    // contours. The index test keeps a polygon from being matched with itself.
    if (i.LayerKind == LayerParcel)
        return k.LayerKind == LayerSoil || k.LayerKind == LayerPlan;
    return k.LayerKind == LayerParcel || (k.LayerKind == i.LayerKind && kIndex != iIndex);
}

// IsPointOnSegment, with the places well outside the segment's box turned
// away first (a place on the segment lies within 0.12 % of its length of
// the segment's line).
bool onSegment(const TArrPoint& p, const TArrPoint& q, double x, double y) {
    // The sum of both legs is at least the segment's length, so the margin is at least 0.2 % of it
    // and the quick test cannot turn away a place within the 0.12 %. Legs of 100 and 50 give 0.3.
    // The small constant keeps the margin above zero for a segment of no length.
    const double margin = 0.002 * (std::fabs(p.X - q.X) + std::fabs(p.Y - q.Y)) + 1e-9;
    if (x < std::min(p.X, q.X) - margin || x > std::max(p.X, q.X) + margin ||
        y < std::min(p.Y, q.Y) - margin || y > std::max(p.Y, q.Y) + margin)
        return false;
    return VlmFunctions::IsPointOnSegment(p.X, p.Y, q.X, q.Y, x, y);
}

Mark markOf(const TArrPoint& v) {
    return {v.Name, v.X, v.Y};
}

// Closes the gauges however the run ends.
struct GaugesShown {
    // Held by reference, so the gauges must outlive this guard.
    GreedGauges& gauges;
    ~GaugesShown() { gauges.Close(); }
};
} // namespace

bool FindMarks(const TArrObjects& model, GreedGauges& gauges, std::vector<Mark>& marks) {
    const auto& items = model.Items;
    gauges.SetMax(int(items.size()));
    // Every object's places side by side, for the pass over every pair.
    std::vector<std::vector<std::pair<double, double>>> places(size_t(items.size()));
    // Polygons that are not examined keep an empty list, so index k stays the same in places and
    // items.
    for (qsizetype k = 0; k < items.size(); ++k)
        if (examined(items[k]))
            for (const TArrPoint& w : items[k].Points)
                places[size_t(k)].push_back({w.X, w.Y});
    for (size_t i = 0; i < size_t(items.size()); ++i) {
        if (gauges.Stopped())
            return false;
        const TArrPoly& a = items[qsizetype(i)];
        if (examined(a)) {
            gauges.SetSubMax(int(a.Points.size()));
            for (qsizetype j = 0; j < a.Points.size(); ++j) {
                const TArrPoint& v = a.Points[j];
                // Separates a vertex without a counterpart from one that had no polygon to be
                // compared with; the latter is not marked.
                bool compared = false;
                bool matched = false;
                for (size_t k = 0; k < size_t(items.size()); ++k) {
                    const TArrPoly& b = items[qsizetype(k)];
                    if (!paired(a, i, b, k))
                        continue;
                    compared = true;
                    const auto& wk = places[k];
                    for (size_t l = 0; l < wk.size(); ++l) {
                        const auto& [wx, wy] = wk[l];
                        // Coordinates must be exactly equal: 100.00 against 100.01 is no match.
                        // The loop goes on after a match, because other foreign vertices may still
                        // lie on the edge that ends at v.
                        if (wy == v.Y && wx == v.X)
                            matched = true;
                        else if (j >= 1 && onSegment(a.Points[j - 1], v, wx, wy))
                            marks.push_back(markOf(b.Points[qsizetype(l)]));
                    }
                }
                if (compared && !matched)
                    marks.push_back(markOf(v));
                gauges.SetSubProgress(int(j + 1));
                // A stop is also asked for after every 256 vertices, so that a large polygon does
                // not delay it until its end.
                if ((j & 255) == 255 && gauges.Stopped())
                    return false;
            }
            gauges.SetSubProgress(0);
        }
        // Steps for skipped objects too, since the maximum was set to the count of all items.
        gauges.Step();
    }
    // Catches a stop that came during the last object, after the loop's own tests.
    return !gauges.Stopped();
}

void ReplaceControlNote(DbConnection& connection, int idObject, const std::vector<Mark>& marks) {
    DrawingSql sql(connection);
    Transaction transaction(connection);
    // The keys are gathered first, so that no delete runs while the select is still being read.
    QList<int> old;
    {
        auto& q =
            sql.run(QStringLiteral("SELECT {ID_Note}, {Note} FROM {Note} WHERE {ID_Object} = ?"), {idObject});
        while (q.next())
            if (q.value(1).toString().compare(ControlText(), Qt::CaseInsensitive) == 0)
                old.append(q.value(0).toInt());
    }
    for (int id : old) {
        // The points go before the note they belong to.
        sql.run(QStringLiteral("DELETE FROM {NotePoint} WHERE {ID_Note} = ?"), {id});
        sql.run(QStringLiteral("DELETE FROM {Note} WHERE {ID_Note} = ?"), {id});
    }
    // With no marks only the deletion remains, so a run that finds nothing removes the earlier
    // annotation.
    if (!marks.empty()) {
        double sort = 1;
        {
            auto& q = sql.run(QStringLiteral("SELECT MAX({SortNumber}) FROM {Note} WHERE {ID_Object} = ?"),
                              {idObject});
            // MAX over no rows gives null, and the sort number stays 1. Otherwise the fraction is
            // dropped before adding one: 7.5 gives 8.
            if (q.next() && !q.value(0).isNull())
                sort = std::trunc(q.number(0)) + 1;
        }
        QSqlDatabase db = connection.database();
        const QVariant note =
            connection.dialect().insertRow(db, QStringLiteral("Note"),
                                           {"ID_Object", "Note", "ID_Layer", "ID_Type", "SortNumber",
                                            "TextSymbol", "FontName", "FontSize", "TextColor", "Visible"},
                                           {idObject, ControlText(), 2, 1, sort, QStringLiteral("l"),
                                            QStringLiteral("Wingdings"), 10, 33023, true},
                                           QStringLiteral("ID_Note"));
        // The points need the new key. Throwing here skips the commit below.
        if (!note.isValid())
            throw VlmError(QStringLiteral("Не удалось добавить запись в Note"));
        int n = 0;
        for (const Mark& m : marks) {
            // Points are numbered from 1 in the order the marks were found; the same number goes
            // into SortNumber and Number.
            ++n;
            sql.run(QStringLiteral(
                        "INSERT INTO {NotePoint} ({ID_Note}, {SortNumber}, {Number}, {Name}, {X}, {Y}) "
                        "VALUES (?, ?, ?, ?, ?, ?)"),
                    {note, n, n, m.Name.left(20), m.X, m.Y});
        }
    }
    transaction.commit();
}

void CheckParcelCoordinates(DrawingDocument& doc, GreedGauges& gauges) {
    std::vector<Mark> marks;
    bool done = false;
    {
        // The inner block ends the guard's life, so the gauges are closed before the drawing is
        // refreshed below.
        const GaugesShown shown{gauges};
        gauges.Show();
        gauges.SetMax(int(doc.Model.Items.size()));
        EditorHost::LayerRow& situation = doc.Host.ListLayers[EditorHost::RowSituation];
        situation.ShownImage = EditorHost::ImageShown;
        // LVLayer holds its own ShownImage, so it is set as well when it stands for the same
        // layer.
        if (doc.Host.LVLayer.Key == situation.Key)
            doc.Host.LVLayer.ShownImage = EditorHost::ImageShown;
        // Must come before FindMarks, which searches doc.Model as this call leaves it.
        doc.ReloadAndRedraw();
        done = FindMarks(doc.Model, gauges, marks);
        if (done)
            ReplaceControlNote(doc.Db(), doc.Rows().ID_Object, marks);
    }
    doc.Refresh();
    doc.ReloadAndRedraw();
    doc.ComposeParcelPicture();
}
} // namespace CrossCheck
