// Numbers given to new rows of the working tables: per-parcel and running
// numbers, vertices and the contour made for a first vertex, floors, boundary
// letters, document barcodes and register numbers.
#include "ModulesFixture.h"
#include "WorkingRows.h"
#include "data/ModuleHost.h"
#include "platform/dataset/Dataset.h"

#include <QSet>

using namespace WorkingRows;

// A new row gets the next whole number above the largest one in its parcel. The rows of parcel B,
// numbered 9, must not raise the numbers of A.
VLM_BOTH_BACKENDS(Numbering, NumbersWithinTheParcelFollowTheLargest, DbKind kind) {
    Modules m(kind);
    const int parcel = addParcel(m, "A");
    const int other = addParcel(m, "B");
    for (const char* table : {"Polygon", "Land", "Ground"}) {
        const QString t = u(table);
        // Only Polygon is given a layer. The column and its value are both left empty for the
        // other tables, so the two lists of the Insert keep the same length.
        const QString layer = t == "Polygon" ? ", ID_Layer" : "";
        const QString one = t == "Polygon" ? ", 1" : "";
        for (int n : {1, 2, 5})
            m.run("Insert Into " + t + " (ID_Object, Number" + layer + ") Values (?, ?" + one + ")",
                  {parcel, n});
        // With 1, 2 and 5 stored, counting rows would give 4 and filling the gap 3; the expected 6
        // comes from the largest.
        m.run("Insert Into " + t + " (ID_Object, Number" + layer + ") Values (?, 9" + one + ")", {other});
    }
    for (double n : {1.0, 4.5})
        m.run("Insert Into Note (ID_Object, SortNumber) Values (?, ?)", {parcel, n});
    startWorking(m);
    toParcel(m, "A");

    // TbPlan and TbAgro are checked against the rows put into Land and Ground. For notes the
    // largest is 4.5, and the next whole number is 5.
    struct Case {
        Dataset* ds;
        const char* column;
        double expected;
    } cases[] = {{m.dm1->TbPolygon, "Number", 6},
                 {m.dm1->TbPlan, "Number", 6},
                 {m.dm1->TbAgro, "Number", 6},
                 {m.dm1->TbNote, "SortNumber", 5}};
    for (const Case& c : cases) {
        Dataset& ds = opened(c.ds);
        auto append = [&] {
            ds.append();
            // findField gives null where the dataset has no ID_Layer, so the same steps serve the
            // notes as well.
            if (DatasetField* layer = ds.findField("ID_Layer"))
                layer->setAsInteger(1);
        };
        append();
        ds.post();
        // Read after the post, so it does not matter here whether the number is given at append or
        // at post.
        EXPECT_EQ(ds.fieldByName(c.column).Value().toDouble(), c.expected) << ds.objectName().toStdString();
        // Saved again after an edit, the row keeps its number.
        ds.edit();
        // Writes the same number back so that the row goes through a post again. The next row gets
        // expected + 1, which shows that saving the edit used up no number.
        ds.fieldByName(c.column).setValue(c.expected);
        ds.post();
        append();
        ds.post();
        EXPECT_EQ(ds.fieldByName(c.column).Value().toDouble(), c.expected + 1)
            << ds.objectName().toStdString();
    }

    // Orders are numbered over the whole register.
    m.run("Insert Into \"Order\" (Number) Values (41)");
    // No parcel is involved: the order stored as 41 by SQL alone makes the next one 42.
    Dataset& orders = opened(m.dm1->QbOrder);
    orders.append();
    orders.post();
    EXPECT_EQ(orders.fieldByName("Number").Value().toInt(), 42);
}

// Appending a vertex where the parcel has no contour, plan, group or note yet makes that parent
// first. A further vertex takes its numbers from the current vertex, not from a count.
VLM_BOTH_BACKENDS(Numbering, AFirstVertexMakesItsParentAndVerticesFollowTheCurrentOne, DbKind kind) {
    Modules m(kind);
    addParcel(m, "A");
    startWorking(m);
    toParcel(m, "A");
    TDM1& dm = *m.dm1;

    struct Case {
        Dataset* points;
        Dataset* parents;
        const char* nameField; // the parent's name when it has one
        const char* name;
    } cases[] = {
        {dm.TbPoint, dm.TbPolygon, nullptr, nullptr},
        {dm.TbPlanPoint, dm.TbPlan, "Name", "план"},
        {dm.TbAgroPoint, dm.TbAgro, "Name", "агрогруппа"},
        {dm.TbNotePoint, dm.TbNote, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::string label = c.points->objectName().toStdString();
        Dataset& parents = opened(c.parents);
        Dataset& points = opened(c.points);
        // A parent already there would hide whether append makes one, so the case stops here if
        // the table is not empty.
        ASSERT_TRUE(parents.isEmpty()) << label;
        points.append();
        // The vertex is only begun, not posted, yet its parent is already stored and out of its
        // insert state, so the vertex has a row to belong to.
        ASSERT_EQ(parents.recordCount(), 1) << label;
        EXPECT_EQ(parents.state(), Dataset::State::Browse) << label;
        if (c.nameField) {
            EXPECT_EQ(parents.fieldByName(c.nameField).AsString(), u(c.name)) << label;
        }
        EXPECT_EQ(points.fieldByName("SortNumber").Value().toDouble(), 1) << label;
        EXPECT_EQ(points.fieldByName("Number").Value().toDouble(), 1) << label;
        points.post();
        // Standing on a vertex kept at 1.5 / 7.9: the next is 2 / 8 whatever follows.
        points.edit();
        points.fieldByName("SortNumber").setValue(1.5);
        points.fieldByName("Number").setValue(7.9);
        points.post();
        points.insert();
        // The fraction is dropped and one added: 1.5 gives 1 + 1 = 2 and 7.9 gives 7 + 1 = 8.
        // Rounding first would give 3 and 9.
        EXPECT_EQ(points.fieldByName("SortNumber").Value().toDouble(), 2) << label;
        EXPECT_EQ(points.fieldByName("Number").Value().toDouble(), 8) << label;
        // Cancelled so that the posted vertex stays the only one for the next append.
        points.cancel();
        // The parent is not made again.
        points.append();
        EXPECT_EQ(parents.recordCount(), 1) << label;
        points.cancel();
    }
    // Parents made this way are numbered like rows added by hand: the first in its parcel gets 1.
    EXPECT_EQ(dm.TbPolygon->fieldByName("Number").Value().toInt(), 1);
    EXPECT_EQ(dm.TbNote->fieldByName("SortNumber").Value().toDouble(), 1);
}

// The floor is kept as text, so the next one depends on how the current text reads as a number.
VLM_BOTH_BACKENDS(Numbering, FloorsFollowTheCurrentFloorsNumber, DbKind kind) {
    Modules m(kind);
    const int parcel = addParcel(m, "A");
    m.run("Insert Into Land (ID_Object, Name, Number) Values (?, 'план', 1)", {parcel});
    // Floor rows hang on the plan through ID_Polygon, which holds a key of Land here.
    const int land = m.value("Select Max(ID_Land) From Land").toInt();
    startWorking(m);
    toParcel(m, "A");
    Dataset& floors = opened(m.dm1->TbFloor);
    // The number is read, one is added and the sum made whole. No floor, an empty text or one that
    // is no number, such as "1,2,3", counts as 0 and gives 1; "1а" reads as 1. Point and comma
    // both mark decimals. The halves fit rounding to the even number: 1.5 + 1 = 2.5 gives 2, while
    // 2,5 + 1 = 3.5 gives 4.
    struct Case {
        const char* current; // nullptr: no floor yet
        const char* expected;
    } cases[] = {{nullptr, "1"}, {"", "1"},    {"2", "3"},    {"1а", "2"},
                 {"1.5", "2"},   {"2,5", "4"}, {"1,2,3", "1"}};
    for (const Case& c : cases) {
        // At most one floor is left per case, so after the refresh it is the current one that
        // append starts from.
        m.run("Delete From Floor");
        if (c.current)
            m.run("Insert Into Floor (ID_Polygon, Floor) Values (?, ?)", {land, u(c.current)});
        floors.refresh();
        floors.append();
        EXPECT_EQ(floors.fieldByName("Floor").AsString(), u(c.expected)) << (c.current ? c.current : "none");
        // The proposed floor is not stored, so it cannot affect the next case.
        floors.cancel();
    }
}

// A new boundary gets the directory letter after the furthest one used in its parcel, and letters
// left free earlier are not filled in.
VLM_BOTH_BACKENDS(Numbering, BoundaryLettersFollowTheLetterDirectory, DbKind kind) {
    Modules m(kind);
    const int parcel = addParcel(m, "A");
    const int other = addParcel(m, "B");
    // Leaves exactly the eight letters below, which in alphabet order run А, Б, В, Е, Є, И, І, Ї.
    // The expected values rest on this order.
    m.run("Delete From TypeLitera");
    // Stored out of order: the directory runs in alphabet order.
    for (const char* l : {"Ї", "Б", "А", "Є", "І", "Е", "И", "В"})
        m.run("Insert Into TypeLitera (Litera) Values (?)", {u(l)});
    // Makes a contour with one vertex for a parcel and returns the vertex key. Max finds the row
    // just inserted because keys grow and nobody else writes meanwhile.
    auto pointOf = [&](int object) {
        m.run("Insert Into Polygon (ID_Object, ID_Layer, Number) Values (?, 1, 1)", {object});
        m.run("Insert Into Point (ID_Polygon, SortNumber, Number) Values (?, 1, 1)",
              {m.value("Select Max(ID_Polygon) From Polygon")});
        return m.value("Select Max(ID_Point) From Point").toInt();
    };
    const int point = pointOf(parcel);
    const int otherPoint = pointOf(other);
    startWorking(m);
    toParcel(m, "A");
    Dataset& vectors = opened(m.dm1->TbVector);

    // With А and Е used the answer is Є, though Б and В are free. The order in which letters were
    // stored does not matter: Є before Е still gives И. A letter the directory lacks, like Z,
    // counts as none used and gives А.
    struct Case {
        std::vector<const char*> used;
        const char* expected;
    } cases[] = {
        {{}, "А"},         {{"А"}, "Б"},      {{"А", "б"}, "В"}, // found without regard to case
        {{"А", "Е"}, "Є"}, {{"Є", "Е"}, "И"}, {{"И", "Є"}, "І"},
        {{"І", "И"}, "Ї"}, {{"Ї", "А"}, "Ї"}, // the last letter is repeated
        {{"Z"}, "А"},                         // a letter outside the directory
    };
    for (const Case& c : cases) {
        m.run("Delete From Vector");
        for (const char* l : c.used)
            m.run("Insert Into Vector (ID_Point, Litera) Values (?, ?)", {point, u(l)});
        // Another parcel's letters do not count.
        m.run("Insert Into Vector (ID_Point, Litera) Values (?, ?)", {otherPoint, u("И")});
        // The rows above were changed by SQL and vectors is not refreshed, so the right letter can
        // only come from what append reads in the database.
        vectors.append();
        EXPECT_EQ(vectors.fieldByName("Litera").AsString(), u(c.expected)) << c.used.size();
        // The angle starts at 180 whichever letter was proposed.
        EXPECT_EQ(vectors.fieldByName("Gradus").Value().toDouble(), 180);
        vectors.cancel();
    }
}

// A barcode is put together from the first five characters of the parcel number, two digits that
// depend on the register, and a nine-digit counter: 12345 + 02 + 000000001 is 1234502000000001.
// The counter runs per prefix and register.
VLM_BOTH_BACKENDS(Numbering, DocumentsGetBarcodesUnderTheirParcelPrefix, DbKind kind) {
    Modules m(kind);
    startWorking(m);
    TDM1& dm = *m.dm1;
    // Returns the barcode as it stands after the post. The column with the parcel number differs
    // by table, so it is passed in.
    auto save = [](Dataset* ds, const char* column, const char* number) {
        Dataset& d = opened(ds);
        d.append();
        d.fieldByName(column).setAsString(u(number));
        d.post();
        return d.fieldByName("Barcode").AsString();
    };
    EXPECT_EQ(save(dm.QbGosAkt, "ID_Kuatu", "1234567890"), "1234502000000001");
    // Another parcel with the same first five digits shares the counter and gets 2.
    EXPECT_EQ(save(dm.QbGosAkt, "ID_Kuatu", "1234599999"), "1234502000000002");
    // Same parcel, another register: its counter starts again at 1.
    EXPECT_EQ(save(dm.QbTechDoc, "ID_Kuatu", "1234567890"), "1234506000000001");
    EXPECT_EQ(save(dm.QbRegCard, "IKN", "1234567890"), "1234501000000001");
    EXPECT_EQ(save(dm.QbOrder, "ID_IKN", "1234567890"), "1234503000000001");
    EXPECT_EQ(save(dm.QbBookReg, "ID_Kuatu", "1234567890"), "1234512000000001");
    EXPECT_EQ(save(dm.QbLease, "ID_Kuatu", "1234567890"), "1234515000000001");
    // A prefix beginning with 0 keeps it (16 digits); a short number gives a shorter prefix.
    EXPECT_EQ(save(dm.QbGosAkt, "ID_Kuatu", "0123456789"), "0123402000000001");
    // 77 is shorter than five characters and is not padded, so the code has 2 + 2 + 9 = 13 digits.
    EXPECT_EQ(save(dm.QbGosAkt, "ID_Kuatu", "77"), "7702000000001");
    EXPECT_EQ(save(dm.QbBookReg, "ID_Kuatu", "0510100000"), "0510112000000001");
    // A barcode stored with the oblast's zero dropped is the same code.
    m.run("Insert Into BookReg (Barcode) Values ('510112000000007')");
    // The stored code has 15 digits; with its leading zero it is 0510112000000007, above the 1
    // saved earlier, so the next counter is 8.
    EXPECT_EQ(save(dm.QbBookReg, "ID_Kuatu", "0510100000"), "0510112000000008");
    EXPECT_EQ(save(dm.QbBookReg, "ID_Kuatu", "0510100000"), "0510112000000009");

    // Stored barcodes that are not all digits, or of another length, stop nothing.
    for (const char* stored : {"АБ-1", "1234502000000009-", "12345020000000099", "1234502 00000003"})
        m.run("Insert Into GosAkt (Barcode) Values (?)", {u(stored)});
    // Only 1 and 2 are regular codes under 1234502 at this point. Had the 9 with its trailing
    // hyphen or the 17-digit code ending in 99 been counted, the result would jump past 3.
    EXPECT_EQ(save(dm.QbGosAkt, "ID_Kuatu", "1234567890"), "1234502000000003");
    EXPECT_EQ(save(dm.QbGosAkt, "ID_Kuatu", "1234567890"), "1234502000000004");

    // An edited act keeps its barcode; its blank number is written in normal form.
    Dataset& acts = *dm.QbGosAkt;
    // The current row is still the act just saved with counter 4. Its new parcel number would give
    // the prefix 55555, but a barcode is made only once.
    acts.edit();
    acts.fieldByName("ID_Kuatu").setAsString("5555500000");
    acts.fieldByName("Blank_Num").setAsString(u("аб №12"));
    acts.post();
    EXPECT_EQ(acts.fieldByName("Barcode").AsString(), "1234502000000004");
    // In normal form the letters are upper case, the blank and the number sign go, and the number
    // is padded to six digits.
    EXPECT_EQ(acts.fieldByName("Blank_Num").AsString(), u("АБ000012"));
    EXPECT_EQ(m.value("Select Blank_Num From GosAkt Where Barcode = '1234502000000004'").toString(),
              u("АБ000012"));

    // A parcel number with a non-digit among its first five characters refuses the post.
    const int before = m.value("Select Count(*) From GosAkt").toInt();
    acts.append();
    acts.fieldByName("ID_Kuatu").setAsString(u("12А4567890"));
    // The third character is the letter А, not a digit. message() gives the text of the error
    // raised by the post, so a text that is not empty means the post was refused.
    EXPECT_FALSE(message([&] { acts.post(); }).isEmpty());
    // The refused row stays open in the insert state, so it has to be cancelled before the dataset
    // is used further.
    EXPECT_EQ(acts.state(), Dataset::State::Insert);
    acts.cancel();
    EXPECT_EQ(m.value("Select Count(*) From GosAkt").toInt(), before);
}

// The proposal follows the row added last, not the highest number stored: after АБ000200 and then
// АБ000123 it is АБ000124.
VLM_BOTH_BACKENDS(Numbering, RegisterNumbersFollowTheNewestRow, DbKind kind) {
    Modules m(kind);
    m.run("Insert Into GosAkt (Blank_Num) Values (?)", {u("АБ000200")});
    m.run("Insert Into GosAkt (Blank_Num) Values (?)", {u("АБ000123")}); // the newest
    m.run("Insert Into RegCard (C_Number) Values (?)", {u("К000007")});
    m.run("Insert Into Certificat (Cert_Num) Values (?)", {u("ЯЯ000099")});
    startWorking(m);
    TDM1& dm = *m.dm1;

    // The letters and the width of six digits stay: ЯЯ000099 goes on to ЯЯ000100.
    struct Case {
        Dataset* ds;
        const char* column;
        const char* proposal;
    } cases[] = {{dm.QbGosAkt, "Blank_Num", "АБ000124"},
                 {dm.QbRegCard, "C_Number", "К000008"},
                 {dm.QbCertificat, "Cert_Num", "ЯЯ000100"}};
    for (const Case& c : cases) {
        Dataset& ds = opened(c.ds);
        ds.append();
        EXPECT_EQ(ds.fieldByName(c.column).AsString(), u(c.proposal)) << c.column;
        ds.post();
        EXPECT_EQ(ds.fieldByName(c.column).AsString(), u(c.proposal)) << c.column;
    }

    // A proposal that another workstation stored meanwhile moves on at post.
    Dataset& acts = *dm.QbGosAkt;
    acts.append();
    // The loop above posted АБ000124 as the newest act, so this one is offered 125.
    ASSERT_EQ(acts.fieldByName("Blank_Num").AsString(), u("АБ000125"));
    // Stored by SQL between append and post, it stands for another workstation taking the number
    // first.
    m.run("Insert Into GosAkt (Blank_Num) Values (?)", {u("АБ000125")});
    acts.post();
    EXPECT_EQ(acts.fieldByName("Blank_Num").AsString(), u("АБ000126"));
    // A typed number is kept, in normal form, even when it is stored already.
    acts.append();
    acts.fieldByName("Blank_Num").setAsString(u("аб 125"));
    acts.post();
    // Only a proposal gives way to a stored number. This 125 duplicates the row inserted above and
    // is still kept, because it was typed.
    EXPECT_EQ(acts.fieldByName("Blank_Num").AsString(), u("АБ000125"));
    // The newest row without a number proposes nothing.
    m.run("Insert Into GosAkt (Blank_Num) Values (Null)");
    acts.append();
    // The newest row decides even when it holds no number; the module does not look back for an
    // older act that has one.
    EXPECT_TRUE(acts.fieldByName("Blank_Num").Value().isNull());
    acts.cancel();

    // With the setting off, acts and cards propose nothing; certificates still do.
    struct NoAutoNumbers : ModuleHost {
        bool AutoNumberBlanks() const override { return false; }
    } host;
    // The module asks this object for the setting. It is local to the test, so it is taken out
    // again before the test ends.
    SetModuleHost(&host);
    // Gives the newest act a number again. Without it the row with Null would already leave the
    // proposal empty, and the setting would not be tested.
    m.run("Insert Into GosAkt (Blank_Num) Values (?)", {u("АБ000300")});
    for (const Case& c : cases) {
        c.ds->append();
        // Compares two truth values: the field is expected to be null for acts and cards and
        // filled for certificates.
        EXPECT_EQ(c.ds->fieldByName(c.column).Value().isNull(), c.ds != dm.QbCertificat) << c.column;
        c.ds->cancel();
    }
    SetModuleHost(nullptr);
}

namespace {
// Name of the environment variable that makes a started process act as a workstation; its value is
// the server to connect to.
const char* const kWorkstation = "VLM_TEST_NUMBERING_SERVER";
// Amounts for one workstation. The checks at the end expect twice as many, since two of them run.
const int kContours = 200, kDocuments = 50;

// One workstation saving contours of parcel "1234567890", acts, cards and
// orders as fast as it can. Runs in a process of its own.
void workstation(const QString& server, const QString& login) {
    TestEnv env;
    // The module is set up by hand instead of through Modules, which would make a database of its
    // own. Server and login have to be in the registry before Create, so that this process joins
    // the database of the starting test.
    Modules::reg(RegRoot::CurrentUser, RegKeys::Odbc, "Server", server);
    Modules::reg(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser", login);
    TDM2 dm2;
    DM2 = &dm2;
    try {
        dm2.Create();
        TDM1 dm1;
        DM1 = &dm1;
        dm1.Create();
        // The contours are numbered within the current parcel, so both workstations must stand on
        // the same one to compete for its numbers.
        ASSERT_TRUE(dm1.QbObject->locate("IKN", u("1234567890")));
        Dataset& contours = opened(dm1.TbPolygon);
        for (int i = 0; i < kContours; ++i) {
            contours.append();
            contours.fieldByName("ID_Layer").setAsInteger(1);
            contours.post();
        }
        struct Kind {
            Dataset* ds;
            const char* numberColumn;
        } kinds[] = {{dm1.QbGosAkt, "ID_Kuatu"}, {dm1.QbRegCard, "IKN"}, {dm1.QbOrder, "ID_IKN"}};
        // Acts, cards and orders take turns, so that the two processes keep meeting on the
        // counters of all three registers.
        for (int i = 0; i < kDocuments; ++i)
            for (const Kind& k : kinds) {
                Dataset& ds = opened(k.ds);
                ds.append();
                ds.fieldByName(k.numberColumn).setAsString(u("1234567890"));
                ds.post();
            }
        DM1 = nullptr;
    } catch (const VlmError& e) {
        // A save that fails under contention ends this workstation's run and is reported as a test
        // failure, with the module's own message.
        ADD_FAILURE() << e.message().toStdString();
    }
    DM2 = nullptr;
}
} // namespace

// Two workstations saving at once never store one number, barcode or blank
// number twice, and neither fails.
TEST(PgNumbering, TwoWorkstationsAtOnceShareNoNumber) {
    // This test plays both parts. Started again with the variable set, it only does a
    // workstation's work; the check stands first so that such a process neither makes a database
    // nor starts workstations itself.
    if (qEnvironmentVariableIsSet(kWorkstation)) {
        workstation(qEnvironmentVariable(kWorkstation), qEnvironmentVariable("VLM_TEST_NUMBERING_LOGIN"));
        return;
    }
    VLM_REQUIRE_PG();
    Modules m(DbKind::PostgreSQL);
    // The workstations build TDM1 directly, so nothing gives them rights as Modules::startWorking
    // does. The login's role has to be in place before they start.
    m.grant(m.login(), 1, Modules::withRegisters({21, 22, 51}));
    addParcel(m, "1234567890");
    // First numbers for the proposals to follow. This act and the card below are the one extra row
    // in the checks of Blank_Num and C_Number.
    m.run("Insert Into GosAkt (Blank_Num) Values (?)", {u("АБ000001")});
    m.run("Insert Into RegCard (C_Number) Values (?)", {u("К000001")});
    // The cards' counters: their territory and the total of their status.
    m.run("Insert Into RegCardStat (IKN, ID_Type) Values ('12345', 0)");
    // Removes a row with this key if there is one, so that the total starts from the fresh row
    // below.
    m.run("Delete From TypeStatus Where ID_TypeStatus = 0");
    m.run("Insert Into TypeStatus (ID_TypeStatus, Name) Values (0, 'new')");

    // The last argument must stay the full name of this test, as it is what the new processes run.
    // Both must have finished before the counts below mean anything.
    runTwoWorkstations(m, kWorkstation, "VLM_TEST_NUMBERING_LOGIN",
                       QStringLiteral("PgNumbering.TwoWorkstationsAtOnceShareNoNumber"));

    // Checks that the query returns the expected number of values, that none is null and that no
    // two are equal as text, then hands the values back.
    auto distinct = [&](const QString& sql, int expected) {
        const QVariantList values = TestDb::runAll(m.conn(), sql);
        EXPECT_EQ(values.size(), expected) << sql.toStdString();
        QSet<QString> seen;
        for (const QVariant& v : values) {
            EXPECT_FALSE(v.isNull()) << sql.toStdString();
            seen.insert(v.toString());
        }
        EXPECT_EQ(seen.size(), values.size()) << sql.toStdString();
        return values;
    };
    const QVariantList numbers = distinct("Select Number From Polygon", 2 * kContours);
    int largest = 0;
    for (const QVariant& v : numbers)
        largest = std::max(largest, v.toInt());
    // 400 different numbers, the largest being 400, mean that counting from 1 left no gap either.
    EXPECT_EQ(largest, 2 * kContours);
    // The act inserted by SQL has no parcel number and no barcode, so the condition leaves it out.
    distinct("Select Barcode From GosAkt Where ID_Kuatu Is Not Null", 2 * kDocuments);
    distinct("Select Blank_Num From GosAkt", 2 * kDocuments + 1);
    distinct("Select Barcode From RegCard Where IKN Is Not Null", 2 * kDocuments);
    distinct("Select C_Number From RegCard", 2 * kDocuments + 1);
    distinct("Select Barcode From \"Order\"", 2 * kDocuments);
    distinct("Select Number From \"Order\"", 2 * kDocuments);
    // Each saved card adds one to the counter of its territory and to the total of its status.
    // Were two saves to read the same old value, an addition would be lost and the sum fall short
    // of 100.
    EXPECT_EQ(m.value("Select S0 From RegCardStat Where IKN = '12345'").toInt(), 2 * kDocuments);
    EXPECT_EQ(m.value("Select RegCardSum From TypeStatus Where ID_TypeStatus = 0").toInt(), 2 * kDocuments);
    // One log entry per saved card. The card inserted by SQL is not logged, so here there is no
    // extra one.
    EXPECT_EQ(
        m.value("Select Count(*) From EventEdit Where TableName = 'regcard' And ID_TypeEvent = 1").toInt(),
        2 * kDocuments);
}

// The same rule as for contour vertices, on three more tables. Only the lease makes its parent by
// itself; the servitude and the restriction must exist beforehand, which is why they are inserted
// here.
VLM_BOTH_BACKENDS(Numbering, ServitudeRestrictionAndLeaseVerticesFollowTheCurrentOne, DbKind kind) {
    Modules m(kind);
    const int parcel = addParcel(m, "A");
    m.run("Insert Into Servitut (ID_Object) Values (?)", {parcel});
    m.run("Insert Into Limination (ID_Object) Values (?)", {parcel});
    m.run("Insert Into Lease (ID_Kuatu) Values ('1234567890')");
    startWorking(m);
    toParcel(m, "A");
    TDM1& dm = *m.dm1;
    // The lease carries no parcel key, only a number, so it is made current by hand before its
    // contour and vertices are added.
    opened(dm.QbLease).first();

    struct Case {
        Dataset* points;
        Dataset* parents; // made for a first vertex
    } cases[] = {{dm.TbServPoint, nullptr}, {dm.TbLimPoint, nullptr}, {dm.TbLeasePoint, dm.TbLeasePoly}};
    for (const Case& c : cases) {
        const std::string label = c.points->objectName().toStdString();
        Dataset& points = opened(c.points);
        if (c.parents) {
            ASSERT_TRUE(opened(c.parents).isEmpty()) << label;
        }
        points.append();
        if (c.parents) {
            ASSERT_EQ(c.parents->recordCount(), 1) << label;
            // The contour made for the first vertex takes the current parcel as its owner and
            // reads as area 0.
            EXPECT_EQ(c.parents->fieldByName("ID_Object").AsInteger(), parcel) << label;
            EXPECT_EQ(c.parents->fieldByName("Area").AsFloat(), 0) << label;
        }
        EXPECT_EQ(points.fieldByName("SortNumber").Value().toDouble(), 1) << label;
        EXPECT_EQ(points.fieldByName("Number").Value().toDouble(), 1) << label;
        points.post();
        points.edit();
        points.fieldByName("SortNumber").setValue(3.5);
        points.fieldByName("Number").setValue(7.9);
        points.post();
        points.insert();
        // 3.5 gives 3 + 1 = 4 and 7.9 gives 7 + 1 = 8.
        EXPECT_EQ(points.fieldByName("SortNumber").Value().toDouble(), 4) << label;
        EXPECT_EQ(points.fieldByName("Number").Value().toDouble(), 8) << label;
        // Posted this time, not cancelled: the second vertex must be stored without a second
        // contour being made.
        points.post();
        if (c.parents) {
            EXPECT_EQ(c.parents->recordCount(), 1) << label;
        }
    }
    // Asks the database rather than the dataset: both lease vertices, the one changed to 3.5 and
    // the one after it, were really stored.
    EXPECT_EQ(m.value("Select Count(*) From LeasePoint").toInt(), 2);
}
