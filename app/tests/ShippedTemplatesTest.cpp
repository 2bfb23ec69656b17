// Every document the program offers to print has its template shipped in
// resources/Reports, and every shipped template loads.
#include "documents/books/BookLogic.h"
#include "documents/buildings/BuildingLogic.h"
#include "drawing/print/DrawingPrint.h"
#include "geodesy/calculation/CalcGeodeticReports.h"
#include "platform/report/ReportTemplate.h"
#include "register/printing/RegisterPrinting.h"
#include "register/valuation/ValuationReports.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {
// The source tree: the test data lie in app/tests/data.
QString sourceRoot() {
    // The macro is a string literal, so the suffix is pasted on at compile time; cleanPath then
    // folds the three steps up, turning <root>/app/tests/data/../../.. into <root>.
    return QDir::cleanPath(QStringLiteral(VLM_TEST_DATA "/../../.."));
}

QString shippedReports() {
    return QStringLiteral(VLM_RESOURCE_DIR "/Reports");
}

// The template names of the print tables and the functions that choose a template.
QSet<QString> namesOfTheTables() {
    QSet<QString> names;
    for (const DrawingPrint::PrintItem& item : DrawingPrint::PrintItems())
        for (const QString& n : DrawingPrint::TemplatesOf(QString::fromLatin1(item.Name)))
            names << n;
    for (const RegisterPrinting::TemplatedCommand& c : RegisterPrinting::TemplatedCommands())
        for (const QString& n : c.Templates)
            names << n;
    for (const char* handler : {"N44", "N45", "N46", "N47", "N54"})
        names << GeodeticReports::TemplateName(QString::fromLatin1(handler));
    using ValuationReports::Report;
    for (Report r : {Report::N7, Report::N8, Report::N9, Report::N10, Report::N11})
        names << ValuationReports::TemplateName(r);
    // Kinds are probed by number and those without a template are skipped; a kind above 20 is not
    // reached until this bound is raised.
    for (int kind = 0; kind <= 20; ++kind)
        if (!Books::TemplateFor(kind).isEmpty())
            names << Books::TemplateFor(kind);
    // Only the file name is kept, because the check joins each name directly to the Reports
    // folder.
    names << QFileInfo(Buildings::RegCardTemplate()).fileName();
    // An empty name would resolve to the Reports folder itself, which is not a file, and be listed
    // as missing.
    names.remove(QString());
    return names;
}

// Every "….frf" name written in the program's sources (tests, benches and
// fuzz seeds left out): the commands that name their template in place.
QSet<QString> namesInTheSources() {
    QSet<QString> names;
    // The lazy part skips plain characters and escape pairs, and the capture admits no slash, so
    // "Reports/Карта.frf" yields Карта.frf.
    static const QRegularExpression literal(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*?([^\"/\\\\]+\\.frf)\""));
    QDirIterator it(sourceRoot(), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = QDir(sourceRoot()).relativeFilePath(file);
        // The path is relative to the root, so the folders above the checkout do not matter.
        // Leaving out /tests/ also keeps this file's own literals from satisfying the in-place
        // check below.
        if (rel.contains(QLatin1String("/tests/")) || rel.startsWith(QLatin1String("build")) ||
            rel.startsWith(QLatin1String("bench/")) || rel.contains(QLatin1String("fuzz")))
            continue;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = literal.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1).trimmed();
            // A name with an asterisk is a pattern, not one file; a bare suffix can remain after
            // trimming a literal such as " .frf".
            if (!name.contains(QLatin1Char('*')) && name != QLatin1String(".frf"))
                names << name;
        }
    }
    return names;
}
} // namespace

TEST(ShippedTemplates, EveryOfferedDocumentIsShipped) {
    const QSet<QString> tables = namesOfTheTables();
    const QSet<QString> sources = namesInTheSources();
    // The tables are found, and so are the names written in place.
    EXPECT_GE(tables.size(), 50) << "the print tables were not read";
    // Without these known names, a scan that found nothing would go unnoticed, as an empty set
    // adds nothing to the missing list.
    for (const char* inPlace :
         {"Карта.frf", "Общий запрос информации из реестра.frf", "Сертификат на земельную часть (пай).frf",
          "Расчёт денежной оценки по баллам бонитета.frf"})
        EXPECT_TRUE(sources.contains(QString::fromUtf8(inPlace))) << inPlace;
    QStringList missing;
    for (const QString& name : tables + sources)
        if (!QFileInfo(shippedReports() + QLatin1Char('/') + name).isFile())
            missing << name;
    // QSet has no fixed order, so sorting keeps the failure message the same from run to run.
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "not shipped in resources/Reports: "
                                   << missing.join(QStringLiteral("; ")).toStdString();
}

TEST(ShippedTemplates, EveryShippedTemplateLoads) {
    const QStringList files = QDir(shippedReports()).entryList({QStringLiteral("*.frf")}, QDir::Files);
    // A folder that cannot be read gives an empty list, and the loop alone would then pass.
    EXPECT_GE(files.size(), 70);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // A failed expectation does not stop the loop, so one run reports each template that
        // throws, named by the trace.
        EXPECT_NO_THROW(ReportTemplate::loadFile(shippedReports() + QLatin1Char('/') + file));
    }
}
