#include "exchange/KeyStatements.h"

#include "platform/sql/SqlStatement.h"

#include <QStringList>

#include <algorithm>

namespace Exchange {
namespace {
QString marks(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Keys close enough together that reading the stretch between the least and
// the greatest costs less than looking each up: at most twice as many keys
// in the stretch as in the chunk.
bool closeTogether(const QList<int>& chunk, int& least, int& greatest) {
    if (chunk.isEmpty())
        return false;
    const auto [lo, hi] = std::minmax_element(chunk.cbegin(), chunk.cend());
    least = *lo;
    greatest = *hi;
    return qint64(greatest) - least < 2 * qint64(chunk.size());
}
} // namespace

KeyStatements::KeyStatements(const QSqlDatabase& db, const SqlDialect& dialect)
    : m_db(db), m_dialect(dialect) {}

KeyStatements::~KeyStatements() = default;

SqlStatement& KeyStatements::prepared(const QString& sql, int count) {
    auto& s = m_prepared[{sql, count}];
    if (!s)
        s = std::make_unique<SqlStatement>(
            m_db, m_dialect, sql.arg(count >= 0 ? marks(count) : QStringLiteral("Between ? And ?")));
    return *s;
}

SqlStatement& KeyStatements::Run(const QString& sql, const QList<int>& chunk) {
    SqlStatement& s = prepared(sql, int(chunk.size()));
    const int uses = int(sql.count(QStringLiteral("%1")));
    for (int u = 0; u < uses; ++u)
        for (int i = 0; i < chunk.size(); ++i)
            s.bind(u * int(chunk.size()) + i, chunk[i]);
    s.exec();
    return s;
}

SqlStatement& KeyStatements::RunSpan(const QString& sql, const QList<int>& chunk) {
    int least = 0, greatest = 0;
    if (!closeTogether(chunk, least, greatest))
        return Run(sql.arg(QStringLiteral("In (%1)")), chunk);
    SqlStatement& s = prepared(sql, -1);
    const int uses = int(sql.count(QStringLiteral("%1")));
    for (int u = 0; u < uses; ++u) {
        s.bind(2 * u, least);
        s.bind(2 * u + 1, greatest);
    }
    s.exec();
    return s;
}

bool KeyStatements::CloseTogether(const QList<int>& chunk) {
    int least = 0, greatest = 0;
    return closeTogether(chunk, least, greatest);
}

void KeyStatements::All(const char* sql, const std::function<void(const SqlStatement&)>& row) {
    SqlStatement s(m_db, m_dialect, QString::fromLatin1(sql));
    s.exec();
    while (s.next())
        row(s);
}

} // namespace Exchange
