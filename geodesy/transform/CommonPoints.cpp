/*
 * Keeps common points in a SQLite table and gives them back as CommonPoint values. Each store
 * opens its own connection under a random name, and the methods that touch the table reach it by
 * that name through run, which binds the values and executes one statement. Append returns the ID
 * that Update and Remove later need to find the row.
 */
#include "geodesy/transform/CommonPoints.h"

#include "platform/VlmError.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace {
// The statement run on the store's own SQLite file, its values bound in order.
SqlStatement run(const QString& connection, const QString& sql, const QVariantList& binds = {}) {
    SqlStatement q(QSqlDatabase::database(connection, false), SqlDialect::forKind(DbKind::SQLite), sql,
                   SqlText::Ready);
    for (int i = 0; i < binds.size(); ++i)
        q.bind(i, binds[i]);
    q.exec();
    return q;
}
QVariant activeValue(const std::optional<bool>& a) {
    // The null carries the type bool, so an unset Active is stored as NULL and Rows reads it back
    // as unset.
    return a ? QVariant(*a) : QVariant(QMetaType::fromType<bool>());
}
} // namespace

QString CommonPointStore::FileIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("Transform.sqlite"));
}

CommonPointStore::CommonPointStore(const QString& folder)
    : m_connection(QStringLiteral("vlm_transform_") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    const QString file = FileIn(folder);
    // Asked before the open, since SQLite makes a missing file and the answer would then always be
    // true.
    m_existed = QFileInfo::exists(file);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(file);
    if (!db.open()) {
        const QString reason = db.lastError().text();
        // The handle is let go first, because Qt wants no QSqlDatabase object left on a connection
        // that is being removed. The error text has been copied by then.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw VlmError(QStringLiteral("Не удалось открыть файл %1: %2").arg(file, reason));
    }
    // ID is SQLite's own row number. Without AUTOINCREMENT the highest one can come back: after
    // rows 1, 2, 3 and the removal of 3, the next row is 3 again, so do not keep an ID longer than
    // its row.
    run(m_connection, QStringLiteral("CREATE TABLE IF NOT EXISTS Transform (ID INTEGER PRIMARY KEY, Active "
                                     "BOOLEAN, Name VARCHAR(20), X1 DOUBLE, Y1 DOUBLE, Z1 DOUBLE, X2 DOUBLE, "
                                     "Y2 DOUBLE, Z2 DOUBLE)"));
}

CommonPointStore::~CommonPointStore() {
    {
        // The inner block ends this handle's life before removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QVector<CalcTransform::CommonPoint> CommonPointStore::Rows() const {
    SqlStatement q = run(m_connection, QStringLiteral("SELECT ID, Active, Name, X1, Y1, Z1, X2, Y2, Z2 FROM "
                                                      "Transform ORDER BY ID"));
    QVector<CalcTransform::CommonPoint> rows;
    while (q.next()) {
        CalcTransform::CommonPoint p;
        p.Id = q.value(0).toLongLong();
        p.Active = q.value(1).isNull() ? std::nullopt : std::optional<bool>(q.value(1).toBool());
        p.Name = q.value(2).toString();
        p.X1 = q.value(3).toDouble();
        p.Y1 = q.value(4).toDouble();
        p.Z1 = q.value(5).toDouble();
        p.X2 = q.value(6).toDouble();
        p.Y2 = q.value(7).toDouble();
        p.Z2 = q.value(8).toDouble();
        rows.push_back(p);
    }
    return rows;
}

qint64 CommonPointStore::Append(const CalcTransform::CommonPoint& p) {
    // p.Id is not used. SQLite does not enforce VARCHAR(20), so the name is cut here.
    SqlStatement q =
        run(m_connection,
            QStringLiteral("INSERT INTO Transform (Active, Name, X1, Y1, Z1, X2, Y2, Z2) VALUES (?, ?, "
                           "?, ?, ?, ?, ?, ?)"),
            {activeValue(p.Active), p.Name.left(20), p.X1, p.Y1, p.Z1, p.X2, p.Y2, p.Z2});
    return q.query().lastInsertId().toLongLong();
}

// A point that still has Id 0 has no row to match and must go through Append first.
void CommonPointStore::Update(const CalcTransform::CommonPoint& p) {
    run(m_connection,
        QStringLiteral(
            "UPDATE Transform SET Active = ?, Name = ?, X1 = ?, Y1 = ?, Z1 = ?, X2 = ?, Y2 = ?, Z2 = ? "
            "WHERE ID = ?"),
        {activeValue(p.Active), p.Name.left(20), p.X1, p.Y1, p.Z1, p.X2, p.Y2, p.Z2, p.Id});
}

void CommonPointStore::Remove(qint64 id) {
    run(m_connection, QStringLiteral("DELETE FROM Transform WHERE ID = ?"), {id});
}

void CommonPointStore::Clear() {
    run(m_connection, QStringLiteral("DELETE FROM Transform"));
}

void CommonPointStore::SwapSystems() {
    // SQL takes the right-hand values from the row as it was, so no helper column is needed: X1 =
    // 1, X2 = 5 becomes X1 = 5, X2 = 1.
    run(m_connection,
        QStringLiteral("UPDATE Transform SET X1 = X2, Y1 = Y2, Z1 = Z2, X2 = X1, Y2 = Y1, Z2 = Z1"));
}
