/*
 * Sets and clears two independent marks on parcels, kept in the Ok and Flag columns of Object, and
 * deletes parcels marked in Ok. Single-row commands edit through the QbObject dataset. UpdateWhole
 * changes the table with one statement, while Invert, FlagComposite and MarkSeveralHolders go
 * through walk, which updates the listed parcels in chunks and shows progress. Statements bypass
 * the dataset, so the list must be re-read after them. Each command on many parcels asks for
 * confirmation first and changes nothing if it is refused.
 */
#include "register/finding/ParcelMarks.h"

#include "common/GreedGauges.h"
#include "common/GreedLockWait.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/LockWait.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "register/MainRoutines.h"

#include <QSqlQuery>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace ParcelMarks {
namespace {

// Gives the key of the current row, or 0 when there is no row to read. Callers treat 0 as "no
// place to return to".
int keyOf(Dataset* ds, const char* field) {
    if (!ds || !ds->isActive() || ds->isEmpty())
        return 0;
    return ds->fieldByName(QString::fromLatin1(field)).AsInteger();
}

// Builds the inside of an IN list: 3 gives "?, ?, ?". walk never asks for 0, so no empty list
// reaches the SQL.
QString placeholders(int n) {
    QString s;
    s.reserve(n * 3);
    for (int i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

// One statement over parcel rows, whole or not at all. It waits for another
// workstation's import of parcels where the wait is shown and may be ended
// (LockWaitStopped, nothing written), not silently inside the statement.
void writeParcels(const QString& sql, const QVariantList& binds) {
    DbConnection& c = DbConnection::current();
    Transaction transaction(c);
    LockWait::LockTable(c, QStringLiteral("Object"), LockWait::LockMode::Writing);
    SqlRun::exec(c, sql, binds);
    transaction.commit();
}

// The walk of the stepped commands: one statement per chunk of shown keys,
// "%1" in `sql` standing for the chunk's placeholders after `leading` values.
void walk(MainRoutines& main, GreedGauges& gauges, int chunk, const QString& sql,
          const QVariantList& leading) {
    TDM1& dm = TDM1::instance();
    Dataset* q = dm.QbObject;
    // The place in both lists, the filter and the panel state are noted before anything changes,
    // so that putBack can restore them.
    const int parcel = keyOf(q, "ID_Object");
    const int holder = keyOf(dm.TbUser, "ID_User");
    const QString filter = q->filter();
    const bool filtered = q->filtered();
    const bool panels = main.PanelsOn;
    main.PanelsOn = false;
    gauges.Show();
    // A wait for another workstation shows on the walk's gauges.
    GreedWaitScope waiting(gauges);
    // Runs after success and after an exception alike. The refresh comes before the locate calls,
    // since the list has to be re-read to show the new marks and only then can the cursor return
    // to its parcel.
    auto putBack = [&] {
        gauges.Close();
        if (q->isActive()) {
            if (q->filter() != filter)
                q->setFilter(filter);
            if (q->filtered() != filtered)
                q->setFiltered(filtered);
            q->refresh();
            if (parcel > 0)
                q->locate(QStringLiteral("ID_Object"), parcel);
            if (holder > 0 && dm.TbUser->isActive())
                dm.TbUser->locate(QStringLiteral("ID_User"), holder);
        }
        main.PanelsOn = panels;
    };
    try {
        q->checkBrowseMode();
        // The keys are fixed before the first update. A list filtered or sorted by the mark can
        // therefore change during the walk without parcels being missed.
        const QList<int> keys = ShownKeysByKey(*q);
        gauges.SetMax(int(keys.size()));
        // A chunk of zero or less would never advance the loop, so it becomes 1.
        chunk = qMax(1, chunk);
        for (qsizetype at = 0; at < keys.size(); at += chunk) {
            // The last chunk takes what is left: 1050 keys in chunks of 500 give 500, 500 and 50.
            const qsizetype n = qMin<qsizetype>(chunk, keys.size() - at);
            QVariantList binds = leading;
            for (qsizetype i = 0; i < n; ++i)
                binds << keys.at(at + i);
            // Each chunk is a transaction of its own. If the third chunk of 500 fails, the first
            // 1000 parcels stay changed.
            writeParcels(sql.arg(placeholders(int(n))), binds);
            gauges.Step(int(n));
            // A stop is looked at only after a chunk is committed, so it never cuts a chunk in
            // half.
            if (gauges.Stopped())
                break;
        }
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
}

} // namespace

// The value stored in Ok for a marked parcel. IsMarked, the filter in DeleteMarked and the SQL of
// Invert all compare with it, so a different letter would make existing marks unrecognised.
QString Mark() {
    return u"ю"_s;
}

QString Flag() {
    return u"ь"_s;
}

// Null, empty text and any other text count as unmarked. This matters because Clear and Invert
// remove a mark with Null, while UpdateWhole writes empty text.
bool IsMarked(const QVariant& ok) {
    return !ok.isNull() && ok.toString() == Mark();
}

void MarkCurrent(MarkMode mode) {
    Dataset* q = TDM1::instance().QbObject;
    if (!q->isActive() || q->isEmpty())
        return;
    // A change typed into the list before is saved on its own first.
    q->checkBrowseMode();
    const int parcel = keyOf(q, "ID_Object");
    q->edit();
    DatasetField& ok = q->fieldByName(QStringLiteral("Ok"));
    // Set marks whatever was there. Toggle marks only an unmarked parcel, so on a marked one it
    // falls to the clearing branch, as does any remaining mode.
    const bool mark = mode == MarkMode::Set || (mode == MarkMode::Toggle && !IsMarked(ok.Value()));
    if (mark)
        ok.setAsString(Mark());
    else
        ok.Clear();
    // A refused or stopped save leaves no pending change for the next
    // action to store.
    q->postOrCancel();
    // Repeated use walks down the list, unless the post moved the parcel
    // elsewhere (a query sorted by the mark).
    if (keyOf(q, "ID_Object") == parcel)
        q->next();
}

// Toggles the flag of the current parcel and moves to the next one. Any non-empty text counts as
// set, not just the value of Flag(), and is cleared.
void FlagCurrent() {
    Dataset* q = TDM1::instance().QbObject;
    if (!q->isActive() || q->isEmpty())
        return;
    q->checkBrowseMode();
    q->edit();
    DatasetField& flag = q->fieldByName(QStringLiteral("Flag"));
    if (!flag.AsString().isEmpty())
        flag.Clear();
    else
        flag.setAsString(Flag());
    q->postOrCancel();
    q->next();
}

QString WholeQuestion(Whole what) {
    switch (what) {
    case Whole::Mark:
        return u"Вы уверены, что хотите пометить все участки от начала списка зелёными пометками ?"_s;
    case Whole::Unmark:
        return u"Вы уверены, что хотите убрать зелёные пометки со всех участков от начала списка ?"_s;
    case Whole::Flag:
        return u"Вы уверены, что хотите пометить все участки от начала списка красными пометками ?"_s;
    case Whole::Unflag:
        break;
    }
    return u"Вы уверены, что хотите убрать красные пометки со всех участков от начала списка ?"_s;
}

// Works on the table, not on the shown rows. With EditSQL empty there is no Where and every parcel
// is changed. Otherwise the dialect's prefix condition on IKN limits the update, and a filter on
// the list plays no part. The result is false only when the user declines.
bool UpdateWhole(MainRoutines& main, Whole what) {
    if (!Prompt::confirm(WholeQuestion(what)))
        return false;
    const bool ok = what == Whole::Mark || what == Whole::Unmark;
    const bool set = what == Whole::Mark || what == Whole::Flag;
    QString sql =
        ok ? QStringLiteral("UPDATE OBJECT SET OK = ?") : QStringLiteral("UPDATE OBJECT SET Flag = ?");
    // Cleared to the empty text, not Null.
    QVariantList binds{set ? (ok ? Mark() : Flag()) : QString(QLatin1String(""))};
    if (!main.EditSQL.isEmpty()) {
        const SqlDialect& d = DbConnection::current().dialect();
        sql += QStringLiteral(" Where ") + d.prefixCondition(QStringLiteral("IKN"));
        // The prefix values follow the mark, in the same order as the placeholders in the
        // statement.
        binds << d.prefixValues(main.EditSQL);
    }
    writeParcels(sql, binds);
    // The query is reopened because the statement changed rows that the dataset had already read.
    main.OpenObjectQuery();
    return true;
}

// Gives the keys in the order of the list. A closed query or one without ID_Object gives an empty
// list, and rows with a null key are left out.
QList<int> ShownKeys(Dataset& query) {
    QList<int> keys;
    if (!query.isActive() || !query.findField(QStringLiteral("ID_Object")))
        return keys;
    // One statement: rows others move while the walk works are still met once.
    for (const QVariantList& row : query.rowsInOrder({QStringLiteral("ID_Object")}))
        if (!row.first().isNull())
            keys << row.first().toInt();
    return keys;
}

// Orders the keys by value whatever the sort of the list: 30, 10, 20 becomes 10, 20, 30.
QList<int> ShownKeysByKey(Dataset& query) {
    QList<int> keys = ShownKeys(query);
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool Invert(MainRoutines& main, GreedGauges& gauges, int chunk) {
    if (!Prompt::confirm(u"Вы уверены, что хотите проинветировать пометки для всех участков ?"_s))
        return false;
    // A null Ok is not equal to the mark in SQL, so it takes the ELSE branch and gets marked, as
    // empty text does. After a stop, the chunks already done stay inverted, and a second run would
    // turn them back.
    walk(main, gauges, chunk,
         QStringLiteral(
             "UPDATE Object SET Ok = CASE WHEN Ok = ? THEN NULL ELSE ? END WHERE ID_Object IN (%1)"),
         {Mark(), Mark()});
    return true;
}

bool FlagComposite(MainRoutines& main, GreedGauges& gauges, int chunk) {
    if (!Prompt::confirm(u"Вы уверены, что хотите пометить участки содержащие несколько контуров ?"_s))
        return false;
    // With one contour, its vertex list read by SortNumber must end on the
    // number it began with; a parcel without vertices is not composite.
    const QString oneContour =
        QStringLiteral("(Select P.ID_Polygon From Polygon P Where P.ID_Object = Object.ID_Object Limit 1)");
    // The number test handles several loops stored in one contour: vertices 1, 2, 3, 1 begin and
    // end on 1 and are not flagged, while 1, 2, 3, 1, 5, 6, 5 begin on 1 and end on 5 and are.
    // Without vertices both sides are null, so the comparison is not true. ID_Point settles equal
    // SortNumbers. The unordered Limit 1 matters only with a single polygon, since more than one
    // already satisfies the first test. Flags set earlier are not cleared.
    walk(main, gauges, chunk,
         QStringLiteral("UPDATE Object SET Flag = ? WHERE ID_Object IN (%1) And ("
                        "(Select Count(*) From Polygon P Where P.ID_Object = Object.ID_Object) > 1 Or "
                        "(Select T.Number From Point T Where T.ID_Polygon = ") +
             oneContour +
             QStringLiteral(" Order By T.SortNumber, T.ID_Point Limit 1) <> "
                            "(Select T.Number From Point T Where T.ID_Polygon = ") +
             oneContour + QStringLiteral(" Order By T.SortNumber Desc, T.ID_Point Desc Limit 1))"),
         {Flag()});
    return true;
}

bool MarkSeveralHolders(MainRoutines& main, GreedGauges& gauges, int chunk) {
    if (!Prompt::confirm(u"Вы уверены, что хотите пометить участки имеющие нескольких владельцев ?"_s))
        return false;
    // Counts UserRec rows: a parcel with one is left alone, with two it is marked. Marks on other
    // parcels stay, so the result adds to what was marked before.
    walk(main, gauges, chunk,
         QStringLiteral("UPDATE Object SET Ok = ? WHERE ID_Object IN (%1) And "
                        "(Select Count(*) From UserRec U Where U.ID_Object = Object.ID_Object) > 1"),
         {Mark()});
    return true;
}

// Deletes the marked parcels of the list one at a time through the dataset and returns their
// number. A refusal returns -1, which differs from 0, when nothing was marked. Without the right
// to delete it throws before asking.
int DeleteMarked(MainRoutines& main) {
    TDM1& dm = TDM1::instance();
    if (!dm.CanDelete)
        throw VlmError(u"Нет прав на удаление и групповое изменение данных"_s);
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить отмеченные земельные участки ?"_s))
        return -1;
    Dataset* q = dm.QbObject;
    const int parcel = keyOf(q, "ID_Object");
    const int holder = keyOf(dm.TbUser, "ID_User");
    const QString filter = q->filter();
    const bool filtered = q->filtered();
    int deleted = 0;
    bool parcelGone = false;
    auto putBack = [&] {
        if (!q->isActive())
            return;
        // An edit left pending by a failure is dropped before the filter and the position are
        // restored.
        if (q->state() != Dataset::State::Browse)
            q->cancel();
        q->setFilter(filter);
        q->setFiltered(filtered);
        // The starting parcel is looked for only if it was not among those deleted.
        if (!parcelGone && parcel > 0)
            q->locate(QStringLiteral("ID_Object"), parcel);
        if (holder > 0 && dm.TbUser->isActive())
            dm.TbUser->locate(QStringLiteral("ID_User"), holder);
        main.EnableNavigator();
        main.ShowTotals();
    };
    try {
        q->checkBrowseMode();
        // With no filter active, the list is narrowed to marked parcels. An active filter is kept,
        // so marked parcels outside it are not deleted. That list may also hold unmarked rows,
        // which is why the loop tests each one.
        if (!filtered) {
            q->setFilter(QStringLiteral("Ok = '") + Mark() + QStringLiteral("'"));
            q->setFiltered(true);
        }
        main.NavigatorSource = q;
        q->first();
        while (!q->eof() && !q->isEmpty()) {
            if (IsMarked(q->fieldByName(QStringLiteral("Ok")).Value())) {
                const int id = keyOf(q, "ID_Object");
                // There is no next() after a deletion, since the loop counts on the following row
                // becoming current. With A and B both marked, stepping on after deleting A would
                // pass over B.
                q->deleteRecord();
                ++deleted;
                if (id == parcel)
                    parcelGone = true;
            } else {
                q->next();
            }
        }
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
    return deleted;
}

} // namespace ParcelMarks
