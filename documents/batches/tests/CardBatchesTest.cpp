// Runs of registration cards, statistics rows and replications without
// windows, on both back ends.
#include "documents/batches/CardBatches.h"
#include "data/RegisterNumberText.h"
#include "data/tests/ModulesFixture.h"
#include "documents/regcards/RegCardLogic.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "testsupport/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {
struct GroupDb {
    Modules m;
    explicit GroupDb(DbKind kind) : m(kind) { m.startWorking(); }
    ~GroupDb() { RegCards::Requery({}, RegCards::InitialOrder()); }
    int count() { return m.value(QStringLiteral("Select Count(*) From RegCard")).toInt(); }
    QStringList rows() {
        QStringList r;
        QSqlQuery q = TestDb::runOn(
            m.conn(),
            QStringLiteral("Select C_Number, IKN, Barcode, ID_TypeStatus From RegCard Order By C_Number"));
        while (q.next())
            r << q.value(0).toString() + u(" ") + q.value(1).toString() + u(" ") + q.value(2).toString() +
                     (q.value(3).isNull() ? u(" -") : u(" ") + q.value(3).toString());
        return r;
    }
};
} // namespace

TEST(CardBatches, NumbersAndCodes) {
    EXPECT_EQ(CardBatches::GroupNumber(u("ABC"), 9), u("ABC000009"));
    EXPECT_EQ(CardBatches::GroupNumber(u("КВА"), 1234567), u("КВА1234567"));
    EXPECT_EQ(CardBatches::GroupIkn(), u("35000"));
    EXPECT_EQ(CardBatches::StatisticsCode(u("3510136700")), u("35101"));
    EXPECT_EQ(CardBatches::StatisticsCode(u("123456")), u("12345"));
    EXPECT_TRUE(CardBatches::DistrictCanSave(u("35101"), u("Район")));
    EXPECT_FALSE(CardBatches::DistrictCanSave(u(" 3510 "), u("Район")));
    EXPECT_FALSE(CardBatches::DistrictCanSave(u("35101"), u("  ")));
    EXPECT_TRUE(CardBatches::PerformerCanSave(u("7"), u("ТОВ")));
    EXPECT_FALSE(CardBatches::PerformerCanSave(u(" "), u("ТОВ")));
    // The displayed texts joined as they are, no other separator.
    EXPECT_EQ(CardBatches::ReplicationName(u("01.02.2003"), u("7")), u("01.02.2003 № 7"));
    EXPECT_TRUE(CardBatches::ReplicationCanSave(u("01.02.2003"), u("7"), u("x")));
    EXPECT_FALSE(CardBatches::ReplicationCanSave(u("01.02.2003"), u("0"), u("x")));
    EXPECT_FALSE(CardBatches::ReplicationCanSave(u(""), u("7"), u("x")));
    EXPECT_FALSE(CardBatches::ReplicationCanSave(u("01.02.2003"), u("7"), u(" ")));
}

// Wrong series or numbers are refused with the message; a first number
// above the last creates nothing, silently.
VLM_BOTH_BACKENDS(CardBatches, RefusedGroupsCreateNothing, DbKind kind) {
    GroupDb db(kind);
    const int before = db.count();
    const struct {
        const char *series, *first, *last;
    } refused[] = {
        {"AB", "1", "3"}, {"ABCD", "1", "3"}, {" AB ", "1", "3"}, {"ABC", "0", "3"}, {"ABC", "1", "x"}};
    for (const auto& r : refused) {
        ScriptedPrompt prompt;
        prompt.expect(CardBatches::GroupMessage());
        EXPECT_FALSE(CardBatches::CreateGroup(u(r.series), u(r.first), u(r.last)).valid) << r.series;
        EXPECT_EQ(prompt.pending(), 0) << r.series;
    }
    ScriptedPrompt silent;
    const CardBatches::GroupResult r = CardBatches::CreateGroup(u("ABC"), u("5"), u("4"));
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.created, 0);
    EXPECT_EQ(db.count(), before);
}

// A run creates its cards with the office's code and kind-01 barcodes; the
// same run again (in any letter case, with the card list filtered to
// nothing) gives one message per number and creates nothing.
VLM_BOTH_BACKENDS(CardBatches, GroupCreatesEachNumberOnce, DbKind kind) {
    GroupDb db(kind);
    db.m.run(QStringLiteral("Delete From RegCard"));
    {
        ScriptedPrompt prompt;
        const CardBatches::GroupResult r = CardBatches::CreateGroup(u(" ABC "), u("9"), u(" 11"));
        EXPECT_EQ(r.created, 3);
        EXPECT_TRUE(prompt.shown().isEmpty());
    }
    EXPECT_EQ(db.rows(),
              (QStringList{u("ABC000009 35000 3500001000000001 -"), u("ABC000010 35000 3500001000000002 -"),
                           u("ABC000011 35000 3500001000000003 -")}));

    RegCards::Requery(RegCards::StateFilter({99}, true), RegCards::InitialOrder());
    {
        ScriptedPrompt prompt;
        prompt.expect(CardBatches::ExistsMessage(u("abc000010")));
        prompt.expect(CardBatches::ExistsMessage(u("abc000011")));
        const CardBatches::GroupResult r = CardBatches::CreateGroup(u("abc"), u("10"), u("12"));
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_EQ(r.existing, 2);
        EXPECT_EQ(r.created, 1);
    }
    EXPECT_EQ(db.count(), 4);

    // The stop ends the run before the next number.
    ScriptedPrompt prompt;
    const CardBatches::GroupResult stopped =
        CardBatches::CreateGroup(u("XYZ"), u("1"), u("10"), [](int done, int total) {
            EXPECT_EQ(total, 10);
            return done < 2;
        });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.created, 2);
    EXPECT_EQ(db.count(), 6);
}

// Numbers of more than six digits are checked and stored whole, so a run
// again finds them; a range whose numbers the column cannot hold is refused
// with its message before any card is written.
VLM_BOTH_BACKENDS(CardBatches, LongNumbersAreNeverCut, DbKind kind) {
    GroupDb db(kind);
    db.m.run(QStringLiteral("Delete From RegCard"));
    {
        ScriptedPrompt prompt;
        const CardBatches::GroupResult r = CardBatches::CreateGroup(u("ABC"), u("1234567"), u("1234568"));
        EXPECT_EQ(r.created, 2);
        EXPECT_TRUE(prompt.shown().isEmpty());
    }
    EXPECT_EQ(db.rows(), (QStringList{u("ABC1234567 35000 3500001000000001 -"),
                                      u("ABC1234568 35000 3500001000000002 -")}));
    {
        ScriptedPrompt prompt;
        prompt.expect(CardBatches::ExistsMessage(u("ABC1234568")));
        const CardBatches::GroupResult r = CardBatches::CreateGroup(u("ABC"), u("1234568"), u("1234568"));
        EXPECT_EQ(r.existing, 1);
        EXPECT_EQ(prompt.pending(), 0);
    }
    // A column of nine characters holds ABC999999, not ABC1000000.
    DatasetField& number = db.m.dm1->QbRegCard->fieldByName(QStringLiteral("C_Number"));
    const int width = number.size();
    number.setSize(9);
    {
        ScriptedPrompt prompt;
        prompt.expect(RegisterNumberText::TooLongMessage(u("ABC1000000"), 9));
        const CardBatches::GroupResult r = CardBatches::CreateGroup(u("ABC"), u("999999"), u("1000000"));
        EXPECT_FALSE(r.valid);
        EXPECT_EQ(r.created, 0);
        EXPECT_EQ(prompt.pending(), 0);
    }
    number.setSize(width);
    EXPECT_EQ(db.count(), 2);
}

// Cards of a run have no state: each save counts them under state 0
// ("Пусто") and the recount agrees, for the state list, the district row
// and the performer row.
VLM_BOTH_BACKENDS(CardBatches, EmptyStateCountsAsStateZero, DbKind kind) {
    GroupDb db(kind);
    Modules& m = db.m;
    m.run(QStringLiteral("Delete From RegCard"));
    m.run(QStringLiteral("Delete From RegCardStat"));
    m.run(QStringLiteral("Delete From TypeStatus Where ID_TypeStatus = 0"));
    m.run(QStringLiteral("Insert Into TypeStatus (ID_TypeStatus, Name, RegCardSum) Values (0, ?, 0)"),
          {u("Пусто")});
    m.run(QStringLiteral("Insert Into RegCardStat (IKN, ID_Type, S_Name, S0) Values ('35000', 0, 'x', 0)"));
    m.run(QStringLiteral("Insert Into RegCardStat (IKN, ID_Type, S_Name, S0) Values ('7', 1, 'y', 0)"));
    ScriptedPrompt prompt;
    ASSERT_EQ(CardBatches::CreateGroup(u("ABC"), u("1"), u("3")).created, 3);
    // One card of the run gets a performer afterwards, still without a state.
    Dataset& cards = *m.dm1->QbRegCard;
    cards.refresh();
    ASSERT_TRUE(cards.locate(QStringLiteral("C_Number"), u("ABC000001")));
    cards.edit();
    cards.fieldByName(QStringLiteral("ID_Performer")).setAsInteger(7);
    cards.post();
    const auto counts = [&] {
        return QVariantList{
            m.value(QStringLiteral("Select RegCardSum From TypeStatus Where ID_TypeStatus = 0")),
            m.value(QStringLiteral("Select S0 From RegCardStat Where ID_Type = 0")),
            m.value(QStringLiteral("Select S0 From RegCardStat Where ID_Type = 1"))};
    };
    const QVariantList saved = counts();
    EXPECT_EQ(saved.value(0).toInt(), 3);
    EXPECT_EQ(saved.value(1).toInt(), 3);
    EXPECT_EQ(saved.value(2).toInt(), 1);
    EXPECT_TRUE(RegCards::Recount().isEmpty());
    const QVariantList recounted = counts();
    EXPECT_EQ(recounted.value(0).toInt(), 3);
    EXPECT_EQ(recounted.value(1).toInt(), 3);
    EXPECT_EQ(recounted.value(2).toInt(), 1);
}
