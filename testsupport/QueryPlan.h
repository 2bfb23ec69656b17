#pragma once
// The plan SQLite chooses for a statement, for tests that an index is used.
#include "platform/sql/DbConnection.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

// The lines of SQLite's query plan for the statement (SQL in the register's
// portable form, made fit by the dialect; values bound in order), one step
// to a line.
inline QString queryPlan(const DbConnection& c, const QString& sql, const QVariantList& binds = {}) {
    QSqlQuery q(c.database());
    EXPECT_TRUE(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + c.dialect().adaptSql(sql)))
        << sql.toStdString();
    for (const QVariant& v : binds)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << sql.toStdString();
    QStringList lines;
    while (q.next())
        lines << q.value(3).toString();
    return lines.join('\n');
}
