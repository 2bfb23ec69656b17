// Two workstations registering parcels at once, on PostgreSQL and on one
// SQLite file: every registration proposes the act and card number after
// the last one it read, yet no two acts or cards keep one number, and no two
// documents one barcode.
#include "data/tests/ModulesFixture.h"
#include "documents/registration/RegistrationSave.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/dataset/Dataset.h"
#include "platform/system/AppPaths.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/Workstations.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {
// These four names carry settings from the parent test to the processes it starts: twoWorkstations
// writes them into the child's environment and workstation reads them back. The server is passed
// for PostgreSQL and the folder for SQLite, never both; the login and the half are passed for
// either.
const char* const kServer = "VLM_TEST_REGISTRATION_SERVER";
const char* const kFolder = "VLM_TEST_REGISTRATION_FOLDER";
const char* const kLogin = "VLM_TEST_REGISTRATION_LOGIN";
const char* const kHalf = "VLM_TEST_REGISTRATION_HALF";
// Parcels per workstation, so the parent has to seed twice as many.
const int kParcels = 15;

// The number is padded to four digits: 7 gives 3510100000:01:001:0007. Parent and children both
// build their numbers here, which is how a child finds the rows the parent seeded.
QString iknOf(int i) {
    return QStringLiteral("3510100000:01:001:%1").arg(i, 4, 10, QLatin1Char('0'));
}

// One workstation: its half of the parcels registered with all three
// documents.
void workstation() {
    TestEnv env;
    const QString folder = qEnvironmentVariable(kFolder);
    if (!folder.isEmpty())
        AppPaths::setWorkFolder(folder);
    if (qEnvironmentVariableIsSet(kServer))
        Modules::reg(RegRoot::CurrentUser, RegKeys::Odbc, "Server", qEnvironmentVariable(kServer));
    Modules::reg(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser", qEnvironmentVariable(kLogin));
    const int half = qEnvironmentVariableIntValue(kHalf);
    ScriptedPrompt prompt;
    prompt.answerAll(MbOk);
    // Declared outside the try block so that it outlives dm1, which is created after it and
    // destroyed first.
    TDM2 dm2;
    DM2 = &dm2;
    try {
        dm2.Create();
        TDM1 dm1;
        DM1 = &dm1;
        dm1.Create();
        Dataset& parcels = *dm1.QbObject;
        if (!parcels.isActive())
            parcels.open();
        for (int i = 1; i <= kParcels; ++i) {
            parcels.refresh();
            // The halves do not overlap: with 15 parcels each, half 0 takes numbers 1 to 15 and
            // half 1 takes 16 to 30. The two processes therefore compete for document numbers, not
            // for parcels.
            ASSERT_TRUE(parcels.locate(QStringLiteral("IKN"), iknOf(half * kParcels + i)));
            RegistrationSave::Open();
            RegistrationSave::NewTechDoc();
            RegistrationSave::NewGosAkt();
            RegistrationSave::NewRegCard();
            RegistrationSave::Boxes b;
            b.userName = QStringLiteral("Person %1 %2").arg(half).arg(i);
            RegistrationSave::Save(b, {true, true, true});
        }
        DM1 = nullptr;
    } catch (const VlmError& e) {
        // A register error becomes a failure of the child's own test, with its message kept.
        ADD_FAILURE() << e.message().toStdString();
    }
    DM2 = nullptr;
}

// The parent's side: seeds the shared database, runs both workstations against it, then checks the
// stored rows through its own connection.
void twoWorkstations(DbKind kind, const QString& testName) {
    Modules m(kind);
    if (m.isPg())
        m.grant(m.login(), 1, Modules::withRegisters({21, 22, 51}));
    RegisterBuilder build(m.conn());
    build.ownership({.ID_TypeOwner = 1,
                     .Number = QStringLiteral("1"),
                     .Name = u("приватна"),
                     .ID_TypeUser = false,
                     .ID_TypeRight = 1});
    for (int i = 1; i <= 2 * kParcels; ++i) {
        const int parcel = build.parcel({.IKN = iknOf(i), .ID_State = 1, .ID_Type = QVariant()});
        build.holder(
            {.ID_Object = parcel, .ID_TypeOwner = 1, .DateFirst = QDateTime(QDate(2020, 1, 1), QTime())});
    }
    // The last number in number order is not the newest row's, so a number
    // proposed from the list is no number the data module would propose.
    for (const char* n : {"000005", "000001"}) {
        // These two acts and two cards get no cadastral number, which is what later keeps them out
        // of the barcode checks.
        m.run(QStringLiteral("Insert Into GosAkt (Blank_Num) Values (?)"),
              {u("АБ") + QString::fromLatin1(n)});
        m.run(QStringLiteral("Insert Into RegCard (C_Number) Values (?)"), {u("К") + QString::fromLatin1(n)});
    }

    runTwoWorkstations(testName, [&](int half, QProcessEnvironment& environment) {
        if (m.isPg())
            environment.insert(QString::fromLatin1(kServer), m.pg->serverText());
        else
            environment.insert(QString::fromLatin1(kFolder), m.env.workFolder());
        // Must be set for SQLite too: the presence of this variable is what sends the child into
        // workstation() instead of seeding and starting processes again.
        environment.insert(QString::fromLatin1(kLogin), m.isPg() ? m.login() : QStringLiteral("sa"));
        environment.insert(QString::fromLatin1(kHalf), QString::number(half));
    });
    // The row count shows a registration that was lost, the set a value stored twice: 32 rows with
    // one repeat leave 31 in the set. Nulls are checked separately because a single null would
    // pass as one more distinct text, the empty one.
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
    // 30 registrations and the 2 seeded rows make 32.
    distinct(QStringLiteral("Select Blank_Num From GosAkt"), 2 * kParcels + 2);
    distinct(QStringLiteral("Select C_Number From RegCard"), 2 * kParcels + 2);
    // The filter leaves out the seeded rows, so 30 remain; TechDoc was not seeded and needs no
    // filter.
    distinct(QStringLiteral("Select Barcode From GosAkt Where ID_Kuatu Is Not Null"), 2 * kParcels);
    distinct(QStringLiteral("Select Barcode From RegCard Where IKN Is Not Null"), 2 * kParcels);
    distinct(QStringLiteral("Select Barcode From TechDoc"), 2 * kParcels);
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From RegCardLnk")).toInt(), 2 * kParcels);
}
} // namespace

TEST(PgRegistrationTwoWorkstations, ShareNoNumberOrBarcode) {
    // Tested before the PostgreSQL requirement, so a child goes straight to its registrations.
    if (qEnvironmentVariableIsSet(kLogin))
        return workstation();
    VLM_REQUIRE_PG();
    twoWorkstations(DbKind::PostgreSQL,
                    QStringLiteral("PgRegistrationTwoWorkstations.ShareNoNumberOrBarcode"));
}

TEST(DbRegistrationTwoWorkstations, ShareNoNumberOrBarcode) {
    if (qEnvironmentVariableIsSet(kLogin))
        return workstation();
    // The text repeats this test's suite and name, because the child has to enter this same test
    // to reach the branch above.
    twoWorkstations(DbKind::SQLite, QStringLiteral("DbRegistrationTwoWorkstations.ShareNoNumberOrBarcode"));
}
