// The search for the nearest matching record on one side of the current one.
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetInternal.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"

#include <QSqlQuery>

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
            sort << DatasetInternal::toDb(conn().dialect(), *f, current.value(at));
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
                QString next = keysetRowsSql(order, sort, params, false);
                next.replace(QStringLiteral(":vlm_limit"), QStringLiteral(":vlm_next"));
                params.insert(QStringLiteral("vlm_next"), DatasetInternal::kNextRows);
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
