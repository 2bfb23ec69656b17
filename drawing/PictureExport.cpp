// Export of the parcel picture to SVG, BMP and JPEG files.
#include "drawing/PictureExport.h"

#include "common/VlmFunctionsText.h"
#include "drawing/PictureCompose.h"
#include "platform/VlmError.h"
#include "platform/picture/Canvas.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtEndian>

namespace PictureExport {
namespace {
// The bitmap is laid out for the reference screen, whatever this one is.
constexpr double ReferenceDpi = 96.0;
// One inch is 25.4 mm, which makes 2540 page units of 0.01 mm.
constexpr double HimetricPerInch = 2540.0;
// Dots per metre of 96 dpi.
constexpr int ReferenceDotsPerMetre = 3780;

int roundInt(long double v) {
    return int(VlmFunctions::RoundHalfEven(v));
}

VlmError writeError(const QString& fileName) {
    return VlmError(QStringLiteral("Не удалось записать файл %1").arg(fileName));
}

// QSaveFile collects the bytes in a temporary file and puts it in the target's place at commit().
// After a failed open, a short write or a failed commit the exception leaves, and an older file of
// that name keeps its content.
void writeWhole(const QString& fileName, const QByteArray& bytes) {
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw writeError(fileName);
}

void put16(QByteArray& b, int at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}
void put32(QByteArray& b, int at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}
} // namespace

// Only the text after the last dot counts: "plan.v2.BMP" gives Bmp. A name without a known suffix,
// ".jpeg" included, keeps Format::None and its own name, which WriteFormats turns into an error.
Target TargetFor(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    Target t;
    t.fileName = fileName;
    if (suffix == QLatin1String("svg")) {
        t.format = Format::Svg;
    } else if (suffix == QLatin1String("wmf") || suffix == QLatin1String("emf")) {
        t.format = Format::Svg;
        // The cut removes the suffix but keeps the dot: "plan.wmf" has 8 characters, the first 5
        // are "plan.", and "svg" follows.
        t.fileName = fileName.left(fileName.size() - suffix.size()) + QStringLiteral("svg");
    } else if (suffix == QLatin1String("bmp")) {
        t.format = Format::Bmp;
    } else if (suffix == QLatin1String("jpg")) {
        t.format = Format::Jpeg;
    }
    return t;
}

// 12010 * 96 / 2540 is 453.92, rounded to 454 screen pixels; 3 * 454 * 0.89 is 1212.18, rounded to
// 1212.
int BitmapSide() {
    const int screenPixels = roundInt((long double)PageSize * ReferenceDpi / HimetricPerInch);
    return roundInt(3 * screenPixels * 0.89L);
}

std::shared_ptr<VectorPicture> ExportMetafile(std::shared_ptr<const VectorPicture> source) {
    auto page = std::make_shared<VectorPicture>(ReferenceDpi);
    page->setSize(PageSize, PageSize);
    Canvas c(*page);
    c.setMapMode(Gdi::MM_HIMETRIC);
    // A white pen and the default white solid brush: the page is white.
    c.pen.color = Qt::white;
    // In MM_HIMETRIC y grows upwards, so a page that runs down from the origin has a negative
    // height. The white rectangle must come before the source, or it would cover it.
    c.rectangle(0, 0, PageSize, -PageSize);
    c.stretchDraw(0, 0, PageSize, -PageSize, std::move(source));
    return page;
}

QImage ExportBitmap(std::shared_ptr<const VectorPicture> source) {
    const int side = BitmapSide();
    QImage image(side, side, QImage::Format_RGB32);
    // 3780 dots per metre times 0.0254 is 96.01 dpi. The resolution is set before the painter
    // opens on the image, and BmpBytes later copies it into the file header.
    image.setDotsPerMeterX(ReferenceDotsPerMetre);
    image.setDotsPerMeterY(ReferenceDotsPerMetre);
    image.fill(Qt::white);
    QPainter p(&image);
    {
        // The inner block ends the canvas's life before the painter it draws through is ended.
        Canvas c(p);
        c.setMapMode(Gdi::MM_HIMETRIC);
        // The himetric size of the bitmap: the whole of it.
        const int extent = roundInt(3 * PageSize * 0.89L);
        // The extent is 3 * 12010 * 0.89 = 32066.7, rounded to 32067 units; at 96 dpi that is
        // 1211.98 pixels, the 1212 of the side.
        c.stretchDraw(0, 0, extent, -extent, std::move(source));
    }
    p.end();
    return image;
}

// Builds the file in memory: a 14-byte file header, a 40-byte info header, then the pixels. Rows
// of 4 bytes per pixel are already multiples of 4, so they need no padding. A side of 1212 gives
// 5875776 pixel bytes and a file of 5875830.
QByteArray BmpBytes(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    constexpr int headers = 14 + 40;
    const qsizetype pixels = qsizetype(w) * h * 4;
    // Zero filling supplies the header fields that are not written below, such as the reserved
    // words and the colour counts.
    QByteArray b(headers + pixels, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, quint32(b.size()));
    // The pixels start right after both headers, at byte 54.
    put32(b, 10, headers);
    put32(b, 14, 40);
    put32(b, 18, quint32(w));
    put32(b, 22, quint32(h)); // positive: bottom-up
    put16(b, 26, 1);
    put16(b, 28, 32);
    put32(b, 30, 0); // BI_RGB
    put32(b, 34, quint32(pixels));
    put32(b, 38, quint32(image.dotsPerMeterX()));
    put32(b, 42, quint32(image.dotsPerMeterY()));
    char* out = b.data() + headers;
    // A positive height means that the bottom row is stored first, so the rows are copied from the
    // last to the first, each pixel as blue, green, red and a zero byte.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            *out++ = char(qBlue(row[x]));
            *out++ = char(qGreen(row[x]));
            *out++ = char(qRed(row[x]));
            *out++ = 0;
        }
    }
    return b;
}

void WriteSvg(const VectorPicture& picture, const QString& fileName) {
    // The partial file lies in the target's own folder, so the rename below need not cross
    // volumes.
    const QString part = fileName + QStringLiteral(".part");
    if (!picture.saveSvg(part)) {
        QFile::remove(part);
        throw writeError(fileName);
    }
    // QFile::rename refuses to replace an existing file, so the older one has to go first.
    QFile::remove(fileName);
    if (!QFile::rename(part, fileName)) {
        QFile::remove(part);
        throw writeError(fileName);
    }
}

QString WriteFormats(const QString& fileName,
                     const std::function<std::shared_ptr<const VectorPicture>()>& page,
                     const std::function<QImage()>& bitmap) {
    const Target t = TargetFor(fileName);
    switch (t.format) {
    case Format::None:
        throw VlmError(QStringLiteral("Рисунок сохраняется только в файлы *.svg, *.bmp и *.jpg; "
                                      "файл %1 не записан")
                           .arg(fileName));
    case Format::Svg:
        // The page is composed before WriteSvg touches the disk, so an exception from the callback
        // leaves the files alone.
        WriteSvg(*page(), t.fileName);
        break;
    case Format::Bmp:
        writeWhole(t.fileName, BmpBytes(bitmap()));
        break;
    case Format::Jpeg: {
        const QImage rgb = bitmap().convertToFormat(QImage::Format_RGB888);
        // The JPEG is encoded in memory, so an encoder failure is reported with its own text
        // before the target is opened.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(100);
        writer.setOptimizedWrite(false);
        writer.setProgressiveScanWrite(false);
        if (!writer.write(rgb))
            throw VlmError(
                QStringLiteral("Не удалось записать файл %1: %2").arg(t.fileName, writer.errorString()));
        writeWhole(t.fileName, buffer.data());
        break;
    }
    }
    return t.fileName;
}

// The callbacks hold `source` by reference, which is sound because WriteFormats calls them before
// it returns.
QString ExportPicture(std::shared_ptr<const VectorPicture> source, const QString& fileName) {
    return WriteFormats(
        fileName, [&source] { return std::shared_ptr<const VectorPicture>(ExportMetafile(source)); },
        [&source] { return ExportBitmap(source); });
}

std::shared_ptr<const VectorPicture> PictureFromSvgFile(const QString& fileName) {
    QSvgRenderer svg(fileName);
    if (!svg.isValid())
        throw VlmError(QStringLiteral("Не удалось прочитать файл %1").arg(fileName));
    // Picture files keep their page in hundredths of a millimetre as the
    // view box; others are taken at the SVG's 90 units per inch.
    QSizeF size = svg.viewBoxF().size();
    // An SVG of 900 units at 90 per inch is 10 inches, so it becomes 25400 page units.
    if (size.isEmpty())
        size = QSizeF(svg.defaultSize()) * HimetricPerInch / 90.0;
    const int w = std::max(1, roundInt(size.width()));
    const int h = std::max(1, roundInt(size.height()));
    // The pixel size follows from the page size: 12010 units give 454 pixels. The lower bound of 1
    // keeps a tiny page from giving an image without pixels.
    QImage image(std::max(1, roundInt(w * ReferenceDpi / HimetricPerInch)),
                 std::max(1, roundInt(h * ReferenceDpi / HimetricPerInch)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        svg.render(&p, QRectF(image.rect()));
    }
    auto picture = std::make_shared<VectorPicture>(ReferenceDpi);
    picture->setSize(w, h);
    Canvas c(*picture);
    c.setMapMode(Gdi::MM_HIMETRIC);
    c.stretchBlt(0, 0, w, -h, image, image.rect(), Gdi::SRCCOPY);
    return picture;
}

// The composed picture is shared, not copied. The blank page is read from its file at each call,
// also when ShowsComposed is set but nothing has been composed yet, and that reading can throw
// VlmError.
std::shared_ptr<const VectorPicture> ShownPicture(const PictureComposer& composer) {
    if (composer.ShowsComposed && composer.Picture)
        return composer.Picture;
    return PictureFromSvgFile(PictureComposer::WhiteFileName());
}

} // namespace PictureExport
