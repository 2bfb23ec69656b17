#include "platform/sql/SqlSelectGuard.h"

#include "platform/VlmError.h"
#include "platform/sql/DriverHandles.h"
#include "platform/sql/SqlTokens.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace {

[[noreturn]] void refuse(const QString& why, const QString& sql) {
    throw VlmError(QString::fromUtf8(SqlSelectGuard::kRefused) + QStringLiteral(" (") + why +
                   QStringLiteral(")\n") + sql);
}

// Words of statements that write, change the schema, the session or its
// transaction. Inside a SELECT they only appear where it writes (a data
// modifying WITH, SELECT ... INTO, FOR UPDATE).
const char* const kWritingWords[] = {
    "INSERT", "UPDATE",  "DELETE",   "MERGE",      "TRUNCATE", "DROP",      "ALTER",   "CREATE",
    "GRANT",  "REVOKE",  "COPY",     "INTO",       "EXECUTE",  "PRAGMA",    "ATTACH",  "DETACH",
    "VACUUM", "REINDEX", "COMMIT",   "ROLLBACK",   "BEGIN",    "SAVEPOINT", "PREPARE", "DEALLOCATE",
    "NOTIFY", "LISTEN",  "UNLISTEN", "CHECKPOINT", "DISCARD",
};

// Server functions that act beyond reading the tables: on other sessions,
// the server's files and settings, locks, sequences, large objects, other
// databases, or that run SQL text of their own. Compared by the start of
// the name.
const char* const kActingFunctions[] = {
    "pg_terminate",    "pg_cancel",      "pg_reload",   "pg_rotate",
    "pg_promote",      "pg_sleep",       "pg_read_",    "pg_ls_",
    "pg_stat_file",    "pg_file_",       "pg_advisory", "pg_try_advisory",
    "pg_notify",       "pg_switch_",     "pg_create_",  "pg_drop_",
    "pg_replication_", "pg_logical_",    "pg_import_",  "pg_backup_",
    "pg_start_backup", "pg_stop_backup", "pg_wal_",     "pg_log_",
    "pg_copy_",        "pg_export_",     "lo_",         "dblink",
    "query_to_xml",    "cursor_to_xml",  "set_config",  "nextval",
    "setval",          "load_extension", "writefile",   "readfile",
    "fts3_tokenizer",
};

bool isActingFunction(const QString& name) {
    const QString n = name.toLower();
    for (const char* f : kActingFunctions)
        if (n.startsWith(QLatin1String(f)))
            return true;
    return false;
}

using DriverHandles::postgresOf;
using DriverHandles::sqliteOf;

bool isAsciiNameChar(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Positions where the SQL driver rewrites the text before PostgreSQL sees
// it: ":name" and "?" outside what it takes for quotes ('...', "...",
// `...`), each turned into a "$n" parameter.
std::vector<int> driverRewrites(const QString& s) {
    std::vector<int> at;
    QChar closing;
    const int n = s.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            continue;
        }
        if (c == QLatin1Char(':') && (i == 0 || s[i - 1] != QLatin1Char(':')) && i + 1 < n &&
            isAsciiNameChar(s[i + 1])) {
            at.push_back(i);
            int j = i + 2;
            while (j < n && isAsciiNameChar(s[j]))
                ++j;
            i = j - 1;
        } else if (c == QLatin1Char('?')) {
            at.push_back(i);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            closing = c;
        }
    }
    return at;
}

// A rewrite inside a text, a quoted name or a comment would change what the
// server checked: refused.
void checkDriverRewrites(const QString& sql) {
    const QList<SqlToken> tokens = SqlTokens::tokenize(sql);
    std::vector<char> literal(size_t(sql.size()), 0);
    int pos = 0;
    for (const SqlToken& t : tokens) {
        const bool lit =
            t.kind == SqlToken::String || t.kind == SqlToken::Quoted || t.kind == SqlToken::Comment;
        for (int k = 0; k < t.text.size(); ++k)
            literal[size_t(pos + k)] = lit;
        pos += int(t.text.size());
    }
    for (int i : driverRewrites(sql))
        if (literal[size_t(i)])
            refuse(QStringLiteral("знак \"%1\" внутри текста, имени или комментария").arg(sql[i]), sql);
}

// Runs `what` on PostgreSQL inside a savepoint when a transaction is open,
// so that an error leaves that transaction usable.
void withinSavepoint(PGconn* pg, const std::function<void()>& what) {
    const bool open = PQtransactionStatus(pg) != PQTRANS_IDLE;
    auto run = [pg](const char* sql) { PQclear(PQexec(pg, sql)); };
    if (open)
        run("SAVEPOINT vlm_select_guard");
    try {
        what();
    } catch (...) {
        if (open) {
            run("ROLLBACK TO SAVEPOINT vlm_select_guard");
            run("RELEASE SAVEPOINT vlm_select_guard");
        }
        throw;
    }
    if (open)
        run("RELEASE SAVEPOINT vlm_select_guard");
}

void checkOnPostgres(PGconn* pg, const QString& sql) {
    // The tokenizer reads '...' as the SQL standard does; a server that
    // takes backslashes in them as escapes would read the text otherwise.
    const char* standard = PQparameterStatus(pg, "standard_conforming_strings");
    if (!standard || qstrcmp(standard, "on") != 0)
        refuse(QStringLiteral("сервер читает обратную косую черту в строках как escape-символ"), sql);
    withinSavepoint(pg, [&] {
        PGresult* r = PQprepare(pg, "", sql.toUtf8().constData(), 0, nullptr);
        const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        const QString error =
            ok ? QString() : QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(pg));
        PQclear(r);
        if (!ok)
            throw VlmError(error.trimmed() + QLatin1Char('\n') + sql);
    });
    checkDriverRewrites(sql);
}

void checkOnSqlite(sqlite3* h, const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    const void* tail = nullptr;
    const int rc = sqlite3_prepare16_v2(h, sql.utf16(), int((sql.size() + 1) * 2), &stmt, &tail);
    if (rc != SQLITE_OK) {
        const QString error = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(h)));
        sqlite3_finalize(stmt);
        throw VlmError(error + QLatin1Char('\n') + sql);
    }
    const QString rest = tail ? QString::fromUtf16(static_cast<const char16_t*>(tail)).trimmed() : QString();
    const bool readOnly = stmt && sqlite3_stmt_readonly(stmt) != 0;
    const bool empty = !stmt;
    sqlite3_finalize(stmt);
    if (empty)
        refuse(QStringLiteral("пустой запрос"), sql);
    if (!rest.isEmpty())
        refuse(QStringLiteral("второй оператор"), sql);
    if (!readOnly)
        refuse(QStringLiteral("оператор изменяет данные"), sql);
}

// No second statement, no word that writes, no acting function. "[...]"
// is a quoted name in the SQL Server dialect ([Delete] a column) but a
// subscript on PostgreSQL, where it may call a function: what it holds is
// looked at for calls too.
void checkWords(const QList<SqlToken>& sig, const QString& sql, bool subscript = false) {
    for (qsizetype k = 0; k < sig.size(); ++k) {
        const SqlToken& t = sig[k];
        if (t.isPunct(';'))
            refuse(QStringLiteral("второй оператор"), sql);
        if (t.kind == SqlToken::Word && !subscript) {
            for (const char* w : kWritingWords)
                if (t.isWord(w))
                    refuse(t.text.toUpper(), sql);
            if (t.isWord("SHARE") && k > 0 && (sig[k - 1].isWord("FOR") || sig[k - 1].isWord("KEY")))
                refuse(QStringLiteral("FOR SHARE"), sql);
        }
        if (t.isName() && k + 1 < sig.size() && sig[k + 1].isPunct('(') && isActingFunction(t.name()))
            refuse(t.name(), sql);
        if (t.kind == SqlToken::Quoted && t.text.startsWith(QLatin1Char('[')))
            checkWords(SqlTokens::significant(SqlTokens::tokenize(t.text.mid(1, t.text.size() - 2))), sql,
                       true);
    }
}

} // namespace

namespace SqlSelectGuard {

QString checkedText(const QString& sql) {
    const QList<SqlToken> tokens = SqlTokens::tokenize(sql);
    std::vector<int> sig; // indices of significant tokens
    for (int i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind != SqlToken::Space && tokens[i].kind != SqlToken::Comment)
            sig.push_back(i);
    while (!sig.empty() && tokens[sig.back()].isPunct(';'))
        sig.pop_back();
    if (sig.empty())
        refuse(QStringLiteral("пустой запрос"), sql);
    size_t first = 0;
    while (first < sig.size() && tokens[sig[first]].isPunct('('))
        ++first;
    if (first == sig.size() || !(tokens[sig[first]].isWord("SELECT") || tokens[sig[first]].isWord("WITH")))
        refuse(QStringLiteral("запрос должен начинаться с SELECT"), sql);
    QList<SqlToken> kept;
    for (int i : sig)
        kept.append(tokens[i]);
    checkWords(kept, sql);
    QString text;
    for (int i = 0; i <= sig.back(); ++i)
        text += tokens[i].text;
    return text;
}

void checkOnServer(const QSqlDatabase& db, const QString& sql) {
    if (PGconn* pg = postgresOf(db))
        checkOnPostgres(pg, sql);
    else if (sqlite3* h = sqliteOf(db))
        checkOnSqlite(h, sql);
    else
        refuse(QStringLiteral("нет соединения с базой данных"), sql);
}

QSqlRecord probe(const QSqlDatabase& db, const QString& sql) {
    const QString text = checkedText(sql);
    checkOnServer(db, text);
    PGconn* pg = postgresOf(db);
    sqlite3* lite = sqliteOf(db);
    // Without an open transaction the probe gets a read-only one of its own.
    const bool own = pg ? PQtransactionStatus(pg) == PQTRANS_IDLE : lite && sqlite3_get_autocommit(lite) != 0;
    QSqlQuery q(db);
    auto run = [&](const char* statement) { QSqlQuery(db).exec(QString::fromLatin1(statement)); };
    if (own)
        run(pg ? "BEGIN READ ONLY" : "PRAGMA query_only = ON");
    const QString wrapped =
        QStringLiteral("SELECT * FROM (\n") + text + QStringLiteral("\n) vlm_t WHERE 1 = 0");
    const bool ok = q.prepare(wrapped) && q.exec();
    const QSqlRecord record = q.record();
    const QString error = ok ? QString() : q.lastError().text();
    q.finish();
    q.clear();
    if (own)
        run(pg ? "ROLLBACK" : "PRAGMA query_only = OFF");
    if (!ok)
        throw VlmError(error + QLatin1Char('\n') + sql);
    return record;
}

} // namespace SqlSelectGuard
