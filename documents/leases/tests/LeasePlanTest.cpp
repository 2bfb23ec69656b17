// On SQLite the leases' sort orders and prefix look-ups read an index, and a
// database made before those indexes gets them at start.
#include "data/SchemaUpgrade.h"
#include "documents/leases/LeaseLogic.h"
#include "documents/leases/tests/LeaseTestSupport.h"
#include "platform/sql/SqlDialect.h"
#include "testsupport/QueryPlan.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// Drops five lease indexes, has SchemaUpgrade make them again, then checks the query plans of the
// sort orders and of two prefix searches. The rebuild comes first, so the plans are judged on the
// upgraded indexes.
TEST(DbLeasePlans, SortsAndPrefixesReadAnIndex) {
    LeaseDb db(DbKind::SQLite);
    Modules& m = db.m;
    const QStringList made = {QStringLiteral("SE_Lease_Kuatu"), QStringLiteral("SE_Lease_Date"),
                              QStringLiteral("SE_Lease_Number"), QStringLiteral("SE_Lease_Leaser"),
                              QStringLiteral("SE_Lease_Lessor")};
    for (const QString& ix : made)
        m.run(QStringLiteral("Drop Index \"%1\"").arg(ix));
    SchemaUpgrade upgrade(m.conn());
    // Exactly the five dropped: SE_Lease_Barcode, used below, is not among them and has to be
    // there already.
    EXPECT_EQ(upgrade.CreateMissingIndexes(), int(made.size()));

    for (const Documents::SortOrder& s : Leases::Sorts()) {
        // ID_Lease breaks ties, so the index must also give the order of rows with equal keys.
        const QString p = queryPlan(m.conn(), QStringLiteral("Select * From Lease ") + s.orderLine +
                                                  QStringLiteral(", ID_Lease"));
        // SQLite names a temp b-tree in the plan when it sorts rows itself instead of reading them
        // in index order.
        EXPECT_FALSE(p.contains(QStringLiteral("TEMP B-TREE"))) << s.button.toStdString() << "\n"
                                                                << p.toStdString();
    }
    const SqlDialect& d = m.conn().dialect();
    for (const auto& [column, index] :
         {std::pair{"ID_Kuatu", "SE_Lease_Kuatu"}, std::pair{"Barcode", "SE_Lease_Barcode"}}) {
        const QString c = QString::fromLatin1(column);
        const QString p =
            queryPlan(m.conn(), QStringLiteral("Select ID_Lease From Lease Where ") + d.prefixCondition(c),
                      d.prefixValues(QStringLiteral("35101")));
        // Both bounds must reach the index, as in "SE_Lease_Barcode (Barcode>? AND "; a full index
        // scan shows no such range.
        EXPECT_TRUE(
            p.contains(QString::fromLatin1(index) + QStringLiteral(" (") + c + QStringLiteral(">? AND ")))
            << p.toStdString();
    }
}
