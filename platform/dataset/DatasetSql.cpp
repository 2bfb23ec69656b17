/*
 * Builds and runs the SQL a dataset reads and writes with. For reading, planReading keeps the
 * one-pass text of onePassSql or splits the statement into a body without its order (m_openSql)
 * and a total order (m_pageOrder), from which the pages are made; an empty m_pageOrder means one
 * pass. For writing, writeRecord turns the current row into a statement kept by its shape, runs it
 * and merges what the server returns into the row. Parameters are looked up by lower-case names,
 * those beginning with vlm_ being the code's own. A failed prepare or exec becomes a VlmError.
 */
#include "platform/dataset/Dataset.h"

#include "platform/VlmError.h"
#include "platform/dataset/DatasetFilter.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/dataset/DatasetInternal.h"
#include "platform/sql/ConnectionLost.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/LockWait.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlTokens.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <sqlite3.h>

using namespace DatasetInternal;

namespace DatasetInternal {

QString msgNotFound(const QString& name) {
    return QStringLiteral("Поле '%1' не найдено").arg(name);
}

QString sqlErrorText(const QSqlQuery& q, const QString& sql) {
    const QSqlError e = q.lastError();
    // A lost session is no fault of the statement: it is not shown.
    if (connectionLost(e) || connectionLost(q.driver()))
        return ConnectionLost::Text();
    // Nor is a wait for a silent server that the user ended.
    if (LockWait::UnansweredStop(e))
        return e.databaseText();
    // The server's own words come first; the general text stands in only when the driver gave
    // none. The statement follows on a new line, so the message tells what was run.
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t + QLatin1Char('\n') + sql;
}

QStringList splitNames(const QString& names) {
    QStringList r;
    // Blank pieces are dropped and the rest trimmed: "A; ;B" gives "A" and "B".
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            r << t;
    }
    return r;
}

// The names of ":Name" placeholders, outside quotes and comments; "::" casts are not placeholders.
QStringList placeholders(const QString& sql) {
    QStringList r;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // A doubled quote needs no case of its own: 'it''s' reads as two quoted pieces side by
        // side, and nothing in either is looked at. An unclosed quote runs to the end of the text
        // and ends the scan.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n && sql[j] != close)
                ++j;
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                i += 2;
                continue;
            }
            int j = i + 1;
            // A name begins with a letter or underscore, so the ":30" of an unquoted 10:30 is no
            // placeholder. When no name follows, j stays at i + 1 and the scan goes on right after
            // the colon.
            if (j < n && (sql[j].isLetter() || sql[j] == QLatin1Char('_')) &&
                (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
                while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                bool seen = false;
                for (const QString& p : r)
                    seen = seen || p.compare(name, Qt::CaseInsensitive) == 0;
                // A name is listed once, whatever its case, at its first place and in its first
                // spelling. addWrite relies on this order when values are bound by position.
                if (!seen)
                    r << name;
            }
            i = j;
        } else {
            ++i;
        }
    }
    return r;
}

// Whether pages may be read with a LIMIT: a SELECT without its own limit.
bool pageable(const QString& sql) {
    const QList<SqlToken> t = SqlTokens::significant(SqlTokens::tokenize(sql));
    if (t.isEmpty() || !(t.first().isWord("SELECT") || t.first().isWord("WITH")))
        return false;
    // Only words outside parentheses count: "SELECT * FROM (SELECT A FROM T LIMIT 5) x" can still
    // take a LIMIT of its own, while the same LIMIT at the end of the text could not be followed
    // by another. A closing ";" also refuses the text, so planReading strips it before asking.
    int depth = 0;
    for (const SqlToken& k : t) {
        if (k.isPunct('('))
            ++depth;
        else if (k.isPunct(')'))
            --depth;
        else if (depth == 0 && (k.isWord("LIMIT") || k.isWord("OFFSET") || k.isWord("FETCH") ||
                                k.isWord("FOR") || k.isWord("INTO") || k.isPunct(';')))
            return false;
    }
    return true;
}

// The table of a query over one table ("Select * From Object Where ..."),
// empty for joins, groups and unions.
QString singleTable(const QString& sql) {
    const QList<SqlToken> t = SqlTokens::significant(SqlTokens::tokenize(sql));
    if (t.isEmpty() || !t.first().isWord("SELECT"))
        return QString();
    // What stands in parentheses is passed over, so a subquery in the Where, "ID In (Select ...)",
    // leaves this a query over one table.
    int depth = 0;
    int from = -1;
    for (int i = 0; i < t.size(); ++i) {
        const SqlToken& k = t[i];
        if (k.isPunct('('))
            ++depth;
        else if (k.isPunct(')'))
            --depth;
        else if (depth == 0) {
            if ((i == 1 && k.isWord("DISTINCT")) || k.isWord("GROUP") || k.isWord("UNION") ||
                k.isWord("INTERSECT") || k.isWord("EXCEPT") || k.isWord("HAVING") || k.isWord("JOIN"))
                return QString();
            if (from < 0 && k.isWord("FROM"))
                from = i;
        }
    }
    if (from < 0 || from + 1 >= t.size() || !t[from + 1].isName())
        return QString();
    int i = from + 1;
    QString name = t[i].text;
    while (i + 2 < t.size() && t[i + 1].isPunct('.') && t[i + 2].isName()) {
        name += QLatin1Char('.') + t[i + 2].text;
        i += 2;
    }
    ++i;
    // A word here that starts no Where or Order is the table's alias, as in "Object O" or "Object
    // AS O".
    if (i < t.size() && t[i].kind == SqlToken::Word && !t[i].isWord("WHERE") && !t[i].isWord("ORDER")) {
        if (t[i].isWord("AS"))
            ++i;
        ++i; // alias
    }
    // After the name and alias only Where, Order or the end may follow. This is what refuses a
    // comma join: in "From A, B" the token here is the comma.
    if (i < t.size() && !(t[i].isWord("WHERE") || t[i].isWord("ORDER") || t[i].isPunct(';')))
        return QString();
    return SqlTokens::bareName(name);
}

FieldType typeFromDecl(const QString& declared, int& size) {
    const QString d = declared.trimmed().toLower();
    size = 0;
    const int open = d.indexOf(QLatin1Char('('));
    // The number is the first one in the parentheses: "varchar(50)" gives 50, "numeric(10,2)"
    // gives 10, and "varchar(max)" gives 0, since toInt yields 0 for a word. It is set whatever
    // type is found below.
    if (open >= 0)
        size =
            d.mid(open + 1).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(','), 0, 0).trimmed().toInt();
    const QString base = open >= 0 ? d.left(open).trimmed() : d;
    if (base.isEmpty())
        return FieldType::Unknown;
    if (base.contains(QLatin1String("char")))
        return FieldType::String;
    if (base == QLatin1String("text") || base.contains(QLatin1String("clob")))
        return FieldType::Memo;
    if (base == QLatin1String("bit") || base.contains(QLatin1String("bool")))
        return FieldType::Boolean;
    // The order of these tests matters. "bigint" contains "int" and would end as Integer if asked
    // after it; likewise "date" and "time" are compared whole further down before the looser test
    // that takes "datetime" and "timestamp".
    if (base.contains(QLatin1String("bigint")) || base == QLatin1String("int8"))
        return FieldType::LargeInt;
    if (base.contains(QLatin1String("int")))
        return FieldType::Integer;
    if (base.contains(QLatin1String("float")) || base.contains(QLatin1String("real")) ||
        base.contains(QLatin1String("double")) || base.contains(QLatin1String("numeric")) ||
        base.contains(QLatin1String("decimal")) || base.contains(QLatin1String("money")))
        return FieldType::Float;
    if (base == QLatin1String("date"))
        return FieldType::Date;
    if (base == QLatin1String("time"))
        return FieldType::Time;
    if (base.contains(QLatin1String("date")) || base.contains(QLatin1String("time")))
        return FieldType::DateTime;
    if (base.contains(QLatin1String("blob")) || base.contains(QLatin1String("image")) ||
        base.contains(QLatin1String("binary")) || base.contains(QLatin1String("bytea")))
        return FieldType::Blob;
    return FieldType::Unknown;
}

FieldType typeFromMeta(const QSqlField& f, int& size) {
    size = 0;
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QString:
        // Only a text with a known length is a String. Qt gives a length of -1 when it cannot
        // tell, and such a column becomes a Memo with size 0.
        if (f.length() > 0) {
            size = f.length();
            return FieldType::String;
        }
        return FieldType::Memo;
    default:
        return FieldType::Unknown;
    }
}

// Declared types of the result columns on SQLite, where the driver reports
// most of them as text.
std::vector<QString> sqliteDeclTypes(const QSqlQuery& q) {
    std::vector<QString> r;
    const QSqlResult* res = q.result();
    if (!res)
        return r;
    const QVariant h = res->handle();
    // The handle's type depends on the driver, so its name is checked before the cast. On another
    // driver the list comes back empty.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return r;
    sqlite3_stmt* st = *static_cast<sqlite3_stmt* const*>(h.constData());
    if (!st)
        return r;
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        const char* d = sqlite3_column_decltype(st, i);
        // SQLite has no declared type for an expression and gives null. An empty string keeps its
        // place, so that position i in the list is still column i; typeFromDecl makes Unknown of
        // it.
        r.push_back(d ? QString::fromUtf8(d) : QString());
    }
    return r;
}

// Cuts the outermost ORDER BY off a statement: body gets the text without it, items its columns.
// True with no items means that no order was found; false means an order that is not made of plain
// names, and items may then hold those read before the one that failed.
bool splitOrderBy(const QString& sql, QString& body, QList<OrderItem>& items) {
    const QList<SqlToken> all = SqlTokens::tokenize(sql);
    // The significant tokens with their places in the whole list.
    QList<int> at;
    // Structure is judged on the significant tokens, but the text is cut at their places in the
    // full list, so comments and spacing in the body survive.
    for (int i = 0; i < all.size(); ++i)
        if (all[i].kind != SqlToken::Space && all[i].kind != SqlToken::Comment)
            at << i;
    int depth = 0, order = -1;
    for (int j = 0; j < at.size(); ++j) {
        // An ORDER BY in parentheses, as in "OVER (ORDER BY A)" or a subquery, is not the
        // statement's own. The last one found at depth 0 is taken.
        const SqlToken& t = all[at[j]];
        if (t.isPunct('('))
            ++depth;
        else if (t.isPunct(')'))
            --depth;
        else if (depth == 0 && t.isWord("ORDER") && j + 1 < at.size() && all[at[j + 1]].isWord("BY"))
            order = j;
    }
    items.clear();
    body = sql;
    if (order < 0) {
        // "SELECT * FROM (query) alias WHERE ...", as a rule wraps a user's
        // query: the rows keep the order of the query inside.
        if (at.size() < 6 || !all[at[0]].isWord("SELECT") || !all[at[1]].isPunct('*') ||
            !all[at[2]].isWord("FROM") || !all[at[3]].isPunct('('))
            return true;
        int close = -1;
        depth = 0;
        // Finds the parenthesis closing the one at token 3: the count goes from 0 to 1 there and
        // the first return to 0 is the match, however many pairs lie between.
        for (int j = 3; j < at.size() && close < 0; ++j) {
            if (all[at[j]].isPunct('('))
                ++depth;
            else if (all[at[j]].isPunct(')') && --depth == 0)
                close = j;
        }
        if (close < 0)
            return true;
        depth = 0;
        for (int j = close + 1; j < at.size(); ++j) {
            const SqlToken& t = all[at[j]];
            // A join, group or union outside the parentheses makes rows that no longer follow the
            // inner order, so the statement counts as having none. A Where alone only drops rows
            // and keeps it.
            if (t.isPunct('('))
                ++depth;
            else if (t.isPunct(')'))
                --depth;
            else if (depth == 0 && (t.isPunct(',') || t.isWord("JOIN") || t.isWord("GROUP") ||
                                    t.isWord("HAVING") || t.isWord("UNION") || t.isWord("INTERSECT") ||
                                    t.isWord("EXCEPT") || t.isWord("DISTINCT")))
                return true;
        }
        QString innerBody;
        // The inner text goes the same way, so wraps within wraps are followed down. For "SELECT *
        // FROM (SELECT A FROM T ORDER BY A) x WHERE A > 1" items gets A, and the body is the same
        // statement without the inner ORDER BY.
        if (!splitOrderBy(SqlTokens::join(all.mid(at[3] + 1, at[close] - at[3] - 1)), innerBody, items))
            return false;
        // The line breaks matter: the trimmed inner body may end in a "--" comment, which would
        // otherwise swallow the closing parenthesis.
        if (!items.isEmpty())
            body = SqlTokens::join(all.mid(0, at[3] + 1)) + QLatin1Char('\n') + innerBody +
                   QLatin1Char('\n') + SqlTokens::join(all.mid(at[close]));
        return true;
    }
    body = SqlTokens::join(all.mid(0, at[order])).trimmed();
    QList<QList<SqlToken>> parts(1);
    depth = 0;
    // Starts past ORDER and BY. Commas split the list only at depth 0, so the arguments of a
    // function stay in one part, which is then refused as no plain name.
    for (int j = order + 2; j < at.size(); ++j) {
        const SqlToken& t = all[at[j]];
        if (t.isPunct(';'))
            break;
        if (t.isPunct('('))
            ++depth;
        else if (t.isPunct(')'))
            --depth;
        if (depth == 0 && t.isPunct(','))
            parts.append(QList<SqlToken>());
        else
            parts.last().append(t);
    }
    for (QList<SqlToken> p : parts) {
        OrderItem item;
        // NULLS FIRST or LAST is taken off before ASC or DESC because it stands after them: "Name
        // DESC NULLS LAST" gives nulls = 2, then desc, then the column Name. nulls stays 0 when
        // nothing is said.
        if (p.size() >= 2 && p.last().kind == SqlToken::Word && p[p.size() - 2].isWord("NULLS")) {
            if (p.last().isWord("FIRST"))
                item.nulls = 1;
            else if (p.last().isWord("LAST"))
                item.nulls = 2;
            else
                return false;
            p.removeLast();
            p.removeLast();
        }
        if (!p.isEmpty() && (p.last().isWord("ASC") || p.last().isWord("DESC"))) {
            item.desc = p.last().isWord("DESC");
            p.removeLast();
        }
        // A name, perhaps qualified: "O.IKN".
        if (p.isEmpty() || p.size() % 2 == 0)
            return false;
        for (int i = 0; i < p.size(); ++i)
            if (i % 2 ? !p[i].isPunct('.') : !p[i].isName())
                return false;
        item.column = p.last().name();
        items << item;
    }
    return true;
}

QList<OrderItem> indexOrder(const QString& fields) {
    QList<OrderItem> r;
    for (const QString& f : splitNames(fields)) {
        // "Name DESC" sorts that field downwards; "Name NULLS FIRST" (or
        // LAST) puts its empty values there on every server.
        OrderItem item;
        item.column = f;
        for (const auto& [ending, nulls] :
             {std::pair{QLatin1String(" NULLS FIRST"), 1}, std::pair{QLatin1String(" NULLS LAST"), 2}})
            if (item.column.endsWith(ending, Qt::CaseInsensitive)) {
                // The NULLS ending must go first. In "Name DESC NULLS LAST" the last space would
                // otherwise stand before LAST, and DESC would not be seen.
                item.column.chop(ending.size());
                item.nulls = nulls;
            }
        const QString f2 = item.column;
        const int sp = f2.lastIndexOf(QLatin1Char(' '));
        if (sp > 0) {
            // The last word is cut off only when it is a direction, so a column whose name has a
            // space, "Full Name", stays whole.
            const QString word = f2.mid(sp + 1).toUpper();
            if (word == QLatin1String("DESC") || word == QLatin1String("ASC")) {
                item.column = f2.left(sp).trimmed();
                item.desc = word == QLatin1String("DESC");
            }
        }
        r << item;
    }
    return r;
}

// Gives a field's value in the form it is bound in. Written values, key values and the sort values
// of locateNext all pass through here, so what is compared has the same form as what was stored.
QVariant toDb(const SqlDialect& d, const DatasetField& f, const QVariant& v) {
    switch (f.dataType()) {
    case FieldType::Date:
        // An empty date also goes through the dialect, as a null QDate, rather than being bound as
        // a plain NULL like the other types.
        return d.dateValue(isNull(v) ? QDate() : v.toDate());
    case FieldType::DateTime:
        return d.dateValue(isNull(v) ? QDateTime() : v.toDateTime());
    case FieldType::Time:
        // A time is bound as text to the second; milliseconds are dropped.
        return isNull(v) ? QVariant() : QVariant(v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case FieldType::Boolean:
        return isNull(v) ? QVariant() : SqlDialect::boolValue(v.toBool());
    default:
        return isNull(v) ? QVariant() : v;
    }
}

} // namespace DatasetInternal

// --- Reading statements ------------------------------------------------------

QString Dataset::onePassSql() const {
    QString from;
    bool wrapped = false;
    if (!m_tableName.isEmpty()) {
        from = QStringLiteral("SELECT * FROM ") + q(m_tableName);
    } else {
        from = conn().dialect().adaptSql(m_sql).trimmed();
        // The text may be put in parentheses below, where a ";" would end the statement too early.
        // The loop also removes several in a row with spaces between.
        while (from.endsWith(QLatin1Char(';')))
            from = from.chopped(1).trimmed();
        // A query linked by fields or sorted by the client is narrowed and
        // sorted around its own text.
        const bool linked = m_master && !m_paramLink && !m_detailFields.isEmpty();
        // With nothing to add, the query runs as written and keeps its own ORDER BY, even one that
        // splitOrderBy could not read.
        if (!linked && m_indexFieldNames.isEmpty())
            return from;
        // The query ends on its own line, so that a "--" comment at its end does not take in the
        // parenthesis. Conditions and order then name its columns through vlm_s.
        from = QStringLiteral("SELECT * FROM (\n") + from + QStringLiteral("\n) vlm_s");
        wrapped = true;
    }
    QString sql = from;
    if (m_master && !m_paramLink && !m_detailFields.isEmpty()) {
        QStringList cond;
        for (int i = 0; i < m_detailFields.size(); ++i)
            cond << (wrapped ? QStringLiteral("vlm_s.") : QString()) + q(m_detailFields[i]) +
                        QStringLiteral(" = :vlm_m%1").arg(i);
        sql += QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND "));
    }
    // Only a plain table without index fields gets here. Its order is the primary key, so the
    // schema must be known before the key is read below.
    if (m_indexFieldNames.isEmpty() && !wrapped)
        ensureSchema();
    const QStringList order = m_indexFieldNames.isEmpty() ? m_primaryKey : splitNames(m_indexFieldNames);
    if (!order.isEmpty()) {
        QStringList o;
        for (const QString& f : order) {
            // "Name DESC" sorts that field downwards.
            QString name = f;
            QString dir;
            const int sp = f.lastIndexOf(QLatin1Char(' '));
            if (sp > 0) {
                const QString word = f.mid(sp + 1).toUpper();
                if (word == QLatin1String("DESC") || word == QLatin1String("ASC")) {
                    name = f.left(sp).trimmed();
                    dir = QLatin1Char(' ') + word;
                }
            }
            o << (wrapped ? QStringLiteral("vlm_s.") : QString()) + q(name) + dir;
        }
        sql += QStringLiteral(" ORDER BY ") + o.join(QStringLiteral(", "));
    }
    return sql;
}

QHash<QString, QVariant> Dataset::baseParams() const {
    QHash<QString, QVariant> p = m_params;
    const QVariantList mv = masterValues();
    // masterValues leaves out the names the master has no field for, so the same test is made here
    // and i moves only when it holds. With names A, B, C and no B in the master, C takes value 1,
    // not 2. The master's value replaces one set under the same name.
    if (m_master && m_paramLink) {
        int i = 0;
        for (const QString& name : m_paramNames)
            if (m_master->findField(name))
                p.insert(name.toLower(), mv.value(i++));
    } else {
        // One value for each master field, by position: the conditions on the detail fields refer
        // to the same numbers, :vlm_m0 for the first pair.
        for (int i = 0; i < mv.size(); ++i)
            p.insert(QStringLiteral("vlm_m%1").arg(i), mv[i]);
    }
    return p;
}

// Keyed pages need a key, every sort column and key column once in the
// result, and an order of plain columns; anything else is read in one pass.
void Dataset::planReading() {
    // The one-pass statement is set up first and the order left empty, so each early return below
    // falls back to reading in one pass. The paged form takes over only at the very end, when both
    // members are set together.
    m_pageOrder.clear();
    m_openSql = onePassSql();
    const SqlDialect& d = conn().dialect();
    const bool pg = d.kind() == DbKind::PostgreSQL;
    const bool linked = m_master && !m_paramLink && !m_detailFields.isEmpty();
    QString body;
    QList<OrderItem> order;
    QStringList columns;
    if (!m_tableName.isEmpty()) {
        ensureSchema();
        body = QStringLiteral("SELECT * FROM ") + q(m_tableName);
        if (linked) {
            QStringList cond;
            for (int i = 0; i < m_detailFields.size(); ++i)
                cond << q(m_detailFields[i]) + QStringLiteral(" = :vlm_m%1").arg(i);
            body += QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND "));
        }
        order = indexOrder(m_indexFieldNames);
        columns = m_tableColumns;
    } else {
        QString text = d.adaptSql(m_sql).trimmed();
        while (text.endsWith(QLatin1Char(';')))
            text = text.chopped(1).trimmed();
        if (!pageable(text))
            return;
        QList<OrderItem> own;
        const bool plain = splitOrderBy(text, body, own);
        // Index fields replace the query's own order, so it does not matter then whether that
        // could be read. Without them an unreadable order rules out pages, as there would be no
        // columns to compare by.
        if (!m_indexFieldNames.isEmpty())
            order = indexOrder(m_indexFieldNames);
        else if (!plain)
            return;
        else
            order = own;
        if (linked) {
            QStringList cond;
            for (int i = 0; i < m_detailFields.size(); ++i)
                cond << QStringLiteral("vlm_s.") + q(m_detailFields[i]) +
                            QStringLiteral(" = :vlm_m%1").arg(i);
            body = QStringLiteral("SELECT * FROM (\n") + body + QStringLiteral("\n) vlm_s WHERE ") +
                   cond.join(QStringLiteral(" AND "));
        }
        // The query is probed with its link condition already in place, since body is the text the
        // pages will be cut from. The probe binds m_openParams as they stand at this moment.
        columns = resultColumns(body);
    }
    const QStringList keys = keyFields();
    if (keys.isEmpty())
        return;
    // A name as the result spells it, when the result has it exactly once.
    auto column = [&](const QString& name) -> QString {
        QString found;
        int n = 0;
        for (const QString& c : columns)
            if (c.compare(name, Qt::CaseInsensitive) == 0) {
                found = c;
                ++n;
            }
        // A join that gives ID twice counts 2 and yields an empty name: vlm_q.ID would not tell
        // which of the two is meant. The callers below then give up paging.
        return n == 1 ? found : QString();
    };
    // The catalogue tells which columns hold no NULLs, for a table or a query of one table.
    const QString table = updateTable();
    const bool catalogue = !m_tableName.isEmpty() ||
                           (!table.isEmpty() && singleTable(m_sql).compare(table, Qt::CaseInsensitive) == 0);
    ensureSchema();
    auto notNull = [&](const QString& c) {
        const QString l = c.toLower();
        // For a join nothing is known of the result's columns, so each counts as nullable there.
        if (!catalogue)
            return false;
        if (m_requiredColumns.contains(l) || m_identityColumns.contains(l))
            return true;
        for (const QString& k : m_primaryKey)
            if (k.compare(c, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QStringList keysLeft;
    // A key column missing from the result, or there twice, ends the plan: rows with equal sort
    // values could not be told apart at the edge of a page.
    for (const QString& k : keys) {
        const QString c = column(k);
        if (c.isEmpty())
            return;
        keysLeft << c;
    }
    const QStringList keysAll = keysLeft;
    std::vector<PageSort> sorts;
    auto add = [&](const QString& c, bool desc, int nulls) {
        // A column named again later in an order cannot change it, so the first mention stands
        // with its direction.
        for (const PageSort& s : sorts)
            if (s.column == c)
                return;
        PageSort s;
        s.column = c;
        s.desc = desc;
        // With nothing said, NULLs go where the server puts them: PostgreSQL last going up and
        // first going down, SQLite the other way round. So pg != desc is true for PostgreSQL up
        // and SQLite down. An explicit 1 is first, 2 is last.
        s.nullsLast = nulls == 0 ? pg != desc : nulls == 2;
        s.nullable = !notNull(c);
        s.key = keysAll.contains(c);
        s.rowid = catalogue && d.kind() == DbKind::SQLite && m_identityColumns.contains(c.toLower());
        // A column of the result that the table itself does not have is an expression of the
        // query; computedBound gives such a first column a bound of its own.
        s.computed = catalogue && !m_tableColumns.contains(c, Qt::CaseInsensitive);
        sorts.push_back(s);
        keysLeft.removeAll(c);
    };
    // Once every key column is in, the order is total and the rest adds nothing.
    for (const OrderItem& item : std::as_const(order)) {
        // With the key ID, the order "Name; ID; City" stops after ID, as no two rows are left
        // equal for City to sort.
        if (keysLeft.isEmpty())
            break;
        const QString c = column(item.column);
        if (c.isEmpty())
            return;
        add(c, item.desc, item.nulls);
    }
    // Key columns the order did not name go last, upward, so that each row has a place of its own.
    // The loop runs over a copy because add takes names out of keysLeft.
    for (const QString& c : QStringList(keysLeft))
        add(c, false, 0);
    m_openSql = body;
    m_pageOrder = std::move(sorts);
}

// The columns a query's rows have, asked of the server once per text.
QStringList Dataset::resultColumns(const QString& sql) {
    // Only the last text asked about is remembered.
    if (sql == m_probedSql)
        return m_probedColumns;
    // LIMIT 0 has the server describe the columns without sending rows. It can be appended because
    // pageable has refused texts with a limit of their own; the line break keeps it out of a
    // closing "--" comment.
    const QString probe = sql + QStringLiteral("\nLIMIT 0");
    QSqlQuery qy(conn().database());
    qy.setForwardOnly(true);
    prepareAndBind(qy, probe, m_openParams);
    execOrThrow(qy, probe);
    const QSqlRecord rec = qy.record();
    QStringList r;
    for (int i = 0; i < rec.count(); ++i)
        r << rec.fieldName(i);
    m_probedSql = sql;
    m_probedColumns = r;
    return r;
}

// One page: the first, or the one after the last row read.
QString Dataset::pageSql(bool after, QHash<QString, QVariant>& params) const {
    // The caller's params receive the limit and, for a later page, the values of m_after, so the
    // statement must be run with that same hash.
    params.insert(QStringLiteral("vlm_limit"), m_chunk);
    return after ? keysetRowsSql(m_pageOrder, m_after, params, false) : rowsSql(QString(), m_pageOrder, true);
}

// The rows of the statement that meet a condition, in an order, perhaps
// limited to :vlm_limit rows.
QString Dataset::rowsSql(const QString& where, const std::vector<PageSort>& order, bool limit,
                         const QStringList& select) const {
    // The whole statement becomes a subquery named vlm_q. Conditions, orders and the select list
    // passed in must refer to its columns by that name.
    QString sql = QStringLiteral("SELECT ") +
                  (select.isEmpty() ? QStringLiteral("*") : select.join(QStringLiteral(", "))) +
                  QStringLiteral(" FROM (\n") + m_openSql + QStringLiteral("\n) vlm_q");
    if (!where.isEmpty())
        sql += QStringLiteral("\nWHERE ") + where;
    sql += orderBySql(order);
    if (limit)
        sql += QStringLiteral("\nLIMIT :vlm_limit");
    return sql;
}

QString Dataset::orderBySql(const std::vector<PageSort>& order) const {
    const bool pg = conn().dialect().kind() == DbKind::PostgreSQL;
    QStringList o;
    for (const PageSort& s : order) {
        QString t = QStringLiteral("vlm_q.") + q(s.column) + (s.desc ? QStringLiteral(" DESC") : QString());
        // NULLs are placed explicitly only where the server would put them elsewhere.
        if (s.nullsLast != (pg != s.desc))
            t += s.nullsLast ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        o << t;
    }
    // locateAround cuts the leading "\nORDER BY " off by its length to put a column of its own in
    // front, so this prefix and the one there must stay the same.
    return o.isEmpty() ? QString() : QStringLiteral("\nORDER BY ") + o.join(QStringLiteral(", "));
}

// The page order read backwards: downward columns upward, NULLs at the other end.
std::vector<Dataset::PageSort> Dataset::reversedOrder() const {
    std::vector<PageSort> r = m_pageOrder;
    for (PageSort& s : r) {
        // Both flags turn together. On SQLite an upward column with NULLs first becomes a downward
        // one with NULLs last, which is again the server's default, so orderBySql adds nothing for
        // it.
        s.desc = !s.desc;
        s.nullsLast = !s.nullsLast;
    }
    return r;
}

// SQLite seeks a row value by the index's columns only: an index on the
// expression of a computed first column (a number's sort key) serves a row
// value bounded by that column on its own as well. A column of the table
// keeps the row value alone, which the index of several columns seeks whole.
QString Dataset::computedBound(const std::vector<PageSort>& order) const {
    const PageSort& first = order.front();
    if (!first.computed || first.imprecise || conn().dialect().kind() != DbKind::SQLite)
        return QString();
    // The bound includes equality even when the row value does not, since rows with the same first
    // value may still follow by their later columns. The text ends in AND and is put in front of a
    // condition; an empty result leaves that condition as it is.
    return QStringLiteral("vlm_q.") + q(first.column) +
           (first.desc ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) + QStringLiteral(":vlm_a0 AND ");
}

// Rows after (s1, ..., key) = (v1, ..., k) in an order (with inclusive, that
// row too), as the terms of DatasetInternal::keysetTerms joined.
QString Dataset::keysetCondition(const std::vector<PageSort>& order, const QVariantList& values,
                                 QHash<QString, QVariant>& params, bool inclusive) const {
    QStringList terms =
        keysetTerms(order, values, params, inclusive, [this](const QString& name) { return q(name); });
    // No terms means that no row can come after these values, and the condition must then match
    // nothing. An empty text would have rowsSql read the rows from the start.
    if (terms.isEmpty())
        return QStringLiteral("1 = 0");
    for (QString& t : terms)
        t = QLatin1Char('(') + t + QLatin1Char(')');
    QString cond = terms.join(QStringLiteral("\n OR "));
    const PageSort& first = order.front();
    // For the order Name, ID the bound reads (Name, ID) > (:vlm_a0, :vlm_a1), so ("B", 7) is
    // followed by ("B", 8) and then by ("C", 1). The terms stay in the condition beside it.
    if (rowValueBounds(order, values)) {
        QStringList columns, marks;
        for (size_t i = 0; i < order.size(); ++i) {
            columns << QStringLiteral("vlm_q.") + q(order[i].column);
            marks << QStringLiteral(":vlm_a%1").arg(i);
        }
        // The direction is taken from the first column alone, which is right only if the columns
        // run the same way; this branch leaves that to rowValueBounds.
        const QString op = first.desc ? (inclusive ? QStringLiteral(" <= ") : QStringLiteral(" < "))
                                      : (inclusive ? QStringLiteral(" >= ") : QStringLiteral(" > "));
        return computedBound(order) + QLatin1Char('(') + columns.join(QStringLiteral(", ")) +
               QLatin1Char(')') + op + QLatin1Char('(') + marks.join(QStringLiteral(", ")) +
               QStringLiteral(") AND (") + cond + QLatin1Char(')');
    }
    // A bound on the first column lets the server start from its index.
    const QVariant v0 = values.value(0);
    // The bound must not lose rows. Compared with a NULL value it would match none, and where
    // NULLs come last the rows with NULL still follow "B", yet NULL >= 'B' is not true. In those
    // cases the terms stand alone. Equality is included, as rows with the same first value may
    // follow by a later column.
    if (!isNull(v0) && !first.imprecise && !(first.nullable && first.nullsLast))
        cond = QStringLiteral("vlm_q.") + q(first.column) +
               (first.desc ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) +
               QStringLiteral(":vlm_a0 AND (") + cond + QLatin1Char(')');
    return cond;
}

QVariantList Dataset::masterValues() const {
    QVariantList r;
    if (!m_master)
        return r;
    // With the master closed or without a current record the values are NULL. A link condition "=
    // NULL" holds for no row, so a detail linked by fields is then empty.
    const bool has = m_master->isActive() && m_master->m_cur >= 0;
    if (m_paramLink) {
        for (const QString& name : m_paramNames)
            if (DatasetField* f = m_master->findField(name))
                r << (has ? f->Value() : QVariant());
        return r;
    }
    for (const QString& name : m_masterFields) {
        // A missing master field still gives a NULL, unlike the branch above: the values are
        // matched to the detail fields by position, and leaving one out would shift the rest.
        DatasetField* f = m_master->findField(name);
        r << (has && f ? f->Value() : QVariant());
    }
    return r;
}

void Dataset::prepareAndBind(QSqlQuery& query, const QString& sql,
                             const QHash<QString, QVariant>& params) const {
    if (!query.prepare(sql))
        throw VlmError(sqlErrorText(query, sql));
    // Only names found in the text are bound, so params may hold more than this statement uses.
    // They must be stored in lower case; a name without an entry is bound as NULL.
    for (const QString& name : placeholders(sql))
        query.bindValue(QLatin1Char(':') + name, params.value(name.toLower()));
}

void Dataset::execOrThrow(QSqlQuery& query, const QString& sql) const {
    if (!query.exec())
        throw VlmError(sqlErrorText(query, sql));
}

// Runs the statement with the dataset's own parameters only; no link values of a master are added.
// The result is what the driver counts as changed rows, -1 when it cannot tell.
int Dataset::execSql() {
    QString sql = conn().dialect().adaptSql(m_sql).trimmed();
    QSqlQuery qy(conn().database());
    // Statements without parameters run as they are: the server cannot
    // prepare every kind of statement (CREATE TABLE on PostgreSQL).
    if (placeholders(sql).isEmpty()) {
        if (!qy.exec(sql))
            throw VlmError(sqlErrorText(qy, sql));
    } else {
        prepareAndBind(qy, sql, m_params);
        execOrThrow(qy, sql);
    }
    return qy.numRowsAffected();
}

// --- Writing statements ------------------------------------------------------

namespace {
// Types whose values SQLite keeps as bound when the column was declared
// so: a value read back is the value written, brought to the field's type.
bool keepsValues(FieldType t) {
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Boolean:
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Blob:
        return true;
    // Time is not among the types above, so an SQLite insert asks for such a column back instead
    // of trusting the bound text.
    default:
        return false;
    }
}

// ":vlm_v0", ":vlm_v1", ... (values) and ":vlm_k0", ... (keys), made once.
const QString& mark(bool key, int i) {
    static std::vector<QString> marks[2];
    std::vector<QString>& made = marks[key ? 1 : 0];
    // The next mark's number is the list's size before it is added, so a mark's number is its
    // index. The reference returned is good until the list grows again; the callers copy the text
    // at once.
    while (int(made.size()) <= i)
        made.push_back((key ? QStringLiteral(":vlm_k%1") : QStringLiteral(":vlm_v%1")).arg(made.size()));
    return made[size_t(i)];
}
} // namespace

// An insert gives the fields with a value or one assigned; an update those
// changed, by the key's stored values. Each statement is kept by its shape
// (insert or update, then the fields it writes, -1 before the key's), so
// a series of posts of the same fields binds the values only. An SQLite
// insert returns only what the server may fill or change: fields left out
// (defaults; the identity's value is the row number the insert gives when
// nothing else is returned) and fields whose values may not read back as
// written. PostgreSQL returns the whole row.
void Dataset::writeRecord() {
    ensureSchema();
    DbConnection& c = conn();
    const SqlDialect& d = c.dialect();
    const bool pg = d.kind() == DbKind::PostgreSQL;
    Row& r = m_rows[size_t(rowIndexOf(m_cur))];
    const bool inserting = m_state == State::Insert;
    if (!m_writeColumnsKnown || m_writeColumns.size() != size_t(m_dataFieldCount)) {
        m_writeColumns.assign(size_t(m_dataFieldCount), WriteColumn());
        for (int i = 0; i < m_dataFieldCount; ++i)
            for (const QString& col : m_tableColumns)
                if (col.compare(field(i).name(), Qt::CaseInsensitive) == 0) {
                    const DatasetField& f = field(i);
                    m_writeColumns[size_t(i)] = {q(col), m_identityColumns.contains(col.toLower()),
                                                 !pg && f.m_typeDeclared && keepsValues(f.dataType())};
                    break;
                }
        m_writeColumnsKnown = true;
        // Kept shapes name fields by position: those may be others now.
        m_writeStatements.erase(std::remove_if(m_writeStatements.begin(), m_writeStatements.end(),
                                               [](const WriteStatement& w) { return !w.shape.empty(); }),
                                m_writeStatements.end());
    }
    // The first number tells the kind. An insert of fields 0 and 2 has the shape {1, 0, 2}; an
    // update of field 2 by key field 0 has {2, 2, -1, 0}. The first number has no value, so
    // values[j - 1] belongs to shape[j] up to the -1.
    std::vector<int> shape{inserting ? 1 : 2};
    QVariantList values;
    bool allInTable = true;
    int identity = -1; // the identity field the insert leaves to the server
    if (inserting) {
        for (int i = 0; i < m_dataFieldCount; ++i) {
            const WriteColumn& col = m_writeColumns[size_t(i)];
            if (col.quoted.isEmpty()) {
                allInTable = false;
                continue;
            }
            const QVariant& v = r.values[i];
            // A NULL that nobody assigned is left out, so the column's default applies; an
            // assigned NULL is written as such. For the identity a NULL is left out in both cases,
            // so that the server numbers the row.
            if (isNull(v) && (col.identity || !m_assigned[size_t(i)])) {
                if (col.identity)
                    identity = i;
                continue;
            }
            shape.push_back(i);
            values << toDb(d, field(i), v);
        }
    } else {
        for (int i = 0; i < m_dataFieldCount; ++i) {
            const WriteColumn& col = m_writeColumns[size_t(i)];
            if (col.quoted.isEmpty()) {
                allInTable = false;
                continue;
            }
            const QVariant& v = r.values[i];
            const QVariant& o = m_orig.value(i);
            // Two NULLs count as equal and NULL against a value as a change; the values themselves
            // are compared only when both are there.
            if (isNull(v) == isNull(o) && (isNull(v) || v == o))
                continue;
            shape.push_back(i);
            values << toDb(d, field(i), v);
        }
        // Only the kind is in the shape: nothing was changed, and no statement is sent.
        if (shape.size() == 1)
            return;
        shape.push_back(-1);
        for (const int k : keyIdx()) {
            shape.push_back(k);
            // The stored key, not the edited one: when the key itself was changed, the row is
            // still found under its old value while SET gives the new one.
            values << toDb(d, field(k), m_orig.value(k));
        }
    }
    // The statement depends on the shape alone, never on the values. Its text must mention the
    // marks in the order values were gathered, since execWrite binds by position.
    WriteStatement* w = keptWrite(shape);
    if (!w) {
        const QString table = q(updateTable());
        QString sql;
        bool returns = true;
        if (inserting) {
            QStringList cols, marks, returned;
            for (size_t j = 1; j < shape.size(); ++j) {
                const WriteColumn& col = m_writeColumns[size_t(shape[j])];
                cols << col.quoted;
                marks << mark(false, int(j - 1));
                if (!col.readsBack)
                    returned << col.quoted;
            }
            std::vector<bool> given(size_t(m_dataFieldCount), false);
            for (size_t j = 1; j < shape.size(); ++j)
                given[size_t(shape[j])] = true;
            for (int i = 0; i < m_dataFieldCount; ++i)
                if (!given[size_t(i)] && !m_writeColumns[size_t(i)].quoted.isEmpty() && i != identity)
                    returned << m_writeColumns[size_t(i)].quoted;
            // Once the insert returns a row, lastInsertId is not asked for below, so the identity
            // must then come with that row. When nothing else is needed it is left out and the
            // statement runs without RETURNING.
            if (!returned.isEmpty() && identity >= 0)
                returned << m_writeColumns[size_t(identity)].quoted;
            // An insert with no columns needs its own form, as an empty list of columns and values
            // is not accepted.
            sql = QStringLiteral("INSERT INTO ") + table +
                  (cols.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                                  : QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
                                        QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                                        QLatin1Char(')'));
            if (pg)
                sql += QStringLiteral(" RETURNING *");
            else if (!returned.isEmpty())
                sql += QStringLiteral(" RETURNING ") + returned.join(QStringLiteral(", "));
            else
                returns = false;
        } else {
            QStringList sets, where;
            size_t j = 1;
            // Stops at the -1 that was put before the key fields.
            for (; shape[j] >= 0; ++j)
                sets << m_writeColumns[size_t(shape[j])].quoted + QStringLiteral(" = ") +
                            mark(false, int(j - 1));
            // The first ++j steps over the -1. With {2, 2, -1, 0} the loop above ends at j = 2, so
            // this one starts at 3 and compares key field 0 with :vlm_k0. The marks of the keys
            // are numbered from 0 on their own.
            for (size_t k = 0; ++j < shape.size(); ++k) {
                const int f = shape[j];
                const QString& col = f < m_dataFieldCount ? m_writeColumns[size_t(f)].quoted : QString();
                where << (col.isEmpty() ? q(field(f).name()) : col) + QStringLiteral(" = ") +
                             mark(true, int(k));
            }
            sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                  sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                  where.join(QStringLiteral(" AND ")) + QStringLiteral(" RETURNING *");
        }
        w = &addWrite(sql, shape);
        w->returns = returns;
    }
    // On failure this throws before the row's values are touched, and the statement is gone from
    // the list, w with it.
    execWrite(*w, values);
    // An SQLite insert's values that read back as written are taken as
    // given (all of them when the insert returns nothing).
    if (inserting && !pg)
        for (size_t j = 1; j < shape.size(); ++j)
            if (m_writeColumns[size_t(shape[j])].readsBack)
                r.values[shape[j]] = fromDb(field(shape[j]), values.at(qsizetype(j - 1)));
    if (!w->returns) {
        // The identity is the row number.
        if (identity >= 0)
            r.values[identity] = fromDb(field(identity), w->query->lastInsertId());
        w->query->finish();
    } else {
        const bool returned = w->query->next();
        if (returned)
            mergeReturned(*w, r.values);
        w->query->finish();
        // No row back from an update means that none had the old key any more: it was deleted or
        // its key changed meanwhile. The query is finished first, so the statement is left ready
        // to run again.
        if (!returned && !inserting)
            throw VlmError(msgRowGone());
    }
    if (!allInTable) {
        // Fields from outside the table, such as a joined name, may now show another record's
        // values, so the row is read again. This comes last because the key may include an
        // identity just received. An empty answer leaves the values as they are.
        const QVector<QVariant> fresh = reReadByKey(keyValues(r.values));
        for (int i = 0; i < std::min(int(fresh.size()), m_dataFieldCount); ++i)
            r.values[i] = fresh[i];
    }
}

namespace {
// Whether a kept statement can run again on the connection: not when the
// connection was closed meanwhile (SQLite's statements are then finalized)
// or is another one now.
bool stillPrepared(const QSqlQuery& query, const QSqlDatabase& db) {
    if (query.driver() != db.driver())
        return false;
    const QVariant h = query.result() ? query.result()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return true;
    sqlite3_stmt* st = *static_cast<sqlite3_stmt* const*>(h.constData());
    const QVariant c = db.driver() ? db.driver()->handle() : QVariant();
    // The statement must belong to the connection open now: a driver closed and opened again is
    // the same object with another SQLite handle.
    return st && c.isValid() && qstrcmp(c.typeName(), "sqlite3*") == 0 &&
           sqlite3_db_handle(st) == *static_cast<sqlite3* const*>(c.constData());
}
} // namespace

Dataset::WriteStatement* Dataset::keptWriteWhere(const std::function<bool(const WriteStatement&)>& match) {
    const QSqlDatabase db = conn().database();
    // PostgreSQL is left out of this check because mergeReturned matches its returned columns anew
    // at each run.
    if (conn().dialect().kind() != DbKind::PostgreSQL &&
        m_writeGeneration != SqlDialect::sqliteSchemaGeneration()) {
        // A table changed shape since these were prepared: RETURNING * may
        // give other columns.
        m_writeStatements.clear();
        m_writeGeneration = SqlDialect::sqliteSchemaGeneration();
    }
    auto found = std::find_if(m_writeStatements.begin(), m_writeStatements.end(), match);
    if (found == m_writeStatements.end())
        return nullptr;
    if (!stillPrepared(*found->query, db)) {
        m_writeStatements.erase(found);
        return nullptr;
    }
    // The statement found moves to the end: with A, B, C kept and B used, the list becomes A, C,
    // B. So the front is the one unused the longest, which addWrite drops. The pointer returned is
    // good until the list changes again.
    std::rotate(found, found + 1, m_writeStatements.end());
    return &m_writeStatements.back();
}

Dataset::WriteStatement* Dataset::keptWrite(const std::vector<int>& shape) {
    return keptWriteWhere([&](const WriteStatement& w) { return w.shape == shape; });
}

Dataset::WriteStatement& Dataset::addWrite(const QString& sql, std::vector<int> shape) {
    // A few shapes at most alternate (the fields given in a new row, those changed in an edit).
    if (m_writeStatements.size() >= 8)
        m_writeStatements.erase(m_writeStatements.begin());
    WriteStatement w;
    w.sql = sql;
    w.shape = std::move(shape);
    w.query = std::make_unique<QSqlQuery>(conn().database());
    w.query->setForwardOnly(true);
    // A statement that fails here throws before it joins the list, so the list holds only prepared
    // ones.
    if (!w.query->prepare(sql))
        throw VlmError(sqlErrorText(*w.query, sql));
    for (const QString& name : placeholders(sql)) {
        // binds and keys run in step, in the order the names first appear in the text: binds has
        // the spelling the driver knows, keys the lower-case name by which runWrite looks up its
        // values.
        w.binds << QLatin1Char(':') + name;
        w.keys << name.toLower();
    }
    m_writeStatements.push_back(std::move(w));
    return m_writeStatements.back();
}

void Dataset::execWrite(WriteStatement& w, const QVariantList& values) {
    for (qsizetype i = 0; i < w.binds.size(); ++i)
        w.query->bindValue(w.binds.at(i), values.value(i));
    if (!w.query->exec()) {
        // Prepared afresh next time: nothing of a failed run is carried on.
        const QString msg = sqlErrorText(*w.query, w.sql);
        // The message is taken before this, since erasing destroys the query it is read from. From
        // here on w refers to nothing; callers must not touch it after the throw.
        m_writeStatements.erase(std::find_if(m_writeStatements.begin(), m_writeStatements.end(),
                                             [&](const WriteStatement& e) { return &e == &w; }));
        throw VlmError(msg);
    }
}

Dataset::WriteStatement& Dataset::runWrite(const QString& sql, const QHash<QString, QVariant>& params) {
    WriteStatement* w =
        keptWriteWhere([&](const WriteStatement& e) { return e.shape.empty() && e.sql == sql; });
    if (!w)
        w = &addWrite(sql, {});
    QVariantList values;
    for (const QString& key : std::as_const(w->keys))
        values << params.value(key);
    execWrite(*w, values);
    // The query is still open, so the caller can read what it returned, and should finish with it
    // before another write: that one may move or drop this statement.
    return *w;
}

// Copies the row the query stands on into values. The caller must have had next() succeed; fields
// the statement did not return keep what they had.
void Dataset::mergeReturned(WriteStatement& statement, QVector<QVariant>& values) {
    QSqlQuery& query = *statement.query;
    // On PostgreSQL another workstation may change the table's columns
    // unseen: the returned columns are matched to the fields every time.
    if (!statement.mapped || conn().dialect().kind() == DbKind::PostgreSQL) {
        const QSqlRecord rec = query.record();
        statement.returnedField.assign(size_t(rec.count()), -1);
        for (int i = 0; i < rec.count(); ++i) {
            const DatasetField* f = findField(rec.fieldName(i));
            // Columns without a field, or whose field is not a data field, stay at -1 and are
            // passed over below.
            if (f && f->kind() == FieldKind::Data)
                statement.returnedField[size_t(i)] = f->index();
        }
        statement.mapped = true;
    }
    for (size_t i = 0; i < statement.returnedField.size(); ++i) {
        const int fi = statement.returnedField[i];
        if (fi < 0)
            continue;
        values[fi] = fromDb(*m_fields[size_t(fi)], query.value(int(i)));
    }
}
