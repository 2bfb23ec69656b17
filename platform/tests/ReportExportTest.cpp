/*
 * Exports prepared reports to xlsx, plain text and PDF, and reads the results back with small
 * parsers written here or with command-line tools, so the exporters are not judged by their own
 * code. The first tests share one report built from a template file and two in-memory sources; the
 * zip reader unpacks the workbook and the sheet reader turns its XML into a map from cell to
 * value. The picture tests skip the exporters: they write an SVG to a temporary folder, prepare an
 * inline template that points at it, paint the page into an image and check single pixels.
 */
#include "platform/report/ReportExport.h"
#include "platform/report/ReportEngine.h"

#include "testsupport/PdfText.h"
#include "testsupport/TestEnv.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// The macro is joined to "/" by literal concatenation, so it has to be defined as a string
// literal.
QString data(const char* name) {
    return QStringLiteral(VLM_TEST_DATA "/") + QString::fromUtf8(name);
}

// The template, both sources and the variable are set before prepare(), which lays the report out
// from them. The second row holds "&", "<" and ">" so that an export with broken XML escaping
// shows up. "Parts" has a field but no rows, which exercises an empty data set.
std::shared_ptr<const PreparedReport> bandsReport(ReportEngine& engine) {
    engine.loadFromFile(data("bands.frf"));
    auto items = std::make_shared<ReportMemoryDataSource>(QStringList{"Id", "Name", "Amount"});
    items->addRow({1, "Alpha", 10.5});
    items->addRow({2, "Beta & Co <1>", 3});
    engine.setDataSource("Items", items);
    engine.setDataSource("Parts", std::make_shared<ReportMemoryDataSource>(QStringList{"Part"}));
    engine.setVariable("Caption", "відомість");
    engine.prepare();
    return engine.prepared();
}

// Bytes go through quint8 because a plain char may be signed and would smear its sign over the
// high byte. The bytes 50 4B give 0x4B50. The caller keeps at + 1 inside the array.
quint16 le16(const QByteArray& b, qsizetype at) {
    return static_cast<quint16>(static_cast<quint8>(b[at]) | (static_cast<quint8>(b[at + 1]) << 8));
}
// The high half is widened before the shift, since shifting a promoted int by 16 could run into
// its sign bit. The bytes 50 4B 03 04 give 0x04034B50.
quint32 le32(const QByteArray& b, qsizetype at) {
    return le16(b, at) | (static_cast<quint32>(le16(b, at + 2)) << 16);
}

// Bit-by-bit form of the checksum zip uses. The mask 0 - (c & 1) is all ones when the low bit is
// set and zero otherwise, so the polynomial is applied without a branch. Starting from all ones
// and inverting at the end is part of the definition; empty input gives 0.
quint32 crc32(const QByteArray& data) {
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data) {
        c ^= static_cast<quint8>(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// The entries of a zip of stored files, read through its central directory.
QMap<QString, QByteArray> unzipStored(const QByteArray& zip) {
    QMap<QString, QByteArray> files;
    // Searched from the back because the end record closes the archive, while the same four bytes
    // could also turn up inside an entry's data.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    EXPECT_GE(end, 0);
    if (end < 0)
        return files;
    // In the end record, offset 10 holds the number of entries and offset 16 the position of the
    // central directory.
    const int count = le16(zip, end + 10);
    qsizetype at = le32(zip, end + 16);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(le32(zip, at), 0x02014b50u);
        const quint16 method = le16(zip, at + 10);
        const quint32 crc = le32(zip, at + 16);
        const quint32 size = le32(zip, at + 20);
        const quint16 nameLen = le16(zip, at + 28);
        const quint16 extra = le16(zip, at + 30), comment = le16(zip, at + 32);
        const quint32 local = le32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        // Method 0 means stored, so the bytes in the archive are the content itself and can be cut
        // out without inflating.
        EXPECT_EQ(method, 0) << name.toStdString();
        EXPECT_EQ(le32(zip, local), 0x04034b50u);
        // The local header has 30 fixed bytes, then its own name and extra field. Their lengths
        // are read again here because the local extra field may differ in length from the one in
        // the central directory.
        const qsizetype dataAt = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
        const QByteArray content = zip.mid(dataAt, size);
        EXPECT_EQ(crc32(content), crc) << name.toStdString();
        files.insert(name, content);
        // A directory record is 46 fixed bytes followed by name, extra field and comment; leaving
        // one out would put the next signature check at the wrong place.
        at += 46 + nameLen + extra + comment;
    }
    return files;
}

// Cell reference -> value, numbers marked with a leading "#".
QMap<QString, QString> cells(const QByteArray& sheet) {
    QMap<QString, QString> out;
    QXmlStreamReader xml(sheet);
    QString ref;
    bool number = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value("r").toString();
            // A cell without a type attribute is numeric in a sheet. The flag and the reference
            // stay set until the next cell starts, so the nested text or value element picks them
            // up.
            number = xml.attributes().value("t").isEmpty();
        } else if (xml.isStartElement() &&
                   (xml.name() == QLatin1String("t") || xml.name() == QLatin1String("v"))) {
            out[ref] = (number ? "#" : "") + xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

TEST(ReportExport, XlsxHoldsTheTextsInRowsAndColumnsAndNumbersAsNumbers) {
    TestEnv env;
    ReportEngine engine;
    const auto report = bandsReport(engine);
    const QString path = env.path("report.xlsx");
    ReportExport::toXlsx(*report, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QMap<QString, QByteArray> files = unzipStored(f.readAll());
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                             "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/worksheets/sheet1.xml"})
        EXPECT_TRUE(files.contains(part)) << part;
    const QMap<QString, QString> c = cells(files.value("xl/worksheets/sheet1.xml"));
    // Columns: x = 10 (names, title...) and x = 110 (amounts); one row per band.
    EXPECT_EQ(c.value("A1"), "Заголовок відомість");
    EXPECT_EQ(c.value("A2"), "Шапка");
    EXPECT_EQ(c.value("A3"), "1. Alpha");
    // The cell keeps the plain number 10.5, although the text export shows the same amount as
    // 10,50.
    EXPECT_EQ(c.value("B3"), "#10.5");
    EXPECT_EQ(c.value("A4"), "2. Beta & Co <1>");
    EXPECT_EQ(c.value("B4"), "#3");
    EXPECT_EQ(c.value("A5"), "Итого: 2 записи, сумма 13,50");
    EXPECT_EQ(c.value("A6"), "Подвал 1");
    // Six cells in column A and two in column B, so a stray or empty extra cell fails the test.
    EXPECT_EQ(c.size(), 8);

    // An archive tool, where one is installed, agrees the file is sound.
    const QString unzip = QStandardPaths::findExecutable("unzip");
    if (!unzip.isEmpty()) {
        QProcess p;
        p.start(unzip, {"-tq", path});
        ASSERT_TRUE(p.waitForFinished());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }
}

TEST(ReportExport, TextPutsEachBandOnItsLineAndColumnsSideBySide) {
    ReportEngine engine;
    const QString text = ReportExport::toText(*bandsReport(engine));
    const QStringList lines = text.split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0].trimmed(), "Заголовок відомість");
    EXPECT_EQ(lines[1].trimmed(), "Шапка");
    // Not trimmed, unlike the lines above: the five leading spaces check that the memo's left
    // offset survives as an indent.
    EXPECT_TRUE(lines[2].startsWith("     1. Alpha")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith("10,50")) << lines[2].toStdString();
    // The " +" accepts a gap of one or more spaces, and "$" demands that the amount ends the line.
    EXPECT_TRUE(lines[3].contains(QRegularExpression("2\\. Beta & Co <1> +3,00$")));
    EXPECT_TRUE(text.contains("Итого: 2 записи, сумма 13,50"));
    EXPECT_FALSE(text.contains('\f')); // one page
}

TEST(RenderReportExport, PdfCarriesTheTextOfEveryPage) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    TestEnv env;
    ReportEngine engine;
    engine.loadFromFile(data("pages.frf"));
    auto rows = std::make_shared<ReportMemoryDataSource>(QStringList{"N"});
    for (int i = 1; i <= 40; ++i)
        rows->addRow({i});
    engine.setDataSource("Rows", rows);
    engine.prepare();
    // The Cyrillic name also checks that a non-ASCII path reaches both the exporter and the tool.
    const QString pdf = env.path("Звіт.pdf");
    ReportExport::toPdf(*engine.prepared(), pdf);
    QProcess p;
    p.start(pdftotext, {"-enc", "UTF-8", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext closes a page with a form feed, so the empty piece after the last one has to be
    // dropped.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains("Строка 1 на странице 1"));
    EXPECT_TRUE(pages[0].contains("Страница 1 из 3"));
    EXPECT_FALSE(pages[0].contains("Продолжение"));
    EXPECT_TRUE(pages[1].contains("Продолжение"));
    EXPECT_TRUE(pages[2].contains("Строка 40 на странице 3"));
    EXPECT_TRUE(pages[2].contains("Страница 3 из 3"));

    // An A5 page: 148 x 210 mm, 420 x 595 points.
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    if (!pdfinfo.isEmpty()) {
        QProcess info;
        info.start(pdfinfo, {pdf});
        ASSERT_TRUE(info.waitForFinished(30000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // 148 mm is 419.5 points, hence 419 or 420 depending on rounding.
        EXPECT_TRUE(out.contains(QRegularExpression("Page size: +4(19|20)[.0-9]* x 595")))
            << out.toStdString();
    }
}

// The parent folder does not exist, so writing fails for each format, and the four exporters have
// to raise the same kind of error with the same opening words.
TEST(ReportExport, UnwritablePathIsReported) {
    ReportEngine engine;
    const auto report = bandsReport(engine);
    for (const char* ext : {".pdf", ".rtf", ".txt", ".xlsx"}) {
        const QString path = QString("/nonexistent-folder/r") + ext;
        try {
            ReportExport::toFile(*report, path);
            ADD_FAILURE() << ext;
        } catch (const VlmError& e) {
            EXPECT_TRUE(e.message().startsWith("Не удалось записать файл")) << e.message().toStdString();
        }
    }
    // An extension with no exporter is answered with false, not with an exception.
    EXPECT_FALSE(ReportExport::toFile(*report, "r.doc"));
}

// A picture file written in the working folder, and the report of the
// template prepared with the folder as StartPath; its first page painted at
// 10 dots a millimetre into a white image of `size` dots.
struct PictureBench {
    TestEnv env;
    ReportEngine engine;
    QImage image;

    PictureBench(const char* file, const QByteArray& svg, const QByteArray& xml, int size) {
        QFile f(env.path(file));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(svg);
        // Closing flushes the buffered bytes, so the whole drawing is on disk before prepare()
        // runs.
        f.close();
        engine.setVariable("StartPath", env.workFolder());
        engine.loadFromXml(xml, "pic.frf");
        engine.prepare();
        image = QImage(size, size, QImage::Format_RGB32);
        image.fill(Qt::white);
        // The painter ends with the constructor, so the image is finished before a test reads its
        // pixels.
        QPainter p(&image);
        ReportRender::paintPage(p, page(), 10);
    }
    // Returns a reference into the prepared report, not a copy; do not keep it longer than the
    // bench.
    const PreparedPage& page() const { return engine.prepared()->pages[0]; }
};

TEST(RenderReportPicture, PicturesComeFromFilesAndOldMetafileNamesFindTheSvg) {
    const PictureBench b(
        "Tmp.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 50">
                 <rect x="0" y="0" width="100" height="50" fill="#ff0000"/></svg>)",
        R"(<report><page size="A4" marginLeft="0" marginTop="0">
        <band type="reportTitle" name="Title" height="60">
          <picture name="Plan" x="0" y="0" width="40" height="40" file="[StartPath + '\Tmp.Wmf']"/>
          <picture name="Missing" x="50" y="0" width="40" height="40" file="Нема.png"/>
        </band></page></report>)",
        600);
    // A file that cannot be found leaves the item in the page, just without a picture, and
    // preparing still succeeds.
    ASSERT_TRUE(b.page().items[0].picture);
    EXPECT_FALSE(b.page().items[1].picture);
    // Kept to its 2:1 shape: 40 x 20 mm, centred in the 40 x 40 mm frame.
    EXPECT_EQ(b.image.pixelColor(200, 200), QColor(Qt::red));
    // The frame is 400 dots square and the drawing 400 x 200, so it fills rows 100 to 300; rows 50
    // and 350 stay blank.
    EXPECT_EQ(b.image.pixelColor(200, 50), QColor(Qt::white));
    EXPECT_EQ(b.image.pixelColor(200, 350), QColor(Qt::white));
}

// A drawing reaching past its view box, as a zoomed view writes it, is cut at
// the picture's frame: the title printed above stays clear.
TEST(RenderReportPicture, DrawingBeyondItsViewBoxStaysInTheFrame) {
    const PictureBench b(
        "Zoomed.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="40mm" height="40mm" viewBox="0 0 40 40">
                 <rect x="-100" y="-100" width="240" height="240" fill="#0000ff"/></svg>)",
        R"(<report><page size="A4" marginLeft="0" marginTop="0">
        <band type="reportTitle" name="Title" height="100">
          <memo name="Caption" x="0" y="0" width="100" height="10">ДЕРЖАВНИЙ АКТ</memo>
          <picture name="Plan" x="30" y="30" width="40" height="40" file="[StartPath + '\Zoomed.svg']"/>
        </band></page></report>)",
        1000);
    EXPECT_EQ(b.image.pixelColor(500, 500), QColor(Qt::blue));
    // The frame covers dots 300 to 700 both ways, while the drawing would reach from below 0 to
    // beyond 1000. Four points lie 50 dots outside one side each, and the last lies in the
    // caption's area.
    for (const QPoint at :
         {QPoint(500, 250), QPoint(250, 500), QPoint(750, 500), QPoint(500, 750), QPoint(50, 50)})
        EXPECT_NE(b.image.pixelColor(at), QColor(Qt::blue)) << at.x() << "," << at.y();
}

} // namespace
