// Importing exchange files: the files of 10,000 parcels against those of 100
// (twenty boundary points, an address with a street, a normative valuation
// each), into an empty SQLite register through the import run over the
// working data module. The large run must cost at most 1.5 times per parcel
// what the small one costs.
//
//   in4_import_bench [folder]   (default: a temporary folder, removed afterwards)
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/in4/In4Import.h"
#include "platform/system/AppPaths.h"
#include "platform/system/CodePage.h"
#include "platform/system/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {
// The file of parcel `key` as the writer lays it out.
QByteArray parcelFile(int key) {
    QString t =
        QStringLiteral("BL,\nDS=\"4810136901\",\nSD=\"01\",\nBC=\"%1\",\nSZ=\"кв.м.\",\nCS=\"1,-\",\n"
                       "AB=2500.00,\nPB=200,\nMB=0.00,\n# Участок 1\nSR,\nSC=\"%1%2\",\n"
                       "AD=\"с. Прибужжя,вул. Садова,10,-\",\nNM=\"-\",\nTM=\"Н,05.03.2004,1250.00,-\",\n"
                       "MP=\"2\",\nAS=2500.00,\nPS=200,\nMS=0.00,\n")
            .arg(key / 10000, 3, 10, QLatin1Char('0'))
            .arg(key % 10000, 4, 10, QLatin1Char('0'));
    for (int i = 0; i < 20; ++i) {
        const double a = 2 * 3.14159265358979 * i / 20;
        t += QStringLiteral("N=%1,NP=\"%1\",X=%2,Y=%3,H=0.000,MX=0.00,MY=0.00,MH=0.00%4\n")
                 .arg(i + 1)
                 .arg(5400000 + key * 10 + 25 * std::cos(a), 0, 'f', 3)
                 .arg(1300000 + 25 * std::sin(a), 0, 'f', 3)
                 .arg(i < 19 ? QStringLiteral(",") : QString());
    }
    QByteArray bytes = CodePage::toCp1251(t);
    bytes.replace("\n", "\r\n");
    return bytes;
}

// Nanoseconds per parcel of importing `count` files into a fresh register.
double run(const QString& folder, int count) {
    QDir().mkpath(folder);
    Registry::setFilePath(QDir(folder).filePath(QStringLiteral("registry.ini")));
    AppPaths::setWorkFolder(folder);
    QDir::setCurrent(folder);
    Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("LastUser"),
                         QStringLiteral("sa"));
    auto dm2 = std::make_unique<TDM2>();
    DM2 = dm2.get();
    dm2->Create();
    QSqlDatabase db = dm2->Connection().database();
    QSqlQuery(db).exec(QString::fromUtf8(
        "Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (1, 'вулиця', 'вул.')"));
    auto dm1 = std::make_unique<TDM1>();
    DM1 = dm1.get();
    dm1->Create();
    const QString files = QDir(folder).filePath(QStringLiteral("files"));
    QDir().mkpath(files);
    QStringList paths;
    for (int k = 1; k <= count; ++k) {
        const QString path = QDir(files).filePath(QStringLiteral("%1.in4").arg(k));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(parcelFile(k)) < 0)
            std::exit(2);
        paths.append(path);
    }
    GreedGauges gauges;
    QElapsedTimer t;
    t.start();
    const QList<In4::FileResult> results = In4::ImportFiles(*dm1, *dm2, paths, {}, gauges);
    const double ns = double(t.nsecsElapsed());
    for (const In4::FileResult& r : results)
        if (!r.Error.isEmpty() || r.Written != 1) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(r.Path), qPrintable(r.Error));
            std::exit(2);
        }
    dm1.reset();
    dm2.reset();
    DM1 = nullptr;
    DM2 = nullptr;
    return ns / count;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const int sizes[] = {100, 10000};
    double perParcel[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        perParcel[s] = run(QDir(base).filePath(QStringLiteral("register-%1").arg(sizes[s])), sizes[s]);
        std::printf("import of %5d files: %8.1f us per parcel\n", sizes[s], perParcel[s] / 1e3);
    }
    const double ratio = perParcel[1] / perParcel[0];
    std::printf("per-parcel ratio 10000/100: %.2f (target <= 1.5)\n", ratio);
    return ratio <= 1.5 ? 0 : 1;
}
