// The sort orders and quick-find prefixes of the work orders and the
// real-estate register have their indexes, and a database made before them
// gets them at start.
#include "IndexUpgrade.h"

#include "testsupport/QueryPlan.h"

#include <gtest/gtest.h>

VLM_BOTH_BACKENDS(Upgrade, OrderAndBuildingIndexesJoinOlderDatabases) {
    expectIndexesJoinOlderDatabases(t, {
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
                                       });
}

// The registration books' list ("Order by ID_Type, Number") and the pages
// around a book found far down it are read in the order of an index.
VLM_BOTH_BACKENDS(Upgrade, BookListIndexJoinsOlderDatabases) {
    expectIndexesJoinOlderDatabases(t, {{"BookReg", "SE_BookReg_Sort", "ID_Type,Number"}});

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
// through the mark's index, also when the statistics were gathered while no
// parcel was marked: its condition is told to match few rows, else SQLite
// would walk the list's own index from the current parcel to the next marked
// one, however far. No index on the mark and the number together: every
// change of a mark would move an entry across it, and a walk over marked
// parcels would write pages all over it.
VLM_BOTH_BACKENDS(MarkedParcels, NextMarkedIsSoughtThroughTheMark) {
    SchemaUpgrade u(t.conn);
    u.CreateWholeSchema();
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
    const QString list = QStringLiteral(
        "Select * From (Select * From Object) vlm_q Where (likelihood(vlm_q.Ok = ?, 0.000001)) And ");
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
        EXPECT_TRUE(plan.contains(QStringLiteral("SE_Object_Ok (Ok=?"))) << plan.toStdString();
    }
}

// A parcel's holders under one decision (an import finding the holder it
// wrote before) are found through the parcel and the decision together, not
// through the decision alone that every parcel of a large grant shares.
VLM_BOTH_BACKENDS(Upgrade, HolderByParcelAndDecisionIndexJoinsOlderDatabases) {
    expectIndexesJoinOlderDatabases(t, {{"UserRec", "SE_UserRec_Object_Decision", "ID_Object,ID_Decision"}});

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
