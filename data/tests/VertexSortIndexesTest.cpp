// The vertices of a contour are read in their order through an index: the
// first page of a contour of a million vertices reads its first rows, not
// the whole contour, and a database made before those indexes gets them at
// start.
#include "IndexUpgrade.h"
#include "testsupport/QueryPlan.h"

#include <gtest/gtest.h>

namespace {
// Table, index, contour column, key.
const char* const kVertexTables[][4] = {
    {"Point", "SE_Point_Sort", "ID_Polygon", "ID_Point"},
    {"LandPoint", "SE_LandPoint_Sort", "ID_Land", "ID_Point"},
    {"GroundPoint", "SE_GroundPoint_Sort", "ID_Ground", "ID_Point"},
    {"ServPoint", "SE_ServPoint_Sort", "ID_Servitut", "ID_ServPoint"},
    {"LimPoint", "SE_LimPoint_Sort", "ID_Limination", "ID_LimPoint"},
    {"OtherPoint", "SE_OtherPoint_Sort", "ID_Other", "ID_OtherPoint"},
    {"NotePoint", "SE_NotePoint_Sort", "ID_Note", "ID_NotePoint"},
    {"LeasePoint", "SE_LeasePoint_Sort", "ID_LeasePoly", "ID_LeasePoint"},
};
} // namespace

VLM_BOTH_BACKENDS(Upgrade, VertexSortIndexesJoinOlderDatabases) {
    // Each on its contour column and SortNumber.
    std::vector<QByteArray> columns;
    for (const auto& ix : kVertexTables)
        columns.push_back(QByteArray(ix[2]) + ",SortNumber");
    std::vector<DeclaredIndex> declared;
    for (size_t i = 0; i < columns.size(); ++i)
        declared.push_back({kVertexTables[i][0], kVertexTables[i][1], columns[i].constData()});
    expectIndexesJoinOlderDatabases(t, declared);

    if (t.isPg())
        return;
    // A contour's rows in the list's order (its key last) and the page after
    // a row come from the index, with no sort of the contour's rows.
    for (const auto& ix : kVertexTables) {
        const QString table = QString::fromLatin1(ix[0]), link = QString::fromLatin1(ix[2]),
                      key = QString::fromLatin1(ix[3]);
        const QString order = QStringLiteral(" Order by %1, SortNumber, %2").arg(link, key);
        const QString from = QStringLiteral("Select * From \"%1\" Where %2 = ?").arg(table, link);
        for (const auto& [sql, binds] :
             {std::pair{from + order, QVariantList{1}},
              std::pair{from + QStringLiteral(" And SortNumber > ?") + order, QVariantList{1, 2.0}}}) {
            const QString plan = queryPlan(t.conn, sql, binds);
            EXPECT_TRUE(plan.contains(QString::fromLatin1(ix[1]))) << plan.toStdString();
            EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
        }
    }
}
