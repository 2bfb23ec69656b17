// Around saving and deleting working rows: cost history, the question about a
// cadastral number held by another parcel, cascades (all or nothing), a
// vertex's letter, a book record's parcel link and the re-reads after a save.
#include "WorkingRows.h"
#include "data/ModuleHost.h"
#include "data/VectorLetters.h"
#include "platform/VlmError.h"
#include "platform/sql/LockWait.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "testsupport/ScriptedPrompt.h"

#include <QDate>
#include <QMap>

using namespace WorkingRows;

namespace {
// Dates are bound in the form the module's own dialect gives, so the same insert serves both
// backends.
QVariant day(const Modules& m, int y, int mo, int d) {
    return m.conn().dialect().dateValue(QDate(y, mo, d));
}

// A parcel with two contours of five vertices (each with one description),
// two holders with their rows, and one row of every other part; also rows
// that name it and must stay: a related parcel, an act's link, a building.
int buildParcel(const Modules& m, const QString& ikn) {
    const int parcel = addParcel(m, ikn);
    // Finds the row just inserted as the highest key of its table. This holds while keys grow and
    // nothing else inserts in between, so call it right after the insert whose key is needed.
    auto last = [&](const char* table, const char* key) {
        return m.value(QStringLiteral("Select Max(%1) From %2").arg(key, table)).toInt();
    };
    for (int contour = 1; contour <= 2; ++contour) {
        m.run("Insert Into Polygon (ID_Object, ID_Layer, Number) Values (?, 1, ?)", {parcel, contour});
        const int polygon = last("Polygon", "ID_Polygon");
        for (int v = 1; v <= 5; ++v) {
            m.run("Insert Into Point (ID_Polygon, SortNumber, Number) Values (?, ?, ?)", {polygon, v, v});
            // The third vertex of the first contour gets the letter Z, so a parcel has exactly one
            // such description among its ten. The refused delete further down picks that row out
            // by its letter.
            m.run("Insert Into Vector (ID_Point, Litera) Values (?, ?)",
                  {last("Point", "ID_Point"), contour == 1 && v == 3 ? u("Z") : u("А")});
        }
    }
    for (const char* name : {"Мельник", "Ткач"}) {
        m.run("Insert Into UserRec (ID_Object, ID_Type, DateFirst, NameUser) Values (?, 0, ?, ?)",
              {parcel, day(m, 2020, 1, 1), u(name)});
        // The holder's key is read before its child rows are written, as Privilege, UserDoc and
        // UserLnk hang on it.
        const int holder = last("UserRec", "ID_User");
        m.run("Insert Into Privilege (ID_User) Values (?)", {holder});
        m.run("Insert Into UserDoc (ID_User, DateFirst) Values (?, ?)", {holder, day(m, 2020, 1, 1)});
        m.run("Insert Into UserLnk (ID_Primary, ID_User) Values (?, 1)", {holder});
    }
    m.run("Insert Into Land (ID_Object, Name, Number) Values (?, 'план', 1)", {parcel});
    const int land = last("Land", "ID_Land");
    m.run("Insert Into LandPoint (ID_Land, SortNumber, Number) Values (?, 1, 1)", {land});
    // Floor's ID_Polygon takes the key of the Land row here, not that of a contour, so this row
    // must go together with the plan.
    m.run("Insert Into Floor (ID_Polygon, Floor) Values (?, '1')", {land});
    m.run("Insert Into Ground (ID_Object, Name, Number) Values (?, 'рілля', 1)", {parcel});
    m.run("Insert Into GroundPoint (ID_Ground, SortNumber, Number) Values (?, 1, 1)",
          {last("Ground", "ID_Ground")});
    m.run("Insert Into Servitut (ID_Object) Values (?)", {parcel});
    m.run("Insert Into ServPoint (ID_Servitut, SortNumber, Number) Values (?, 1, 1)",
          {last("Servitut", "ID_Servitut")});
    m.run("Insert Into Limination (ID_Object) Values (?)", {parcel});
    m.run("Insert Into LimPoint (ID_Limination, SortNumber, Number) Values (?, 1, 1)",
          {last("Limination", "ID_Limination")});
    m.run("Insert Into Other (ID_Object) Values (?)", {parcel});
    m.run("Insert Into OtherPoint (ID_Other, SortNumber, Number) Values (?, 1, 1)",
          {last("Other", "ID_Other")});
    m.run("Insert Into Note (ID_Object, SortNumber) Values (?, 1)", {parcel});
    m.run("Insert Into NotePoint (ID_Note, SortNumber, Number) Values (?, 1, 1)", {last("Note", "ID_Note")});
    m.run("Insert Into Mortgage (ID_Object) Values (?)", {parcel});
    m.run("Insert Into Road (ID_Object) Values (?)", {parcel});
    m.run("Insert Into ObjShp (ID_Object) Values (?)", {parcel});
    m.run("Insert Into LandCost (ID_Object, ID_Type) Values (?, 0)", {parcel});
    // From here the rows merely refer to the parcel. They must outlive it, and the test expects
    // their counts unchanged.
    m.run("Insert Into ObjectLnk (ID_Primary, ID_Object, IKN) Values (?, 1, 'x')", {parcel});
    m.run("Insert Into GosaktLnk (ID_Gosakt, ID_Object, ID_User) Values (1, ?, ?)", {parcel, parcel});
    m.run("Insert Into Building (ID_Object, Name) Values (?, 'Будинок')", {parcel});
    return parcel;
}

// The tables compared before and after a delete. A table added here needs rows from buildParcel,
// the same number for each parcel, since the test expects half of them to stay; one with another
// rule needs its own branch there.
const char* const kTables[] = {"Object",      "Polygon",   "Point",     "Vector",     "UserRec",  "Privilege",
                               "UserDoc",     "UserLnk",   "Land",      "LandPoint",  "Floor",    "Ground",
                               "GroundPoint", "Servitut",  "ServPoint", "Limination", "LimPoint", "Other",
                               "OtherPoint",  "Note",      "NotePoint", "Mortgage",   "Road",     "ObjShp",
                               "LandCost",    "ObjectLnk", "GosaktLnk", "Building",   "EventEdit"};

// A snapshot of the row counts by table name. Two snapshots compare with a single ==, which covers
// all the tables at once.
QMap<QString, int> counts(const Modules& m) {
    QMap<QString, int> r;
    for (const char* t : kTables)
        r[t] = count(m, QStringLiteral("Select Count(*) From %1").arg(t));
    return r;
}
} // namespace

// Two parcels of the same make are stored and the first is deleted, so the second shows both that
// the cascade is complete and that it stops at its own parcel. The second is then used for a
// delete that fails midway.
VLM_BOTH_BACKENDS(Saving, DeletingAParcelDeletesItsPartsAllOrNothing, DbKind kind) {
    Modules m(kind);
    buildParcel(m, "A");
    const int second = buildParcel(m, "B");
    startWorking(m);
    TDM1& dm = *m.dm1;
    // Empties the log of whatever the preparation entered, so that the entries counted below come
    // from the delete alone.
    m.run("Delete From EventEdit");
    const QMap<QString, int> before = counts(m);

    toParcel(m, "A");
    dm.QbObject->deleteRecord();
    QMap<QString, int> after = counts(m);
    for (const char* t : kTables) {
        const QString table = t;
        // Both parcels brought the same rows, so half must remain: of 4 contours 2, of 20 vertices
        // 10, of 4 holders 2.
        int expected = before[table] / 2; // the other parcel's rows
        // The exceptions to the half: the three referring tables lose nothing, and the emptied log
        // gains three entries, one for the parcel and one for each of its two holders.
        if (table == "ObjectLnk" || table == "GosaktLnk" || table == "Building")
            expected = before[table]; // rows that name a parcel stay
        else if (table == "EventEdit")
            expected = 3;
        EXPECT_EQ(after[table], expected) << t;
    }
    // The geometry that went with one parcel: 2 contours, 10 vertices and 10 descriptions make 22.
    EXPECT_EQ(before["Polygon"] - after["Polygon"] + before["Point"] - after["Point"] + before["Vector"] -
                  after["Vector"],
              22);
    EXPECT_EQ(count(m, "Select Count(*) From EventEdit Where TableName = 'object' And ID_TypeEvent = 3"), 1);
    EXPECT_EQ(count(m, "Select Count(*) From EventEdit Where TableName = 'user' And ID_TypeEvent = 3"), 2);
    // The halves above would also come out if the wrong parcel's contours had gone; this ties the
    // remaining two to the second parcel.
    EXPECT_EQ(count(m, "Select Count(*) From Polygon Where ID_Object = ?", {second}), 2);

    // One description the server refuses: nothing is deleted, the parcel is
    // still shown with its parts, and the error reaches the caller.
    failOn(m, "Vector", "DELETE", "OLD.Litera = 'Z'");
    toParcel(m, "B");
    // Taken after the first delete, so it holds the log's three entries too. The comparison after
    // the failure therefore also shows that the refused delete left no log entry behind.
    const QMap<QString, int> kept = counts(m);
    EXPECT_TRUE(message([&] { dm.QbObject->deleteRecord(); }).contains("injected failure"));
    EXPECT_EQ(counts(m), kept);
    // The dataset must be back in Browse on the same parcel, with its contours and holders still
    // readable, so that the user can go on working after the error.
    EXPECT_EQ(dm.QbObject->state(), Dataset::State::Browse);
    EXPECT_EQ(dm.QbObject->fieldByName("IKN").AsString(), "B");
    EXPECT_EQ(opened(dm.TbPolygon).recordCount(), 2);
    EXPECT_EQ(opened(dm.TbUser).recordCount(), 2);
}

VLM_BOTH_BACKENDS(Saving, DeletingADocumentDeletesItsRows, DbKind kind) {
    Modules m(kind);
    // Each table gets a single row, and the child rows name their parent by the key 1, which is
    // the first key a new table gives out. A second parent row put before one of these would break
    // the links.
    m.run("Insert Into Firm (Name_Who) Values ('ТОВ Обрій')");
    m.run("Insert Into Working (ID_Firm, ID_People, ID_TypeWorking) Values (1, 1, 1)");
    m.run("Insert Into BankScore (ID_Firm, ID_Bank, CountNumber) Values (1, 1, '26')");
    m.run("Insert Into TechDoc (ID_Kuatu) Values ('1')");
    m.run("Insert Into TechDocLnk (ID_TechDoc, ID_User) Values (1, 1)");
    m.run("Insert Into GosAkt (ID_Kuatu) Values ('1')");
    m.run("Insert Into GosaktLnk (ID_Gosakt, ID_User) Values (1, 1)");
    m.run("Insert Into RegCard (IKN) Values ('1')");
    m.run("Insert Into RegCardLnk (ID_RegCard, ID_User) Values (1, 1)");
    m.run("Insert Into Lease (ID_Kuatu) Values ('1')");
    m.run("Insert Into LeasePoly (ID_Lease, ID_Object) Values (1, 1)");
    // The lease chain is four levels deep: Lease, LeasePoly, LeasePoint, LeaseVector. Each row
    // names the one above it, so a cascade that stopped early would leave the lowest rows behind.
    m.run("Insert Into LeasePoint (ID_LeasePoly, SortNumber, Number) Values (1, 1, 1)");
    m.run("Insert Into LeaseVector (ID_LeasePoint) Values (1)");
    m.run("Insert Into Certificat (Cert_Num) Values ('1')");
    m.run("Insert Into CertUser (ID_Certificat) Values (1)");
    // CertLnk hangs on the CertUser row, not on the certificate itself, so it is reached in two
    // steps.
    m.run("Insert Into CertLnk (ID_Primary, ID_CertUser) Values (1, 1)");
    // Order is a reserved word in SQL, so the table name is quoted here and in the list of cases,
    // where it goes into the count as it stands.
    m.run("Insert Into \"Order\" (Number) Values (1)");
    m.run("Insert Into OrderLnk (ID_Order, ID_Code) Values (1, 1)");
    m.run("Insert Into Visit (ID_Order) Values (1)");
    m.run("Insert Into OrderDoc (ID_Order) Values (1)");
    startWorking(m);
    TDM1& dm = *m.dm1;
    m.run("Delete From EventEdit");

    struct Case {
        Dataset* ds;
        std::vector<const char*> tables; // the row's own table first
        const char* logged;              // the table word logged, or null
    } cases[] = {
        {dm.QbFirm, {"Firm", "Working", "BankScore"}, nullptr},
        {dm.QbTechDoc, {"TechDoc", "TechDocLnk"}, nullptr},
        {dm.QbGosAkt, {"GosAkt", "GosaktLnk"}, "gosakt"},
        {dm.QbRegCard, {"RegCard", "RegCardLnk"}, "regcard"},
        {dm.QbLease, {"Lease", "LeasePoly", "LeasePoint", "LeaseVector"}, "lease"},
        {dm.QbCertificat, {"Certificat", "CertUser", "CertLnk"}, nullptr},
        {dm.QbOrder, {"\"Order\"", "OrderLnk", "Visit", "OrderDoc"}, nullptr},
    };
    for (const Case& c : cases) {
        Dataset& ds = opened(c.ds);
        ds.refresh();
        // Stops the test before deleteRecord is called on an empty dataset, and names the table
        // that had no row.
        ASSERT_FALSE(ds.isEmpty()) << c.tables[0];
        ds.deleteRecord();
        for (const char* t : c.tables)
            EXPECT_EQ(count(m, QStringLiteral("Select Count(*) From %1").arg(t)), 0) << t;
        // A null word means that the log is not looked at for this document, not that it is
        // expected to stay empty.
        if (c.logged) {
            EXPECT_EQ(count(m, "Select Count(*) From EventEdit Where TableName = ? And ID_TypeEvent = 3",
                            {c.logged}),
                      1)
                << c.logged;
        }
    }
}

VLM_BOTH_BACKENDS(Saving, ValuesLeftBehindEnterTheCostHistoryOnce, DbKind kind) {
    Modules m(kind);
    const int parcel = addParcel(m, "A");
    // The sum is stored with its date because the history row made from it carries that date.
    m.run("Update Object Set CostTax = 1000, DateTax = ? Where ID_Object = ?", {day(m, 2020, 3, 1), parcel});
    startWorking(m);
    toParcel(m, "A");
    Dataset& parcels = *m.dm1->QbObject;
    // One save through the dataset, as opposed to the direct SQL above, so that the work done
    // around a post, which fills the history, takes place.
    auto change = [&](const char* column, QVariant value) {
        parcels.edit();
        parcels.fieldByName(column).setValue(value);
        parcels.post();
    };
    // The history as text, oldest row first: kind, sum, date. Sum and Date are quoted as they are
    // also words of SQL. A row without a date ends in a space, as in "1 500 ".
    auto history = [&] {
        QStringList rows;
        QSqlQuery q = m.run(
            QStringLiteral("Select ID_Type, %1, %2 From LandCost Where ID_Object = ? Order By "
                           "ID_LandCost")
                .arg(m.conn().dialect().quoteIdentifier("Sum"), m.conn().dialect().quoteIdentifier("Date")),
            {parcel});
        while (q.next())
            rows << QStringLiteral("%1 %2 %3")
                        .arg(q.value(0).toInt())
                        .arg(q.value(1).toDouble())
                        .arg(SqlDialect::dateFromDb(q.value(2)).date().toString(Qt::ISODate));
        return rows;
    };
    // It is the value being replaced that enters the history: going from 1000 to 1200 stores 1000
    // under kind 0 with the date 2020-03-01.
    change("CostTax", 1200);
    EXPECT_EQ(history(), QStringList{"0 1000 2020-03-01"});
    // Going back to 1000 stores the 1200 left behind. The date stays 2020-03-01 because the test
    // does not change DateTax.
    change("CostTax", 1000);
    change("CostTax", 900); // 1000 is in the history already
    EXPECT_EQ(history(), (QStringList{"0 1000 2020-03-01", "0 1200 2020-03-01"}));
    // A market value entered where there was none adds nothing; one changed
    // from a sum the history holds under the other kind adds nothing either.
    change("CostMarket", 1200);
    // The 1200 left behind here is already in the history as kind 0, so no row of kind 1 is added
    // for it.
    change("CostMarket", 500);
    // 500 is new to the history and enters as kind 1. No date was given for the market value, so
    // the row has none.
    change("CostMarket", 600);
    EXPECT_EQ(history(), (QStringList{"0 1000 2020-03-01", "0 1200 2020-03-01", "1 500 "}));
    // A save without a change of money adds nothing.
    change("Address", u("вул. Нова"));
    EXPECT_EQ(history().size(), 3);
}

VLM_BOTH_BACKENDS(Saving, ANumberInsideAnotherParcelsAsksWhetherToMarkOrRefuse, DbKind kind) {
    Modules m(kind);
    const QString number = "1234567890:01:001:0001";
    // This parcel's number is the searched one with a 7 added, so it is found because it contains
    // the number, not because it equals it.
    addParcel(m, number + "7", u("вул. Перша, 1"));
    addParcel(m, "1234567890:01:001:0002", u("вул. Друга, 2"));
    // The edited parcel holds the number itself, yet the question below lists just the first
    // address: a parcel is not reported as its own duplicate.
    const int own = addParcel(m, number);
    startWorking(m);
    opened(m.dm1->QbObject);
    // Switches the duplicate check on. The end of the test, run without a host, shows that the
    // same save then asks nothing.
    struct CheckOn : ModuleHost {
        bool CheckDuplicateIkn() const override { return true; }
    } host;
    SetModuleHost(&host);
    Dataset& parcels = *m.dm1->QbObject;
    // Saves the number into the same parcel again and returns the mark as stored. Ok is cleared in
    // the same edit, so a mark left by an earlier Yes cannot pass for a new one.
    auto save = [&](const QString& ikn) {
        parcels.refresh();
        EXPECT_TRUE(parcels.locate("ID_Object", own));
        parcels.edit();
        parcels.fieldByName("IKN").setAsString(ikn);
        parcels.fieldByName("Ok").Clear();
        parcels.post();
        return m.value("Select Ok From Object Where ID_Object = ?", {own}).toString();
    };
    {
        ScriptedPrompt prompt;
        prompt.expect(u("Кадастровый № ") + number +
                          u(" найден в земельных участках: \nвул. Перша, 1\n"
                            "Пометить текущий земельный участок ?"),
                      MbNo);
        // No lets the save through and leaves the parcel unmarked; Yes, below, saves it with the
        // mark "ю".
        EXPECT_EQ(save(number), "");
        EXPECT_EQ(prompt.pending(), 0);
        prompt.expect(number, MbYes);
        EXPECT_EQ(save(number), u("ю"));
        // "%", "_" and a quote stand for themselves.
        for (const char* ikn : {"1234567890:01:001:000%", "1234567890_01:001:0001", "1234567890:01:001:'001"})
            EXPECT_EQ(save(u(ikn)), "") << ikn;
        // Only a number of 22 characters is looked for.
        EXPECT_EQ(save("1234567890:01:001:000"), "");
        // Two questions in all, so the four numbers above asked none. The three with special
        // characters are 22 characters long, so they do pass the length condition; taken as a
        // pattern, "1234567890:01:001:000%" would have matched the first parcel. The last number
        // has 21.
        EXPECT_TRUE(prompt.shown().size() == 2);
    }
    {
        SCOPED_TRACE("Cancel refuses the save");
        ScriptedPrompt prompt;
        // Two counts in one number: parcels in the thousands, history rows below. A new parcel
        // adds 1000 and a history row adds 1, which stays readable while the history has fewer
        // than 1000 rows.
        const auto rows = [&] {
            return m.value("Select Count(*) From Object").toInt() * 1000 +
                   m.value("Select Count(*) From LandCost").toInt();
        };
        const int before = rows();
        // An edit with a changed value of money: neither the number nor the
        // value's history is written, and the parcel stays in edit.
        m.run("Update Object Set IKN = '1234567890:01:001:0009', CostTax = 100 Where ID_Object = ?", {own});
        // The row was changed by direct SQL, so the dataset must read it again before the edit;
        // otherwise it would start from the old number and sum.
        parcels.refresh();
        ASSERT_TRUE(parcels.locate("ID_Object", own));
        parcels.edit();
        parcels.fieldByName("IKN").setAsString(number);
        parcels.fieldByName("CostTax").setValue(200);
        prompt.expect(number, MbCancel);
        // Cancel reaches the caller as an exception from post. The dataset stays in Edit with the
        // values entered, which is why the second post below needs no new edit.
        EXPECT_THROW(parcels.post(), VlmError);
        EXPECT_EQ(parcels.state(), Dataset::State::Edit);
        EXPECT_EQ(m.value("Select IKN From Object Where ID_Object = ?", {own}).toString(),
                  "1234567890:01:001:0009");
        EXPECT_EQ(rows(), before);
        // Answered to go on, it is saved.
        prompt.expect(number, MbNo);
        parcels.post();
        EXPECT_EQ(m.value("Select IKN From Object Where ID_Object = ?", {own}).toString(), number);
        // The one row added is the history of the sum, 100 replaced by 200. The refused attempt
        // before it left none.
        EXPECT_EQ(rows(), before + 1);
        // A new parcel refused is not written; answered Yes it is, marked.
        parcels.append();
        parcels.fieldByName("IKN").setAsString(number);
        parcels.fieldByName("Address").setAsString(u("вул. Нова, 5"));
        prompt.expect(number, MbCancel);
        EXPECT_THROW(parcels.post(), VlmError);
        // The refused new parcel stays in Insert, so post can be tried again with the same values.
        EXPECT_EQ(parcels.state(), Dataset::State::Insert);
        EXPECT_EQ(rows(), before + 1);
        prompt.expect(number, MbYes);
        parcels.post();
        // 1001 is the history row of the edit above plus one new parcel.
        EXPECT_EQ(rows(), before + 1001);
        EXPECT_EQ(m.value("Select Ok From Object Where Address = ?", {u("вул. Нова, 5")}).toString(), u("ю"));
        EXPECT_EQ(prompt.pending(), 0);
    }
    // The host is a local object, so it must not stay installed past this function. Taking it out
    // also switches the check off for the last save.
    SetModuleHost(nullptr);
    // No question is scripted here, and the save must go through unmarked although the number
    // still matches the first parcel's.
    ScriptedPrompt silent;
    EXPECT_EQ(save(number), "");
}

// A vertex's own letter names its descriptions when it is one of their
// letters or several joined, the join cut at the column's five characters.
TEST(VectorLetters, OwnLetterNamesItsDescriptions) {
    // Letters may be joined in any order and repeated. "ББДДА" counts because Б, Б, Д, Д, А1
    // joined is six characters and loses its last at the cut, while "А" alone does not, as a
    // single character was not cut. "БДЕЖА" fails because no description has the letter Ж.
    const QStringList letters = {u("Б"), u("Д"), u("Е"), u("А1")};
    const struct {
        const char* own;
        bool names;
    } cases[] = {
        {"Д", true},     {"БД", true},    {"ДБЕ", true},    {"БА1", true}, {"", false},
        {"В", false},    {"БВ", false},   {"БДЖ", false},   {"А", false},  {"ББДДА", true},
        {"ББДДЕ", true}, {"БДЕБА", true}, {"БДЕЖА", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VectorLetters::NamesDescriptions(u(c.own), letters), c.names) << c.own;
}

// While the user reads the question about a number another parcel holds, the
// save holds no lock: another workstation saves a new parcel meanwhile, as
// the program saves one, without waiting.
VLM_BOTH_BACKENDS(Saving, TheNumberQuestionKeepsNoOtherWorkstationWaiting, DbKind kind) {
    Modules m(kind);
    const QString number = "1234567890:01:001:0001";
    addParcel(m, number, u("вул. Перша, 1"));
    startWorking(m);
    struct CheckOn : ModuleHost {
        bool CheckDuplicateIkn() const override { return true; }
    } host;
    SetModuleHost(&host);
    // Takes the host out on every way out of the test, including the return of a failed ASSERT.
    // Declared after the host, it is destroyed before it.
    struct Unset {
        ~Unset() { SetModuleHost(nullptr); }
    } unset;
    // The other workstation gives up a wait after two seconds, not a minute.
    DbConnection other;
    other.open(m.conn().target(), m.isPg() ? m.pg->user() : QStringLiteral("sa"), QString());
    ASSERT_TRUE(QSqlQuery(other.database())
                    .exec(m.isPg() ? QStringLiteral("SET lock_timeout = 2000")
                                   : QStringLiteral("PRAGMA busy_timeout = 2000")));
    // Stands in for the user: while the question is open, it saves a parcel over the second
    // connection, then answers No. It installs itself for its lifetime and puts the former prompt
    // back afterwards.
    struct SaveMeanwhile : PromptService {
        DbConnection& other;
        PromptService* previous = Prompt::current();
        QStringList asked;
        // Starts with a text, so that the check for an empty failure also fails if the question
        // was not asked at all.
        QString failure = QStringLiteral("<not saved>");
        explicit SaveMeanwhile(DbConnection& c) : other(c) { Prompt::install(this); }
        ~SaveMeanwhile() override { Prompt::install(previous); }
        MsgButton message(MsgType, const QString& text, MsgButtons) override {
            asked << text;
            // The helper is named in full because this class's own message hides it. It returns
            // the error text of the save, empty if there was none.
            failure = WorkingRows::message([this] {
                // Both saves run on this one thread, so a lock held by the asking save could not
                // be released while this one waits for it. The wait would end by the timeout and
                // its error would land in failure.
                Transaction save(other);
                LockWait::LockTable(other, QStringLiteral("Object"));
                SqlRun::exec(other, QStringLiteral("Insert Into Object (IKN, Address) Values (?, ?)"),
                             {QStringLiteral("1234567890:01:001:0002"), u("вул. Друга, 2")});
                save.commit();
            });
            return MbNo;
        }
    } prompt(other);
    Dataset& parcels = opened(m.dm1->QbObject);
    parcels.append();
    parcels.fieldByName("IKN").setAsString(number);
    parcels.fieldByName("Address").setAsString(u("вул. Нова, 5"));
    parcels.post();
    // Must hold before the first text is read, as the list could be empty otherwise.
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_TRUE(prompt.asked.first().contains(u("найден в земельных участках")))
        << prompt.asked.first().toStdString();
    EXPECT_EQ(prompt.failure, QString());
    EXPECT_EQ(m.value("Select Count(*) From Object Where Address In (?, ?)",
                      {u("вул. Нова, 5"), u("вул. Друга, 2")})
                  .toInt(),
              2);
}

VLM_BOTH_BACKENDS(Saving, LettersBookLinksAndReReads, DbKind kind) {
    Modules m(kind);
    const int parcel = addParcel(m, "1234567890:01:001:0001", u("вул. Тиха, 3"));
    m.run("Insert Into Polygon (ID_Object, ID_Layer, Number) Values (?, 1, 1)", {parcel});
    const int polygon = m.value("Select Max(ID_Polygon) From Polygon").toInt();
    m.run("Insert Into Point (ID_Polygon, SortNumber, Number, Litera) Values (?, 1, 1, 'Б')", {polygon});
    const int point = m.value("Select Max(ID_Point) From Point").toInt();
    // The vertex starts with the letter Б and the descriptions А and Б, so deleting Б takes away
    // the letter it repeats.
    for (const char* l : {"А", "Б"})
        m.run("Insert Into Vector (ID_Point, Litera) Values (?, ?)", {point, u(l)});
    m.run("Insert Into BookReg (ID_Kuatu, Number) Values ('1234567890', '1')");
    startWorking(m);
    toParcel(m, "1234567890:01:001:0001");
    TDM1& dm = *m.dm1;

    // The vertex takes the letter of the description left current, then none.
    Dataset& vectors = opened(dm.TbVector);
    ASSERT_TRUE(vectors.locate("Litera", u("Б")));
    vectors.deleteRecord();
    EXPECT_EQ(m.value("Select Litera From Point Where ID_Point = ?", {point}).toString(), u("А"));
    vectors.deleteRecord();
    EXPECT_TRUE(m.value("Select Litera From Point Where ID_Point = ?", {point}).isNull());

    // A description stored new or with another letter: the vertex's letter
    // keeps repeating one of its descriptions' letters.
    m.run("Delete From TypeLitera");
    for (const char* l : {"А", "Б", "В", "Г"})
        m.run("Insert Into TypeLitera (Litera) Values (?)", {u(l)});
    // Added by direct SQL, hence the refresh of the points before anything is looked up in them.
    m.run("Insert Into Point (ID_Polygon, SortNumber, Number) Values (?, 2, 2)", {polygon});
    const int second = m.value("Select Max(ID_Point) From Point").toInt();
    Dataset& points = opened(dm.TbPoint);
    points.refresh();
    // Reads the stored letter. The checks on the points' own field beside it show that the open
    // dataset has the new letter as well.
    const auto letterOf = [&](int id) {
        return m.value("Select Litera From Point Where ID_Point = ?", {id}).toString();
    };
    // Making the vertex current first decides whose description is appended. No letter is given,
    // so the one found afterwards was supplied by the save. A failed ASSERT leaves this lambda
    // only, not the test.
    const auto describe = [&](int id, const char* description) {
        ASSERT_TRUE(points.locate("ID_Point", id));
        vectors.append();
        vectors.fieldByName("Opismej").setAsString(u(description));
        vectors.post();
    };
    const auto reletter = [&](int id, const char* from, const char* to) {
        ASSERT_TRUE(points.locate("ID_Point", id));
        ASSERT_TRUE(vectors.locate("Litera", u(from)));
        vectors.edit();
        vectors.fieldByName("Litera").setAsString(u(to));
        vectors.post();
    };
    describe(point, "землі запасу");
    EXPECT_EQ(letterOf(point), u("А"));
    EXPECT_EQ(points.fieldByName("Litera").AsString(), u("А"));
    // A second description leaves the vertex its letter.
    describe(point, "дорога");
    // А is taken by the first description, so the second gets the next letter, Б.
    EXPECT_EQ(vectors.fieldByName("Litera").AsString(), u("Б"));
    EXPECT_EQ(letterOf(point), u("А"));
    // Another description text changes no letter.
    ASSERT_TRUE(vectors.locate("Litera", u("Б")));
    vectors.edit();
    vectors.fieldByName("Opismej").setAsString(u("польова дорога"));
    vectors.post();
    EXPECT_EQ(letterOf(point), u("А"));
    // The letter the vertex repeated is gone: it takes the one written.
    reletter(point, "А", "В");
    EXPECT_EQ(letterOf(point), u("В"));
    EXPECT_EQ(points.fieldByName("Litera").AsString(), u("В"));
    // The letters in use are now Б and В. The new description gets Г, the one after the last used,
    // not А, although the change above freed it.
    describe(second, "лісосмуга");
    EXPECT_EQ(letterOf(second), u("Г"));
    // A description left without a letter leaves its vertex none.
    reletter(second, "Г", " ");
    // Null, empty and blank all count as no letter here.
    EXPECT_TRUE(
        m.value("Select Litera From Point Where ID_Point = ?", {second}).toString().trimmed().isEmpty());
    // The change at the second vertex must not touch the first one's letter.
    EXPECT_EQ(letterOf(point), u("В"));

    // A saved book record is linked to the parcel of its number, once.
    opened(dm.QbBookReg).first();
    Dataset& records = opened(dm.TbBookRec);
    records.append();
    // The record's ID_Kuatu takes a whole cadastral number here, and the parcel is found by it.
    records.fieldByName("ID_Kuatu").setAsString("1234567890:01:001:0001");
    records.post();
    // Saves the same record a second time, which must not add a second link.
    records.edit();
    records.fieldByName("Number").setAsString("2");
    records.post();
    records.append();
    // No parcel has this number, so the record is saved without a link. One link in all must
    // remain from the three saves.
    records.fieldByName("ID_Kuatu").setAsString("9999999999:01:001:0001");
    records.post();
    QSqlQuery q = m.run("Select ID_Object, Address, IKN From BookLnk");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), parcel);
    EXPECT_EQ(q.value(1).toString(), u("вул. Тиха, 3"));
    EXPECT_EQ(q.value(2).toString(), "1234567890:01:001:0001");
    EXPECT_FALSE(q.next());

    // After a save the contour's vertices are read again: another
    // workstation's vertex shows, the saved one stays current.
    m.run("Delete From Vector");
    m.run("Delete From Point Where ID_Point = ?", {second});
    points.refresh();
    ASSERT_TRUE(points.locate("ID_Point", point));
    m.run("Insert Into Point (ID_Polygon, SortNumber, Number) Values (?, 2, 2)", {polygon});
    // Still one: the vertex inserted past the dataset does not show until something makes it read
    // again, here the save that follows.
    EXPECT_EQ(points.recordCount(), 1);
    points.edit();
    points.fieldByName("X").setAsFloat(10);
    points.post();
    EXPECT_EQ(points.recordCount(), 2);
    EXPECT_EQ(points.fieldByName("ID_Point").AsInteger(), point);
}
