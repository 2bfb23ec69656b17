// Importing exchange files: the files of 10,000 parcels against those of 100
// (twenty boundary points with a letter and its arrow on every fifth, an
// address with a street, a normative valuation, two land uses of twenty
// points, three holders under two decisions, a state act, the technical
// documentation, a lease, a servitude part and a lease part each), into an
// empty SQLite register through the import run over the working data
// module. The large run must cost at most 1.5 times per parcel what the
// small one costs and run the same statements per file.
//
//   in4_import_bench [folder]   (default: a temporary folder, removed afterwards)
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/in4/In4Import.h"
#include "platform/sql/SqlStatementCounter.h"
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
QString pointLine(int n, const QString& np, double x, double y, bool comma) {
    return QStringLiteral("N=%1,NP=\"%2\",X=%3,Y=%4,H=0.000,MX=0.00,MY=0.00,MH=0.00%5\n")
        .arg(n)
        .arg(np)
        .arg(x, 0, 'f', 3)
        .arg(y, 0, 'f', 3)
        .arg(comma ? QStringLiteral(",") : QString());
}

// The file of parcel `key` as the writer lays it out.
QByteArray parcelFile(int key) {
    QString t = QStringLiteral("BL,\nDS=\"4810136901\",\nSD=\"01\",\nBC=\"%1\",\nSZ=\"кв.м.\",\nCS=\"1,-\",\n"
                               "AB=2500.00,\nPB=200,\nMB=0.00,\n# Участок 1\nSR,\nSC=\"%1%2\",\n"
                               "AD=\"с. Прибужжя,вул. Садова,10,-\",\nTM=\"Н,05.03.2004,1250.00,-\",\n"
                               "MP=\"2\",\nAS=2500.00,\nPS=200,\nMS=0.00,\n")
                    .arg(key / 10000, 3, 10, QLatin1Char('0'))
                    .arg(key % 10000, 4, 10, QLatin1Char('0'));
    // Three holders under two decisions, their codes new in every file; the
    // act new, the documentation and the decisions shared by every file.
    const qint64 code = 1000000000LL + 3LL * key;
    t += QStringLiteral("NM=\"Петренко %1| Іваненко %1| Сидоренко %1\",\nPF=\"1.1\",\nVP=\"1/3| 1/3| 1/3\",\n"
                        "KF=\"%2|%3|%4\",\n"
                        "AU=\"804|804|804,56500|56500|56500,-|-|-,-|-|-,с. Прибужжя|с. Прибужжя|с. Прибужжя,"
                        "вул. Садова|вул. Садова|вул. Садова,%5|%5|%5,-|-|-,1|2|3\",\n"
                        "PP=\"804|804|804,ПВ|ПВ|ПВ,АБ%6|АБ%7|АБ%8\",\n"
                        "PZ=\"РС|РА,05.03.2004|06.04.2005,15|16,ААБ|-\",\nFL=\"К-17\",\n"
                        "TD=\"В,01.12.2004,ТОВ Геодезист,Мельник\",\nGA=\"Б,ВГ%9,4812,7,03.02.2005\",\n"
                        "EV=\"З,01.02.2003,12,З,1/2,-,-\",\n"
                        "LE=\"ТОВ Нива,12345678,РС,05.03.2004,15,06.03.2004,Л%1,га.,0.25,100.00,-,-,-\",\n")
             .arg(key)
             .arg(code)
             .arg(code + 1)
             .arg(code + 2)
             .arg(key % 100 + 1)
             .arg((3 * key) % 1000000, 6, 10, QLatin1Char('0'))
             .arg((3 * key + 1) % 1000000, 6, 10, QLatin1Char('0'))
             .arg((3 * key + 2) % 1000000, 6, 10, QLatin1Char('0'))
             .arg(key, 6, 10, QLatin1Char('0'));
    const double x0 = 5400000 + key * 10, y0 = 1300000;
    auto ring = [&](double cx, double cy, double r, int first, int n0) {
        QString s;
        for (int i = 0; i <= 20; ++i) {
            const double a = 2 * 3.14159265358979 * (i % 20) / 20;
            s += pointLine(n0 + i, QString::number(first + i % 20), cx + r * std::cos(a),
                           cy + r * std::sin(a), i < 20);
        }
        return s;
    };
    t += ring(x0, y0, 25, 1, 1);
    for (int k = 0; k < 2; ++k)
        t += QStringLiteral("# Угодие %1 (1)\nCL,\nCI=%1,\nLC=\"%1\",\nAL=500.00,\nPL=80.00,\nML=0.00,\n")
                 .arg(k + 1) +
             ring(x0 + 5 * k - 2.5, y0, 10, 100 + 20 * k, 1 + 21 * k);
    t += QStringLiteral(
             "# Сервитуты 1 (1)\nCL,\nCI=1,\nLC=\"1\",\nLM=\"3,П,Д,01.03.2004,С%1,-,-\",\nAL=300.00,\n"
             "PL=60.00,\nML=0.00,\n")
             .arg(key) +
         ring(x0, y0 + 10, 8, 200, 1);
    t += QStringLiteral("# Сервитуты 1 (2)\nCL,\nCI=1,\nLC=\"1\",\nLE=\"ТОВ "
                        "Нива,12345678,РС,-,-,07.03.2004,Ч%1,кв.м.,300,-,-,-,-\",\n"
                        "AL=300.00,\nPL=60.00,\nML=0.00,\n")
             .arg(key) +
         ring(x0, y0 - 10, 8, 300, 1);
    // A letter on every fifth boundary point: an arrow, the run, the next arrow.
    const QString letters[] = {QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"),
                               QStringLiteral("Г")};
    for (int b = 0; b < 4; ++b) {
        t += QStringLiteral("# Смежество %1\nNB,\nNM=\"Сусід %1\",\n").arg(b + 1);
        const double a0 = 2 * 3.14159265358979 * (5 * b) / 20;
        t += pointLine(1, letters[b], x0 + 30 * std::cos(a0), y0 + 30 * std::sin(a0), true);
        for (int i = 0; i <= 5; ++i) {
            const int v = 5 * b + i;
            const double a = 2 * 3.14159265358979 * (v % 20) / 20;
            t += pointLine(i + 2, QString::number(v % 20 + 1), x0 + 25 * std::cos(a), y0 + 25 * std::sin(a),
                           true);
        }
        const double a1 = 2 * 3.14159265358979 * (5 * b + 5) / 20;
        t += pointLine(8, letters[(b + 1) % 4], x0 + 30 * std::cos(a1), y0 + 30 * std::sin(a1), false);
    }
    QByteArray bytes = CodePage::toCp1251(t);
    bytes.replace("\n", "\r\n");
    return bytes;
}

// Nanoseconds per parcel of importing `count` files into a fresh register.
double run(const QString& folder, int count, double* statements) {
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
    for (const char* sql :
         {"Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (1, 'вулиця', 'вул.')",
          "Insert Into Area (ID_Area, Name) Values (48, 'Миколаївська область')",
          "Insert Into Region (ID_Area, ID_Region, Name) Values (48, 101, 'Вознесенський район')",
          "Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name, ID_TypePlace) "
          "Values (1, 48, 101, 36900, 'Прибужжя/с.', 'с')",
          "Insert Into TypeDoc (ID_TypeDoc, Name, NameSmall1, NameSmall2) Values (1, 'Паспорт', 'П', 'ПВ')",
          "Insert Into TypeTech (ID_TypeTech, Name, NameSmall) Values (1, 'Виконавча', 'В')",
          "Insert Into TypeLegal (ID_TypeLegal, Groupe, Number, Name) Values (12, 'Б', '12', 'власність')"})
        QSqlQuery(db).exec(QString::fromUtf8(sql));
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
    SqlStatementCounter::start(db);
    QElapsedTimer t;
    t.start();
    const QList<In4::FileResult> results = In4::ImportFiles(*dm1, *dm2, paths, {}, gauges);
    const double ns = double(t.nsecsElapsed());
    *statements = double(SqlStatementCounter::count(db)) / count;
    SqlStatementCounter::stop(db);
    // Every file stored its two land uses and its four letters.
    for (const auto& [sql, each] : {std::pair{"Select Count(*) From Land", 2},
                                    {"Select Count(*) From Vector", 4},
                                    {"Select Count(*) From UserRec", 6},
                                    {"Select Count(*) From GosAkt", 1},
                                    {"Select Count(*) From GosaktLnk", 6},
                                    {"Select Count(*) From TechDocLnk", 6},
                                    {"Select Count(*) From Lease", 2},
                                    {"Select Count(*) From LeasePoint", 21},
                                    {"Select Count(*) From Servitut", 1},
                                    {"Select Count(*) From ServPoint", 21},
                                    {"Select Count(*) From Privilege", 1}}) {
        QSqlQuery q(db);
        if (!q.exec(QString::fromLatin1(sql)) || !q.next() || q.value(0).toInt() != each * count) {
            std::fprintf(stderr, "%s: %d, expected %d\n", sql, q.value(0).toInt(), each * count);
            std::exit(2);
        }
    }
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
    double perParcel[2] = {0, 0}, statements[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        perParcel[s] =
            run(QDir(base).filePath(QStringLiteral("register-%1").arg(sizes[s])), sizes[s], &statements[s]);
        std::printf("import of %5d files: %8.1f us per parcel, %.2f statements per file\n", sizes[s],
                    perParcel[s] / 1e3, statements[s]);
    }
    const double ratio = perParcel[1] / perParcel[0];
    std::printf("per-parcel ratio 10000/100: %.2f (target <= 1.5)\n", ratio);
    // The run's own statements before the first file and after the last
    // (about a hundred) weigh on the 100 files' figure only: the files
    // themselves run the same statements when the figures agree within 1 %.
    const bool sameStatements = std::abs(statements[1] - statements[0]) < 0.01 * statements[1];
    std::printf("statements per file: %s\n", sameStatements ? "the same" : "differ");
    return ratio <= 1.5 && sameStatements ? 0 : 1;
}
