#pragma once
// A fresh register database per test on either back end, with the register
// builder to write parcels and contours as rows. VLM_BOTH_BACKENDS(Suite,
// Name, GeoDb& t) defines DbSuite.Name (SQLite) and PgSuite.Name
// (PostgreSQL, skipped without a server) over one body.
#include "data/SchemaUpgrade.h"
#include "data/tests/WholeSchema.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/TestDb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using GeoPoint = RowPoint;

// The register's whole schema on the shared two-back-end fixture.
struct GeoDb : TestDb, RegisterBuilder {
    Geometry::Db::RecalcSettings settings;

    static std::unique_ptr<GeoDb> open(DbKind kind) {
        std::unique_ptr<GeoDb> t(new GeoDb);
        WholeSchema::start(*t, kind);
        return t;
    }
    static std::unique_ptr<GeoDb> sqlite() { return open(DbKind::SQLite); }
    static std::unique_ptr<GeoDb> postgres() { return open(DbKind::PostgreSQL); }

    // Contours are written without a number.
    int addContour(int idObject) const {
        return contour({.ID_Object = idObject, .Number = QVariant(QMetaType(QMetaType::Int))});
    }

    // Every row of the tables as text, to compare a database before and after
    // (blobs in hex, numbers to the last digit).
    QString snapshot(const QStringList& tables) const {
        QString out;
        for (const QString& t : tables) {
            QSqlQuery query(db());
            query.exec(QStringLiteral("SELECT * FROM ") + q(t) + QStringLiteral(" ORDER BY 1"));
            out += t + QStringLiteral(":\n");
            while (query.next()) {
                for (int i = 0; i < query.record().count(); ++i) {
                    const QVariant v = query.value(i);
                    if (v.isNull())
                        out += QStringLiteral("NULL");
                    else if (v.metaType() == QMetaType::fromType<QByteArray>())
                        out += QString::fromLatin1(v.toByteArray().toHex());
                    else if (v.metaType() == QMetaType::fromType<double>())
                        out += QString::number(v.toDouble(), 'g', 17);
                    else
                        out += v.toString();
                    out += QLatin1Char('|');
                }
                out += QLatin1Char('\n');
            }
        }
        return out;
    }

    // Makes the server refuse a change of the table: every update and insert,
    // or only those of the row whose key column holds key.
    void failOn(const QString& table, const QString& keyColumn = QString(), int key = 0) {
        const QString when =
            keyColumn.isEmpty() ? QString() : QStringLiteral("NEW.%1 = %2").arg(q(keyColumn)).arg(key);
        for (const QString& op : {QStringLiteral("INSERT"), QStringLiteral("UPDATE")}) {
            TestDb::failOn(table, op, when);
            m_failing.append({table, op});
        }
    }
    void clearFailures() {
        for (const auto& [table, op] : m_failing)
            stopFailing(table, op);
        m_failing.clear();
    }
    // SQL text as the server takes it, not adapted.
    void raw(const QString& sql) const {
        QSqlQuery query(db());
        if (!query.exec(sql))
            throw VlmError(sql + QStringLiteral(": ") + query.lastError().text());
    }

private:
    GeoDb() : RegisterBuilder(conn) {}
    QList<std::pair<QString, QString>> m_failing;
};
