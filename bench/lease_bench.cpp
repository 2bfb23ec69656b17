// The lease and certificate registers over a small and a large register:
// 1,000 and 300,000 parcels on SQLite, each with a lease of one contour and a
// certificate with one holder entry. Each size runs in a fresh process: the
// data modules start untimed, then (timed) each window is created and first
// shown, each sort button pressed, and a cadastral-number prefix, a barcode
// and a certificate number found quickly. The statements of each step are
// counted. Then 100 and 10,000 points are pasted at the end of two new
// contours. The two sizes run twice, in turn, each run on a fresh copy of
// its register, and each figure is the better of its two runs
// (`runSizesInTurn`).
//
// Target: every step on 300,000 parcels takes at most 1.5 times the
// 1,000-parcel run with the same statements; a pasted point of the 10,000
// costs at most 2 times a pasted point of the 100.
//
//   lease_bench [folder]   (default: a temporary folder)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "documents/certificates/CertificatLogic.h"
#include "documents/certificates/FCertificat.h"
#include "documents/leases/FLease.h"
#include "documents/leases/LeaseLogic.h"
#include "documents/leases/LeasePoints.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

using namespace Bench;

QString barcodeOf(int i) {
    return QStringLiteral("3510115%1").arg(i, 9, 10, QLatin1Char('0'));
}

int generate(const QString& folder, int parcels) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    db.transaction();
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("INSERT INTO Area (ID_Area, Name) VALUES (35, 'Область')")) ||
        !exec(q, QStringLiteral("INSERT INTO Region (ID_Area, ID_Region, Name) VALUES (35, 101, 'Район')")) ||
        !exec(q, QStringLiteral("INSERT INTO Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) "
                                "VALUES (1, 35, 101, 10100, 'Рада')")) ||
        !exec(q,
              QStringLiteral("INSERT INTO Ksp (ID_Ksp, ID_Advice, ID_Firm, Name) VALUES (1, 1, 1, 'Нива')")))
        return 1;
    QSqlQuery obj(db), lease(db), poly(db), cert(db), entry(db);
    obj.prepare(QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, Area, ID_State, ID_Type) "
                               "VALUES (?, ?, ?, 2500, 0, 0)"));
    lease.prepare(QStringLiteral("INSERT INTO Lease (ID_Lease, ID_Kuatu, Barcode, Reg_Number, LessorName, "
                                 "LeaserName, DateFirst, ID_LessorType, ID_LeaserType, Visible) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, 1, 1, 1)"));
    poly.prepare(QStringLiteral("INSERT INTO LeasePoly (ID_LeasePoly, ID_Lease, ID_Object, Address, Area) "
                                "VALUES (?, ?, ?, ?, 2500)"));
    cert.prepare(
        QStringLiteral("INSERT INTO Certificat (ID_Certificat, Cert_Num, ID_Ksp, Area) VALUES (?, ?, 1, 2)"));
    entry.prepare(
        QStringLiteral("INSERT INTO CertUser (ID_CertUser, ID_Certificat, ID_Object, ID_People, NameUser, "
                       "ID_Type, DateFirst) VALUES (?, ?, ?, 1, ?, 0, '2001-02-03 00:00:00')"));
    for (int i = 1; i <= parcels; ++i) {
        const QString ikn = iknOf(i), address = QStringLiteral("вул. Садова, %1").arg(i);
        const int scrambled = int((qint64(i) * 7919) % 1000003);
        if (!insert(obj, {i, ikn, address}) ||
            !insert(lease, {i, ikn, barcodeOf(i), QString::number(scrambled),
                            QStringLiteral("Орендодавець %1").arg(scrambled),
                            QStringLiteral("Орендар %1").arg(scrambled % 99991),
                            QStringLiteral("20%1-01-01 00:00:00").arg(10 + scrambled % 15)}) ||
            !insert(poly, {i, i, i, address}) ||
            !insert(cert, {i, QStringLiteral("ЗЕ-%1").arg(scrambled, 7, 10, QLatin1Char('0'))}) ||
            !insert(entry, {i, i, i, QStringLiteral("Власник %1").arg(i)}))
            return 1;
    }
    return finishFill(db) ? 0 : 1;
}

// Answers every question with Yes.
struct YesPrompt : PromptService {
    MsgButton message(MsgType, const QString&, MsgButtons) override { return MbYes; }
};

using Figures = std::map<QString, double>;

int run(const QString& folder) {
    Modules modules(folder);
    const QSqlDatabase db = modules.dm2->Connection().database();
    TDM1& dm1 = *modules.dm1;
    YesPrompt yes;
    Prompt::install(&yes);
    Figures f;
    QElapsedTimer t;
    const auto step = [&](const QString& name, const std::function<void()>& body) {
        SqlStatementCounter::start(db);
        t.start();
        body();
        f[name + QStringLiteral("_ms")] = t.nsecsElapsed() / 1e6;
        f[name + QStringLiteral("_statements")] = double(SqlStatementCounter::count(db));
    };
    std::unique_ptr<TLease> leases;
    std::unique_ptr<TCertificat> certificates;
    step(QStringLiteral("lease_window"), [&] {
        leases = std::make_unique<TLease>();
        leases->show();
        QApplication::processEvents();
    });
    step(QStringLiteral("cert_window"), [&] {
        certificates = std::make_unique<TCertificat>();
        certificates->show();
        QApplication::processEvents();
    });
    for (QToolButton* b : leases->sortButtons)
        step(QStringLiteral("lease_") + b->objectName(), [&] { b->click(); });
    for (QToolButton* b : certificates->sortButtons)
        step(QStringLiteral("cert_") + b->objectName(), [&] { b->click(); });
    QSqlQuery count(db);
    if (!exec(count, QStringLiteral("SELECT MAX(ID_Lease) FROM Lease")) || !count.next())
        return 1;
    const int middle = count.value(0).toInt() / 2 + 1;
    const QString ikn = iknOf(middle);
    const int scrambled = int((qint64(middle) * 7919) % 1000003);
    step(QStringLiteral("lease_find_prefix"),
         [&] { Leases::FindNumber(*dm1.QbLease, ikn.left(ikn.indexOf(QLatin1Char(':')) + 1)); });
    // The barcode of a contract a quarter down the list as it is sorted now:
    // far from the rows the prefix find left held, whatever the list's length.
    QSqlQuery quarter(db);
    if (!exec(quarter,
              QStringLiteral("SELECT ID_Lease FROM Lease ORDER BY LessorName, ID_Lease LIMIT 1 OFFSET %1")
                  .arg(count.value(0).toInt() / 4)) ||
        !quarter.next())
        return 1;
    const int far = quarter.value(0).toInt();
    step(QStringLiteral("lease_find_barcode"), [&] { Leases::FindNumber(*dm1.QbLease, barcodeOf(far)); });
    step(QStringLiteral("cert_find_prefix"), [&] {
        Certificats::FindNumber(*dm1.QbCertificat,
                                QStringLiteral("ЗЕ-%1").arg(scrambled, 7, 10, QLatin1Char('0')).left(7));
    });
    SqlStatementCounter::stop(db);

    // Pasting: each size into a new contour of the contract, at its end.
    if (!dm1.QbLease->locate(QStringLiteral("ID_Lease"), middle))
        return 1;
    for (const int n : {100, 10000}) {
        QString text;
        for (int i = 0; i < n; ++i)
            text += QStringLiteral("%1 %2 %3 0\r\n").arg(i + 1).arg(1000 + i * 0.5).arg(2000 + i * 0.25);
        Leases::StoreContour(true, {middle, QStringLiteral("вул. Садова"), 1.0});
        t.start();
        const int posted = LeasePoints::Paste(*dm1.TbLeasePoint, text);
        f[QStringLiteral("paste%1_per_point_us").arg(n)] = t.nsecsElapsed() / 1e3 / std::max(posted, 1);
        if (posted != n)
            return 1;
    }
    Prompt::install(nullptr);
    leases.reset();
    certificates.reset();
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
    // Each run pastes into its register: a fresh copy each time. The window
    // times here are the first of each run, judged as warm ones: the register
    // is read from where its making left it.
    const std::map<int, QString> best =
        runSizesInTurn(self, root, QStringLiteral("leases"), {1000, 300000}, {"lease_window_ms"}, true);
    const QString lines[2] = {best.at(1000), best.at(300000)};
    bool ok = true;
    for (const QString& word : lines[0].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString name = word.section(QLatin1Char('='), 0, 0);
        if (name.startsWith(QLatin1String("paste")))
            continue; // compared within each run below
        const double small = figure(lines[0], name.toLatin1().constData());
        const double large = figure(lines[1], name.toLatin1().constData());
        if (name.endsWith(QLatin1String("_statements"))) {
            const bool same = small == large;
            std::printf("%-40s %8.0f vs %8.0f statements: %s\n", qPrintable(name), large, small,
                        same ? "ok" : "FAILED");
            ok = ok && same;
            continue;
        }
        const double ratio = small > 0 ? large / small : 0;
        const bool fine = ratio <= 1.5;
        std::printf("%-40s %9.2f vs %9.2f, ratio %.2f (target <= 1.5): %s\n", qPrintable(name), large, small,
                    ratio, fine ? "ok" : "FAILED");
        ok = ok && fine;
    }
    for (const QString& line : lines) {
        const double few = figure(line, "paste100_per_point_us"),
                     many = figure(line, "paste10000_per_point_us");
        const double ratio = few > 0 ? many / few : 0;
        const bool fine = ratio <= 2.0;
        std::printf("%-40s %9.1f vs %9.1f us, ratio %.2f (target <= 2.0): %s\n",
                    "paste per point 10000 vs 100", many, few, ratio, fine ? "ok" : "FAILED");
        ok = ok && fine;
    }
    return ok ? 0 : 1;
}
