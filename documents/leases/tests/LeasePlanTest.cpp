// On SQLite the leases' sort orders and prefix look-ups read an index, and a
// database made before those indexes gets them at start.
#include "data/SchemaUpgrade.h"
#include "documents/leases/LeaseLogic.h"
#include "documents/leases/tests/LeaseTestSupport.h"
#include "platform/sql/SqlDialect.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
QString plan(Modules& m, const QString& sql, const QVariantList& binds = {}) {
    DbConnection& c = m.conn();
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
} // namespace

TEST(DbLeasePlans, SortsAndPrefixesReadAnIndex) {
    LeaseDb db(DbKind::SQLite);
    Modules& m = db.m;
    const QStringList made = {QStringLiteral("SE_Lease_Kuatu"), QStringLiteral("SE_Lease_Date"),
                              QStringLiteral("SE_Lease_Number"), QStringLiteral("SE_Lease_Leaser"),
                              QStringLiteral("SE_Lease_Lessor")};
    for (const QString& ix : made)
        m.run(QStringLiteral("Drop Index \"%1\"").arg(ix));
    SchemaUpgrade upgrade(m.conn());
    EXPECT_EQ(upgrade.CreateMissingIndexes(), int(made.size()));

    for (const Documents::SortOrder& s : Leases::Sorts()) {
        const QString p =
            plan(m, QStringLiteral("Select * From Lease ") + s.orderLine + QStringLiteral(", ID_Lease"));
        EXPECT_FALSE(p.contains(QStringLiteral("TEMP B-TREE"))) << s.button.toStdString() << "\n"
                                                                << p.toStdString();
    }
    const SqlDialect& d = m.conn().dialect();
    for (const auto& [column, index] :
         {std::pair{"ID_Kuatu", "SE_Lease_Kuatu"}, std::pair{"Barcode", "SE_Lease_Barcode"}}) {
        const QString c = QString::fromLatin1(column);
        const QString p = plan(m, QStringLiteral("Select ID_Lease From Lease Where ") + d.prefixCondition(c),
                               d.prefixValues(QStringLiteral("35101")));
        EXPECT_TRUE(
            p.contains(QString::fromLatin1(index) + QStringLiteral(" (") + c + QStringLiteral(">? AND ")))
            << p.toStdString();
    }
}
