// Work orders without windows: deadline colours, sorts and quick find,
// deletions, parcel links, and the order, visit and document cards' rules.
#include "data/Data2.h"
#include "documents/orders/tests/OrderTestSupport.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "testsupport/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {
// An invalid QTime beside a valid date gives midnight, so the value carries a date without a time
// of day.
QVariant day(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime());
}
} // namespace

// Open orders turn red the day after their deadline; completed ones are
// bold in blue; a marker colour wins in every state; an order without a
// date or term counts from day 0.
TEST(Orders, RowLook) {
    // grid is default-constructed and so invalid, which is how Look() says "use the grid's own
    // colour". marker has three different channels, so a swap of red and blue would show.
    const QColor grid, red(255, 0, 0), done(0, 128, 192), marker(0x12, 0x34, 0x56);
    // Blue 0x56 sits in the high byte and red 0x12 in the low one, the reverse of the usual RGB
    // order; pure red is therefore stored as 0x0000FF.
    const int stored = 0x563412; // 0xBBGGRR
    EXPECT_EQ(Orders::FromStored(stored), marker);
    EXPECT_EQ(Orders::ToStored(marker), stored);
    EXPECT_EQ(Orders::ToStored(red), 0x0000FF);
    // The deadline comparison is strict: 1 March plus 5 days is 6 March, still the grid's colour
    // on the 6th and red on the 7th. A completion date of 30.12.1899 counts as not completed, and
    // Color 0 as no marker. With no DateTake, a term of 60000 days from day 0 reaches 2064, so
    // that row is not overdue, while an empty term is.
    const struct {
        QVariant take, termin, complite, color;
        QDate today;
        bool bold;
        QColor colour;
    } cases[] = {
        {day(2026, 3, 1), 5, {}, {}, QDate(2026, 3, 1), false, grid},
        {day(2026, 3, 1), 5, {}, {}, QDate(2026, 3, 6), false, grid},
        {day(2026, 3, 1), 5, {}, {}, QDate(2026, 3, 7), false, red},
        {day(2026, 3, 1), 5, day(2026, 3, 9), {}, QDate(2026, 3, 20), true, done},
        {day(2026, 3, 1), 5, day(1899, 12, 30), {}, QDate(2026, 3, 20), false, red},
        {day(2026, 3, 1), 5, {}, 0, QDate(2026, 3, 7), false, red},
        {day(2026, 3, 1), 5, {}, stored, QDate(2026, 3, 2), false, marker},
        {day(2026, 3, 1), 5, {}, stored, QDate(2026, 3, 20), false, marker},
        {day(2026, 3, 1), 5, day(2026, 3, 3), stored, QDate(2026, 3, 20), true, marker},
        {{}, {}, {}, {}, QDate(2026, 3, 1), false, red},
        {{}, 60000, {}, {}, QDate(2026, 3, 1), false, grid},
    };
    int i = 0;
    for (const auto& c : cases) {
        const Orders::RowLook look = Orders::Look(c.take, c.termin, c.complite, c.color, c.today);
        // The row's index is printed on failure, since the cases carry no names.
        EXPECT_EQ(look.bold, c.bold) << i;
        EXPECT_EQ(look.colour, c.colour) << i;
        ++i;
    }
    EXPECT_EQ(Orders::RowBackground(2), QColor(228, 228, 228));
    // An odd record number gives an invalid colour, so the grid keeps its own background.
    EXPECT_FALSE(Orders::RowBackground(3).isValid());
    // The clock is shared by the whole namespace, so it is put back with nullptr below; left set,
    // later tests would measure deadlines against 2030.
    Orders::SetClock([] { return QDate(2030, 1, 2); });
    EXPECT_EQ(Orders::Today(), QDate(2030, 1, 2));
    Orders::SetClock(nullptr);
    EXPECT_EQ(Orders::Today(), QDate::currentDate());
}

// Every sort button reads the orders in its order from the first row; a
// short digit answer is a number, ten or more characters with ":" a
// cadastral number, without one a barcode, never a number; a letter's
// answer finds the customer.
VLM_BOTH_BACKENDS(Orders, SortsAndQuickFind, DbKind kind) {
    OrderDb db(kind);
    // The four orders are made so that insertion order, number, customer, state and work each lead
    // to a different sequence, and a button wired to the wrong sort fails.
    db.order({.Number = 1,
              .ID_IKN = "3510100000:01:001:0002",
              .Barcode = "3510103000000001",
              .Customer = u("Шевчук"),
              .DateTake = QDate(2026, 3, 5),
              .ID_TypeState = 2,
              .ID_TypeWork = 1});
    db.order({.Number = 15,
              .ID_IKN = "3510100000:01:001:0001",
              .Barcode = "3510103000000002",
              .Customer = u("Коваль"),
              .DateTake = QDate(2026, 3, 1),
              .ID_TypeState = 1,
              .ID_TypeWork = 2});
    db.order({.Number = 2,
              .ID_IKN = "1510100000",
              .Barcode = "1510103000000003",
              .Customer = u("Бондар"),
              .DateTake = QDate(2026, 3, 9),
              .ID_TypeState = 1,
              .ID_TypeWork = 1});
    // This number has ten digits and equals the ID_IKN of order 2. An answer of "1510100000" must
    // still be searched as a barcode, so finding this order would mean the length rule was broken.
    db.order({.Number = 1510100000,
              .ID_IKN = "3210100000",
              .Barcode = "3210103000000004",
              .Customer = u("Андрієнко"),
              .DateTake = QDate(2026, 3, 7),
              .ID_TypeState = 2,
              .ID_TypeWork = 2});
    db.reread();
    Dataset& orders = *db.dm().QbOrder;
    // The initial order starts with 15 while sbSortStatus below starts with 1: the button pressed
    // at start and the order first read are not the same.
    EXPECT_EQ(db.current("Number"), QStringLiteral("15"));
    // Number sorts as text, descending: "2" comes before "1510100000", then "15", then "1".
    // sbSortCode gives the order of insertion, and sbSortName runs from Андрієнко to Шевчук.
    const struct {
        const char* button;
        std::vector<int> numbers;
    } sorts[] = {
        {"sbSortNumber", {2, 1510100000, 15, 1}}, {"sbSortIKN", {15, 1, 1510100000, 2}},
        {"sbSortStatus", {1, 2, 15, 1510100000}}, {"sbSortName", {1510100000, 2, 15, 1}},
        {"sbSortCode", {1, 15, 2, 1510100000}},   {"sbSortState", {2, 15, 1, 1510100000}},
        {"sbSortWork", {1, 2, 15, 1510100000}},
    };
    for (const auto& s : sorts) {
        // Starting from the last row makes the move to the first row visible; SortBy() must do it
        // itself.
        orders.last();
        Orders::SortBy(QString::fromLatin1(s.button));
        std::vector<int> got;
        // Checked before the loop below, whose first() would hide a cursor left elsewhere.
        EXPECT_EQ(db.current("Number").toInt(), s.numbers.front()) << s.button;
        for (orders.first(); !orders.eof(); orders.next())
            got.push_back(orders.fieldByName(QStringLiteral("Number")).AsInteger());
        EXPECT_EQ(got, s.numbers) << s.button;
    }
    // Matches are by beginning, so the sort decides between several: "15" also begins 1510100000,
    // but order 15 comes first by code. "151010300" has nine characters and is still a number,
    // while "1510100000" has ten and is a barcode. "3210100000:" fails because the stored
    // cadastral number has no colon.
    const struct {
        const char* answer;
        int found; // the Number found; 0: the message
        const char* message;
    } cases[] = {
        {"15", 15, nullptr},
        {"1", 1, nullptr},
        {"№ 2", 2, nullptr},
        {"3510100000:01:001:0001", 15, nullptr},
        {"3510100000:", 1, nullptr},
        {"3510103000000002", 15, nullptr},
        {"1510100000", 0, "Штрихкод 1510100000 не найден в базе !"},
        {"151010300", 0, "Номер заказа 151010300 не найден в базе !"},
        {"3210100000:", 0, "Кадастровый номер 3210100000: не найден в базе !"},
        {"99", 0, "Номер заказа 99 не найден в базе !"},
    };
    Orders::SortBy(QStringLiteral("sbSortCode"));
    for (const auto& c : cases) {
        // The last row is order 1510100000, which no case expects to find. A successful search
        // must therefore move the cursor, and a failed one must leave it here.
        orders.last();
        const QString message = Orders::FindNumber(orders, QString::fromUtf8(c.answer));
        if (c.found) {
            EXPECT_TRUE(message.isEmpty()) << c.answer;
            EXPECT_EQ(db.current("Number").toInt(), c.found) << c.answer;
        } else {
            EXPECT_EQ(message, u(c.message));
            EXPECT_EQ(db.current("Number").toInt(), 1510100000) << c.answer;
        }
    }
    // Two letters are enough for Коваль, since the customer too is matched by the beginning.
    EXPECT_TRUE(Orders::FindCustomer(orders, u("Ко")).isEmpty());
    EXPECT_EQ(db.current("Number"), QStringLiteral("15"));
    EXPECT_EQ(Orders::FindCustomer(orders, u("Ярош")), u("Заказчик Ярош не найден в базе !"));
    EXPECT_EQ(Orders::QuickFindCaption(QLatin1Char('1')), u("Найти номер/штрих-код"));
    // 0x0411 is the Cyrillic letter Б, so the caption changes to the customer search.
    EXPECT_EQ(Orders::QuickFindCaption(QChar(0x0411)), u("Найти заказчика"));
}

// Deleting an order asks with its number and takes its links, visits and
// documents; a cancelled question and an empty list delete nothing; a
// linked parcel's address is copied.
VLM_BOTH_BACKENDS(Orders, DeletingAndLinks, DbKind kind) {
    OrderDb db(kind);
    // The order kept has the same kinds of details as the one deleted, which shows that deletion
    // stays within one order.
    const int keep = db.order({.Number = 1, .ID_IKN = "3510100000:01:001:0001"});
    const int gone = db.order({.Number = 2, .ID_IKN = "3510100000:01:001:0002"});
    const int parcel =
        db.build.parcel({.IKN = QStringLiteral("3510100000:01:001:0002"), .Address = u("вул. Садова, 1")});
    for (int o : {keep, gone}) {
        db.m.run("Insert Into Visit (ID_Order, Note) Values (?, 'в')", {o});
        db.m.run("Insert Into OrderDoc (ID_Order, NOTE) Values (?, 'д')", {o});
    }
    // Only the kept order gets its link by SQL; the other gets one from LinkParcel() below, so
    // both have one visit, one document and one link when the deletion runs.
    db.m.run("Insert Into OrderLnk (ID_Order, ID_Code, Name) Values (?, 77, 'a')", {keep});
    Orders::SortBy(QStringLiteral("sbSortCode"));
    db.reread();
    // reread() has put the initial order back, so the sort by code is applied again.
    Orders::SortBy(QStringLiteral("sbSortCode"));
    Dataset& orders = *db.dm().QbOrder;
    // LinkParcel() and DeleteOrder() take no order number and work on the current row, so the test
    // stops here if the row can't be reached.
    ASSERT_TRUE(orders.locate(QStringLiteral("ID_Order"), gone));
    Orders::LinkParcel(parcel, u("вул. Садова, 1"));
    // The link's Name column holds the address passed in, and ID_Code the parcel's key.
    EXPECT_EQ(db.count("Select Count(*) From OrderLnk Where ID_Order = ? And ID_Code = ? And Name = ?",
                       {gone, parcel, u("вул. Садова, 1")}),
              1);
    {
        ScriptedPrompt prompt;
        // After a cancelled question the same order stays current, which is why the third question
        // names number 2 again.
        prompt.expect(u("Вы уверены, что хотите удалить заказ номер 2 ?"), MbCancel);
        EXPECT_FALSE(Orders::DeleteOrder());
        prompt.expect(u("Вы уверены, что хотите удалить текущую связь с объектом ?"), MbCancel);
        EXPECT_FALSE(Orders::DeleteLink());
        prompt.expect(u("Вы уверены, что хотите удалить заказ номер 2 ?"), MbOk);
        EXPECT_TRUE(Orders::DeleteOrder());
    }
    // For each detail table the deleted order must have no rows left and the kept order exactly
    // its one.
    for (const char* table : {"Visit", "OrderDoc", "OrderLnk"}) {
        EXPECT_EQ(
            db.count(QStringLiteral("Select Count(*) From %1 Where ID_Order = ?").arg(QLatin1String(table)),
                     {gone}),
            0)
            << table;
        EXPECT_EQ(
            db.count(QStringLiteral("Select Count(*) From %1 Where ID_Order = ?").arg(QLatin1String(table)),
                     {keep}),
            1)
            << table;
    }
    // Order is a reserved word in SQL, so the table name has to be quoted.
    EXPECT_EQ(db.count("Select Count(*) From \"Order\""), 1);
    {
        ScriptedPrompt prompt;
        prompt.expect(u("Вы уверены, что хотите удалить заказ номер 1 ?"), MbOk);
        EXPECT_TRUE(Orders::DeleteOrder());
        // Nothing left: no question, nothing deleted.
        EXPECT_FALSE(Orders::DeleteOrder());
        // With the orders gone there is no current visit, document or link either, and the script
        // holds no more answers for a question.
        EXPECT_FALSE(Orders::DeleteVisit());
        EXPECT_FALSE(Orders::DeleteDocument());
        EXPECT_FALSE(Orders::DeleteLink());
    }
    EXPECT_EQ(db.count("Select Count(*) From Visit"), 0);
}

// The save rules in their order; the customer's name by kind; the
// performer's receiver follows the firm's staff.
VLM_BOTH_BACKENDS(Orders, OrderCardRules, DbKind kind) {
    OrderDb db(kind);
    const int person = db.person(u("Ткаченко"));
    const int firm = db.firm(u("ТОВ Земля"));
    db.order({.Number = 1, .ID_IKN = "35101"});
    db.reread();
    Dataset& o = *db.dm().QbOrder;
    // The first call opens the edit and later calls reuse it. Nothing is posted in this test: the
    // rules and names are read from the unsaved row, and cancel() at the end drops the changes.
    const auto set = [&o](const char* f, const QVariant& v) {
        if (o.state() == Dataset::State::Browse)
            o.edit();
        o.fieldByName(QString::fromLatin1(f)).setValue(v);
    };
    // Kind 1 is a legal entity and 0 a person. Each failing row breaks a single rule, so its
    // message can come from that rule alone: a four-character code "3510" is refused, five
    // characters "35101" pass.
    const struct {
        int kind, people, firm, work;
        const char* ikn;
        const char* message; // empty: passes
    } cases[] = {
        {1, 0, 0, 1, "35101", "Выберите из списка юридическое лицо !"},
        {0, 0, 0, 1, "35101", "Выберите из списка физическое лицо !"},
        {0, person, 0, 0, "35101", "Укажите вид работ !"},
        {0, person, 0, 1, "3510", "Не указан код КУАТУ объекта !"},
        {0, person, 0, 1, "35101", ""},
        {1, 0, firm, 1, "3510100000:01", ""},
    };
    for (const auto& c : cases) {
        set("ID_TypePerson", c.kind);
        set("ID_People", c.people);
        set("ID_Firm", c.firm);
        set("ID_TypeWork", c.work);
        set("ID_IKN", QString::fromLatin1(c.ikn));
        EXPECT_EQ(Orders::SaveRefusal(o), u(c.message)) << c.message;
    }
    // Relies on the last case above, which left the row as a legal entity with this firm.
    EXPECT_EQ(Orders::CustomerName(o).toString(), u("ТОВ Земля"));
    set("ID_TypePerson", 0);
    set("ID_People", person);
    EXPECT_EQ(Orders::CustomerName(o).toString(), u("Ткаченко"));
    set("ID_People", 9999);
    EXPECT_TRUE(Orders::CustomerName(o).isNull());
    set("ID_People", person);

    const int staffed = db.firm(u("Бюро"));
    const int lonely = db.firm(u("Порожня"));
    const int first = db.person(u("Перший")), second = db.person(u("Другий"));
    // The employee hired later is inserted first, so the expected receiver, hired in 2020, can't
    // come from insertion order.
    db.employ(staffed, second, QDate(2021, 1, 1));
    db.employ(staffed, first, QDate(2020, 1, 1));
    set("Reg_People", person);
    // The receiver is not on this firm's staff and is replaced by its first employee.
    Orders::TakePerformer(o, staffed);
    EXPECT_EQ(o.fieldByName(QStringLiteral("Reg_People")).AsInteger(), first);
    set("Reg_People", second);
    // second is on the staff though not its first employee, so the choice stays.
    Orders::TakePerformer(o, staffed);
    EXPECT_EQ(o.fieldByName(QStringLiteral("Reg_People")).AsInteger(), second);
    // A firm without employees becomes the performer, but the receiver is kept, even though he
    // doesn't work there.
    Orders::TakePerformer(o, lonely);
    EXPECT_EQ(o.fieldByName(QStringLiteral("Reg_Firm")).AsInteger(), lonely);
    EXPECT_EQ(o.fieldByName(QStringLiteral("Reg_People")).AsInteger(), second);
    const Orders::CardNames names = Orders::Names(o);
    EXPECT_EQ(names.regFirm, u("Порожня"));
    EXPECT_EQ(names.regPeople, u("Другий"));
    EXPECT_EQ(names.customer, u("Ткаченко"));
    o.cancel();
}

// A kind typed new joins its directory once; another letter case finds
// it; an empty note takes the kind's name; an empty kind is refused with
// nothing written; a state kind takes the largest key plus one.
VLM_BOTH_BACKENDS(Orders, KindsTypedInCards, DbKind kind) {
    OrderDb db(kind);
    const int order = db.order({.Number = 1, .ID_IKN = "35101"});
    db.reread();
    Dataset& visits = *db.dm().TbVisit;
    Dataset& docs = *db.dm().TbOrderDoc;
    // Both cards go through the same steps; only the table, columns and message from KindCard
    // differ.
    for (const Orders::KindCard* card : {&Orders::VisitKind(), &Orders::DocumentKind()}) {
        // The cards are told apart by address, which works only while VisitKind() returns the same
        // object on each call.
        Dataset& rows = card == &Orders::VisitKind() ? visits : docs;
        const QString count = QStringLiteral("Select Count(*) From ") + card->table;
        const int before = db.count(count);
        rows.append();
        // Blanks alone are trimmed to nothing and refused; cancel() then drops the unsaved row
        // before the next append.
        EXPECT_EQ(Orders::SaveWithKind(rows, *card, QStringLiteral("  ")), card->emptyMessage);
        rows.cancel();
        EXPECT_EQ(db.count(count), before);
        rows.append();
        EXPECT_TRUE(Orders::SaveWithKind(rows, *card, u(" Консультація ")).isEmpty());
        EXPECT_EQ(db.count(count), before + 1) << card->table.toStdString();
        const int key = rows.fieldByName(card->keyColumn).AsInteger();
        // The typed text had a space at each end, so this also shows that the directory gets the
        // trimmed name.
        EXPECT_EQ(Orders::KindName(card->table, key), u("Консультація"));
        EXPECT_EQ(rows.fieldByName(card->noteColumn).AsString(), u("Консультація"));
        rows.append();
        rows.fieldByName(card->noteColumn).setValue(u("своя"));
        // The capitals are Cyrillic, so the comparison must fold more than Latin letters. The note
        // was filled beforehand and must not be replaced by the kind's name.
        EXPECT_TRUE(Orders::SaveWithKind(rows, *card, u("КОНСУЛЬТАЦІЯ")).isEmpty());
        EXPECT_EQ(db.count(count), before + 1);
        EXPECT_EQ(rows.fieldByName(card->keyColumn).AsInteger(), key);
        EXPECT_EQ(rows.fieldByName(card->noteColumn).AsString(), u("своя"));
        EXPECT_TRUE(Orders::KindNames(card->table).contains(u("Консультація")));
    }
    // Two saves went through for each table, both under the current order; the refused row left
    // nothing behind.
    EXPECT_EQ(db.count("Select Count(*) From Visit Where ID_Order = ?", {order}), 2);
    EXPECT_EQ(db.count("Select Count(*) From OrderDoc Where ID_Order = ?", {order}), 2);

    db.m.run("Delete From TypeState");
    db.m.run("Insert Into TypeState (ID_TypeState, Name) Values (7, 'a')");
    Dataset& states = *db.m.dm2->TbTypeState;
    // The rows were changed by SQL behind the dataset, so it is reopened to read them before the
    // append.
    states.close();
    states.open();
    states.append();
    states.fieldByName(QStringLiteral("Name")).setValue(u("виконано"));
    states.post();
    // count() returns the first column of the first row, so here it reads the new key: the largest
    // key 7 plus 1.
    EXPECT_EQ(db.count("Select ID_TypeState From TypeState Where Name = ?", {u("виконано")}), 8);
}
