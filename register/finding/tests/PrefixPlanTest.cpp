// On SQLite the selection's prefix subjects and the settlement search start
// from the searched column's index, reading only the range of the prefix.
#include "register/finding/SelectObjectLogic.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/QueryPlan.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Builds prefix queries, has SQLite explain them and looks in the plan text for the index name
// followed by its two range bounds. The listed subjects take their statement and binds from
// SelectObject::Build; Region and Place get a hand-written query completed by the dialect's
// prefixCondition and prefixValues. Rows are not compared, so a single parcel is enough data.
TEST(DbPrefixPlans, PrefixSubjectsSeekTheirIndex) {
    RegisterDb db(DbKind::SQLite);
    db.addParcel("1", 0);
    db.start();
    struct Case {
        int subject;
        const char* index;
    };
    // The bracketed part matters: a walk through the whole index names the index too, but prints
    // no bounds.
    const Case cases[] = {
        {1, "SE_Object_IKN (IKN>? AND IKN<?)"},
        {2, "SE_Object_Adr (Address>? AND Address<?)"},
        {3, "SE_Object_Name (Name>? AND Name<?)"},
        {6, "SE_People_ID (Taxcode>? AND Taxcode<?)"},
        {8, "SE_Firm_ID (ID_Code>? AND ID_Code<?)"},
        {10, "SE_Decision_Name (Name>? AND Name<?)"},
        {12, "SE_Decision_Num (Dec_Num>? AND Dec_Num<?)"},
    };
    for (const Case& c : cases) {
        const SqlCommand st = SelectObject::Build(c.subject, QStringLiteral("12"));
        const QString p = queryPlan(db.m.conn(), st.sql, st.binds);
        // SQLite says COVERING when the index alone supplies the columns read, so either wording
        // passes.
        EXPECT_TRUE(p.contains(QStringLiteral("USING INDEX ") + c.index) ||
                    p.contains(QStringLiteral("USING COVERING INDEX ") + c.index))
            << c.subject << "\n"
            << p.toStdString();
    }
    const QString names = db.m.conn().dialect().prefixCondition(QStringLiteral("N.Name"));
    for (const char* table : {"Region", "Place"}) {
        const QString p =
            queryPlan(db.m.conn(), QStringLiteral("Select N.Name From %1 N Where ").arg(table) + names,
                      db.m.conn().dialect().prefixValues(QStringLiteral("Іван")));
        // The table name completes the index name, for example SE_Region_Name.
        EXPECT_TRUE(p.contains(QStringLiteral("SE_%1_Name (Name>? AND Name<?)").arg(table)))
            << p.toStdString();
    }
}

} // namespace
