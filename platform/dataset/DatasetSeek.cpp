// Records sought by the server: the first match with the rows around it, and
// the nearest match on one side of the current record.
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetInternal.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqliteMappings.h"

#include <QSqlQuery>
#include <algorithm>

using namespace DatasetInternal;

// The first record in the list's order matching cond, found and read with
// the rows around it in one statement: the record, the page before it and
// the page from it on, the pages bounded inside the statement by the
// record's own sort values. Which of those values are NULL shapes the
// statement; it is written for the NULLs of the current record's values
// (alike in most lists), and a record whose NULLs differ is then read
// around by its values as any jump. SQLite gives the parts one after the
// other and reads no further than asked: a record among those held costs
// its own row only. Not tried without a current record.
bool Dataset::locateAround(const QString& cond, QHash<QString, QVariant> params, int& pos) {
    const SqliteScatteredReads scattered;
    pos = -1;
    if (m_cur < 0 || m_pageOrder.empty())
        return false;
    // The record's own row holds its sort values only: the key must be among them.
    for (int k : keyIdx())
        if (std::find(m_sortColumn.begin(), m_sortColumn.end(), field(k).m_column) == m_sortColumn.end())
            return false;
    const QVector<QVariant> current = valuesOf(rowIndexOf(m_cur));
    QVariantList nulls; // NULL where the current record's value is, a stand-in elsewhere
    for (const PageSort& s : m_pageOrder) {
        const DatasetField* f = findField(s.column);
        if (!f)
            return false;
        nulls << (isNull(current.value(f->index())) ? QVariant() : QVariant(0));
    }
    // The stand-ins are not bound: the record's own values take their places.
    QHash<QString, QVariant> standIns;
    QString after = keysetRowsSql(m_pageOrder, nulls, standIns, true);
    QString before =
        limitNamed(keysetRowsSql(reversedOrder(), nulls, standIns, false), QStringLiteral("vlm_back"));
    for (size_t i = m_pageOrder.size(); i-- > 0;) { // ":vlm_a10" before ":vlm_a1"
        const QString mark = QStringLiteral(":vlm_a%1").arg(i);
        const QString value =
            QStringLiteral("(SELECT vlm_m.") + q(m_pageOrder[i].column) + QStringLiteral(" FROM vlm_m)");
        after.replace(mark, value);
        before.replace(mark, value);
    }
    const int limit = jumpLimit();
    params.insert(QStringLiteral("vlm_limit"), limit);
    params.insert(QStringLiteral("vlm_back"), limit / 2);
    // No page without the record: a part for NULLs needs no value of it.
    const auto part = [](int n, const QString& sql) {
        return QStringLiteral("SELECT vlm_r.*, %1 AS vlm_part FROM (\n").arg(n) + sql +
               QStringLiteral("\n) vlm_r\nWHERE EXISTS (SELECT 1 FROM vlm_m)");
    };
    // The record's own row, narrow and so quick to prepare (the page from it
    // on has the record whole).
    QStringList sortColumns, own;
    for (const PageSort& s : m_pageOrder)
        sortColumns << QStringLiteral("vlm_q.") + q(s.column);
    for (qsizetype c = 0; c < m_boundColumns.size(); ++c) {
        const auto at = std::find(m_sortColumn.begin(), m_sortColumn.end(), int(c));
        own << (at == m_sortColumn.end()
                    ? QStringLiteral("NULL AS ") + q(m_boundColumns[c])
                    : QStringLiteral("vlm_m.") + q(m_pageOrder[size_t(at - m_sortColumn.begin())].column));
    }
    // The page before the record comes ahead of the page from it on, so
    // that the record's second appearance divides them.
    QString sql = QStringLiteral("WITH vlm_m AS MATERIALIZED (\n") +
                  rowsSql(cond, m_pageOrder, false, sortColumns) + QStringLiteral("\nLIMIT 1\n)\nSELECT ") +
                  own.join(QStringLiteral(", ")) + QStringLiteral(", 0 AS vlm_part FROM vlm_m\nUNION ALL\n") +
                  part(1, before) + QStringLiteral("\nUNION ALL\n") + part(2, after);
    // PostgreSQL may run the parts side by side: the rows are put in order,
    // the page before the record in the list's order too.
    const bool pg = conn().dialect().kind() == DbKind::PostgreSQL;
    if (pg) {
        const QString by = QStringLiteral("\nORDER BY ");
        sql = QStringLiteral("SELECT * FROM (\n") + sql + QStringLiteral("\n) vlm_q") + by +
              QStringLiteral("vlm_q.vlm_part, ") + orderBySql(m_pageOrder).mid(by.size());
    }
    QSqlQuery& qy = fetchQuery(sql, params);
    JumpPages p;
    p.limit = limit;
    if (!qy.next()) {
        readFetched(qy, sql, p.rows, p.sorts, false); // a failure is told
        return true;
    }
    const QVariantList sort = sortValuesOf(qy);
    const QVariantList key = keyValues(readRow(qy, m_columnToField).values);
    for (int i = 0; i < visCount(); ++i)
        if (rowKey(m_rows[size_t(rowIndexOf(i))]) == key) {
            qy.finish();
            pos = i;
            return true;
        }
    bool alike = true;
    for (qsizetype i = 0; i < nulls.size(); ++i)
        alike = alike && isNull(sort.value(i)) == isNull(nulls[i]);
    if (!alike) {
        qy.finish();
        pos = jumpInReset(sort, key, true);
        return true;
    }
    std::vector<Row> rows;
    std::vector<QVariantList> sorts;
    readFetched(qy, sql, rows, sorts, false);
    // The page from the record on starts with it, bounded by its own values;
    // were it not there the record is sought again as a jump does.
    const auto from =
        std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return keyValues(r.values) == key; });
    if (from == rows.end())
        return false;
    const size_t k = size_t(from - rows.begin());
    for (size_t i = 0; i < rows.size(); ++i) {
        calculate(rows[i], State::Browse);
        (i < k ? p.earlier : p.rows).push_back(std::move(rows[i]));
        (i < k ? p.earlierSorts : p.sorts).push_back(std::move(sorts[i]));
    }
    // Read in the list's order there: nearest first, as a jump holds them.
    if (pg) {
        std::reverse(p.earlier.begin(), p.earlier.end());
        std::reverse(p.earlierSorts.begin(), p.earlierSorts.end());
    }
    p.after = int(p.rows.size());
    p.earlierRead = int(p.earlier.size());
    pos = jumpInReset(sort, key, true, &p);
    return true;
}

bool Dataset::locateNext(const QString& fields, const QVariant& values, bool forward, LocateOptions options) {
    followMaster();
    checkActive();
    checkBrowseMode();
    if (m_cur < 0)
        return false;
    const std::vector<int> idx = fieldIndexes(fields);
    const QVariantList vals = idx.size() > 1 && values.metaType().id() == QMetaType::QVariantList
                                  ? values.toList()
                                  : QVariantList{values};
    QString cond;
    QHash<QString, QVariant> params = m_openParams;
    // The rows sought are taken to be few: statistics gathered while a
    // column held one value (no parcel marked yet) would otherwise have
    // SQLite walk the list's own index from the current record to the next
    // match, however far, rather than seek the matches through the
    // column's index.
    if (jumpable() && serverCondition(idx, vals, options, cond, params, true)) {
        if (cond == QLatin1String("1 = 0"))
            return false;
        // The current record's place in the order is its own sort values.
        const QList<DatasetField*> all = this->fields();
        const QVector<QVariant> current = valuesOf(rowIndexOf(m_cur));
        QVariantList sort;
        for (const PageSort& s : m_pageOrder) {
            const DatasetField* f = findField(s.column);
            const int at = f ? int(all.indexOf(const_cast<DatasetField*>(f))) : -1;
            if (at < 0) {
                sort.clear();
                break;
            }
            sort << toDb(conn().dialect(), *f, current.value(at));
        }
        if (!sort.isEmpty()) {
            const std::vector<PageSort> order = forward ? m_pageOrder : reversedOrder();
            params.insert(QStringLiteral("vlm_limit"), 1);
            QString sql = keysetRowsSql(order, sort, params, false, cond);
            // The told-few matches may be most rows (every parcel marked):
            // the rows next in the list's order are looked at first, and
            // only when none of them matches are the matches sought. SQLite
            // runs the parts of UNION ALL in turn and stops at the limit;
            // one statement either way.
            if (conn().dialect().kind() == DbKind::SQLite) {
                const QString next =
                    limitNamed(keysetRowsSql(order, sort, params, false), QStringLiteral("vlm_next"));
                params.insert(QStringLiteral("vlm_next"), kNextRows);
                sql = QStringLiteral("SELECT * FROM (\nSELECT * FROM (\n") + next +
                      QStringLiteral("\n) vlm_q\nWHERE ") + cond +
                      QStringLiteral("\n) vlm_n\nUNION ALL\nSELECT * FROM (\n") + sql +
                      QStringLiteral("\n) vlm_f\nLIMIT :vlm_limit");
            }
            QSqlQuery qy(conn().database());
            qy.setForwardOnly(true);
            prepareAndBind(qy, sql, params);
            execOrThrow(qy, sql);
            if (!qy.next())
                return false;
            const Row row = readRow(qy, m_columnToField);
            const QVariantList found = sortValuesOf(qy);
            qy.finish();
            // Near or far, the record is reached the same way.
            fire(BeforeScroll);
            const int pos = jumpInReset(found, keyValues(row.values), true);
            if (pos < 0)
                return false;
            m_eof = m_bof = false;
            if (pos != m_cur)
                setCurrent(pos);
            fire(AfterScroll);
            return true;
        }
    }
    // Rows compared here: a walk from the current record, back to it when
    // none matches.
    const Bookmark start = bookmark();
    while (moveBy(forward ? 1 : -1) != 0)
        if (rowMatches(valuesOf(rowIndexOf(m_cur)), idx, vals, options))
            return true;
    gotoBookmark(start);
    return false;
}
