/*
 * Marks the parcels shown in the register that have at least one row satisfying a condition, in a
 * table the user picks. A fixed list ties each table to its dataset and to the SQL that leads from
 * its rows to a parcel key. Run checks the table, column and typed values first, then opens one
 * transaction, reads the shown keys chunk by chunk, tests each row through ConditionLogic and
 * writes the mark back to Object. After the commit it refreshes the register and returns to the
 * earlier rows.
 */
#include "register/ConditionMarking.h"

#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/Transaction.h"
#include "register/ParcelMarks.h"
#include "register/RegisterMain.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace ConditionMarking {
namespace {

DbConnection& connection() {
    DbConnection* c = DbConnection::main();
    if (!c || !c->isOpen())
        throw VlmError(QStringLiteral("Нет соединения с базой данных"));
    return *c;
}

// Binds fill the question marks by position, so their order must follow the statement. A failure
// to prepare or to execute becomes a VlmError carrying the database's own message.
QSqlQuery exec(const QString& sql, const QVariantList& binds) {
    DbConnection& c = connection();
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    if (!q.prepare(c.dialect().adaptSql(sql)))
        throw VlmError(TDM2::SqlFailureText(sql) + QLatin1Char('\n') + q.lastError().text());
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw VlmError(TDM2::SqlFailureText(sql) + QLatin1Char('\n') + q.lastError().text());
    return q;
}

// The table's dataset of the working module, and how its rows reach the parcel.
struct Walk {
    const char* table;
    // A pointer to member, so this constant list can exist before the data module does; Run
    // applies it to the live DM1.
    Dataset* TDM1::*dataset;
    const char* from; // "C" is the table's rows, its parcel key named in `key`
    const char* key;
};

// The alias C must stay on the table's own rows, because the read selects "C." plus the column.
// Tables of points hold no parcel key and reach it by joining their parent as P.
const Walk kWalks[] = {
    {"Object", &TDM1::QbObject, "Object C", "C.ID_Object"},
    {"Polygon", &TDM1::TbPolygon, "Polygon C", "C.ID_Object"},
    {"Point", &TDM1::TbPoint, "Point C Inner Join Polygon P On P.ID_Polygon = C.ID_Polygon", "P.ID_Object"},
    {"UserRec", &TDM1::TbUser, "UserRec C", "C.ID_Object"},
    {"Land", &TDM1::TbPlan, "Land C", "C.ID_Object"},
    {"LandPoint", &TDM1::TbPlanPoint, "LandPoint C Inner Join Land P On P.ID_Land = C.ID_Land",
     "P.ID_Object"},
    {"Ground", &TDM1::TbAgro, "Ground C", "C.ID_Object"},
    {"GroundPoint", &TDM1::TbAgroPoint, "GroundPoint C Inner Join Ground P On P.ID_Ground = C.ID_Ground",
     "P.ID_Object"},
    {"Servitut", &TDM1::TbServitut, "Servitut C", "C.ID_Object"},
    {"Limination", &TDM1::TbLimination, "Limination C", "C.ID_Object"},
    {"Mortgage", &TDM1::TbMortgage, "Mortgage C", "C.ID_Object"},
};

const Walk* walkOf(const QString& table) {
    for (const Walk& w : kWalks)
        if (table == QLatin1String(w.table))
            return &w;
    return nullptr;
}

// For 3 this gives "?, ?, ?", one mark for each bound key.
QString placeholders(qsizetype n) {
    QStringList p;
    for (qsizetype i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return p.join(QStringLiteral(", "));
}

// 0 stands for "no current row", and Run then skips the return to it.
int keyOf(Dataset* ds, const char* field) {
    if (!ds || !ds->isActive() || ds->isEmpty())
        return 0;
    return ds->fieldByName(QString::fromLatin1(field)).AsInteger();
}

} // namespace

QStringList Tables() {
    QStringList r;
    for (const Walk& w : kWalks)
        r << QString::fromLatin1(w.table);
    return r;
}

QStringList Columns(const QString& table) {
    QStringList r;
    if (!walkOf(table))
        return r;
    DbConnection& c = connection();
    for (const CatalogColumn& col : c.dialect().columns(c.database(), table))
        r << col.name;
    return r;
}

bool Run(TMainData& main, GreedGauges& gauges, const QString& table, const QString& column,
         const ConditionLogic::Condition& condition, bool clearMarks, int chunk) {
    if (!DM1)
        throw VlmError(QStringLiteral("Рабочий модуль данных не создан"));
    TDM1& dm = *DM1;
    const Walk* walk = walkOf(table);
    // The column must be one the catalogue names; its field in the module's
    // dataset gives its kind and text.
    const DatasetField* field = nullptr;
    QString stored;
    if (walk && !condition.A.isEmpty()) {
        // The catalogue's spelling is kept, and that one goes into the SQL; the caller's text
        // serves only to find it.
        for (const QString& c : Columns(table))
            if (c.compare(column, Qt::CaseInsensitive) == 0)
                stored = c;
        if (!stored.isEmpty())
            field = (dm.*(walk->dataset))->findField(column);
    }
    const bool complete = walk && !stored.isEmpty() && !condition.A.isEmpty();
    ConditionLogic::Kind kind = ConditionLogic::Kind::Text;
    if (field) {
        const FieldType t = field->dataType();
        kind = field->isText() ? ConditionLogic::Kind::Text
               : t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime
                   ? ConditionLogic::Kind::Date
                   : ConditionLogic::Kind::Numeric;
        // Done before the transaction opens, so a refused date leaves the existing marks
        // untouched.
        ConditionLogic::CheckValues(condition, kind);
    }

    Dataset* q = dm.QbObject;
    // Both keys are taken before the refresh, which may move the current rows.
    const int parcel = keyOf(q, "ID_Object");
    const int holder = keyOf(dm.TbUser, "ID_User");
    DbConnection& conn = connection();
    Transaction tx(conn);
    // Clears the marks of all parcels, not just the shown ones, and does so even when the
    // condition is incomplete.
    if (clearMarks)
        exec(QStringLiteral("UPDATE Object SET OK = ''"), {});
    if (complete && field) {
        const QList<int> keys = ParcelMarks::ShownKeys(*q);
        gauges.Show();
        gauges.SetMax(int(keys.size()));
        try {
            // The %1 stays open here and is filled per chunk, since the last chunk can be shorter
            // and needs fewer question marks.
            const QString read = QStringLiteral("Select ") + QString::fromLatin1(walk->key) +
                                 QStringLiteral(", C.") + conn.dialect().quoteIdentifier(stored) +
                                 QStringLiteral(" From ") + QString::fromLatin1(walk->from) +
                                 QStringLiteral(" Where ") + QString::fromLatin1(walk->key) +
                                 QStringLiteral(" IN (%1)");
            // A chunk of 0 would never advance the loop, so at least 1 is used.
            chunk = qMax(1, chunk);
            for (qsizetype at = 0; at < keys.size(); at += chunk) {
                // With 1200 keys and a chunk of 500 the passes take 500, 500 and 200.
                const qsizetype n = qMin<qsizetype>(chunk, keys.size() - at);
                QVariantList binds;
                for (qsizetype i = 0; i < n; ++i)
                    binds << keys.at(at + i);
                QSqlQuery rows = exec(read.arg(placeholders(n)), binds);
                // A parcel can have many rows in a detail table; the set keeps its key once and
                // spares testing further rows after the first match.
                QSet<int> matched;
                while (rows.next()) {
                    const int id = rows.value(0).toInt();
                    if (!matched.contains(id) &&
                        ConditionLogic::MatchAndMark(condition, field->textOf(rows.value(1)), kind))
                        matched.insert(id);
                }
                if (!matched.isEmpty()) {
                    // The mark goes first because its question mark in SET comes before those of
                    // the IN list.
                    QVariantList mark{ParcelMarks::Mark()};
                    for (int id : std::as_const(matched))
                        mark << id;
                    exec(QStringLiteral("UPDATE Object SET Ok = ? WHERE ID_Object IN (%1)")
                             .arg(placeholders(matched.size())),
                         mark);
                }
                gauges.Step(int(n));
                // Checked after the chunk is written; leaving the loop still reaches the commit,
                // so finished chunks keep their marks.
                if (gauges.Stopped())
                    break;
            }
        } catch (...) {
            // The gauge must not stay on screen when a chunk fails. The rethrow skips the commit
            // below.
            gauges.Close();
            throw;
        }
        gauges.Close();
    }
    // Reached for an incomplete condition too, which is how a requested clearing is kept.
    tx.commit();
    if (q->isActive()) {
        q->refresh();
        if (parcel > 0)
            q->locate(QStringLiteral("ID_Object"), parcel);
        if (holder > 0 && dm.TbUser->isActive())
            dm.TbUser->locate(QStringLiteral("ID_User"), holder);
    }
    Q_UNUSED(main);
    // True means the condition could be evaluated, even if no parcel matched or the user stopped
    // the run.
    return complete && field;
}

} // namespace ConditionMarking
