/*
 * Serves a lookup list from one of two states: a single key with its text, or a window of rows
 * held by a private reader dataset. showKey answers from whatever is held and otherwise reads the
 * one key from its table, turning to openAround when the statement does not let the table stand
 * for the list. openAround sets the reader up through prepareReader, reusing it while the source
 * is unchanged, and moves it to the key. The reader's row signals become this model's signals only
 * while m_open is set and m_quiet is not, because openAround and invalidate announce one reset of
 * their own around all the reader does.
 */
#include "platform/dataset/DatasetLookupList.h"

#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/SqlTokens.h"

namespace {
bool noKey(const QVariant& key) {
    return key.isNull() || !key.isValid();
}

// Keys are compared as text, so a number 15 from the reader matches a string "15" from an editor.
// Two missing keys count as the same, which lets showKey remember that it has already answered for
// no key.
bool sameKey(const QVariant& a, const QVariant& b) {
    if (noKey(a) || noKey(b))
        return noKey(a) && noKey(b);
    return a.toString() == b.toString();
}

// A statement over one table that keeps every row of it: its rows can be
// read by key from the table itself.
bool wholeTable(const QString& sql) {
    // Only words outside parentheses count: a WHERE inside a subquery of the select list limits
    // that subquery, not the rows of the outer statement, while a WHERE at depth 0 makes the
    // answer false.
    int depth = 0;
    for (const SqlToken& t : SqlTokens::significant(SqlTokens::tokenize(sql))) {
        if (t.isPunct('('))
            ++depth;
        else if (t.isPunct(')'))
            --depth;
        else if (depth == 0 && (t.isWord("WHERE") || t.isWord("HAVING") || t.isWord("TOP") ||
                                t.isWord("LIMIT") || t.isWord("DISTINCT")))
            return false;
    }
    return true;
}
} // namespace

DatasetLookupList::DatasetLookupList(Dataset* listDataset, const QString& keyField, const QString& listField,
                                     QObject* parent)
    : QAbstractListModel(parent), m_list(listDataset), m_keyField(keyField), m_listField(listField),
      m_rows(std::make_unique<Dataset>()) {
    Dataset* r = m_rows.get();
    r->setReadOnly(true);
    // Each begin and its end test the same two flags, so the flags must not change between the two
    // signals, or the model would be left with an unpaired begin or end.
    connect(r, &Dataset::rowsAboutToBeInserted, this, [this](int first, int last) {
        if (m_open && !m_quiet)
            beginInsertRows(QModelIndex(), first, last);
    });
    connect(r, &Dataset::rowsInserted, this, [this]() {
        if (m_open && !m_quiet)
            endInsertRows();
    });
    connect(r, &Dataset::rowsAboutToBeRemoved, this, [this](int first, int last) {
        if (m_open && !m_quiet)
            beginRemoveRows(QModelIndex(), first, last);
    });
    connect(r, &Dataset::rowsRemoved, this, [this]() {
        if (m_open && !m_quiet)
            endRemoveRows();
    });
    connect(r, &Dataset::aboutToReset, this, [this]() {
        if (m_open && !m_quiet)
            beginResetModel();
    });
    connect(r, &Dataset::resetDone, this, [this]() {
        if (m_open && !m_quiet)
            endResetModel();
    });
    // A negative row means any row may have changed, so the whole range is announced. The empty
    // list returns early because there is no last index to name.
    connect(r, &Dataset::rowChanged, this, [this](int row) {
        if (!m_open || m_quiet || rowCount() == 0)
            return;
        if (row < 0)
            emit dataChanged(index(0), index(rowCount() - 1));
        else if (row < rowCount())
            emit dataChanged(index(row), index(row));
    });
}

DatasetLookupList::~DatasetLookupList() {
    // The reader closes as it goes: this list is no longer told.
    m_rows->disconnect(this);
}

// Leaves the reader open on the current source with m_keyIdx and m_textIdx valid, or throws.
void DatasetLookupList::prepareReader() {
    if (!m_list)
        throw VlmError(QStringLiteral("Список не задан"));
    QStringList source{m_list->tableName(), m_list->sql(), m_list->indexFieldNames()};
    const QStringList params = m_list->paramNames();
    for (const QString& p : params)
        source << p << m_list->param(p).toString();
    // The parts are joined with a control character so that neighbouring values cannot run
    // together: "ab" and "c" give a different text from "a" and "bc".
    const QString text = source.join(QChar(0x1F));
    // The text alone is not enough: it is kept when a later open fails, so the reader must also be
    // active to be reused.
    if (m_rows->isActive() && text == m_readerSource)
        return;
    Dataset& r = *m_rows;
    r.close();
    r.setConnection(m_list->connection());
    if (!m_list->tableName().isEmpty())
        r.setTableName(m_list->tableName());
    else
        r.setSql(m_list->sql());
    for (const QString& p : params)
        r.setParam(p, m_list->param(p));
    r.setIndexFieldNames(m_list->indexFieldNames());
    r.setKeyFields(m_keyField);
    r.open();
    const DatasetField* key = r.findField(m_keyField);
    const DatasetField* list = r.findField(m_listField);
    if (!key || !list) {
        r.close();
        throw VlmError(QStringLiteral("Поле '%1' не найдено").arg(key ? m_listField : m_keyField));
    }
    m_keyIdx = key->index();
    m_textIdx = list->index();
    // Recorded last, once the reader is open and both fields were found; a source that failed is
    // not taken for a ready one.
    m_readerSource = text;
}

// The reader's field formats the value if the reader is open. A key read alone may come before
// that, so the list dataset's own field is next, and plain text is the last resort.
QString DatasetLookupList::listText(const QVariant& value) const {
    const DatasetField* f = m_rows->isActive() ? m_rows->findField(m_listField) : nullptr;
    if (!f && m_list && m_list->isActive())
        f = m_list->findField(m_listField);
    return f ? f->displayTextOf(value) : value.toString();
}

// Expects m_list to be set, which showKey checks first. found tells a key with an empty text from
// a key that has no row, since both return an empty string.
QString DatasetLookupList::readText(const QVariant& key, bool& found) const {
    found = false;
    QString table = m_list->tableName().isEmpty() ? m_list->updateTable() : m_list->tableName();
    table = table.section(QLatin1Char('.'), -1); // "dbo.Lease": the owner goes
    DbConnection& conn = DbConnection::required(m_list->connection());
    const QVariantList row = SqlRun::firstRow(
        conn, QStringLiteral("SELECT {%1} FROM {%2} WHERE {%3} = ?").arg(m_listField, table, m_keyField),
        {key}, SqlText::Braced);
    if (row.isEmpty())
        return QString();
    found = true;
    return listText(row.first());
}

// An open list that does not hold the key is left for the lone row, so the row count may drop to 1
// or 0. With no key an open list stays open and the answer is -1.
int DatasetLookupList::showKey(const QVariant& key) {
    if (m_open) {
        const int r = rowOfKey(key);
        // A remembered miss is an answer too: asking again for a key that was not found returns -1
        // without another read.
        if (r >= 0 || noKey(key))
            return r;
    } else if (m_loneRead && sameKey(key, m_loneKey)) {
        return m_loneFound ? 0 : -1;
    }
    if (!m_list)
        return -1;
    // A statement that leaves rows of its table out, or joins tables: the
    // key is looked for among the list's own rows.
    const bool byTable =
        !m_list->tableName().isEmpty() || (!m_list->updateTable().isEmpty() && wholeTable(m_list->sql()) &&
                                           m_list->paramNames().isEmpty() && !m_list->master());
    if (!noKey(key) && !byTable)
        return openAround(key);
    beginResetModel();
    // The reader itself is not closed here, only hidden; a later openAround can take it up again
    // if its source is the same.
    m_open = false;
    m_loneRead = true;
    m_loneKey = key;
    m_loneFound = false;
    m_loneText.clear();
    try {
        if (!noKey(key))
            m_loneText = readText(key, m_loneFound);
    } catch (...) {
        // Forgetting the attempt makes the next call for this key read again instead of reporting
        // it as missing. The reset is ended before the error goes on, so views are not left
        // waiting.
        m_loneRead = false;
        endResetModel();
        throw;
    }
    endResetModel();
    return m_loneFound ? 0 : -1;
}

int DatasetLookupList::openAround(const QVariant& key) {
    beginResetModel();
    // Opening and locating make the reader emit its own resets and insertions, which would nest
    // inside the reset begun above.
    m_quiet = true;
    m_loneRead = false;
    int row = -1;
    try {
        prepareReader();
        m_open = true;
        if (!noKey(key) && m_rows->locate(m_keyField, key))
            row = m_rows->currentRow();
    } catch (...) {
        // After a failure neither state holds: m_loneRead was cleared earlier, so the list shows
        // no rows until the next successful read.
        m_open = false;
        m_quiet = false;
        endResetModel();
        throw;
    }
    m_quiet = false;
    endResetModel();
    return row;
}

// Clearing m_readerSource and m_loneRead drops both memories, so neither prepareReader nor showKey
// can answer from rows read before the change.
void DatasetLookupList::invalidate() {
    beginResetModel();
    m_quiet = true;
    m_rows->close();
    m_readerSource.clear();
    m_open = false;
    m_loneRead = false;
    m_quiet = false;
    endResetModel();
}

// Searches only the rows held, so -1 from an open list means the key is outside the window, not
// that the list lacks it.
int DatasetLookupList::rowOfKey(const QVariant& key) const {
    if (noKey(key))
        return -1;
    if (!m_open)
        return m_loneRead && m_loneFound && sameKey(key, m_loneKey) ? 0 : -1;
    const int n = m_rows->bufferedCount();
    for (int i = 0; i < n; ++i)
        if (sameKey(m_rows->rowValue(i, m_keyIdx), key))
            return i;
    return -1;
}

bool DatasetLookupList::listRowHasKey(int listRow, const QVariant& key, bool heldBefore) const {
    if (noKey(key) || !m_list || !m_list->isActive() || listRow < 0)
        return false;
    const DatasetField* f = m_list->findField(m_keyField);
    if (!f)
        return false;
    if (sameKey(m_list->rowValue(listRow, f->index()), key))
        return true;
    // While the row is being edited its old value still counts if asked for: with the key changed
    // from 5 to 7, both 7 and, with heldBefore, 5 match.
    return heldBefore && m_list->state() == Dataset::State::Edit && listRow == m_list->currentRow() &&
           sameKey(f->OldValue(), key);
}

QVariant DatasetLookupList::keyAt(int row) const {
    if (row < 0 || row >= rowCount())
        return QVariant();
    return m_open ? m_rows->rowValue(row, m_keyIdx) : m_loneKey;
}

QString DatasetLookupList::textAt(int row) const {
    if (row < 0 || row >= rowCount())
        return QString();
    return m_open ? listText(m_rows->rowValue(row, m_textIdx)) : m_loneText;
}

bool DatasetLookupList::canFetchBefore() const {
    return m_open && !m_rows->holdsFromFirst() && m_rows->canFetchMore();
}

// Returns how far the earlier rows have moved down: 100 rows held before and 150 after give 50, so
// old row 3 is now row 53. An error goes on to the caller, unlike in fetchMore.
int DatasetLookupList::fetchBefore() {
    if (!canFetchBefore())
        return 0;
    const int before = m_rows->bufferedCount();
    m_rows->fetchMore();
    return m_rows->bufferedCount() - before;
}

int DatasetLookupList::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // The window's size, not the list's: it grows as pages are fetched.
    if (m_open)
        return m_rows->bufferedCount();
    return m_loneRead && m_loneFound ? 1 : 0;
}

QVariant DatasetLookupList::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return textAt(index.row());
    case Qt::UserRole:
        return keyAt(index.row());
    default:
        return QVariant();
    }
}

bool DatasetLookupList::canFetchMore(const QModelIndex& parent) const {
    // m_quiet keeps a view from starting a read while openAround or invalidate is still changing
    // the reader.
    return !parent.isValid() && m_open && !m_quiet && m_rows->canFetchAfter();
}

void DatasetLookupList::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    try {
        // The rows reach the view through the reader's insertion signals. A view calls this from
        // its own code and takes no exception, so the message is kept for takeError.
        m_rows->fetchAfter();
    } catch (const VlmError& e) {
        m_error = e.message();
    }
}

QString DatasetLookupList::takeError() {
    QString e = m_error;
    m_error.clear();
    return e;
}
