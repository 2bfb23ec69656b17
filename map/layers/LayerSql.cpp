/*
 * Runs SQL over a layer's dBASE table by loading it into an in-memory SQLite table whose rowid is
 * the record number in the file. Select, Execute and SetValue first call Refresh, which reloads
 * the copy when the file's size or time has changed. SQLite asks authorize about each statement it
 * compiles, and the answer depends on m_mode, which ModeScope switches around the caller's SQL.
 * Execute lets a trigger list the changed rows, has writeBack carry them into the file, and
 * commits the copy only afterwards. After each write the rows are mirrored back, so that copy and
 * file agree.
 */
#include "map/layers/LayerSql.h"

#include "platform/VlmError.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlSelectGuard.h"
#include "platform/sql/SqlTokens.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <sqlite3.h>

namespace {

sqlite3* handleOf(const QSqlDatabase& db) {
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // The type name is compared before the cast, because another driver would keep a different
    // handle in the variant. The variant holds the pointer itself, hence the second level of
    // indirection below.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// The temporary list of changed rows. authorize compares this name exactly, so the table, the
// trigger and the checks must all take it from here.
const char* kChanged = "vlm_changed";

// Sets the authorizer's mode for a scope; the sandbox's own mode after it.
struct ModeScope {
    LayerSql::Mode& mode;
    ModeScope(LayerSql::Mode& m, LayerSql::Mode now) : mode(m) { mode = now; }
    // The mode returns to Internal, not to the one before, so scopes must not be nested. It also
    // runs when an exception leaves the scope, which keeps the next internal statement from being
    // refused.
    ~ModeScope() { mode = LayerSql::Mode::Internal; }
};

QString sqlError(const QString& sql, const QString& why) {
    return QStringLiteral("Не можливо виконати SQL запрос:\n") + sql + QStringLiteral("\n") + why;
}

// The engine's reason in the words of the program: an unknown table or
// field and a statement that does not parse are named as such; any other
// reason is passed on as the engine gave it.
QString engineReason(const QString& text) {
    // The prefixes are SQLite's own English texts and must match them exactly. "no such column:
    // Foo" becomes "Поле не найдено: Foo".
    static const struct {
        QLatin1StringView engine;
        const char16_t* ours;
    } known[] = {{QLatin1StringView("no such table: "), u"Таблица не найдена: "},
                 {QLatin1StringView("no such column: "), u"Поле не найдено: "},
                 {QLatin1StringView("ambiguous column name: "), u"Поле названо неоднозначно: "}};
    for (const auto& k : known)
        if (text.startsWith(k.engine))
            return QString::fromUtf16(k.ours) + text.mid(k.engine.size());
    // SQLite puts the offending word first, as in near "x": syntax error, so this text is searched
    // for anywhere and not only at the start.
    if (text.contains(QLatin1String("syntax error")) || text.startsWith(QLatin1String("incomplete input")))
        return QStringLiteral("Ошибка в тексте запроса: ") + text;
    return text;
}

QString engineReason(const QSqlError& e) {
    // The database's own text is preferred because the prefixes above are matched at the start of
    // the message.
    return engineReason(e.databaseText().isEmpty() ? e.text() : e.databaseText());
}

QString sqlError(const QString& sql, const QSqlQuery& q) {
    // Reads the query's last error, so it must be called before the query is used again.
    return sqlError(sql, engineReason(q.lastError()));
}

QString typeOf(const DbaseField& f) {
    switch (f.Type) {
    case 'N':
        // A number without decimals becomes a whole-number column: N with 0 decimals is INTEGER,
        // with 2 it is REAL.
        return f.Decimals == 0 ? QStringLiteral("INTEGER") : QStringLiteral("REAL");
    case 'F':
        return QStringLiteral("REAL");
    case 'D':
        return QStringLiteral("DATE");
    case 'L':
        return QStringLiteral("BOOLEAN");
    default:
        return QStringLiteral("TEXT");
    }
}

// The value the reader gives, typed for the column; a blank is null.
QVariant typed(const DbaseField& f, const QString& text) {
    // The invalid variant returned here is what load binds as NULL.
    if (text.isEmpty())
        return QVariant();
    bool ok = false;
    switch (f.Type) {
    case 'N':
    case 'F': {
        QString t = text;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        if (f.Type == 'N' && f.Decimals == 0) {
            // Whole numbers are tried as 64-bit integers first, since a double keeps only about 15
            // to 17 digits. What does not fit goes on to the double below.
            const qlonglong v = t.toLongLong(&ok);
            if (ok)
                return v;
        }
        const double d = t.toDouble(&ok);
        // Text that is no number is kept as text, which SQLite accepts in a numeric column, so the
        // content is not lost on loading.
        return ok ? QVariant(d) : QVariant(text);
    }
    case 'D': {
        // 31.01.2020 is stored as 2020-01-31, so comparing and sorting the texts follows the
        // calendar.
        const QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(text);
    }
    case 'L':
        // Only the exact words True and False carry a value; any other text counts as null.
        if (text == QLatin1String("True"))
            return 1;
        if (text == QLatin1String("False"))
            return 0;
        return QVariant();
    default:
        return text;
    }
}

// A column's value as the dBASE editor takes it for the field.
QString fileText(const DbaseField& f, const QVariant& v) {
    // The way back from typed: a null clears the field.
    if (v.isNull())
        return QString();
    switch (f.Type) {
    case 'N':
    case 'F':
        // Doubles are written with the field's own number of decimals: 12.5 in a field with two
        // becomes "12.50".
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'f', f.Decimals);
        return v.toString();
    case 'D': {
        // The ISO date 2020-01-31 becomes 20200131. Text that is no ISO date is passed on
        // unchanged for the editor to judge.
        const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : v.toString();
    }
    case 'L':
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return v.toLongLong() ? QStringLiteral("1") : QStringLiteral("0");
        return v.toString();
    default:
        return v.toString();
    }
}

QString quoted(const QString& name) {
    // A quote inside the name is doubled, so a"b becomes "a""b". Quoting is needed throughout
    // because the table name contains a dot and a field may be named like an SQL keyword.
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Whether the statement reads the table row for row: a SELECT whose first
// FROM at the outer level names the table alone, followed by nothing or by
// WHERE, ORDER BY or LIMIT; no grouping, aggregate, DISTINCT or compound.
bool readsRows(const QList<SqlToken>& sig, const QString& table) {
    if (sig.isEmpty() || !sig[0].isWord("select"))
        return false;
    int depth = 0;
    int from = -1;
    for (int i = 0; i < sig.size(); ++i) {
        const SqlToken& t = sig[i];
        if (t.isPunct('('))
            ++depth;
        else if (t.isPunct(')'))
            --depth;
        // Words inside parentheses are passed over, so a subquery in WHERE may group or count
        // without affecting the answer.
        if (depth != 0 || t.kind != SqlToken::Word)
            continue;
        for (const char* w :
             {"group", "distinct", "union", "intersect", "except", "having", "window", "join"})
            if (t.isWord(w))
                return false;
        if (from < 0 && t.isWord("from"))
            from = i;
        // An aggregate in the select list gives one row of the whole table.
        if (from < 0 && i + 1 < sig.size() && sig[i + 1].isPunct('('))
            for (const char* w : {"count", "sum", "avg", "min", "max", "total", "group_concat"})
                if (t.isWord(w))
                    return false;
    }
    // FROM followed by a parenthesis is a subquery and has no single record behind a row.
    if (from < 0 || from + 1 >= sig.size() || !sig[from + 1].isName())
        return false;
    if (SqlTokens::bareName(sig[from + 1].text).compare(table, Qt::CaseInsensitive) != 0)
        return false;
    if (from + 2 >= sig.size())
        return true;
    // Anything else after the table, such as an alias or a comma with a second table, gives false;
    // Select then still runs the statement, but without record numbers.
    const SqlToken& next = sig[from + 2];
    return next.isWord("where") || next.isWord("order") || next.isWord("limit") || next.isPunct(';');
}

} // namespace

LayerSql::LayerSql(const QString& dbfPath) : m_path(dbfPath), m_table(TableNameOf(dbfPath)) {
    static std::atomic<int> serial{0};
    m_connection = QStringLiteral("vlm_layer_sql_%1").arg(++serial);
    try {
        // The first load. A constructor that throws gets no destructor call, so the connection is
        // released by hand before the exception goes on.
        Refresh();
    } catch (...) {
        release();
        throw;
    }
}

// A table from memory has no path: Refresh leaves it alone, and any attempt to change its values
// ends in an error because there is no file to write to.
LayerSql::LayerSql(const QByteArray& bytes, const QString& name) : m_table(TableNameOf(name)) {
    static std::atomic<int> serial{0};
    // The serial here starts from zero as well, so the different prefix is what keeps the two
    // kinds of connection names apart.
    m_connection = QStringLiteral("vlm_layer_sql_bytes_%1").arg(++serial);
    try {
        load(DbaseEditor(bytes, name));
    } catch (...) {
        release();
        throw;
    }
}

LayerSql::~LayerSql() {
    release();
}

// A table that failed to load releases its connection as a closed one does:
// none stays open for the rest of the run.
void LayerSql::release() noexcept {
    {
        // The handle lives in its own block because removeDatabase must not be called while a
        // QSqlDatabase for the connection still exists. The argument false keeps the lookup from
        // opening it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

std::shared_ptr<LayerSql> LayerSql::ForFile(const QString& dbfPath) {
    // Weak pointers let a table go once its last user does; the map only makes simultaneous users
    // share one copy. The map has no lock, and a Qt connection belongs to the thread that made it,
    // so callers must stay on one thread.
    static QHash<QString, std::weak_ptr<LayerSql>> open;
    const QString key = QFileInfo(dbfPath).absoluteFilePath();
    if (std::shared_ptr<LayerSql> s = open.value(key).lock()) {
        s->Refresh();
        return s;
    }
    // The entry is made only after loading has succeeded, and it replaces an expired one under the
    // same key.
    auto s = std::make_shared<LayerSql>(key);
    open.insert(key, s);
    return s;
}

// What a statement may do, decided when SQLite compiles it: reading
// statements read the table and nothing else; an UPDATE changes the table's
// columns and nothing else (its trigger notes the rows in the temporary
// list); the sandbox's own statements do what they need.
int LayerSql::authorize(void* data, int action, const char* a, const char* b, const char* db, const char*) {
    // The object's address was given to SQLite when the connection was opened, so a LayerSql must
    // stay where it was created.
    const auto* self = static_cast<const LayerSql*>(data);
    const Mode mode = self->m_mode;
    if (mode == Mode::Internal)
        return SQLITE_OK;
    // Count(*) reads the table without a column and without naming its
    // database.
    const bool own = a && qstricmp(a, self->m_tableUtf8.constData()) == 0 &&
                     (db ? qstrcmp(db, "main") == 0 : action == SQLITE_READ && b && !*b);
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    // The list may be read while updating because the trigger's statements are compiled together
    // with the caller's UPDATE.
    case SQLITE_READ:
        return own || (mode == Mode::Updating && a && qstrcmp(a, kChanged) == 0) ? SQLITE_OK : SQLITE_DENY;
    // SQLite reports each assigned column here; only columns of the layer's table in the main
    // database pass.
    case SQLITE_UPDATE:
        return mode == Mode::Updating && own ? SQLITE_OK : SQLITE_DENY;
    // The only INSERT let through is the trigger's note of a changed row.
    case SQLITE_INSERT:
        return mode == Mode::Updating && a && qstrcmp(a, kChanged) == 0 ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

QString LayerSql::TableNameOf(const QString& layerFileName) {
    // For "C:\maps\Roads.v2.shp" the directory goes first, then everything from the first dot,
    // which gives "Roads.Dbf". A name without a dot just gets the ending.
    QString name = layerFileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.indexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".Dbf");
}

const DbaseField* LayerSql::FieldOf(const QString& column) const {
    // Letter case is ignored, as SQLite does for columns. The pointer leads into m_fields and is
    // void after the next load.
    for (const DbaseField& f : m_fields)
        if (f.Name.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QSqlDatabase LayerSql::Database() const {
    // Gives an invalid handle when the connection does not exist yet, which is how load knows that
    // it must create it.
    return QSqlDatabase::database(m_connection, false);
}

int LayerSql::RowCount() const {
    // Counts the loaded copy without a Refresh, so records marked deleted are not included. A
    // failing query counts as 0.
    QSqlQuery q(Database());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM ") + quoted(m_table)) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool LayerSql::Refresh() {
    if (m_path.isEmpty())
        return false;
    const QFileInfo fi(m_path);
    if (!fi.isFile())
        throw VlmError(QStringLiteral("Не найден файл таблицы слоя - ") + m_path);
    // An unchanged size and time mean that the copy still holds, and the file is not read again.
    if (fi.size() == m_size && fi.lastModified() == m_modified)
        return false;
    load(DbaseEditor(m_path));
    // Stored only after a successful load, so a failed one is tried again at the next call.
    m_size = fi.size();
    m_modified = fi.lastModified();
    return true;
}

void LayerSql::load(const DbaseEditor& table) {
    QSqlDatabase db = Database();
    // The connection is made once; later loads keep it, with its authorizer, and only replace the
    // table.
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            throw VlmError(db.lastError().text());
        SqlDialect::forKind(DbKind::SQLite).prepareConnection(db);
        sqlite3* h = handleOf(db);
        if (!h)
            throw VlmError(QStringLiteral("SQLite недоступен"));
        sqlite3_exec(h, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        // From here on every statement compiled on this connection is put to authorize, including
        // those of this class.
        sqlite3_set_authorizer(h, authorize, this);
    }
    // Dropping and creating tables is allowed in this mode alone.
    m_mode = Mode::Internal;
    // authorize compares plain C strings, so the name is kept in UTF-8 alongside m_table.
    m_tableUtf8 = m_table.toUtf8();
    QSqlQuery q(db);
    q.exec(QStringLiteral("DROP TABLE IF EXISTS ") + quoted(m_table));
    // Column i of the table is field i of this list; the binding below and writeBack rely on that
    // order.
    m_fields = table.Fields();
    QStringList columns;
    for (const DbaseField& f : m_fields)
        columns << quoted(f.Name) + QLatin1Char(' ') + typeOf(f);
    // A field list SQLite cannot take (two names alike but for case) is the
    // table's own fault: say which file.
    const QString create =
        QStringLiteral("CREATE TABLE %1 (%2)")
            .arg(quoted(m_table), columns.isEmpty() ? QStringLiteral("\"\"") : columns.join(", "));
    if (!q.exec(create))
        throw VlmError(sqlError(create, q));
    // All records go in under one transaction, so a record that fails takes the earlier ones out
    // again.
    db.transaction();
    QStringList marks;
    // One mark more than there are fields, the first being for the rowid: three fields need four
    // marks.
    for (int i = 0; i <= m_fields.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO %1 (rowid%2) VALUES (%3)")
                               .arg(
                                   quoted(m_table),
                                   [&] {
                                       QString s;
                                       for (const DbaseField& f : m_fields)
                                           s += QStringLiteral(", ") + quoted(f.Name);
                                       return s;
                                   }(),
                                   marks.join(", "));
    // One statement prepared on the connection's handle, its values bound
    // by index and stepped per record.
    sqlite3* h = handleOf(db);
    // Null until prepared, so fail can finalize it even when preparing went wrong.
    sqlite3_stmt* ins = nullptr;
    const QByteArray insertUtf8 = insert.toUtf8();
    auto fail = [&] {
        // The message is fetched first, because finalizing and rolling back would replace it. The
        // lambda ends in a throw, so nothing after a call to it runs.
        const QString why = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(ins);
        db.rollback();
        throw VlmError(sqlError(insert, why));
    };
    if (!h ||
        sqlite3_prepare_v2(h, insertUtf8.constData(), int(insertUtf8.size()), &ins, nullptr) != SQLITE_OK)
        fail();
    for (quint32 r = 1; r <= table.RecordCount(); ++r) {
        // Deleted records are left out but keep their number: with record 2 deleted the rowids are
        // 1 and 3, and still point to the right places in the file.
        if (table.Deleted(r))
            continue;
        int rc = sqlite3_bind_int64(ins, 1, qlonglong(r));
        // Parameter 1 is the rowid, so field 0 goes to parameter 2. The loop ends at the first
        // failed bind and leaves its code for the check below.
        for (int i = 0; i < m_fields.size() && rc == SQLITE_OK; ++i) {
            const QVariant v = typed(m_fields[i], table.Value(r, i));
            switch (v.typeId()) {
            case QMetaType::UnknownType:
                rc = sqlite3_bind_null(ins, i + 2);
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(ins, i + 2, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(ins, i + 2, v.toDouble());
                break;
            default: {
                const QString text = v.toString();
                // The length is given in bytes, not characters. SQLITE_TRANSIENT makes SQLite take
                // its own copy, needed because the string is gone by the time the statement is
                // stepped.
                rc = sqlite3_bind_text16(ins, i + 2, text.utf16(), int(text.size() * sizeof(char16_t)),
                                         SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK || sqlite3_step(ins) != SQLITE_DONE)
            fail();
        // Without the reset the statement could not take the next record's values.
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    db.commit();
}

void LayerSql::mirrorRow(const DbaseEditor& table, quint32 record) {
    QStringList sets;
    for (const DbaseField& f : m_fields)
        sets << quoted(f.Name) + QStringLiteral(" = ?");
    // Needs Internal mode. If Execute's trigger exists, this UPDATE adds to the list too, which
    // does no harm: the list has been read by then and is emptied before the next run.
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(m_table), sets.join(", ")));
    for (int i = 0; i < m_fields.size(); ++i)
        q.addBindValue(typed(m_fields[i], table.Value(record, i)));
    q.addBindValue(qlonglong(record));
    q.exec();
}

QString LayerSql::rowIdName() const {
    // A field named like one of SQLite's row-number aliases hides it, so the first free alias is
    // used. With all three taken the name is empty and Select gives no record numbers.
    for (const char* n : {"rowid", "_rowid_", "oid"})
        if (!FieldOf(QLatin1String(n)))
            return QLatin1String(n);
    return QString();
}

int LayerSql::Rows::Column(const QString& name) const {
    // When two result columns share a name, the first one is found.
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

LayerSql::Rows LayerSql::Select(const QString& sql, const QVariantList& values) {
    // Comes before everything else, since a reload may change the fields that the statement is
    // checked against.
    Refresh();
    QSqlDatabase db = Database();
    const QString text = SqlSelectGuard::checkedText(sql);
    {
        ModeScope reading(m_mode, Mode::Reading);
        try {
            SqlSelectGuard::checkOnServer(db, text);
        } catch (const VlmError& e) {
            // The engine's refusal comes as its reason over the statement.
            const QString why = e.message().section(QLatin1Char('\n'), 0, 0);
            // An unchanged text means that this is not one of the known engine reasons, so the
            // guard's own exception goes on as it is.
            if (engineReason(why) == why)
                throw;
            throw VlmError(sqlError(text, engineReason(why)));
        }
    }
    // Row for row over the table: the record positions come along first.
    QList<SqlToken> tokens = SqlTokens::tokenize(text);
    const QString rowId = rowIdName();
    const bool rows = !rowId.isEmpty() && readsRows(SqlTokens::significant(tokens), m_table);
    QString run = text;
    if (rows) {
        // Only the first SELECT is extended, which readsRows has found to be the outer one.
        // "Select * From" becomes Select "Roads.Dbf".rowid, * From, with the original columns
        // following.
        for (int i = 0; i < tokens.size(); ++i)
            if (tokens[i].isWord("select")) {
                tokens[i].text += QStringLiteral(" %1.%2, ").arg(quoted(m_table), rowId);
                break;
            }
        run = SqlTokens::join(tokens);
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    {
        // The statement is compiled again here, so the mode has to be set again. Errors quote the
        // caller's text and not the extended one.
        ModeScope reading(m_mode, Mode::Reading);
        if (!q.prepare(run))
            throw VlmError(sqlError(text, q));
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw VlmError(sqlError(text, q));
    }
    Rows out;
    const QSqlRecord rec = q.record();
    // The added column is kept out of Columns and Values.
    const int first = rows ? 1 : 0;
    for (int i = first; i < rec.count(); ++i)
        out.Columns << rec.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count() - first);
        for (int i = first; i < rec.count(); ++i)
            row << q.value(i);
        out.Values << row;
        // RowIds runs parallel to Values, or stays empty when the rows do not stand for single
        // records; check for that before passing one to SetValue.
        if (rows)
            out.RowIds << q.value(0).toLongLong();
    }
    return out;
}

QString LayerSql::RefusedMessage() const {
    return QStringLiteral("Запрос не выполнен: в таблице слоя \"%1\" можно только изменять значения "
                          "(UPDATE); добавление и удаление записей и изменение структуры таблицы "
                          "недопустимы")
        .arg(m_table);
}

int LayerSql::Execute(const QString& sql, const QVariantList& values) {
    Refresh();
    const QList<SqlToken> sig = SqlTokens::significant(SqlTokens::tokenize(sql));
    if (sig.isEmpty() || !sig[0].isWord("update"))
        throw VlmError(RefusedMessage());
    // The loop stops before the last token, so one closing semicolon is accepted.
    for (int i = 0; i + 1 < sig.size(); ++i)
        if (sig[i].isPunct(';'))
            throw VlmError(RefusedMessage()); // a second statement
    QSqlDatabase db = Database();
    {
        QSqlQuery q(db);
        // The list outlives a run on the same connection, so it is emptied here and the trigger is
        // made anew for the current table.
        q.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (old INTEGER, new INTEGER)").arg(kChanged));
        q.exec(QStringLiteral("DELETE FROM temp.%1").arg(kChanged));
        q.exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.vlm_changed_rows"));
        if (!q.exec(QStringLiteral("CREATE TEMP TRIGGER vlm_changed_rows AFTER UPDATE ON main.%1 BEGIN "
                                   "INSERT INTO %2 VALUES (old.rowid, new.rowid); END")
                        .arg(quoted(m_table), kChanged)))
            throw VlmError(sqlError(sql, q));
    }
    // Begun after the list and trigger are in place, so a rollback undoes only the changes to the
    // rows.
    if (!db.transaction())
        throw VlmError(db.lastError().text());
    QVector<qint64> changed;
    try {
        {
            // The block ends the caller's query and the Updating mode before the list is read, as
            // the internal statements need the Internal mode.
            QSqlQuery user(db);
            ModeScope updating(m_mode, Mode::Updating);
            if (!user.prepare(sql)) {
                if (user.lastError().text().contains(QLatin1String("not authorized")))
                    throw VlmError(RefusedMessage());
                throw VlmError(sqlError(sql, user));
            }
            for (const QVariant& v : values)
                user.addBindValue(v);
            if (!user.exec())
                throw VlmError(sqlError(sql, user));
        }
        {
            QSqlQuery rows(db);
            // Sorting puts repeated numbers side by side, so comparing with the last one is enough
            // to count each record once.
            rows.exec(QStringLiteral("SELECT old, new FROM temp.%1 ORDER BY old").arg(kChanged));
            while (rows.next()) {
                // The rowid is the record number, and an UPDATE that assigns it would ask for a
                // record to move within the file.
                if (rows.value(0) != rows.value(1))
                    throw VlmError(RefusedMessage()); // a record would change its place
                if (changed.isEmpty() || changed.last() != rows.value(0).toLongLong())
                    changed << rows.value(0).toLongLong();
            }
        }
        // Inside the try block, so an error while writing also takes back the changes in the copy.
        writeBack(changed);
    } catch (...) {
        if (!db.rollback())
            load(DbaseEditor(m_path)); // the file is as it was: read it again
        throw;
    }
    // Follows the file write, so the copy is committed only when writeBack has come through,
    // including the values it mirrored.
    db.commit();
    // Counts the rows the UPDATE touched, including those whose new value equals the old one.
    return int(changed.size());
}

void LayerSql::writeBack(const QVector<qint64>& rows) {
    if (rows.isEmpty())
        return;
    if (m_path.isEmpty())
        throw VlmError(QStringLiteral("Таблица слоя не связана с файлом"));
    // The file is read afresh, and only the listed records are changed in it before saving.
    DbaseEditor table(m_path);
    QStringList names;
    for (const DbaseField& f : m_fields)
        names << quoted(f.Name);
    bool any = false;
    {
        // Every changed row is read back before the file is touched: a row
        // that cannot be read fails the whole update, and nothing is written.
        QSqlQuery q(Database());
        const QString read =
            QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(names.join(", "), quoted(m_table));
        if (!q.prepare(read))
            throw VlmError(sqlError(read, q));
        for (qint64 r : rows) {
            // After exec Qt starts counting bound values from the first again, so the prepared
            // query can be used for every row.
            q.addBindValue(r);
            if (!q.exec())
                throw VlmError(sqlError(read, q));
            if (!q.next())
                throw VlmError(
                    QStringLiteral("Не найдена запись %1 таблицы слоя \"%2\"").arg(r).arg(m_table));
            // SetValue stands before the "or" on purpose: the other way round, the first true
            // would keep all later fields from being written.
            for (int i = 0; i < m_fields.size(); ++i)
                any = table.SetValue(quint32(r), i, fileText(m_fields[i], q.value(i))) || any;
        }
    }
    if (any)
        table.Save(m_path);
    // The sandbox holds what the file holds now (numbers with the field's decimals).
    for (qint64 r : rows)
        mirrorRow(table, quint32(r));
    const QFileInfo fi(m_path);
    // Taking the new size and time keeps the next Refresh from reading this write as a change from
    // outside.
    m_size = fi.size();
    m_modified = fi.lastModified();
}

void LayerSql::SetValue(qint64 rowId, const QString& field, const QString& text) {
    Refresh();
    if (m_path.isEmpty())
        throw VlmError(QStringLiteral("Таблица слоя не связана с файлом"));
    DbaseEditor table(m_path);
    const int index = table.FieldIndex(field);
    // An unknown field, a number out of range or a deleted record leaves the file alone without an
    // error. The range is tested before the number is narrowed to 32 bits.
    if (index < 0 || rowId < 1 || rowId > qint64(table.RecordCount()) || table.Deleted(quint32(rowId)))
        return;
    // When the editor reports no change, neither the file nor the copy is touched.
    if (!table.SetValue(quint32(rowId), index, text))
        return;
    table.Save(m_path);
    m_mode = Mode::Internal;
    mirrorRow(table, quint32(rowId));
    const QFileInfo fi(m_path);
    m_size = fi.size();
    m_modified = fi.lastModified();
}
