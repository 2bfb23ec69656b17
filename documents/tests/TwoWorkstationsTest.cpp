// Two workstations at once, on PostgreSQL and on one SQLite file: acts,
// cards and book entries made from the acts into one book never share a
// barcode or number, and the card counters kept on every post equal a
// fresh count; overlapping runs of cards store each number once.
#include "data/tests/ModulesFixture.h"
#include "documents/acts/GosaktLogic.h"
#include "documents/batches/CardBatches.h"
#include "documents/books/BookLogic.h"
#include "documents/regcards/RegCardLogic.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/system/AppPaths.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/Workstations.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace {
// The parent fills these environment variables for its child processes; it sets either the server
// or the folder, depending on the database kind.
const char* const kServer = "VLM_TEST_DOCUMENTS_SERVER";
const char* const kFolder = "VLM_TEST_DOCUMENTS_FOLDER";
// Set for both database kinds, so its mere presence tells a test body that it runs as a
// workstation and not as the parent.
const char* const kLogin = "VLM_TEST_DOCUMENTS_LOGIN";
const int kDocuments = 50;

// This process as one workstation over the server or folder its parent
// named: the modules started, then the body run.
void asWorkstation(const std::function<void(TDM1& dm1, TDM2& dm2)>& body) {
    TestEnv env;
    const QString folder = qEnvironmentVariable(kFolder);
    if (!folder.isEmpty())
        AppPaths::setWorkFolder(folder);
    if (qEnvironmentVariableIsSet(kServer))
        Modules::reg(RegRoot::CurrentUser, RegKeys::Odbc, "Server", qEnvironmentVariable(kServer));
    Modules::reg(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser", qEnvironmentVariable(kLogin));
    ScriptedPrompt prompt;
    // Nobody sits at a child process, so the messages it raises are answered with OK from here.
    prompt.answerAll(MbOk);
    TDM2 dm2;
    DM2 = &dm2;
    try {
        dm2.Create();
        TDM1 dm1;
        DM1 = &dm1;
        dm1.Create();
        body(dm1, dm2);
        DM1 = nullptr;
    } catch (const VlmError& e) {
        // Turns the exception into a recorded failure of the child's own test, with the message
        // kept for the log.
        ADD_FAILURE() << e.message().toStdString();
    }
    // Reached after a normal end and after a caught VlmError alike, while dm2 still exists.
    DM2 = nullptr;
}

// One workstation: acts with an entry of the book each, and cards.
void workstation() {
    asWorkstation([](TDM1& dm1, TDM2& dm2) {
        // Both workstations stand on the same book, so their entries compete for its numbers. A
        // failed ASSERT_TRUE leaves only this lambda, and asWorkstation still goes on to its own
        // closing steps.
        ASSERT_TRUE(dm1.QbBookReg->locate(QStringLiteral("Number"), QStringLiteral("1")));
        // The same query as the parent's for its counter row, so the cards are made for the
        // performer whose row in RegCardStat is checked at the end.
        const QVariant performer =
            TestDb::runAll(dm2.Connection(), QStringLiteral("Select Max(ID_Firm) From Firm")).value(0);
        const QVariant replication =
            TestDb::runAll(dm2.Connection(), QStringLiteral("Select Max(ID_RepCard) From RepCard")).value(0);
        Dataset& acts = *dm1.QbGosAkt;
        Dataset& cards = *dm1.QbRegCard;
        if (!cards.isActive())
            cards.open();
        // Each round makes one act, one book entry and one card in turn, so numbering of all three
        // kinds overlaps with the other workstation throughout the run. Two processes of 50 rounds
        // give 100 of each.
        for (int i = 0; i < kDocuments; ++i) {
            acts.append();
            // Also marks the act as made here: the act the parent inserts has no ID_Kuatu, and the
            // barcode check leaves it out by that.
            acts.fieldByName(QStringLiteral("ID_Kuatu"))
                .setAsString(QStringLiteral("3510100000:01:001:0001"));
            acts.post();
            // The callback finds the entry in TbBookRec, fills Area and posts the row itself; it
            // returns true to report the entry as accepted.
            EXPECT_TRUE(Gosakts::BookEntryFromAct([&](const QString&) {
                dm1.TbBookRec->fieldByName(QStringLiteral("Area")).setValue(1.0);
                dm1.TbBookRec->post();
                return true;
            }));
            // No state is set, so the card counts as state 0 and belongs in S0 and in RegCardSum
            // of that state. Its IKN begins with 35101, the IKN of the counter row with ID_Type 0.
            cards.append();
            cards.fieldByName(QStringLiteral("IKN")).setAsString(QStringLiteral("3510100000:01:001:0001"));
            cards.fieldByName(QStringLiteral("ID_Performer")).setValue(performer);
            cards.fieldByName(QStringLiteral("ID_Replication")).setValue(replication);
            cards.post();
        }
    });
}

// Runs the test in two more processes at once, as two workstations.
void runTwo(Modules& m, const QString& testName) {
    // testName has to be the full name of the calling test: the child enters the same test body,
    // finds kLogin set and takes the workstation branch.
    runTwoWorkstations(testName, [&](int, QProcessEnvironment& environment) {
        if (m.isPg())
            environment.insert(QString::fromLatin1(kServer), m.pg->serverText());
        else
            environment.insert(QString::fromLatin1(kFolder), m.env.workFolder());
        environment.insert(QString::fromLatin1(kLogin), m.isPg() ? m.login() : QStringLiteral("sa"));
    });
}

// The parent's side: it puts in the starting rows, lets both workstations finish, and only then
// counts what they stored. Two times 50 documents make 100 rows, or 101 where the query also takes
// in the parent's own row.
void twoWorkstations(DbKind kind, const QString& testName) {
    Modules m(kind);
    if (m.isPg())
        m.grant(m.login(), 1, Modules::withRegisters({21, 22, 51}));
    // Gives the acts a first Blank_Num to go on from. The row is included in the Blank_Num check,
    // hence the one extra row expected there.
    m.run(QStringLiteral("Insert Into GosAkt (Blank_Num) Values (?)"), {u("АБ000001")});
    // In a state of its own: a card without one counts as state 0.
    m.run(QStringLiteral("Insert Into RegCard (C_Number, ID_TypeStatus) Values (?, 1)"), {u("К000001")});
    // The book that each workstation looks up by Number 1.
    m.run(QStringLiteral("Insert Into BookReg (Number, ID_Type, ID_Kuatu) Values ('1', 1, '3510100000')"));
    m.run(QStringLiteral("Insert Into Firm (Name_Who) Values (?)"), {u("Геодезист")});
    m.run(QStringLiteral("Insert Into RepCard (Rep_Name, Rep_Sum) Values ('1', 0)"));
    const int firm = m.value(QStringLiteral("Select Max(ID_Firm) From Firm")).toInt();
    // The counter rows start at 0, so their final value is exactly the number of cards posted.
    // There is one row for each ID_Type read below; the row of type 1 carries the firm's ID as its
    // IKN.
    m.run(QStringLiteral("Insert Into RegCardStat (IKN, ID_Type, S0) Values ('35101', 0, 0)"));
    m.run(QStringLiteral("Insert Into RegCardStat (IKN, ID_Type, S0) Values (?, 1, 0)"),
          {QString::number(firm)});
    // Removes a state 0 that may already be there, so that the insert cannot collide with it and
    // RegCardSum starts from a known 0.
    m.run(QStringLiteral("Delete From TypeStatus Where ID_TypeStatus = 0"));
    m.run(QStringLiteral("Insert Into TypeStatus (ID_TypeStatus, Name, RegCardSum) Values (0, 'new', 0)"));

    runTwo(m, testName);

    // Checks three things: the row count, that no value is null, and that no value repeats. With
    // 100 rows of which two share a number, the set ends up with 99 members and the last check
    // fails.
    const auto distinct = [&](const QString& sql, int expected) {
        const QVariantList values = TestDb::runAll(m.conn(), sql);
        EXPECT_EQ(values.size(), expected) << sql.toStdString();
        QSet<QString> seen;
        for (const QVariant& v : values) {
            EXPECT_FALSE(v.isNull()) << sql.toStdString();
            seen.insert(v.toString());
        }
        EXPECT_EQ(seen.size(), values.size()) << sql.toStdString();
    };
    distinct(QStringLiteral("Select Barcode From GosAkt Where ID_Kuatu Is Not Null"), 2 * kDocuments);
    distinct(QStringLiteral("Select Blank_Num From GosAkt"), 2 * kDocuments + 1);
    distinct(QStringLiteral("Select Barcode From RegCard Where IKN Is Not Null"), 2 * kDocuments);
    distinct(QStringLiteral("Select C_Number From RegCard"), 2 * kDocuments + 1);
    distinct(QStringLiteral("Select Number From BookRec"), 2 * kDocuments);
    // Every act names its own entry.
    EXPECT_EQ(
        m.value(QStringLiteral("Select Count(*) From GosAkt G, BookRec R Where R.Number = G.Reg_SubNum"))
            .toInt(),
        2 * kDocuments);

    // Reads the four counters in a fixed order, so that the lists taken before and after the
    // recount can be compared as a whole.
    const auto counters = [&] {
        return QVariantList{
            m.value(QStringLiteral("Select S0 From RegCardStat Where ID_Type = 0")),
            m.value(QStringLiteral("Select S0 From RegCardStat Where ID_Type = 1")),
            m.value(QStringLiteral("Select Rep_Sum From RepCard")),
            m.value(QStringLiteral("Select RegCardSum From TypeStatus Where ID_TypeStatus = 0"))};
    };
    // Must be read before Recount, which works the counters out anew and would hide an update lost
    // between the two workstations. One lost update would show here as 99 instead of 100.
    const QVariantList kept = counters();
    for (const QVariant& v : kept)
        EXPECT_EQ(v.toInt(), 2 * kDocuments);
    m.startWorking();
    EXPECT_TRUE(RegCards::Recount().isEmpty());
    // The fresh count has to agree with what the posts had kept up step by step.
    EXPECT_EQ(counters(), kept);
}
} // namespace

// One test body serves both roles. The check of kLogin comes first, so a child does its work and
// returns, and never starts children of its own.
TEST(PgDocumentsTwoWorkstations, ShareNoNumberAndKeepTheCounters) {
    if (qEnvironmentVariableIsSet(kLogin))
        return workstation();
    VLM_REQUIRE_PG();
    twoWorkstations(DbKind::PostgreSQL,
                    QStringLiteral("PgDocumentsTwoWorkstations.ShareNoNumberAndKeepTheCounters"));
}

// The same scenario on SQLite, where the children share the parent's work folder and no server is
// required.
TEST(DbDocumentsTwoWorkstations, ShareNoNumberAndKeepTheCounters) {
    if (qEnvironmentVariableIsSet(kLogin))
        return workstation();
    twoWorkstations(DbKind::SQLite,
                    QStringLiteral("DbDocumentsTwoWorkstations.ShareNoNumberAndKeepTheCounters"));
}

// Two workstations creating the same run of cards at once store every
// number once.
namespace {
// The parent's side of the run of cards: both children ask for the same 100 numbers, so 100 rows
// must remain, not 200.
void groupWorkstations(DbKind kind, const QString& testName) {
    Modules m(kind);
    if (m.isPg())
        m.grant(m.login(), 1, Modules::withRegisters({21, 22, 51}));
    // Starts from an empty table, because the query below counts all cards without a filter.
    m.run(QStringLiteral("Delete From RegCard"));
    runTwo(m, testName);
    const QVariantList numbers = TestDb::runAll(m.conn(), QStringLiteral("Select C_Number From RegCard"));
    EXPECT_EQ(numbers.size(), 100);
    // Numbers are compared in upper case, so two that differ only in letter case count as a
    // repeat.
    QSet<QString> seen;
    for (const QVariant& v : numbers)
        seen.insert(v.toString().toUpper());
    EXPECT_EQ(seen.size(), 100);
}
void groupWorkstation() {
    asWorkstation([](TDM1&, TDM2&) {
        // Who stores which number depends on timing, so only the sum is fixed. If this process
        // creates 60 cards, it has to report the other 40 as existing.
        const CardBatches::GroupResult r =
            CardBatches::CreateGroup(QStringLiteral("ABC"), QStringLiteral("1"), QStringLiteral("100"));
        EXPECT_EQ(r.created + r.existing, 100);
    });
}
} // namespace

TEST(PgCardGroupWorkstations, StoreEachNumberOnce) {
    if (qEnvironmentVariableIsSet(kLogin))
        return groupWorkstation();
    VLM_REQUIRE_PG();
    groupWorkstations(DbKind::PostgreSQL, QStringLiteral("PgCardGroupWorkstations.StoreEachNumberOnce"));
}

TEST(DbCardGroupWorkstations, StoreEachNumberOnce) {
    if (qEnvironmentVariableIsSet(kLogin))
        return groupWorkstation();
    groupWorkstations(DbKind::SQLite, QStringLiteral("DbCardGroupWorkstations.StoreEachNumberOnce"));
}

// Two workstations copying entries of one book at once ("Копировать", each
// copy made from the entry just saved) never keep one number twice.
namespace {
// Copies made by each workstation; with the one starting entry the book ends up with 1 + 2 * 40 =
// 81 entries.
const int kCopies = 40;
void copyWorkstations(DbKind kind, const QString& testName) {
    Modules m(kind);
    if (m.isPg())
        m.grant(m.login(), 1, Modules::withRegisters({21, 22, 51}));
    m.run(QStringLiteral("Insert Into BookReg (Number, ID_Type, ID_Kuatu) Values ('1', 1, '3510100000')"));
    const int book = m.value(QStringLiteral("Select Max(ID_BookReg) From BookReg")).toInt();
    // The single entry from which both workstations begin copying.
    m.run(QStringLiteral("Insert Into BookRec (ID_BookReg, Number, Area) Values (?, '000001', 1)"), {book});
    runTwo(m, testName);
    const QVariantList numbers =
        TestDb::runAll(m.conn(), QStringLiteral("Select Number From BookRec Where ID_BookReg = ?"), {book});
    EXPECT_EQ(numbers.size(), 1 + 2 * kCopies);
    QSet<QString> seen;
    for (const QVariant& v : numbers)
        seen.insert(v.toString());
    EXPECT_EQ(seen.size(), numbers.size());
}
void copyWorkstation() {
    asWorkstation([](TDM1& dm1, TDM2&) {
        ASSERT_TRUE(dm1.QbBookReg->locate(QStringLiteral("Number"), QStringLiteral("1")));
        Dataset& entries = *dm1.TbBookRec;
        if (!entries.isActive())
            entries.open();
        // Both processes start on the same entry, so their first copies already compete for the
        // next number.
        ASSERT_TRUE(entries.locate(QStringLiteral("Number"), QStringLiteral("000001")));
        for (int i = 0; i < kCopies; ++i)
            Books::CopyEntry(entries);
        // Each further CopyEntry goes on from the copy before it, which leaves the last copy still
        // to be posted after the loop. Without this post the book would be one entry short for
        // each workstation.
        entries.post();
    });
}
} // namespace

TEST(PgBookCopyWorkstations, KeepEachNumberOnce) {
    if (qEnvironmentVariableIsSet(kLogin))
        return copyWorkstation();
    VLM_REQUIRE_PG();
    copyWorkstations(DbKind::PostgreSQL, QStringLiteral("PgBookCopyWorkstations.KeepEachNumberOnce"));
}

TEST(DbBookCopyWorkstations, KeepEachNumberOnce) {
    if (qEnvironmentVariableIsSet(kLogin))
        return copyWorkstation();
    copyWorkstations(DbKind::SQLite, QStringLiteral("DbBookCopyWorkstations.KeepEachNumberOnce"));
}
