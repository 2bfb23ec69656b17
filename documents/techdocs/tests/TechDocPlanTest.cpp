// On SQLite the technical documents' sort orders, their quick-search
// prefixes and the holder search read an index, and a database made before
// those indexes gets them at start.
#include "data/SchemaUpgrade.h"
#include "data/tests/ModulesFixture.h"
#include "documents/techdocs/TechDocLogic.h"
#include "platform/sql/SqlDialect.h"
#include "testsupport/QueryPlan.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(DbTechDocPlans, SortsAndPrefixesReadAnIndex) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    const QStringList made = {QStringLiteral("SE_TechDoc_Date"),        QStringLiteral("SE_TechDoc_Number"),
                              QStringLiteral("SE_TechDoc_NumberKuatu"), QStringLiteral("SE_TechDoc_Name"),
                              QStringLiteral("SE_TechDoc_Kuatu"),       QStringLiteral("SE_TechDocLnk_Name")};
    for (const QString& ix : made)
        m.run(QStringLiteral("Drop Index \"%1\"").arg(ix));
    SchemaUpgrade upgrade(m.conn());
    EXPECT_EQ(upgrade.CreateMissingIndexes(), int(made.size()));

    for (const Documents::SortOrder& s : TechDocs::Sorts()) {
        const QString p = queryPlan(m.conn(), QStringLiteral("Select * From TechDoc ") + s.orderLine +
                                                  QStringLiteral(", ID_TechDoc"));
        EXPECT_FALSE(p.contains(QStringLiteral("TEMP B-TREE"))) << s.button.toStdString() << "\n"
                                                                << p.toStdString();
    }
    const SqlDialect& d = m.conn().dialect();
    const struct {
        const char *table, *column, *index;
    } prefixes[] = {{"TechDoc", "Doc_Number", "SE_TechDoc_Number"},
                    {"TechDoc", "Barcode", "SE_TechDoc_Barcode"},
                    {"TechDocLnk", "NameUser", "SE_TechDocLnk_Name"}};
    for (const auto& x : prefixes) {
        const QString c = QString::fromLatin1(x.column);
        const QString p =
            queryPlan(m.conn(),
                      QStringLiteral("Select ID_TechDoc From %1 Where ").arg(QString::fromLatin1(x.table)) +
                          d.prefixCondition(c),
                      d.prefixValues(QStringLiteral("35101")));
        EXPECT_TRUE(
            p.contains(QString::fromLatin1(x.index) + QStringLiteral(" (") + c + QStringLiteral(">? AND ")))
            << x.column << "\n"
            << p.toStdString();
    }
    // A number found while the list is sorted by territory code: the first
    // match in that order is picked among the numbers so beginning from the
    // index alone, without reading each one's row from the table.
    const QString first = queryPlan(m.conn(),
                                    QStringLiteral("Select * From TechDoc Where ") +
                                        d.prefixCondition(QStringLiteral("Doc_Number")) +
                                        QStringLiteral(" Order By ID_Kuatu, ID_TechDoc Limit 1"),
                                    d.prefixValues(QStringLiteral("8543")));
    EXPECT_TRUE(first.contains(QStringLiteral("SE_TechDoc_NumberKuatu (Doc_Number>? AND ")))
        << first.toStdString();
}
