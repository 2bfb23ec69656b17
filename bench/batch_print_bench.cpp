// Printing one template for 100 marked parcels of a 1,000-parcel and of a
// 300,000-parcel register on SQLite (one holder and one contour of five
// vertices each; the marked parcels spread over the list), to a PDF file.
// Each size runs in a fresh process; the visits to the marked parcels are
// timed again on their own, with their statements counted.
//
// Target: the batch in the large register takes at most 1.5 times its time
// in the small one: unmarked parcels are neither visited nor read.
//
//   batch_print_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/report/ReportPrepared.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"
#include "register/main/RegisterMain.h"
#include "register/printing/RegisterPrinting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {
using namespace Bench;

// Measures whether the cost of printing a fixed number of marked parcels grows with the size of
// the register around them. The main process starts its own executable again to fill a register
// and then to measure it, so each measurement begins with fresh memory and caches. The filling
// side and the measuring side meet in the register folder, where the report template has a path
// both must agree on. The measured figures come back as one printed line, from which the parent
// takes the batch time and compares the two sizes.
constexpr int kMarked = 100;

// Answers MbOk whichever buttons are offered, so a message during the batch does not wait for a
// user.
struct Yes : PromptService {
    MsgButton message(MsgType, const QString&, MsgButtons) override { return MbOk; }
};

// The title band reads the current parcel and the master band repeats over its holders, so the
// report depends on both datasets standing at the parcel being printed. With one holder per parcel
// the master band yields one row.
const char* kTemplate = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<report name="Ділянка" fontName="DejaVu Sans" fontSize="10">
  <page size="A4">
    <band type="reportTitle" name="Title" height="12">
      <memo name="Ikn" x="0" y="0" width="180" height="6">Кадастровий номер [dm1.QbObject."IKN"]</memo>
      <memo name="Address" x="0" y="6" width="180" height="6">[dm1.QbObject."Address"], [dm1.QbObject."Area"] кв.м</memo>
    </band>
    <band type="masterData" name="Holders" dataset="dm1.TbUser" height="6">
      <memo name="Holder" x="0" y="0" width="180" height="6">Власник [dm1.TbUser."ID_People"] з [dm1.TbUser."DateFirst"]</memo>
    </band>
  </page>
</report>)XML";

// Fills the register inside one transaction, then writes the template beside it. It returns 1 at
// the first step that fails and 0 when both are in place.
int generate(const QString& folder, int parcels) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    db.transaction();
    QSqlQuery obj(db), people(db), user(db), poly(db), point(db);
    obj.prepare(QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, Area, ID_State, ID_Type, Ok) "
                               "VALUES (?, ?, ?, ?, 0, 0, ?)"));
    people.prepare(QStringLiteral("INSERT INTO People (ID_People, Family, Taxcode) VALUES (?, ?, ?)"));
    user.prepare(QStringLiteral("INSERT INTO UserRec (ID_Object, ID_Type, DateFirst, ID_People) "
                                "VALUES (?, 0, '2001-02-03 00:00:00', ?)"));
    poly.prepare(
        QStringLiteral("INSERT INTO Polygon (ID_Polygon, ID_Object, ID_Layer, Number) VALUES (?, ?, 1, 1)"));
    point.prepare(
        QStringLiteral("INSERT INTO Point (ID_Polygon, SortNumber, Number, X, Y) VALUES (?, ?, ?, ?, ?)"));
    // Spreads the marks evenly: 1,000 parcels give a step of 10 and marks at 10, 20 and so on to
    // 1,000, while 300,000 give a step of 3,000. The count must be at least kMarked, or the step
    // is 0 and the remainder below is undefined. It must also be a multiple of kMarked for exactly
    // 100 marks.
    const int step = parcels / kMarked;
    for (int i = 1; i <= parcels; ++i) {
        // An unmarked parcel gets a null string variant, which is stored as NULL and not as an
        // empty text.
        const QVariant ok =
            i % step == 0 ? QVariant(QStringLiteral("ю")) : QVariant(QMetaType(QMetaType::QString));
        // The same number i serves as the key of the parcel, the person and the contour, which
        // lets the linking rows be written without reading keys back. The chain stops at the first
        // insert that fails.
        const bool done =
            insert(obj, {i, iknOf(i), QStringLiteral("с. Іванівка, вул. Садова, %1").arg(i), 2500.0, ok}) &&
            insert(people, {i, QStringLiteral("Власник %1").arg(i), QString::number(1000000 + i)}) &&
            insert(user, {i, i}) && insert(poly, {i, i});
        if (!done)
            return 1;
        // SortNumber runs from 1 to 5 while Number runs 1, 2, 3, 4, 1: the fifth row repeats the
        // first vertex's number to close the contour.
        for (int k = 0; k < 5; ++k)
            if (!insert(point, {i, double(k + 1), double(k < 4 ? k + 1 : 1), 100.0 * k, 50.0 * k}))
                return 1;
    }
    if (!finishFill(db))
        return 1;
    // Opening a file for writing does not create its folder, so the folder has to exist first.
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("Reports")));
    QFile f(QDir(folder).filePath(QStringLiteral("Reports/Ділянка.frf")));
    if (!f.open(QIODevice::WriteOnly) || f.write(kTemplate) < 0)
        return 1;
    return 0;
}

// The batch's printer: a PDF file, one job.
class PdfBatch : public RegisterPrinting::BatchOutput {
public:
    explicit PdfBatch(const QString& file) : m_writer(file), m_output(m_writer) {}
    bool ChoosePrinter() override { return true; }
    void Print(const PreparedReport& report) override { m_output.Print(report); }
    void ProgressBegin(int) override {}
    void ProgressStep() override {}
    // Finishes the output once for the whole batch, not after each report, which keeps all parcels
    // in one PDF.
    void ProgressEnd() override { m_output.Finish(); }
    int Pages() const { return m_output.Pages(); }

private:
    // Must stay declared before m_output: members are built in declaration order, and m_output is
    // constructed from the writer.
    QPdfWriter m_writer;
    RegisterPrinting::PagedOutput m_output;
};

// Runs the batch three times, then times the key query and the visits separately. It returns 0
// when the last round printed kMarked parcels and 3 otherwise.
int run(const QString& folder) {
    Modules modules(folder);
    Yes yes;
    Prompt::install(&yes);
    TMainData main;
    main.Create();
    const QString file = QDir(folder).filePath(QStringLiteral("Reports/Ділянка.frf"));
    const QString pdf = QDir(folder).filePath(QStringLiteral("batch.pdf"));
    double best = 0;
    int printed = 0, pages = 0;
    for (int round = 0; round < 3; ++round) {
        // A new output for each round writes to the same path, and it is built before the timer
        // starts.
        PdfBatch batch(pdf);
        QElapsedTimer t;
        t.start();
        printed = RegisterPrinting::PrintMarked(file, batch);
        const double ms = t.nsecsElapsed() / 1e6;
        pages = batch.Pages();
        // The first round sets the value outright, because a minimum against the initial 0 would
        // stay 0. Taking the best of three damps the cost of the first run and noise from the
        // machine.
        best = round == 0 ? ms : std::min(best, ms);
    }
    QElapsedTimer t;
    t.start();
    const QList<int> keys = RegisterPrinting::MarkedShownKeys(*DM1->QbObject);
    const double keysMs = t.nsecsElapsed() / 1e6;
    // The visits alone, as the batch makes them: the list's grids not following.
    const QSqlDatabase db = DbConnection::current().database();
    // Counting begins after the marked keys were fetched, so that query does not enter the
    // statements per visit.
    SqlStatementCounter::start(db);
    t.restart();
    DM1->QbObject->disableControls();
    for (const int k : keys)
        DM1->QbObject->locate(QStringLiteral("ID_Object"), k);
    DM1->QbObject->enableControls();
    const double visitMs = t.nsecsElapsed() / 1e6;
    // An empty list would divide by zero, hence the guard. As an example, 250 statements over 100
    // keys print as 2.5.
    const double perVisit = keys.isEmpty() ? 0 : double(SqlStatementCounter::count(db)) / keys.size();
    SqlStatementCounter::stop(db);
    // The parent looks up the figure by the name "batch", so that label has to match the one used
    // in main.
    std::printf("printed=%d pages=%d batch=%.1f keys=%.1f visits=%.1f statements/visit=%.1f\n", printed,
                pages, best, keysMs, visitMs, perVisit);
    // The installed service is a local object, so it is taken out before it goes out of scope.
    Prompt::install(nullptr);
    return printed == kMarked ? 0 : 3;
}

} // namespace

// Exits with 0 when the ratio is within the target, 1 when it is above, and 2 when a register
// could not be generated.
int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A process started as a child does its one task and leaves here, before the parent's loop
    // could start further children.
    if (const std::optional<int> child = childMode(args, run, generate))
        return *child;
    QTemporaryDir tmp;
    const QString root = args.size() >= 2 ? args[1] : tmp.path();
    const QString self = QCoreApplication::applicationFilePath();
    double times[2] = {};
    for (const int i : {0, 1}) {
        const int n = i == 0 ? 1000 : 300000;
        const QString folder = QDir(root).filePath(QStringLiteral("batch%1").arg(n));
        if (!generateOnce(self, folder, n))
            return 2;
        const QString line = runChild(self, {QStringLiteral("--run"), folder}, {"batch"});
        std::printf("%6d parcels: %s (ms)\n", n, qPrintable(line));
        times[i] = figure(line, "batch");
    }
    // Divides the large register's time by the small one's: 200 ms and 260 ms give 1.30 and pass,
    // 200 ms and 320 ms give 1.60 and fail.
    const double ratio = times[1] / times[0];
    std::printf("ratio %.2f %s\n", ratio, ratio <= 1.5 ? "ok" : "TOO SLOW");
    return ratio <= 1.5 ? 0 : 1;
}
