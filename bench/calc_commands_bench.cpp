// Commands of the calculation window over generated data on SQLite, each
// in a fresh register:
// - "теодолитного хода из участка" with 100 and with 1,000 marked vertices:
//   the larger at most 12 times the smaller; one recomputation and a
//   constant number of statements per vertex;
// - "Сохранить высоты в косметический слой" over 500 and 5,000 pickets:
//   the larger at most 12 times the smaller;
// - the picket statement to PDF, 500 and 5,000 pickets: the larger at most
//   12 times the smaller.
// Exits with 1 when a target is missed, 2 when something fails.
#include "bench/BenchCommit.h"
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "data/Data1.h"
#include "data/Data3.h"
#include "geodesy/calculation/CalcGeodeticReports.h"
#include "geodesy/scheme/TraverseSchemeData.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/report/ReportExport.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"
#include "shell/ReportRunner.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <random>

namespace {
using namespace Bench;

// Times three commands of the calculation window at two sizes a factor of ten apart and checks
// that the time grows by no more than a factor of twelve. Each measurement builds its own
// register, which fills a database through a short-lived connection and then opens the
// application's modules on it. That fixture sets the global DM3 and clears it again when
// destroyed, so two of them must not be alive at once. The measuring functions return plain
// figures, and their fixture is gone before the next measurement starts. A prompt that answers
// MbOk keeps messages from waiting for a user.
struct Quiet : PromptService {
    MsgButton message(MsgType, const QString&, MsgButtons) override { return MbOk; }
};

// Holds the wall time in milliseconds and a count. The count is SQL statements for the two
// database commands, but pages for the picket statement.
struct Figures {
    double ms = 0;
    quint64 statements = 0;
};

// A register with one parcel and one project: a traverse of two stations
// from a fixed point and `pickets` pickets with coordinates and heights.
struct Register {
    // Declared first and therefore destroyed last, so the folder outlives the modules working in
    // it.
    QTemporaryDir dir;
    std::unique_ptr<Modules> modules;
    std::unique_ptr<TDM3> dm3;
    std::unique_ptr<CalcGeodeticData> calc;

    // Fills the tables first and opens the modules afterwards, so the data modules start on
    // complete data. It throws VlmError when the new register cannot be made.
    explicit Register(int pickets) {
        const QString folder = dir.path();
        if (!startNewRegister(folder))
            throw VlmError(QStringLiteral("no register"));
        {
            // The filling connection lives in this block alone and is gone before Modules is
            // created on the same folder.
            DbConnection c;
            c.open(ConnectionTarget::fromServer(QString(), folder), QStringLiteral("sa"), QString());
            QSqlDatabase db = c.database();
            db.transaction();
            QSqlQuery q(db);
            exec(q, QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, ID_State, ID_Type) "
                                   "VALUES (1, '0000000001', 'вул. Тиха', 0, 0)"));
            exec(q, QStringLiteral("INSERT INTO Geodetic (Name, HV, Round, Degree, SError, MError, Lens) "
                                   "VALUES ('Bench', 1, 3, 1, 5, 5000, 3)"));
            // The literal 1 is the key of the project inserted just above. This relies on the
            // register being new, where the first row of a table gets key 1; the inserts below
            // rely on it too.
            exec(q, QStringLiteral("INSERT INTO Geostation (ID_Geodetic, SortNumber, NPoint, X, Y) "
                                   "VALUES (1, 1, 'F', 10000, 10000)"));
            exec(q, QStringLiteral("INSERT INTO Geoproject (ID_Geodetic, Move, SortNumber, NPoint, L, Dcut) "
                                   "VALUES (1, 1, 1, 'F', 50, 90)"));
            exec(q, QStringLiteral("INSERT INTO Geoproject (ID_Geodetic, Move, SortNumber, NPoint) "
                                   "VALUES (1, 1, 2, 'T1')"));
            QSqlQuery pk(db);
            pk.prepare(
                QStringLiteral("INSERT INTO Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, X, Y, Z) "
                               "VALUES (1, ?, ?, ?, ?, ?, ?)"));
            // The fixed seed repeats the same pickets in each run, so timings compare like with
            // like. Coordinates fall between 10000 and 15000, heights between 100 and 200.
            std::mt19937 gen(53);
            std::uniform_real_distribution<double> place(0, 5000), height(100, 200);
            QSqlQuery groups(db);
            groups.prepare(
                QStringLiteral("INSERT INTO Geomove (ID_Geodetic, Type, Number) VALUES (1, 1, ?)"));
            // Rounds up to whole groups of 50: 500 pickets need 10 groups, 51 would need 2, and 0
            // need none.
            for (int group = 1; group <= (pickets + 49) / 50; ++group)
                insert(groups, {group});
            // The group number must match the groups created above: picket 49 is the last in group
            // 1 and picket 50 the first in group 2. The sort number keeps counting across groups.
            for (int k = 0; k < pickets; ++k)
                insert(pk, {1 + k / 50, k + 1, QStringLiteral("K%1").arg(k), 10000 + place(gen),
                            10000 + place(gen), height(gen)});
            Bench::commitOrExit(db);
        }
        modules = std::make_unique<Modules>(folder);
        dm3 = std::make_unique<TDM3>();
        // The global is pointed at this instance before Create runs, and the destructor clears it.
        DM3 = dm3.get();
        dm3->Create();
        calc = std::make_unique<CalcGeodeticData>(*dm3);
        calc->Install();
        DM1->CanEditPoints = true;
        if (!DM1->QbObject->isActive())
            DM1->QbObject->open();
        DM1->QbObject->refresh();
    }
    // Takes things down in the reverse order of their creation. The calculation refers to the data
    // module, so it goes first, and DM3 is cleared once its object is gone so that no dangling
    // pointer remains for the next fixture.
    ~Register() {
        calc.reset();
        dm3.reset();
        DM3 = nullptr;
        modules.reset();
    }
    QSqlDatabase db() const { return DbConnection::main()->database(); }
};

// Hands the import a prepared list of vertices, so the figures cover writing and recomputing the
// traverse and not the choice of points.
Figures stationsFromParcel(int vertices) {
    Register r(0);
    QVector<VlmTypes::TArrPoint> points;
    for (int i = 0; i < vertices; ++i) {
        VlmTypes::TArrPoint p;
        p.Name = QStringLiteral("V%1").arg(i);
        // Varies angles and lengths a little from vertex to vertex: for i = 13 the angle is 180.06
        // and the length 22.
        p.CutIn = 180 + (i % 7) * 0.01;
        p.LenLine = 20 + i % 11;
        points.push_back(p);
    }
    // The import starts with the cursor on the last row of the station table, so this call belongs
    // before it.
    r.dm3->TGeoProj->last();
    Figures f;
    // Counting starts once the fixture is ready, which leaves its own inserts and opening queries
    // out of the figure.
    SqlStatementCounter::start(r.db());
    QElapsedTimer t;
    t.start();
    r.calc->ImportTraverseFromParcel([&] { return std::optional(points); });
    f.ms = t.nsecsElapsed() / 1e6;
    f.statements = SqlStatementCounter::count(r.db());
    SqlStatementCounter::stop(r.db());
    return f;
}

Figures heightsOfPickets(int pickets) {
    Register r(pickets);
    Figures f;
    SqlStatementCounter::start(r.db());
    QElapsedTimer t;
    t.start();
    // The callback answers 1 for whatever it is passed, so no choice has to be made on screen.
    r.calc->SaveToParcel(QStringLiteral("N48"), [](const QString&) { return 1; });
    f.ms = t.nsecsElapsed() / 1e6;
    f.statements = SqlStatementCounter::count(r.db());
    SqlStatementCounter::stop(r.db());
    return f;
}

Figures picketStatement(int pickets) {
    Register r(pickets);
    TraverseSchemeData scheme(*r.dm3, *r.calc);
    QTemporaryDir out;
    Figures f;
    int pages = 0;
    // Replaces the showing of a report with preparing it and writing it to PDF, so both fall
    // within the timed call. An engine that cannot prepare raises VlmError.
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        if (!engine.prepare())
            throw VlmError(QStringLiteral("the statement was not prepared"));
        pages = int(engine.prepared()->pages.size());
        ReportExport::toPdf(*engine.prepared(), out.filePath(QStringLiteral("pickets.pdf")));
    });
    QElapsedTimer t;
    t.start();
    GeodeticReports::RunFixed(QStringLiteral("N46"), scheme);
    f.ms = t.nsecsElapsed() / 1e6;
    // Carries the page count in the statement field. It stays 0 if the hook was not called, and
    // run relies on this for its check.
    f.statements = quint64(pages);
    // The hook captures local variables by reference and must be removed before they go out of
    // scope.
    ReportRunner().SetShowReport(nullptr);
    return f;
}

int run() {
    Quiet quiet;
    Prompt::install(&quiet);
    const Figures s100 = stationsFromParcel(100), s1000 = stationsFromParcel(1000);
    const double stationRatio = s1000.ms / s100.ms;
    // Statements per vertex: the difference over the 900 extra vertices.
    const double perVertex = double(s1000.statements - s100.statements) / 900.0;
    // Ten times the vertices may take twelve times as long, which leaves a fifth for noise and
    // slight growth. The statement limit also catches extra queries that a fast machine would
    // hide.
    const bool stationsOk = stationRatio <= 12 && perVertex <= 3;
    std::printf("stations from a parcel: 100 vertices %.1f ms (%llu statements), 1000 vertices %.1f ms "
                "(%llu statements), x%.1f (target <= 12), %.2f statements per vertex%s\n",
                s100.ms, (unsigned long long)s100.statements, s1000.ms, (unsigned long long)s1000.statements,
                stationRatio, perVertex, stationsOk ? "" : "  MISSED");
    const Figures h500 = heightsOfPickets(500), h5000 = heightsOfPickets(5000);
    const double heightRatio = h5000.ms / h500.ms;
    const bool heightsOk = heightRatio <= 12;
    std::printf("heights into a parcel: 500 pickets %.1f ms (%llu statements), 5000 pickets %.1f ms "
                "(%llu statements), x%.1f (target <= 12)%s\n",
                h500.ms, (unsigned long long)h500.statements, h5000.ms, (unsigned long long)h5000.statements,
                heightRatio, heightsOk ? "" : "  MISSED");
    const Figures p500 = picketStatement(500), p5000 = picketStatement(5000);
    const double pdfRatio = p5000.ms / p500.ms;
    // The page check keeps a report that produced nothing from passing on its short time.
    const bool pdfOk = pdfRatio <= 12 && p500.statements > 0;
    std::printf(
        "picket statement to PDF: 500 pickets %.1f ms (%llu pages), 5000 pickets %.1f ms (%llu pages), "
        "x%.1f (target <= 12)%s\n",
        p500.ms, (unsigned long long)p500.statements, p5000.ms, (unsigned long long)p5000.statements,
        pdfRatio, pdfOk ? "" : "  MISSED");
    Prompt::install(nullptr);
    // All three targets have been measured and printed by now, so one miss does not hide the
    // results of the others.
    return stationsOk && heightsOk && pdfOk ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return Bench::runInProcess(argc, argv, run);
}
