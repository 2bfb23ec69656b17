/*
 * Turns script text into statements and executes them one at a time on an open connection. The
 * text is cut on tokens rather than characters, and each piece remembers its starting line so that
 * a failure can name it. Table definitions are parsed into a schema description and rebuilt for
 * the connected back end, while everything else passes through the dialect's rewrite. The options
 * obtained from preparing the database are computed once per runner and shared by its statements;
 * a batch obtains them before its transaction opens.
 */
#include "data/ScriptRunner.h"

#include "platform/VlmError.h"
#include "platform/sql/SqlTokens.h"
#include "platform/sql/Transaction.h"
#include "platform/system/CodePage.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {
using Tokens = QList<SqlToken>;

// Rejoins the tokens of the half-open range with single spaces, so varchar(10) comes back as
// "varchar ( 10 )". The result serves error messages and is also the type text that readColumn
// parses. An end past the last token is tolerated.
QString text(const Tokens& t, int from, int to) {
    QStringList parts;
    for (int i = from; i < to && i < t.size(); ++i)
        parts << t[i].text;
    return parts.join(QLatin1Char(' '));
}

// Index of the closing parenthesis matching the one at `open`.
int matching(const Tokens& t, int open) {
    // The depth returns to zero only at the partner of the first parenthesis, so nested ones such
    // as decimal(10,2) are stepped over. Unbalanced input gives -1, which callers must handle.
    int depth = 0;
    for (int i = open; i < t.size(); ++i) {
        if (t[i].isPunct('('))
            ++depth;
        else if (t[i].isPunct(')') && --depth == 0)
            return i;
    }
    return -1;
}

// The pieces between from and to separated by top-level commas.
QList<QPair<int, int>> commaPieces(const Tokens& t, int from, int to) {
    // Pieces are half-open index pairs. "A decimal(10,2), B int" gives two pieces, because the
    // comma inside the parentheses is met at depth 1. A trailing comma adds no piece, but a
    // doubled comma yields an empty one, which readColumn rejects.
    QList<QPair<int, int>> r;
    int depth = 0, start = from;
    for (int i = from; i < to; ++i) {
        if (t[i].isPunct('('))
            ++depth;
        else if (t[i].isPunct(')'))
            --depth;
        else if (t[i].isPunct(',') && depth == 0) {
            r << qMakePair(start, i);
            start = i + 1;
        }
    }
    if (start < to)
        r << qMakePair(start, to);
    return r;
}

// A possibly owner-qualified name starting at i; i moves past it.
QString readName(const Tokens& t, int& i) {
    QString name;
    if (i < t.size() && t[i].isName())
        name = t[i++].name();
    // Each further part replaces the one before, so dbo.Area yields Area and the owner is dropped.
    while (i + 1 < t.size() && t[i].isPunct('.') && t[i + 1].isName()) {
        name = t[i + 1].name();
        i += 2;
    }
    return name;
}

// Reads the column names of a key list: (A ASC, B DESC) gives A and B, the sort directions being
// discarded. Without a closing parenthesis the loop does not run and the list is empty.
QStringList nameList(const Tokens& t, int open) {
    QStringList r;
    const int close = matching(t, open);
    for (int i = open + 1; i < close; ++i)
        if (t[i].isName() && !t[i].isWord("asc") && !t[i].isWord("desc"))
            r << t[i].name();
    return r;
}

[[noreturn]] void unreadable(const QString& what) {
    throw VlmError(QStringLiteral("Не разобрано описание таблицы: %1").arg(what));
}

// An ALTER TABLE that ends before the column it should name.
[[noreturn]] void noColumn(const Tokens& t, int at) {
    unreadable(QStringLiteral("не указано поле после \"%1\"").arg(text(t, 0, at)));
}

// Reads one column from the half-open range: the first token is its name and the rest is its type
// text. An empty range has to be refused before the first token is touched, since the start may
// lie one past the end of the list.
SchemaDdl::ColumnSpec readColumn(const Tokens& t, int from, int to) {
    if (from >= to || from >= t.size())
        noColumn(t, from);
    int i = from;
    if (!t[i].isName())
        unreadable(text(t, from, to));
    const QString name = t[i].name();
    SchemaDdl::ColumnSpec spec;
    QString why;
    if (!SchemaDdl::parseColumnType(text(t, i + 1, to), spec, &why))
        unreadable(name + QStringLiteral(": ") + why);
    spec.column.name = name;
    return spec;
}
} // namespace

// The dialect is held by reference, so it must outlive the runner.
ScriptRunner::ScriptRunner(const QSqlDatabase& db, const SqlDialect& dialect)
    : m_db(db), m_dialect(dialect) {}

QList<ScriptRunner::Statement> ScriptRunner::statements(const QString& script) {
    const Tokens t = SqlTokens::tokenize(script);
    QList<Statement> out;
    QString cur;
    int line = 1;      // the line the next token starts on
    int firstLine = 0; // the line of the statement's first significant token
    // Ends the current statement. A piece made only of blanks and comments never sets firstLine
    // and is dropped, so ";;" or a closing comment produces no empty statement.
    auto flush = [&]() {
        if (firstLine > 0)
            out << Statement{cur.trimmed(), firstLine};
        cur.clear();
        firstLine = 0;
    };
    for (int i = 0; i < t.size(); ++i) {
        // Taken before the token's own line breaks are counted: a quoted text spanning three lines
        // belongs to the line where it starts, while the token after it gets the later number.
        const int tokenLine = line;
        line += int(t[i].text.count(QLatin1Char('\n')));
        if (t[i].isPunct(';')) {
            flush();
            continue;
        }
        if (t[i].isWord("go")) {
            // GO separates statements only when it stands at the start of a line and is followed
            // by a line break, a comment or the end of the script. Anywhere else, as in "select go
            // from t", it remains part of the statement.
            const bool lineStart =
                i == 0 || (t[i - 1].kind == SqlToken::Space && t[i - 1].text.contains(QLatin1Char('\n')));
            const bool lineEnd =
                i + 1 == t.size() ||
                (t[i + 1].kind == SqlToken::Space && t[i + 1].text.contains(QLatin1Char('\n'))) ||
                (t[i + 1].kind == SqlToken::Comment);
            if (lineStart && lineEnd) {
                flush();
                continue;
            }
        }
        if (firstLine == 0 && t[i].kind != SqlToken::Space && t[i].kind != SqlToken::Comment)
            firstLine = tokenLine;
        cur += t[i].text;
    }
    flush();
    return out;
}

QStringList ScriptRunner::split(const QString& script) {
    QStringList out;
    for (const Statement& s : statements(script))
        out << s.text;
    return out;
}

std::optional<Schema::Table> ScriptRunner::parseCreateTable(const QString& statement, bool* ifNotExists) {
    const Tokens t = SqlTokens::significant(SqlTokens::tokenize(statement));
    if (t.size() < 3 || !t[0].isWord("create") || !t[1].isWord("table"))
        return std::nullopt;
    int i = 2;
    bool ine = false;
    if (i + 2 < t.size() && t[i].isWord("if") && t[i + 1].isWord("not") && t[i + 2].isWord("exists")) {
        ine = true;
        i += 3;
    }
    // Written only once the statement is known to be a CREATE TABLE; for others the caller's value
    // stays as it was.
    if (ifNotExists)
        *ifNotExists = ine;
    Schema::Table table;
    table.name = readName(t, i);
    if (table.name.isEmpty() || i >= t.size() || !t[i].isPunct('('))
        unreadable(statement.left(80));
    const int close = matching(t, i);
    if (close < 0)
        unreadable(statement.left(80));
    // what may follow the list: SQL Server's "ON [PRIMARY]" and nothing else
    if (close + 1 < t.size() && !(t[close + 1].isWord("on") && close + 3 == t.size()))
        unreadable(table.name + QStringLiteral(": ") + text(t, close + 1, t.size()));
    QString identity;
    for (const auto& [from, to] : commaPieces(t, i + 1, close)) {
        // A piece is either a table-level PRIMARY KEY, optionally named by CONSTRAINT, or a
        // column. The name is read first because it precedes the words that tell the two apart.
        int k = from;
        QString constraint;
        if (t[k].isWord("constraint") && k + 1 < to) {
            constraint = t[k + 1].name();
            k += 2;
        }
        if (k + 1 < to && t[k].isWord("primary") && t[k + 1].isWord("key")) {
            k += 2;
            while (k < to && (t[k].isWord("clustered") || t[k].isWord("nonclustered")))
                ++k;
            if (k >= to || !t[k].isPunct('('))
                unreadable(table.name + QStringLiteral(": PRIMARY KEY"));
            table.key = nameList(t, k);
            table.primaryKeyName = constraint;
            continue;
        }
        // A named constraint other than a primary key is refused, so the table is never created
        // with it silently missing.
        if (!constraint.isEmpty())
            unreadable(table.name + QStringLiteral(": CONSTRAINT ") + constraint);
        const SchemaDdl::ColumnSpec spec = readColumn(t, from, to);
        table.columns << spec.column;
        if (spec.identity)
            identity = spec.column.name;
        if (spec.primaryKey) {
            table.key = QStringList{spec.column.name};
            table.primaryKeyName = spec.constraintName;
        }
    }
    if (table.columns.isEmpty())
        unreadable(table.name);
    // An identity column must be the whole key. "ID int identity" without a PRIMARY KEY makes ID
    // the key, whereas an identity ID beside PRIMARY KEY (A, ID) is refused.
    if (!identity.isEmpty()) {
        if (!table.key.isEmpty() &&
            (table.key.size() != 1 || table.key[0].compare(identity, Qt::CaseInsensitive) != 0))
            unreadable(table.name + QStringLiteral(": IDENTITY вне первичного ключа"));
        table.key = QStringList{identity};
        table.keyKind = Schema::KeyKind::Identity;
    } else if (!table.key.isEmpty()) {
        table.keyKind = Schema::KeyKind::Assigned;
    }
    // Checked after all pieces are read, because a PRIMARY KEY clause may come before the columns
    // it names.
    for (const QString& k : table.key)
        if (!table.column(k))
            unreadable(table.name + QStringLiteral(": ключ ") + k);
    // A key name that merely follows the pattern, such as PR_Area on table Area, is cleared; only
    // a differing name is kept.
    if (table.primaryKeyName.compare(QStringLiteral("PR_") + table.name, Qt::CaseInsensitive) == 0)
        table.primaryKeyName.clear();
    return table;
}

const SchemaDdl::Options& ScriptRunner::options() {
    if (!m_options)
        m_options = SchemaDdl::prepareDatabase(m_db, m_dialect);
    return *m_options;
}

void ScriptRunner::execStatement(const QString& statement) {
    bool ifNotExists = false;
    if (const auto table = parseCreateTable(statement, &ifNotExists)) {
        if (ifNotExists && m_dialect.tableExists(m_db, table->name))
            return;
        SchemaDdl::exec(m_db, SchemaDdl::createTable(*table, m_dialect, options()));
        return;
    }
    const Tokens t = SqlTokens::significant(SqlTokens::tokenize(statement));
    if (t.size() > 4 && t[0].isWord("alter") && t[1].isWord("table")) {
        int i = 2;
        const QString table = readName(t, i);
        // ADD CONSTRAINT and ADD PRIMARY KEY describe no column, so they fall through to the
        // dialect's rewrite at the end.
        if (i < t.size() && t[i].isWord("add") && i + 1 < t.size() && !t[i + 1].isWord("constraint") &&
            !t[i + 1].isWord("primary")) {
            ++i;
            if (t[i].isWord("column"))
                ++i;
            // Called for its effect: the database must be prepared before a column is added, also
            // when execStatement is used without run.
            options();
            // "ADD COLUMN" with nothing after it leaves no pieces and is reported as a missing
            // column. Otherwise "ADD A int, B int" becomes two separate additions, so an
            // unreadable second piece throws after the first column was added, and undoing that is
            // left to the surrounding transaction.
            const auto pieces = commaPieces(t, i, t.size());
            if (pieces.isEmpty())
                noColumn(t, i);
            for (const auto& [from, to] : pieces)
                SchemaDdl::addColumn(m_db, m_dialect, table, readColumn(t, from, to).column);
            return;
        }
        if (i + 1 < t.size() && t[i].isWord("alter") && t[i + 1].isWord("column")) {
            options();
            SchemaDdl::alterColumn(m_db, m_dialect, table, readColumn(t, i + 2, t.size()).column);
            return;
        }
    }
    SchemaDdl::exec(m_db, {m_dialect.adaptSql(statement)});
}

void ScriptRunner::run(const QString& script, const QString& name, bool ownTransaction) {
    const QList<Statement> list = statements(script);
    if (list.isEmpty())
        return;
    options(); // prepared outside the batch: a refused CREATE COLLATION must not spoil it
    auto failure = [&name](const QString& reason) {
        return VlmError(QStringLiteral("Ошибка выполнения сценария %1:\n%2").arg(name, reason));
    };
    // Stays empty when the batch joins the caller's transaction; the caller then decides on commit
    // or rollback.
    std::optional<Transaction> transaction;
    if (ownTransaction)
        transaction.emplace(m_db);
    for (const Statement& s : list) {
        // Rethrown with the script's name and the statement's line. The exception leaves before
        // the commit below, so later statements do not run.
        try {
            execStatement(s.text);
        } catch (const VlmError& e) {
            throw VlmError(QStringLiteral("Ошибка выполнения сценария %1, строка %2:\n%3")
                               .arg(name)
                               .arg(s.line)
                               .arg(e.message()));
        }
    }
    if (transaction) {
        // The commit can fail by itself, and no single statement is to blame then, so the message
        // carries no line.
        try {
            transaction->commit();
        } catch (const VlmError& e) {
            throw failure(e.message());
        }
    }
}

bool ScriptRunner::runFile(const QString& path, bool ownTransaction) {
    QFile f(path);
    if (!f.exists())
        return false;
    // A file that exists but cannot be opened is an error, unlike a missing one, so a script is
    // not skipped unnoticed.
    if (!f.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(path));
    run(CodePage::decodeUtf8OrCp1251(f.readAll()), path, ownTransaction);
    return true;
}
