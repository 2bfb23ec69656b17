#include "exchange/KeyStatements.h"

#include "platform/sql/SqlStatement.h"

#include <QStringList>

namespace Exchange {

KeyStatements::KeyStatements(const QSqlDatabase& db, const SqlDialect& dialect)
    : m_db(db), m_dialect(dialect) {}

KeyStatements::~KeyStatements() = default;

SqlStatement& KeyStatements::Run(const QString& sql, const QList<int>& chunk) {
    auto& s = m_prepared[{sql, int(chunk.size())}];
    if (!s) {
        QStringList marks;
        for (qsizetype i = 0; i < chunk.size(); ++i)
            marks << QStringLiteral("?");
        s = std::make_unique<SqlStatement>(m_db, m_dialect, sql.arg(marks.join(QStringLiteral(", "))));
    }
    const int uses = int(sql.count(QStringLiteral("%1")));
    for (int u = 0; u < uses; ++u)
        for (int i = 0; i < chunk.size(); ++i)
            s->bind(u * int(chunk.size()) + i, chunk[i]);
    s->exec();
    return *s;
}

void KeyStatements::All(const char* sql, const std::function<void(const SqlStatement&)>& row) {
    SqlStatement s(m_db, m_dialect, QString::fromLatin1(sql));
    s.exec();
    while (s.next())
        row(s);
}

} // namespace Exchange
