// The work orders and real-estate registers over a small and a large
// register: 1,000 and 300,000 parcels on SQLite, each with a building with
// one holder and a work order. Each size runs in a fresh process: the data
// modules start untimed, then (timed) each window is created and first
// shown, each sort button pressed with the current record in the middle of
// the register, and an order and a building found, from the first record, by
// a cadastral-number prefix, a barcode and a customer or an address prefix.
// One hundred buildings spread over the list are marked (untimed, before
// all else) and printed with "Печать по отмеченным" as one job into a PDF
// file. The windows are closed and all of it runs again, six rounds in all:
// the statements of each step are counted in the first round, whose times
// are judged as the first run of a day; the best of the later rounds counts
// as the warm time (bench/BenchSupport.h, `RoundTimer`); the sizes run twice, in turn, and the better run of
// each counts (`runSizesInTurn`). Last, "Пометить все записи" runs once a run over the whole buildings table
// of a 30,000- and the 300,000-parcel register.
//
// Target: every step on 300,000 parcels takes at most 1.5 times the
// 1,000-parcel run with the same statements, and each window, sort and find
// in its first round at most 3 times (`coldStep`); marking all at 300,000 costs at
// most 12 times marking all at 30,000.
//
//   orders_buildings_bench [folder]   (default: a temporary folder)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "data/Data4.h"
#include "documents/buildings/BuildingCommands.h"
#include "documents/buildings/BuildingLogic.h"
#include "documents/buildings/FBuilding.h"
#include "documents/orders/FOrder.h"
#include "documents/orders/OrderLogic.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "register/printing/RegisterPrinting.h"
#include "shell/ReportRunner.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

using namespace Bench;

QString barcodeOf(int i, const char* kind) {
    return QStringLiteral("51234%1%2").arg(QLatin1String(kind)).arg(i, 9, 10, QLatin1Char('0'));
}

int generate(const QString& folder, int parcels) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    db.transaction();
    QSqlQuery obj(db), building(db), owner(db), order(db);
    obj.prepare(QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, Area, ID_State, ID_Type) "
                               "VALUES (?, ?, ?, 2500, 0, 0)"));
    building.prepare(
        QStringLiteral("INSERT INTO Building (ID_Building, ID_Object, ID_IKN, Address, Name, Area, "
                       "Barcode, ID_State) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"));
    owner.prepare(QStringLiteral("INSERT INTO Owner (ID_Owner, ID_Building, NameUser, Part, ID_TypeOwner, "
                                 "DateFirst) VALUES (?, ?, ?, '1', 1, '2001-02-03 00:00:00')"));
    order.prepare(
        QStringLiteral("INSERT INTO \"Order\" (ID_Order, Number, ID_IKN, Barcode, Customer, DateTake, "
                       "Termin, ID_TypeState, ID_TypeWork, ID_TypePerson) "
                       "VALUES (?, ?, ?, ?, ?, ?, 5, ?, ?, 0)"));
    for (int i = 1; i <= parcels; ++i) {
        const QString ikn = iknOf(i), address = QStringLiteral("вул. Садова, %1").arg(i);
        const int scrambled = int((qint64(i) * 7919) % 1000003);
        if (!insert(obj, {i, ikn, address}) ||
            !insert(building, {i, i, ikn, address, QStringLiteral("Будинок %1").arg(scrambled),
                               double(50 + scrambled % 500), barcodeOf(i, "20")}) ||
            !insert(owner, {i, i, QStringLiteral("Власник %1").arg(scrambled)}) ||
            !insert(order,
                    {i, i, ikn, barcodeOf(i, "03"), QStringLiteral("Замовник %1").arg(scrambled),
                     QStringLiteral("20%1-0%2-01 00:00:00").arg(10 + scrambled % 15).arg(1 + scrambled % 9),
                     1 + scrambled % 5, 1 + scrambled % 7}))
            return 1;
    }
    return finishFill(db) ? 0 : 1;
}

// Answers every question with OK (or Yes).
struct YesPrompt : PromptService {
    MsgButton message(MsgType, const QString&, MsgButtons buttons) override {
        return buttons & MbOk ? MbOk : MbYes;
    }
};

// The marked buildings' reports, one job into a PDF file.
struct ToPdf : RegisterPrinting::BatchOutput {
    QPdfWriter writer;
    RegisterPrinting::PagedOutput paged{writer};
    explicit ToPdf(const QString& file) : writer(file) {}
    bool ChoosePrinter() override { return true; }
    void Print(const PreparedReport& report) override { paged.Print(report); }
    void ProgressBegin(int) override {}
    void ProgressStep() override {}
    void ProgressEnd() override {}
};

int run(const QString& folder) {
    Modules modules(folder);
    TDM4 dm4;
    DM4 = &dm4;
    dm4.Create();
    const QSqlDatabase db = modules.dm2->Connection().database();
    TDM1& dm1 = *modules.dm1;
    YesPrompt yes;
    Prompt::install(&yes);
    RoundTimer r(db);
    QSqlQuery count(db);
    if (!exec(count, QStringLiteral("SELECT MAX(ID_Building) FROM Building")) || !count.next())
        return 1;
    const int middle = count.value(0).toInt() / 2 + 1;
    const QString ikn = iknOf(middle);
    const int scrambled = int((qint64(middle) * 7919) % 1000003);
    // The first part of the middle building's number: shared by a few
    // buildings of a large register, so the find stands on the first of them.
    const QString prefix = ikn.left(ikn.indexOf(QLatin1Char(':')) + 1);
    // One hundred buildings spread over the register, marked untimed (a
    // register kept from an earlier run has every building marked).
    QSqlQuery mark(db);
    if (!exec(mark, QStringLiteral("UPDATE Building SET Ok = NULL WHERE Ok IS NOT NULL")))
        return 1;
    const int every = qMax(1, count.value(0).toInt() / 100);
    if (!exec(mark, QStringLiteral("UPDATE Building SET Ok = '%1' WHERE ID_Building % %2 = 0")
                        .arg(QString::fromUtf8("ю"))
                        .arg(every)))
        return 1;
    const QString report = TReportRunner::TemplateFile(Buildings::RegCardTemplate());
    int printed = 0;
    for (int round = 0; round < RoundTimer::kRounds; ++round) {
        r.beginRound(round);
        std::unique_ptr<TOrder> orders;
        std::unique_ptr<TBuilding> buildings;
        r.step(QStringLiteral("order_window"), [&] {
            orders = std::make_unique<TOrder>();
            orders->show();
            QApplication::processEvents();
        });
        r.step(QStringLiteral("building_window"), [&] {
            buildings = std::make_unique<TBuilding>();
            buildings->show();
            QApplication::processEvents();
        });
        // The sorts keep the current record: it stands in the middle of the
        // register (untimed), far from where any order begins, at every size.
        if (!dm1.QbOrder->locate(QStringLiteral("ID_Order"), middle) ||
            !dm4.QbBuilding->locate(QStringLiteral("ID_Building"), middle))
            return 1;
        for (QToolButton* b : orders->sortButtons)
            r.step(QStringLiteral("order_") + b->objectName(), [&] { b->click(); });
        for (QToolButton* b : buildings->sortButtons)
            r.step(QStringLiteral("building_") + b->objectName(), [&] { b->click(); });
        orders->sortButtons.first()->click();
        buildings->sortButtons.first()->click();
        // Each find starts on the first record (untimed): it always moves, and
        // as far at every size.
        const auto find = [&](const QString& name, Dataset* list, const std::function<void()>& body) {
            list->first();
            r.step(name, body);
        };
        find(QStringLiteral("order_find_prefix"), dm1.QbOrder,
             [&] { Orders::FindNumber(*dm1.QbOrder, prefix); });
        find(QStringLiteral("order_find_barcode"), dm1.QbOrder,
             [&] { Orders::FindNumber(*dm1.QbOrder, barcodeOf(middle, "03")); });
        find(QStringLiteral("order_find_customer"), dm1.QbOrder,
             [&] { Orders::FindCustomer(*dm1.QbOrder, QStringLiteral("Замовник %1").arg(scrambled)); });
        find(QStringLiteral("building_find_prefix"), dm4.QbBuilding,
             [&] { Buildings::FindNumber(*dm4.QbBuilding, prefix); });
        find(QStringLiteral("building_find_barcode"), dm4.QbBuilding,
             [&] { Buildings::FindNumber(*dm4.QbBuilding, barcodeOf(middle, "20")); });
        find(QStringLiteral("building_find_address"), dm4.QbBuilding,
             [&] { Buildings::FindAddress(*dm4.QbBuilding, QStringLiteral("вул. Садова, %1").arg(middle)); });
        r.step(QStringLiteral("building_print_marked"), [&] {
            ToPdf pdf(QDir(folder).filePath(QStringLiteral("marked.pdf")));
            printed = BuildingCommands::PrintMarked(report, pdf);
        });
    }
    std::map<QString, double> f = r.figures();
    f[QStringLiteral("building_print_marked_count")] = printed;
    QElapsedTimer t;
    t.start();
    Buildings::MarkAll(true, QString(), Buildings::PressedAtStart());
    f[QStringLiteral("mark_all_total_ms")] = t.nsecsElapsed() / 1e6;
    Prompt::install(nullptr);
    DM4 = nullptr;
    printFigures(f);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const std::optional<int> child = childMode(args, run, generate))
        return *child;

    QTemporaryDir tmp;
    const QString root = args.size() >= 2 ? args[1] : tmp.path();
    const QString self = QCoreApplication::applicationFilePath();
    const std::map<int, QString> lines =
        runSizesInTurn(self, root, QStringLiteral("orders"), {1000, 30000, 300000},
                       {"order_window_ms", "mark_all_total_ms"}, false, true);
    // Marking all is compared between 30,000 and 300,000 below.
    const bool ok = judge(lines.at(1000), lines.at(300000), [](const QString& name) {
        return name.startsWith(QLatin1String("mark_all")) ? 0.0 : 1.5;
    });
    const double mid = figure(lines.at(30000), "mark_all_total_ms"),
                 big = figure(lines.at(300000), "mark_all_total_ms");
    const double ratio = mid > 0 ? big / mid : 0;
    const bool fine = ratio <= 12.0;
    std::printf("%-40s %9.2f vs %9.2f ms, ratio %.2f (target <= 12): %s\n", "mark all 300000 vs 30000", big,
                mid, ratio, fine ? "ok" : "FAILED");
    return ok && fine ? 0 : 1;
}
