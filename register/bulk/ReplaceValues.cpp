/*
 * Writes one column of one table for the marked parcels in the list, either with a fixed value or
 * by replacing part of the old text. Run checks rights and completeness first, then works through
 * the parcels in chunks inside one transaction: it reads a chunk's rows, computes each new text
 * with SelectCondition::NewFieldValue and writes what differs. Parcel and holder rows go through
 * data sets one by one, rows of other tables through grouped UPDATE statements. PanelsOn and the
 * position of the register are changed for the run and have to be restored on both the normal and
 * the failing way out.
 */
#include "register/bulk/ReplaceValues.h"

#include "common/GreedGauges.h"
#include "common/GreedLockWait.h"
#include "data/Data1.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/LockWait.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "register/MainRoutines.h"
#include "register/bulk/BulkSaves.h"
#include "register/bulk/SelectConditionWalk.h"
#include "register/finding/ParcelMarks.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace ReplaceValues {
namespace {
using namespace SelectCondition;

struct Row {
    QVariant key;
    QString text;
};

// Tables that need the CanEditPoints right in addition to CanDelete.
bool geometry(const QString& table) {
    return table == QLatin1String("Polygon") || table == QLatin1String("Point") ||
           table == QLatin1String("LandPoint") || table == QLatin1String("GroundPoint");
}

// The marked parcels among the shown ones, in the order of their numbers.
QList<int> markedShown(DbConnection& conn, const QList<int>& shown) {
    // The query returns marked parcels from the whole table, so this set drops those outside the
    // list. Equal IKN values are ordered by ID_Object, which keeps the order stable.
    const QSet<int> on(shown.cbegin(), shown.cend());
    QList<int> r;
    QSqlQuery q = SqlRun::exec(
        conn, QStringLiteral("SELECT ID_Object FROM Object WHERE Ok = ? ORDER BY IKN, ID_Object"),
        {ParcelMarks::Mark()}, SqlText::Ready);
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (on.contains(id))
            r << id;
    }
    return r;
}

} // namespace

Outcome Run(MainRoutines& main, GreedGauges& gauges, const Request& request, int chunk, int* changed) {
    if (changed)
        *changed = 0;
    TDM1& dm = TDM1::instance();
    if (!dm.CanDelete)
        return Outcome::NoRight;
    DbConnection& conn = DbConnection::current();
    const bool assign = request.mode == u"присвоить"_s;
    const bool replace = request.mode == u"заменить"_s;
    // Replacing needs a non-empty replacement too, so this mode cannot be used to delete a piece
    // of text. The ColumnNames check also covers the table, since it gives an empty list for a
    // table outside TableNames().
    const bool complete =
        (assign || replace) && !request.table.isEmpty() && !request.column.isEmpty() &&
        (assign ? !request.value.isEmpty() : !request.find.isEmpty() && !request.replacement.isEmpty()) &&
        ColumnNames(conn, request.table).contains(request.column);
    if (!complete)
        return Outcome::Incomplete;
    if (geometry(request.table) && !dm.CanEditPoints)
        throw VlmError(u"Нет прав на изменение координат и контуров"_s);
    const Walk::Column column = Walk::ColumnOf(conn, request.table, request.column);
    const Mode mode = assign ? Mode::Assign : Mode::Replace;
    const bool object = column.table == QLatin1String("Object");
    const bool holder = column.table == QLatin1String("UserRec");
    const SqlDialect& dialect = conn.dialect();
    // Ends at the key column on purpose: flush adds the IN list, whose length changes from one
    // statement to the next.
    const QString update = QStringLiteral("UPDATE ") + dialect.quoteIdentifier(column.table) +
                           QStringLiteral(" SET ") + dialect.quoteIdentifier(column.name) +
                           QStringLiteral(" = ? WHERE ") + dialect.quoteIdentifier(column.rowKey);

    // Declared outside the try block because the handler needs it for putBack() too.
    Walk::Register reg(main);
    const bool panels = main.PanelsOn;
    main.PanelsOn = false;
    Outcome outcome = Outcome::Done;
    Dataset& q = reg.query();
    try {
        BulkSaves quiet;
        // A wait for another workstation's import shows on the run's gauges
        // and may be ended there, with nothing written.
        GreedWaitScope waiting(gauges);
        Transaction tr(conn);
        LockWait::LockTable(conn, QStringLiteral("Object"), LockWait::LockMode::Writing);
        const QList<int> parcels = markedShown(conn, reg.keys());
        gauges.Show();
        gauges.SetMax(parcels.isEmpty() ? 100 : int(parcels.size()));
        // A chunk of 0 would never move the loop on. With 1200 parcels and a chunk of 500, the
        // parts hold 500, 500 and 200 parcels.
        chunk = qMax(1, chunk);
        for (qsizetype at = 0; at < parcels.size() && outcome == Outcome::Done; at += chunk) {
            const QList<int> part = parcels.mid(at, chunk);
            // Every row of the chunk is read before any is written.
            QHash<int, QList<Row>> rows;
            Walk::RowsWithKeys(conn, column, part,
                               [&](int parcel, const QVariant& key, const QString& text, const QVariant&) {
                                   rows[parcel].append(Row{key, text});
                               });
            // Rows of other tables that take one same value go in one statement.
            QVariantList sameKeys;
            QVariant sameValue;
            auto flush = [&] {
                if (sameKeys.isEmpty())
                    return;
                SqlRun::exec(conn,
                             update + QStringLiteral(" IN (") + Walk::Placeholders(int(sameKeys.size())) +
                                 QLatin1Char(')'),
                             QVariantList{sameValue} + sameKeys, SqlText::Ready);
                // Leaves flush with nothing to do until new keys arrive, so calling it again at
                // the end of the chunk is harmless.
                sameKeys.clear();
            };
            for (int parcel : part) {
                bool written = false;
                for (const Row& row : rows.value(parcel)) {
                    const QString text =
                        NewFieldValue(row.text, request.find, mode, request.value, request.replacement);
                    // In replace mode this is also the way out for rows that do not contain the
                    // searched text.
                    if (text == row.text)
                        continue;
                    // A text the column cannot take stops the run, naming the column.
                    const QVariant value = Walk::ValueOf(column, text);
                    if (object || holder) {
                        // The list is placed on the parcel first, for a holder row too; a parcel
                        // or holder that cannot be located is passed over and not counted.
                        if (!q.locate(QStringLiteral("ID_Object"), parcel))
                            continue;
                        Dataset* ds = &q;
                        if (holder) {
                            ds = dm.TbUser;
                            if (!ds->locate(QStringLiteral("ID_User"), row.key))
                                continue;
                        }
                        ds->edit();
                        ds->fieldByName(column.name).setAsString(text);
                        ds->post();
                        written = true;
                        continue;
                    }
                    // Only neighbouring rows with equal values are grouped. New values A, A, B
                    // give one statement with two keys when B arrives and a second with one key at
                    // the end of the chunk. When assigning, the value is the same throughout, so a
                    // chunk needs one statement.
                    if (!sameKeys.isEmpty() && value != sameValue)
                        flush();
                    sameValue = value;
                    sameKeys << row.key;
                    written = true;
                }
                // Counts parcels, not rows: a parcel with five changed rows adds 1.
                if (written && changed)
                    ++*changed;
                gauges.Step();
                // Checked after a parcel is finished, so a stop never splits the rows of one
                // parcel.
                if (gauges.Stopped()) {
                    outcome = Outcome::Stopped;
                    break;
                }
            }
            // Has to run after a stop as well: the parcels already counted may still have their
            // keys waiting here. The outer loop then ends and the commit keeps them.
            flush();
        }
        tr.commit();
    } catch (...) {
        // The transaction object lives in the try block and is destroyed before this handler
        // starts. An edit left open in either data set is cancelled before putBack() moves the
        // register.
        gauges.Close();
        if (q.isActive() && q.state() != Dataset::State::Browse)
            q.cancel();
        if (dm.TbUser->isActive() && dm.TbUser->state() != Dataset::State::Browse)
            dm.TbUser->cancel();
        main.PanelsOn = panels;
        reg.putBack();
        throw;
    }
    gauges.Close();
    main.PanelsOn = panels;
    reg.putBack();
    return outcome;
}

} // namespace ReplaceValues
