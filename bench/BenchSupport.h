#pragma once
// What the database benchmarks share: a working folder of their own and
// statements that print the database's complaint instead of failing quietly.
#include "platform/system/AppPaths.h"
#include "platform/system/Registry.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>
#include <cstdio>

namespace Bench {

// The registry file, working folder and current folder of a run, with the
// login a start takes without asking.
inline void useFolder(const QString& folder, const QString& login = QStringLiteral("sa")) {
    Registry::setFilePath(QDir(folder).filePath(QStringLiteral("registry.ini")));
    AppPaths::setWorkFolder(folder);
    QDir::setCurrent(folder);
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("LastUser"), login);
}

inline bool complain(const QString& sql, const QSqlError& error) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(error.text()));
    return false;
}

// A prepared statement with its values bound.
inline bool exec(QSqlQuery& q) {
    return q.exec() || complain(q.lastQuery(), q.lastError());
}

inline bool exec(QSqlQuery& q, const QString& sql) {
    return q.exec(sql) || complain(sql, q.lastError());
}

inline bool exec(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    return exec(q, sql);
}

// Binds the values in order and runs the prepared statement.
inline bool insert(QSqlQuery& q, const QVariantList& values) {
    for (const QVariant& v : values)
        q.addBindValue(v);
    return exec(q);
}

} // namespace Bench
