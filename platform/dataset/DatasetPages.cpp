#include "platform/dataset/Dataset.h"

#include "platform/VlmError.h"
#include "platform/dataset/DatasetFilter.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/dataset/DatasetInternal.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlTokens.h"
#include "platform/sql/SqliteMappings.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <limits>
#include <optional>
#include <sqlite3.h>

using namespace DatasetInternal;

namespace {
bool isWholeNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}
} // namespace

QString Dataset::keyText(const QVector<QVariant>& values) const {
    QString r;
    for (int k : keyIdx()) {
        r += values.value(k).toString();
        r += QChar(0x1f);
    }
    return r;
}

QVariantList Dataset::keyValues(const QVector<QVariant>& values) const {
    QVariantList r;
    for (int k : keyIdx())
        r << values.value(k);
    return r;
}

QVariantList Dataset::rowKey(const Row& row) const {
    return row.loaded ? keyValues(row.values) : QVariantList{row.key};
}

int Dataset::loadBudget() const {
    if (m_maxLoadedRows > 0)
        return m_maxLoadedRows;
    return std::max(2 * kMaxChunk, kLoadedValues / std::max(1, fieldCount()));
}

const QVector<QVariant>& Dataset::valuesOf(int rowIndex) {
    ensureLoaded(rowIndex);
    return m_rows[size_t(rowIndex)].values;
}

void Dataset::ensureLoaded(int rowIndex) {
    if (m_rows[size_t(rowIndex)].loaded)
        return;
    reloadAround(rowIndex);
    trimLoaded(rowIndex);
}

void Dataset::reloadAround(int rowIndex) {
    const SqliteScatteredReads scattered;
    // A block of rows around the one needed, more of them ahead, since lists
    // are mostly walked forward.
    std::vector<int> block;
    for (int j = rowIndex; j >= 0 && rowIndex - j < kReloadBlock && int(block.size()) < kReloadBlock / 5; --j)
        if (!m_rows[size_t(j)].loaded)
            block.push_back(j);
    for (int j = rowIndex + 1;
         j < int(m_rows.size()) && j - rowIndex < kReloadBlock && int(block.size()) < kReloadBlock; ++j)
        if (!m_rows[size_t(j)].loaded)
            block.push_back(j);
    const DatasetField& kf = field(keyIdx().front());
    QHash<QString, int> byKey;
    QStringList marks;
    QHash<QString, QVariant> params = m_openParams;
    // Whole-number keys (read from the server, never typed) go into the text
    // as numbers: binding hundreds of named values costs more than the read.
    bool wholeNumbers = true;
    for (int j : block)
        wholeNumbers = wholeNumbers && isWholeNumber(m_rows[size_t(j)].key);
    for (int j : block) {
        const QVariant& key = m_rows[size_t(j)].key;
        if (wholeNumbers) {
            marks << QString::number(key.toLongLong());
        } else {
            const QString p = QStringLiteral("vlm_r%1").arg(marks.size());
            marks << QLatin1Char(':') + p;
            params.insert(p, key);
        }
        byKey.insert(key.toString(), j);
    }
    const QString sql = QStringLiteral("SELECT * FROM (\n") + m_openSql +
                        QStringLiteral("\n) vlm_q WHERE vlm_q.") +
                        q(m_boundColumns.value(kf.m_column, kf.name())) + QStringLiteral(" IN (") +
                        marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QSqlQuery qy(conn().database());
    qy.setForwardOnly(true);
    prepareAndBind(qy, sql, params);
    execOrThrow(qy, sql);
    const std::vector<int> map = columnMap(qy.record());
    std::vector<Row> fresh;
    while (qy.next())
        fresh.push_back(readRow(qy, map));
    qy.finish();
    for (Row& f : fresh) {
        const auto it = byKey.find(f.values.value(kf.index()).toString());
        if (it == byKey.end())
            continue;
        const int j = *it;
        byKey.erase(it);
        Row& r = m_rows[size_t(j)];
        if (r.loaded)
            continue;
        r.values = std::move(f.values);
        r.loaded = true;
        ++m_loadedRows;
        calculate(r, State::Browse);
    }
    // Rows gone from the server meanwhile keep their key and nothing else.
    for (int j : std::as_const(byKey)) {
        Row& r = m_rows[size_t(j)];
        r.values = QVector<QVariant>(fieldCount());
        r.values[kf.index()] = r.key;
        r.loaded = true;
        ++m_loadedRows;
    }
}

void Dataset::trimLoaded(int anchor) {
    if (m_loadedRows <= loadBudget() || m_calcValues)
        return;
    if (keyIdx().size() != 1)
        return;
    const int key = keyIdx().front();
    const int target = loadBudget() * 3 / 4;
    const int cur = m_cur >= 0 ? rowIndexOf(m_cur) : -1;
    int lo = 0, hi = int(m_rows.size()) - 1;
    while (m_loadedRows > target && lo <= hi) {
        const int i = anchor - lo >= hi - anchor ? lo++ : hi--;
        if (std::abs(i - anchor) < target / 2)
            break;
        Row& r = m_rows[size_t(i)];
        if (!r.loaded || r.pinned || r.kept || !r.fromServer || i == cur)
            continue;
        r.key = r.values.value(key);
        r.values = QVector<QVariant>();
        r.loaded = false;
        --m_loadedRows;
    }
}

void Dataset::setShownRows(const QObject* viewer, int rows) {
    const auto it = std::find_if(m_shownRows.begin(), m_shownRows.end(),
                                 [viewer](const auto& v) { return v.first == viewer; });
    if (rows <= 0) {
        if (it != m_shownRows.end())
            m_shownRows.erase(it);
    } else if (it != m_shownRows.end()) {
        it->second = rows;
    } else {
        m_shownRows.emplace_back(viewer, rows);
    }
}

int Dataset::firstChunk() const {
    int shown = 0;
    for (const auto& v : m_shownRows)
        shown = std::max(shown, v.second);
    if (shown == 0)
        return kFirstChunk;
    return std::clamp(2 * shown, kScreenChunk, kFirstChunk);
}

void Dataset::resetCursor() {
    prepareCursor();
    fetchChunk();
}

void Dataset::prepareCursor() {
    ++m_reads;
    m_rows.clear();
    m_visible.clear();
    m_serverEnd = 0;
    m_base = 0;
    m_before.clear();
    m_backChunk = firstChunk();
    m_cur = -1;
    m_openParams = baseParams();
    m_lastMasterValues = masterValues();
    m_masterValuesKnown = true;
    planReading();
    m_allFetched = false;
    m_chunk = firstChunk();
    m_after.clear();
    m_written.clear();
    m_tail.clear();
    m_serverCount = -1;
    m_needBind = true;
    m_loadedRows = 0;
    m_keptRows = 0;
}

void Dataset::rememberKey(const QVector<QVariant>& values) {
    if (!m_pageOrder.empty() && (!m_allFetched || m_base != 0))
        m_written.insert(keyText(values), keyValues(values));
}

// A prepared statement serves every page and every re-read for a new master
// record: a detail re-read per move of its master would otherwise parse its
// statement again each time. One prepared before the table changed (a column
// added) is prepared again.
bool Dataset::mayComeAgain(const QVariantList& values, const QVariantList& last) const {
    for (size_t i = 0; i < m_pageOrder.size(); ++i) {
        const PageSort& s = m_pageOrder[i];
        if (s.key)
            continue;
        const QVariant& a = values.at(qsizetype(i));
        const QVariant& b = last.at(qsizetype(i));
        if (isNull(a) || isNull(b)) {
            if (isNull(a) != isNull(b))
                return false;
            continue;
        }
        if (s.imprecise) {
            const qint64 d = b.toDateTime().msecsTo(a.toDateTime());
            return s.desc ? d <= 4 : d >= -4;
        }
        if (a != b)
            return false;
    }
    return true;
}

QSqlQuery& Dataset::fetchQuery(const QString& sql, const QHash<QString, QVariant>& params) {
    const QSqlDatabase db = conn().database();
    const QStringList names = placeholders(sql);
    const bool postgres = conn().dialect().kind() == DbKind::PostgreSQL;
    if (!postgres && m_fetchGeneration != SqlDialect::sqliteSchemaGeneration()) {
        // A table changed shape since these were prepared.
        m_fetchQueries.clear();
        m_fetchGeneration = SqlDialect::sqliteSchemaGeneration();
    }
    auto found = std::find_if(m_fetchQueries.begin(), m_fetchQueries.end(),
                              [&](const auto& e) { return e.first == sql; });
    for (int attempt = 0;; ++attempt) {
        const bool reused = found != m_fetchQueries.end() && found->second->driver() == db.driver();
        if (!reused) {
            if (found != m_fetchQueries.end())
                m_fetchQueries.erase(found);
            if (m_fetchQueries.size() >= 4)
                m_fetchQueries.erase(m_fetchQueries.begin());
            auto qy = std::make_unique<QSqlQuery>(db);
            // A kept statement on PostgreSQL takes its rows at once: one read
            // row by row would leave the connection busy between pages, and a
            // transaction could not tell whether one is open.
            qy->setForwardOnly(!postgres);
            if (!qy->prepare(sql))
                throw VlmError(sqlErrorText(*qy, sql));
            m_fetchQueries.emplace_back(sql, std::move(qy));
            found = m_fetchQueries.end() - 1;
        }
        QSqlQuery& qy = *found->second;
        for (const QString& name : names)
            qy.bindValue(QLatin1Char(':') + name, params.value(name.toLower()));
        if (qy.exec())
            return qy;
        const QString msg = sqlErrorText(qy, sql);
        m_fetchQueries.erase(found);
        found = m_fetchQueries.end();
        if (!reused || attempt > 0)
            throw VlmError(msg);
    }
}

bool Dataset::fetchChunk() {
    if (m_allFetched || m_calcValues)
        return false;
    const bool paged = !m_pageOrder.empty();
    QHash<QString, QVariant> params = m_openParams;
    const QString sql = paged ? pageSql(!m_after.isEmpty(), params) : m_openSql;
    // A screenful of rows in an index's order; longer pages and whole
    // statements read on, as a run over a table does.
    std::optional<SqliteScatteredReads> scattered;
    if (paged && m_chunk <= kFirstChunk)
        scattered.emplace();
    QSqlQuery& qy = fetchQuery(sql, params);
    if (m_needBind)
        bindFromQuery(qy);
    // Rows read before come again when a sort value is read back rounded
    // (the page then starts a little before the last row), and rows posted
    // here may come again where their new values sort them: both are skipped.
    const bool rounded =
        std::any_of(m_pageOrder.begin(), m_pageOrder.end(), [](const PageSort& s) { return s.imprecise; });
    std::vector<Row> fresh;
    std::vector<QVariantList> freshSort;
    int n = 0;
    QVariantList last;
    while (qy.next()) {
        ++n;
        Row r = readRow(qy, m_columnToField);
        if (paged) {
            last = sortValuesOf(qy);
            if (!m_tail.isEmpty() || !m_written.isEmpty()) {
                const QString k = keyText(r.values);
                if (m_tail.contains(k) || m_written.contains(k))
                    continue;
            }
            if (rounded)
                freshSort.push_back(last);
        }
        r.fromServer = true;
        fresh.push_back(std::move(r));
    }
    if (qy.lastError().isValid() && qy.lastError().type() != QSqlError::NoError) {
        const QString msg = sqlErrorText(qy, sql);
        m_fetchQueries.clear();
        throw VlmError(msg);
    }
    qy.finish();
    for (Row& r : fresh)
        calculate(r, State::Browse);

    if (!paged || n < m_chunk) {
        m_allFetched = true;
        if (m_base == 0)
            m_written.clear();
        m_tail.clear();
    } else {
        m_after = last;
        if (rounded) {
            QHash<QString, QVariantList> tail;
            for (auto it = m_tail.cbegin(); it != m_tail.cend(); ++it)
                if (mayComeAgain(it.value(), last))
                    tail.insert(it.key(), it.value());
            for (size_t i = fresh.size(); i-- > 0 && mayComeAgain(freshSort[i], last);)
                tail.insert(keyText(fresh[i].values), freshSort[i]);
            m_tail = std::move(tail);
        }
        // A whole page already seen: values that do not come back from the
        // server exactly as they are stored (a time finer than milliseconds)
        // would ask for it again and again; the rest is read to its end.
        if (fresh.empty())
            m_chunk = std::numeric_limits<int>::max();
        else
            m_chunk = std::min(m_chunk * 2, kMaxChunk);
    }
    if (fresh.empty())
        return false;

    std::vector<char> pass(fresh.size(), 1);
    int k = int(fresh.size());
    int visPos = m_serverEnd;
    if (m_filterActive) {
        k = 0;
        for (size_t i = 0; i < fresh.size(); ++i) {
            pass[i] = passesFilter(fresh[i].values) ? 1 : 0;
            k += pass[i];
        }
        visPos = int(std::lower_bound(m_visible.begin(), m_visible.end(), m_serverEnd) - m_visible.begin());
    }
    if (k > 0 && !m_resetting)
        emit rowsAboutToBeInserted(visPos, visPos + k - 1);
    const int at = m_serverEnd;
    const int count = int(fresh.size());
    for (Row& r : fresh)
        r.id = m_nextRowId++;
    m_rows.insert(m_rows.begin() + at, std::make_move_iterator(fresh.begin()),
                  std::make_move_iterator(fresh.end()));
    if (m_filterActive) {
        for (int& x : m_visible)
            if (x >= at)
                x += count;
        std::vector<int> added;
        for (int i = 0; i < count; ++i)
            if (pass[size_t(i)])
                added.push_back(at + i);
        m_visible.insert(m_visible.begin() + visPos, added.begin(), added.end());
    }
    m_serverEnd += count;
    m_loadedRows += count;
    const bool curMoved = m_cur >= visPos && k > 0;
    if (curMoved)
        m_cur += k;
    if (k > 0 && !m_resetting)
        emit rowsInserted();
    if (curMoved)
        emitCurrent();
    trimLoaded(at + count - 1);
    return true;
}

std::vector<QVariantList> Dataset::rowsInOrder(const QStringList& fieldNames) {
    followMaster();
    checkActive();
    std::vector<int> wanted;
    for (const QString& name : fieldNames)
        wanted.push_back(fieldByName(name).index());
    const bool calc = m_filterActive || std::any_of(wanted.begin(), wanted.end(),
                                                    [this](int i) { return i >= m_dataFieldCount; });
    // Neither a filter nor a calculated field needs the whole row: only the
    // wanted columns are read (as the result spells them, each name its
    // only one), which the server may answer from an index alone.
    QStringList columns;
    if (!calc && !m_pageOrder.empty())
        for (int i : wanted) {
            const DatasetField& f = field(i);
            const QString c = m_boundColumns.value(f.m_column);
            if (f.kind() != FieldKind::Data || c.isEmpty() ||
                std::count_if(m_boundColumns.begin(), m_boundColumns.end(), [&c](const QString& o) {
                    return o.compare(c, Qt::CaseInsensitive) == 0;
                }) != 1) {
                columns.clear();
                break;
            }
            columns << QStringLiteral("vlm_q.") + q(c);
        }
    // Read in keyed pages, the statement's own text has lost its order to them.
    const QString sql = m_pageOrder.empty() ? m_openSql : rowsSql(QString(), m_pageOrder, false, columns);
    QSqlQuery qy(conn().database());
    qy.setForwardOnly(true);
    prepareAndBind(qy, sql, m_openParams);
    execOrThrow(qy, sql);
    std::vector<int> map;
    if (columns.isEmpty())
        map = columnMap(qy.record());
    else
        map.assign(wanted.begin(), wanted.end());
    std::vector<QVariantList> rows;
    while (qy.next()) {
        Row r = readRow(qy, map);
        if (calc)
            calculate(r, State::Browse);
        if (m_filterActive && !passesFilter(r.values))
            continue;
        QVariantList values;
        values.reserve(qsizetype(wanted.size()));
        for (int i : wanted)
            values << r.values.value(i);
        rows.push_back(std::move(values));
    }
    if (qy.lastError().isValid() && qy.lastError().type() != QSqlError::NoError)
        throw VlmError(sqlErrorText(qy, sql));
    return rows;
}

bool Dataset::ensureVisible(int row) {
    if (row < 0)
        return false;
    while (row >= visCount() && !m_allFetched)
        fetchChunk();
    return row < visCount();
}

void Dataset::fetchAll() {
    while (!m_allFetched)
        fetchChunk();
}

void Dataset::fetchMore() {
    followMaster();
    if (m_base != 0 && isActive())
        fetchBefore();
    else if (canFetchMore())
        fetchChunk();
}

void Dataset::fetchAfter() {
    followMaster();
    if (canFetchAfter())
        fetchChunk();
}

QVector<QVariant> Dataset::reReadByKey(const QVariantList& key) {
    QStringList cond;
    QHash<QString, QVariant> params = m_openParams;
    for (size_t j = 0; j < keyIdx().size(); ++j) {
        const DatasetField& f = field(keyIdx()[j]);
        cond << QStringLiteral("vlm_q.") + q(m_boundColumns.value(f.m_column, f.name())) +
                    QStringLiteral(" = :vlm_k%1").arg(j);
        params.insert(QStringLiteral("vlm_k%1").arg(j), key.value(int(j)));
    }
    const QString sql = QStringLiteral("SELECT * FROM (\n") + m_openSql + QStringLiteral("\n) vlm_q WHERE ") +
                        cond.join(QStringLiteral(" AND "));
    QSqlQuery qy(conn().database());
    qy.setForwardOnly(true);
    prepareAndBind(qy, sql, params);
    execOrThrow(qy, sql);
    if (!qy.next())
        return {};
    const Row r = readRow(qy, columnMap(qy.record()));
    return r.values;
}

// --- Positions -----------------------------------------------------------------

int Dataset::visCount() const {
    return m_filterActive ? int(m_visible.size()) : int(m_rows.size());
}

int Dataset::rowIndexOf(int vis) const {
    return m_filterActive ? m_visible[size_t(vis)] : vis;
}

int Dataset::bufferedCount() const {
    followMaster();
    return heldCount();
}

bool Dataset::isEmpty() const {
    followMaster();
    return m_cur < 0;
}

bool Dataset::passesFilter(const QVector<QVariant>& values) const {
    return !m_filterExpr || m_filterExpr->matches(values);
}

void Dataset::insertRowAt(int vis, int rowIndex, Row&& row) {
    const bool inServer = rowIndex < m_serverEnd;
    row.pinned = true;
    ++m_loadedRows;
    placeRow(vis, rowIndex, std::move(row), inServer);
}

void Dataset::placeRow(int vis, int rowIndex, Row&& row, bool inServer) {
    if (!m_resetting)
        emit rowsAboutToBeInserted(vis, vis);
    m_rows.insert(m_rows.begin() + rowIndex, std::move(row));
    if (m_filterActive) {
        for (int& x : m_visible)
            if (x >= rowIndex)
                ++x;
        m_visible.insert(m_visible.begin() + vis, rowIndex);
    }
    if (inServer)
        ++m_serverEnd;
    if (!m_resetting)
        emit rowsInserted();
}

void Dataset::removeRowAt(int vis) {
    const int ri = rowIndexOf(vis);
    const bool inServer = ri < m_serverEnd;
    if (m_rows[size_t(ri)].loaded)
        --m_loadedRows;
    if (!m_resetting)
        emit rowsAboutToBeRemoved(vis, vis);
    m_rows.erase(m_rows.begin() + ri);
    if (m_filterActive) {
        m_visible.erase(m_visible.begin() + vis);
        for (int& x : m_visible)
            if (x > ri)
                --x;
    }
    if (inServer)
        --m_serverEnd;
    if (!m_resetting)
        emit rowsRemoved();
}

void Dataset::rebuildVisible() {
    m_visible.clear();
    if (!m_filterActive)
        return;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (passesFilter(valuesOf(int(i))))
            m_visible.push_back(int(i));
}

bool Dataset::keepLoaded(int row) {
    followMaster();
    // Half the budget at most: the rows around the current one still fit.
    if (!isActive() || row < 0 || row >= visCount() || m_keptRows >= loadBudget() / 2)
        return false;
    const int rowIndex = rowIndexOf(row);
    ensureLoaded(rowIndex);
    Row& r = m_rows[size_t(rowIndex)];
    if (!r.kept) {
        r.kept = true;
        ++m_keptRows;
    }
    return true;
}

void Dataset::releaseKept() {
    for (Row& r : m_rows)
        r.kept = false;
    m_keptRows = 0;
}

QVariant Dataset::rowValue(int row, int fieldIndex) {
    followMaster();
    return heldValue(row, fieldIndex);
}

QVariant Dataset::heldValue(int row, int fieldIndex) {
    if (!isActive() || row < 0 || row >= visCount())
        return QVariant();
    return valuesOf(rowIndexOf(row)).value(fieldIndex);
}

int Dataset::recordCount() {
    followMaster();
    if (!isActive())
        return 0;
    if (m_allFetched)
        return rowsBefore() + visCount();
    if (!m_filterActive) {
        if (m_serverCount < 0) {
            const QString sql =
                QStringLiteral("SELECT COUNT(*) FROM (\n") + m_openSql + QStringLiteral("\n) vlm_q");
            QSqlQuery qy(conn().database());
            qy.setForwardOnly(true);
            prepareAndBind(qy, sql, m_openParams);
            execOrThrow(qy, sql);
            m_serverCount = qy.next() ? qy.value(0).toInt() : 0;
        }
        return std::max(std::max(m_base, 0) + visCount(), m_serverCount + (m_state == State::Insert ? 1 : 0));
    }
    fetchAll();
    return visCount();
}

// The fields, the filter and the sort columns' places from the first result read.
void Dataset::bindFromQuery(const QSqlQuery& query) {
    bindFields(query);
    m_needBind = false;
    std::unique_ptr<DatasetFilter> expr;
    if (m_filtered && !m_filterText.trimmed().isEmpty())
        expr = std::make_unique<DatasetFilter>(
            m_filterText, [this](const QString& n) -> const DatasetField* { return findField(n); },
            m_filterOptions);
    m_filterExpr = std::move(expr);
    m_filterActive = bool(m_filterExpr);
    m_sortColumn.clear();
    const QSqlRecord rec = query.record();
    const bool pg = conn().dialect().kind() == DbKind::PostgreSQL;
    for (PageSort& s : m_pageOrder) {
        m_sortColumn.push_back(rec.indexOf(s.column));
        const DatasetField* f = findField(s.column);
        s.imprecise =
            pg && !s.key && f && (f->dataType() == FieldType::DateTime || f->dataType() == FieldType::Time);
    }
    // Columns the result does not name as asked: this page is read to the end.
    if (std::find(m_sortColumn.begin(), m_sortColumn.end(), -1) != m_sortColumn.end())
        m_chunk = std::numeric_limits<int>::max();
}

QVariantList Dataset::sortValuesOf(const QSqlQuery& query) const {
    QVariantList r;
    for (int c : m_sortColumn)
        r << query.value(c);
    return r;
}

// A record can be shown with the rows around it, away from the first page,
// when the rows come in pages by key with sort values read back exactly and
// no filter of the client's decides which rows show.
bool Dataset::jumpable() const {
    if (m_pageOrder.empty() || m_needBind || m_filterActive || m_calcValues || keyIdx().empty())
        return false;
    for (size_t i = 0; i < m_pageOrder.size(); ++i)
        if (m_pageOrder[i].imprecise || i >= m_sortColumn.size() || m_sortColumn[i] < 0)
            return false;
    return true;
}

// The condition of a locate as the server evaluates it, when it compares as
// the client does: numbers exactly, texts exactly or by their beginning with
// regard to case, NULL as NULL. False: the rows are compared here.
bool Dataset::serverCondition(const std::vector<int>& fieldIdx, const QVariantList& values,
                              LocateOptions options, QString& cond, QHash<QString, QVariant>& params,
                              bool rare) const {
    QStringList terms;
    bool never = false;
    for (size_t j = 0; j < fieldIdx.size(); ++j) {
        const DatasetField& f = field(fieldIdx[j]);
        if (f.kind() != FieldKind::Data || f.m_column < 0)
            return false;
        const QString c = QStringLiteral("vlm_q.") + q(m_boundColumns.value(f.m_column, f.name()));
        const QString p = QStringLiteral("vlm_l%1").arg(j);
        const QVariant s = values.value(int(j));
        if (isNull(s)) {
            terms << c + QStringLiteral(" IS NULL");
            continue;
        }
        if (f.dataType() == FieldType::String || f.dataType() == FieldType::Memo) {
            if (options & LoCaseInsensitive)
                return false;
            const QString b = s.metaType().id() == QMetaType::Double
                                  ? DatasetFormat::floatToText(s.toDouble())
                                  : s.toString();
            // An empty text matches empty values and NULLs alike here.
            if (b.isEmpty())
                return false;
            params.insert(p, b);
            if (options & LoPartialKey) {
                params.insert(p + QStringLiteral("n"), int(b.toUcs4().size()));
                terms << QStringLiteral("substr(") + c + QStringLiteral(", 1, :") + p +
                             QStringLiteral("n) = :") + p;
                // On SQLite the texts beginning so lie between it and it
                // followed by the last code point, in byte order as in the
                // Ukrainian collation: a range an index can serve.
                if (conn().dialect().kind() == DbKind::SQLite) {
                    const char32_t last = 0x10FFFF;
                    params.insert(p + QStringLiteral("h"), b + QString::fromUcs4(&last, 1));
                    terms << c + QStringLiteral(" >= :") + p
                          << c + QStringLiteral(" < :") + p + QStringLiteral("h");
                }
            } else {
                terms << c + QStringLiteral(" = :") + p;
            }
            continue;
        }
        if (f.dataType() != FieldType::Integer && f.dataType() != FieldType::LargeInt)
            return false;
        QVariant n;
        try {
            n = f.normalize(s);
        } catch (const VlmError&) {
        }
        if (isNull(n)) {
            never = true;
            continue;
        }
        params.insert(p, n);
        terms << c + QStringLiteral(" = :") + p;
    }
    // Each term on its own, so that an index still serves it.
    if (rare && conn().dialect().kind() == DbKind::SQLite)
        for (QString& t : terms)
            t = QStringLiteral("likelihood(") + t + QStringLiteral(", 0.000001)");
    cond = never || terms.isEmpty() ? QStringLiteral("1 = 0") : terms.join(QStringLiteral(" AND "));
    return true;
}

// The first record of the whole list, in its order, that matches: asked of
// the server, or read through here when the server cannot compare as the
// client does. Nothing held changes.
bool Dataset::firstMatch(const std::vector<int>& fieldIdx, const QVariantList& values, LocateOptions options,
                         Row& row, QVariantList& sort) {
    QString cond;
    QHash<QString, QVariant> params = m_openParams;
    const bool server = serverCondition(fieldIdx, values, options, cond, params);
    // The server's first match is a row found through an index; read
    // through here, the statement runs over the list.
    std::optional<SqliteScatteredReads> scattered;
    if (server)
        scattered.emplace();
    if (server && cond == QLatin1String("1 = 0"))
        return false;
    params.insert(QStringLiteral("vlm_limit"), 1);
    const QString sql = server ? rowsSql(cond, m_pageOrder, true) : rowsSql(QString(), m_pageOrder, false);
    QSqlQuery qy(conn().database());
    qy.setForwardOnly(true);
    prepareAndBind(qy, sql, params);
    execOrThrow(qy, sql);
    while (qy.next()) {
        Row r = readRow(qy, m_columnToField);
        if (server) {
            sort = sortValuesOf(qy);
            qy.finish();
            calculate(r, State::Browse);
            row = std::move(r);
            return true;
        }
        calculate(r, State::Browse);
        if (rowMatches(r.values, fieldIdx, values, options)) {
            sort = sortValuesOf(qy);
            row = std::move(r);
            return true;
        }
    }
    return false;
}

// Rows of a page with their sort values; rows posted here meanwhile may come
// again where their new values sort them and are left out. The rows the
// server gave, counted.
int Dataset::readPage(const QString& sql, const QHash<QString, QVariant>& params, std::vector<Row>& rows,
                      std::vector<QVariantList>& sorts, bool skipWritten) {
    const SqliteScatteredReads scattered;
    const int n = readFetched(fetchQuery(sql, params), sql, rows, sorts, skipWritten);
    for (Row& r : rows)
        calculate(r, State::Browse);
    return n;
}

// The rows of a statement run by fetchQuery, with their sort values, not
// yet calculated; the rows the server gave, counted.
int Dataset::readFetched(QSqlQuery& qy, const QString& sql, std::vector<Row>& rows,
                         std::vector<QVariantList>& sorts, bool skipWritten) {
    int n = 0;
    while (qy.next()) {
        ++n;
        Row r = readRow(qy, m_columnToField);
        if (skipWritten && !m_written.isEmpty() && m_written.contains(keyText(r.values)))
            continue;
        r.fromServer = true;
        sorts.push_back(sortValuesOf(qy));
        rows.push_back(std::move(r));
    }
    if (qy.lastError().isValid() && qy.lastError().type() != QSqlError::NoError) {
        const QString msg = sqlErrorText(qy, sql);
        m_fetchQueries.clear();
        throw VlmError(msg);
    }
    qy.finish();
    return n;
}

// Holds the rows around the record with these sort values instead of those
// held: a page from it on and a page before it are read; the rows before
// those are counted when a position is asked for. The record's position
// among those held, the first one after it when it is gone, the last one
// when none is after it; -1 when key names the record and it is gone
// (nothing changes then). Without withEarlier only the page from the record
// on is read (key must name it): the rows before come as navigation asks for
// them. Runs inside a reset of the rows.
int Dataset::jumpTo(const QVariantList& sort, const QVariantList& key, bool withEarlier) {
    JumpPages p;
    p.limit = jumpLimit();
    QHash<QString, QVariant> params = m_openParams;
    params.insert(QStringLiteral("vlm_limit"), p.limit);
    p.after = readPage(keysetRowsSql(m_pageOrder, sort, params, true), params, p.rows, p.sorts, false);
    if ((!key.isEmpty() || !withEarlier) && (p.rows.empty() || keyValues(p.rows.front().values) != key))
        return -1;
    if (withEarlier) {
        params = m_openParams;
        params.insert(QStringLiteral("vlm_limit"), p.limit / 2);
        p.earlierRead = readPage(keysetRowsSql(reversedOrder(), sort, params, false), params, p.earlier,
                                 p.earlierSorts, false);
    }
    return holdJumpPages(p, withEarlier);
}

// No grid follows while controls are disabled (a batch visiting records one
// by one): the record and a row on either side are enough, the rest comes
// as it is asked for.
int Dataset::jumpLimit() const {
    return m_disableCount > 0 ? kQuietJump : firstChunk();
}

int Dataset::holdJumpPages(JumpPages& p, bool withEarlier) {
    ++m_reads;
    m_rows.clear();
    m_visible.clear();
    const int k = int(p.earlier.size());
    for (size_t i = p.earlier.size(); i-- > 0;)
        m_rows.push_back(std::move(p.earlier[i]));
    for (Row& r : p.rows)
        m_rows.push_back(std::move(r));
    for (Row& r : m_rows)
        r.id = m_nextRowId++;
    m_serverEnd = int(m_rows.size());
    m_loadedRows = m_serverEnd;
    m_written.clear();
    m_tail.clear();
    m_base = withEarlier && p.earlierRead < p.limit / 2 ? 0 : -1;
    m_before = m_base == 0 ? QVariantList() : withEarlier ? p.earlierSorts.back() : p.sorts.front();
    m_backChunk = firstChunk();
    m_allFetched = p.after < p.limit;
    m_after = m_allFetched || p.sorts.empty() ? QVariantList() : p.sorts.back();
    m_chunk = firstChunk();
    if (m_rows.empty())
        return -1;
    return p.rows.empty() ? int(m_rows.size()) - 1 : k;
}

// A re-sort keeping its record reads, as one statement, the page from the
// record on (where its own values sort it) and, when the record is in it,
// the first page of the new order. Within the first page the record is shown
// among the rows from the first, as after opening; farther down the rows
// from it on are held and those before it come as navigation asks for them,
// as after a jump. Either way one statement, however long the list.
int Dataset::readAroundKept(const KeptRecord& kept, bool& tried) {
    const SqliteScatteredReads scattered;
    tried = false;
    if (m_pageOrder.empty() || m_calcValues || (m_filtered && !m_filterText.trimmed().isEmpty()))
        return -1;
    const bool pg = conn().dialect().kind() == DbKind::PostgreSQL;
    // The record's place in the new order, from the fields bound before:
    // times read back rounded cannot be continued from exactly.
    QVariantList sort;
    for (const PageSort& s : m_pageOrder) {
        const DatasetField* f = findField(s.column);
        const int at = f ? int(kept.names.indexOf(f->name())) : -1;
        if (at < 0 || f->kind() != FieldKind::Data ||
            (pg && !s.key && (f->dataType() == FieldType::DateTime || f->dataType() == FieldType::Time)))
            return -1;
        sort << toDb(conn().dialect(), *f, kept.values.value(at));
    }
    const int limit = firstChunk();
    QHash<QString, QVariant> params = m_openParams;
    params.insert(QStringLiteral("vlm_limit"), limit);
    params.insert(QStringLiteral("vlm_nth"), limit - 1);
    // The first page is read only when the record is in it: when the last
    // row of that page (its sort columns only, which the order's index
    // holds) does not sort before the record. Farther down only the page
    // from the record on is read.
    QStringList sortColumns;
    for (const PageSort& s : m_pageOrder)
        sortColumns << QStringLiteral("vlm_q.") + q(s.column);
    const QString near = QStringLiteral("NOT EXISTS (SELECT 1 FROM (\nSELECT ") +
                         sortColumns.join(QStringLiteral(", ")) + QStringLiteral(" FROM (\n") + m_openSql +
                         QStringLiteral("\n) vlm_q") + orderBySql(m_pageOrder) +
                         QStringLiteral("\nLIMIT 1 OFFSET :vlm_nth\n) vlm_q WHERE ") +
                         keysetCondition(reversedOrder(), sort, params, false) + QLatin1Char(')');
    // SQLite gives the rows of UNION ALL one part after the other, each in
    // its own order: sorting them again would copy every row through a
    // sorter. PostgreSQL may run the parts side by side, so its rows are put
    // in order; the record and the rows from it on are found either way.
    const QString sql = QStringLiteral("SELECT * FROM (\nSELECT * FROM (\n") +
                        rowsSql(QString(), m_pageOrder, true) + QStringLiteral("\n) vlm_t\nWHERE ") + near +
                        QStringLiteral("\nUNION ALL\nSELECT * FROM (\n") +
                        keysetRowsSql(m_pageOrder, sort, params, true) +
                        QStringLiteral("\n) vlm_k\n) vlm_q") + (pg ? orderBySql(m_pageOrder) : QString());
    tried = true;
    QSqlQuery& qy = fetchQuery(sql, params);
    if (m_needBind)
        bindFromQuery(qy);
    if (!jumpable()) {
        qy.finish();
        return -1;
    }
    std::vector<Row> rows;
    std::vector<QVariantList> sorts;
    readFetched(qy, sql, rows, sorts, false);
    std::vector<QVariantList> keys;
    keys.reserve(rows.size());
    for (const Row& r : rows)
        keys.push_back(keyValues(r.values));
    // The page from the record on starts with its last appearance; an
    // earlier one is its place in the first page.
    int first = -1, from = -1;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == kept.key) {
            if (first < 0)
                first = int(i);
            from = int(i);
        }
    if (from < 0)
        return -1;
    // That page starts at the record only when the server compares its
    // stored values equal to those bound: not so when it changed elsewhere
    // meanwhile, or (SQLite compares the stored text) a time was stored in
    // another spelling than the one bound.
    for (size_t i = 0; i < m_pageOrder.size(); ++i) {
        const QVariant& bound = sort.value(int(i));
        QVariant stored = sorts[size_t(from)].value(int(i));
        if (pg) {
            const DatasetField& f = fieldByName(m_pageOrder[i].column);
            stored = toDb(conn().dialect(), f, rows[size_t(from)].values.value(f.index()));
        }
        if (isNull(stored) != isNull(bound) || (!isNull(stored) && stored != bound))
            return -1;
    }
    // In the first page: the rows before it there are all the rows before
    // it. Else only the page from it on was read.
    const bool fromFirst = first < from;
    if (!fromFirst && from != 0)
        return -1;
    m_rows.clear();
    m_visible.clear();
    QVariantList lastSort;
    int fromRecord = 0; // rows held from the record on
    const auto hold = [&](size_t i) {
        calculate(rows[i], State::Browse);
        rows[i].id = m_nextRowId++;
        m_rows.push_back(std::move(rows[i]));
        lastSort = sorts[i];
    };
    if (fromFirst)
        for (int i = 0; i < first; ++i)
            hold(size_t(i));
    // Rows both pages hold come twice (next to each other when sorted).
    for (size_t i = size_t(from); i < rows.size(); ++i) {
        if (i > size_t(from) && keys[i] == keys[i - 1])
            continue;
        hold(i);
        ++fromRecord;
    }
    m_serverEnd = int(m_rows.size());
    m_loadedRows = m_serverEnd;
    m_written.clear();
    m_tail.clear();
    m_base = fromFirst ? 0 : -1;
    m_before = fromFirst ? QVariantList() : sorts[size_t(from)];
    m_backChunk = firstChunk();
    // The page from the record on came whole: there are rows after it.
    m_allFetched = fromRecord < limit;
    m_after = m_allFetched ? QVariantList() : lastSort;
    m_chunk = fromFirst ? std::min(2 * firstChunk(), kMaxChunk) : firstChunk();
    return fromFirst ? first : 0;
}

// Reads a page of the rows before those held and puts it in front.
bool Dataset::fetchBefore() {
    if (m_base == 0 || m_before.isEmpty() || m_calcValues || !isActive())
        return false;
    const std::vector<PageSort> back = reversedOrder();
    QHash<QString, QVariant> params = m_openParams;
    const int limit = m_backChunk;
    params.insert(QStringLiteral("vlm_limit"), limit);
    std::vector<Row> rows;
    std::vector<QVariantList> sorts;
    const int n = readPage(keysetRowsSql(back, m_before, params, false), params, rows, sorts, true);
    m_backChunk = std::min(m_backChunk * 2, kMaxChunk);
    const int k = int(rows.size());
    if (n < limit) {
        m_base = 0;
        m_before.clear();
        if (m_allFetched)
            m_written.clear();
    } else {
        // A full page, and the rows counted before it are all read now: the
        // server tells whether more came meanwhile when asked again.
        if (m_base > 0)
            m_base = m_base > k ? m_base - k : -1;
        m_before = sorts.back();
    }
    if (k == 0)
        return n > 0;
    if (!m_resetting)
        emit rowsAboutToBeInserted(0, k - 1);
    std::vector<Row> front;
    front.reserve(rows.size());
    for (size_t i = rows.size(); i-- > 0;) {
        rows[i].id = m_nextRowId++;
        front.push_back(std::move(rows[i]));
    }
    m_rows.insert(m_rows.begin(), std::make_move_iterator(front.begin()),
                  std::make_move_iterator(front.end()));
    m_serverEnd += k;
    m_loadedRows += k;
    const bool curMoved = m_cur >= 0;
    if (curMoved)
        m_cur += k;
    if (!m_resetting)
        emit rowsInserted();
    if (curMoved)
        emitCurrent();
    trimLoaded(curMoved ? m_cur : 0);
    return true;
}

// Reads the rows again from the first one, the cursor on it.
void Dataset::restartFromTop() {
    beginReset();
    resetCursorInReset();
    ensureVisible(0);
    m_cur = visCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_cur < 0;
    endReset();
    emitCurrent();
}

// The rows around the record now at a position (the last one when the list
// is shorter), as jumpTo; -1 when the list is empty.
int Dataset::jumpToPosition(int pos) {
    QVariantList sort;
    for (const bool fromEnd : {false, true}) {
        QHash<QString, QVariant> params = m_openParams;
        params.insert(QStringLiteral("vlm_limit"), 1);
        params.insert(QStringLiteral("vlm_offset"), fromEnd ? 0 : pos);
        const QString sql = rowsSql(QString(), fromEnd ? reversedOrder() : m_pageOrder, true) +
                            QStringLiteral(" OFFSET :vlm_offset");
        QSqlQuery qy(conn().database());
        qy.setForwardOnly(true);
        prepareAndBind(qy, sql, params);
        execOrThrow(qy, sql);
        if (qy.next()) {
            sort = sortValuesOf(qy);
            break;
        }
    }
    return sort.isEmpty() ? -1 : jumpTo(sort, {});
}

int Dataset::rowsBefore() const {
    if (m_base >= 0)
        return m_base;
    QHash<QString, QVariant> params = m_openParams;
    // Rows posted here are shown where they were, not where they sort now.
    QStringList notWritten;
    int w = 0;
    for (const QVariantList& key : m_written) {
        QStringList same;
        for (size_t j = 0; j < keyIdx().size(); ++j) {
            const DatasetField& f = field(keyIdx()[j]);
            const QString p = QStringLiteral("vlm_w%1_%2").arg(w).arg(j);
            same << QStringLiteral("vlm_q.") + q(m_boundColumns.value(f.m_column, f.name())) +
                        QStringLiteral(" = :") + p;
            params.insert(p, key.value(int(j)));
        }
        notWritten << QStringLiteral("NOT (") + same.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        ++w;
    }
    const QString sql =
        keysetCountSql(reversedOrder(), m_before, params, false, notWritten.join(QStringLiteral(" AND ")));
    QSqlQuery qy(conn().database());
    qy.setForwardOnly(true);
    prepareAndBind(qy, sql, params);
    execOrThrow(qy, sql);
    // None: the rows held are those from the first (fetchBefore reads nothing more).
    m_base = qy.next() ? qy.value(0).toInt() : 0;
    return m_base;
}
