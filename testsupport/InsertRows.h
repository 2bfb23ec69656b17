#pragma once
#include <QList>
#include <QStringList>
#include <QVariantList>

class DbConnection;

// Rows into the table's columns (SQL in the register's portable form),
// values bound in order, a hundred rows to a statement: on PostgreSQL every
// statement is a trip to the server. Failures throw VlmError with the
// statement.
void insertRows(const DbConnection& conn, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows);
