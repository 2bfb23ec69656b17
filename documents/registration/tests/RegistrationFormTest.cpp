// The land-right registration form: its window-free parts (the card's kinds
// of right and subject, the address, the search lists, the subject found by
// its code) and the window's main road.
#include "documents/registration/RegistrationForm.h"
#include "data/AddressFromKoatu.h"
#include "data/tests/ModulesFixture.h"
#include "data/tests/WorkingRows.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/batches/LstRepCard.h"
#include "documents/registration/FReg.h"
#include "documents/registration/RegistrationPickers.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "register/CommandMap.h"
#include "register/finding/FSeekPlace.h"
#include "register/records/RegisterWindowsUi.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// The first ten characters are the territorial code the form is expected to show for the decision
// (3510100000), and the number begins with five digits, so the save accepts new documents made for
// this parcel.
const QString kIkn = QStringLiteral("3510100000:01:001:0001");

// A database with one parcel and one holder, with the working modules standing on that parcel. The
// builder takes its connection from m in its initialiser, so m has to stay declared before build.
struct FormDb {
    Modules m;
    RegisterBuilder build{m.conn()};
    int parcel = 0, holder = 0;
    // The owner argument becomes the holder's owner kind and so decides how the form treats the
    // subject: kind 1 is a private person, kind 5 a legal entity. Another value would give a
    // holder whose owner kind is not found.
    FormDb(DbKind kind, int owner) : m(kind) {
        build.ownership({.ID_TypeOwner = 1,
                         .Number = QStringLiteral("1"),
                         .Name = u("приватна"),
                         .ID_TypeUser = false,
                         .ID_TypeRight = 1});
        build.ownership({.ID_TypeOwner = 5,
                         .Number = QStringLiteral("5"),
                         .Name = u("юридична"),
                         .ID_TypeUser = true,
                         .ID_TypeRight = 2});
        // The parcel comes first because the holder's row needs its key. Both rows exist before
        // the working modules are started and moved to the parcel.
        parcel = WorkingRows::addParcel(m, kIkn, u("вул. Садова, 1"));
        holder = build.holder({.ID_Object = parcel,
                               .ID_TypeOwner = owner,
                               .NameUser = u("Петренко"),
                               .DateFirst = QDateTime(QDate(2020, 1, 1), QTime())});
        WorkingRows::startWorking(m);
        WorkingRows::toParcel(m, kIkn);
    }
    // The body of a destructor runs before the members are destroyed, so the windows are reset
    // while the modules in m still exist. The next test then installs its own windows again.
    ~FormDb() {
        DocumentWindows::reset();
        RegisterWindows::reset();
        DirectoryWindows::reset();
    }
    TDM1& dm() { return *m.dm1; }
};
} // namespace

// The card's legal ground: 22 shows the lease box and hides the act box, 0
// hides both, another shows the act box; a ground with one kind of right
// sets it at once, and then a single kind of subject too; lines of three
// characters or fewer are no choice.
VLM_BOTH_BACKENDS(RegistrationForm, KindsOfRightAndSubject, DbKind kind) {
    FormDb db(kind, 1);
    for (auto [key, name] : {std::pair{1, "власність"}, std::pair{2, "користування"}, std::pair{3, "оренда"}})
        db.build.insert(QStringLiteral("TypeRight"), {QStringLiteral("ID_TypeRight"), QStringLiteral("Name")},
                        {key, u(name)});
    // Only kinds 1 and 3 get names here, and these are the two kinds of subject that the lines
    // below refer to. The list lines checked at the end are made of such a key, a space and the
    // name.
    for (auto [key, name] : {std::pair{1, "громадянин"}, std::pair{3, "юридична особа"}})
        db.build.insert(QStringLiteral("TypeUser"), {QStringLiteral("ID_TypeUser"), QStringLiteral("Name")},
                        {key, u(name)});
    // Ground 5: right 1 for a citizen only; ground 22: rights 2 and 3.
    const int akts[][3] = {{5, 1, 1}, {22, 2, 1}, {22, 3, 3}, {22, 3, 1}};
    for (const auto& a : akts)
        db.build.insert(
            QStringLiteral("TypeAkt"),
            {QStringLiteral("ID_TypeLegal"), QStringLiteral("ID_TypeRight"), QStringLiteral("ID_TypeUser")},
            {a[0], a[1], a[2]});
    Dataset& card = *db.dm().QbRegCard;
    if (!card.isActive())
        card.open();
    card.append();
    // Ground 22 has three lines above but two rights, because right 3 appears once for each kind
    // of subject, hence rights is 2. Ground 5 has one line, so both its right and its subject are
    // filled in, while ground 0 has none and leaves both at 0.
    const struct {
        int legal;
        bool act, lease;
        int rights;
        int right, user; // the card's kinds afterwards
    } cases[] = {{0, false, false, 0, 0, 0}, {5, true, false, 1, 1, 1}, {22, false, true, 2, 1, 0}};
    for (const auto& c : cases) {
        card.fieldByName(QStringLiteral("ID_TypeLegal")).setValue(c.legal);
        // Both kinds are emptied before each case. Otherwise the right and subject that ground 5
        // sets by itself would still stand in the card when ground 22 is tried.
        card.fieldByName(QStringLiteral("ID_TypeRight")).setValue(QVariant());
        card.fieldByName(QStringLiteral("ID_TypeUser")).setValue(QVariant());
        // Right 1 is not among the rights of ground 22, which are 2 and 3. The case expects it to
        // stay as it is, with no subject set, so a right already in the card is not replaced when
        // there are several to choose from.
        if (c.legal == 22)
            card.fieldByName(QStringLiteral("ID_TypeRight")).setValue(1);
        const RegistrationForm::CardKinds k = RegistrationForm::ShowRegCard(card);
        EXPECT_EQ(k.showAct, c.act) << c.legal;
        EXPECT_EQ(k.showLease, c.lease) << c.legal;
        EXPECT_EQ(k.rights.size(), c.rights) << c.legal;
        EXPECT_EQ(card.fieldByName(QStringLiteral("ID_TypeRight")).AsInteger(), c.right) << c.legal;
        EXPECT_EQ(card.fieldByName(QStringLiteral("ID_TypeUser")).AsInteger(), c.user) << c.legal;
    }
    // A line of ground 22's list: its right, then its two kinds of subject.
    RegistrationForm::TakeKindLine(card, "ID_TypeRight", u("3 оренда"));
    // This line has two characters, so it must be ignored. Were it taken, the right would become 2
    // and the check for 3 below would fail.
    RegistrationForm::TakeKindLine(card, "ID_TypeRight", u("2 "));
    const RegistrationForm::CardKinds k = RegistrationForm::ShowRegCard(card);
    EXPECT_EQ(card.fieldByName(QStringLiteral("ID_TypeRight")).AsInteger(), 3);
    EXPECT_EQ(k.right, u("3 оренда"));
    // The rows of right 3 went in with subject 3 before subject 1, yet the list is expected in the
    // order of the keys. With two subjects to choose from, none is chosen for the user.
    EXPECT_EQ(k.users, (QStringList{u("1 громадянин"), u("3 юридична особа")}));
    // The card was appended only to hold these values; cancelling drops it without a post.
    card.cancel();
}

// Addresses: the territory, then the street after its kind, then house,
// block and flat, each after a comma when something stands before it.
TEST(RegistrationFormAddress, ComposedFromItsParts) {
    // The second case reads: territory, comma, kind and street joined by a space, comma, house 5,
    // then flat 2 directly after it, since the empty block leaves neither text nor a doubled
    // comma. The last case shows a single part standing without any comma.
    const struct {
        const char *territory, *kind, *street, *house, *block, *flat, *address;
    } cases[] = {
        {"с. Гора", "", "", "5", "", "", "с. Гора, 5"},
        {"с. Гора", "вул.", "Лісова", "5", "", "2", "с. Гора, вул. Лісова, 5, 2"},
        {"с. Гора", "", "Лісова", "", "", "", "с. Гора, Лісова"},
        {"", "вул.", "Лісова", "", "А", "", "вул. Лісова, А"},
        {"", "", "", "", "", "7", "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegistrationForm::ComposeAddress(u(c.territory), u(c.kind), u(c.street), u(c.house),
                                                   u(c.block), u(c.flat)),
                  u(c.address));
}

// The subject search list: at most a hundred names, the first in order,
// typed "%" and "_" literal; decisions of the code by the number's start.
VLM_BOTH_BACKENDS(RegistrationForm, SearchLists, DbKind kind) {
    FormDb db(kind, 1);
    // The 120 names are more than the list may hold, and the numbers are padded to three digits so
    // that the order of the texts is also the order of the numbers. The hundred lines kept are
    // therefore Ко000 to Ко099.
    for (int i = 0; i < 120; ++i)
        db.build.person({.Family = u("Ко") + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))});
    // These four names come in pairs that differ only where a pattern character would match
    // anything: as a wildcard, "А_" would also find АВБ and "50%" would also find 507.
    db.build.person({.Family = u("А_Б")});
    db.build.person({.Family = u("АВБ")});
    db.build.person({.Family = u("50% доля")});
    db.build.person({.Family = u("507")});
    // The text is typed in small letters while the names begin with a capital, so the search has
    // to ignore case for Cyrillic too, on both backends.
    const QList<RegistrationForm::SearchLine> many = RegistrationForm::SearchNames(u("ко"), false);
    // An assertion that ends the test, because first() and last() below must not be called on an
    // empty list.
    ASSERT_EQ(many.size(), RegistrationForm::kSearchLines);
    EXPECT_EQ(many.first().text, u("Ко000"));
    EXPECT_EQ(many.last().text, u("Ко099"));
    // The lone quote begins none of the names. It must come back as an empty result, which shows
    // that it is handled as text and does not end a string inside the query.
    const struct {
        const char* typed;
        QStringList found;
    } cases[] = {{"А_", {u("А_Б")}}, {"50%", {u("50% доля")}}, {"'", {}}};
    for (const auto& c : cases) {
        QStringList found;
        for (const RegistrationForm::SearchLine& l : RegistrationForm::SearchNames(u(c.typed), false))
            found << l.text;
        EXPECT_EQ(found, c.found) << c.typed;
    }
    // Both decisions have the number 12 and differ in their territorial code. Typing "1" fits the
    // start of both numbers, so the single line expected proves that the code narrows the search
    // as well.
    db.build.decision({.ID_Kuatu = QStringLiteral("3510100000"),
                       .Name = u("Рішення"),
                       .Dec_Date = QDateTime(QDate(2019, 5, 6), QTime()),
                       .Dec_Num = QStringLiteral("12")});
    db.build.decision(
        {.ID_Kuatu = QStringLiteral("3510199999"), .Name = u("Інше"), .Dec_Num = QStringLiteral("12")});
    const QList<RegistrationForm::SearchLine> decisions =
        RegistrationForm::SearchDecisions(QStringLiteral("3510100000"), QStringLiteral("1"));
    ASSERT_EQ(decisions.size(), 1);
    // A line is made of the decision's number, a space and its date as day, month and year.
    EXPECT_EQ(decisions.first().text, QStringLiteral("12 06.05.2019"));
}

// A ten-character code of an existing firm, the name box empty, fills the
// subject boxes from that firm, keeps the code and makes it the holder's;
// nine characters or a typed name take nothing.
VLM_BOTH_BACKENDS(RegistrationForm, SubjectFoundByItsCode, DbKind kind) {
    // Owner kind 5 makes the holder a legal entity, which goes with the true passed to TakeCode
    // below.
    FormDb db(kind, 5);
    const int firm = db.build.firm(
        {.Name_Who = u("ТОВ Поле"), .Address = u("м. Київ"), .ID_Code = QStringLiteral("1234567890")});
    db.dm().TbUser->close();
    db.dm().TbUser->open();
    RegistrationSave::Boxes b;
    // One character short of ten, with the name box still empty, so the length alone is the reason
    // for the refusal.
    EXPECT_FALSE(RegistrationForm::TakeCode(QStringLiteral("123456789"), true, b));
    // Now the code is long enough and the name box is filled, so the refusal comes from the name.
    // A name already typed must not be overwritten by the firm's.
    b.userName = u("Інший");
    EXPECT_FALSE(RegistrationForm::TakeCode(QStringLiteral("1234567890"), true, b));
    b.userName.clear();
    // The code box holds what was typed before the call, as it would in the form. Filling the
    // other boxes from the firm must leave it with the same text.
    b.userCode = QStringLiteral("1234567890");
    ASSERT_TRUE(RegistrationForm::TakeCode(QStringLiteral("1234567890"), true, b));
    EXPECT_EQ(b.userName, u("ТОВ Поле"));
    EXPECT_EQ(b.userAddress, u("м. Київ"));
    EXPECT_EQ(b.userCode, QStringLiteral("1234567890"));
    // The firm's key is looked for in the holder's dataset, not in the table: TakeCode writes it
    // into the row, and the row is then cancelled rather than posted.
    EXPECT_EQ(db.dm().TbUser->fieldByName(QStringLiteral("ID_Firm")).AsInteger(), firm);
    db.dm().TbUser->cancel();
}

namespace {
// Rows inserted by direct SQL go past the datasets, so a dataset opened earlier has to be closed
// and opened to see them. The check lets the helper serve a dataset that has not been opened yet.
void reread(Dataset* ds) {
    if (ds->isActive())
        ds->close();
    ds->open();
}

// The directory rows the pickers choose from: a kind of state, of technical
// document, of land use and of land user, a replication, a territory, a
// body with two employees and a performer of works.
struct PickerRows {
    // The kinds with fixed keys are inserted under those keys; the members that start at zero
    // receive the keys of their new rows in the constructor. The tests compare stored values with
    // these members, so they must be filled before a script uses them.
    int status = 91, typeTech = 92, uses = 0, typePerson = 93, replication = 0;
    int body = 0, first = 0, second = 0, performer = 0;
    explicit PickerRows(FormDb& db) {
        RegisterBuilder& b = db.build;
        b.insert(QStringLiteral("TypeStatus"), {QStringLiteral("ID_TypeStatus"), QStringLiteral("Name")},
                 {status, u("Видано")});
        b.insert(QStringLiteral("TypeTech"), {QStringLiteral("ID_TypeTech"), QStringLiteral("Name")},
                 {typeTech, u("Проект відведення")});
        // The last argument names the key column, and the call gives back the key of the new row.
        // The inserts above need no such argument because they bring their own keys.
        uses = b.insert(QStringLiteral("Uses"), {QStringLiteral("Name")}, {u("Для городництва")},
                        QStringLiteral("ID_Uses"));
        b.insert(QStringLiteral("TypePerson"),
                 {QStringLiteral("ID_TypePerson"), QStringLiteral("Number"), QStringLiteral("Name")},
                 {typePerson, QStringLiteral("07"), u("Фермери")});
        replication =
            b.insert(QStringLiteral("RepCard"), {QStringLiteral("Rep_Name"), QStringLiteral("Rep_Number")},
                     {u("Перша"), 1}, QStringLiteral("ID_RepCard"));
        // Area 32 with region 1 is where the code 3200100000 comes from, which the territory
        // pickers are expected to write. A place numbered 12 in that region, added by the tests
        // that need it, gives 3200100012.
        db.m.run(QStringLiteral("Insert Into Area (ID_Area, Name) Values (32, ?)"), {u("Київська")});
        db.m.run(QStringLiteral("Insert Into Region (ID_Area, ID_Region, Name) Values (32, 1, ?)"),
                 {u("Баришівський район")});
        body = b.firm({.Name_Who = u("Держгеокадастр")});
        // The order matters: Мельник is attached to the body before Шевчук, and the tests expect
        // the body's first employee, Мельник, to be filled in when the body is chosen for a
        // technical document.
        first = b.person({.Family = u("Мельник")});
        second = b.person({.Family = u("Шевчук")});
        b.employee(body, first);
        b.employee(body, second);
        performer = b.firm({.Name_Who = u("Геосервіс")});
        db.m.run(QStringLiteral("Update Firm Set ID_TypeFirm = 7 Where ID_Firm = ?"), {performer});
        TDM1& dm = db.dm();
        // The rows above were written through the connection, and the scripted lists look for
        // their keys in these datasets. Without reading them again, locate would not find the new
        // rows.
        for (Dataset* ds : {DM2->TbTypeStatus, DM2->TbTypeTech, DM2->TbUses, DM2->TbTypePerson, DM2->TbArea,
                            DM2->TbRegion, dm.QbFirm, dm.QbReplication})
            reread(ds);
    }
};

// A directory list answered by choosing the row whose key is given, or
// closed without a choice (a null key).
void choose(ScriptedModalRunner& runner, const char* list, Dataset* rows, const char* column,
            const QVariant& key) {
    // The answer is only registered here and runs later, when the form opens the list. It captures
    // its values by copy for that reason; the list and column names are bare pointers, so callers
    // have to pass texts that live on, such as literals.
    runner.expect(list, [rows, column, key, list](QDialog* l) {
        if (key.isNull()) {
            l->reject();
            return l->result();
        }
        // The list takes the current row of its dataset, so moving the dataset is what selects the
        // line. A missing key is reported under the list's name, since several lists may be opened
        // by one click.
        EXPECT_TRUE(rows->locate(QString::fromLatin1(column), key)) << list;
        // The replication list keeps its choosing action in a map of buttons instead of under the
        // name tbSelect, so it is reached another way.
        if (auto* replications = qobject_cast<TListReplication*>(l))
            replications->buttons.value(QStringLiteral("ToolButton2"))->trigger();
        else
            child<QAction>(l, "tbSelect")->trigger();
        return l->result();
    });
}
// The territory lists: Київська, then Баришівський район, stopping there.
void chooseRegion(ScriptedModalRunner& runner) {
    // Two dialogs answered in turn. The area is located by its key, which settles the regions
    // offered next; the region list then accepts its current row and ends the choice there,
    // without going down to a settlement.
    runner.expect("ListArea", [](QDialog* l) {
        EXPECT_TRUE(DM2->TbArea->locate(QStringLiteral("ID_Area"), 32));
        child<QAction>(l, "tbSelect")->trigger();
        return l->result();
    });
    runner.expect("ListRegion", [](QDialog* l) {
        child<QAction>(l, "tbStopHere")->trigger();
        return l->result();
    });
}
// The settlement search: the first settlement found by the text's start.
void chooseSettlement(ScriptedModalRunner& runner, const char* text) {
    // The search has to run before the cell is set, since it fills the grid. The tests add a
    // single place, and it is expected in row 1 of the grid, not in row 0.
    runner.expect("SeekPlace", [text](QDialog* s) {
        auto* seek = static_cast<TSeekPlace*>(s);
        seek->Edit1->setText(u(text));
        seek->sbFindKuatu->click();
        seek->StringGrid1->setCurrentCell(1, 0);
        seek->ChooseRow();
        return s->result();
    });
}
} // namespace

// The form's main road from the register's command: the subject typed with
// its names declined into empty boxes only, the search list shown under the
// name and hidden when the mouse leaves box and list, the birth date from
// the tax number, the parcel's address composed, the three documents
// created, a value in every bound box and a pick on every tab; the save
// stores it all and closes.
VLM_BOTH_BACKENDS(GuiRegistration, FormMainRoad, DbKind kind) {
    FormDb db(kind, 1);
    // Two names that share the beginning "Ков" typed below, while the holder's own name does not.
    // The list must therefore have two lines, with Коваль before Ковтун.
    db.build.person({.Family = u("Коваль")});
    db.build.person({.Family = u("Ковтун")});
    PickerRows rows(db);
    // A ground other than 0 and 22, so the card belongs to the kind that shows the act box.
    const int typeLegal = 7;
    db.build.insert(QStringLiteral("TypeLegal"), {QStringLiteral("ID_TypeLegal"), QStringLiteral("Name")},
                    {typeLegal, u("Державний акт на право власності")});
    reread(DM2->TbTypeLegal);
    // Each bound box of the tabs: what is typed or chosen in it, and where
    // the save puts it.
    enum Tab { Parcel = 0, Right = 1, TechDoc = 3, Act = 4, Card = 5 };
    // These texts are placed after "Select column From" when the values are read back, so they
    // hold a table and its condition. The document tables need no condition, because the test
    // creates one document of each kind.
    const QString parcelRow = QStringLiteral("Object Where ID_Object = %1").arg(db.parcel);
    const QString holderRow = QStringLiteral("UserRec Where ID_User = %1").arg(db.holder);
    // The type of the stored value decides how the result is compared at the end, so a date has to
    // be given as QDate and a flag as bool. The text for LandBook is empty because a check box is
    // clicked, not typed into.
    const struct {
        Tab tab;
        const char* box;
        const char* typed; // the text typed, or the line chosen in a list
        QString row;       // table and row read back
        const char* column;
        QVariant stored;
    } boxes[] = {
        {Parcel, "Area_Type", "гектары", parcelRow, "Area_Type", 1},
        {Parcel, "CostTax", "1500", parcelRow, "CostTax", 1500.0},
        {Parcel, "DateTax", "05.03.2021", parcelRow, "DateTax", QDate(2021, 3, 5)},
        {Parcel, "CostMarket", "2500", parcelRow, "CostMarket", 2500.0},
        {Parcel, "DateMarket", "06.03.2021", parcelRow, "DateMarket", QDate(2021, 3, 6)},
        {Parcel, "Coord_system", "WGS 84", parcelRow, "Coord_System", 4},
        {Parcel, "Coord_param", "6315", parcelRow, "Coord_Param", QStringLiteral("6315")},
        {Parcel, "Coord_definition", "оцифровкой картографической основы", parcelRow, "Coord_Definition", 2},
        {Right, "ID_Type", "переход права", holderRow, "ID_Type", 2},
        {TechDoc, "Exp_Date", "07.03.2021", QStringLiteral("TechDoc"), "Exp_Date", QDate(2021, 3, 7)},
        {TechDoc, "Exp_Number", "E-7", QStringLiteral("TechDoc"), "Exp_Number", QStringLiteral("E-7")},
        {TechDoc, "Exp_Note", "висновок", QStringLiteral("TechDoc"), "Exp_Note", u("висновок")},
        {TechDoc, "Pay_Date", "08.03.2021", QStringLiteral("TechDoc"), "Pay_Date", QDate(2021, 3, 8)},
        {TechDoc, "Pay_Number", "P-8", QStringLiteral("TechDoc"), "Pay_Number", QStringLiteral("P-8")},
        {TechDoc, "Pay_Note", "квитанція", QStringLiteral("TechDoc"), "Pay_Note", u("квитанція")},
        {Act, "ID_TYPELEGAL", "Державний акт на право власності", QStringLiteral("GosAkt"), "ID_TypeLegal",
         typeLegal},
        {Act, "REG_NUMBER", "12", QStringLiteral("GosAkt"), "Reg_Number", QStringLiteral("12")},
        {Act, "REG_SUBNUM", "34", QStringLiteral("GosAkt"), "Reg_SubNum", QStringLiteral("34")},
        {Act, "G_DATE", "09.03.2021", QStringLiteral("GosAkt"), "G_Date", QDate(2021, 3, 9)},
        {Card, "RegCardTypeStatus", "Видано", QStringLiteral("RegCard"), "ID_TypeStatus", rows.status},
        {Card, "C_Date", "10.03.2021", QStringLiteral("RegCard"), "C_Date", QDate(2021, 3, 10)},
        {Card, "RegCardRegNumber", "R-1", QStringLiteral("RegCard"), "Reg_Number", QStringLiteral("R-1")},
        {Card, "LandBook", "", QStringLiteral("RegCard"), "Landbook", true},
        {Card, "DATE_FILL", "11.03.2021", QStringLiteral("RegCard"), "Date_Fill", QDate(2021, 3, 11)},
        {Card, "DATE_EDIT", "12.03.2021", QStringLiteral("RegCard"), "Date_Edit", QDate(2021, 3, 12)},
        {Card, "DATE_INPUT", "13.03.2021", QStringLiteral("RegCard"), "Date_Input", QDate(2021, 3, 13)},
        {Card, "RegCardRegDate", "14.03.2021", QStringLiteral("RegCard"), "Reg_Date", QDate(2021, 3, 14)},
        {Card, "CARD_EDIT", "змінено", QStringLiteral("RegCard"), "Card_Edit", u("змінено")},
    };
    db.m.run(QStringLiteral("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Place, Name, ID_TypePlace) "
                            "Values (1, 32, 1, 12, ?, ?)"),
             {u("Лукаші"), u("с")});
    TDM1& dm = db.dm();
    DocumentWindows::install();
    // Installing the windows is what connects the command. Unconnected, it would open no form and
    // the script would never run, so the test stops here with a clear cause.
    ASSERT_TRUE(CommandMap::Registration.connected());
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // The script refers to the test's locals by reference. That holds because it runs inside the
    // call of the Registration command further down, while those locals still exist.
    runner.expect("Registration", [&](QDialog* d) {
        auto* f = static_cast<TRegistration*>(d);
        d->show();
        // The parcel has no technical document yet, so opening finds none and its panel stays
        // hidden until one is created below.
        EXPECT_TRUE(f->PanelTechDoc->isHidden());
        EXPECT_EQ(f->edDecIKN->text(), QStringLiteral("3510100000"));

        typeInto(f->cbUserName->lineEdit(), u("Ков"));
        EXPECT_FALSE(f->PanelListUsers->isHidden());
        EXPECT_EQ(f->lbUserName->count(), 2);
        // A failed expectation does not stop the test, and item(0) of an empty list is null, so
        // the text is read only when there is a line.
        if (f->lbUserName->count() > 0) {
            EXPECT_EQ(f->lbUserName->item(0)->text(), u("Коваль"));
        }
        // Sends a mouse move straight to a widget, aimed at its centre, with the matching screen
        // position. The real pointer is not involved, so the outcome does not depend on where it
        // stands.
        const auto moveTo = [&](QWidget* w) {
            const QPoint local = w->rect().center();
            QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &move);
        };
        // Over the list and over the name box the list must stay open, so that the user can travel
        // from one to the other. A move over a widget outside both hides it; the button here is
        // only moved over, not clicked.
        moveTo(f->lbUserName);
        EXPECT_FALSE(f->PanelListUsers->isHidden());
        moveTo(f->cbUserName);
        EXPECT_FALSE(f->PanelListUsers->isHidden());
        moveTo(f->SpeedButton1);
        EXPECT_TRUE(f->PanelListUsers->isHidden());

        f->cbUserName->setEditText(u("Бондар Іван Петрович"));
        // One of the two declined names is filled beforehand. After both buttons are clicked, the
        // empty box must have received a form that differs from the name as typed, while this one
        // keeps its own text.
        f->edFamily3->setText(u("кого"));
        f->SpeedButton60->click();
        f->SpeedButton61->click();
        EXPECT_FALSE(f->edFamily2->text().isEmpty());
        EXPECT_NE(f->edFamily2->text(), u("Бондар Іван Петрович"));
        EXPECT_EQ(f->edFamily3->text(), u("кого"));

        // The first five digits are 36524, so the date is 01.01.1900 plus 36523 days. The hundred
        // years to 01.01.2000 have 36524 days, 24 of them leap days, which makes the result the
        // day before, 31.12.1999.
        f->edUserCode->setText(QStringLiteral("3652412345"));
        // The question appears inside the click, so its answer has to be prepared before it. The
        // same order holds for the other prompts and lists in these scripts.
        prompt.expect(
            u("Вы уверены, что хотите выполнить формирование даты рождения по идентификационному коду ?"),
            MbOk);
        f->sbDateBirthes->click();
        EXPECT_EQ(f->edUserBirthes->text(), QStringLiteral("31.12.1999"));
        // Two characters do not give the five digits needed, so a message is expected in place of
        // the question. The full code is typed back afterwards, because the boxes are what the
        // save will store.
        f->edUserCode->setText(QStringLiteral("12"));
        prompt.expect(u("Для выполнения операции формирования даты рождения по идентификационному коду "
                        "необходимо ввести значение идентификационного кода."));
        f->sbDateBirthes->click();
        f->edUserCode->setText(QStringLiteral("3652412345"));

        typeInto(f->Num_House, QStringLiteral("5"));
        prompt.expect(u("Выполнить формирование значения для поля \"Адрес земельного участка\" ?"), MbOk);
        f->SpeedButton13->click();
        // The expected address follows the same source as the form: if the territory has no name
        // in the test's directories the text is empty, and the house number must then stand alone,
        // without a leading comma.
        const QString territory = AddressFromKoatu(*DM2, kIkn);
        EXPECT_EQ(db.dm().QbObject->fieldByName(QStringLiteral("Address")).AsString(),
                  territory.isEmpty() ? QStringLiteral("5") : territory + QStringLiteral(", 5"));

        // The technical document, the act and the card are created in this order. A new card takes
        // the key and the legal ground of the newest act, so the act has to exist before it.
        f->SpeedButton20->click();
        EXPECT_FALSE(f->PanelTechDoc->isHidden());
        f->SpeedButton17->click();
        f->SpeedButton19->click();

        for (const auto& b : boxes) {
            // The page is brought to the front first, because a widget on a hidden page cannot
            // take the focus that the typing below asks for.
            f->PageControl1->setCurrentIndex(b.tab);
            QWidget* w = f->findChild<QWidget*>(QString::fromLatin1(b.box));
            if (!w) {
                // A missing box is recorded and skipped, so one run names all the boxes that
                // cannot be found.
                ADD_FAILURE() << b.box;
                continue;
            }
            if (auto* check = qobject_cast<QCheckBox*>(w)) {
                check->click();
            } else if (auto* c = qobject_cast<QComboBox*>(w); c && c->findText(u(b.typed)) >= 0) {
                const int line = c->findText(u(b.typed));
                c->setCurrentIndex(line);
                // Setting the index from code does not emit activated, which Qt sends only for a
                // choice by the user. It is emitted by hand so that the form's handlers run as
                // they do after a real choice.
                emit c->activated(line);
            } else {
                // A combo box without the wanted line is treated as an editable one and typed
                // into. One that is not editable has no line edit, and the null is reported as a
                // failure.
                auto* e = c ? c->lineEdit() : qobject_cast<QLineEdit*>(w);
                if (!e) {
                    ADD_FAILURE() << b.box;
                    continue;
                }
                e->setFocus();
                // Selecting everything makes the typed text replace what the box already holds,
                // such as the card's date or number proposed at its creation.
                e->selectAll();
                typeInto(e, u(b.typed));
            }
        }
        f->PageControl1->setCurrentIndex(0);

        // One pick on each tab.
        f->MarkLand->trigger();
        // The list's answer is queued before the click because the click opens the list and
        // returns only after it has closed.
        choose(runner, "ListUses", DM2->TbUses, "ID_Uses", rows.uses);
        f->SpeedButton4->click();
        chooseSettlement(runner, "Лукаші");
        f->sbFindKuatu->click();
        choose(runner, "ListFirm", dm.QbFirm, "ID_Firm", rows.body);
        f->SpeedButton7->click();
        // This button opens two lists one after the other, the body and then its employees, so two
        // answers are queued. Taking the second employee tells a real choice from one filled in
        // with the body.
        choose(runner, "ListFirm", dm.QbFirm, "ID_Firm", rows.body);
        choose(runner, "ListWorking", dm.TbWorking, "ID_People", rows.second);
        f->sbSelectFirm2->click();
        choose(runner, "ListFirm", dm.QbFirm, "ID_Firm", rows.performer);
        f->SpeedButton18->click();
        // The save, which also closes the form; the dialog's result is therefore read after it.
        f->SpeedButton1->click();
        return d->result();
    });
    CommandMap::Registration();
    // Nothing may be left waiting: a remaining entry would mean that a list or a question expected
    // by the script was never opened.
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    // The person is reached through the key in the holder's row, so the checks that follow prove
    // both that the person was stored and that the holder points to him.
    const QVariant people =
        db.m.value(QStringLiteral("Select ID_People From UserRec Where ID_User = ?"), {db.holder});
    EXPECT_EQ(
        db.m.value(QStringLiteral("Select Family From People Where ID_People = ?"), {people}).toString(),
        u("Бондар Іван Петрович"));
    EXPECT_EQ(db.m.value(QStringLiteral("Select DateBirthes From People Where ID_People = ?"), {people})
                  .toDateTime()
                  .date(),
              QDate(1999, 12, 31));
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From TechDocLnk Where ID_Object = ?"), {db.parcel})
                  .toInt(),
              1);
    const auto stored = [&](const char* sql, const QVariantList& binds = {}) {
        return db.m.value(QString::fromLatin1(sql), binds);
    };
    EXPECT_EQ(stored("Select Ok From Object Where ID_Object = ?", {db.parcel}).toString(), u("ю"));
    EXPECT_EQ(stored("Select ID_Uses From UserRec Where ID_User = ?", {db.holder}).toInt(), rows.uses);
    EXPECT_EQ(stored("Select ID_Kuatu From People Where ID_People = ?", {people}).toString(),
              QStringLiteral("3200100012"));
    EXPECT_EQ(stored("Select ID_Firm From TechDoc").toInt(), rows.body);
    // Only the body was chosen for the technical document, so its representative must be the first
    // employee. The act further down has the second one, who was picked from the list.
    EXPECT_EQ(stored("Select ID_People From TechDoc").toInt(), rows.first);
    EXPECT_EQ(stored("Select Lnd_Firm From GosAkt").toInt(), rows.body);
    EXPECT_EQ(stored("Select Lnd_People From GosAkt").toInt(), rows.second);
    EXPECT_EQ(stored("Select ID_Performer From RegCard").toInt(), rows.performer);
    // After the save the parcel's row must no longer be in edit, so no change is left pending in
    // the shared module.
    EXPECT_EQ(db.dm().QbObject->state(), Dataset::State::Browse);
    for (const auto& b : boxes) {
        const QVariant v =
            db.m.value(QStringLiteral("Select %1 From %2").arg(QLatin1String(b.column), b.row));
        // Values are converted to the expected type before they are compared, since the two
        // backends need not return a column in the same type. Whole numbers fall to the default
        // branch and are compared as doubles, so the key 7 and the amount 1500.0 take the same
        // path.
        switch (b.stored.typeId()) {
        case QMetaType::QDate:
            EXPECT_EQ(v.toDateTime().date(), b.stored.toDate()) << b.box;
            break;
        case QMetaType::Bool:
            EXPECT_EQ(v.toBool(), b.stored.toBool()) << b.box;
            break;
        case QMetaType::QString:
            EXPECT_EQ(v.toString(), b.stored.toString()) << b.box;
            break;
        default:
            EXPECT_DOUBLE_EQ(v.toDouble(), b.stored.toDouble()) << b.box;
        }
    }
}

// The parcel's mark is set only where it is missing and cleared only where
// it is the mark; the card's body is found only when it names one that
// exists, and a chosen firm goes into the column asked for.
VLM_BOTH_BACKENDS(RegistrationForm, MarkAndCardPicks, DbKind kind) {
    FormDb db(kind, 1);
    PickerRows rows(db);
    Dataset& parcel = *db.dm().QbObject;
    // In each line stand the mark before, whether it is set or cleared, whether the call must
    // report a change, and the mark after. A foreign "x" is overwritten when marking but left
    // alone when clearing, and repeating a mark already there reports no change.
    const struct {
        const char* before;
        bool mark;
        bool changed;
        const char* after; // nullptr: null
    } marks[] = {{nullptr, true, true, "ю"},  {"ю", true, false, "ю"},  {"x", true, true, "ю"},
                 {"ю", false, true, nullptr}, {"x", false, false, "x"}, {nullptr, false, false, nullptr}};
    for (const auto& c : marks) {
        // The previous case may have left the row in edit. It is cancelled before the table is
        // changed directly, and the dataset is then refreshed and put back on the parcel so that
        // it sees the new value.
        parcel.cancel();
        db.m.run(QStringLiteral("Update Object Set Ok = ? Where ID_Object = ?"),
                 {c.before ? QVariant(u(c.before)) : QVariant(QMetaType(QMetaType::QString)), db.parcel});
        parcel.refresh();
        ASSERT_TRUE(parcel.locate(QStringLiteral("ID_Object"), db.parcel));
        const bool changed =
            c.mark ? RegistrationPickers::MarkLand(parcel) : RegistrationPickers::UnMarkLand(parcel);
        EXPECT_EQ(changed, c.changed) << c.before << c.mark;
        const QVariant ok = parcel.fieldByName(QStringLiteral("Ok")).Value();
        EXPECT_EQ(ok.toString(), c.after ? u(c.after) : QString()) << c.before << c.mark;
    }
    // A mark set is stored by the parcel's own post.
    parcel.cancel();
    // The last case left the column empty in the table, so the mark found there afterwards can
    // come only from this call and the post after it.
    RegistrationPickers::MarkLand(parcel);
    parcel.post();
    EXPECT_EQ(db.m.value(QStringLiteral("Select Ok From Object Where ID_Object = ?"), {db.parcel}).toString(),
              u("ю"));

    Dataset& card = *db.dm().QbRegCard;
    if (!card.isActive())
        card.open();
    card.append();
    // Three ways of naming no firm: null, zero and a key a thousand above the last one the test
    // created. None of them may count as found.
    for (const QVariant& none : {QVariant(), QVariant(0), QVariant(rows.performer + 1000)}) {
        card.fieldByName(QStringLiteral("ID_Firm")).setValue(none);
        EXPECT_FALSE(RegistrationPickers::LocateFirm(card)) << none.toInt();
    }
    ASSERT_TRUE(db.dm().QbFirm->locate(QStringLiteral("ID_Firm"), rows.performer));
    // TakeFirm gets no key; it uses the row on which the firms' dataset stands, which is why a
    // locate comes before both calls.
    RegistrationPickers::TakeFirm(card, "ID_Performer");
    EXPECT_EQ(card.fieldByName(QStringLiteral("ID_Performer")).AsInteger(), rows.performer);
    ASSERT_TRUE(db.dm().QbFirm->locate(QStringLiteral("ID_Firm"), rows.body));
    RegistrationPickers::TakeFirm(card, "ID_Firm");
    // The dataset still stands on the body after the locate above. Moving it to the first row
    // makes LocateFirm find the body by the key in the card.
    db.dm().QbFirm->first();
    ASSERT_TRUE(RegistrationPickers::LocateFirm(card));
    EXPECT_EQ(db.dm().QbFirm->fieldByName(QStringLiteral("ID_Firm")).AsInteger(), rows.body);
    card.cancel();
}

// Every picker of the form, on a registration with all three documents: a
// choice writes its key into its row and the form shows the name; a list
// closed without a choice and a representative list of a document without
// a body change nothing. Cancel then stores none of it.
VLM_BOTH_BACKENDS(GuiRegistration, PickersWriteTheirChoices, DbKind kind) {
    FormDb db(kind, 1);
    PickerRows rows(db);
    db.m.run(QStringLiteral("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Place, Name, ID_TypePlace) "
                            "Values (1, 32, 1, 12, ?, ?)"),
             {u("Лукаші"), u("с")});
    DocumentWindows::install();
    DirectoryWindows::install();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    TDM1& dm = db.dm();
    runner.expect("Registration", [&](QDialog* d) {
        auto* f = static_cast<TRegistration*>(d);
        d->show();
        // All three documents are created first, because the pickers below write into their rows.
        // The act again comes before the card, which takes its values from the newest act.
        f->SpeedButton20->click();
        f->SpeedButton17->click();
        f->SpeedButton19->click();
        const auto column = [](Dataset* ds, const char* name) {
            return ds->fieldByName(QString::fromLatin1(name)).Value();
        };
        // One entry is one click: the answers to queue, the row and column to read, the value
        // expected there and, if given, the box that must show the name. The entries share one
        // form and run in order, so a representative's button is tried first without a body,
        // opening no list, and again after the body has been chosen.
        const struct {
            QPushButton* button;
            std::function<void()> script;
            Dataset* row;
            const char* column;
            QVariant expected; // null: stays as it was
            QLineEdit* shown;
            const char* name;
        } picks[] = {
            {f->SpeedButton4, [&] { choose(runner, "ListUses", DM2->TbUses, "ID_Uses", rows.uses); },
             dm.TbUser, "ID_Uses", rows.uses, f->edUses, "Для городництва"},
            {f->SpeedButton5,
             [&] { choose(runner, "ListTypePerson", DM2->TbTypePerson, "ID_TypePerson", rows.typePerson); },
             dm.TbUser, "ID_TypePerson", rows.typePerson, f->edTypePerson, "07 Фермери"},
            {f->SpeedButton6,
             [&] { choose(runner, "ListTypeTech", DM2->TbTypeTech, "ID_TypeTech", QVariant()); },
             dm.QbTechDoc, "ID_TypeDoc", QVariant(), nullptr, nullptr},
            {f->SpeedButton6,
             [&] { choose(runner, "ListTypeTech", DM2->TbTypeTech, "ID_TypeTech", rows.typeTech); },
             dm.QbTechDoc, "ID_TypeDoc", rows.typeTech, f->EditTypeDoc, "Проект відведення"},
            {f->SpeedButton8, [] {}, dm.QbTechDoc, "ID_People", QVariant(), f->EditPeople, ""},
            // The body's first employee comes with it; the list changes him.
            {f->SpeedButton7, [&] { choose(runner, "ListFirm", dm.QbFirm, "ID_Firm", rows.body); },
             dm.QbTechDoc, "ID_People", rows.first, f->EditFirm, "Держгеокадастр"},
            {f->SpeedButton8, [&] { choose(runner, "ListWorking", dm.TbWorking, "ID_People", rows.second); },
             dm.QbTechDoc, "ID_People", rows.second, f->EditPeople, "Шевчук"},
            {f->sbSelectKuatu, [&] { chooseRegion(runner); }, dm.QbTechDoc, "ID_Kuatu",
             QStringLiteral("3200100000:01:001:0001"), nullptr, nullptr},
            {f->SpeedButton10,
             [&] { choose(runner, "ListTypeStatus", DM2->TbTypeStatus, "ID_TypeStatus", rows.status); },
             dm.QbGosAkt, "ID_TypeStatus", rows.status, nullptr, nullptr},
            {f->SpeedButton11, [&] { chooseRegion(runner); }, dm.QbGosAkt, "ID_Kuatu",
             QStringLiteral("3200100000:01:001:0001"), nullptr, nullptr},
            {f->sbSelectPeople2, [] {}, dm.QbGosAkt, "Lnd_People", QVariant(), f->EditLndPeople, ""},
            {f->sbSelectFirm1,
             [&] {
                 // The body and its employee are chosen through one button here, and the entry
                 // checks the second key. The body's name is checked after the loop.
                 choose(runner, "ListFirm", dm.QbFirm, "ID_Firm", rows.body);
                 choose(runner, "ListWorking", dm.TbWorking, "ID_People", rows.second);
             },
             dm.QbGosAkt, "Dec_People", rows.second, f->EditDecPeople, "Шевчук"},
            {f->SpeedButton12,
             [&] { choose(runner, "ListReplication", dm.QbReplication, "ID_RepCard", rows.replication); },
             dm.QbRegCard, "ID_Replication", rows.replication, nullptr, nullptr},
            {f->SpeedButton16, [] {}, dm.QbRegCard, "ID_People", QVariant(), f->EditRegPeople, ""},
            {f->SpeedButton15,
             [&] {
                 choose(runner, "ListFirm", dm.QbFirm, "ID_Firm", rows.body);
                 // The employee list is closed without a choice, and the body picked just before
                 // must still be in the card. The next entry then chooses the employee by his own
                 // button.
                 choose(runner, "ListWorking", dm.TbWorking, "ID_People", QVariant());
             },
             dm.QbRegCard, "ID_Firm", rows.body, f->EditRegFirm, "Держгеокадастр"},
            {f->SpeedButton16, [&] { choose(runner, "ListWorking", dm.TbWorking, "ID_People", rows.first); },
             dm.QbRegCard, "ID_People", rows.first, f->EditRegPeople, "Мельник"},
            {f->SpeedButton18, [&] { choose(runner, "ListFirm", dm.QbFirm, "ID_Firm", rows.performer); },
             dm.QbRegCard, "ID_Performer", rows.performer, nullptr, nullptr},
        };
        for (const auto& p : picks) {
            const std::string name = p.button->objectName().toStdString() + " " + p.column;
            // Read before the click, since entries with a null expectation are compared with this
            // value and not with an empty one.
            const QVariant before = column(p.row, p.column);
            p.script();
            p.button->click();
            // Checked after each click, so a list that failed to open is reported under its own
            // button and not under a later one.
            EXPECT_EQ(runner.pending(), 0) << name;
            const QVariant v = column(p.row, p.column);
            if (p.expected.isNull()) {
                EXPECT_EQ(v, before) << name;
            } else {
                // Both sides are compared as text, which lets one table hold numeric keys and
                // cadastral numbers.
                EXPECT_EQ(v.toString(), p.expected.toString()) << name;
            }
            if (p.shown) {
                EXPECT_EQ(p.shown->text(), u(p.name)) << name;
            }
        }
        EXPECT_EQ(f->EditDecFirm->text(), u("Держгеокадастр"));
        EXPECT_EQ(f->ComboBoxDoing->currentText(), u("Геосервіс"));
        // The card starts with the parcel's own territorial code, and the choice of a region
        // replaces it. Only the beginning of the number is checked in both places.
        EXPECT_TRUE(column(dm.QbRegCard, "IKN").toString().startsWith(QStringLiteral("3510100000")));
        chooseRegion(runner);
        f->SpeedButton14->click();
        EXPECT_TRUE(column(dm.QbRegCard, "IKN").toString().startsWith(QStringLiteral("3200100000")));

        // A part of the name is enough, as the search goes by the beginning: "Лука" finds Лукаші.
        // The code 3200100012 joins area 32, region 1 and place 12.
        chooseSettlement(runner, "Лука");
        f->sbFindKuatu->click();
        EXPECT_EQ(f->rdUserIKN->text(), QStringLiteral("3200100012"));
        EXPECT_EQ(f->edUserNameObl->text(), u("Київська"));

        f->MarkLand->trigger();
        EXPECT_EQ(column(dm.QbObject, "Ok").toString(), u("ю"));
        f->UnMarkLand->trigger();
        EXPECT_TRUE(column(dm.QbObject, "Ok").toString().isEmpty());
        // The mark is set once more so that there is a pending one when the form is cancelled.
        // Left cleared, the count of marked parcels below would be zero whether or not the cancel
        // worked.
        f->MarkLand->trigger();
        f->SpeedButton2->click();
        return d->result();
    });
    CommandMap::Registration();
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    // None of the three documents may exist, although all were created in the form. For the mark
    // and the land use, null counts the same as an empty text or a zero key, so either form of
    // "nothing chosen" passes.
    for (const char* sql :
         {"Select Count(*) From TechDoc", "Select Count(*) From GosAkt", "Select Count(*) From RegCard",
          "Select Count(*) From Object Where Ok Is Not Null And Ok <> ''",
          "Select Count(*) From UserRec Where ID_Uses Is Not Null And ID_Uses <> 0"})
        EXPECT_EQ(db.m.value(QString::fromLatin1(sql)).toInt(), 0) << sql;
}

namespace {
// Drops a box down and chooses the line with the text, as a click does.
void chooseLine(QComboBox* box, const QString& text) {
    // The box is dropped down before the line is looked for. The reopened form in the next test
    // shows that the act and lease boxes can hold just their key's line until then, so a search
    // without the drop could miss the wanted one.
    box->showPopup();
    const int line = box->findText(text);
    EXPECT_GE(line, 0) << text.toStdString();
    if (line >= 0) {
        box->setCurrentIndex(line);
        // The choice is announced by hand, because changing the index from code does not send this
        // signal and the form would not react.
        emit box->activated(line);
    }
    box->hidePopup();
}
} // namespace

// The card's act is chosen from the acts by number under a legal ground
// other than 22, its lease from the leases by barcode under 22; the save
// stores both keys. Opened again, the form shows the card's act number and
// lease barcode, each read by its key alone, and a key of no act shows
// nothing.
VLM_BOTH_BACKENDS(GuiRegistration, ActAndLeaseChosenFromTheirLists, DbKind kind) {
    FormDb db(kind, 1);
    for (auto [key, name] : {std::pair{5, "Державний акт"}, std::pair{22, "Договір оренди"}})
        db.build.insert(QStringLiteral("TypeLegal"), {QStringLiteral("ID_TypeLegal"), QStringLiteral("Name")},
                        {key, u(name)});
    reread(DM2->TbTypeLegal);
    QList<int> acts, leases;
    // Three of each, so that a wrong pick can be told from the right one. The keys are kept in the
    // order of creation: acts[1] belongs to ЯЯ000002 and leases[2] to the barcode 351011500003.
    for (int i = 1; i <= 3; ++i) {
        acts << db.build.act({.Blank_Num = u("ЯЯ%1").arg(i, 6, 10, QLatin1Char('0'))});
        leases << db.build.lease({.ID_Kuatu = kIkn, .Barcode = QStringLiteral("35101150000%1").arg(i)});
    }
    DocumentWindows::install();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("Registration", [&](QDialog* d) {
        auto* f = static_cast<TRegistration*>(d);
        d->show();
        f->SpeedButton19->click();
        f->PageControl1->setCurrentIndex(5);
        auto* act = f->findChild<QComboBox*>(QStringLiteral("ID_GOSAKT"));
        auto* lease = f->findChild<QComboBox*>(QStringLiteral("ID_Lease"));
        // Without these boxes the rest would go through null pointers, so the script reports it
        // and leaves the form without saving.
        if (!act || !lease) {
            ADD_FAILURE() << "no act or lease box";
            return d->result();
        }
        // The acts above are not tied to this parcel, so the new card proposes none and the box
        // begins without a choice.
        EXPECT_EQ(act->currentIndex(), -1);
        chooseLine(f->DBLookupComboBoxTypeLegal, u("Державний акт"));
        EXPECT_FALSE(f->boxGosAkt->isHidden());
        EXPECT_TRUE(f->boxLease->isHidden());
        chooseLine(act, u("ЯЯ000002"));
        // The box lists acts by number, but what the card holds is the key, shown in this separate
        // edit. Comparing it with acts[1] proves that the line led to the right act.
        EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("DBEditGosAkt"))->text(), QString::number(acts[1]));
        chooseLine(f->DBLookupComboBoxTypeLegal, u("Договір оренди"));
        // Changing the ground to 22 swaps the boxes on the screen only. The act chosen earlier
        // stays in the card, which is why both keys are expected in the table after the save.
        EXPECT_TRUE(f->boxGosAkt->isHidden());
        EXPECT_FALSE(f->boxLease->isHidden());
        chooseLine(lease, QStringLiteral("351011500003"));
        EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("DBEditLease"))->text(),
                  QString::number(leases[2]));
        f->SpeedButton1->click();
        return d->result();
    });
    CommandMap::Registration();
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(db.m.value(QStringLiteral("Select ID_Gosakt From RegCard")).toInt(), acts[1]);
    EXPECT_EQ(db.m.value(QStringLiteral("Select ID_Lease From RegCard")).toInt(), leases[2]);
    EXPECT_EQ(db.m.value(QStringLiteral("Select ID_TypeLegal From RegCard")).toInt(), 22);

    // Opened again on the card: each box holds its key's line alone.
    runner.expect("Registration", [&](QDialog* d) {
        auto* f = static_cast<TRegistration*>(d);
        auto* act = f->findChild<QComboBox*>(QStringLiteral("ID_GOSAKT"));
        auto* lease = f->findChild<QComboBox*>(QStringLiteral("ID_Lease"));
        EXPECT_EQ(act->currentText(), u("ЯЯ000002"));
        EXPECT_EQ(act->count(), 1);
        EXPECT_EQ(lease->currentText(), QStringLiteral("351011500003"));
        EXPECT_EQ(lease->count(), 1);
        auto* key = f->findChild<QLineEdit*>(QStringLiteral("DBEditGosAkt"));
        key->selectAll();
        typeInto(key, QStringLiteral("99999"));
        // Typing alone does not end the entry, so the Enter key is imitated. No act has the key
        // 99999, and the box must then go blank instead of keeping the number of the former act.
        emit key->returnPressed();
        EXPECT_EQ(act->currentText(), QString());
        EXPECT_EQ(act->currentIndex(), -1);
        f->SpeedButton2->click();
        return d->result();
    });
    CommandMap::Registration();
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    // The typed 99999 was pending when the form was cancelled, so the table must still hold the
    // key from the first save.
    EXPECT_EQ(db.m.value(QStringLiteral("Select ID_Gosakt From RegCard")).toInt(), acts[1])
        << "cancel stores nothing";
}
