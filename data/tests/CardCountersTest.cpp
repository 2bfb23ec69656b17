// Registration-card counters: per territory, performer, replication batch and
// status, moved by one as cards are saved and deleted.
#include "WorkingRows.h"

#include <QMap>

using namespace WorkingRows;

namespace {
// Every count that is not empty: "12345 S2" (territory), "f7 S2" (performer),
// "r<key>" (batch), "t2" (status total).
QMap<QString, int> counters(const Modules& m) {
    QMap<QString, int> r;
    QSqlQuery q = m.run("Select IKN, ID_Type, S0, S1, S2, S3, S4, S5 From RegCardStat");
    while (q.next())
        for (int s = 0; s <= 5; ++s)
            if (!q.value(2 + s).isNull() && q.value(2 + s).toInt() != 0)
                r[(q.value(1).toInt() == 1 ? "f" : "") + q.value(0).toString() + " S" + QString::number(s)] =
                    q.value(2 + s).toInt();
    q = m.run("Select ID_RepCard, Rep_Sum From RepCard");
    while (q.next())
        if (!q.value(1).isNull() && q.value(1).toInt() != 0)
            r["r" + q.value(0).toString()] = q.value(1).toInt();
    q = m.run("Select ID_TypeStatus, RegCardSum From TypeStatus");
    while (q.next())
        if (!q.value(1).isNull() && q.value(1).toInt() != 0)
            r["t" + q.value(0).toString()] = q.value(1).toInt();
    return r;
}
} // namespace

VLM_BOTH_BACKENDS(CardCounters, CountsMoveWithTheCardsStatusTerritoryPerformerAndBatch, DbKind kind) {
    Modules m(kind);
    m.run("Delete From TypeStatus");
    for (int s = 0; s <= 6; ++s)
        m.run("Insert Into TypeStatus (ID_TypeStatus, Name) Values (?, ?)",
              {s, QStringLiteral("s%1").arg(s)});
    for (const char* territory : {"12345", "54321"})
        m.run("Insert Into RegCardStat (IKN, ID_Type) Values (?, 0)", {territory});
    m.run("Insert Into RegCardStat (IKN, ID_Type) Values ('7', 1)");
    m.run("Insert Into RegCardStat (IKN, ID_Type) Values ('8', 1)");
    for (int batch : {1, 2})
        m.run("Insert Into RepCard (Rep_Number) Values (?)", {batch});
    const int r1 = m.value("Select Min(ID_RepCard) From RepCard").toInt();
    const int r2 = m.value("Select Max(ID_RepCard) From RepCard").toInt();
    const QString b1 = "r" + QString::number(r1), b2 = "r" + QString::number(r2);
    startWorking(m);
    Dataset& cards = opened(m.dm1->QbRegCard);
    auto change = [&](std::vector<std::pair<const char*, QVariant>> values, bool inserting = false) {
        if (inserting)
            cards.append();
        else
            cards.edit();
        for (const auto& [field, value] : values)
            cards.fieldByName(field).setValue(value);
        cards.post();
        return counters(m);
    };
    using Counts = QMap<QString, int>;

    // A new card raises only its own counts (the status total of no other row).
    EXPECT_EQ(change({{"IKN", "1234567890:01:001:0001"},
                      {"ID_Performer", 7},
                      {"ID_TypeStatus", 2},
                      {"ID_Replication", r1}},
                     true),
              (Counts{{"12345 S2", 1}, {"f7 S2", 1}, {b1, 1}, {"t2", 1}}));
    // Status 2 to 3 moves one count from S2 to S3 in the territory and the
    // performer rows and between the totals.
    EXPECT_EQ(change({{"ID_TypeStatus", 3}}), (Counts{{"12345 S3", 1}, {"f7 S3", 1}, {b1, 1}, {"t3", 1}}));
    // Another territory, performer and batch.
    EXPECT_EQ(change({{"IKN", " 5432199999"}, {"ID_Performer", 8}, {"ID_Replication", r2}}),
              (Counts{{"54321 S3", 1}, {"f8 S3", 1}, {b2, 1}, {"t3", 1}}));
    // A territory without a row, or a number of four characters, moves no territory count.
    EXPECT_EQ(change({{"IKN", "9999912345"}}), (Counts{{"f8 S3", 1}, {b2, 1}, {"t3", 1}}));
    EXPECT_EQ(change({{"IKN", "1234"}}), (Counts{{"f8 S3", 1}, {b2, 1}, {"t3", 1}}));
    EXPECT_EQ(change({{"IKN", "1234567890"}}), (Counts{{"12345 S3", 1}, {"f8 S3", 1}, {b2, 1}, {"t3", 1}}));
    // Status 6 has no territory or performer column.
    EXPECT_EQ(change({{"ID_TypeStatus", 6}}), (Counts{{b2, 1}, {"t6", 1}}));
    EXPECT_EQ(change({{"ID_TypeStatus", 2}}), (Counts{{"12345 S2", 1}, {"f8 S2", 1}, {b2, 1}, {"t2", 1}}));
    // A save that changes nothing counted moves nothing.
    EXPECT_EQ(change({{"C_Note", "x"}}), (Counts{{"12345 S2", 1}, {"f8 S2", 1}, {b2, 1}, {"t2", 1}}));

    // A second card, then the first deleted: only its own counts go down.
    change({{"IKN", "1234500000"}, {"ID_Performer", 8}, {"ID_TypeStatus", 2}, {"ID_Replication", r2}}, true);
    EXPECT_EQ(counters(m), (Counts{{"12345 S2", 2}, {"f8 S2", 2}, {b2, 2}, {"t2", 2}}));
    cards.deleteRecord();
    EXPECT_EQ(counters(m), (Counts{{"12345 S2", 1}, {"f8 S2", 1}, {b2, 1}, {"t2", 1}}));
    // The counter lists show the stored counts.
    ASSERT_TRUE(opened(m.dm1->QbStatistics).locate("IKN", "12345"));
    EXPECT_EQ(m.dm1->QbStatistics->fieldByName("S2").AsInteger(), 1);

    // A count that is empty goes down to 0, not below.
    m.run("Update RegCardStat Set S2 = Null");
    m.run("Update TypeStatus Set RegCardSum = Null");
    m.run("Update RepCard Set Rep_Sum = Null");
    cards.refresh();
    cards.first();
    cards.deleteRecord();
    EXPECT_EQ(counters(m), Counts{});
    EXPECT_EQ(m.value("Select Count(*) From RegCardStat Where S2 = 0").toInt(), 2);
    EXPECT_EQ(m.value("Select Count(*) From RegCardStat Where S2 Is Null").toInt(), 2);
    EXPECT_EQ(m.value("Select RegCardSum From TypeStatus Where ID_TypeStatus = 2").toInt(), 0);
}

VLM_BOTH_BACKENDS(CardCounters, ARefusedSaveOrDeleteMovesNoCount, DbKind kind) {
    Modules m(kind);
    m.run("Insert Into RegCardStat (IKN, ID_Type, S1) Values ('12345', 0, 4)");
    startWorking(m);
    Dataset& cards = opened(m.dm1->QbRegCard);
    cards.append();
    cards.fieldByName("IKN").setAsString("1234567890");
    cards.fieldByName("ID_TypeStatus").setAsInteger(1);
    cards.post();
    EXPECT_EQ(m.value("Select S1 From RegCardStat").toInt(), 5);

    failOn(m, "RegCard", "UPDATE");
    failOn(m, "RegCard", "DELETE");
    cards.edit();
    cards.fieldByName("ID_TypeStatus").setAsInteger(2);
    EXPECT_TRUE(message([&] { cards.post(); }).contains("injected failure"));
    EXPECT_TRUE(message([&] { cards.cancel(), cards.deleteRecord(); }).contains("injected failure"));
    EXPECT_EQ(m.value("Select S1 From RegCardStat").toInt(), 5);
    EXPECT_TRUE(m.value("Select S2 From RegCardStat").isNull());
    ASSERT_TRUE(opened(m.dm1->QbStatistics).locate("IKN", "12345"));
    EXPECT_EQ(m.dm1->QbStatistics->fieldByName("S1").AsInteger(), 5);
}
