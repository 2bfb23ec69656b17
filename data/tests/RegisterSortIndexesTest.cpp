// The sort orders and quick-find prefixes of the work orders and the
// real-estate register have their indexes, and a database made before them
// gets them at start.
#include "BackEnds.h"

#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "testsupport/QueryPlan.h"

#include <gtest/gtest.h>

VLM_BOTH_BACKENDS(Upgrade, OrderAndBuildingIndexesJoinOlderDatabases) {
    const char* const indexes[][3] = {
        {"Order", "SE_Order_Date", "DateTake"},
        {"Order", "SE_Order_Number", "Number"},
        {"Order", "SE_Order_Customer", "Customer,Number"},
        {"Order", "SE_Order_Complite", "DateComplite"},
        {"Order", "SE_Order_State", "ID_TypeState,Number"},
        {"Order", "SE_Order_Work", "ID_TypeWork,Number"},
        {"Building", "SE_Building_IKN", "ID_IKN"},
        {"Building", "SE_Building_Address", "Address"},
        {"Building", "SE_Building_Name", "Name"},
        {"Building", "SE_Building_Area", "Area"},
        {"Building", "SE_Building_Ok", "Ok"},
    };
    SchemaUpgrade u(t.conn);
    u.CreateWholeSchema();
    for (const auto& ix : indexes) {
        const auto declared = Schema::index(QString::fromLatin1(ix[0]), QString::fromLatin1(ix[1]));
        ASSERT_TRUE(declared.has_value()) << ix[1];
        EXPECT_EQ(declared->columns.join(QLatin1Char(',')), QString::fromLatin1(ix[2]));
        t.exec(QStringLiteral("Drop Index \"%1\"").arg(QLatin1String(ix[1])));
    }
    EXPECT_EQ(u.CreateMissingIndexes(), int(std::size(indexes)));
    for (const auto& ix : indexes)
        EXPECT_TRUE(u.IndexExists(QString::fromLatin1(ix[0]), QString::fromLatin1(ix[1]))) << ix[1];
    EXPECT_EQ(u.CreateMissingIndexes(), 0);
}

// The registration books' list ("Order by ID_Type, Number") and the pages
// around a book found far down it are read in the order of an index.
VLM_BOTH_BACKENDS(Upgrade, BookListIndexJoinsOlderDatabases) {
    SchemaUpgrade u(t.conn);
    u.CreateWholeSchema();
    const auto declared = Schema::index(QStringLiteral("BookReg"), QStringLiteral("SE_BookReg_Sort"));
    ASSERT_TRUE(declared.has_value());
    EXPECT_EQ(declared->columns.join(QLatin1Char(',')), QStringLiteral("ID_Type,Number"));
    t.exec(QStringLiteral("Drop Index \"SE_BookReg_Sort\""));
    EXPECT_EQ(u.CreateMissingIndexes(), 1);
    EXPECT_TRUE(u.IndexExists(QStringLiteral("BookReg"), QStringLiteral("SE_BookReg_Sort")));

    if (t.isPg())
        return;
    const QString order = QStringLiteral(" Order by ID_Type, Number, ID_Bookreg");
    for (const auto& [where, binds] : {std::pair{QString(), QVariantList{}},
                                       std::pair{QStringLiteral(" Where ID_Type Is Null And Number > ?"),
                                                 QVariantList{QStringLiteral("4")}},
                                       std::pair{QStringLiteral(" Where ID_Type Is Null And Number < ?"),
                                                 QVariantList{QStringLiteral("4")}}}) {
        const QString plan =
            queryPlan(t.conn, QStringLiteral("Select * From BookReg") + where + order, binds);
        EXPECT_TRUE(plan.contains(QStringLiteral("SE_BookReg_Sort"))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
    }
}

// "Next marked" in the parcel list ("Order By IKN") seeks the marked parcels
// in the list's order from where the current one stands, also when the
// statistics were gathered while no parcel was marked: the index on the mark
// alone would be taken for the whole table, and the list's own index walked
// from the current parcel to the next marked one.
VLM_BOTH_BACKENDS(Upgrade, MarkedParcelsIndexJoinsOlderDatabases) {
    SchemaUpgrade u(t.conn);
    u.CreateWholeSchema();
    const auto declared = Schema::index(QStringLiteral("Object"), QStringLiteral("SE_Object_OkIKN"));
    ASSERT_TRUE(declared.has_value());
    EXPECT_EQ(declared->columns.join(QLatin1Char(',')), QStringLiteral("Ok,IKN"));
    t.exec(QStringLiteral("Drop Index \"SE_Object_OkIKN\""));
    EXPECT_EQ(u.CreateMissingIndexes(), 1);
    EXPECT_TRUE(u.IndexExists(QStringLiteral("Object"), QStringLiteral("SE_Object_OkIKN")));

    if (t.isPg())
        return;
    t.exec(QStringLiteral("Begin"));
    for (int i = 1; i <= 200; ++i)
        t.exec(QStringLiteral("Insert Into Object (IKN, Address) Values (?, ?)"),
               {QStringLiteral("5123400000:01:001:%1").arg(i, 4, 10, QLatin1Char('0')),
                QStringLiteral("вул. %1").arg(i)});
    t.exec(QStringLiteral("Commit"));
    t.exec(QStringLiteral("Analyze"));
    t.exec(QStringLiteral("Update Object Set Ok = ? Where ID_Object = 150"), {QStringLiteral("ю")});
    const QString list = QStringLiteral("Select * From (Select * From Object) vlm_q Where vlm_q.Ok = ? And ");
    const QString ikn = QStringLiteral("5123400000:01:001:0100");
    const struct {
        const char* bound;
        const char* order;
        QVariantList binds;
    } steps[] = {
        {"vlm_q.IKN > ?", "vlm_q.IKN, vlm_q.ID_Object", {ikn}},
        {"vlm_q.IKN = ? And vlm_q.ID_Object > ?", "vlm_q.IKN, vlm_q.ID_Object", {ikn, 100}},
        {"vlm_q.IKN < ?", "vlm_q.IKN Desc, vlm_q.ID_Object Desc", {ikn}},
    };
    for (const auto& s : steps) {
        const QString plan = queryPlan(t.conn,
                                       list + QString::fromLatin1(s.bound) + QStringLiteral(" Order By ") +
                                           QString::fromLatin1(s.order) + QStringLiteral(" Limit 1"),
                                       QVariantList{QStringLiteral("ю")} + s.binds);
        EXPECT_TRUE(plan.contains(QStringLiteral("SE_Object_OkIKN (Ok=? AND IKN"))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
    }
}

// A parcel's holders under one decision (an import finding the holder it
// wrote before) are found through the parcel and the decision together, not
// through the decision alone that every parcel of a large grant shares.
VLM_BOTH_BACKENDS(Upgrade, HolderByParcelAndDecisionIndexJoinsOlderDatabases) {
    SchemaUpgrade u(t.conn);
    u.CreateWholeSchema();
    const auto declared =
        Schema::index(QStringLiteral("UserRec"), QStringLiteral("SE_UserRec_Object_Decision"));
    ASSERT_TRUE(declared.has_value());
    EXPECT_EQ(declared->columns.join(QLatin1Char(',')), QStringLiteral("ID_Object,ID_Decision"));
    t.exec(QStringLiteral("Drop Index \"SE_UserRec_Object_Decision\""));
    EXPECT_EQ(u.CreateMissingIndexes(), 1);
    EXPECT_TRUE(u.IndexExists(QStringLiteral("UserRec"), QStringLiteral("SE_UserRec_Object_Decision")));

    if (t.isPg())
        return;
    for (const auto& [sql, binds] :
         {std::pair{QStringLiteral("Select ID_User From UserRec Where ID_Object = ? And ID_People = ? And "
                                   "ID_Decision = ? Order By ID_User"),
                    QVariantList{1, 2, 3}},
          std::pair{QStringLiteral("Select ID_People From People Where ID_People In (Select ID_People From "
                                   "UserRec Where ID_Object = ? And ID_Decision = ?) Order By ID_People"),
                    QVariantList{1, 3}}}) {
        const QString plan = queryPlan(t.conn, sql, binds);
        EXPECT_TRUE(plan.contains(QStringLiteral("SE_UserRec_Object_Decision"))) << plan.toStdString();
    }
}
