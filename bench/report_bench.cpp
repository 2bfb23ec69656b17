// A long list report: a master band over N generated rows, 40 rows to an A4
// page, prepared and exported to PDF. Prints the times for 2,000 and 20,000
// rows (50 and 500 pages); the larger run must take at most 12 times the
// smaller one.
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// The heights fix the page count: 297 mm less the margins (20), header (10) and footer (10) leaves
// 257 mm, which takes 40 rows of 6.4 mm (256 mm). The footer's page total and per-page sum and the
// nested text functions put expression work into the measured time as well.
const char* kTemplate = R"(<report name="Список участков" fontName="DejaVu Sans" fontSize="9">
  <page size="A4" marginLeft="20" marginTop="10" marginRight="10" marginBottom="10">
    <band type="pageHeader" name="Header" height="10">
      <memo name="H1" x="0" y="2" width="15" height="6" frame="all" bold="true">№</memo>
      <memo name="H2" x="15" y="2" width="45" height="6" frame="all" bold="true">Кадастровый номер</memo>
      <memo name="H3" x="60" y="2" width="70" height="6" frame="all" bold="true">Владелец</memo>
      <memo name="H4" x="130" y="2" width="25" height="6" frame="all" bold="true">Площадь, га</memo>
      <memo name="H5" x="155" y="2" width="25" height="6" frame="all" bold="true">Дата</memo>
    </band>
    <band type="masterData" name="Rows" dataset="dm1.QbObject" height="6.4">
      <memo name="N" x="0" y="0" width="15" height="6.4" frame="all" align="right">[LINE#]</memo>
      <memo name="IKN" x="15" y="0" width="45" height="6.4" frame="all">[dm1.QbObject."IKN"]</memo>
      <memo name="Owner" x="60" y="0" width="70" height="6.4" frame="all">[UPPERCASE(COPY([dm1.QbObject."Owner"], 1, 1))][COPY([dm1.QbObject."Owner"], 2, 40)]</memo>
      <memo name="Area" x="130" y="0" width="25" height="6.4" frame="all" align="right" format="#,##0.0000">[dm1.QbObject."Area"]</memo>
      <memo name="Date" x="155" y="0" width="25" height="6.4" frame="all" align="center">[FORMATDATETIME('dd.mm.yyyy', [dm1.QbObject."Registered"])]</memo>
    </band>
    <band type="pageFooter" name="Footer" height="10">
      <memo name="Pages" x="0" y="3" width="180" height="6" align="right">Страница [PAGE#] из [TOTALPAGES]; на странице [FORMATFLOAT('0.0000', SUM([dm1.QbObject."Area"]))] га</memo>
    </band>
  </page>
</report>)";

// The values come from the row number alone, so every run of one size gets the same data. Row 1000
// gets the number 5123001000:01:003:1000 (1000 % 997 = 3) and the area 10.1234. The column names
// must match those in the template's expressions.
std::shared_ptr<ReportMemoryDataSource> rows(int n) {
    auto s = std::make_shared<ReportMemoryDataSource>(QStringList{"IKN", "Owner", "Area", "Registered"});
    const QDate base(2001, 1, 1);
    for (int i = 0; i < n; ++i) {
        s->addRow({QStringLiteral("5123%1:01:%2:%3")
                       .arg(i % 1000000, 6, 10, QLatin1Char('0'))
                       .arg(i % 997, 3, 10, QLatin1Char('0'))
                       .arg(i % 9973, 4, 10, QLatin1Char('0')),
                   QStringLiteral("власник номер %1 з довгим прізвищем").arg(i), 0.01 * (i % 5000) + 0.1234,
                   base.addDays(i % 7000)});
    }
    return s;
}

struct Timing {
    double prepare; // seconds
    double pdf;
    size_t pages;
};

// Loading the template and generating the rows happen before the timer starts; only preparing and
// the PDF export are timed, each on its own. `prepare` has to come first, because the export and
// the page count both read its result through `prepared()`.
Timing run(int n, const QString& folder) {
    ReportEngine engine;
    engine.loadFromXml(kTemplate, QStringLiteral("bench.frf"));
    engine.setDataSource(QStringLiteral("dm1.QbObject"), rows(n));
    QElapsedTimer t;
    t.start();
    engine.prepare();
    const double prepare = t.nsecsElapsed() / 1e9;
    t.restart();
    // The row count in the name keeps the 200-row warm-up and the measured report in separate
    // files.
    ReportExport::toPdf(*engine.prepared(), folder + QStringLiteral("/bench-%1.pdf").arg(n));
    const double pdf = t.nsecsElapsed() / 1e9;
    return {prepare, pdf, engine.prepared()->pages.size()};
}

// One measured run in this process: warm the font caches with a short
// report, then time the given size. Prints one line for the parent.
int child(int rows) {
    QTemporaryDir dir;
    // The timing of this run is dropped; it only takes the first-use costs out of the next one.
    run(200, dir.path());
    const Timing t = run(rows, dir.path());
    // The parent splits this line at the spaces and reads it by position: pages, prepare, PDF. Any
    // other output on stdout in the child would shift the fields.
    std::printf("%zu %.6f %.6f\n", t.pages, t.prepare, t.pdf);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // A platform already set in the environment is kept. This must run before the application
    // object, whose constructor picks the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The program starts itself with a row count as the argument, and that argument alone makes it
    // a child; without one it is the parent that compares the sizes.
    if (argc > 1)
        return child(QString::fromLocal8Bit(argv[1]).toInt());

    // Each run is a fresh process, so neither size profits from memory the
    // other left behind; the sizes take turns and the best of five counts.
    const int sizes[2] = {2000, 20000};
    // Start values of 1e9 seconds lose to any real run, so the first repetition always replaces
    // them.
    Timing best[2] = {{1e9, 1e9, 0}, {1e9, 1e9, 0}};
    for (int rep = 0; rep < 5; ++rep) {
        for (int k = 0; k < 2; ++k) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {QString::number(sizes[k])});
            // Ten minutes at most for a run. One failed run ends the whole comparison with 2, so
            // that it can't be taken for a missed limit, which gives 1.
            if (!p.waitForFinished(600000) || p.exitCode() != 0) {
                std::fprintf(stderr, "run of %d rows failed\n", sizes[k]);
                return 2;
            }
            const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(' ');
            const Timing t{f.value(1).toDouble(), f.value(2).toDouble(),
                           static_cast<size_t>(f.value(0).toULongLong())};
            // Runs are compared by their sum and kept whole, so the printed prepare and PDF times
            // belong to the same run and are not the best of each mixed together.
            if (t.prepare + t.pdf < best[k].prepare + best[k].pdf)
                best[k] = t;
        }
    }
    double total[2];
    for (int k = 0; k < 2; ++k) {
        total[k] = best[k].prepare + best[k].pdf;
        std::printf("%6d rows, %4zu pages: prepare %.3f s, PDF %.3f s, total %.3f s\n", sizes[k],
                    best[k].pages, best[k].prepare, best[k].pdf, total[k]);
    }
    // Ten times the rows should cost about ten times as much; the limit of 12 leaves a fifth on
    // top for noise and mild growth, while quadratic work would come near 100.
    const double ratio = total[1] / total[0];
    std::printf("20000 / 2000 rows: %.2f times (limit 12)\n", ratio);
    return ratio <= 12.0 ? 0 : 1;
}
