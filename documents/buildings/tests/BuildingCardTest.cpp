// The building card's rules without windows: the composed address, the
// street list's settlement, the save's check and the plan objects linked to
// a new building.
#include "data/Data1.h"
#include "data/Data4.h"
#include "data/tests/ModulesFixture.h"
#include "directories/Seek.h"
#include "documents/buildings/BuildingCardLogic.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedPrompt.h"

#include <gtest/gtest.h>

// A filled address is kept as it stands, while an empty or blank one is composed from the parts.
// The table also pins the fallback: without the fourth and fifth parts the third, "Рада", is used,
// and with only the first filled the result is "Київська".
TEST(BuildingCard, ComposedAddress) {
    // The empty seventh part must leave no gap or extra comma: the tail is ", 5, 12".
    const BuildingCard::AddressParts full{u("Київська"), u("Бучанський"),     u("Рада"),
                                          u("с. Лука"),  u("вул. Садова"),    QStringLiteral("5"),
                                          QString(),     QStringLiteral("12")};
    // In the row giving "Рада, 7, А" the house part is " 7 ", so parts are trimmed before they are
    // joined.
    const struct {
        const char* address;
        BuildingCard::AddressParts parts;
        const char* composed;
    } cases[] = {
        {"", full, "с. Лука вул. Садова, 5, 12"},
        {"  ", full, "с. Лука вул. Садова, 5, 12"},
        {"с. Лука вул. Садова, 5, 12", full, "с. Лука вул. Садова, 5, 12"},
        {"Інша", full, "Інша"},
        {"",
         {u("Київська"), u("Бучанський"), u("Рада"), {}, {}, QStringLiteral(" 7 "), QStringLiteral("А"), {}},
         "Рада, 7, А"},
        {"", {u("Київська"), {}, {}, {}, {}, {}, {}, {}}, "Київська"},
        {"", {{}, {}, {}, {}, {}, QStringLiteral("3"), {}, {}}, "3"},
        {"", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildingCard::ComposeAddress(u(c.address), c.parts), u(c.composed)) << c.composed;
}

namespace {
// The member order matters: build takes its connection from m, and dm4 is destroyed before m
// because members go in reverse order. The global DM4 is set before Create() runs.
struct CardDb {
    Modules m;
    RegisterBuilder build{m.conn()};
    TDM4 dm4;
    explicit CardDb(DbKind kind) : m(kind) {
        m.startWorking();
        DM4 = &dm4;
        dm4.Create();
    }
    // The global is cleared only while it still points at this object, so a module installed later
    // by someone else is not lost.
    ~CardDb() {
        if (DM4 == &dm4)
            DM4 = nullptr;
    }
    // Returns the new ID_Land. The area is fixed at 10.5; the land kind is what the tests vary.
    int plan(int parcel, const char* ikn, const char* name, int typeLand) {
        return build.insert(QStringLiteral("Land"),
                            {QStringLiteral("ID_Object"), QStringLiteral("IKN"), QStringLiteral("Name"),
                             QStringLiteral("ID_TypeLand"), QStringLiteral("Area")},
                            {parcel, QString::fromLatin1(ikn), u(name), typeLand, 10.5},
                            QStringLiteral("ID_Land"));
    }
    // Counts in the table itself, so the result does not depend on what an open dataset has read.
    int links(int building) {
        return m.value("Select Count(*) From BuildingLnk Where ID_Building = ?", {building}).toInt();
    }
};
} // namespace

// A nine-character number leaves the street list alone; ten digits (other
// characters dropped) become its settlement. The save needs an address, a
// parcel and a number.
VLM_BOTH_BACKENDS(BuildingCard, StreetsAndSave, DbKind kind) {
    CardDb db(kind);
    // The street filter is shared state outside the fixture, so it is cleared here and again after
    // the checks.
    Seek::SetStreetFilter(QString());
    EXPECT_FALSE(BuildingCard::FilterStreets(QStringLiteral(" 123456789 ")));
    EXPECT_TRUE(Seek::StreetFilterCode().isEmpty());
    // The number has 19 digits once the colons are dropped, and only the first ten, 3510100000,
    // become the filter.
    EXPECT_TRUE(BuildingCard::FilterStreets(QStringLiteral("3510100000:01:001:0001")));
    EXPECT_EQ(Seek::StreetFilterCode(), QStringLiteral("3510100000"));
    Seek::SetStreetFilter(QString());

    Dataset& b = *db.dm4.QbBuilding;
    if (!b.isActive())
        b.open();
    b.append();
    const auto set = [&b](const char* f, const QVariant& v) {
        b.fieldByName(QString::fromLatin1(f)).setValue(v);
    };
    // The row is filled step by step: empty it is refused, with address and number but no parcel
    // it is refused, with all three it passes, and with the number overwritten by spaces it is
    // refused again.
    EXPECT_FALSE(BuildingCard::CanSave(b));
    set("Address", u(" вул. Лісова "));
    set("ID_IKN", QStringLiteral("3510100000"));
    EXPECT_FALSE(BuildingCard::CanSave(b));
    set("ID_Object", 5);
    EXPECT_TRUE(BuildingCard::CanSave(b));
    set("ID_IKN", QStringLiteral("  "));
    EXPECT_FALSE(BuildingCard::CanSave(b));
    // The appended row was only a carrier for the checks and is dropped without being stored.
    b.cancel();
}

// One qualifying plan object is linked without a question; of three, "Да"
// links all, "Нет" only the chosen one, "Нет" with no choice and "Отмена"
// none; a plan object of a lower land kind never counts.
VLM_BOTH_BACKENDS(BuildingCard, PlanLinks, DbKind kind) {
    CardDb db(kind);
    Modules& m = db.m;
    // Kind 901 has ID_Type 8 and qualifies as real estate; kind 902 has ID_Type 1 and does not, so
    // "Поле" must not be counted on the first parcel.
    m.run("Insert Into TypeLand (ID_TypeLand, Name, ID_Type) Values (901, 'забудова', 8)");
    m.run("Insert Into TypeLand (ID_TypeLand, Name, ID_Type) Values (902, 'рілля', 1)");
    const int lone = db.build.parcel({.IKN = QStringLiteral("3510100000:01:001:0001")});
    const int many = db.build.parcel({.IKN = QStringLiteral("3510100000:01:001:0002")});
    db.plan(lone, "1", "Клуня", 901);
    db.plan(lone, "2", "Поле", 902);
    std::vector<int> lands;
    for (const char* name : {"Будинок", "Гараж", "Сарай"})
        lands.push_back(db.plan(many, "3", name, 901));
    // buildings[0] stands on the parcel with one qualifying object. The other four share the
    // second parcel, one for each case below, so each case starts without links.
    std::vector<int> buildings;
    for (int parcel : {lone, many, many, many, many})
        buildings.push_back(db.build.insert(QStringLiteral("Building"), {QStringLiteral("ID_Object")},
                                            {parcel}, QStringLiteral("ID_Building")));
    Dataset& list = *db.dm4.QbBuilding;
    // The buildings were inserted past the dataset, so it is read again before locate can find
    // them.
    list.close();
    list.open();
    ScriptedPrompt prompt;
    ASSERT_TRUE(list.locate(QStringLiteral("ID_Building"), buildings[0]));
    // A null chooser is enough here: with one qualifying object neither the question nor the
    // chooser is reached.
    EXPECT_EQ(BuildingCard::LinkPlans(nullptr), 1);
    // The link's number is the parcel's number, a colon and the plan object's own: "...:0001" and
    // "1" give "...:0001:1".
    EXPECT_EQ(m.value("Select IKN From BuildingLnk Where ID_Building = ?", {buildings[0]}).toString(),
              QStringLiteral("3510100000:01:001:0001:1"));
    // chosen is an index into lands, with 0 meaning no choice, so lands[0] cannot be picked; 1
    // stands for "Гараж".
    const struct {
        MsgButton answer;
        int chosen; // the list's choice on "Нет"
        int linked;
    } cases[] = {{MbCancel, 0, 0}, {MbNo, 0, 0}, {MbNo, 1, 1}, {MbYes, 0, 3}};
    size_t next = 0;
    for (const auto& c : cases) {
        // Incremented before use, so the cases take buildings[1] to buildings[4] and skip the one
        // already linked.
        const int building = buildings[++next];
        ASSERT_TRUE(list.locate(QStringLiteral("ID_Building"), building));
        prompt.expect(BuildingCard::PlansQuestion(), c.answer);
        bool asked = false;
        // The returned count is compared with the rows stored, and the flag shows that the chooser
        // is called on "Нет" and on no other answer.
        const int made = BuildingCard::LinkPlans([&] {
            asked = true;
            return c.chosen ? lands[size_t(c.chosen)] : 0;
        });
        EXPECT_EQ(made, c.linked) << c.answer;
        EXPECT_EQ(db.links(building), c.linked) << c.answer;
        EXPECT_EQ(asked, c.answer == MbNo);
        if (c.chosen) {
            EXPECT_EQ(m.value("Select ID_Land From BuildingLnk Where ID_Building = ?", {building}).toInt(),
                      lands[size_t(c.chosen)]);
        }
    }
    EXPECT_EQ(prompt.pending(), 0);
}

// The chosen parcel fills an empty address, a zero street and the empty
// numbers, and keeps what the building has; a holder's link to another
// holder is made, changed to a third and deleted after its question.
VLM_BOTH_BACKENDS(BuildingCard, ParcelAndHolderLinks, DbKind kind) {
    CardDb db(kind);
    Modules& m = db.m;
    const int parcel =
        db.build.parcel({.IKN = QStringLiteral("3510100000:01:001:0007"), .Address = u("с. Лука, 7")});
    // The street and house numbers are written directly to the table, so QsObject is reopened
    // below to show them.
    m.run("Update Object Set ID_Street = 41, Num_House = '7', Num_Grphouse = 'Б', Num_Flat = '3' Where "
          "ID_Object = ?",
          {parcel});
    m.dm1->QsObject->close();
    m.dm1->QsObject->open();
    Dataset& b = *db.dm4.QbBuilding;
    if (!b.isActive())
        b.open();
    // The first row is empty and takes the parcel's "7" and 41; the second has "1" and 9 and keeps
    // them. The group number is set in neither, so "Б" is expected in both.
    const struct {
        const char* address;
        const char* house;
        int street;
        const char* expectAddress;
        const char* expectHouse;
        int expectStreet;
    } cases[] = {
        {"", "", 0, "с. Лука, 7", "7", 41},
        {"Своя, 1", "1", 9, "Своя, 1", "1", 9},
    };
    for (const auto& c : cases) {
        b.append();
        b.fieldByName(QStringLiteral("Address")).setValue(u(c.address));
        b.fieldByName(QStringLiteral("Num_House")).setValue(QString::fromLatin1(c.house));
        b.fieldByName(QStringLiteral("ID_Street")).setValue(c.street);
        BuildingCard::TakeParcel(b, parcel, QStringLiteral("3510100000:01:001:0007"), u("с. Лука, 7"));
        EXPECT_EQ(b.fieldByName(QStringLiteral("ID_Object")).AsInteger(), parcel);
        EXPECT_EQ(b.fieldByName(QStringLiteral("ID_IKN")).AsString(),
                  QStringLiteral("3510100000:01:001:0007"));
        EXPECT_EQ(b.fieldByName(QStringLiteral("Address")).AsString(), u(c.expectAddress));
        EXPECT_EQ(b.fieldByName(QStringLiteral("Num_House")).AsString(), QString::fromLatin1(c.expectHouse));
        EXPECT_EQ(b.fieldByName(QStringLiteral("Num_Grphouse")).AsString(), u("Б"));
        EXPECT_EQ(b.fieldByName(QStringLiteral("ID_Street")).AsInteger(), c.expectStreet);
        b.post();
    }

    Dataset& owners = *db.dm4.TbOwner;
    std::vector<int> holders;
    for (const char* name : {"Перший", "Другий", "Третій"}) {
        owners.append();
        owners.fieldByName(QStringLiteral("NameUser")).setValue(u(name));
        owners.post();
        holders.push_back(owners.fieldByName(QStringLiteral("ID_Owner")).AsInteger());
    }
    // TsOwner is a separate dataset and must be refreshed to see the holders just posted through
    // TbOwner.
    db.dm4.TsOwner->refresh();
    // The link runs from the current row of TbOwner to the current row of TsOwner, so both are
    // positioned before it is made.
    ASSERT_TRUE(owners.locate(QStringLiteral("ID_Owner"), holders[0]));
    ASSERT_TRUE(db.dm4.TsOwner->locate(QStringLiteral("ID_Owner"), holders[1]));
    BuildingCard::AppendOwnerLink();
    ASSERT_TRUE(db.dm4.TsOwner->locate(QStringLiteral("ID_Owner"), holders[2]));
    // The existing link is rewritten, not added to: its code and name move to the third holder and
    // the table still has one row.
    BuildingCard::ChangeOwnerLink();
    EXPECT_EQ(m.value("Select ID_Code From OwnerLnk Where ID_Owner = ?", {holders[0]}).toInt(), holders[2]);
    EXPECT_EQ(m.value("Select Name From OwnerLnk Where ID_Owner = ?", {holders[0]}).toString(), u("Третій"));
    EXPECT_EQ(m.value("Select Count(*) From OwnerLnk").toInt(), 1);
    ScriptedPrompt prompt;
    // A cancelled question must return false and keep the link, which the second attempt then
    // deletes.
    prompt.expect(u("Вы уверены, что хотите удалить запись - Третій ?"), MbCancel);
    EXPECT_FALSE(BuildingCard::DeleteOwnerLink());
    prompt.expect(u("Вы уверены, что хотите удалить запись - Третій ?"));
    EXPECT_TRUE(BuildingCard::DeleteOwnerLink());
    EXPECT_EQ(m.value("Select Count(*) From OwnerLnk").toInt(), 0);
}
