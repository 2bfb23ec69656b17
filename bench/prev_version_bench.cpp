// The previous-version import: 20,000 marked parcels (five boundary points
// with two descriptions, one holder each, a row in every other table)
// against 2,000, into an empty SQLite
// register; the large run must cost at most 1.5 times per parcel what the
// small one costs. The source folders are written once, before anything is
// measured (a folder given on the command line keeps them for the next
// run); only the import itself is timed. The register's connection keeps
// its synchronous setting as the program leaves it; a second 2,000-parcel
// run with synchronous OFF shows how much of a parcel is the sync of its
// commit. Then the Paradox reader on a table of 1,000,000 rows against
// pxlib's reading of the same file (the fixture tool's scan), run side by
// side: at most twice pxlib's time.
//
//   prev_version_bench [folder [small large]]   (default: a temporary folder,
//   removed afterwards; 2000 and 20000 parcels)
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/prevversion/PrevVersionImport.h"
#include "platform/dialogs/Prompt.h"
#include "platform/system/AppPaths.h"
#include "platform/system/ParadoxTable.h"
#include "platform/system/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
// Installed by main so that a message raised during the import gets OK at once; a prompt waiting
// for a user would stall an unattended run and be counted in the timing.
struct Answers : PromptService {
    MsgButton message(MsgType, const QString&, MsgButtons) override { return MbOk; }
};

// Feeds the fixture tool the whole input at once and returns what it printed. A non-zero exit code
// ends the bench with code 2 after passing on the tool's error text, so callers need not check the
// output for failure.
QByteArray runTool(const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.start(QStringLiteral(VLM_PXFIXTURE_PATH), args);
    p.waitForStarted();
    p.write(input);
    // Closing the channel is what tells the tool that its input has ended; a tool reading to the
    // end of the stream would otherwise wait while this process waits for it.
    p.closeWriteChannel();
    // No time limit, since writing the tables of 20,000 parcels or a million rows may take far
    // longer than the default 30 seconds.
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", p.readAllStandardError().constData());
        std::exit(2);
    }
    return p.readAllStandardOutput();
}

// The table layouts come from the script's JSON, so the bench does not repeat them. writeFolder
// relies on a "tables" array whose entries carry "file" and "fields".
QJsonObject schema() {
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral(VLM_VLM5_SCRIPT)});
    p.waitForFinished(-1);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Turns values keyed by field name into a row in the order of the table's fields, which is how the
// tool's input has them. A field without a value becomes null in the array; a key that matches no
// field is dropped without a message, so a misspelt name shows only as a null column.
QJsonArray row(const QJsonArray& fields, const QJsonObject& values) {
    QJsonArray r;
    for (const QJsonValue& f : fields)
        r.append(values.value(f[QStringLiteral("name")].toString()));
    return r;
}

// The parcel's rows of the other tables: a plan contour with building,
// floor and points, a soil group with points, a road, an other object and an
// annotation, a servitude with points, a lease, a mortgage; its holder's
// registration (card), allocation, certificate, privilege and document; the
// directories once.
QList<QJsonObject> otherRows(const QString& file, int i, double x, double y) {
    // The comparison is case-sensitive and the extensions vary (.Db, .DB), so each literal must be
    // spelt exactly as the schema spells the file. A table that matches no branch gets no rows.
    auto f = [&](const char* name) { return file == QLatin1String(name); };
    // Builds the points of one contour, tied to their parent by the link field holding i. Codes
    // are i * 10 + k, so parcel 7 with four points takes 70 to 73; they stay unique in the table
    // only while count is at most 10.
    auto points = [&](const char* link, int count) {
        QList<QJsonObject> r;
        for (int k = 0; k < count; ++k)
            r.append({{"Code", i * 10 + k},
                      {link, i},
                      {"SortNumber", QStringLiteral("%1.00").arg(k + 1)},
                      {"X", x + k},
                      {"Y", y + k}});
        return r;
    };
    auto t = [](const char* s) { return QString::fromUtf8(s); };
    if (f("PLAN.Db"))
        return {{{"Code", i},
                 {"AliasPlan", i},
                 {"NamePlan", t("Будинок")},
                 {"Type6Zem", 401},
                 {"CentralPointY", 1234}}};
    if (f("SUBPLAN.Db"))
        return points("AliasSubPlan", 4);
    if (f("Buildings.Db"))
        return {{{"Code", i}, {"ID_Plan", i}, {"Type", 1}, {"Wear", 10}}};
    if (f("Floors.Db"))
        return {{{"Code", i}, {"ID_Plan", i}, {"Floor", 1}, {"Area", 50}}};
    if (f("AGRO.Db"))
        return {{{"Code", i}, {"AliasAgro", i}, {"NameAgro", t("ІІ")}, {"UseAgro", 1}}};
    if (f("SUBAGRO.Db"))
        return points("AliasSubAgro", 4);
    if (f("Road.DB"))
        return {{{"Code", i}, {"AliasCode", i}, {"X1", x}, {"Y1", y}}};
    // Two rows for each parcel, so the codes are 2i and 2i + 1: parcel 3 takes 6 and 7, parcel 4
    // takes 8 and 9.
    if (f("Note.Db"))
        return {{{"Code", 2 * i}, {"SubVlm", i}, {"Type", 1}, {"X", x + 1}, {"Y", y + 1}, {"PntTypes", 1}},
                {{"Code", 2 * i + 1}, {"SubVlm", i}, {"Type", 2}, {"Note", t("Напис")}, {"X", x}, {"Y", y}}};
    if (f("SERVITUT.DB"))
        return {{{"Code", i},
                 {"AliasCode", i},
                 {"ID_TypeServitut", 1},
                 {"DocDate", "2004-01-01"},
                 {"DocNumber", QStringLiteral("S%1").arg(i)}}};
    if (f("PntOther.Db"))
        return points("AliasOther", 3);
    if (f("ORENDA.DB"))
        return {{{"Code", i},
                 {"AliasCode", i},
                 {"FirstDate", "2005-01-01"},
                 {"Family", t("Орендар %1").arg(i)},
                 {"Tax", 10}}};
    if (f("MORTGAGE.DB"))
        return {{{"Code", i},
                 {"AliasCode", i},
                 {"FirstDate", "2006-01-01"},
                 {"NumberDocument", QString::number(i)},
                 {"Sum", 5}}};
    if (f("Registr.Db"))
        return {{{"Code", i},
                 {"Code_Vlm", i},
                 {"SerRegCard", t("АА")},
                 {"NumRegCard", QString::number(i)},
                 {"ID_TypeRight", 200},
                 {"ID_Doing", 1}}};
    // The decision number repeats every 1000 parcels under the same date: a1 belongs to parcels 1,
    // 1001, 2001 and so on, twice in the 2,000-parcel source and 20 times in the 20,000-parcel
    // one.
    if (f("Allocation.Db"))
        return {{{"Code", i},
                 {"Code_Vlm", i},
                 {"Decision_Date", "2003-03-03"},
                 {"Decision_Num", QStringLiteral("a%1").arg(i % 1000)},
                 {"R_Name", 1},
                 {"Decision_City", 1}}};
    if (f("Certific.Db"))
        return {{{"Code", i}, {"AliasCode", i}, {"Serial", t("ЯЯ")}, {"Number", QString::number(i)}}};
    if (f("Privilege.Db"))
        return {{{"Code", i},
                 {"Code_Vlm", i},
                 {"Reg_Date", "2007-01-01"},
                 {"Reg_Number", QStringLiteral("P%1").arg(i)}}};
    if (f("Cut.DB"))
        return {{{"Code", i},
                 {"Alias", i},
                 {"Date", "2008-01-01"},
                 {"Number", QStringLiteral("D%1").arg(i)},
                 {"DateCreate", "2008-01-02"}}};
    // The tables below are directories, filled for the first parcel alone. A table with rows for
    // each parcel must be handled above this line, or it would get just one set. Rows above refer
    // to these by code 1, as the notes do to PntTypes.
    if (i != 1)
        return {};
    if (f("PntTypes.Db"))
        return {{{"Code", 1}, {"PntTypes", 1}, {"Name", t("Стовп")}, {"TextSymbol", "o"}, {"Buffer", 0.5}}};
    if (f("city.DB"))
        return {{{"Code", 1},
                 {"AccepDecision", t("Бузької сільської")},
                 {"Region", t("Вознесенський район")},
                 {"Area", t("Миколаївська область")},
                 {"Boss", t("Голова")},
                 {"WithGrounds", t("Вознесенського районного")},
                 {"Uprav", t("відділу")},
                 {"LandBoss", t("Начальник")}}};
    if (f("Ministry.DB"))
        return {{{"Code", 1}, {"Name", t("Бузька сільська рада")}}};
    if (f("Naz.DB"))
        return {{{"Code", 1}, {"Name", t("Виконавець")}, {"ID_Firms", 1}}};
    if (f("FIRMS.Db"))
        return {{{"ID_Firm", 1}, {"Name_who", t("ПП Виконавець")}}};
    return {};
}

// Goes table by table, generating the rows of all parcels for each, then hands schema and rows to
// the tool as one JSON document. Rows depend only on the parcel number, so a given count gives the
// same data on each run.
void writeFolder(const QString& folder, int count) {
    QJsonObject s = schema();
    QJsonArray tables = s[QStringLiteral("tables")].toArray();
    for (qsizetype t = 0; t < tables.size(); ++t) {
        QJsonObject table = tables[t].toObject();
        const QString file = table[QStringLiteral("file")].toString();
        const QJsonArray fields = table[QStringLiteral("fields")].toArray();
        QJsonArray rows;
        for (int i = 1; i <= count; ++i) {
            // Lays the parcels on a grid 100 columns wide with a step of 50; the integer division
            // moves y up one row per 100 parcels. Parcel 250 starts at x = 7500, y = 3100. The
            // squares are 40 wide, so a gap of 10 keeps neighbours from touching.
            const double x = 5000 + (i % 100) * 50, y = 3000 + (i / 100) * 50;
            if (file == QLatin1String("SubVlm.DB")) {
                // The last two parts of the code split i at 10,000 to keep it unique and of fixed
                // width: parcel 12345 gets 001:2345, parcel 20000 gets 002:0000.
                rows.append(row(fields, {{"Code", i},
                                         {"Doing", "1"},
                                         {"OK", QString::fromUtf8("ю")},
                                         {"IdentificationCode", QStringLiteral("4810136900:01:%1:%2")
                                                                    .arg(i / 10000, 3, 10, QLatin1Char('0'))
                                                                    .arg(i % 10000, 4, 10, QLatin1Char('0'))},
                                         {"House", QString::fromUtf8("вул. Шкільна, %1").arg(i)},
                                         {"Ixp1", 2000},
                                         {"XMin", x},
                                         {"YMin", y},
                                         {"XMax", x + 40},
                                         {"YMax", y + 40}}));
            } else if (file == QLatin1String("Poligon.db")) {
                // The square's corners in order, the first repeated to close the contour. The
                // fifth point has its own place in the sequence (PutNumber 5.00) but the Number of
                // the first, 1.00.
                const double xs[] = {0, 40, 40, 0, 0}, ys[] = {0, 0, 40, 40, 0};
                const int numbers[] = {1, 2, 3, 4, 1};
                for (int k = 0; k < 5; ++k) {
                    QJsonObject p{{"Code", i * 10 + k},
                                  {"SubVlm", i},
                                  {"PutNumber", QStringLiteral("%1.00").arg(k + 1)},
                                  {"Number", QStringLiteral("%1.00").arg(numbers[k])},
                                  {"X", x + xs[k]},
                                  {"Y", y + ys[k]}};
                    // The second corner alone carries the descriptions, one in Litera and Vector,
                    // the other in SubLitera and SubVector; on the other points these fields are
                    // null.
                    if (k == 1) {
                        p["Litera"] = QString::fromUtf8("А");
                        p["Vector"] = 2;
                        p["SubLitera"] = QString::fromUtf8("Б");
                        p["SubVector"] = 1;
                    }
                    rows.append(row(fields, p));
                }
            } else if (file == QLatin1String("Vlm.DB")) {
                // One holder for each parcel, tied to it by Poligon. Name, tax code and
                // identification code differ from holder to holder, and importRun counts on that
                // when it expects as many holders created as parcels.
                rows.append(row(fields, {{"Code", i},
                                         {"Poligon", i},
                                         {"TaxCode", QStringLiteral("%1").arg(1000000000 + i)},
                                         {"Family", QString::fromUtf8("Власник %1").arg(i)},
                                         {"Name", QString::fromUtf8("Іван")},
                                         {"Act_Number", QString::number(i)},
                                         {"R_Date", "2002-03-04"},
                                         {"R_Number", QStringLiteral("T%1").arg(i)},
                                         {"Adr_Sity", 1},
                                         {"R_Name", 1},
                                         {"Act_Date", "2002-02-02"},
                                         {"Act_NumberR", QString::number(i % 1000)},
                                         {"IdentificationsCode", QString::number(100000 + i)}}));
            } else {
                for (const QJsonObject& r : otherRows(file, i, x, y))
                    rows.append(row(fields, r));
            }
        }
        // The JSON objects and arrays taken out above are copies, so the rows have to be put back
        // into the table, the table into the array and the array into the schema before it is
        // written.
        table[QStringLiteral("rows")] = rows;
        tables[t] = table;
    }
    s[QStringLiteral("tables")] = tables;
    runTool({QStringLiteral("write"), folder}, QJsonDocument(s).toJson(QJsonDocument::Compact));
}

// The source folder of `count` marked parcels, written unless an earlier run
// left it complete.
QString sourceFolder(const QString& base, int count) {
    // The count is part of the name, so sources of different sizes can share one base folder.
    const QString source = QDir(base).filePath(QStringLiteral("vlm5-%1").arg(count));
    // The marker is created last, after the tool has succeeded. A folder left by an interrupted
    // run lacks it and is wiped and written again. The marker knows nothing of the row generator
    // or the schema: after changing either, delete a kept folder to have it rebuilt.
    const QString done = QDir(source).filePath(QStringLiteral("written"));
    if (!QFile::exists(done)) {
        QDir(source).removeRecursively();
        QDir().mkpath(source);
        writeFolder(source, count);
        QFile stamp(done);
        stamp.open(QIODevice::WriteOnly);
    }
    return source;
}

// Nanoseconds per parcel of importing the source folder's `count` marked
// parcels into a fresh register.
double importRun(const QString& base, const QString& source, int count, bool syncOff) {
    // The run without sync has a folder of its own. Whatever an earlier run left is removed, since
    // importing into a register that already holds the parcels would measure something else.
    const QString folder = QDir(base).filePath(
        QStringLiteral("register-%1%2").arg(count).arg(QLatin1String(syncOff ? "-nosync" : "")));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // These settings hold for the whole process and still point at the previous run's register, so
    // all of them move to the new folder before the modules are created.
    Registry::setFilePath(QDir(folder).filePath(QStringLiteral("registry.ini")));
    AppPaths::setWorkFolder(folder);
    QDir::setCurrent(folder);
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("LastUser"),
                         QStringLiteral("sa"));
    // Each global pointer is set before its module's Create, and DM2 is ready before DM1 is built;
    // keep this order for code that reaches the modules through the globals.
    auto dm2 = std::make_unique<TDM2>();
    DM2 = dm2.get();
    dm2->Create();
    auto dm1 = std::make_unique<TDM1>();
    DM1 = dm1.get();
    dm1->Create();
    // SQLite keeps the synchronous setting per connection, so it is changed through the register's
    // own connection. It is then read back, so the printed figure is the one in force: 0 is OFF, 1
    // NORMAL, 2 FULL, and -1 means that no value came back.
    QSqlQuery pragma(dm2->Connection().database());
    if (syncOff)
        pragma.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    pragma.exec(QStringLiteral("PRAGMA synchronous"));
    const int sync = pragma.next() ? pragma.value(0).toInt() : -1;
    GreedGauges gauges;
    QElapsedTimer t;
    t.start();
    const PrevVersion::Result r = PrevVersion::ImportFolder(*dm1, *dm2, source, gauges);
    const double ns = double(t.nsecsElapsed());
    // An import that stopped early or skipped parcels or holders would look cheap per parcel, so
    // it ends the bench instead of giving a figure.
    if (!r.Finished || r.Count.ParcelsCreated != count || r.Count.HoldersCreated != count) {
        std::fprintf(stderr, "import of %d: %s\n", count, qPrintable(r.Error));
        std::exit(2);
    }
    std::printf("import of %5d parcels (synchronous %d): %8.1f us per parcel\n", count, sync,
                ns / count / 1e3);
    std::fflush(stdout);
    // The modules go in reverse order of creation. The globals are cleared only afterwards, so
    // they are still set while the destructors run and do not dangle until the next run.
    dm1.reset();
    dm2.reset();
    DM1 = nullptr;
    DM2 = nullptr;
    return ns / count;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Answers answers;
    Prompt::install(&answers);
    QTemporaryDir tmp;
    // With a folder given, sources and registers stay there after the run; otherwise everything
    // goes into tmp, which is deleted when main returns.
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(base);
    const int smallCount = argc > 2 ? std::atoi(argv[2]) : 2000,
              largeCount = argc > 3 ? std::atoi(argv[3]) : 20000;
    // Both sources are complete before the first import, so writing one does not disturb a
    // measurement.
    const QString small = sourceFolder(base, smallCount), large = sourceFolder(base, largeCount);
    const double smallNs = importRun(base, small, smallCount, false),
                 largeNs = importRun(base, large, largeCount, false);
    // Both figures are per parcel, so an import of linear cost gives about 1, while a quadratic
    // one would give about 10 at 20,000 against 2,000.
    const double ratio = largeNs / smallNs;
    std::printf("per-parcel ratio %d/%d: %.2f (target <= 1.5)\n", largeCount, smallCount, ratio);
    // Repeats the small import without sync; the difference from the first is taken as the cost of
    // syncing. It is printed for information and has no part in the exit code.
    const double unsynced = importRun(base, small, smallCount, true);
    std::printf("sync of a parcel's commit: %.1f us of %.1f us\n", (smallNs - unsynced) / 1e3, smallNs / 1e3);

    // A table of a million rows: a key, a text, a number and a date.
    const QString tables = QDir(base).filePath(QStringLiteral("tables"));
    QDir().mkpath(tables);
    const QString big = QDir(tables).filePath(QStringLiteral("BIG.DB"));
    // Built once and reused if the file exists. Its three sample rows include nulls, a negative
    // number and Cyrillic text in code page 1251, so the reader has to decode more than plain
    // values.
    if (!QFile::exists(big))
        runTool({QStringLiteral("write"), tables},
                R"({"tables": [{"file": "BIG.DB", "codepage": 1251, "repeat": 1000000,
                "fields": [{"name": "Code", "type": "I"}, {"name": "Name", "type": "A", "len": 30},
                           {"name": "S", "type": "N"}, {"name": "Day", "type": "D"}],
                "rows": [[1, "Вулиця Шкільна", 12.5, "2001-02-03"], [2, "Провулок", null, null],
                         [3, "Майдан Незалежності", -0.25, "1999-12-31"]]}]})");
    // The starting values are larger than any real time, so the first round replaces them. The two
    // readers take turns for three rounds and the best of each counts, which evens out file
    // caching and passing load.
    double ours = 1e300, theirs = 1e300;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        const ParadoxTable table = ParadoxTable::Read(big);
        ours = std::min(ours, double(t.elapsed()));
        // A short read would make the reader look fast, so a wrong record count ends the bench
        // with code 2.
        if (table.Records.size() != 1000000)
            std::exit(2);
        // The time compared is the one the tool prints as the second word of its output, in
        // milliseconds like ours, not one taken around the process. If that word is absent it
        // counts as 0, and the target is then missed.
        const QList<QByteArray> scan =
            runTool({QStringLiteral("scan"), big}, QByteArray()).trimmed().split(' ');
        theirs = std::min(theirs, scan.value(1).toDouble());
    }
    std::printf("reading 1000000 rows: ours %.0f ms, pxlib %.0f ms, ratio %.2f (target <= 2)\n", ours, theirs,
                ours / theirs);
    // Exit code 0 needs both targets met and 1 means that one was missed; 2, used above, means
    // that the run itself failed.
    return ratio <= 1.5 && ours <= 2 * theirs ? 0 : 1;
}
