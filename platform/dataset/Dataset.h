#pragma once
#include "platform/dataset/DatasetField.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class DbConnection;
class DatasetFilter;
class QSqlQuery;
class QSqlRecord;
class QTimer;
struct CatalogColumn;

// A cursor over the rows of one table or one query, in the manner the data
// modules and windows expect: a current record; the states browse, edit and
// insert; first/next/prior/last with eof and bof; insert/append/edit/post/
// cancel/delete, where moving to another record posts a changed record
// first; locate and lookup; client-side filters; master-detail links;
// calculated and lookup fields; and the events of each step.
//
// Rows are read in pages: opening reads the first page only and the rest
// comes as navigation reaches it, so a list of hundreds of thousands of
// parcels opens as fast as a short one. Values always travel as bound
// parameters. Posting writes INSERT, UPDATE or DELETE by the key of the
// table (its primary key or the fields named by setKeyFields); a key the
// database assigns is read back after an insert.
//
// Errors (SQL, a required field left empty, a value that is not a number)
// are thrown as VlmError; the dataset keeps its state, so a refused post
// leaves the record in edit for the user to correct. A detail's changed
// record is posted before its master steps on; refused, neither moves (see
// checkBrowseMode), and where the master changes otherwise, it is dropped.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert, CalcFields };
    enum LocateOption { LoCaseInsensitive = 1, LoPartialKey = 2 };
    using LocateOptions = int;
    enum FilterOption { FoCaseInsensitive = 1, FoNoPartialCompare = 2 };
    using FilterOptions = int;
    // Identifies a row for as long as the dataset holds it; 0 is no row.
    using Bookmark = quint64;
    using Event = std::function<void(Dataset&)>;

    explicit Dataset(QObject* parent = nullptr, DbConnection* connection = nullptr);
    ~Dataset() override;

    // The name a field takes for a result column (table: the update table,
    // empty for joins). PostgreSQL answers in lower case; the data layer
    // installs the register's spelling here, so field names read the same on
    // both back ends. Unset: the column's name as the server gives it.
    using ColumnNameRestorer = std::function<QString(const QString& table, const QString& column)>;
    static void setColumnNameRestorer(ColumnNameRestorer restorer);

    // --- Where the rows come from (set while closed) ---
    // Null: DbConnection::main() at opening.
    void setConnection(DbConnection* connection) { m_connection = connection; }
    DbConnection* connection() const;
    // A table: all its rows (of the master's current row when linked), in
    // the order of setIndexFieldNames or else of the primary key. Setting it
    // (or the query text) closes the dataset.
    void setTableName(const QString& table);
    const QString& tableName() const { return m_tableName; }
    // "ID_Object;DateFirst"; a query is sorted around its own text.
    void setIndexFieldNames(const QString& fields);
    const QString& indexFieldNames() const { return m_indexFieldNames; }
    // A query: its text in the SQL Server dialect (the dialect adapts it)
    // with parameters written ":Name".
    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    QStringList paramNames() const { return m_paramNames; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    // The table that posts of a query's rows go to; found from a query over
    // one table when not given.
    void setUpdateTable(const QString& table);
    QString updateTable() const;
    // Key fields for posting and re-reading rows; the table's primary key when not given.
    void setKeyFields(const QString& fields);
    QStringList keyFields() const;
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }
    // Rows held with all their values; rows farther from the cursor keep only
    // their key and are read again when needed. 0: by the number of fields.
    void setMaxLoadedRows(int rows) { m_maxLoadedRows = rows; }
    // How many rows a grid showing this dataset shows (0: it shows none any
    // more). While any grid shows it, the first page read after an open, a
    // re-sort or a jump is about two screens of the tallest of them rather
    // than the page read for a list no one looks at; the grid asks for more
    // as it scrolls.
    void setShownRows(const QObject* viewer, int rows);
    // A table (or query) that shows the rows whose detailFields equal the
    // master's masterFields ("ID_Object" / "ID_Object"); it is re-read whenever the
    // master moves to another record, and a new row takes the master's
    // values. Null master: no link.
    void setMaster(Dataset* master, const QString& masterFields, const QString& detailFields);
    // A query whose parameters are filled from the master's fields of the
    // same names; re-run whenever those values change.
    void setMasterSource(Dataset* master);
    // The datasets that follow this one as their master.
    const std::vector<Dataset*>& details() const { return m_details; }
    Dataset* master() const { return m_master; }
    // With later set, a move of this dataset to another record (a step, a
    // locate, a click in its grid) does not re-read its details at once:
    // each detail follows when it is first read after the move (any read of
    // its fields, rows or position) or when the events run next, whichever
    // comes first, so a run of steps re-reads each detail once, for the record
    // the run ends on. Grids and edits showing a detail keep its rows until
    // it follows. A detail holding a record in edit or insert follows at
    // once, as do all details on opening, closing and re-reading.
    void setDetailsFollowLater(bool later);
    bool detailsFollowLater() const { return m_detailsLater; }
    // Brings the details still waiting for this dataset's moves (and theirs)
    // onto its current record now.
    void settleDetails();
    // A detail not yet brought onto its master's current record.
    bool waitsForMaster() const { return m_waitingForMaster; }
    // With on set, this open detail, in browse, does not follow its master's
    // moves and re-readings (nor do its details) until it is read (any read
    // of its fields, rows or position) or set to follow again, whatever
    // settles its master: what a window sets on the details only its hidden
    // pages show. Grids and edits showing it keep its rows meanwhile.
    // Set off, it is brought onto its master's current record at once.
    void setFollowsWhenRead(bool on);
    bool followsWhenRead() const { return m_whenRead; }

    // --- Fields ---
    // Declares a field of the result before opening, so that its settings
    // (label, format, required) hold across openings. Opening fails when a
    // declared field is not among the result's columns.
    DatasetField& addField(const QString& name);
    DatasetField& addCalculatedField(const QString& name, FieldType type, int size = 0);
    DatasetField& addLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                                 Dataset* lookupDataset, const QString& lookupKeyFields,
                                 const QString& lookupResultField);
    // Throws VlmError ("Поле '...' не найдено") for an unknown name; names
    // compare without regard to case.
    DatasetField& fieldByName(const QString& name) const;
    DatasetField* findField(const QString& name) const;
    int fieldCount() const { return int(m_fields.size()); }
    DatasetField& field(int index) const { return *m_fields.at(size_t(index)); }
    QList<DatasetField*> fields() const;

    // Runs the query's text as a statement that returns no rows (INSERT,
    // UPDATE, DELETE, CREATE ...) with its parameters; the rows it changed
    // (-1 when the server does not tell). Throws VlmError with the server's
    // message and the statement.
    int execSql();

    // --- Opening ---
    void open();
    void close();
    void setActive(bool active) { active ? open() : close(); }
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    // Inside OnCalcFields: the state of the row being calculated (Insert for
    // the new row, Edit for the row being edited, Browse for the others).
    State calcRowState() const;
    // Reads the rows again and stays on the same record (by key).
    void refresh();

    // --- Navigation ---
    void first();
    void last();
    void next() { moveBy(1); }
    void prior() { moveBy(-1); }
    int moveBy(int distance);
    bool eof() const {
        followMaster();
        return m_eof;
    }
    bool bof() const {
        followMaster();
        return m_bof;
    }
    bool isEmpty() const;
    // Rows passing the filter (a count from the server while not all are read).
    int recordCount();
    // 1-based position of the current record; 0 when there is none.
    int recNo() const {
        followMaster();
        return m_cur >= 0 ? rowsBefore() + m_cur + 1 : 0;
    }
    void setRecNo(int recNo);
    // Moves to the first record whose fields ("A;B") hold the values (one
    // value, or a QVariantList for several fields). Texts compare without
    // regard to case with LoCaseInsensitive (Cyrillic included) and by their
    // beginning with LoPartialKey. Returns false and stays put when none.
    bool locate(const QString& fields, const QVariant& values, LocateOptions options = 0);
    // Moves to the nearest record after (forward) or before the current one
    // that matches as locate does. A paged list asks the server once, in its
    // order, and holds the rows around the record found, so a far record
    // costs no more than the next one; otherwise the rows are walked. Returns
    // false and stays put when none.
    bool locateNext(const QString& fields, const QVariant& values, bool forward, LocateOptions options = 0);
    // Puts the rows in the order of setIndexFieldNames(indexFields), closing
    // and opening the dataset (an inactive one opens), and stays on the record
    // that was current. A record beyond the first page is found by its own
    // sort values and the rows are read from it on, those before it as
    // navigation asks for them: a far record costs no more reading than a
    // near one, however long the list.
    void reorder(const QString& indexFields);
    // The value of resultFields (a QVariantList for "A;B") in the first
    // record matching as locate does (exact, case-sensitive), without moving;
    // null when none.
    QVariant lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark) const;
    // Throws VlmError when the row is gone.
    void gotoBookmark(Bookmark bookmark);

    // --- Changing rows ---
    void insert();
    void append();
    void edit();
    void post();
    // Posts a record a command made and posts in one step, with nobody left
    // to correct it: refused, the record is dropped (a new one goes, an
    // edited one gets its stored values back) and the error goes on, so no
    // refused record stays behind to be posted, and refused, again at the
    // next step of its master.
    void postOrCancel();
    void cancel();
    void deleteRecord();
    // Posts a changed record (cancels an untouched one), the details' first.
    void checkBrowseMode();
    bool modified() const { return m_modified; }
    bool canModify() const;

    // --- Filter: the expression syntax of DatasetFilter ---
    void setFilter(const QString& filter);
    const QString& filter() const { return m_filterText; }
    void setFiltered(bool filtered);
    bool filtered() const { return m_filtered; }
    void setFilterOptions(FilterOptions options);
    FilterOptions filterOptions() const { return m_filterOptions; }

    // Grids and edits stop following the current record until the matching
    // enableControls. Detail datasets keep following their master.
    void disableControls() { ++m_disableCount; }
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // Bound edits write their pending text into the fields before a post
    // (and before leaving a changed record); a hook may throw VlmError to
    // refuse the post.
    int addUpdateRecordHook(std::function<void()> hook);
    void removeUpdateRecordHook(int id);

    // --- For grids: rows by position without moving the cursor ---
    // A jump to a far record (locate, a refresh) holds the rows around it
    // only: positions below count from the first row held, which is record
    // rowsBefore() + 1.
    // Counted by the server when first asked.
    int rowsBefore() const;
    bool holdsFromFirst() const {
        followMaster();
        return m_base == 0;
    }
    // Rows held (passing the filter), the new row included.
    int bufferedCount() const;
    // Rows not held yet, before or after those held; fetchMore reads a page
    // of them (those before first), so that reading until canFetchMore is
    // false holds every row.
    bool canFetchMore() const {
        followMaster();
        return isActive() && (!m_allFetched || m_base != 0);
    }
    void fetchMore();
    // Only the rows after those held, as a grid scrolled down asks for them.
    bool canFetchAfter() const {
        followMaster();
        return isActive() && !m_allFetched;
    }
    void fetchAfter();
    int currentRow() const {
        followMaster();
        return m_cur;
    }
    // Keeps the values of the held row at a position while the list is read
    // far from it, as a walk that picks rows first and visits them later
    // needs; false, and nothing kept, once half the rows the dataset holds
    // at most are kept. releaseKept (and closing) lets them go.
    bool keepLoaded(int row);
    void releaseKept();
    // The values of the named fields of every row the dataset shows now (its
    // filter applied), in its order, read by one statement however the rows
    // are otherwise paged. A command that acts on every row of a list reads
    // these first and then visits by key: a row another workstation changes
    // so that it sorts elsewhere while the command works is neither missed
    // nor met twice. Rows added here and not posted are not among them.
    std::vector<QVariantList> rowsInOrder(const QStringList& fieldNames);
    // Makes the row at a position current, as a click in a grid does.
    void moveTo(int row);
    QVariant rowValue(int row, int fieldIndex);

    // --- Events (assign a handler; an exception from a Before event stops the step) ---
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforeEdit, AfterEdit;
    // Before a post's transaction begins, nothing locked yet: the place for
    // a question to the user. An exception refuses the post as one from
    // BeforePost does.
    Event BeforePostAsk;
    Event BeforePost, AfterPost;
    // A post that failed or was refused once it began: by BeforePostAsk (a
    // question the user declined), BeforePost, a required field, the
    // server; the record is as it was before BeforePostAsk, and the
    // exception goes on to the caller afterwards.
    Event OnPostError;
    Event BeforeCancel, AfterCancel;
    Event BeforeDelete, AfterDelete;
    Event BeforeScroll, AfterScroll;
    Event BeforeRefresh, AfterRefresh;
    Event OnCalcFields;

signals:
    // For item models; rows are positions among the rows passing the filter.
    void aboutToReset();
    void resetDone();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted();
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved();
    // A row's values changed; -1: any row may have.
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged();

private:
    friend class DatasetField;
    // A model shows the rows as its last reset announced them: it reads
    // them without bringing a waiting detail onto its master's record.
    friend class DatasetModel;
    struct Row {
        quint64 id = 0;
        QVector<QVariant> values; // data fields, then calculated and lookup fields
        QVariant key;             // kept while the values are let go
        bool fromServer = false;
        bool loaded = true;
        bool pinned = false; // written by us: may no longer match the query, so kept
        bool kept = false;   // asked to stay loaded (keepLoaded)
    };

    void fire(const Event& e) {
        if (e)
            e(*this);
    }
    void declare(DatasetField* f);
    void updateRecord();
    void checkActive() const;
    void checkCanModify() const;
    DbConnection& conn() const;
    QString q(const QString& name) const;

    // Field values of the current record (or the record being calculated).
    QVariant fieldValue(int index) const;
    void setFieldValue(int index, const QVariant& value);
    QVariant originalValue(int index) const;

    // Cursor reading. A sort column of keyed pages, as the result names it.
    struct PageSort {
        QString column;
        bool desc = false;
        bool nullsLast = false; // where the server puts NULLs in this direction
        bool nullable = true;
        bool key = false;       // a column of the key
        bool imprecise = false; // read back rounded (times on PostgreSQL, to the millisecond)
        bool rowid = false;     // the row number of the one table read (an identity column on SQLite)
        bool computed = false;  // a value the query of one table computes, not one of its columns
    };
    // Whether a row read before may come again in the next page: its sort
    // values as the last row's, or, from the first rounded one on, close to it.
    bool mayComeAgain(const QVariantList& values, const QVariantList& last) const;
    // Decides how the rows are read: in pages by key (m_pageOrder) or in one pass.
    void planReading();
    QString onePassSql() const;
    QStringList resultColumns(const QString& sql);
    QString pageSql(bool after, QHash<QString, QVariant>& params) const;
    // The rows of the list (only the columns named in select, when given:
    // "vlm_q."-qualified) in an order, with a condition and a page's limit.
    QString rowsSql(const QString& where, const std::vector<PageSort>& order, bool limit,
                    const QStringList& select = {}) const;
    std::vector<PageSort> reversedOrder() const;
    // "vlm_q.<first> >= :vlm_a0 AND " before a row value of the order where
    // the row value alone would not let the server seek an index on the
    // first column; else nothing.
    QString computedBound(const std::vector<PageSort>& order) const;
    QString keysetCondition(const std::vector<PageSort>& order, const QVariantList& values,
                            QHash<QString, QVariant>& params, bool inclusive) const;
    // The rows after values in an order as parts that do not overlap, each
    // one a range an index on the order's columns serves: NULLs sorted after
    // the values are parts of their own. One part where one condition is as good.
    // inSequence (when given) tells whether the parts follow one another in
    // the order, so that reading them one after another reads the rows in order.
    QStringList keysetParts(const std::vector<PageSort>& order, const QVariantList& values,
                            QHash<QString, QVariant>& params, bool inclusive,
                            bool* inSequence = nullptr) const;
    // Up to :vlm_limit rows after values in an order, read part by part;
    // extra: a further condition of the rows.
    QString keysetRowsSql(const std::vector<PageSort>& order, const QVariantList& values,
                          QHash<QString, QVariant>& params, bool inclusive, const QString& extra = {}) const;
    // The count of those rows, as a sum of the parts' counts.
    QString keysetCountSql(const std::vector<PageSort>& order, const QVariantList& values,
                           QHash<QString, QVariant>& params, bool inclusive, const QString& extra = {}) const;
    QString orderBySql(const std::vector<PageSort>& order) const;
    QSqlQuery& fetchQuery(const QString& sql, const QHash<QString, QVariant>& params);
    QHash<QString, QVariant> baseParams() const;
    void prepareAndBind(QSqlQuery& query, const QString& sql, const QHash<QString, QVariant>& params) const;
    void execOrThrow(QSqlQuery& query, const QString& sql) const;
    void resetCursor();
    // resetCursor without reading: the statement and its order planned, nothing held.
    void prepareCursor();
    void resetCursorInReset();
    // The record a re-sort keeps: its values as the fields then named them.
    struct KeptRecord {
        QStringList names;
        QVector<QVariant> values;
        QVariantList key;
    };
    enum class OpenedAt { NotTried, Missed, Placed };
    // Opens on the first record, or with kept on that record when the rows
    // can be read around it in one statement (Placed).
    OpenedAt openRows(const KeptRecord* kept);
    // The page from the kept record on, with the first page when the record
    // is in it, as one statement that also binds the fields; the record's
    // position among the rows then
    // held, -1 when it is not there (nothing held then). Runs inside a reset
    // of the rows, after prepareCursor.
    int readAroundKept(const KeptRecord& kept, bool& tried);
    bool fetchChunk();
    void bindFromQuery(const QSqlQuery& query);
    // Jumps: a record found by the server (or by reading through the rows)
    // is shown with the rows around it, its position counted by the server.
    bool jumpable() const;
    QVariantList sortValuesOf(const QSqlQuery& query) const;
    // With rare, SQLite is told that few rows match each term, whatever its
    // statistics say (see locateNext).
    bool serverCondition(const std::vector<int>& fieldIdx, const QVariantList& values, LocateOptions options,
                         QString& cond, QHash<QString, QVariant>& params, bool rare = false) const;
    bool firstMatch(const std::vector<int>& fieldIdx, const QVariantList& values, LocateOptions options,
                    Row& row, QVariantList& sort);
    int readPage(const QString& sql, const QHash<QString, QVariant>& params, std::vector<Row>& rows,
                 std::vector<QVariantList>& sorts, bool skipWritten);
    int readFetched(QSqlQuery& qy, const QString& sql, std::vector<Row>& rows,
                    std::vector<QVariantList>& sorts, bool skipWritten);
    // The rows a jump holds: the page from the record on and the page
    // before it, nearest first, with the rows the server gave of each.
    struct JumpPages {
        std::vector<Row> rows, earlier;
        std::vector<QVariantList> sorts, earlierSorts;
        int after = 0, earlierRead = 0, limit = 0;
    };
    int jumpLimit() const;
    int jumpTo(const QVariantList& sort, const QVariantList& key, bool withEarlier = true);
    // Holds the pages read instead of the rows held; the record's position.
    int holdJumpPages(JumpPages& pages, bool withEarlier);
    // jumpTo inside a reset of its own, or the pages given held.
    int jumpInReset(const QVariantList& sort, const QVariantList& key, bool withEarlier,
                    JumpPages* read = nullptr);
    // The first record matching a server condition with the rows around it
    // as one statement; false when not tried (pos then -1).
    bool locateAround(const QString& cond, QHash<QString, QVariant> params, int& pos);
    int jumpToPosition(int pos);
    bool fetchBefore();
    void restartFromTop();
    bool ensureVisible(int row);
    void fetchAll();
    void bindFields(const QSqlQuery& query);
    void ensureSchema() const;
    void applySchema() const;
    const std::vector<int>& keyIdx() const;
    Row readRow(const QSqlQuery& query, const std::vector<int>& columnToField);
    std::vector<int> columnMap(const QSqlRecord& record) const;
    void calculate(Row& row, State rowState);
    QString keyText(const QVector<QVariant>& values) const;
    QVariantList keyValues(const QVector<QVariant>& values) const;
    QVariantList rowKey(const Row& row) const;
    // Rows far from the cursor let their values go once too many are held;
    // they are read again by key when needed.
    const QVector<QVariant>& valuesOf(int rowIndex);
    void ensureLoaded(int rowIndex);
    void reloadAround(int rowIndex);
    void trimLoaded(int anchor);
    int loadBudget() const;
    void rememberKey(const QVector<QVariant>& values);
    QVector<QVariant> reReadByKey(const QVariantList& key);

    // Positions.
    int visCount() const;
    int rowIndexOf(int vis) const;
    void insertRowAt(int vis, int rowIndex, Row&& row);
    // Reads the rows again; the current record stays where it was, by key.
    void rereadKeepingCurrent();
    void showFirstAfterReset();
    // Puts a row at a visible and a cache position, counted as read from the server or not.
    void placeRow(int vis, int rowIndex, Row&& row, bool inServer);
    void removeRowAt(int vis);
    void rebuildVisible();
    bool passesFilter(const QVector<QVariant>& values) const;
    int findRow(const std::vector<int>& fieldIdx, const QVariantList& values, LocateOptions options);
    int locateRow(const std::vector<int>& fieldIdx, const QVariantList& values, LocateOptions options);
    bool rowMatches(const QVector<QVariant>& values, const std::vector<int>& fieldIdx,
                    const QVariantList& search, LocateOptions options) const;
    std::vector<int> fieldIndexes(const QString& names) const;
    int findByKey(const QVariantList& key);

    // Steps. What a refused post or delete puts back.
    struct PendingWrite {
        State state = State::Browse;
        int pos = -1;
        Bookmark id = 0;
        int rowIndex = -1;
        Row row;
        bool inServer = false;
        QVector<QVariant> orig;
        std::vector<bool> assigned;
        bool modified = false;
        int serverCount = -1;
        quint64 reads = 0;
    };
    PendingWrite pendingWrite();
    void restore(PendingWrite& p, bool removed);
    void reinstateRow(int vis, int rowIndex, Row&& row, bool inServer);
    void rollbackOthers(const std::vector<QPointer<Dataset>>& wrote);
    void rereadAfterRollback();
    void beginInsert(bool append);
    void writeRecord();
    // A writing statement kept prepared (m_writeStatements).
    struct WriteStatement {
        QString sql;
        // A post's statement: the fields it writes (see writeRecord); a
        // post of the same fields runs it without building its text.
        std::vector<int> shape;
        std::unique_ptr<QSqlQuery> query;
        QStringList binds;              // its placeholders as bound (":Name"), in order
        QStringList keys;               // their names in lower case, as the values' keys
        bool returns = true;            // gives the row written back
        bool mapped = false;            // returnedField known
        std::vector<int> returnedField; // per returned column: the data field it fills, -1: none
    };
    void mergeReturned(WriteStatement& statement, QVector<QVariant>& values);
    // The kept statement of a post's shape, nullptr when none; the one found
    // is the last used from then on.
    WriteStatement* keptWrite(const std::vector<int>& shape);
    WriteStatement* keptWriteWhere(const std::function<bool(const WriteStatement&)>& match);
    // Prepares and keeps a statement (shape: a post's, or empty).
    WriteStatement& addWrite(const QString& sql, std::vector<int> shape);
    // Runs a kept statement with its values in the order of its placeholders.
    void execWrite(WriteStatement& statement, const QVariantList& values);
    void setCurrent(int row);
    void beginReset();
    void endReset();
    void emitCurrent();
    void emitState();
    // moved: the current record changed by a move (details may follow later).
    void notifyDetails(bool moved = false);
    void masterChanged();
    void followNow();
    // Before a detail follows its master to another record: its changed
    // record is posted, or dropped when the master's record it belonged to
    // was cancelled or when the post is refused.
    void leaveMastersRecord();
    void waitForMaster();
    bool canWaitForMaster() const;
    // A waiting detail follows its master now (its master's master first).
    void catchUpWithMaster();
    void followMaster() const {
        if (m_waitingForMaster)
            const_cast<Dataset*>(this)->catchUpWithMaster();
    }
    // The rows held, as shown; nothing is read for a waiting detail.
    int heldCount() const { return isActive() ? visCount() : 0; }
    QVariant heldValue(int row, int fieldIndex);
    bool heldFromFirst() const { return m_base == 0; }
    bool canFetchHeldAfter() const { return isActive() && !m_allFetched && !m_waitingForMaster; }
    QVariantList masterValues() const;
    void reloadForMaster();
    void applyFilter();

    DbConnection* m_connection = nullptr;
    QString m_tableName;
    QString m_indexFieldNames;
    QString m_sql;
    QStringList m_paramNames;
    QHash<QString, QVariant> m_params; // lower-case name -> value
    QString m_updateTable;
    QStringList m_keyFieldNames;
    bool m_readOnly = false;

    QPointer<Dataset> m_master;
    QStringList m_masterFields, m_detailFields;
    bool m_paramLink = false;
    std::vector<Dataset*> m_details;
    QVariantList m_lastMasterValues;
    bool m_masterValuesKnown = false;
    bool m_detailsLater = false;
    bool m_waitingForMaster = false;
    bool m_whenRead = false;
    QTimer* m_settleTimer = nullptr;

    std::vector<std::unique_ptr<DatasetField>> m_ownedFields;
    std::vector<DatasetField*> m_fields;
    // A field's name that hashes and compares without regard to case: a
    // look-up by name makes no lower-case copy of it.
    struct NameKey {
        QString name;
        static size_t hash(QStringView name, size_t seed) noexcept;
        friend bool operator==(const NameKey& a, const NameKey& b) noexcept {
            return a.name.compare(b.name, Qt::CaseInsensitive) == 0;
        }
        friend size_t qHash(const NameKey& key, size_t seed = 0) noexcept { return hash(key.name, seed); }
    };
    QHash<NameKey, DatasetField*> m_fieldByName;
    int m_dataFieldCount = 0;
    QStringList m_boundColumns;
    mutable std::vector<int> m_keyIdx;
    mutable bool m_keyIdxKnown = false;
    bool m_hasCalc = false;
    // Per lookup field: the key fields' names it was worked out from and
    // their positions, so that rows are calculated without splitting names.
    std::vector<std::pair<QString, std::vector<int>>> m_lookupKeys;

    // Schema of the update table, read once.
    mutable bool m_schemaLoaded = false;
    mutable QString m_schemaTable;
    mutable QStringList m_tableColumns;    // as the catalogue names them
    mutable QStringList m_identityColumns; // lower case
    mutable QStringList m_requiredColumns; // lower case
    mutable QStringList m_primaryKey;
    mutable QStringList m_indexLeads; // lower case: the first column of each index
    // Per data field: its column of the update table quoted for the server,
    // empty when the table has none; worked out once for the posts.
    struct WriteColumn {
        QString quoted;
        bool identity = false;
        // An SQLite column whose value reads back as written (the field's
        // type from the column's declared type, one that keeps its values):
        // an insert need not return it.
        bool readsBack = false;
    };
    mutable std::vector<WriteColumn> m_writeColumns;
    mutable bool m_writeColumnsKnown = false;

    State m_state = State::Inactive;
    // A deque: removing or adding a row near either end moves no other row,
    // so deleting many records from the top (or the bottom) stays linear.
    std::deque<Row> m_rows;
    int m_serverEnd = 0;
    // Rows on the server before the first one held; -1: some, not counted yet.
    mutable int m_base = 0;
    QVariantList m_before; // sort values of the first row held, while there are rows before it
    int m_backChunk = 0;
    std::vector<int> m_visible;
    bool m_filterActive = false;
    int m_cur = -1;
    bool m_eof = true, m_bof = true;
    quint64 m_nextRowId = 1;
    QVector<QVariant> m_orig;
    std::vector<bool> m_assigned;
    bool m_modified = false;
    bool m_inNewRecord = false;
    // A cancel is under way: details drop their changed records unposted.
    bool m_cancelling = false;
    Bookmark m_beforeInsert = 0;
    QVector<QVariant>* m_calcValues = nullptr;
    State m_calcRowState = State::Browse;
    State m_stateBeforeCalc = State::Browse;

    // Reading in pages: each page continues after the sort values and key of
    // the last row read, so rows added or removed meanwhile shift nothing.
    QString m_openSql; // the rows' statement, without page limits
    QHash<QString, QVariant> m_openParams;
    std::vector<PageSort> m_pageOrder; // sort columns, the key last; empty: one pass
    bool m_allFetched = true;
    int m_chunk = 0;
    QVariantList m_after;                   // sort values of the last row read
    std::vector<int> m_sortColumn;          // their positions in the page's result
    QHash<QString, QVariantList> m_written; // rows posted here meanwhile: their keys
    QHash<QString, QVariantList> m_tail;    // rows read that may come again, by key: their sort values
    QString m_probedSql;
    QStringList m_probedColumns;
    int m_serverCount = -1;
    std::vector<int> m_columnToField;
    bool m_needBind = true;
    quint64 m_reads = 0; // times the rows were read anew
    // Prepared once and run for every page on PostgreSQL.
    std::vector<std::pair<QString, std::unique_ptr<QSqlQuery>>> m_fetchQueries;
    quint64 m_fetchGeneration = 0; // the SQLite schema generation they were prepared in
    // Writing statements (INSERT, UPDATE, DELETE), prepared at their first use
    // and run again for every later row of the same shape: a long series of
    // posts prepares each text once.
    std::vector<WriteStatement> m_writeStatements; // the last used at the back
    quint64 m_writeGeneration = 0;
    // Runs a writing statement with the values; throws VlmError with the
    // server's message and the statement.
    WriteStatement& runWrite(const QString& sql, const QHash<QString, QVariant>& params);
    int m_loadedRows = 0;
    int m_keptRows = 0;
    int m_maxLoadedRows = 0;
    std::vector<std::pair<const QObject*, int>> m_shownRows;
    // The first page: two screens of the tallest grid showing the rows, the
    // whole first page when none does.
    int firstChunk() const;

    QString m_filterText;
    bool m_filtered = false;
    FilterOptions m_filterOptions = 0;
    std::unique_ptr<DatasetFilter> m_filterExpr;
    int m_disableCount = 0;
    bool m_resetting = false;
    std::vector<std::pair<int, std::function<void()>>> m_updateHooks;
    int m_nextHookId = 1;
};
