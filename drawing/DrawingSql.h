#pragma once
#include "geometry/GeometryDbSql.h"
#include "platform/sql/DbConnection.h"

#include <memory>
#include <vector>

// Statements of the drawing model on the register's tables: names in {},
// values bound. Kept alive until the reader goes, so that a statement run in
// a transaction outlives it.
class DrawingSql {
public:
    explicit DrawingSql(DbConnection& c) : m_db(c.database()), m_dialect(c.dialect()) {}
    Geometry::Db::Sql::Statement& run(const QString& sql, const QVariantList& binds = {}) {
        m_statements.push_back(std::make_unique<Geometry::Db::Sql::Statement>(m_db, m_dialect, sql));
        Geometry::Db::Sql::Statement& q = *m_statements.back();
        for (int i = 0; i < binds.size(); ++i)
            q.bind(i, binds[i]);
        q.exec();
        return q;
    }
    Geometry::Db::Sql::Statement& prepare(const QString& sql) {
        m_statements.push_back(std::make_unique<Geometry::Db::Sql::Statement>(m_db, m_dialect, sql));
        return *m_statements.back();
    }
    QSqlDatabase database() const { return m_db; }
    const SqlDialect& dialect() const { return m_dialect; }

private:
    QSqlDatabase m_db;
    const SqlDialect& m_dialect;
    std::vector<std::unique_ptr<Geometry::Db::Sql::Statement>> m_statements;
};
