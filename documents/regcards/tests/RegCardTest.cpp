// Registration cards without windows: the window-state defaults, orders and
// filters of the card list, quick find, the mark, the recount of the
// counters and the batch assignment.
#include "data/RegisterNumberValue.h"
#include "data/Schema.h"
#include "data/tests/ModulesFixture.h"
#include "documents/acts/GosaktLogic.h"
#include "documents/regcards/RegCardLogic.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "testsupport/RegisterBuilder.h"

#include <gtest/gtest.h>

namespace {
// Tests the card list, the counters and the batch of RegCards through the data modules' own
// datasets, without windows. CardsDb starts a working session, writes cards with the builder and
// reads them back through the shared QbRegCard. The builder's rows are looked at in that list only
// after a Requery, so a test inserts first, then requeries, then finds, marks or edits. Stored
// results are checked with direct Selects, which do not depend on what the list currently shows.
// The last test needs no database: it compares the orders and quick-find columns with the indexes
// the schema declares.
struct CardsDb {
    Modules m;
    // Must stay below m: members are built in the order of declaration, and the builder takes its
    // connection from m.
    RegisterBuilder build{m.conn()};
    explicit CardsDb(DbKind kind) : m(kind) { m.startWorking(); }
    // The list's filter and order are set by free functions, not held by this object, so they are
    // put back here. The members are destroyed after this body, so m is still usable.
    ~CardsDb() { RegCards::Requery({}, RegCards::InitialOrder()); }
    // State, replication and performer are QVariant so that a card can be stored without one: the
    // defaulted QVariant() is null. The result is the card's ID_RegCard.
    int card(const char* number, const char* ikn, const char* barcode, const QVariant& state,
             const QVariant& replication = QVariant(), const QVariant& performer = QVariant()) {
        return build.card({.C_Number = u(number),
                           .IKN = u(ikn),
                           .Barcode = u(barcode),
                           .ID_TypeStatus = state,
                           .ID_Replication = replication,
                           .ID_Performer = performer});
    }
    Dataset& cards() { return *m.dm1->QbRegCard; }
    QString current() { return cards().fieldByName(QStringLiteral("C_Number")).AsString(); }
    // Walks the list in its current order and leaves the cursor past the last card, so a caller
    // that needs a certain current card must position the list again.
    QStringList numbers() {
        QStringList r;
        for (cards().first(); !cards().eof(); cards().next())
            r << current();
        return r;
    }
};
} // namespace

TEST(RegCards, WindowStateDefaultsWithoutTheFile) {
    // With no file to read, the values are those the members of Panels are declared with.
    const RegCards::Panels p = RegCards::ReadPanels(QStringLiteral("/nonexistent/pqv.ini"));
    // The outer parentheses keep the commas inside the braces from being taken for separators of
    // the macro's arguments.
    EXPECT_EQ((QList<int>{p.PanelLeft, p.PanelRight, p.PanelCards, p.PanelObjects, p.PanelStatistics,
                          p.PanelReplication, p.PanelStatus, p.PanelStatFirms}),
              (QList<int>{569, 453, 544, 153, 235, 153, 154, 153}));
    EXPECT_EQ((QList<int>{p.CardsCode, p.ReplicationCode, p.StatusCode}), (QList<int>{1, 1, 1}));
    EXPECT_TRUE(p.StatisticsCode.isEmpty());
}

TEST(RegCards, StatisticsOrderAndStateFilters) {
    // Starts as true so that the false checked below shows that the function writes the flag.
    bool desc = true;
    QString line =
        RegCards::StatisticsOrderLine(QStringLiteral("Order by S_Name"), QStringLiteral("S1"), &desc);
    EXPECT_EQ(line, QStringLiteral("Order by S1"));
    EXPECT_FALSE(desc);
    // The line now names S1 ascending, which is the one case that gives DESC.
    line = RegCards::StatisticsOrderLine(line, QStringLiteral("S1"), &desc);
    EXPECT_EQ(line, QStringLiteral("Order by S1 DESC"));
    EXPECT_TRUE(desc);
    // The result is not stored, so line still ends in "S1 DESC" for the next check as well.
    EXPECT_EQ(RegCards::StatisticsOrderLine(line, QStringLiteral("S1"), &desc),
              QStringLiteral("Order by S1"));
    // A column other than the one in the line starts ascending, whatever direction the old column
    // had.
    EXPECT_EQ(RegCards::StatisticsOrderLine(line, QStringLiteral("IKN"), &desc),
              QStringLiteral("Order by IKN"));

    // Three states give three comparisons joined by two Or, with a bound value for each.
    const RegCards::CardFilter three = RegCards::StateFilter({1, 2, 4}, true);
    EXPECT_EQ(three.condition.count(QStringLiteral(" Or ")), 2);
    EXPECT_EQ(three.condition.count(QStringLiteral("ID_TypeStatus = :")), 3);
    EXPECT_EQ(three.params.size(), 3);
    // Excluding states needs And: a state is always different from 1 or different from 2, so Or
    // would let every card with a state through.
    const RegCards::CardFilter others = RegCards::StateFilter({1, 2}, false);
    EXPECT_EQ(others.condition.count(QStringLiteral(" And ")), 1);
    // An empty condition means every card, so choosing no state does not empty the list.
    EXPECT_TRUE(RegCards::StateFilter({}, true).condition.isEmpty());
}

// Orders, filters as part of the statement, quick find and the mark.
VLM_BOTH_BACKENDS(RegCards, ListOrdersFiltersFindsAndMarks, DbKind kind) {
    CardsDb db(kind);
    db.card("КВ000003", "3510100000:01:001:0001", "3510101000000001", 1, 7);
    // This barcode has 15 digits. Typed below with its leading zero it has 16, and the card must
    // still be found.
    db.card("КВ000001", "0510100000:02:003:0004", "510101000000002", 2);
    db.card("КВ000002", "3520000000:01:001:0002", "3520001000000003", 4, 7);
    // The cards were inserted as 3, 1, 2, so the sorted list cannot come from the order of
    // insertion.
    RegCards::Requery({}, RegCards::InitialOrder());
    EXPECT_EQ(db.numbers(), (QStringList{u("КВ000001"), u("КВ000002"), u("КВ000003")}));

    // Three chosen states: the statement reads only theirs; no state: all.
    RegCards::Requery(RegCards::StateFilter({1, 4, 5}, true), RegCards::InitialOrder());
    // State 5 has no card and adds nothing; states 1 and 4 give the cards 3 and 2, listed by
    // number.
    EXPECT_EQ(db.numbers(), (QStringList{u("КВ000002"), u("КВ000003")}));
    RegCards::Requery(RegCards::StateFilter({1, 4}, false), RegCards::InitialOrder());
    EXPECT_EQ(db.numbers(), (QStringList{u("КВ000001")}));
    RegCards::Requery(RegCards::ReplicationFilter(7), RegCards::InitialOrder());
    // By IKN card 3 (3510100000) comes before card 2 (3520000000), the reverse of their numbers.
    // The missing card 1 shows that the replication filter outlived the change of order.
    RegCards::SortBy(QStringLiteral("sbSortIKN"));
    EXPECT_EQ(db.numbers(), (QStringList{u("КВ000003"), u("КВ000002")}));
    // Drops the replication filter, since the searches below expect all three cards in the list.
    RegCards::Requery({}, RegCards::InitialOrder());

    Dataset& cards = db.cards();
    // The typed character picks the kind of search and the answer is the text sought; a null found
    // stands for the message. "35:" has a colon and so goes to IKN, where the first colon comes
    // only after ten digits, so no card begins with it. 0x041A is the Cyrillic capital "К", no
    // digit, so that search goes to C_Number.
    const struct {
        QChar typed;
        const char* answer;
        const char* found;
    } finds[] = {
        {QLatin1Char('3'), "3520001000000003", "КВ000002"},
        {QLatin1Char('0'), "0510101000000002", "КВ000001"},
        {QLatin1Char('3'), "35:", nullptr},
        {QLatin1Char('3'), "3510100000:", "КВ000003"},
        {QChar(0x041A), "КВ000002", "КВ000002"},
    };
    for (const auto& f : finds) {
        // Each search starts from the same card, so the place the previous one reached has no
        // influence.
        cards.first();
        const QString message = RegCards::QuickFind(cards, f.typed, u(f.answer));
        if (f.found) {
            EXPECT_TRUE(message.isEmpty()) << f.answer;
            EXPECT_EQ(db.current(), u(f.found)) << f.answer;
        } else {
            EXPECT_EQ(message, u("Кадастровый номер ") + u(f.answer) + u(" не найден в базе !"));
        }
    }

    // The mark: the current card marked, the next one current; on the last
    // card the mark is stored and the card stays current.
    cards.first();
    RegCards::ToggleMark(cards);
    EXPECT_EQ(db.current(), u("КВ000002"));
    cards.last();
    RegCards::ToggleMark(cards);
    EXPECT_EQ(db.current(), u("КВ000003"));
    // There is no next card whose move would post the edit, so Browse shows that the mark was
    // posted by itself.
    EXPECT_EQ(cards.state(), Dataset::State::Browse);
    // Cards 1 and 3 are marked by now; card 2 was only passed over.
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From RegCard Where Flag = ?"), {u("ю")}).toInt(), 2);
    // Unmarked cards sort first.
    RegCards::SortBy(QStringLiteral("sbSortFlag"));
    cards.first();
    EXPECT_EQ(db.current(), u("КВ000002"));
    RegCards::ToggleMark(cards); // clears nothing: it was unmarked, now marked
    // All three cards are marked at this point, so whichever is last loses its mark and exactly
    // one is left without.
    cards.last();
    RegCards::ToggleMark(cards); // a marked card loses its mark
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From RegCard Where Flag Is Null")).toInt(), 1);
}

// The recount: replications and states without cards keep their counts, a
// district or performer row without cards gets 0, state 6 is not counted,
// a performer row whose code is no number is named; a second recount
// changes nothing.
VLM_BOTH_BACKENDS(RegCards, RecountRebuildsTheCounters, DbKind kind) {
    CardsDb db(kind);
    Modules& m = db.m;
    const int firm = db.build.firm({.Name_Who = u("Геодезист")});
    // The counts 99 here and 42 below agree with no cards, so it shows which of them the recount
    // rewrote.
    const int rep =
        db.build.insert(QStringLiteral("RepCard"), {QStringLiteral("Rep_Name"), QStringLiteral("Rep_Sum")},
                        {u("Перша"), 99}, QStringLiteral("ID_RepCard"));
    const int emptyRep =
        db.build.insert(QStringLiteral("RepCard"), {QStringLiteral("Rep_Name"), QStringLiteral("Rep_Sum")},
                        {u("Друга"), 42}, QStringLiteral("ID_RepCard"));
    // Clears the table so that the rows 0 to 6 are the test's own, each starting from the count
    // 17.
    m.run(QStringLiteral("Delete From TypeStatus"));
    for (int s = 0; s <= 6; ++s)
        db.build.insert(
            QStringLiteral("TypeStatus"),
            {QStringLiteral("ID_TypeStatus"), QStringLiteral("Name"), QStringLiteral("RegCardSum")},
            {s, QStringLiteral("S%1").arg(s), 17});
    // Type 0 is a district row, whose IKN holds the district's code, and type 1 a performer row,
    // whose IKN holds the firm's key as text. S1 and S4 start at 5, so stale values have to be
    // overwritten.
    const auto stat = [&](const QVariant& type, const QString& ikn) {
        return db.build.insert(QStringLiteral("RegCardStat"),
                               {QStringLiteral("ID_Type"), QStringLiteral("IKN"), QStringLiteral("S_Name"),
                                QStringLiteral("S1"), QStringLiteral("S4")},
                               {type, ikn, ikn, 5, 5}, QStringLiteral("ID_RegCardStat"));
    };
    // 35101 is the beginning of the IKN of all four cards; no card begins with 46101.
    const int district = stat(0, QStringLiteral("35101"));
    const int emptyDistrict = stat(0, QStringLiteral("46101"));
    const int performer = stat(1, QString::number(firm));
    // This IKN cannot be read as a firm's key, so the row is skipped and the message must name it.
    stat(1, u("ТОВ"));
    db.card("КВ000001", "3510100000:01:001:0001", "1", 1, rep, firm);
    db.card("КВ000002", "3510100000:01:001:0002", "2", 1, rep, firm);
    // Has no replication, so it counts for its state, district and performer but not in Rep_Sum.
    db.card("КВ000003", "3510100000:01:001:0003", "3", 4, QVariant(), firm);
    db.card("КВ000004", "3510100000:01:001:0004", "4", 6, rep, firm);

    const QString message = RegCards::Recount();
    EXPECT_TRUE(message.contains(u("ТОВ"))) << message.toStdString();
    const auto value = [&](const char* sql, const QVariant& key) {
        return m.value(QString::fromLatin1(sql), {key}).toInt();
    };
    // Cards 1, 2 and 4 belong to the replication, whatever their states, which gives 3.
    EXPECT_EQ(value("Select Rep_Sum From RepCard Where ID_RepCard = ?", rep), 3);
    EXPECT_EQ(value("Select Rep_Sum From RepCard Where ID_RepCard = ?", emptyRep), 42);
    EXPECT_EQ(value("Select RegCardSum From TypeStatus Where ID_TypeStatus = ?", 1), 2);
    // The limit at state 5 concerns only the columns S0 to S5: the card in state 6 still counts
    // for its own TypeStatus row.
    EXPECT_EQ(value("Select RegCardSum From TypeStatus Where ID_TypeStatus = ?", 6), 1);
    EXPECT_EQ(value("Select RegCardSum From TypeStatus Where ID_TypeStatus = ?", 3), 17);
    // The place in the list is the state: element 4 is the count of cards in state 4.
    const auto counts = [&](int row) {
        QList<int> r;
        for (int s = 0; s <= 5; ++s)
            r << m.value(QStringLiteral("Select S%1 From RegCardStat Where ID_RegCardStat = ?").arg(s), {row})
                     .toInt();
        return r;
    };
    // Two cards in state 1 and one in state 4; the fourth card, in state 6, has no column and is
    // left out.
    EXPECT_EQ(counts(district), (QList<int>{0, 2, 0, 0, 1, 0}));
    EXPECT_EQ(counts(performer), (QList<int>{0, 2, 0, 0, 1, 0}));
    EXPECT_EQ(counts(emptyDistrict), (QList<int>{0, 0, 0, 0, 0, 0}));

    // The counters kept by every post now agree with the recount.
    RegCards::Requery({}, RegCards::InitialOrder());
    Dataset& cards = db.cards();
    // Asserted because the edit below would otherwise change whichever card happened to be
    // current.
    ASSERT_TRUE(cards.locate(QStringLiteral("C_Number"), u("КВ000003")));
    cards.edit();
    cards.fieldByName(QStringLiteral("ID_TypeStatus")).setAsInteger(1);
    cards.post();
    // The post moves card 3 from state 4 to state 1: S4 falls from 1 to 0 and S1 rises from 2 to
    // 3.
    EXPECT_EQ(counts(district), (QList<int>{0, 3, 0, 0, 0, 0}));
    RegCards::Recount();
    EXPECT_EQ(counts(district), (QList<int>{0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(value("Select RegCardSum From TypeStatus Where ID_TypeStatus = ?", 1), 3);
}

// The batch: each card posted as any post; none selected: nothing; a stop
// keeps the cards posted before it.
VLM_BOTH_BACKENDS(RegCards, BatchAssignment, DbKind kind) {
    CardsDb db(kind);
    const int a = db.card("КВ000001", "3510100000:01:001:0001", "1", 0);
    const int b = db.card("КВ000002", "3510100000:01:001:0002", "2", 0);
    const int c = db.card("КВ000003", "3510100000:01:001:0003", "3", 0);
    RegCards::Requery({}, RegCards::InitialOrder());
    EXPECT_EQ(RegCards::AssignToCards(QStringLiteral("ID_TypeStatus"), 3, {}), 0);
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From RegCard Where ID_TypeStatus = 3")).toInt(), 0);
    // The question comes before each card with the number already posted: 0 and 1 go on, 2 stops.
    // So a and b are posted, c is not, and the result is 2.
    EXPECT_EQ(RegCards::AssignToCards(QStringLiteral("ID_TypeStatus"), 3, {a, b, c},
                                      [](int done, int) { return done < 2; }),
              2);
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From RegCard Where ID_TypeStatus = 3")).toInt(), 2);
    EXPECT_EQ(
        db.m.value(QStringLiteral("Select ID_TypeStatus From RegCard Where ID_RegCard = ?"), {c}).toInt(), 0);
}

// Every order of the acts and the cards, and every quick-find prefix, has an
// index whose leading columns are its own, so the long lists read their
// pages by index.
TEST(RegCards, EveryOrderAndPrefixHasAnIndex) {
    // True when the columns are the first columns, in the same order, of the table's key or of one
    // of its indexes. An index on A, B serves A or A, B, but not B alone. A table the schema does
    // not know gives false.
    const auto indexed = [](const QString& tableName, const QStringList& columns) {
        const Schema::Table* table = nullptr;
        for (const Schema::Table& t : Schema::tables())
            if (t.name.compare(tableName, Qt::CaseInsensitive) == 0)
                table = &t;
        if (!table)
            return false;
        // The primary key is searched by its leading columns like an index, so it counts as one.
        QList<QStringList> leading{table->key};
        for (const Schema::Index& i : table->indexes)
            leading << i.columns;
        // The numbers' indexes by value serve the key columns of the lists.
        for (const RegisterNumberValue::ValueIndex& i : RegisterNumberValue::ValueIndexes())
            if (i.Table.compare(tableName, Qt::CaseInsensitive) == 0)
                leading << i.Leading + QStringList{i.Key};
        for (const QStringList& l : leading) {
            bool fits = l.size() >= columns.size();
            // The loop ends at the first mismatch, and an index with too few columns never enters
            // it, so l[c] stays in range.
            for (int c = 0; fits && c < columns.size(); ++c)
                fits = l[c].compare(columns[c], Qt::CaseInsensitive) == 0;
            if (fits)
                return true;
        }
        return false;
    };
    // Cuts the prefix by its length without comparing it, so each order line has to begin with
    // "Order By ". A word such as DESC would stay attached to its column and match no index.
    const auto columnsOf = [](QString line) {
        line.remove(0, QStringLiteral("Order By ").size());
        line.remove(QStringLiteral(" NULLS FIRST"));
        QStringList r;
        for (const QString& c : line.split(QLatin1Char(',')))
            r << c.trimmed();
        return r;
    };
    for (const Documents::SortOrder& s : Gosakts::Sorts())
        EXPECT_TRUE(indexed(QStringLiteral("GosAkt"), columnsOf(s.orderLine))) << s.orderLine.toStdString();
    for (const Documents::SortOrder& s : RegCards::Sorts())
        EXPECT_TRUE(indexed(QStringLiteral("RegCard"), columnsOf(s.orderLine))) << s.orderLine.toStdString();
    // A search by the beginning of a value needs an index that starts with that column, so each
    // one is asked for alone.
    for (const char* c : {"ID_Kuatu", "Barcode", "Blank_Num"})
        EXPECT_TRUE(indexed(QStringLiteral("GosAkt"), {QString::fromLatin1(c)})) << c;
    for (const char* c : {"IKN", "Barcode", "C_Number"})
        EXPECT_TRUE(indexed(QStringLiteral("RegCard"), {QString::fromLatin1(c)})) << c;
}
