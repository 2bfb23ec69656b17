#include "platform/dataset/Dataset.h"

#include "platform/VlmError.h"
#include "platform/dataset/DatasetFilter.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/dataset/DatasetInternal.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlTokens.h"
#include "platform/sql/Transaction.h"

#include <QPointer>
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
    // The details of a new record follow it once it is stored.
    if (m_state != State::Insert)
        DatasetInternal::postDetailsFirst(*this);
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
    followMaster();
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
    followMaster();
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

namespace {
// The post or delete under way on this thread: rows written by other
// datasets inside it (a handler's rows) are known, so that when it is rolled
// back they read their rows again instead of showing what was undone.
struct WriteScope {
    explicit WriteScope(Dataset* owner) : owner(owner), parent(t_current) { t_current = this; }
    ~WriteScope() { t_current = parent; }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

    // Committed (or released as a savepoint): the enclosing write answers for these rows now.
    void done() {
        if (!parent)
            return;
        parent->wrote.push_back(owner);
        for (const QPointer<Dataset>& d : wrote)
            parent->wrote.push_back(d);
    }

    Dataset* owner;
    WriteScope* parent;
    std::vector<QPointer<Dataset>> wrote;
    static thread_local WriteScope* t_current;
};
thread_local WriteScope* WriteScope::t_current = nullptr;
} // namespace

bool DatasetInternal::writing(const Dataset& dataset) {
    for (const WriteScope* s = WriteScope::t_current; s; s = s->parent)
        if (s->owner == &dataset)
            return true;
    return false;
}

Dataset::PendingWrite Dataset::pendingWrite() {
    PendingWrite p;
    p.state = m_state;
    p.pos = m_cur;
    p.id = bookmark();
    if (m_cur >= 0) {
        p.rowIndex = rowIndexOf(m_cur);
        ensureLoaded(p.rowIndex);
        p.row = m_rows[size_t(p.rowIndex)];
        p.inServer = p.rowIndex < m_serverEnd;
    }
    p.orig = m_orig;
    p.assigned = m_assigned;
    p.modified = m_modified;
    p.serverCount = m_serverCount;
    p.reads = m_reads;
    return p;
}

void Dataset::rollbackOthers(const std::vector<QPointer<Dataset>>& wrote) {
    std::vector<Dataset*> done;
    for (const QPointer<Dataset>& d : wrote) {
        if (!d || d == this || std::find(done.begin(), done.end(), d.data()) != done.end())
            continue;
        done.push_back(d.data());
        d->rereadAfterRollback();
    }
}

// Rows of this dataset that a rolled-back transaction wrote are read again;
// the current record stays where it was, by key.
void Dataset::rereadAfterRollback() {
    if (!isActive() || m_state == State::Edit || m_state == State::Insert)
        return;
    try {
        rereadKeepingCurrent();
    } catch (...) {
        // The error that caused the rollback is the one to report.
        if (m_resetting)
            endReset();
    }
}

// After a refused post or delete: the record as it was before the step, in
// the state it was in, the rows as shown before.
void Dataset::restore(PendingWrite& p, bool removed) {
    int pos = -1;
    if (p.reads == m_reads) {
        if (removed) {
            reinstateRow(p.pos, p.rowIndex, std::move(p.row), p.inServer);
            pos = p.pos;
        } else {
            for (int i = 0; p.id && i < visCount(); ++i)
                if (m_rows[size_t(rowIndexOf(i))].id == p.id) {
                    pos = i;
                    break;
                }
            if (pos >= 0)
                m_rows[size_t(rowIndexOf(pos))].values = p.row.values;
        }
    }
    if (pos < 0 && p.state != State::Inactive) {
        // The rows were read again inside the transaction: read them once more
        // and find the record by key, or put the new one back.
        beginReset();
        try {
            resetCursor();
        } catch (...) {
        }
        if (p.state == State::Insert) {
            pos = std::min(std::max(p.pos, 0), visCount());
            Row row = std::move(p.row);
            row.id = m_nextRowId++;
            const int ri = pos < visCount() ? rowIndexOf(pos) : int(m_rows.size());
            insertRowAt(pos, ri, std::move(row));
        } else {
            pos = findByKey(keyValues(p.state == State::Edit ? p.orig : p.row.values));
            if (pos >= 0 && p.state == State::Edit)
                m_rows[size_t(rowIndexOf(pos))].values = p.row.values;
            if (pos < 0) {
                p.state = State::Browse;
                pos = std::min(p.pos, visCount() - 1);
            }
        }
        endReset();
    }
    m_cur = pos;
    m_eof = m_bof = m_cur < 0;
    m_state = p.state;
    m_orig = p.orig;
    m_assigned = p.assigned;
    m_modified = p.modified;
    m_serverCount = p.serverCount;
    emitState();
    if (!m_disableCount && !m_resetting)
        emit rowChanged(-1);
    emitCurrent();
    notifyDetails();
}

void Dataset::reinstateRow(int vis, int rowIndex, Row&& row, bool inServer) {
    vis = std::clamp(vis, 0, visCount());
    rowIndex = std::clamp(rowIndex, 0, int(m_rows.size()));
    if (row.loaded)
        ++m_loadedRows;
    placeRow(vis, rowIndex, std::move(row), inServer);
}

// BeforePost, the write and AfterPost are one transaction (a savepoint inside
// the caller's): rows a handler writes and the record itself are kept together
// or not at all. Refused, the record stays in edit or insert with the values
// it had before BeforePostAsk. BeforePostAsk runs before the transaction
// begins, so that no lock is held while the user answers a question.
void Dataset::post() {
    checkActive();
    updateRecord();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    const bool inserting = m_state == State::Insert;
    PendingWrite before = pendingWrite();
    WriteScope scope(this);
    // A handler that ended the editing leaves nothing to post.
    const auto stillEditing = [this] {
        if (m_state != State::Edit && m_state != State::Insert)
            throw VlmError(QStringLiteral("Набор данных %1 не находится в режиме редактирования или вставки")
                               .arg(objectName()));
    };
    try {
        fire(BeforePostAsk);
        stillEditing();
        Transaction tx(conn().database());
        fire(BeforePost);
        stillEditing();
        const Row& row = m_rows[size_t(rowIndexOf(m_cur))];
        for (int i = 0; i < m_dataFieldCount; ++i) {
            const DatasetField& f = field(i);
            if (!f.required())
                continue;
            const QVariant& v = row.values[i];
            const bool empty = isNull(v) || (f.isText() && v.toString().isEmpty());
            if (empty)
                throw FieldValueError::required(f);
        }
        writeRecord();
        Row& r = m_rows[size_t(rowIndexOf(m_cur))];
        r.pinned = true;
        m_state = State::Browse;
        m_orig.clear();
        m_assigned.clear();
        m_modified = false;
        calculate(r, State::Browse);
        rememberKey(r.values);
        if (inserting && m_serverCount >= 0)
            ++m_serverCount;
        emitState();
        if (!m_disableCount && !m_resetting)
            emit rowChanged(m_cur);
        notifyDetails();
        fire(AfterPost);
        tx.commit();
    } catch (...) {
        // The transaction is rolled back by now.
        rollbackOthers(scope.wrote);
        restore(before, false);
        fire(OnPostError);
        throw;
    }
    scope.done();
}

void Dataset::postOrCancel() {
    try {
        post();
    } catch (...) {
        try {
            cancel();
        } catch (...) {
            // The refusal of the post is the one to report.
        }
        throw;
    }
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
    {
        // The details' changed records of a dropped new record (or of a key
        // put back) belong to no stored record: they go with it.
        struct Cancelling {
            bool& flag;
            const bool was;
            explicit Cancelling(bool& f) : flag(f), was(f) { flag = true; }
            ~Cancelling() { flag = was; }
        } cancelling(m_cancelling);
        notifyDetails();
    }
    fire(AfterCancel);
}

// BeforeDelete, the delete and AfterDelete are one transaction, as a post
// is. A row another workstation deleted meanwhile is reported, and nothing
// changes.
void Dataset::deleteRecord() {
    followMaster();
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw VlmError(QStringLiteral("Операция не применима к пустому набору данных"));
    checkCanModify();
    PendingWrite before = pendingWrite();
    WriteScope scope(this);
    bool removed = false;
    try {
        Transaction tx(conn().database());
        fire(BeforeDelete);
        fire(BeforeScroll);
        if (isEmpty())
            throw VlmError(QStringLiteral("Операция не применима к пустому набору данных"));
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
            QSqlQuery& qy = *runWrite(sql, params).query;
            const int affected = qy.numRowsAffected();
            qy.finish();
            if (affected == 0)
                throw VlmError(msgRowGone());
        }
        int pos = m_cur;
        m_state = State::Browse;
        m_orig.clear();
        m_assigned.clear();
        m_modified = false;
        removeRowAt(pos);
        removed = true;
        if (m_serverCount > 0)
            --m_serverCount;
        ensureVisible(pos);
        if (visCount() == 0 && m_base != 0) {
            // The last row held is gone: the rows before it come in.
            m_cur = -1;
            while (visCount() == 0 && fetchBefore()) {
            }
            pos = visCount();
        }
        m_cur = std::min(pos, visCount() - 1);
        m_eof = m_bof = m_cur < 0;
        emitState();
        emitCurrent();
        notifyDetails();
        fire(AfterDelete);
        tx.commit();
    } catch (...) {
        rollbackOthers(scope.wrote);
        restore(before, removed);
        throw;
    }
    scope.done();
    fire(AfterScroll);
}
