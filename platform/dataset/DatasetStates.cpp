#include "platform/dataset/Dataset.h"

#include "platform/VlmError.h"
#include "platform/dataset/DatasetFilter.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/dataset/DatasetInternal.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlTokens.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <sqlite3.h>

using namespace DatasetInternal;

// --- Changing rows -----------------------------------------------------------------

int Dataset::addUpdateRecordHook(std::function<void()> hook) {
    const int id = m_nextHookId++;
    m_updateHooks.emplace_back(id, std::move(hook));
    return id;
}

void Dataset::removeUpdateRecordHook(int id) {
    m_updateHooks.erase(std::remove_if(m_updateHooks.begin(), m_updateHooks.end(),
                                       [id](const auto& h) { return h.first == id; }),
                        m_updateHooks.end());
}

void Dataset::updateRecord() {
    const auto hooks = m_updateHooks;
    for (const auto& h : hooks)
        h.second();
}

void Dataset::checkBrowseMode() {
    checkActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::insert() {
    beginInsert(false);
}
void Dataset::append() {
    beginInsert(true);
}

void Dataset::beginInsert(bool append) {
    checkActive();
    checkBrowseMode();
    checkCanModify();
    fire(BeforeInsert);
    fire(BeforeScroll);
    m_beforeInsert = bookmark();
    Row row;
    row.id = m_nextRowId++;
    row.values.resize(fieldCount());
    int vis, ri;
    if (append || m_cur < 0) {
        if (!append)
            ensureVisible(0);
        vis = visCount();
        ri = int(m_rows.size());
        if (!append && m_allFetched)
            ri = m_serverEnd;
    } else {
        vis = m_cur;
        ri = rowIndexOf(m_cur);
    }
    insertRowAt(vis, ri, std::move(row));
    m_cur = vis;
    m_eof = m_bof = false;
    m_state = State::Insert;
    m_orig.clear();
    m_assigned.assign(size_t(fieldCount()), false);
    m_modified = false;
    try {
        // The link fields take the master's values, read-only or not.
        if (m_master && !m_paramLink) {
            const QVariantList mv = masterValues();
            Row& r = m_rows[size_t(rowIndexOf(m_cur))];
            for (int i = 0; i < m_detailFields.size(); ++i)
                if (DatasetField* f = findField(m_detailFields[i]); f && f->index() >= 0) {
                    r.values[f->index()] = f->normalize(mv.value(i));
                    m_assigned[size_t(f->index())] = true;
                }
        }
        m_inNewRecord = true;
        fire(OnNewRecord);
        m_inNewRecord = false;
    } catch (...) {
        m_inNewRecord = false;
        m_state = State::Browse;
        removeRowAt(vis);
        int back = -1;
        for (int i = 0; m_beforeInsert && i < visCount(); ++i)
            if (m_rows[size_t(rowIndexOf(i))].id == m_beforeInsert)
                back = i;
        m_cur = back >= 0 ? back : std::min(vis, visCount() - 1);
        m_eof = m_bof = m_cur < 0;
        emitState();
        emitCurrent();
        throw;
    }
    m_modified = false;
    calculate(m_rows[size_t(rowIndexOf(m_cur))], State::Insert);
    emitState();
    emitCurrent();
    notifyDetails();
    fire(AfterInsert);
    fire(AfterScroll);
}

void Dataset::edit() {
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (isEmpty()) {
        insert();
        return;
    }
    checkCanModify();
    fire(BeforeEdit);
    m_orig = valuesOf(rowIndexOf(m_cur));
    m_assigned.assign(size_t(fieldCount()), false);
    m_modified = false;
    m_state = State::Edit;
    emitState();
    fire(AfterEdit);
}

void Dataset::post() {
    checkActive();
    updateRecord();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    fire(BeforePost);
    const bool inserting = m_state == State::Insert;
    try {
        const Row& row = m_rows[size_t(rowIndexOf(m_cur))];
        for (int i = 0; i < m_dataFieldCount; ++i) {
            const DatasetField& f = field(i);
            if (!f.required())
                continue;
            const QVariant& v = row.values[i];
            const bool empty = isNull(v) || (f.isText() && v.toString().isEmpty());
            if (empty)
                throw VlmError(QStringLiteral("Поле '%1' должно иметь значение").arg(f.displayLabel()));
        }
        writeRecord();
    } catch (...) {
        fire(OnPostError);
        throw;
    }
    Row& r = m_rows[size_t(rowIndexOf(m_cur))];
    r.pinned = true;
    m_state = State::Browse;
    m_orig.clear();
    m_assigned.clear();
    m_modified = false;
    calculate(r, State::Browse);
    if (!m_allFetched) {
        if (!inserting)
            m_overlap = std::min(m_overlap + 1, kMaxOverlap);
        if (m_dedupe)
            m_seen.insert(keyText(r.values), 0);
        else
            enableDedupe();
    }
    if (inserting && m_serverCount >= 0)
        ++m_serverCount;
    emitState();
    if (!m_disableCount && !m_resetting)
        emit rowChanged(m_cur);
    notifyDetails();
    fire(AfterPost);
}

void Dataset::cancel() {
    checkActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    fire(BeforeCancel);
    if (m_state == State::Insert) {
        const int pos = m_cur;
        m_state = State::Browse;
        removeRowAt(pos);
        int back = -1;
        for (int i = 0; m_beforeInsert && i < visCount(); ++i)
            if (m_rows[size_t(rowIndexOf(i))].id == m_beforeInsert) {
                back = i;
                break;
            }
        m_cur = back >= 0 ? back : std::min(pos, visCount() - 1);
        m_eof = m_bof = m_cur < 0;
    } else {
        Row& r = m_rows[size_t(rowIndexOf(m_cur))];
        r.values = m_orig;
        m_state = State::Browse;
        if (!m_disableCount)
            emit rowChanged(m_cur);
    }
    m_orig.clear();
    m_assigned.clear();
    m_modified = false;
    emitState();
    emitCurrent();
    notifyDetails();
    fire(AfterCancel);
}

void Dataset::deleteRecord() {
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw VlmError(QStringLiteral("Операция не применима к пустому набору данных"));
    checkCanModify();
    fire(BeforeDelete);
    fire(BeforeScroll);
    ensureLoaded(rowIndexOf(m_cur));
    Row& r = m_rows[size_t(rowIndexOf(m_cur))];
    const QVariantList key = keyValues(m_state == State::Edit ? m_orig : r.values);
    DbConnection& c = conn();
    QStringList where;
    QHash<QString, QVariant> params;
    for (size_t j = 0; j < keyIdx().size(); ++j) {
        const DatasetField& f = field(keyIdx()[j]);
        const QString p = QStringLiteral("vlm_k%1").arg(j);
        where << q(f.name()) + QStringLiteral(" = :") + p;
        params.insert(p, toDb(c.dialect(), f, key.value(int(j))));
    }
    const QString sql = QStringLiteral("DELETE FROM ") + q(updateTable()) + QStringLiteral(" WHERE ") +
                        where.join(QStringLiteral(" AND "));
    {
        QSqlQuery qy(c.database());
        prepareAndBind(qy, sql, params);
        execOrThrow(qy, sql);
    }
    const bool fromServer = r.fromServer;
    const int pos = m_cur;
    m_state = State::Browse;
    m_orig.clear();
    m_assigned.clear();
    m_modified = false;
    removeRowAt(pos);
    if (fromServer && m_paged && m_serverOffset > 0)
        --m_serverOffset;
    if (m_serverCount > 0)
        --m_serverCount;
    ensureVisible(pos);
    m_cur = std::min(pos, visCount() - 1);
    m_eof = m_bof = m_cur < 0;
    emitState();
    emitCurrent();
    notifyDetails();
    fire(AfterDelete);
    fire(AfterScroll);
}
