#include "platform/sql/SqlDialect.h"

#include "platform/VlmError.h"
#include "platform/sql/ConnectionLost.h"
#include "platform/sql/DriverHandles.h"
#include "platform/sql/PgDriver.h"
#include "platform/sql/SqlTokens.h"
#include "platform/sql/SqliteLog.h"
#include "platform/sql/SqliteMappings.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace {
QString bare(const QString& name) {
    return SqlTokens::bareName(name);
}

QString sqlError(const QString& sql, const QSqlQuery& q) {
    if (connectionLost(q.lastError()) || connectionLost(q.driver()))
        return ConnectionLost::Text();
    return QStringLiteral("Не можливо виконати SQL запрос:\n%1\n%2").arg(sql, q.lastError().text());
}

// The words that cannot stand unquoted as a table or column name on one of
// the two back ends.
const QSet<QString>& reservedWords() {
    static const QSet<QString> words = [] {
        const char* list[] = {"all",
                              "analyse",
                              "analyze",
                              "and",
                              "any",
                              "array",
                              "as",
                              "asc",
                              "asymmetric",
                              "authorization",
                              "between",
                              "binary",
                              "both",
                              "case",
                              "cast",
                              "check",
                              "collate",
                              "collation",
                              "column",
                              "concurrently",
                              "constraint",
                              "create",
                              "cross",
                              "current_catalog",
                              "current_date",
                              "current_role",
                              "current_schema",
                              "current_time",
                              "current_timestamp",
                              "current_user",
                              "default",
                              "deferrable",
                              "delete",
                              "desc",
                              "distinct",
                              "do",
                              "drop",
                              "else",
                              "end",
                              "escape",
                              "except",
                              "exists",
                              "false",
                              "fetch",
                              "for",
                              "foreign",
                              "freeze",
                              "from",
                              "full",
                              "glob",
                              "grant",
                              "group",
                              "having",
                              "ilike",
                              "in",
                              "index",
                              "initially",
                              "inner",
                              "insert",
                              "intersect",
                              "into",
                              "is",
                              "isnull",
                              "join",
                              "lateral",
                              "leading",
                              "left",
                              "like",
                              "limit",
                              "localtime",
                              "localtimestamp",
                              "natural",
                              "not",
                              "notnull",
                              "null",
                              "offset",
                              "on",
                              "only",
                              "or",
                              "order",
                              "outer",
                              "overlaps",
                              "placing",
                              "primary",
                              "references",
                              "returning",
                              "right",
                              "select",
                              "session_user",
                              "set",
                              "similar",
                              "some",
                              "symmetric",
                              "table",
                              "tablesample",
                              "then",
                              "to",
                              "trailing",
                              "true",
                              "union",
                              "unique",
                              "update",
                              "user",
                              "using",
                              "values",
                              "variadic",
                              "verbose",
                              "when",
                              "where",
                              "window",
                              "with"};
        QSet<QString> s;
        for (const char* w : list)
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// PostgreSQL's hidden system columns. The register's XMin and XMax would
// collide with them in lower case, so these names keep a fixed mixed-case
// spelling there, always quoted.
QString pgSystemColumnSpelling(const QString& lower) {
    static const QHash<QString, QString> names = {{QStringLiteral("xmin"), QStringLiteral("XMin")},
                                                  {QStringLiteral("xmax"), QStringLiteral("XMax")},
                                                  {QStringLiteral("cmin"), QStringLiteral("CMin")},
                                                  {QStringLiteral("cmax"), QStringLiteral("CMax")},
                                                  {QStringLiteral("ctid"), QStringLiteral("CTid")},
                                                  {QStringLiteral("tableoid"), QStringLiteral("TableOid")}};
    return names.value(lower);
}

// The register's type name of a column type text ("varchar(30)" -> varchar, 30).
void splitTypeText(const QString& text, QString& name, int& length) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Za-z ]+?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) {
        name = text.trimmed().toLower();
        length = 0;
        return;
    }
    name = m.captured(1).toLower();
    length = m.captured(2).toInt();
}

// ---- SQL rewriting shared by both back ends -------------------------------

bool isIdentifierPosition(const QList<SqlToken>& out, int lastSignificant) {
    if (lastSignificant < 0)
        return false;
    const SqlToken& p = out[lastSignificant];
    return p.isWord("from") || p.isWord("into") || p.isWord("update") || p.isWord("join") ||
           p.isWord("table");
}

QString adapt(const QString& sql, const SqlDialect& d, bool pg) {
    const QList<SqlToken> in = SqlTokens::tokenize(sql);
    QList<SqlToken> out;
    int lastSig = -1; // index into out of the last significant token
    auto push = [&](const SqlToken& t) {
        out.append(t);
        if (t.kind != SqlToken::Space && t.kind != SqlToken::Comment)
            lastSig = out.size() - 1;
    };
    auto nextSig = [&](int i) {
        for (int k = i + 1; k < in.size(); ++k)
            if (in[k].kind != SqlToken::Space && in[k].kind != SqlToken::Comment)
                return k;
        return -1;
    };
    for (int i = 0; i < in.size(); ++i) {
        const SqlToken& t = in[i];
        if (t.isName()) {
            // the old owner prefix: dbo.Name, [dbo].[Name]
            const int n = nextSig(i);
            if (t.name().compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0 && n >= 0 &&
                in[n].isPunct('.')) {
                i = n;
                continue;
            }
        }
        if (t.kind == SqlToken::Quoted) {
            push(SqlToken{SqlToken::Quoted, d.quoteIdentifier(t.name())});
            continue;
        }
        if (t.kind == SqlToken::Word) {
            // The register's collation is its text columns' own on
            // PostgreSQL (where the server could make it): an expression of
            // a column takes it from there, so the clause is left out.
            if (pg && t.isWord("collate")) {
                const int n = nextSig(i);
                if (n >= 0 && in[n].isName() &&
                    in[n].name().compare(SqlDialect::collationName(), Qt::CaseInsensitive) == 0) {
                    i = n;
                    continue;
                }
            }
            if (SqlDialect::isReservedWord(t.text) && isIdentifierPosition(out, lastSig)) {
                push(SqlToken{SqlToken::Quoted, d.quoteIdentifier(t.text)});
                continue;
            }
            // "Right" is a column (UserDoc) unless it starts a join or calls the function
            if (t.isWord("right")) {
                const int n = nextSig(i);
                if (n < 0 || !(in[n].isWord("join") || in[n].isWord("outer") || in[n].isPunct('('))) {
                    push(SqlToken{SqlToken::Quoted, d.quoteIdentifier(t.text)});
                    continue;
                }
            }
            if (pg && !pgSystemColumnSpelling(t.text.toLower()).isEmpty()) {
                push(SqlToken{SqlToken::Quoted, d.quoteIdentifier(t.text)});
                continue;
            }
            if (pg && t.isWord("like")) {
                push(SqlToken{SqlToken::Word, QStringLiteral("ILIKE")});
                continue;
            }
            if (!pg && (t.isWord("any") || t.isWord("some")) && lastSig >= 0 && out[lastSig].isPunct('=')) {
                const int n = nextSig(i);
                const bool plainEquals =
                    lastSig == 0 || !(out[lastSig - 1].isPunct('<') || out[lastSig - 1].isPunct('>') ||
                                      out[lastSig - 1].isPunct('!'));
                if (n >= 0 && in[n].isPunct('(') && plainEquals) {
                    out[lastSig].text.clear();
                    push(SqlToken{SqlToken::Word, QStringLiteral("IN")});
                    continue;
                }
            }
        }
        push(t);
    }
    return SqlTokens::join(out);
}

// ---- SQLite: case-insensitive LIKE and the Ukrainian collation -------------

// Case folding as QChar does it, with the Latin and Cyrillic letters of the
// register answered without a table look-up.
char32_t fold(char32_t c) {
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x430 && c <= 0x45F)
        return c;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return QChar::toCaseFolded(c);
}

// Decodes UTF-8 (a malformed byte reads as U+FFFD) into code points, folded
// when asked.
void decodeUtf8(const unsigned char* z, int n, std::vector<char32_t>& out, bool folded) {
    out.clear();
    out.reserve(size_t(n));
    int i = 0;
    while (i < n) {
        const unsigned c = z[i];
        char32_t cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < n) {
            cp = ((c & 0x1F) << 6) | (z[i + 1] & 0x3F);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < n) {
            cp = ((c & 0x0F) << 12) | ((z[i + 1] & 0x3F) << 6) | (z[i + 2] & 0x3F);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < n) {
            cp =
                ((c & 0x07) << 18) | ((z[i + 1] & 0x3F) << 12) | ((z[i + 2] & 0x3F) << 6) | (z[i + 3] & 0x3F);
            len = 4;
        }
        out.push_back(folded ? fold(cp) : cp);
        i += len;
    }
}

// A LIKE pattern made once per statement: folded literal characters and the
// two wildcards as values above the last code point.
constexpr char32_t kAnyOne = 0x110000;
constexpr char32_t kAnyRun = 0x110001;

struct LikePattern {
    QByteArray text; // the pattern as given
    char32_t esc = 0;
    std::vector<char32_t> tokens;
    // "%literal%": a plain search for the literal.
    bool contains = false;
    std::vector<char32_t> literal;

    bool same(const unsigned char* z, int n, char32_t e) const {
        return e == esc && text.size() == n && std::memcmp(text.constData(), z, size_t(n)) == 0;
    }
};

std::unique_ptr<LikePattern> compileLike(const unsigned char* z, int n, char32_t esc) {
    auto p = std::make_unique<LikePattern>();
    p->text = QByteArray(reinterpret_cast<const char*>(z), n);
    p->esc = esc;
    // The escape and the wildcards are read as given, the rest folded.
    std::vector<char32_t> raw;
    decodeUtf8(z, n, raw, false);
    for (size_t k = 0; k < raw.size(); ++k) {
        const char32_t c = raw[k];
        if (esc && c == esc && k + 1 < raw.size())
            p->tokens.push_back(fold(raw[++k]));
        else if (c == U'%')
            p->tokens.push_back(kAnyRun);
        else if (c == U'_')
            p->tokens.push_back(kAnyOne);
        else
            p->tokens.push_back(fold(c));
    }
    const auto& t = p->tokens;
    if (t.size() >= 2 && t.front() == kAnyRun && t.back() == kAnyRun &&
        std::none_of(t.begin() + 1, t.end() - 1, [](char32_t c) { return c == kAnyRun || c == kAnyOne; })) {
        p->contains = true;
        p->literal.assign(t.begin() + 1, t.end() - 1);
    }
    return p;
}

bool likeMatch(const LikePattern& pattern, const std::vector<char32_t>& s) {
    if (pattern.contains)
        return pattern.literal.empty() ||
               std::search(s.begin(), s.end(), pattern.literal.begin(), pattern.literal.end()) != s.end();
    const std::vector<char32_t>& p = pattern.tokens;
    size_t i = 0, j = 0;
    const size_t m = p.size(), n = s.size();
    bool star = false;
    size_t starP = 0, starS = 0;
    while (j < n) {
        if (i < m) {
            if (p[i] == kAnyRun) {
                star = true;
                starP = ++i;
                starS = j;
                continue;
            }
            if (p[i] == kAnyOne || p[i] == s[j]) {
                ++i;
                ++j;
                continue;
            }
        }
        if (!star)
            return false;
        i = starP;
        j = ++starS;
    }
    while (i < m && p[i] == kAnyRun)
        ++i;
    return i == m;
}

void deleteLikePattern(void* p) {
    delete static_cast<LikePattern*>(p);
}

// Statements that change a table's shape move the schema generation, so that
// statements kept prepared across them are prepared anew (SQLite re-prepares
// a kept statement by itself, and a result set sized before that would take
// rows of the new width).
std::atomic<quint64> g_sqliteSchemaGeneration{0};

// The catalog answers of one table as a connection read them.
struct SqliteTableShape {
    std::optional<QString> sql; // the CREATE text; a null text: no such table
    std::optional<QList<CatalogColumn>> columns;
    std::optional<QList<CatalogIndex>> indexes;
};

// What the program keeps for one SQLite connection: made when the
// connection is prepared, freed with its collation when it closes.
struct SqliteConnectionState {
    explicit SqliteConnectionState(sqlite3* h)
        : handle(h), collator(QLocale(QLocale::Ukrainian, QLocale::Ukraine)) {
        collator.setCaseSensitivity(Qt::CaseSensitive);
    }
    sqlite3* handle;
    QCollator collator;
    // Catalog answers by table name in lower case, kept while the file's
    // schema cookie stays as they were read at and this connection changes
    // no definition.
    QHash<QString, SqliteTableShape> tables;
    quint32 cookie = 0;
    // What the cookie's last read saw of the file's write-ahead log.
    SqliteLog::Seen log;
    // A statement that adds, changes or drops a table, view or index was
    // prepared on this connection: the answers kept are read again, and
    // inside the transaction it ran in nothing is kept (a rollback would
    // undo the shape read).
    bool definitionChanged = false;
};

// The states by connection and their lock are never destroyed: a
// connection that Qt closes while the program ends (one left open to the
// last) still finds them when its collation goes.
QMutex& sqliteStatesMutex() {
    static auto* mutex = new QMutex;
    return *mutex;
}
QHash<sqlite3*, SqliteConnectionState*>& sqliteStates() {
    static auto* states = new QHash<sqlite3*, SqliteConnectionState*>;
    return *states;
}

int sqliteWatchSchema(void* state, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_VTABLE:
        g_sqliteSchemaGeneration.fetch_add(1, std::memory_order_relaxed);
        [[fallthrough]];
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
        if (state)
            static_cast<SqliteConnectionState*>(state)->definitionChanged = true;
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

// The schema cookie of the connection's file as last committed, by whatever
// program: the header's four bytes at offset 40, which every change of a
// table, view or index moves. Read straight from the file it costs no
// statement and no lock; a writer's change counts once its commit has
// written the header. A file in WAL mode (header bytes 18 and 19 are 2)
// commits into its log, so there the log holds the last committed header
// (SqliteLog), and only when it cannot be read is the connection asked (one
// statement).
// An in-memory database has no file and no other writer: 0. Nothing when
// the file cannot be read. `seen` is what the connection's last read saw of
// the log.
std::optional<quint32> sqliteSchemaCookie(sqlite3* h, SqliteLog::Seen* seen) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file)
        return std::nullopt;
    if (!file->pMethods)
        return 0;
    unsigned char header[44] = {};
    const int rc = file->pMethods->xRead(file, header, int(sizeof header), 0);
    if (rc == SQLITE_IOERR_SHORT_READ)
        return 0; // a new, empty file
    if (rc != SQLITE_OK)
        return std::nullopt;
    if (header[18] != 2 && header[19] != 2)
        return (quint32(header[40]) << 24) | (quint32(header[41]) << 16) | (quint32(header[42]) << 8) |
               quint32(header[43]);
    if (const std::optional<quint32> logged = SqliteLog::committedCookie(h, seen))
        return logged;
    sqlite3_stmt* stmt = nullptr;
    std::optional<quint32> cookie;
    if (sqlite3_prepare_v2(h, "PRAGMA schema_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        cookie = quint32(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    return cookie;
}

// like(pattern, text [, escape]) over code points with Unicode case folding.
// The pattern is made once while it stays the statement's constant.
void sqliteLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    char32_t esc = 0;
    if (argc == 3) {
        std::vector<char32_t> e;
        decodeUtf8(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]), e, false);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e[0];
    }
    const unsigned char* pz = sqlite3_value_text(argv[0]);
    const int pn = sqlite3_value_bytes(argv[0]);
    thread_local std::vector<char32_t> text;
    decodeUtf8(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]), text, true);
    const auto* kept = static_cast<const LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (kept && kept->same(pz, pn, esc)) {
        sqlite3_result_int(ctx, likeMatch(*kept, text) ? 1 : 0);
        return;
    }
    std::unique_ptr<LikePattern> made = compileLike(pz, pn, esc);
    sqlite3_result_int(ctx, likeMatch(*made, text) ? 1 : 0);
    sqlite3_set_auxdata(ctx, 0, made.release(), deleteLikePattern);
}

// Texts come as the file stores them (UTF-8): an index over a column of few
// values (a mark, a kind) compares equal texts most of the time, and these
// need neither a conversion nor the collator.
int sqliteCollate(void* arg, int len1, const void* s1, int len2, const void* s2) {
    if (len1 == len2 && std::memcmp(s1, s2, size_t(len1)) == 0)
        return 0;
    const QCollator* collator = &static_cast<const SqliteConnectionState*>(arg)->collator;
    const QString a = QString::fromUtf8(static_cast<const char*>(s1), len1);
    const QString b = QString::fromUtf8(static_cast<const char*>(s2), len2);
    const int r = collator->compare(a, b);
    if (r != 0)
        return r < 0 ? -1 : 1;
    // Equal only when identical, so that keys and "=" keep their meaning.
    const int c = a.compare(b, Qt::CaseSensitive);
    if (c != 0)
        return c < 0 ? -1 : 1;
    const int bytes = std::memcmp(s1, s2, size_t(std::min(len1, len2)));
    return bytes != 0 ? (bytes < 0 ? -1 : 1) : (len1 < len2 ? -1 : 1);
}

// The collation's end is the connection's (or a later prepare's, which
// made a new state).
void destroyConnectionState(void* arg) {
    auto* state = static_cast<SqliteConnectionState*>(arg);
    {
        QMutexLocker lock(&sqliteStatesMutex());
        auto& states = sqliteStates();
        if (states.value(state->handle) == state)
            states.remove(state->handle);
    }
    delete state;
}

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    if (!db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// The connection's kept catalog answers, emptied when they may be stale;
// none for a connection the program did not prepare, while a transaction
// that changed a definition is open, or when the file's header is unreadable
// (then every answer is read afresh).
SqliteConnectionState* sqliteKeptCatalog(const QSqlDatabase& db) {
    sqlite3* h = sqliteHandle(db);
    if (!h)
        return nullptr;
    SqliteConnectionState* state = nullptr;
    {
        QMutexLocker lock(&sqliteStatesMutex());
        state = sqliteStates().value(h);
    }
    if (!state)
        return nullptr;
    if (state->definitionChanged) {
        if (!sqlite3_get_autocommit(h))
            return nullptr;
        state->definitionChanged = false;
        state->tables.clear();
    }
    // A change committed by another connection or program moves the file's
    // cookie.
    const std::optional<quint32> cookie = sqliteSchemaCookie(h, &state->log);
    if (!cookie || *cookie != state->cookie) {
        state->tables.clear();
        state->cookie = cookie.value_or(0);
    }
    return cookie ? state : nullptr;
}

// The kept answers of one table (made empty on first asking); none without
// kept answers.
SqliteTableShape* keptShape(SqliteConnectionState* kept, const QString& table) {
    return kept ? &kept->tables[bare(table).toLower()] : nullptr;
}

class SqliteDialect : public SqlDialect {
public:
    DbKind kind() const override { return DbKind::SQLite; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }

    QString quoteIdentifier(const QString& name) const override {
        QString n = bare(name);
        n.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + n + QLatin1Char('"');
    }

    bool tableExists(const QSqlDatabase& db, const QString& table) const override {
        return !tableSql(db, table, sqliteKeptCatalog(db)).isNull();
    }

    QStringList tableNames(const QSqlDatabase& db) const override {
        QStringList r;
        QSqlQuery q(db);
        // Full-text tables and the tables SQLite keeps for them are no tables of the register.
        if (q.exec(QStringLiteral(
                "SELECT name FROM sqlite_master m WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                "ESCAPE '\\' AND coalesce(sql, '') NOT LIKE 'CREATE VIRTUAL TABLE%' AND NOT EXISTS ("
                "SELECT 1 FROM sqlite_master v WHERE v.type = 'table' AND v.sql LIKE 'CREATE VIRTUAL TABLE%' "
                "AND lower(substr(m.name, 1, length(v.name) + 1)) = lower(v.name) || '_') ORDER BY name")))
            while (q.next())
                r << q.value(0).toString();
        return r;
    }

    // Columns and indexes are read once per connection and kept (see
    // sqliteKeptCatalog for when they are read again); an answer whose
    // reads failed is not kept.
    QList<CatalogColumn> columns(const QSqlDatabase& db, const QString& table) const override {
        SqliteConnectionState* kept = sqliteKeptCatalog(db);
        SqliteTableShape* shape = keptShape(kept, table);
        if (shape && shape->columns)
            return *shape->columns;
        QList<CatalogColumn> r;
        const QString sql = tableSql(db, table, kept);
        if (sql.isNull()) {
            if (shape && shape->sql)
                shape->columns = r;
            return r;
        }
        const bool autoincrement = sql.contains(QLatin1String("autoincrement"), Qt::CaseInsensitive);
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid"));
        q.addBindValue(bare(table));
        if (!q.exec())
            return r;
        int pkCount = 0;
        while (q.next()) {
            CatalogColumn c;
            c.name = q.value(0).toString();
            splitTypeText(q.value(1).toString(), c.dataType, c.maxLength);
            const int pk = q.value(3).toInt();
            pkCount += pk > 0 ? 1 : 0;
            if (c.dataType == QLatin1String("integer")) {
                c.dataType = QStringLiteral("int");
                c.identity = pk > 0 && autoincrement;
            }
            c.nullable = q.value(2).toInt() == 0 && !(pk > 0 && c.identity);
            r << c;
        }
        if (pkCount != 1)
            for (CatalogColumn& c : r)
                c.identity = false;
        if (shape && !q.lastError().isValid())
            shape->columns = r;
        return r;
    }

    QList<CatalogIndex> indexes(const QSqlDatabase& db, const QString& table) const override {
        SqliteConnectionState* kept = sqliteKeptCatalog(db);
        SqliteTableShape* shape = keptShape(kept, table);
        if (shape && shape->indexes)
            return *shape->indexes;
        QList<CatalogIndex> r;
        const QString sql = tableSql(db, table, kept);
        if (sql.isNull()) {
            if (shape && shape->sql)
                shape->indexes = r;
            return r;
        }
        bool complete = true;
        // The primary key: its columns from the table's description, its
        // name from the CONSTRAINT clause of the table's definition.
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"));
            q.addBindValue(bare(table));
            CatalogIndex pk;
            pk.primary = pk.unique = true;
            complete = q.exec();
            if (complete)
                while (q.next())
                    pk.columns << q.value(0).toString();
            if (!pk.columns.isEmpty()) {
                pk.name = primaryKeyName(sql);
                r << pk;
            }
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY name"));
        q.addBindValue(bare(table));
        if (!q.exec())
            return r;
        while (q.next()) {
            if (q.value(2).toString() == QLatin1String("pk"))
                continue;
            CatalogIndex ix;
            ix.name = q.value(0).toString();
            ix.unique = q.value(1).toInt() != 0;
            QSqlQuery c(db);
            c.prepare(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
            c.addBindValue(ix.name);
            if (c.exec())
                while (c.next())
                    ix.columns << c.value(0).toString();
            else
                complete = false;
            r << ix;
        }
        if (shape && complete && !q.lastError().isValid())
            shape->indexes = r;
        return r;
    }

    QString columnType(SqlType type, int width) const override {
        if (type == SqlType::VarChar)
            return QStringLiteral("varchar(%1)").arg(width);
        return typeName(type);
    }

    QString boolLiteral(bool value) const override {
        return value ? QStringLiteral("1") : QStringLiteral("0");
    }

    // Text that sorts and compares in time order and that SQLite's own date
    // functions read.
    QVariant dateValue(const QDateTime& value) const override {
        if (!value.isValid())
            return QVariant(QMetaType(QMetaType::QString));
        return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

    QString likeOperator() const override { return QStringLiteral("LIKE"); }

    // The LIKE function folds case and so uses no index; the range does. In
    // the Ukrainian collation the case forms of a letter differ only at a
    // later level than the letters themselves, lower case first, and U+FFFF
    // sorts after every character: every text beginning with a case form of
    // P lies in [lower(P), P + U+FFFF). A text whose lower bound cannot be
    // trusted (marks, control characters) gets none.
    QString prefixCondition(const QString& expression) const override {
        const QString collate = QStringLiteral(" COLLATE ") + collationName();
        return QLatin1Char('(') + expression + QStringLiteral(" >= ?") + collate + QStringLiteral(" AND ") +
               expression + QStringLiteral(" < ?") + collate + QStringLiteral(" AND ") +
               likeCondition(expression) + QLatin1Char(')');
    }

    QVariantList prefixValues(const QString& text) const override {
        bool plain = true;
        for (const QChar c : text)
            if (!(c.isLetterOrNumber() || c.isSpace() || c.isPunct() || c.isSymbol()) || c.isMark())
                plain = false;
        return {plain ? text.toLower() : QString(QLatin1String("")), text + QChar(0xFFFF),
                likePattern(text, Match::Prefix)};
    }

    int nextKey(QSqlDatabase& db, const QString& table, const QString& column) const override {
        QSqlQuery q(db);
        // A write that changes nothing takes the database's write lock now,
        // so that no other workstation reads the same maximum before we post.
        q.exec(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE 0")
                   .arg(quoteIdentifier(table), quoteIdentifier(column)));
        const QString sql = QStringLiteral("SELECT COALESCE(MAX(%2), 0) + 1 FROM %1")
                                .arg(quoteIdentifier(table), quoteIdentifier(column));
        if (!q.exec(sql) || !q.next())
            throw VlmError(sqlError(sql, q));
        return q.value(0).toInt();
    }

    QString adaptSql(const QString& sql) const override { return adapt(sql, *this, false); }

    void prepareConnection(QSqlDatabase& db) const override {
        sqlite3* h = sqliteHandle(db);
        if (!h)
            return;
        // Reads go on beside another program's write; the choice waits for
        // no other program's lock.
        sqlite3_busy_timeout(h, 0);
        SqliteLog::choose(h);
        // Another program writing the same file makes this connection wait,
        // not fail.
        sqlite3_busy_timeout(h, SqliteLog::kBusyTimeoutMs);
        // The connection's state (its collator, its kept catalog answers)
        // lives as long as its collation.
        auto* state = new SqliteConnectionState(h);
        SqliteConnectionState* previous = nullptr;
        {
            QMutexLocker lock(&sqliteStatesMutex());
            previous = sqliteStates().value(h);
            sqliteStates().insert(h, state);
        }
        if (sqlite3_create_collation_v2(h, "vlm_uk", SQLITE_UTF8, state, sqliteCollate,
                                        destroyConnectionState) != SQLITE_OK) {
            // Refused (SQLite then leaves the state to its maker): the
            // collation made before, if any, stays.
            {
                QMutexLocker lock(&sqliteStatesMutex());
                if (previous)
                    sqliteStates().insert(h, previous);
                else
                    sqliteStates().remove(h);
            }
            delete state;
            state = previous;
        }
        const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        sqlite3_create_function_v2(h, "like", 2, flags, nullptr, sqliteLike, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(h, "like", 3, flags, nullptr, sqliteLike, nullptr, nullptr, nullptr);
        // Long lists sorted by an index read table pages out of order: mapped,
        // they come from memory instead of a read call per row.
        SqliteMappings::track();
        sqlite3_exec(h, "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr);
        // A bulk edit of thousands of parcels changes pages all over the
        // file in one transaction: with the default 2 MB of cache the changed
        // pages spill to the file (and the journal is synced) long before the
        // commit.
        sqlite3_exec(h, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        sqlite3_set_authorizer(h, sqliteWatchSchema, state);
    }

private:
    // The table's CREATE text; a null string when there is no such table
    // (or it cannot be read). Kept in the connection's answers when given.
    static QString tableSql(const QSqlDatabase& db, const QString& table, SqliteConnectionState* kept) {
        SqliteTableShape* shape = keptShape(kept, table);
        if (shape && shape->sql)
            return *shape->sql;
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"));
        q.addBindValue(bare(table));
        if (!q.exec())
            return QString();
        QString sql;
        if (q.next())
            sql = q.value(0).toString().isNull() ? QStringLiteral("") : q.value(0).toString();
        if (shape && !q.lastError().isValid())
            shape->sql = sql;
        return sql;
    }

    static QString primaryKeyName(const QString& createSql) {
        const QList<SqlToken> t = SqlTokens::significant(SqlTokens::tokenize(createSql));
        for (int i = 0; i + 3 < t.size(); ++i)
            if (t[i].isWord("constraint") && t[i + 1].isName() && t[i + 2].isWord("primary") &&
                t[i + 3].isWord("key"))
                return t[i + 1].name();
        return QString();
    }
};

// ---- PostgreSQL ------------------------------------------------------------

class PostgresDialect : public SqlDialect {
public:
    DbKind kind() const override { return DbKind::PostgreSQL; }
    // Qt's own driver when VLM_PG_DRIVER names it ("QPSQL"), for comparison.
    QString driverName() const override {
        static const QString name = qEnvironmentVariable("VLM_PG_DRIVER") == QLatin1String("QPSQL")
                                        ? QStringLiteral("QPSQL")
                                        : PgDriver::registeredName();
        return name;
    }

    QString quoteIdentifier(const QString& name) const override {
        QString n = bare(name).toLower();
        const QString system = pgSystemColumnSpelling(n);
        if (!system.isEmpty())
            n = system;
        n.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + n + QLatin1Char('"');
    }

    bool tableExists(const QSqlDatabase& db, const QString& table) const override {
        // The session keeps the names of every table, read in one statement.
        if (const auto kept = keptRows(db, QStringLiteral("tables"), &tablesSql))
            return kept->contains(bare(table).toLower());
        return !catalogRows(db, tablesSql(true), bare(table)).isEmpty();
    }

    QStringList tableNames(const QSqlDatabase& db) const override {
        QStringList r;
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT c.relname FROM pg_class c WHERE ") + schemaTable() +
                   QStringLiteral(
                       " AND c.relkind IN ('r', 'p') AND c.relnamespace <> pg_my_temp_schema() AND ") +
                   tableVisible() + QStringLiteral(" ORDER BY c.relname")))
            while (q.next())
                r << q.value(0).toString();
        return r;
    }

    QList<CatalogColumn> columns(const QSqlDatabase& db, const QString& table) const override {
        QList<CatalogColumn> r;
        for (const QVariantList& row : tableRows(db, QStringLiteral("columns"), table, &columnsSql)) {
            CatalogColumn c;
            c.name = row[1].toString();
            const QString t = row[2].toString();
            c.dataType = registerTypeName(t);
            c.maxLength = row[3].isNull() ? 0 : row[3].toInt();
            c.nullable = row[4].toString() == QLatin1String("YES");
            c.identity = row[5].toString() == QLatin1String("YES") ||
                         row[6].toString().startsWith(QLatin1String("nextval("));
            r << c;
        }
        return r;
    }

    QList<CatalogIndex> indexes(const QSqlDatabase& db, const QString& table) const override {
        QList<CatalogIndex> r;
        for (const QVariantList& row : tableRows(db, QStringLiteral("indexes"), table, &indexesSql)) {
            if (row[4].isNull())
                continue;
            const QString name = row[1].toString();
            if (r.isEmpty() || r.last().name != name) {
                CatalogIndex ix;
                ix.name = name;
                ix.unique = row[2].toBool();
                ix.primary = row[3].toBool();
                r << ix;
            }
            r.last().columns << row[4].toString();
        }
        return r;
    }

    QString columnType(SqlType type, int width) const override {
        switch (type) {
        case SqlType::Int:
            return QStringLiteral("integer");
        case SqlType::Float:
            return QStringLiteral("double precision");
        case SqlType::VarChar:
            return QStringLiteral("varchar(%1)").arg(width);
        case SqlType::DateTime:
            return QStringLiteral("timestamp");
        case SqlType::Bit:
            return QStringLiteral("boolean");
        case SqlType::Text:
            return QStringLiteral("text");
        case SqlType::Image:
            return QStringLiteral("bytea");
        }
        return QString();
    }

    QString boolLiteral(bool value) const override {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }

    // The session's time zone is the workstation's (prepareConnection), so a
    // local date and time is stored as the same wall-clock value.
    QVariant dateValue(const QDateTime& value) const override {
        if (!value.isValid())
            return QVariant(QMetaType(QMetaType::QDateTime));
        return QVariant(value);
    }

    QString likeOperator() const override { return QStringLiteral("ILIKE"); }

    int nextKey(QSqlDatabase& db, const QString& table, const QString& column) const override {
        QSqlQuery q(db);
        // Only one writer at a time may compute the next key; readers go on.
        // Outside a transaction the lock is refused and the value is unguarded.
        q.exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(quoteIdentifier(table)));
        const QString sql = QStringLiteral("SELECT COALESCE(MAX(%2), 0) + 1 FROM %1")
                                .arg(quoteIdentifier(table), quoteIdentifier(column));
        if (!q.exec(sql) || !q.next())
            throw VlmError(sqlError(sql, q));
        return q.value(0).toInt();
    }

    QString adaptSql(const QString& sql) const override { return adapt(sql, *this, true); }

    void prepareConnection(QSqlDatabase& db) const override {
        QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        if (zone.isEmpty())
            return;
        zone.replace(QLatin1Char('\''), QLatin1String("''"));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SET TIME ZONE '%1'").arg(zone)))
            q.exec(QStringLiteral("SET TIME ZONE LOCAL"));
    }

private:
    // The columns, types, lengths, nullability and defaults that
    // information_schema.columns shows to this login, read from the catalog
    // itself (the view is planned whole for every table, several times
    // slower); the table's name first. One table's (its name bound to the
    // "?") or, without a name, every table's.
    static QString columnsSql(bool oneTable) {
        return QStringLiteral(
                   "SELECT c.relname, a.attname, "
                   "CASE WHEN t.typtype = 'd' THEN "
                   "(SELECT CASE WHEN bt.typelem <> 0 AND bt.typlen = -1 THEN 'ARRAY' "
                   "WHEN bt.typnamespace = 'pg_catalog'::regnamespace THEN format_type(t.typbasetype, NULL) "
                   "ELSE 'USER-DEFINED' END FROM pg_type bt WHERE bt.oid = t.typbasetype) "
                   "WHEN t.typelem <> 0 AND t.typlen = -1 THEN 'ARRAY' "
                   "WHEN t.typnamespace = 'pg_catalog'::regnamespace THEN format_type(a.atttypid, NULL) "
                   "ELSE 'USER-DEFINED' END, "
                   "information_schema._pg_char_max_length(information_schema._pg_truetypid(a.*, t.*), "
                   "information_schema._pg_truetypmod(a.*, t.*)), "
                   "CASE WHEN a.attnotnull OR t.typtype = 'd' AND t.typnotnull THEN 'NO' ELSE 'YES' END, "
                   "CASE WHEN a.attidentity IN ('a', 'd') THEN 'YES' ELSE 'NO' END, "
                   "CASE WHEN a.attgenerated = '' THEN pg_get_expr(ad.adbin, ad.adrelid) END "
                   "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid JOIN pg_type t ON t.oid = "
                   "a.atttypid "
                   "LEFT JOIN pg_attrdef ad ON ad.adrelid = a.attrelid AND ad.adnum = a.attnum WHERE ") +
               schemaTable() + (oneTable ? QStringLiteral(" AND c.relname = lower(?)") : QString()) +
               QStringLiteral(
                   " AND c.relkind IN ('r', 'v', 'f', 'p') "
                   "AND NOT pg_is_other_temp_schema(c.relnamespace) AND a.attnum > 0 AND NOT a.attisdropped "
                   "AND (pg_has_role(c.relowner, 'USAGE') OR "
                   "has_column_privilege(c.oid, a.attnum, 'SELECT, INSERT, UPDATE, REFERENCES')) "
                   "ORDER BY c.relname, a.attnum");
    }

    // The relations a statement may name as a table, the name first: one
    // table's (its name bound to the "?") or every one's.
    static QString tablesSql(bool oneTable) {
        return QStringLiteral("SELECT c.relname FROM pg_class c WHERE ") + schemaTable() +
               (oneTable ? QStringLiteral(" AND c.relname = lower(?)") : QString()) +
               QStringLiteral(" AND c.relkind IN ('r', 'v', 'f', 'p') AND ") + tableVisible();
    }

    // One row per indexed column in the index's order, the table's name
    // first; the column's name is null for an expression, which names no
    // column.
    static QString indexesSql(bool oneTable) {
        // The key's columns are unnested rather than counted out with
        // generate_series, whose guessed thousand rows per index cost enough
        // to have the server compile the read before running it.
        return QStringLiteral(
                   "SELECT c.relname, ic.relname, ix.indisunique, ix.indisprimary, a.attname "
                   "FROM pg_class c JOIN pg_index ix ON ix.indrelid = c.oid "
                   "JOIN pg_class ic ON ic.oid = ix.indexrelid "
                   "CROSS JOIN LATERAL unnest(ix.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord) "
                   "LEFT JOIN pg_attribute a ON a.attrelid = ix.indrelid AND a.attnum = k.attnum "
                   "AND k.attnum > 0 WHERE k.ord <= ix.indnatts AND ") +
               schemaTable() + (oneTable ? QStringLiteral(" AND c.relname = lower(?)") : QString()) +
               QStringLiteral(" ORDER BY c.relname, ix.indisprimary DESC, ic.relname, k.ord");
    }

    // A table's catalog rows. On the program's own driver every table's rows
    // are read at once, the first time a data set asks, and kept for the
    // session (PgDriver::keptCatalog); a table the memo does not hold, or
    // another driver, is read by itself.
    static QList<QVariantList> tableRows(const QSqlDatabase& db, const QString& key, const QString& table,
                                         QString (*sql)(bool)) {
        if (const auto kept = keptRows(db, key, sql)) {
            const auto it = kept->constFind(bare(table).toLower());
            if (it != kept->cend())
                return *it;
        }
        return catalogRows(db, sql(true), bare(table));
    }

    // Every table's catalog rows of the kind, read once and kept for the
    // session; none on another driver or when the read fails.
    static std::shared_ptr<const PgDriver::CatalogRows> keptRows(const QSqlDatabase& db, const QString& key,
                                                                 QString (*sql)(bool)) {
        const auto* pg = dynamic_cast<const PgDriver*>(db.driver());
        if (!pg)
            return nullptr;
        std::shared_ptr<const PgDriver::CatalogRows> kept = pg->keptCatalog(key);
        if (kept)
            return kept;
        const quint64 generation = PgDriver::definitionsGeneration();
        PgDriver::CatalogRows all;
        for (QVariantList& row : catalogRows(db, sql(false), std::nullopt))
            all[row[0].toString()] << std::move(row);
        if (all.isEmpty())
            return nullptr;
        pg->keepCatalog(key, std::move(all), generation);
        return pg->keptCatalog(key);
    }

    // The rows of a catalog read with its one value, if any, bound to its "?"; none
    // when it fails. Straight through libpq the statement, its value and the
    // request for its rows go out at once, one round trip; the driver takes
    // three (it prepares the statement, runs it and drops it), and data sets
    // read the catalog as they open. While another statement of the driver
    // still has rows to come, the read goes through the driver.
    static QList<QVariantList> catalogRows(const QSqlDatabase& db, const QString& sql,
                                           const std::optional<QString>& value) {
        QList<QVariantList> rows;
        PGconn* pg = DriverHandles::postgresOf(db);
        if (!pg || PQtransactionStatus(pg) == PQTRANS_ACTIVE) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(sql);
            if (value)
                q.addBindValue(*value);
            if (!q.exec())
                return rows;
            while (q.next()) {
                QVariantList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i);
                rows << row;
            }
            return rows;
        }
        const QByteArray text = QString(sql).replace(QLatin1Char('?'), QLatin1String("$1")).toUtf8();
        const QByteArray bound = value ? value->toUtf8() : QByteArray();
        const char* values[] = {bound.constData()};
        std::unique_ptr<PGresult, decltype(&PQclear)> res(
            PQexecParams(pg, text.constData(), value ? 1 : 0, nullptr, values, nullptr, nullptr, 0),
            &PQclear);
        if (PQresultStatus(res.get()) != PGRES_TUPLES_OK)
            return rows;
        const int columns = PQnfields(res.get());
        for (int r = 0; r < PQntuples(res.get()); ++r) {
            QVariantList row;
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(res.get(), r, c)) {
                    row << QVariant();
                    continue;
                }
                const char* v = PQgetvalue(res.get(), r, c);
                switch (PQftype(res.get(), c)) {
                case kBoolOid:
                    row << QVariant(v[0] == 't');
                    break;
                case kInt2Oid:
                case kInt4Oid:
                    row << QVariant(QByteArray(v).toInt());
                    break;
                default:
                    row << QVariant(QString::fromUtf8(v));
                }
            }
            rows << row;
        }
        return rows;
    }
    static constexpr Oid kBoolOid = 16;
    static constexpr Oid kInt2Oid = 21;
    static constexpr Oid kInt4Oid = 23;

    // The catalog conditions behind information_schema.tables: a relation of
    // the current schema (never another session's temporary one) that this
    // login owns or has some right on.
    static QString schemaTable() {
        return QStringLiteral(
            "c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())");
    }
    static QString tableVisible() {
        return QStringLiteral(
            "NOT pg_is_other_temp_schema(c.relnamespace) AND (pg_has_role(c.relowner, 'USAGE') OR "
            "has_table_privilege(c.oid, 'SELECT, INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER') OR "
            "has_any_column_privilege(c.oid, 'SELECT, INSERT, UPDATE, REFERENCES'))");
    }

    static QString registerTypeName(const QString& pgType) {
        if (pgType == QLatin1String("integer"))
            return QStringLiteral("int");
        if (pgType == QLatin1String("double precision"))
            return QStringLiteral("float");
        if (pgType == QLatin1String("character varying"))
            return QStringLiteral("varchar");
        if (pgType == QLatin1String("timestamp without time zone"))
            return QStringLiteral("datetime");
        if (pgType == QLatin1String("boolean"))
            return QStringLiteral("bit");
        if (pgType == QLatin1String("bytea"))
            return QStringLiteral("image");
        return pgType;
    }
};
} // namespace

// ---- shared ------------------------------------------------------------------

const SqlDialect& SqlDialect::forKind(DbKind kind) {
    static const SqliteDialect sqlite;
    static const PostgresDialect pg;
    return kind == DbKind::SQLite ? static_cast<const SqlDialect&>(sqlite) : pg;
}

void SqlDialect::prepareConnection(QSqlDatabase&) const {}

quint64 SqlDialect::sqliteSchemaGeneration() {
    return g_sqliteSchemaGeneration.load(std::memory_order_relaxed);
}

bool SqlDialect::isReservedWord(const QString& word) {
    return reservedWords().contains(word.toLower());
}

std::optional<CatalogColumn> SqlDialect::column(const QSqlDatabase& db, const QString& table,
                                                const QString& column) const {
    const QString want = bare(column);
    for (const CatalogColumn& c : columns(db, table))
        if (c.name.compare(want, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

bool SqlDialect::indexExists(const QSqlDatabase& db, const QString& table, const QString& index) const {
    const QString want = bare(index);
    for (const CatalogIndex& ix : indexes(db, table))
        if (ix.name.compare(want, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString SqlDialect::typeName(SqlType type) {
    switch (type) {
    case SqlType::Int:
        return QStringLiteral("int");
    case SqlType::Float:
        return QStringLiteral("float");
    case SqlType::VarChar:
        return QStringLiteral("varchar");
    case SqlType::DateTime:
        return QStringLiteral("datetime");
    case SqlType::Bit:
        return QStringLiteral("bit");
    case SqlType::Text:
        return QStringLiteral("text");
    case SqlType::Image:
        return QStringLiteral("image");
    }
    return QString();
}

std::optional<SqlType> SqlDialect::typeFromName(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("int") || n == QLatin1String("integer"))
        return SqlType::Int;
    if (n == QLatin1String("float") || n == QLatin1String("double precision") || n == QLatin1String("real"))
        return SqlType::Float;
    if (n == QLatin1String("varchar") || n == QLatin1String("character varying"))
        return SqlType::VarChar;
    if (n == QLatin1String("datetime") || n == QLatin1String("timestamp"))
        return SqlType::DateTime;
    if (n == QLatin1String("bit") || n == QLatin1String("boolean"))
        return SqlType::Bit;
    if (n == QLatin1String("text"))
        return SqlType::Text;
    if (n == QLatin1String("image") || n == QLatin1String("bytea") || n == QLatin1String("blob"))
        return SqlType::Image;
    return std::nullopt;
}

QString SqlDialect::collationName() {
    return QStringLiteral("vlm_uk");
}

QVariant SqlDialect::dateValue(const QDate& value) const {
    return dateValue(value.isValid() ? QDateTime(value, QTime(0, 0)) : QDateTime());
}

QDateTime SqlDialect::dateFromDb(const QVariant& value) {
    if (value.isNull())
        return QDateTime();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    const QString s = value.toString().trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                          "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(s, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    const QDateTime iso = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (iso.isValid())
        return iso;
    // A wall date and time that is no local moment: where the zone skips
    // it, the offset in force a day before gives the moment meant.
    if (s.size() < 19 || (s[10] != QLatin1Char(' ') && s[10] != QLatin1Char('T')))
        return iso;
    const QDate date = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    QTime time = QTime::fromString(s.mid(11), QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(s.mid(11), QStringLiteral("HH:mm:ss.zzz"));
    if (!date.isValid() || !time.isValid())
        return iso;
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const int before = QDateTime::fromMSecsSinceEpoch(wall - 86400000LL, Qt::LocalTime).offsetFromUtc();
    return QDateTime::fromMSecsSinceEpoch(wall - qint64(before) * 1000, Qt::LocalTime);
}

QString SqlDialect::likeCondition(const QString& expression) const {
    return expression + QLatin1Char(' ') + likeOperator() + QStringLiteral(" ? ESCAPE '\\'");
}

QString SqlDialect::likePattern(const QString& text, Match match) {
    QString r;
    r.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            r += QLatin1Char('\\');
        r += c;
    }
    if (match == Match::Contains)
        r.prepend(QLatin1Char('%'));
    if (match != Match::Exact)
        r += QLatin1Char('%');
    return r;
}

QString SqlDialect::prefixCondition(const QString& expression) const {
    return likeCondition(expression);
}

QVariantList SqlDialect::prefixValues(const QString& text) const {
    return {likePattern(text, Match::Prefix)};
}

QString SqlDialect::insertSql(const QString& table, const QStringList& columns,
                              const QString& returningKey) const {
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(table);
    if (columns.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList names, marks;
        for (const QString& c : columns) {
            names << quoteIdentifier(c);
            marks << QStringLiteral("?");
        }
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (!returningKey.isEmpty())
        sql += QStringLiteral(" RETURNING ") + quoteIdentifier(returningKey);
    return sql;
}

QVariant SqlDialect::insertRow(QSqlDatabase& db, const QString& table, const QStringList& columns,
                               const QVariantList& values, const QString& returningKey) const {
    const QString sql = insertSql(table, columns, returningKey);
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw VlmError(sqlError(sql, q));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw VlmError(sqlError(sql, q));
    if (returningKey.isEmpty())
        return QVariant();
    if (!q.next())
        throw VlmError(sqlError(sql, q));
    return q.value(0);
}
