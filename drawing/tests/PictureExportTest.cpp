// Export of the parcel picture: formats by name, the files' sizes and
// encodings as outside tools read them, errors.
#include "drawing/PictureExport.h"
#include "drawing/tests/PictureFixture.h"
#include "platform/VlmError.h"
#include "platform/picture/Canvas.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
// A picture of a window of w x h pixels: a thick black diagonal, a red
// block and a blue ring.
std::shared_ptr<VectorPicture> windowPicture(int w, int h) {
    auto p = std::make_shared<VectorPicture>(96);
    // The size is in hundredths of a millimetre, 2540 to the inch, and the integer division drops
    // the remainder: 400 x 300 pixels at 96 dpi become 10583 x 7937.
    p->setSize(w * 2540 / 96, h * 2540 / 96);
    Canvas c(*p);
    // The line is wide so that its end still covers pixels near the far corner once the picture is
    // scaled to 1212 square.
    c.pen.width = 6;
    c.moveTo(0, 0);
    c.lineTo(w, h);
    c.pen.width = 1;
    c.pen.color = Qt::red;
    c.brush = CanvasBrush{Qt::red, Gdi::BS_SOLID};
    c.rectangle(w / 8, h / 2, w / 3, h - h / 8);
    c.pen = CanvasPen{Qt::blue, Gdi::PS_SOLID, 4};
    // Only the style changes, so the inside of the ring stays unpainted and the background shows
    // through.
    c.brush.style = Gdi::BS_CLEAR;
    c.ellipse(w / 2, h / 8, w - w / 8, h / 2);
    return p;
}

bool haveTool(const char* name) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Waits up to 60 seconds and returns standard output alone. A program that cannot start gives an
// empty string, which the caller's comparison then reports.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A file that cannot be opened gives an empty array, so callers check the size or content before
// reading at fixed offsets.
QByteArray bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The share of pixels whose colours differ by more than a quarter of the
// range in any channel.
double differing(const QImage& a, const QImage& b) {
    // One common pixel format lets images read from BMP and PNG be compared channel by channel.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // Images of different sizes count as wholly different, which also keeps the loops inside both.
    if (x.size() != y.size())
        return 1;
    qint64 n = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            // The comparison yields 0 or 1 and is added up. A channel difference of 64 still
            // passes and 65 counts, so slightly different edge smoothing is tolerated.
            n += std::abs(qRed(p) - qRed(q)) > 64 || std::abs(qGreen(p) - qGreen(q)) > 64 ||
                 std::abs(qBlue(p) - qBlue(q)) > 64;
        }
    // An image without pixels would divide by zero; the caller rules out null images first.
    return double(n) / (x.width() * x.height());
}

// The mask drops the alpha byte, so only red, green and blue decide. The first other pixel ends
// the search.
bool allWhite(const QImage& image) {
    const QImage x = image.convertToFormat(QImage::Format_RGB32);
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            if ((x.pixel(c, r) & 0xFFFFFF) != 0xFFFFFF)
                return false;
    return true;
}
} // namespace

TEST(PictureExport, FinalSuffixInAnyCaseChoosesTheFormat) {
    using F = PictureExport::Format;
    // Only the last suffix counts, and a dot in a folder name is no suffix. The two metafile
    // suffixes are replaced by a lower-case svg, while the rest of the name keeps its case:
    // PLAN.EMF becomes PLAN.svg.
    const struct {
        const char* name;
        F format;
        const char* written;
    } cases[] = {
        {"/t/plan.svg", F::Svg, "/t/plan.svg"},          {"/t/PLAN.BMP", F::Bmp, "/t/PLAN.BMP"},
        {"/t/plan.jpg", F::Jpeg, "/t/plan.jpg"},         {"/t/plan.JPG", F::Jpeg, "/t/plan.JPG"},
        {"/t/plan.wmf", F::Svg, "/t/plan.svg"},          {"/t/PLAN.EMF", F::Svg, "/t/PLAN.svg"},
        {"/t/plan.bmp.jpg", F::Jpeg, "/t/plan.bmp.jpg"}, {"/t/plan.jpg.bmp", F::Bmp, "/t/plan.jpg.bmp"},
        {"/t/plan.png", F::None, "/t/plan.png"},         {"/t/plan", F::None, "/t/plan"},
        {"/t/v1.bmp/plan", F::None, "/t/v1.bmp/plan"},   {"/t/plan.jpeg", F::None, "/t/plan.jpeg"},
    };
    for (const auto& c : cases) {
        const PictureExport::Target t = PictureExport::TargetFor(QString::fromUtf8(c.name));
        EXPECT_EQ(t.format, c.format) << c.name;
        EXPECT_EQ(t.fileName, QString::fromUtf8(c.written)) << c.name;
    }
}

TEST(RenderPictureExport, FilesAsOutsideToolsReadThem) {
    // The expected values come from these programs' output, so without them there is nothing to
    // compare and the test is skipped rather than failed.
    if (!haveTool("identify") || !haveTool("rsvg-convert"))
        GTEST_SKIP() << "ImageMagick's identify or rsvg-convert is not installed";
    QTemporaryDir dir;
    const auto source = windowPicture(400, 300);
    const QString bmp = dir.filePath(QStringLiteral("PLAN.BMP"));
    const QString jpg = dir.filePath(QStringLiteral("plan.jpg"));
    EXPECT_EQ(PictureExport::ExportPicture(source, bmp), bmp);
    EXPECT_EQ(PictureExport::ExportPicture(source, jpg), jpg);
    // The name returned differs from the one asked for, so a caller must go on with the returned
    // one.
    const QString svg = PictureExport::ExportPicture(source, dir.filePath(QStringLiteral("plan.wmf")));
    EXPECT_EQ(svg, dir.filePath(QStringLiteral("plan.svg")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("plan.wmf"))));

    // BMP: 1212 square, 32 bits per pixel in the header, 96 dpi.
    // A header of 40 bytes, which ImageMagick names BMP3.
    EXPECT_EQ(run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), bmp})
                  .toStdString(),
              "BMP3 1212x1212");
    const QByteArray b = bytes(bmp);
    // Stops the test here if the file is shorter than its two headers (14 + 40 bytes), because the
    // reads below use fixed offsets.
    ASSERT_GE(b.size(), 54);
    EXPECT_EQ(qFromLittleEndian<quint16>(b.constData() + 28), 32);
    EXPECT_EQ(qFromLittleEndian<quint32>(b.constData() + 30), 0u) << "uncompressed";
    // The resolution is stored in pixels per metre: 96 / 0.0254 is 3779.5, rounded to 3780.
    EXPECT_EQ(qFromLittleEndian<quint32>(b.constData() + 38), 3780u);
    // Four bytes per pixel need no row padding and no palette follows the headers, so the length
    // is exact: 54 + 5875776 = 5875830.
    EXPECT_EQ(b.size(), 54 + 1212 * 1212 * 4);

    // JPEG: 1212 square, quality 100, three 8-bit channels, baseline.
    EXPECT_EQ(
        run(QStringLiteral("identify"),
            {QStringLiteral("-format"), QStringLiteral("%m %wx%h %Q %[channels] %z %[interlace]"), jpg}),
        QStringLiteral("JPEG 1212x1212 100 srgb 8 None"));
    const QByteArray j = bytes(jpg);
    // Inside the compressed data a 0xFF byte is followed by a stuffed zero, so these two bytes
    // stand for a real frame marker.
    EXPECT_TRUE(j.contains(QByteArray("\xFF\xC0", 2))) << "a baseline frame";
    EXPECT_FALSE(j.contains(QByteArray("\xFF\xC2", 2))) << "no progressive frame";

    // SVG: 120.1 mm square, drawn as the bitmap is.
    const QString svgText = QString::fromUtf8(bytes(svg));
    EXPECT_TRUE(svgText.contains(QStringLiteral("width=\"120.1mm\""))) << svgText.left(400).toStdString();
    EXPECT_TRUE(svgText.contains(QStringLiteral("height=\"120.1mm\"")));
    const QString png = dir.filePath(QStringLiteral("svg.png"));
    // Drawn at the bitmap's size and on white, because the comparison below needs equal sizes and
    // an opaque background. The result goes to the file, and a failure shows as a null image.
    run(QStringLiteral("rsvg-convert"),
        {QStringLiteral("-w"), QStringLiteral("1212"), QStringLiteral("-h"), QStringLiteral("1212"),
         QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), png, svg});
    const QImage fromSvg(png);
    const QImage fromBmp(bmp);
    ASSERT_FALSE(fromSvg.isNull());
    ASSERT_FALSE(fromBmp.isNull());
    // Two blank images would agree perfectly, so the bitmap must first be shown to hold a drawing.
    EXPECT_FALSE(allWhite(fromBmp));
    // One per cent of 1212 x 1212 pixels allows 14689 of them to differ.
    EXPECT_LT(differing(fromSvg, fromBmp), 0.01);
    // The picture fills the square: its diagonal ends in the far corner.
    EXPECT_EQ(fromBmp.pixel(1205, 1205) & 0xFFFFFF, 0u);
}

TEST(RenderPictureExport, TheWindowsSizeChangesNothingOfTheFiles) {
    QTemporaryDir dir;
    QList<QByteArray> svgHeads;
    QList<QByteArray> bmpHeads;
    // A common shape, a very wide one and a very tall one: a size taken from the window would show
    // in at least one of the outputs.
    for (const QSize s : {QSize(400, 300), QSize(1500, 200), QSize(37, 911)}) {
        const auto source = windowPicture(s.width(), s.height());
        const QString name = QStringLiteral("p%1x%2").arg(s.width()).arg(s.height());
        const QString svg = PictureExport::ExportPicture(source, dir.filePath(name + QStringLiteral(".svg")));
        const QString bmp = PictureExport::ExportPicture(source, dir.filePath(name + QStringLiteral(".bmp")));
        const QString jpg = PictureExport::ExportPicture(source, dir.filePath(name + QStringLiteral(".jpg")));
        const QByteArray svgText = bytes(svg);
        // Only the opening tag is kept, from "<svg" up to its ">", since the drawing after it does
        // change with the window.
        svgHeads << svgText.mid(svgText.indexOf("<svg"),
                                svgText.indexOf('>', svgText.indexOf("<svg")) - svgText.indexOf("<svg"));
        bmpHeads << bytes(bmp).left(54);
        EXPECT_EQ(QImage(jpg).size(), QSize(1212, 1212)) << name.toStdString();
    }
    // All heads are equal exactly when the first one occurs as often as there are entries.
    EXPECT_EQ(svgHeads.count(svgHeads.front()), svgHeads.size()) << svgHeads.front().toStdString();
    EXPECT_EQ(bmpHeads.count(bmpHeads.front()), bmpHeads.size());
}

TEST(PictureExport, UnknownSuffixOrUnwritableFolderWritesNothingAndSaysSo) {
    QTemporaryDir dir;
    const auto source = windowPicture(400, 300);
    // A folder in the way of the file, and a folder that does not exist.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.bmp")));
    // The message must name the file that would have been written, hence plan.svg for the request
    // plan.wmf.
    const struct {
        QString name;
        const char* message;
    } cases[] = {
        {dir.filePath(QStringLiteral("plan.png")), "plan.png"},
        {dir.filePath(QStringLiteral("plan")), "plan"},
        {dir.filePath(QStringLiteral("none/plan.bmp")), "none/plan.bmp"},
        {dir.filePath(QStringLiteral("none/plan.jpg")), "none/plan.jpg"},
        {dir.filePath(QStringLiteral("none/plan.wmf")), "none/plan.svg"},
        {dir.filePath(QStringLiteral("taken.bmp")), "taken.bmp"},
    };
    for (const auto& c : cases) {
        try {
            PictureExport::ExportPicture(source, c.name);
            // Not fatal, so the remaining names are still tried.
            ADD_FAILURE() << "no error for " << c.name.toStdString();
        } catch (const VlmError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
    // Checked once after all the failures: no partial file is left, and the missing folder "none"
    // was not created on the way.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"taken.bmp"});
}

VLM_BOTH_BACKENDS(PictureExport, PictureSwitchOffExportsTheBlankPage, DrawDb& t) {
    Composition c(t);
    t.addBoundary(t.addContour(c.parcel), SquareRing(5400000, 1300000, 20));
    // A blank page of the work folder: its left half black.
    QTemporaryDir work;
    {
        // The inner block closes the file, so its text is on disk before a composition reads it.
        QFile f(QDir(work.path()).filePath(QStringLiteral("White.svg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The page is twice as wide as high; the black rectangle covers x from 0 to 5000 of 10000,
        // the left half.
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" "
                "viewBox=\"0 0 10000 5000\"><rect width=\"5000\" height=\"5000\" fill=\"black\"/></svg>\n");
    }
    c.settings.set(Setting::Edit30, work.path());
    c.recalc();
    QTemporaryDir out;
    const QString drawn = out.filePath(QStringLiteral("drawn.bmp"));
    PictureExport::ExportPicture(PictureExport::ShownPicture(*c.pc), drawn);
    // On the blank page this pixel would be black, since 300 is left of the middle at 606.
    EXPECT_EQ(QImage(drawn).pixel(300, 600) & 0xFFFFFF, 0xFFFFFFu) << "the parcel, not the blank page";

    t.host.CheckBox12 = false;
    // The switch acts on the next composition, so the picture has to be composed again before it
    // is exported.
    t.doc->ComposeParcelPicture();
    const QString blank = out.filePath(QStringLiteral("blank.bmp"));
    PictureExport::ExportPicture(PictureExport::ShownPicture(*c.pc), blank);
    const QImage b(blank);
    ASSERT_EQ(b.size(), QSize(1212, 1212));
    // The page is stretched to the square, with the edge at x = 606. Points near the top and the
    // bottom would miss the page if its 2:1 proportions were kept.
    for (const QPoint p : {QPoint(5, 5), QPoint(300, 600), QPoint(600, 1206)})
        EXPECT_EQ(b.pixel(p) & 0xFFFFFF, 0u) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(612, 5), QPoint(900, 600), QPoint(1206, 1206)})
        EXPECT_EQ(b.pixel(p) & 0xFFFFFF, 0xFFFFFFu) << p.x() << "," << p.y();
}
