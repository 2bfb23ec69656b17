// On SQLite the technical documents' sort orders, their quick-search
// prefixes and the holder search read an index, and a database made before
// those indexes gets them at start.
#include "data/SchemaUpgrade.h"
#include "data/tests/ModulesFixture.h"
#include "documents/techdocs/TechDocLogic.h"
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

TEST(DbTechDocPlans, SortsAndPrefixesReadAnIndex) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    const QStringList made = {QStringLiteral("SE_TechDoc_Date"), QStringLiteral("SE_TechDoc_Number"),
                              QStringLiteral("SE_TechDoc_Name"), QStringLiteral("SE_TechDoc_Kuatu"),
                              QStringLiteral("SE_TechDocLnk_Name")};
    for (const QString& ix : made)
        m.run(QStringLiteral("Drop Index \"%1\"").arg(ix));
    SchemaUpgrade upgrade(m.conn());
    EXPECT_EQ(upgrade.CreateMissingIndexes(), int(made.size()));

    for (const Documents::SortOrder& s : TechDocs::Sorts()) {
        const QString p =
            plan(m, QStringLiteral("Select * From TechDoc ") + s.orderLine + QStringLiteral(", ID_TechDoc"));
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
            plan(m,
                 QStringLiteral("Select ID_TechDoc From %1 Where ").arg(QString::fromLatin1(x.table)) +
                     d.prefixCondition(c),
                 d.prefixValues(QStringLiteral("35101")));
        EXPECT_TRUE(
            p.contains(QString::fromLatin1(x.index) + QStringLiteral(" (") + c + QStringLiteral(">? AND ")))
            << x.column << "\n"
            << p.toStdString();
    }
}
