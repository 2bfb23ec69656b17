// The project's computed points copied into a parcel's cosmetic layer.
#include "data/Data1.h"
#include "data/Data3.h"
#include "geodesy/CalcGeodeticData.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"

namespace {

// One computed point, held in memory so that both queries are read to the end before the first
// cosmetic row is written.
struct NotePoint {
    QString name;
    double x, y, z;
};

// Rows with a coordinate or a height, in traverse (group) and order.
void readPoints(DbConnection& c, const QString& sql, int project, std::vector<NotePoint>& out) {
    // The project key binds to the single placeholder, so any query passed here must have exactly
    // one.
    QSqlQuery q = SqlRun::exec(c, sql, {project});
    while (q.next()) {
        // Columns are taken by position, so each query must select the name, X, Y and Z in that
        // order. A null number reads as 0.
        const NotePoint p{q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(),
                          q.value(3).toDouble()};
        // A row at 0, 0, 0 counts as not computed and is dropped, while 0, 0, 152.3 is kept for
        // its height.
        if (p.x != 0 || p.y != 0 || p.z != 0)
            out.push_back(p);
    }
}

} // namespace

void CalcGeodeticData::N35Click(const std::function<int()>& pickParcel) {
    TDM1& dm1 = TDM1::instance();
    if (!dm1.CanEditPoints)
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    Dataset* parcels = dm1.QbObject;
    if (!parcels->isActive())
        parcels->open();
    // Taken before the picker and locate() can move the cursor. An empty dataset leaves an invalid
    // key, and Back then does nothing.
    const QVariant remembered =
        parcels->isEmpty() ? QVariant() : parcels->fieldByName(QStringLiteral("ID_Object")).Value();
    // Back on the remembered parcel on every way out.
    struct Back {
        Dataset* parcels;
        QVariant key;
        ~Back() {
            // An exception leaving a destructor would end the program, so a failed return to the
            // old parcel is swallowed.
            try {
                if (key.isValid() && !key.isNull())
                    parcels->locate(QStringLiteral("ID_Object"), key);
            } catch (...) {
            }
        }
    } back{parcels, remembered};

    // A missing picker counts as 0, and 0 or less ends the command with nothing written.
    const int chosen = pickParcel ? pickParcel() : 0;
    // The chosen parcel stays current through the writing and the refreshes, since Back moves the
    // cursor only when the function ends.
    if (chosen <= 0 || !parcels->locate(QStringLiteral("ID_Object"), chosen))
        return;
    const int project = m_dm.ProjectKey();
    // The queries and the transaction share the parcels' own connection, or the current one if the
    // dataset has none.
    DbConnection& c = parcels->connection() ? *parcels->connection() : DbConnection::current();
    std::vector<NotePoint> points;
    // With no project the list stays empty, yet the note itself is still added below, without
    // points.
    if (project != 0) {
        readPoints(c,
                   QStringLiteral("Select NPoint, X, Y, Z From Geoproject Where ID_Geodetic = ? "
                                  "Order By Move, SortNumber, ID_Geoproject"),
                   project, points);
        readPoints(c,
                   QStringLiteral("Select NChildPoint, X, Y, Z From Geopoint Where ID_Geoproject = ? "
                                  "Order By Move, SortNumber, ID_Geopoint"),
                   project, points);
    }
    Dataset* note = dm1.TbNote;
    Dataset* notePoints = dm1.TbNotePoint;
    for (Dataset* ds : {note, notePoints})
        if (!ds->isActive())
            ds->open();
    try {
        // Declared inside the try block, so it is destroyed, and an uncommitted transaction ended,
        // before the handler below refreshes the datasets.
        Transaction tx(c);
        note->append();
        note->fieldByName(QStringLiteral("Note"))
            .setAsString(QStringLiteral("Создан из окна расчёта и уравнивания теодолитных ходов"));
        note->fieldByName(QStringLiteral("ID_Layer")).setAsInteger(2);
        note->fieldByName(QStringLiteral("ID_Type")).setAsInteger(2);
        note->fieldByName(QStringLiteral("ShowNames")).setValue(true);
        note->fieldByName(QStringLiteral("FontSize")).setAsInteger(6);
        note->fieldByName(QStringLiteral("TextColor")).setAsInteger(16711680);
        note->post();
        for (const NotePoint& p : points) {
            notePoints->append();
            notePoints->fieldByName(QStringLiteral("X")).setAsFloat(p.x);
            notePoints->fieldByName(QStringLiteral("Y")).setAsFloat(p.y);
            notePoints->fieldByName(QStringLiteral("Z")).setAsFloat(p.z);
            notePoints->fieldByName(QStringLiteral("Name")).setAsString(p.name);
            notePoints->post();
        }
        tx.commit();
    } catch (...) {
        // The rows the datasets hold are those the rollback left.
        for (Dataset* ds : {notePoints, note}) {
            // Each dataset has its own guard, so a failure on one neither skips the other nor
            // replaces the exception rethrown at the end.
            try {
                // A row still being entered has to be dropped before the refresh.
                if (ds->state() != Dataset::State::Browse)
                    ds->cancel();
                ds->refresh();
            } catch (...) {
            }
        }
        throw;
    }
    note->refresh();
    notePoints->refresh();
}
