// The statements of the calculation window printed to PDF through the
// preview's export and read back:
// each template prints the project's rows; the blank-sheet scheme prints the
// picture as last drawn at its own size, also while the drawing editor
// exists; a picture that cannot be written stops the print.
#include "geodesy/calculation/CalcGeodeticReports.h"
#include "geodesy/scheme/TraverseSchemeData.h"
#include "geodesy/tests/GeodeticFixture.h"
#include "platform/report/ReportExport.h"
#include "shell/ReportRunner.h"
#include "shell/StartData.h"
#include "testsupport/PdfText.h"
#include "testsupport/PrintedText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <vector>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
struct Printed {
    QStringList pages;
    int runs = 0;
    QVariant width, height;
    Printed(const QString& tool, const QString& pdf) {
        ReportRunner().SetShowReport([this, tool, pdf](ReportEngine& engine) {
            ++runs;
            width = engine.variable(QStringLiteral("WmfWidth"));
            height = engine.variable(QStringLiteral("WmfHeight"));
            QFile::remove(pdf);
            pages = pdfThroughPreview(engine, tool, pdf);
        });
    }
    ~Printed() {
        ReportRunner().SetShowReport(nullptr);
        ReportRunnerLinks::SetDrawingEditor(nullptr);
    }
    QString text() const { return pages.join(QLatin1Char('|')); }
};
} // namespace

VLM_BOTH_BACKENDS(GeodeticReports, StatementsReadBack, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(tool);
    GeoProject g(kind, true, 3);
    g.fixed(u("A"), 1000, 2000);
    g.fixed(u("B"), 900, 2000);
    layTraverse(g, 1,
                {{u("B"), 900, 2000},
                 {u("A"), 1000, 2000},
                 {u("Т1"), 1000, 2100},
                 {u("Т2"), 1100, 2100},
                 {u("A"), 1000, 2000},
                 {u("B"), 900, 2000}},
                true, true, true, [](int i) { return i == 2 ? 12.0 : 0.0; });
    g.m.run("Insert Into Geomove (ID_Geodetic, Type, Number) Values (?, 1, 1)", {g.project});
    g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, NSubPoint) "
            "Values (?, 1, 1, 'A', 'B')",
            {g.project});
    g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, Lcut, L) "
            "Values (?, 1, 2, 'Пк7', 90, 25)",
            {g.project});
    g.m.run("Insert Into Geoheight (ID_Geoproject, Move, SortNumber, NPoint, Exces, Support) "
            "Values (?, 1, 1, 'Рп1', 1500, 2)",
            {g.project});
    g.m.run("Insert Into Geoheight (ID_Geoproject, Move, SortNumber, NPoint) Values (?, 1, 2, 'Рп2')",
            {g.project});
    for (Dataset* ds : {g.dm3.TGeoStation, g.dm3.TGeoProj, g.dm3.TGeoPoint, g.dm3.TGeoHeight})
        ds->refresh();
    g.calc.Recalculate(true, false);
    // A measured angle whose seconds round up to the next minute and degree,
    // and a picket's: printed as 90° 0' 0", never as 89° 59' 60".
    const double nearly90 = 89 + 59.0 / 60 + 59.7 / 3600;
    g.m.run("Update Geoproject Set Lcut = ?, Lcutg = 89, Lcutm = 59, Lcutc = 59.7 Where NPoint = ?",
            {nearly90, u("Т2")});
    g.m.run("Update Geopoint Set Lcut = ?, Lcutg = 89, Lcutm = 59, Lcutc = 59.7 Where NChildPoint = ?",
            {nearly90, u("Пк7")});
    for (Dataset* ds : {g.dm3.TGeoProj, g.dm3.TmGeoProj, g.dm3.TGeoPoint, g.dm3.TmGeoPoint})
        ds->refresh();
    // The statement's angles in degrees, minutes and seconds: the angular
    // misclosure without its zero parts, no measured angle at the station
    // where none was measured, and each side's increment corrections on the
    // side's own row (the station ending the side keeps them).
    g.m.run("Update Geomove Set DifAngular = ?, NormDifAngular = ? Where ID_Geodetic = ? And Type = 0",
            {-134.0 / 3600, 20.0 / 3600, g.project});
    g.m.run("Update Geoproject Set EdX = SortNumber * 1.5, EdY = -SortNumber Where ID_Geodetic = ?",
            {g.project});
    g.m.run(
        "Update Geoproject Set Lcut = Null, Lcutg = Null, Lcutm = Null, Lcutc = Null Where ID_Geodetic = ? "
        "And SortNumber = (Select Min(SortNumber) From Geoproject Where ID_Geodetic = ?)",
        {g.project, g.project});
    g.dm3.TGeomove->refresh();
    g.dm3.TGeomove->first();
    EXPECT_EQ(g.dm3.TGeomove->fieldByName(QStringLiteral("DifAngularDms")).AsString(), u("-2' 14\""));
    EXPECT_EQ(g.dm3.TGeomove->fieldByName(QStringLiteral("NormDifAngularDms")).AsString(), u("20\""));
    Dataset& stations = *g.dm3.TmGeoProj;
    stations.refresh();
    std::vector<std::array<QVariant, 5>> rows;
    for (stations.first(); !stations.eof(); stations.next())
        rows.push_back({stations.fieldByName(QStringLiteral("NPoint")).Value(),
                        stations.fieldByName(QStringLiteral("LcutDms")).Value(),
                        stations.fieldByName(QStringLiteral("EdX")).Value(),
                        stations.fieldByName(QStringLiteral("SideEdX")).Value(),
                        stations.fieldByName(QStringLiteral("SideEdY")).Value()});
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0][1].toString(), QString()) << "no angle measured at the backsight";
    EXPECT_EQ(rows[3][1].toString(), u("90° 0' 0\""));
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        EXPECT_EQ(rows[i][3].toDouble(), rows[i + 1][2].toDouble()) << rows[i][0].toString().toStdString();
        EXPECT_NE(rows[i][3].toDouble(), rows[i][2].toDouble()) << rows[i][0].toString().toStdString();
    }
    EXPECT_TRUE(rows.back()[3].isNull()) << "no side after the last station";
    g.dm3.TGeomove->refresh();

    TraverseSchemeData scheme(g.dm3, g.calc);
    scheme.SetDrawingArea(600, 400, 96);
    scheme.FitAll();
    Printed printed(tool, g.m.env.path(QStringLiteral("statement.pdf")));
    const double x1 = g.stationValue(1, u("Т1"), "X");

    const struct {
        const char* handler;
        std::vector<QString> texts;
    } cases[] = {
        {"N45", {u("Опис теодолітних ходів"), u("Т1"), u("Т2"), u("90° 0' 0\"")}},
        {"N47",
         {u("Відомість обчислення теодолітних ходів"), u("Т2"),
          u("Кутова нев'язка: -2' 14\", допустима: 20\""), u("90° 0' 0\""),
          QString::number(std::floor(x1), 'f', 0)}},
        {"N46", {u("Відомість обчислення координат пікетів"), u("Пк7"), u("25"), u("90° 0' 0\"")}},
        {"N54", {u("Відомість перевищень і відміток"), u("Рп1"), u("1500"), u("Нев'язка")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        const int before = printed.runs;
        GeodeticReports::RunFixed(QString::fromLatin1(c.handler), scheme);
        ASSERT_EQ(printed.runs, before + 1);
        for (const QString& t : c.texts)
            EXPECT_TRUE(printed.text().contains(t)) << t.toStdString() << "\n"
                                                    << printed.text().toStdString();
        EXPECT_FALSE(printed.text().contains(u("' 60\"")));
    }

    // The scheme as last drawn, at its size, also while the drawing editor
    // exists with a picture of its own.
    ReportRunnerLinks::SetDrawingEditor([] {
        DrawingEditorState s;
        s.WmfWidth = 12345;
        s.WmfHeight = 6789;
        return std::optional(s);
    });
    scheme.SetScale(1, 0);
    const QString svg = QDir(StartData().WorkPath).filePath(QStringLiteral("Geodetic.svg"));
    QFile::remove(svg);
    GeodeticReports::RunFixed(QStringLiteral("N44"), scheme);
    EXPECT_TRUE(QFileInfo(svg).isFile());
    EXPECT_DOUBLE_EQ(printed.width.toDouble(), scheme.W);
    EXPECT_DOUBLE_EQ(printed.height.toDouble(), scheme.H);
    EXPECT_TRUE(printed.text().contains(u("Схема теодолітних ходів")));
    QFile picture(svg);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_TRUE(picture.readAll().contains("Т1")) << "the scheme's labels";

    // A chosen template that does not exist does nothing.
    const int runs = printed.runs;
    GeodeticReports::RunChosen(g.m.env.path(QStringLiteral("none.frf")), scheme);
    EXPECT_EQ(printed.runs, runs);
    // A picture that cannot be written is reported and nothing prints.
    QFile::remove(svg);
    QDir().mkpath(svg);
    EXPECT_THROW(GeodeticReports::RunFixed(QStringLiteral("N44"), scheme), VlmError);
    EXPECT_THROW(
        GeodeticReports::RunChosen(
            TReportRunner::TemplateFile(GeodeticReports::TemplatePath(QStringLiteral("N45"))), scheme),
        VlmError);
    EXPECT_EQ(printed.runs, runs);
    QDir(svg).removeRecursively();
    EXPECT_EQ(g.prompt.pending(), 0);
}

// A traverse from the fixed point A at the origin of a local grid: the
// statement's first row prints A's X and Y (0,000), as the next row prints
// its X of 0, read back from the PDF.
VLM_BOTH_BACKENDS(GeodeticReports, StatementOfATraverseFromTheOrigin, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(tool);
    GeoProject g(kind, true, 3);
    g.fixed(u("A"), 0, 0);
    g.station(1, u("A"), 0, 100, 90);
    g.station(1, u("Т1"), 90, 80);
    g.station(1, u("Т2"), 0, 0);
    g.calc.Recalculate(true, false);
    EXPECT_FALSE(g.stationRaw(1, u("A"), "X").isNull());
    EXPECT_FALSE(g.stationRaw(1, u("A"), "Y").isNull());
    g.dm3.TGeomove->refresh();
    g.dm3.TGeomove->first();
    TraverseSchemeData scheme(g.dm3, g.calc);
    Printed printed(tool, g.m.env.path(QStringLiteral("origin.pdf")));
    GeodeticReports::RunFixed(QStringLiteral("N47"), scheme);
    ASSERT_EQ(printed.runs, 1);
    // Rows as "name, angles, length, corrections, X, Y".
    QStringList rows;
    for (const QString& page : printed.pages)
        for (const QString& line : page.split(QRegularExpression(QStringLiteral("[\r\n|]+"))))
            if (line.startsWith(u("A ")) || line.startsWith(u("Т1 ")) || line.startsWith(u("Т2 ")))
                rows << line.simplified();
    ASSERT_EQ(rows.size(), 3) << printed.text().toStdString();
    EXPECT_TRUE(rows[0].endsWith(u("100,00 0,000 0,000"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].endsWith(u("80,00 0,000 100,000"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].endsWith(u("-80,000 100,000"))) << rows[2].toStdString();
}

// A traverse and a levelling line entered but not yet adjusted: the
// statements leave out the misclosures they do not hold, or say they are
// not computed, and never print a label without its value.
VLM_BOTH_BACKENDS(GeodeticReports, UnadjustedStatementsPrintOnlyWhatIsHeld, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(tool);
    GeoProject g(kind, true, 3);
    g.fixed(u("A"), 1000, 2000);
    g.fixed(u("B"), 900, 2000);
    layTraverse(g, 1,
                {{u("B"), 900, 2000},
                 {u("A"), 1000, 2000},
                 {u("Т1"), 1000, 2100},
                 {u("A"), 1000, 2000},
                 {u("B"), 900, 2000}},
                true, true, true);
    // The traverse's and the levelling line's moves (types 0 and 2).
    for (const int type : {0, 2})
        g.m.run("Insert Into Geomove (ID_Geodetic, Type, Number) Values (?, ?, 1)", {g.project, type});
    g.m.run("Insert Into Geoheight (ID_Geoproject, Move, SortNumber, NPoint) Values (?, 1, 1, 'Рп1')",
            {g.project});
    for (Dataset* ds : {g.dm3.TGeoStation, g.dm3.TGeoProj, g.dm3.TGeoHeight, g.dm3.TGeomove, g.dm3.HGeomove})
        ds->refresh();
    TraverseSchemeData scheme(g.dm3, g.calc);
    Printed printed(tool, g.m.env.path(QStringLiteral("unadjusted.pdf")));
    const struct {
        const char* handler;
        QString shows;
    } cases[] = {
        {"N47", u("Лінійні нев'язки не обчислено")},
        {"N54", u("Рп1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        GeodeticReports::RunFixed(QString::fromLatin1(c.handler), scheme);
        const QString text = printed.pages.join(QLatin1Char(' ')).replace(QLatin1Char('|'), QLatin1Char(' '));
        EXPECT_TRUE(text.contains(c.shows)) << text.toStdString();
        EXPECT_TRUE(PrintsClean(text));
        for (const char* bare : {"периметр м", "fx = ,", "відносна 1 /", "Нев'язка: мм"})
            EXPECT_FALSE(text.contains(u(bare))) << bare;
    }
    EXPECT_EQ(g.prompt.pending(), 0);
}
