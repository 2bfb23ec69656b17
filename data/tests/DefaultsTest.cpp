// Values of new rows, carried values, names and dates written at save, the
// index of the person, entity and decision lists, and the calculated fields.
#include "WorkingRows.h"

#include <QDate>

using namespace WorkingRows;

namespace {
// A date or time field holding today.
const QVariant kToday = QDate::currentDate();

// The metatype of the expected value picks the comparison, so a case must hold false for a yes/no
// field and 0 for a code. The label, built as dataset.field, tells which of the many table rows
// failed. An ASSERT here leaves only this function; the calling test goes on with its next value.
void expectValue(Dataset& ds, const char* field, const QVariant& expected) {
    const DatasetField& f = ds.fieldByName(field);
    const std::string label = ds.objectName().toStdString() + "." + field;
    // Only the calendar day is compared, so a field that also holds a time of day still equals
    // today.
    if (expected.metaType().id() == QMetaType::QDate) {
        EXPECT_EQ(f.AsDateTime().date(), expected.toDate()) << label;
    } else if (expected.metaType().id() == QMetaType::Bool) {
        // The null check comes first so that an unset field cannot pass as false; the integer
        // branch does the same for 0.
        ASSERT_FALSE(f.IsNull()) << label;
        EXPECT_EQ(f.AsBoolean(), expected.toBool()) << label;
    } else if (expected.metaType().id() == QMetaType::QString) {
        EXPECT_EQ(f.AsString(), expected.toString()) << label;
    } else {
        ASSERT_FALSE(f.IsNull()) << label;
        EXPECT_EQ(f.AsInteger(), expected.toInt()) << label;
    }
}
} // namespace

// One parcel, holder, certificate and order are stored first to serve as parents. Then a row is
// begun in each dataset, its preset fields are compared, and the row is dropped. Only the parcel
// at the end is really saved.
VLM_BOTH_BACKENDS(Defaults, NewRowsTakeTheirDefaults, DbKind kind) {
    Modules m(kind);
    const int parcel = addParcel(m, "A", u("вул. Лісова, 5"));
    // The date is converted by the connection's dialect because the same test body runs on both
    // backends.
    m.run("Insert Into UserRec (ID_Object, ID_Type, DateFirst) Values (?, 0, ?)",
          {parcel, m.conn().dialect().dateValue(QDate(2020, 1, 1))});
    m.run("Insert Into Certificat (Cert_Num) Values ('1')");
    m.run("Insert Into \"Order\" (Number) Values (1)");
    startWorking(m);
    toParcel(m, "A");
    TDM1& dm = *m.dm1;
    // These three lists must stand on a row before the cases run, since rows such as privileges,
    // order documents and visits are entered under a current holder or order.
    for (Dataset* ds : {dm.TbUser, dm.QbCertificat, dm.QbOrder})
        opened(ds).first();

    // Not every expected value is a constant. The plan's Address must equal the address given to
    // parcel A above, and TypeLand is a calculated word that must already follow from the preset
    // ID_TypeLand 7 on the unsaved row.
    struct Case {
        Dataset* ds;
        std::vector<std::pair<const char*, QVariant>> values;
    } cases[] = {
        {dm.QbObject, {{"ID_State", 1}, {"Area_Type", 0}, {"ID_Type", 0}, {"Area_Show", false}}},
        {dm.TbUser, {{"ID_Type", 0}, {"ID_TypeOwner", 1}, {"ID_Uses", 0}, {"DateFirst", kToday}}},
        {dm.TbPolygon, {{"ID_Layer", 1}}},
        {dm.TbPlan, {{"ID_TypePlan", 0}, {"ID_TypeLine", 0}, {"Address", u("вул. Лісова, 5")}}},
        {dm.TbAgro, {{"ID_TypeLand", 7}, {"ID_TypeArea", false}, {"TypeLand", u("рілля")}}},
        {dm.TbServitut, {{"Visible", true}, {"ID_TypeTermin", 0}, {"ID_TypeDec", 0}, {"ID_TypeUser", 1}}},
        {dm.TbLimination, {{"Visible", true}, {"ID_TypeTermin", 0}, {"ID_TypeDec", 0}, {"ID_TypeUser", 1}}},
        {dm.TbPrivilege, {{"ID_TypeDec", 0}, {"ID_TypePriv", 0}, {"Date_First", kToday}}},
        {dm.QbTechDoc, {{"Doc_Date", kToday}, {"ID_TypeDoc", 1}}},
        {dm.QbGosAkt, {{"G_Date", kToday}, {"ID_TypeStatus", 0}, {"ID_TypeLegal", 12}}},
        {dm.QbRegCard,
         {{"ID_TypeStatus", 0},
          {"C_Date", kToday},
          {"ID_Firm", 0},
          {"ID_People", 0},
          {"Date_Fill", kToday},
          {"ID_TypeLegal", 12},
          {"ID_TypeRight", 1},
          {"ID_TypeUser", 1}}},
        {dm.QbStatistics, {{"ID_Type", 0}}},
        {dm.QbStatFirm, {{"ID_Type", 1}}},
        {dm.QbLease, {{"Visible", true}, {"ID_LessorType", 1}, {"ID_TypeLease", 0}}},
        {dm.TbCertUser, {{"ID_Type", 0}}},
        {dm.QbFirm, {{"Citizenship", 804}, {"ID_TypeFirm", 1}, {"ID_TypeDoc", 19}}},
        {dm.QbPeople, {{"ID_Country", 804}, {"Citizenship", 804}, {"ID_TypeDoc", 1}}},
        {dm.QbBookReg, {{"DateCreate", kToday}}},
        {dm.QbOrder, {{"DateTake", kToday}}},
        {dm.TbOrderDoc, {{"DateTake", kToday}}},
        {dm.TbVisit, {{"DateInput", kToday}}},
    };
    for (const Case& c : cases) {
        Dataset& ds = opened(c.ds);
        // The defaults have to be there straight after the append, before any post. The cancel
        // then drops the row, so the lists used as parents by later cases stay on the rows chosen
        // above.
        ds.append();
        for (const auto& [field, value] : c.values)
            expectValue(ds, field, value);
        ds.cancel();
    }

    // A new parcel keeps its state when saved, so a list of state 0 does not show it.
    Dataset& parcels = *dm.QbObject;
    parcels.append();
    parcels.fieldByName("IKN").setAsString("B");
    parcels.fieldByName("Address").setAsString(u("вул. Нова"));
    parcels.post();
    // The state is read from the table by SQL, because the saved parcel need not be in the
    // dataset's current list any more.
    EXPECT_EQ(m.value("Select ID_State From Object Where IKN = 'B'").toInt(), 1);
}

// New rows here depend on other current rows, so each block first puts the source list on the
// right row and then appends. The blocks share one set of inserted rows: the entity with its two
// staff members serves the visits, and the land use serves the plan.
VLM_BOTH_BACKENDS(Defaults, NewRowsCarryValuesFromTheCurrentRows, DbKind kind) {
    Modules m(kind);
    const int parcel = addParcel(m, "A");
    m.run("Insert Into Uses (Name) Values ('Для будівництва')");
    const int uses = m.value("Select Max(ID_Uses) From Uses").toInt();
    // Type 30 is stored before type 20, yet the plan below must get 20. The first land use is
    // therefore the one with the lowest code, not the one entered earliest.
    for (int type : {30, 20})
        m.run("Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (?, ?)", {uses, type});
    m.run("Insert Into UserRec (ID_Object, ID_Type, DateFirst, ID_Uses) Values (?, 0, ?, ?)",
          {parcel, m.conn().dialect().dateValue(QDate(2020, 1, 1)), uses});
    m.run("Insert Into Firm (Name_Who) Values ('ТОВ Обрій')");
    const int firm = m.value("Select Max(ID_Firm) From Firm").toInt();
    // Person 71 is stored first but has the later DateIn, 2021 against 2019 for person 70. The
    // visit below expects 70, so the order of insertion must not decide who counts as the first
    // staff member.
    m.run("Insert Into Working (ID_Firm, ID_People, ID_TypeWorking, DateIn) Values (?, 71, 1, ?)",
          {firm, m.conn().dialect().dateValue(QDate(2021, 1, 1))});
    m.run("Insert Into Working (ID_Firm, ID_People, ID_TypeWorking, DateIn) Values (?, 70, 1, ?)",
          {firm, m.conn().dialect().dateValue(QDate(2019, 1, 1))});
    m.run("Insert Into Area (ID_Area, Name) Values (91, 'Область')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (91, 1, 'Район')");
    // The farm's ID_Advice, 900, matches this row's ID_Code and not its ID_Advice, which is 1.
    // That is why the walk down the lists later locates the row by ID_Code.
    m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) Values (900, 91, 1, 1, 'Рада')");
    m.run("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, Name) Values (55, 900, 1, 'Господарство')");
    startWorking(m);
    toParcel(m, "A");
    TDM1& dm = *m.dm1;

    // The plan takes the first land use of the current holder's purpose.
    opened(dm.TbUser).first();
    Dataset& plans = opened(dm.TbPlan);
    plans.append();
    // The value comes by way of the holder: its ID_Uses leads to the UsesLnk rows, and the lower
    // of their two types, 20, ends up in the plan.
    EXPECT_EQ(plans.fieldByName("ID_TypeUses").AsInteger(), 20);
    plans.cancel();

    // The first card takes no entity or person; the next ones those of the card current.
    Dataset& cards = opened(dm.QbRegCard);
    cards.append();
    EXPECT_EQ(cards.fieldByName("ID_Firm").AsInteger(), 0);
    EXPECT_EQ(cards.fieldByName("ID_People").AsInteger(), 0);
    // The codes 5 and 7 are carried as plain numbers; this test stores no person at all, so the
    // copying cannot depend on finding one.
    cards.fieldByName("ID_Firm").setAsInteger(5);
    cards.fieldByName("ID_People").setAsInteger(7);
    cards.post();
    // The post leaves the saved card current, and the append reads its entity and person from
    // there. If that card had been cancelled, there would be no earlier card to copy from.
    cards.append();
    EXPECT_EQ(cards.fieldByName("ID_Firm").AsInteger(), 5);
    EXPECT_EQ(cards.fieldByName("ID_People").AsInteger(), 7);
    cards.cancel();

    // Orders carry the registrar, customer and work; visits take the
    // registrar and the customer, or the entity's first staff member.
    Dataset& orders = opened(dm.QbOrder);
    const char* carried[] = {"Reg_Firm", "Reg_People", "ID_TypePerson",
                             "ID_Firm",  "ID_People",  "ID_TypeWork"};
    orders.append();
    // The entries pair with the names in carried by position: Reg_Firm 3, Reg_People 4,
    // ID_TypePerson 1, ID_Firm the stored entity, ID_People 9, ID_TypeWork 6. A change to one
    // array needs the same change in the other.
    const int values[] = {3, 4, 1, firm, 9, 6};
    for (size_t i = 0; i < std::size(carried); ++i)
        orders.fieldByName(carried[i]).setAsInteger(values[i]);
    orders.post();
    orders.append();
    for (size_t i = 0; i < std::size(carried); ++i)
        EXPECT_EQ(orders.fieldByName(carried[i]).AsInteger(), values[i]) << carried[i];
    // This order is saved and not cancelled, because the visits below are entered under it and
    // take their values from it.
    orders.post();
    Dataset& visits = opened(dm.TbVisit);
    visits.append();
    EXPECT_EQ(visits.fieldByName("Reg_People").AsInteger(), 4);
    // The order has ID_TypePerson 1, so its customer is an entity. The visit therefore looks into
    // the entity's staff and gets 70, although the order's own ID_People is 9.
    EXPECT_EQ(visits.fieldByName("ID_People").AsInteger(), 70);
    visits.cancel();
    orders.edit();
    // With ID_TypePerson 0 the customer is a person, and the next visit takes the order's
    // ID_People, 9, with no look at the staff. The order is posted before the visit is appended,
    // so the visit starts from the saved type.
    orders.fieldByName("ID_TypePerson").setAsInteger(0);
    orders.post();
    visits.append();
    EXPECT_EQ(visits.fieldByName("ID_People").AsInteger(), 9);
    visits.cancel();

    // A certificate belongs to the farm current in the farm list.
    opened(m.dm2->TbArea).refresh();
    // The walk goes from area down to farm, each locate making current the row under which the
    // next list is searched. The asserts stop the test at the first level that fails, before a
    // certificate could be compared with the wrong farm.
    ASSERT_TRUE(m.dm2->TbArea->locate("ID_Area", 91));
    ASSERT_TRUE(opened(m.dm2->TbRegion).locate("ID_Region", 1));
    ASSERT_TRUE(opened(m.dm2->TbAdvice).locate("ID_Code", 900));
    ASSERT_TRUE(opened(m.dm2->TbKsp).locate("ID_Ksp", 55));
    Dataset& certificates = opened(dm.QbCertificat);
    certificates.append();
    EXPECT_EQ(certificates.fieldByName("ID_Ksp").AsInteger(), 55);
    certificates.cancel();
}

VLM_BOTH_BACKENDS(Defaults, SavedRowsTakeTheHoldersNameAndTheEditTime, DbKind kind) {
    Modules m(kind);
    const int parcel = addParcel(m, "A");
    m.run("Insert Into People (Family) Values (?)", {u("Шевчук")});
    const int person = m.value("Select Max(ID_People) From People").toInt();
    m.run("Insert Into Firm (Name_Who) Values (?)", {u("ПП Колос")});
    const int firm = m.value("Select Max(ID_Firm) From Firm").toInt();
    startWorking(m);
    toParcel(m, "A");
    Dataset& holders = opened(m.dm1->TbUser);

    // ID_TypeOwner decides which name is taken, not which code happens to be filled. Types 3 and 4
    // are given both a person and an entity; 3 must yield the person's name and 4 the entity's.
    // The last case points to a person 100 past the highest key, so the look-up finds nobody.
    struct Case {
        int typeOwner, people, firm;
        const char* expected;
    } cases[] = {{1, person, 0, "Шевчук"},
                 {3, person, firm, "Шевчук"},
                 {4, person, firm, "ПП Колос"},
                 {7, 0, firm, "ПП Колос"},
                 {1, person + 100, 0, "як було"}}; // not found: kept
    for (const Case& c : cases) {
        holders.append();
        holders.fieldByName("ID_TypeOwner").setAsInteger(c.typeOwner);
        holders.fieldByName("ID_People").setAsInteger(c.people);
        holders.fieldByName("ID_Firm").setAsInteger(c.firm);
        // A typed name is set every time. It shows that a found name replaces it and that a failed
        // look-up leaves it alone, instead of blanking it.
        holders.fieldByName("NameUser").setAsString(u("як було"));
        holders.post();
        EXPECT_EQ(holders.fieldByName("NameUser").AsString(), u(c.expected)) << c.typeOwner;
        // The name is also read back by SQL, so that a name changed only in the dataset's row and
        // never stored would be noticed.
        EXPECT_EQ(m.value("Select NameUser From UserRec Where ID_User = ?",
                          {holders.fieldByName("ID_User").Value()})
                      .toString(),
                  u(c.expected));
    }
    (void)parcel;

    // Books and their records are stamped at every save.
    Dataset& books = opened(m.dm1->QbBookReg);
    books.append();
    books.fieldByName("ID_Kuatu").setAsString("1234567890");
    books.post();
    EXPECT_EQ(books.fieldByName("DateEdit").AsDateTime().date(), QDate::currentDate());
    // The first save has already stamped the book. Clearing the stamp by SQL and reading the row
    // again means that a date found after the second post can only come from that post.
    m.run("Update BookReg Set DateEdit = Null");
    books.refresh();
    books.edit();
    books.fieldByName("Number").setAsString("7");
    books.post();
    EXPECT_FALSE(m.value("Select DateEdit From BookReg").isNull());
    Dataset& records = opened(m.dm1->TbBookRec);
    records.append();
    // The record is posted with no field filled in by the test, so both dates checked next must
    // come from the module itself.
    records.post();
    EXPECT_EQ(records.fieldByName("DateCreate").AsDateTime().date(), QDate::currentDate());
    EXPECT_FALSE(m.value("Select DateEdit From BookRec").isNull());
}

VLM_BOTH_BACKENDS(Defaults, AnInsertSwitchesAKeyOrderedListToItsNameOrder, DbKind kind) {
    Modules m(kind);
    for (const char* family : {"Яковенко", "Бойко"})
        m.run("Insert Into People (Family) Values (?)", {u(family)});
    startWorking(m);
    TDM1& dm = *m.dm1;
    // before is the index set ahead of the append and after is the one expected once the row is
    // begun. For example, ID_Firm must turn into Name_Who, while Pas_Number, an order chosen on
    // other grounds, must survive.
    struct Case {
        Dataset* ds;
        const char* before;
        const char* after;
    } cases[] = {{dm.QbPeople, "", "Family"},
                 {dm.QbFirm, "ID_Firm", "Name_Who"},
                 {dm.QbDecision, "", "Dec_Date"},
                 {dm.QbPeople, "Pas_Number", "Pas_Number"}}; // another order stays
    for (const Case& c : cases) {
        Dataset& ds = opened(c.ds);
        ds.setIndexFieldNames(c.before);
        // The switch happens at the append and not at the save, so the index is compared while the
        // new row is still unsaved.
        ds.append();
        EXPECT_EQ(ds.indexFieldNames(), c.after) << ds.objectName().toStdString();
        ds.cancel();
    }
    // Saved, the new person is shown in name order.
    Dataset& people = *dm.QbPeople;
    people.setIndexFieldNames("");
    people.append();
    people.fieldByName("Family").setAsString(u("Антоненко"));
    people.post();
    // Re-sorting must not lose the place: the new person is still current after the post. The
    // calls to first and last then prove the order itself, with the new name ahead of the two
    // stored at the start.
    EXPECT_EQ(people.fieldByName("Family").AsString(), u("Антоненко"));
    people.first();
    EXPECT_EQ(people.fieldByName("Family").AsString(), u("Антоненко"));
    people.last();
    EXPECT_EQ(people.fieldByName("Family").AsString(), u("Яковенко"));
}

VLM_BOTH_BACKENDS(Defaults, CalculatedFieldsTurnCodesIntoWords, DbKind kind) {
    Modules m(kind);
    const int parcel = addParcel(m, "A");
    // The status directory is emptied so that 2 is its only code. Codes 5, 9 and 0, used by the
    // acts and cards below, then have no word, and their calculated names must come out blank.
    TestDb::runOn(m.conn(), "Delete From TypeStatus");
    m.run("Insert Into TypeStatus (ID_TypeStatus, Name) Values (2, 'видано')");
    m.run("Insert Into TypeLegal (ID_TypeLegal, Name) Values (12, 'власність')");
    m.run("Insert Into TypeState (ID_TypeState, Name) Values (3, 'виконано')");
    m.run("Insert Into TypeWork (ID_TypeWork, Name) Values (4, 'зйомка')");
    m.run("Insert Into Firm (Name_Who) Values ('ТОВ Обрій')");
    const int firm = m.value("Select Max(ID_Firm) From Firm").toInt();
    m.run("Insert Into Firm (Name_Who) Values ('ДП Центр')");
    const int performer = m.value("Select Max(ID_Firm) From Firm").toInt();
    m.run("Insert Into People (Family) Values ('Гнатюк')");
    const int person = m.value("Select Max(ID_People) From People").toInt();
    m.run("Insert Into Bank (ID_Bank, Name) Values (8, 'Ощадбанк')");
    m.run("Insert Into RepCard (Rep_Number, Rep_Name) Values (1, 'партія 1')");
    // Cards refer to a batch by its generated key, so the key is read back here; Rep_Number, which
    // is 1, would not do as the link.
    const int batch = m.value("Select Max(ID_RepCard) From RepCard").toInt();
    for (int type : {7, 10, 13, 14, 8})
        m.run("Insert Into Ground (ID_Object, ID_TypeLand, Name, Number) Values (?, ?, ?, ?)",
              {parcel, type, QString::number(type), type});
    // Notes of type 7 go to layer 9 and the others to layer 2. This gives the NameLayer cases
    // below one row for each of the two layer words.
    for (int type : {1, 7, 0})
        m.run("Insert Into Note (ID_Object, ID_Type, ID_Layer, SortNumber) Values (?, ?, ?, ?)",
              {parcel, type, type == 7 ? 9 : 2, type});
    m.run("Insert Into GosAkt (ID_TypeStatus, ID_TypeLegal, ID_Kuatu) Values (2, 12, 'a')");
    m.run("Insert Into GosAkt (ID_TypeStatus, ID_TypeLegal, ID_Kuatu) Values (5, 13, 'b')");
    struct Card {
        const char* ikn;
        int firm, performer, status, replication, typePay, cash, count;
        // These are the texts expected from the codes above. ID_TypePay selects the field that
        // proves payment: with 0 it is ID_Cash, so cash 3 counts as paid but count 5 does not;
        // with 1 it is ID_Count, so count 5 counts and cash 4 does not. NameIKN gets spaces after
        // the second and fifth characters, so 12345 becomes 12 345, while a bare 12 gets none.
        const char *name, *firmName, *performerName, *statusName, *batchName, *pay, *registered;
    } cards[] = {
        {"1234567890:01:001:0001", firm, performer, 2, batch, 0, 3, 0, "12 345 67890:01:001:0001",
         "ТОВ Обрій", "ДП Центр", "видано", "партія 1", "сплачено", "зареєстровано"},
        {"12", 0, 0, 9, 0, 0, 0, 5, "12", "", "", "", "", "", ""},
        {"12345", 0, 0, 0, 0, 1, 0, 5, "12 345", "", "", "", "", "сплачено", ""},
        {"", 0, 0, 0, 0, 1, 4, 0, "", "", "", "", "", "", ""},
    };
    // The cards are stored by SQL so that the codes reach the table exactly as listed, with none
    // of the defaults or carried values a new dataset row would take.
    for (const Card& c : cards)
        m.run("Insert Into RegCard (IKN, ID_Firm, ID_Performer, ID_TypeStatus, ID_Replication, ID_TypePay, "
              "ID_Cash, ID_Count) Values (?, ?, ?, ?, ?, ?, ?, ?)",
              {u(c.ikn), c.firm, c.performer, c.status, c.replication, c.typePay, c.cash, c.count});
    m.run("Insert Into TechDoc (Pay_Sum, ID_Kuatu) Values (150, 'a')");
    m.run("Insert Into \"Order\" (Number, ID_TypeState, ID_TypeWork) Values (1, 3, 4)");
    m.run("Insert Into \"Order\" (Number, ID_TypeState, ID_TypeWork) Values (2, 0, 99)");
    // Both documents hang on the first order, so their cases work only while that order is
    // current. This is why the table below locates order 1 once more after the checks on order 2.
    const int order = m.value("Select Min(ID_Order) From \"Order\"").toInt();
    m.run("Insert Into OrderDoc (ID_Order, AttachDoc) Values (?, 'plan.pdf')", {order});
    m.run("Insert Into OrderDoc (ID_Order, AttachDoc) Values (?, 'plan')", {order});
    m.run("Insert Into Working (ID_Firm, ID_People, ID_TypeWorking) Values (?, ?, 1)", {firm, person});
    m.run("Insert Into BankScore (ID_Firm, ID_Bank, CountNumber) Values (?, 8, '2600')", {firm});
    startWorking(m);
    toParcel(m, "A");
    TDM1& dm = *m.dm1;
    // The calculated fields find their words in these directory lists, so the lists are opened and
    // read before the rows that depend on them.
    for (Dataset* ds : {m.dm2->TbTypeStatus, m.dm2->TbTypeLegal, m.dm2->TbTypeState, m.dm2->TbTypeWork,
                        dm.QsFirm, dm.QsPeople, dm.QsBank, dm.QsReplication})
        opened(ds).refresh();

    // Rows located by a key column; the calculated field's text.
    struct Case {
        Dataset* ds;
        const char* keyField;
        QVariant key;
        const char* field;
        const char* expected;
    } cases[] = {
        {dm.TbAgro, "ID_TypeLand", 7, "TypeLand", "рілля"},
        {dm.TbAgro, "ID_TypeLand", 10, "TypeLand", "сади"},
        {dm.TbAgro, "ID_TypeLand", 13, "TypeLand", "сіножаті"},
        {dm.TbAgro, "ID_TypeLand", 14, "TypeLand", "пасовища"},
        {dm.TbAgro, "ID_TypeLand", 8, "TypeLand", ""},
        {dm.TbNote, "ID_Type", 1, "NameType", "символы"},
        {dm.TbNote, "ID_Type", 7, "NameType", "изображение"},
        {dm.TbNote, "ID_Type", 0, "NameType", "текст"},
        {dm.TbNote, "ID_Type", 1, "NameLayer", "ситуация"},
        {dm.TbNote, "ID_Type", 7, "NameLayer", "обозначения"},
        {dm.QbGosAkt, "ID_Kuatu", "a", "NameStatus", "видано"},
        {dm.QbGosAkt, "ID_Kuatu", "a", "NameTypeLegal", "власність"},
        {dm.QbGosAkt, "ID_Kuatu", "b", "NameStatus", ""},
        {dm.QbGosAkt, "ID_Kuatu", "b", "NameTypeLegal", ""},
        {dm.QbOrder, "Number", 1, "State", "виконано"},
        {dm.QbOrder, "Number", 1, "Work", "зйомка"},
        {dm.QbOrder, "Number", 2, "State", ""},
        {dm.QbOrder, "Number", 2, "Work", ""},
        {dm.QbOrder, "Number", 1, "State", "виконано"}, // the documents' order
        {dm.TbOrderDoc, "AttachDoc", "plan.pdf", "Flag", "*"},
        {dm.TbOrderDoc, "AttachDoc", "plan", "Flag", ""},
    };
    // Read again, the rows look the directories up anew.
    for (Dataset* ds : {dm.TbAgro, dm.TbNote, dm.QbGosAkt, dm.QbOrder, dm.QbRegCard, dm.QbTechDoc})
        opened(ds).refresh();
    // The cases run in table order, and that order matters: each locate moves the dataset's
    // current row, and with it the detail rows the following cases can find.
    for (const Case& c : cases) {
        Dataset& ds = opened(c.ds);
        ASSERT_TRUE(ds.locate(c.keyField, c.key)) << ds.objectName().toStdString();
        EXPECT_EQ(ds.fieldByName(c.field).AsString(), u(c.expected))
            << ds.objectName().toStdString() << " " << c.field << " " << c.key.toString().toStdString();
    }

    Dataset& cardList = opened(dm.QbRegCard);
    for (const Card& c : cards) {
        ASSERT_TRUE(cardList.locate("IKN", u(c.ikn))) << c.ikn;
        const std::pair<const char*, const char*> fields[] = {{"NameIKN", c.name},
                                                              {"NameFirm", c.firmName},
                                                              {"NamePerformer", c.performerName},
                                                              {"NameStatus", c.statusName},
                                                              {"NameReplication", c.batchName},
                                                              {"NameTypePay", c.pay},
                                                              {"NameTypeReg", c.registered}};
        for (const auto& [field, expected] : fields)
            EXPECT_EQ(cardList.fieldByName(field).AsString(), u(expected)) << c.ikn << " " << field;
    }

    Dataset& privileges = opened(dm.TbPrivilege);
    (void)privileges;
    // The amount is worked out from Pay_Sum: the stored 150 gives 30, a fifth of it.
    EXPECT_DOUBLE_EQ(opened(dm.QbTechDoc).fieldByName("Pay_Nds").AsFloat(), 30.0);

    // Staff and bank accounts name their person and bank, except on a new row.
    ASSERT_TRUE(opened(dm.QbFirm).locate("ID_Firm", firm));
    Dataset& staff = opened(dm.TbWorking);
    EXPECT_EQ(staff.fieldByName("People").AsString(), u("Гнатюк"));
    Dataset& accounts = opened(dm.TbBankScore);
    accounts.refresh(); // first read before the bank list was open
    EXPECT_EQ(accounts.fieldByName("BankName").AsString(), u("Ощадбанк"));
    accounts.append();
    // Bank 8 was just found for the saved account, so a blank name here comes from the row being
    // new and not from a missing bank.
    accounts.fieldByName("ID_Bank").setAsInteger(8);
    EXPECT_EQ(accounts.fieldByName("BankName").AsString(), "");
    accounts.cancel();
}

VLM_BOTH_BACKENDS(Defaults, PrivilegeWordsFollowTheirCodes, DbKind kind) {
    Modules m(kind);
    const int parcel = addParcel(m, "A");
    m.run("Insert Into UserRec (ID_Object, ID_Type, DateFirst) Values (?, 0, ?)",
          {parcel, m.conn().dialect().dateValue(QDate(2020, 1, 1))});
    const int holder = m.value("Select Max(ID_User) From UserRec").toInt();
    // Only decision code 1 has wording of its own; 0 and 2 share the other text. The privilege
    // codes 0, 1 and 2 each have a separate word.
    struct Case {
        int dec, priv;
        const char *decName, *privName;
    } cases[] = {{1, 1, "в соответствии с законодательством", "отменено"},
                 {0, 2, "согласно решения советов", "уменьшено"},
                 {2, 0, "согласно решения советов", "наличие"}};
    // Reg_Number receives the privilege code as text. The three codes differ, so it serves as the
    // key by which each row is located again below.
    for (const Case& c : cases)
        m.run("Insert Into Privilege (ID_User, ID_TypeDec, ID_TypePriv, Reg_Number) Values (?, ?, ?, ?)",
              {holder, c.dec, c.priv, QString::number(c.priv)});
    startWorking(m);
    toParcel(m, "A");
    // Privileges are listed for the current holder, so the holder list must be on its row before
    // they are opened.
    opened(m.dm1->TbUser).first();
    Dataset& privileges = opened(m.dm1->TbPrivilege);
    for (const Case& c : cases) {
        ASSERT_TRUE(privileges.locate("Reg_Number", QString::number(c.priv)));
        EXPECT_EQ(privileges.fieldByName("NameTypeDec").AsString(), u(c.decName));
        EXPECT_EQ(privileges.fieldByName("NameTypePriv").AsString(), u(c.privName));
    }
}
