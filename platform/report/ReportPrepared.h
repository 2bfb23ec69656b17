#pragma once
#include "platform/report/ReportTemplate.h"

#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <memory>
#include <vector>

class QFontMetricsF;
class QPainter;
class QSvgRenderer;

// A prepared report: pages of placed objects with their final texts, ready
// to paint, print or export. Geometry in millimetres from the page's top left.

struct ReportPicture {
    QImage image;
    std::shared_ptr<QSvgRenderer> svg;
    QSizeF naturalSize; // for keeping the aspect ratio
};

struct PreparedLine {
    QString text;
    bool paragraphEnd = true; // justified text stretches every other line
    double width = 0;         // painter units (0.01 mm), measured once when prepared
};

struct PreparedItem {
    std::shared_ptr<const ReportObject> object; // kind and look
    QRectF rect;                                // lines run from topLeft to bottomRight
    QString text;                               // memo text; barcode's human-readable line
    // The memo text broken to the object's width; empty when the text is a
    // single line that fits (most table cells), which is then `text` itself.
    std::vector<PreparedLine> lines;
    double textWidth = 0; // painter units, for a text without `lines`
    bool numeric = false; // the memo shows one number (exports keep it a number)
    double number = 0;
    std::shared_ptr<const ReportPicture> picture;
    std::vector<std::uint8_t> modules; // barcode

    size_t lineCount() const { return lines.empty() ? (text.isEmpty() ? 0 : 1) : lines.size(); }
    template <class F> void forEachLine(F&& f) const {
        if (lines.empty()) {
            if (!text.isEmpty())
                f(PreparedLine{text, true, textWidth});
            return;
        }
        for (const PreparedLine& l : lines)
            f(l);
    }
};

struct PreparedPage {
    QSizeF size;       // mm
    QMarginsF margins; // mm, the template page's; the items are placed already
    std::vector<PreparedItem> items;
};

struct PreparedReport {
    QString name;
    int copies = 1;
    bool collate = true;
    std::vector<PreparedPage> pages;
};

// Text measurement and painting shared by preparation and output. Painting
// works in hundredths of a millimetre, so text is laid out the same way on
// the screen, the printer and in a PDF.
namespace ReportRender {
constexpr double kPadX = 0.5; // mm between a memo's edge and its text
constexpr double kPadY = 0.3;

QFont makeFont(const ReportFont& f);
struct TextMetrics {
    QFont font;
    std::shared_ptr<const QFontMetricsF> fm; // in painter units (0.01 mm)
    double lineHeight = 0;                   // mm
    double ascent = 0;                       // mm
};
TextMetrics metrics(const ReportFont& f);
// Breaks the text into lines that fit widthMm (with the padding taken off).
std::vector<PreparedLine> wrap(const QString& text, const TextMetrics& m, double widthMm, bool wordWrap);
// Lays out a memo item's text (its `lines` and `textWidth`) for its rectangle.
void layOut(PreparedItem& item, const TextMetrics& m, bool wordWrap);
// Paints a page onto a painter whose origin is the page's top left corner;
// dotsPerMm is the painter's device resolution times its zoom.
void paintPage(QPainter& painter, const PreparedPage& page, double dotsPerMm);

// Held while a long report goes to a PDF or a printer. The paint engine
// builds every page in a fresh buffer; with the C library's usual settings
// each page then maps and unmaps that memory again, which on a large heap
// costs more than the drawing. The heap keeps its memory meanwhile and gives
// it back at the end.
class HeapKeeper {
public:
    HeapKeeper();
    ~HeapKeeper();
    HeapKeeper(const HeapKeeper&) = delete;
    HeapKeeper& operator=(const HeapKeeper&) = delete;
};
} // namespace ReportRender
