/*
 * Exports one three-page report to RTF and checks it at three levels: the raw control words, the
 * text unrtf reads from it, and the pages LibreOffice lays out next to the PDF export of the same
 * report. The report is built from an inline template, and a second helper lists the texts each
 * page must hold. That list is shared by the unrtf and LibreOffice tests, so a change to the
 * template's heights or texts has to be carried over to it. Tests that need an outside tool skip
 * themselves when unrtf or LibreOffice is not installed.
 */
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"

#include "testsupport/PdfText.h"
#include "testsupport/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocumentFragment>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Braces, a backslash, "№" (in Windows-1251), "✓" (not in it) and a
// character past U+7FFF (a negative \u number).
const QString kBoxed = QStringLiteral("Рамка {дужки} \\ №5 ✓ ﬁ");

// Three A5 pages: a title in a second font with a picture, a framed memo, a
// barcode and a dashed line; rows numbered 1..40; a footer on every page.
std::shared_ptr<const PreparedReport> rtfReport(ReportEngine& engine, const TestEnv& env) {
    // The 60 x 40 size has the same 3:2 shape as the 30 x 20 mm picture frame, and the LibreOffice
    // test looks for these pixel counts in the converted file.
    QImage logo(60, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    EXPECT_TRUE(logo.save(env.path("logo.png")));
    engine.setVariable("StartPath", env.workFolder());
    // The boxed text replaces %1 inside XML, so it is escaped first; that keeps the template well
    // formed if markup characters are ever added to it.
    engine.loadFromXml(QStringLiteral(R"(<report name="Відомість" fontName="DejaVu Sans" fontSize="10">
      <page size="A5" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
        <band type="reportTitle" name="Title" height="46">
          <memo name="Caption" x="0" y="0" width="128" height="10" align="center"
                fontName="DejaVu Serif" fontSize="14" bold="true">Відомість ділянок</memo>
          <picture name="Logo" x="0" y="12" width="30" height="20" file="[StartPath + '/logo.png']" frame="all"/>
          <memo name="Boxed" x="40" y="12" width="88" height="20" frame="all" italic="true"
                valign="center">%1</memo>
          <barcode name="Code" x="0" y="34" width="50" height="10" text="RTF-123"/>
          <line name="Rule" x="60" y="40" width="68" height="0" lineWidth="0.5" style="dash"/>
        </band>
        <band type="masterData" name="Rows" dataset="Rows" height="10">
          <memo name="Row" x="0" y="0" width="100" height="8">Ділянка № [Rows."N"]</memo>
          <memo name="Area" x="100" y="0" width="28" height="8" align="right" frame="bottom">[Rows."N"] га</memo>
        </band>
        <band type="pageFooter" name="Footer" height="10">
          <memo name="PageText" x="0" y="0" width="128" height="6" align="center">Сторінка [PAGE#] з [TOTALPAGES]</memo>
        </band>
      </page></report>)")
                           .arg(kBoxed.toHtmlEscaped())
                           .toUtf8(),
                       "rtf.frf");
    auto rows = std::make_shared<ReportMemoryDataSource>(QStringList{"N"});
    for (int i = 1; i <= 40; ++i)
        rows->addRow({i});
    engine.setDataSource("Rows", rows);
    EXPECT_TRUE(engine.prepare());
    // The page lists and break counts of the tests below rest on this number, so a layout change
    // is caught here first.
    EXPECT_EQ(engine.prepared()->pages.size(), 3u);
    return engine.prepared();
}

// The texts each page must show, in their order.
QList<QStringList> expectedPages(const PreparedReport& report) {
    QList<QStringList> pages;
    int row = 0;
    for (size_t p = 0; p < report.pages.size(); ++p) {
        QStringList texts;
        if (p == 0)
            texts << "Відомість ділянок" << kBoxed;
        // Follows from the template: A5 is 210 mm high, less 20 mm of margins and the 10 mm footer
        // leaves 180 mm. The 46 mm title leaves 134 mm on the first page, room for 13 rows of 10
        // mm; the second page takes 18, and the remaining 9 go to the third.
        const size_t rows = p == 0 ? 13 : p == 1 ? 18 : 9;
        for (size_t i = 0; i < rows; ++i) {
            ++row;
            texts << QStringLiteral("Ділянка № %1").arg(row) << QStringLiteral("%1 га").arg(row);
        }
        texts << QStringLiteral("Сторінка %1 з 3").arg(p + 1);
        pages << texts;
    }
    // Guards the three row counts above: 13 + 18 + 9 has to match the 40 rows fed to the report.
    EXPECT_EQ(row, 40);
    return pages;
}

// Readers break lines and paragraphs their own way: spaces and line ends
// count as one space.
void expectInOrder(const QString& pageText, const QStringList& texts, int pageNumber) {
    // Just the page text is normalised, so the expected texts must contain single spaces and no
    // line ends.
    const QString page = pageText.simplified();
    qsizetype at = 0;
    for (const QString& t : texts) {
        // The search starts behind the previous match, which is what enforces the order and keeps
        // a repeated text from matching the same place twice.
        const qsizetype found = page.indexOf(t, at);
        EXPECT_GE(found, 0) << "page " << pageNumber << ": \"" << t.toStdString() << "\" after " << at
                            << " in\n"
                            << page.toStdString();
        // After a miss the position stays put, so the remaining texts are still checked from the
        // last good match.
        if (found >= 0)
            at = found + t.size();
    }
}

// Returns what the program wrote to standard output; its error output appears in the failure
// message. The checks are EXPECT, because ASSERT cannot be used in a function that returns a
// value, so after a failure the caller carries on with whatever was read. The limit is three
// minutes.
QString run(const QString& program, const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(180000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Walks the raw bytes once for encoding and nesting, then looks for control words. Sizes in RTF
// are twips, 1440 to the inch: 148 mm gives 8391, 210 mm gives 11906 and a 10 mm margin gives 567.
TEST(ReportRtf, IsSevenBitTextWithBalancedGroupsAndOnePageBreakBetweenPages) {
    TestEnv env;
    ReportEngine engine;
    const QByteArray rtf = ReportExport::toRtf(*rtfReport(engine, env));
    ASSERT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        // As a signed char, a byte of 0x80 or more would be negative and slip through the
        // comparison below.
        const unsigned char c = static_cast<unsigned char>(rtf[i]);
        ASSERT_LT(c, 0x80) << "at " << i;
        // Skipping the next character keeps escaped braces, such as those of the boxed memo, out
        // of the group count.
        if (c == '\\')
            ++i; // an escaped character, a control word's first letter
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth <= 0) {
            // Reached when a closing brace brings the depth to zero or lower. That must be the end
            // of the outermost group, with nothing but white space behind it.
            ASSERT_TRUE(depth == 0 && rtf.mid(i + 1).trimmed().isEmpty()) << "at " << i;
        }
    }
    EXPECT_EQ(depth, 0);
    // A5 with 10 mm margins; three pages of one size: two page breaks.
    EXPECT_TRUE(rtf.contains("\\paperw8391\\paperh11906\\margl567\\margr567\\margt567\\margb567"));
    EXPECT_EQ(rtf.count("\\page\\pard"), 2);
    EXPECT_FALSE(rtf.contains("\\sect\\"));
    // Character set 204 is the Cyrillic one; both fonts of the template need it.
    EXPECT_TRUE(rtf.contains("\\fcharset204 DejaVu Serif;"));
    EXPECT_TRUE(rtf.contains("\\fcharset204 DejaVu Sans;"));
    EXPECT_EQ(rtf.count("\\pngblip"), 2); // the picture and the barcode
    // "Ві": Unicode with its Windows-1251 byte; "✓" has none.
    EXPECT_TRUE(rtf.contains("\\u1042\\'c2\\u1110\\'b3"));
    // U+2713 is 10003 in decimal, and the question mark is what a reader without Unicode support
    // shows in its place.
    EXPECT_TRUE(rtf.contains("\\u10003?"));
}

TEST(ReportRtf, PagesOfAnotherSizeStartANewSection) {
    // Built by hand without items, since page size and margins are what this test is about.
    PreparedReport report;
    for (const QSizeF& size : {QSizeF(210, 297), QSizeF(210, 297), QSizeF(297, 210), QSizeF(297, 210)}) {
        PreparedPage page;
        page.size = size;
        page.margins = QMarginsF(20, 10, 10, 10);
        report.pages.push_back(page);
    }
    const QByteArray rtf = ReportExport::toRtf(report);
    // Four pages have three breaks: pages 1 to 2 and 3 to 4 keep their size and take a page break,
    // while 2 to 3 changes it and takes a section break.
    EXPECT_EQ(rtf.count("\\page\\pard"), 2);
    // 297 mm is 16838 twips, 210 mm is 11906 and the 20 mm left margin is 1134.
    EXPECT_EQ(rtf.count("\\sect\\sectd\\sbkpage\\pgwsxn16838\\pghsxn11906\\marglsxn1134"), 1);
    EXPECT_EQ(rtf.count("\\lndscpsxn"), 1);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.trimmed().endsWith("}"));
}

// unrtf draws no shapes: it reads each memo's plain-paragraph result, and
// shows a page break as a rule.
TEST(RenderReportRtf, UnrtfReadsEveryTextOnItsPageInOrder) {
    const QString unrtf = QStandardPaths::findExecutable("unrtf");
    if (unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed (scripts/setup.sh installs it)";
    TestEnv env;
    ReportEngine engine;
    const auto report = rtfReport(engine, env);
    const QString path = env.path("Відомість.rtf");
    ReportExport::toFile(*report, path);
    const QString html = run(unrtf, {"--html", path}, env.workFolder());
    // Cutting at the body keeps the HTML head out of the first page's text.
    const qsizetype body = html.indexOf("<body>");
    ASSERT_GE(body, 0) << html.toStdString();
    const QStringList pages = html.mid(body).split("<hr>");
    // Three pieces mean two rules, one for each page break.
    ASSERT_EQ(pages.size(), 3) << html.toStdString();
    const QList<QStringList> expected = expectedPages(*report);
    for (int p = 0; p < 3; ++p) {
        // Tags and entities undone; a paragraph a line.
        QString page = pages[p];
        // A newline is plain white space in HTML, so a text broken over two lines reads as words
        // with a space between them.
        page.replace("<br>", "\n");
        expectInOrder(QTextDocumentFragment::fromHtml(page).toPlainText(), expected[p], p + 1);
    }
}

// The word boxes of a PDF page as pdftotext -bbox gives them: word ->
// top left corner in millimetres, first occurrence.
QMap<QString, QPointF> wordBoxes(const QString& pdftotext, const QString& pdf, int page,
                                 const QString& folder) {
    // The first and last page options are the same number, so words of other pages cannot mix in.
    const QString out =
        run(pdftotext, {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"}, folder);
    QMap<QString, QPointF> words;
    static const QRegularExpression re(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="[-0-9.]+" yMax="[-0-9.]+">([^<]*)</word>)re");
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        // Words arrive with HTML entities, which have to be undone before they can be looked up as
        // plain text.
        const QString w = QTextDocumentFragment::fromHtml(m.captured(3)).toPlainText();
        // Coordinates are in points, 72 to the inch, so the factor 25.4 / 72 turns them into
        // millimetres.
        if (!words.contains(w))
            words.insert(w, QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) * 25.4 / 72);
    }
    return words;
}

// LibreOffice lays the file out: the same pages, the texts where the PDF
// export puts them, the picture.
TEST(RenderReportRtf, LibreOfficeShowsThePagesAsThePdfExport) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    TestEnv env;
    ReportEngine engine;
    const auto report = rtfReport(engine, env);
    QDir(env.workFolder()).mkpath("lo");
    // LibreOffice names its result after the input file and puts it in the output folder, which is
    // why report.rtf is expected to become lo/report.pdf.
    const QString rtf = env.path("lo/report.rtf"), ours = env.path("ours.pdf");
    ReportExport::toFile(*report, rtf);
    ReportExport::toPdf(*report, ours);
    // The separate profile folder keeps the run apart from the user's settings and from a
    // LibreOffice that is already open.
    run(soffice,
        {"-env:UserInstallation=" + QUrl::fromLocalFile(env.path("profile")).toString(), "--headless",
         "--convert-to", "pdf", "--outdir", env.path("lo"), rtf},
        env.workFolder());
    const QString theirs = env.path("lo/report.pdf");
    // Checked apart from the exit code, which alone does not prove that a file was written.
    ASSERT_TRUE(QFile::exists(theirs));

    const QStringList pages = pdfPages(pdftotext, theirs);
    ASSERT_EQ(pages.size(), 3) << pages.join("\n").toStdString();
    const QList<QStringList> expected = expectedPages(*report);
    for (int p = 0; p < 3; ++p)
        expectInOrder(pages[p], expected[p], p + 1);
    const QString info = run(QStandardPaths::findExecutable("pdfinfo"), {theirs}, env.workFolder());
    EXPECT_TRUE(info.contains(QRegularExpression("Page size: +4(19|20)[.0-9]* x 595"))) << info.toStdString();

    // The first word of each kind of text, within a millimetre of where the
    // PDF export has it.
    for (int page : {1, 3}) {
        const QMap<QString, QPointF> a = wordBoxes(pdftotext, ours, page, env.workFolder());
        const QMap<QString, QPointF> b = wordBoxes(pdftotext, theirs, page, env.workFolder());
        // These three occur on both compared pages; the title and the framed memo exist just on
        // the first, so their words are added there.
        QStringList words = {"Ділянка", "га", "Сторінка"};
        if (page == 1)
            words << "Відомість"
                  << "Рамка"
                  << "{дужки}"
                  << "✓";
        for (const QString& w : words) {
            SCOPED_TRACE(QStringLiteral("page %1, %2").arg(page).arg(w).toStdString());
            // Must come before the lookups: a missing word would read as the point (0, 0), and if
            // both files lacked it, the comparison would pass.
            ASSERT_TRUE(a.contains(w) && b.contains(w));
            EXPECT_NEAR(a[w].x(), b[w].x(), 1.0);
            EXPECT_NEAR(a[w].y(), b[w].y(), 1.0);
        }
    }

    const QString pdfimages = QStandardPaths::findExecutable("pdfimages");
    if (!pdfimages.isEmpty()) {
        // Images without their transparency masks.
        const QStringList images = run(pdfimages, {"-list", theirs}, env.workFolder())
                                       .split('\n', Qt::SkipEmptyParts)
                                       .filter(QRegularExpression("^ *\\d+ +\\d+ +image "));
        // The picture as it is and the barcode painted at 300 dpi.
        ASSERT_EQ(images.size(), 2) << images.join('\n').toStdString();
        // The columns are page, image number, type, width and height.
        EXPECT_TRUE(images[0].simplified().startsWith("1 0 image 60 40")) << images[0].toStdString();
        // At 300 dpi the 50 mm width of the barcode is 590.6 dots and its 10 mm height 118.1,
        // rounded to 591 and 118.
        EXPECT_TRUE(images[1].simplified().startsWith("1 1 image 591 118")) << images[1].toStdString();
    }
}

} // namespace
