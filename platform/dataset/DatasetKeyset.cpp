// Rows after a row in a list's order, read or counted so that an index on
// the order's columns answers from where the row stands rather than from the
// start of the list.
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetInternal.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"

using namespace DatasetInternal;

// A row value (c1, ..., cn) > (v1, ..., vn) is exact for the rows whose
// comparison is decided before a NULL: both servers compare from the left
// and stop at the first unequal pair. The rows it leaves out are those equal
// to the values up to a column whose NULL sorts after its value: each such
// column's rows are one more part, a range of the same index.
QStringList Dataset::keysetParts(const std::vector<PageSort>& order, const QVariantList& values,
                                 QHash<QString, QVariant>& params, bool inclusive, bool* inSequence) const {
    if (inSequence)
        *inSequence = false;
    // SQLite seeks a row value by the index's named columns only, never by
    // the row number stored after them: a row value ending in the row number
    // would walk every row sharing the other values up to the row. Each term
    // is a range of its own there; read from the last column's term back to
    // the first column's, they follow one another in the order, so a read
    // stops once it has its rows. Only where an index serves the first
    // column: without one each term would scan the table.
    if (inSequence && order.size() >= 2 && order.back().rowid &&
        m_indexLeads.contains(order.front().column.toLower())) {
        std::vector<size_t> columns;
        const QStringList terms = keysetTerms(
            order, values, params, inclusive, [this](const QString& name) { return q(name); }, &columns);
        if (!terms.isEmpty()) {
            QStringList parts;
            for (size_t c = order.size() + 1; c-- > 0;)
                for (qsizetype i = 0; i < terms.size(); ++i) {
                    if (columns[size_t(i)] != c)
                        continue;
                    // A NULL test is unlikely, as below.
                    const QString isNull = c < order.size() ? QStringLiteral("vlm_q.") + q(order[c].column) +
                                                                  QStringLiteral(" IS NULL")
                                                            : QString();
                    parts << (!isNull.isEmpty() && terms[i].endsWith(isNull)
                                  ? terms[i].chopped(isNull.size()) + QStringLiteral("unlikely(") + isNull +
                                        QLatin1Char(')')
                                  : terms[i]);
                }
            *inSequence = true;
            return parts;
        }
    }
    const QString cond = keysetCondition(order, values, params, inclusive);
    if (rowValueBounds(order, values))
        return {cond};
    bool nullsAfter = false;
    for (const PageSort& s : order)
        nullsAfter = nullsAfter || (s.nullable && s.nullsLast);
    if (!nullsAfter || !rowValueBounds(order, values, true)) {
        // No row value bounds the rows (a NULL among the values, directions
        // that differ, a rounded time): the condition's terms, each a range
        // from where the row stands. As one condition the server would walk
        // the index from its start, or from the first column's value through
        // every row that shares it, to the first row after.
        if (order.size() < 2)
            return {cond};
        const QStringList terms =
            keysetTerms(order, values, params, inclusive, [this](const QString& name) { return q(name); });
        return terms.isEmpty() ? QStringList{cond} : terms;
    }
    QStringList columns, marks, equal;
    QStringList parts;
    const bool sqlite = conn().dialect().kind() == DbKind::SQLite;
    for (size_t i = 0; i < order.size(); ++i) {
        const QString c = QStringLiteral("vlm_q.") + q(order[i].column);
        const QString p = QStringLiteral(":vlm_a%1").arg(i);
        columns << c;
        marks << p;
        // A NULL test is marked unlikely on SQLite: statistics gathered
        // while the column was all NULL or all one value would have the
        // planner scan the table for it rather than take the column's index.
        if (order[i].nullable && order[i].nullsLast)
            parts << QStringList(equal + QStringList{sqlite ? QStringLiteral("unlikely(") + c +
                                                                  QStringLiteral(" IS NULL)")
                                                            : c + QStringLiteral(" IS NULL")})
                         .join(QStringLiteral(" AND "));
        equal << c + QStringLiteral(" = ") + p;
    }
    const bool desc = order.front().desc;
    const QString op = desc ? (inclusive ? QStringLiteral(" <= ") : QStringLiteral(" < "))
                            : (inclusive ? QStringLiteral(" >= ") : QStringLiteral(" > "));
    parts.prepend(computedBound(order) + QLatin1Char('(') + columns.join(QStringLiteral(", ")) +
                  QLatin1Char(')') + op + QLatin1Char('(') + marks.join(QStringLiteral(", ")) +
                  QLatin1Char(')'));
    return parts;
}

QString Dataset::keysetRowsSql(const std::vector<PageSort>& order, const QVariantList& values,
                               QHash<QString, QVariant>& params, bool inclusive, const QString& extra) const {
    bool inSequence = false;
    const QStringList parts = keysetParts(order, values, params, inclusive, &inSequence);
    const auto where = [&](const QString& part) {
        return extra.isEmpty()
                   ? part
                   : QLatin1Char('(') + extra + QStringLiteral(") AND (") + part + QLatin1Char(')');
    };
    if (parts.size() == 1)
        return rowsSql(where(parts.front()), order, true);
    // The first rows of each part, in order; the first of them all are the page.
    QStringList reads;
    for (qsizetype i = 0; i < parts.size(); ++i)
        reads << QStringLiteral("SELECT * FROM (\n") + rowsSql(where(parts[i]), order, true) +
                     QStringLiteral("\n) vlm_p%1").arg(i);
    // Parts in sequence are read one after another (SQLite runs the arms of
    // a UNION ALL in turn and stops at the limit); others are merged.
    if (inSequence)
        return reads.join(QStringLiteral("\nUNION ALL\n")) + QStringLiteral("\nLIMIT :vlm_limit");
    return QStringLiteral("SELECT * FROM (\n") + reads.join(QStringLiteral("\nUNION ALL\n")) +
           QStringLiteral("\n) vlm_q") + orderBySql(order) + QStringLiteral("\nLIMIT :vlm_limit");
}

QString Dataset::keysetCountSql(const std::vector<PageSort>& order, const QVariantList& values,
                                QHash<QString, QVariant>& params, bool inclusive,
                                const QString& extra) const {
    bool inSequence = false; // a sum does not mind the order
    const QStringList parts = keysetParts(order, values, params, inclusive, &inSequence);
    QStringList counts;
    for (const QString& part : parts)
        counts << QStringLiteral("(SELECT COUNT(*) FROM (\n") + m_openSql +
                      QStringLiteral("\n) vlm_q\nWHERE ") +
                      (extra.isEmpty()
                           ? part
                           : QLatin1Char('(') + extra + QStringLiteral(") AND (") + part + QLatin1Char(')')) +
                      QLatin1Char(')');
    return QStringLiteral("SELECT ") + counts.join(QStringLiteral("\n + "));
}
