// Two workstations importing the same previous-version folder at the same
// moment: every cadastral number is stored once, by one of them, and the
// other refuses it with the usual message. Each workstation is a program of
// its own (this test program started again), on the one register.
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/tests/ModulesFixture.h"
#include "exchange/prevversion/PrevVersionImport.h"
#include "exchange/prevversion/tests/PrevVersionFixture.h"
#include "exchange/prevversion/tests/Vlm5Folder.h"
#include "platform/dataset/Dataset.h"
#include "platform/system/Registry.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

using namespace PrevVersionFixture;

namespace {
// Splits one program into two roles. The test sets this variable for the processes it starts, with
// the server, the user and the folder path joined by newlines; a process that finds it set runs
// importAsWorkstation and returns. Without that early return a child would go on to start children
// of its own.
const char* const kWorkstation = "VLM_TEST_IMPORT_WORKSTATION";
constexpr int kParcels = 40;

// Zero-padded to four digits, so code(7) ends in ":0007". A different n gives a different number,
// which the counts by IKN at the end of the test rely on.
QString code(int n) {
    return u("4810136900:01:002:%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Marked parcels of one square ring each.
QByteArray folderRows() {
    QStringList subvlm, points;
    for (int n = 1; n <= kParcels; ++n) {
        subvlm << u(R"({"Code": %1, "OK": "ю", "IdentificationCode": "%2", "House": "вул. Польова, %1",
                        "Ixp1": 0.01})")
                      .arg(n)
                      .arg(code(n));
        // The fifth corner repeats the coordinates and the Number of the first, which closes the
        // ring, while PutNumber runs on to 5. X is shifted by n * 100, so parcel 2 spans 200 to
        // 210, clear of its neighbours. The point Code n * 10 + i stays unique because i is below
        // 10: parcel 2 gets 20 to 24.
        const double xs[] = {0, 10, 10, 0, 0}, ys[] = {0, 0, 10, 10, 0};
        const int numbers[] = {1, 2, 3, 4, 1};
        for (int i = 0; i < 5; ++i)
            points << u(R"({"Code": %1, "SubVlm": %2, "PutNumber": "%3.00", "Number": "%4.00", "X": %5,
                            "Y": %6})")
                          .arg(n * 10 + i)
                          .arg(n)
                          .arg(i + 1)
                          .arg(numbers[i])
                          .arg(xs[i] + n * 100)
                          .arg(ys[i]);
    }
    return u(R"({"SubVlm.DB": [%1], "Poligon.db": [%2]})")
        .arg(subvlm.join(u(",")), points.join(u(",")))
        .toUtf8();
}

// One workstation: its own folder and registry on the shared register; it
// says "ready", waits for "go" on its input, imports and prints what it
// stored and what it refused.
void importAsWorkstation(const QStringList& args) {
    const QString server = args.value(0), user = args.value(1), folder = args.value(2);
    TestEnv env;
    QDir().mkpath(env.path(u("Sql")));
    QFile none(env.path(u("Sql/Classifiers.Sql")));
    none.open(QIODevice::WriteOnly);
    none.close();
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, u("Server"), server);
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, u("LastUser"), user);
    TDM2 dm2;
    DM2 = &dm2;
    dm2.Create();
    {
        // The inner block destroys dm1 while dm2 still lives. DM1 and DM2 point at these locals,
        // so each is set back to null before its object goes out of scope.
        TDM1 dm1;
        DM1 = &dm1;
        dm1.Create();
        dm1.SeeAllParcels = true;
        dm1.AllowDuplicateIkn = false;
        dm1.QbObject->close();
        dm1.QbObject->open();
        ScriptedPrompt prompt;
        prompt.answerAll(MbOk);
        // The flush in std::endl matters: output into a pipe is buffered, and without it the
        // parent could wait for this line until its timeout. The modules are set up by now, so the
        // import is what remains after "go".
        std::cout << "ready" << std::endl;
        std::string go;
        std::getline(std::cin, go);
        GreedGauges gauges;
        const PrevVersion::Result r = PrevVersion::ImportFolder(dm1, dm2, folder, gauges);
        static const QRegularExpression refused(u("кадастровым номером (\\S+) уже присутствует"));
        // The first line, for example "created 25 refused 15", is what the parent's counts pattern
        // looks for; the "refused" lines after it carry one number each, taken from the prompts
        // shown during the import.
        QStringList lines{u("created %1 refused %2").arg(r.Count.ParcelsCreated).arg(r.Refused)};
        for (const ScriptedPrompt::Shown& s : prompt.shown())
            if (const auto match = refused.match(s.text); match.hasMatch())
                lines << u("refused ") + match.captured(1);
        if (!r.Error.isEmpty())
            lines << u("error ") + r.Error;
        std::cout << lines.join(u("\n")).toStdString() << std::endl;
        EXPECT_TRUE(r.Finished) << r.Error.toStdString();
        DM1 = nullptr;
    }
    DM2 = nullptr;
}
} // namespace

VLM_BOTH_BACKENDS(PrevVersionImport, TwoWorkstationsAtOnceStoreEachNumberOnce, DbKind kind) {
    if (qEnvironmentVariableIsSet(kWorkstation)) {
        importAsWorkstation(qEnvironmentVariable(kWorkstation).split(QLatin1Char('\n')));
        return;
    }
    Modules m(kind);
    startRegister(m, false);
    QTemporaryDir folder;
    ASSERT_TRUE(Vlm5Folder::Write(folder.path(), folderRows()));
    const QString server = m.isPg() ? m.pg->serverText() : m.conn().target().sqliteFile;
    const QString user = m.isPg() ? m.pg->user() : u("sa");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kWorkstation),
                       QStringList{server, user, folder.path()}.join('\n'));
    // The full suite and test name makes the child run this one test again and no other.
    const QString test =
        QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
        u(".") + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QProcess workstations[2];
    QByteArray output[2];
    for (QProcess& p : workstations) {
        p.setProcessEnvironment(environment);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {u("--gtest_filter=") + test});
    }
    // Both started and ready: then both go at once.
    for (int i = 0; i < 2; ++i)
        while (!output[i].contains("ready\n")) {
            // Output may come in pieces, after the test runner's own lines, so it is gathered
            // until "ready" is in it. A child that is ready early stays blocked on its input
            // meanwhile.
            ASSERT_TRUE(workstations[i].waitForReadyRead(120000)) << output[i].toStdString();
            output[i] += workstations[i].readAll();
        }
    for (QProcess& p : workstations) {
        p.write("go\n");
        p.closeWriteChannel();
    }
    QSet<QString> refusedBy[2];
    int created[2] = {0, 0}, refused[2] = {0, 0};
    static const QRegularExpression counts(u("^created (\\d+) refused (\\d+)$"),
                                           QRegularExpression::MultilineOption);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(workstations[i].waitForFinished(180000));
        output[i] += workstations[i].readAll();
        const QString text = QString::fromUtf8(output[i]);
        EXPECT_EQ(workstations[i].exitCode(), 0) << text.toStdString();
        // A filter that matched no test could also end with exit code 0; this line shows that one
        // test really ran.
        EXPECT_TRUE(text.contains(u("[  PASSED  ] 1 test"))) << text.toStdString();
        const auto match = counts.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        created[i] = match.captured(1).toInt();
        refused[i] = match.captured(2).toInt();
        // The "created ..." line contains "refused" too but does not start with it, so it is not
        // taken for a number; mid(8) drops "refused " with its blank.
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.startsWith(u("refused ")))
                refusedBy[i].insert(line.mid(8).trimmed());
    }
    // Each number stored once; each refused by exactly the workstation that
    // did not store it.
    EXPECT_EQ(m.value(u("Select Count(*) From Object")).toInt(), kParcels);
    EXPECT_EQ(m.value(u("Select Count(Distinct IKN) From Object")).toInt(), kParcels);
    EXPECT_EQ(created[0] + created[1], kParcels);
    EXPECT_EQ(refused[0] + refused[1], kParcels);
    // The sets drop repeats, so sizes adding up to 40 with nothing in common mean 40 different
    // refused numbers. If one workstation creates 25 and refuses 15, the other must create 15 and
    // refuse 25.
    EXPECT_EQ(refusedBy[0].size() + refusedBy[1].size(), kParcels);
    EXPECT_FALSE(refusedBy[0].intersects(refusedBy[1]));
    // One polygon per stored parcel: a refused parcel must leave no ring behind.
    EXPECT_EQ(m.value(u("Select Count(*) From Polygon")).toInt(), kParcels);
}
