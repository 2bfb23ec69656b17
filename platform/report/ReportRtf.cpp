/*
 * Builds the RTF bytes of a prepared report in memory. document() walks the pages and sends each
 * item to the writer for its type, and these append shapes to one body buffer through beginShape()
 * and prop(). Fonts and colours get their table numbers when the body first uses them, so the body
 * is written first and the header, which has to stand before it, is put together afterwards.
 * Layout stays in millimetres until output, where positions become twips and line widths and text
 * insets EMU. Vector pictures and barcodes are rasterized on the way.
 */
#include "platform/report/ReportExport.h"
#include "platform/system/CodePage.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

// Rich text of a prepared report. Every object is a drawing object fixed to
// its page at the place the PDF gives it: memos are text boxes, pictures and
// barcodes PNG pictures, frames, lines and shapes drawing shapes. None of them
// takes room in the text flow ("in front of text"), so a page full of
// objects never pushes its anchor paragraph, and with it the objects, onto
// the next page. Each page is one small paragraph that holds its objects,
// with a page break (a new section where the page size changes) between
// pages. Readers that draw no shapes read each memo's text from the shape's
// plain-paragraph result, page after page.

namespace {

// A twip is 1/1440 inch: an A4 width of 210 mm gives 11906.
constexpr double kTwipsPerMm = 1440.0 / 25.4;
// An inch has 914400 EMU, so a line of 0.25 mm is 9000.
constexpr double kEmuPerMm = 36000.0;
constexpr double kPictureDotsPerMm = 300.0 / 25.4; // vector pictures and barcodes become PNG at 300 dpi
constexpr int kMaxPictureSide = 6000;              // pixels

int twips(double mm) {
    return static_cast<int>(std::lround(mm * kTwipsPerMm));
}
int emu(double mm) {
    return static_cast<int>(std::lround(mm * kEmuPerMm));
}
QByteArray num(long long v) {
    return QByteArray::number(v);
}

// RTF text: ASCII as it stands (with the three special characters escaped),
// everything else as \uN with the Windows-1251 byte, or "?", for readers
// without Unicode.
void appendText(QByteArray& out, QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\t') {
            // The space ends the control word and isn't shown; without it, a following letter
            // would be read as part of the word.
            out += "\\tab ";
        } else if (u < 0x20) {
            // Other control characters are dropped. Line and paragraph breaks come from the
            // layout, not from the text.
            continue;
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            out += "\\u";
            // Values above 32767 turn negative: U+FEFF is written as -257.
            out += num(static_cast<qint16>(u)); // a signed 16-bit number
            const unsigned char b = CodePage::unicodeToChar(u, CodePage::Page::Cp1251);
            if (b != 0) {
                out += "\\'";
                out += QByteArray(1, static_cast<char>(b)).toHex();
            } else {
                out += '?';
            }
        }
    }
}

// Margins count as well as size: two pages of equal size but different margins are put in separate
// sections.
struct PageGeometry {
    QSizeF size;
    QMarginsF margins;
    bool operator==(const PageGeometry& o) const { return size == o.size && margins == o.margins; }
};

class RtfWriter {
public:
    QByteArray document(const PreparedReport& report);

private:
    int font(const QString& family);
    int color(const QColor& c);
    const ReportRender::TextMetrics& metrics(const ReportObject& o);
    // Shape properties hold a colour as one number with red in the lowest byte: pure red is 255,
    // pure blue 16711680.
    static QByteArray bgr(const QColor& c) { return num(c.red() | (c.green() << 8) | (c.blue() << 16)); }

    void beginShape(const QRectF& r, int shapeType);
    void prop(const char* name, const QByteArray& value);
    void lineLook(double widthMm, const QColor& color, ReportLineStyle style = ReportLineStyle::Solid);
    void noLine() { prop("fLine", "0"); }
    void fillLook(const QColor& fill);

    void writeMemo(const PreparedItem& item);
    QByteArray memoParagraphs(const PreparedItem& item, int spaceBefore);
    void writeFrame(const QRectF& r, const ReportFrame& f);
    void writeLine(const QPointF& a, const QPointF& b, double widthMm, const QColor& c,
                   ReportLineStyle style);
    void writePicture(const PreparedItem& item);
    void writeBarcode(const PreparedItem& item);
    void writePng(const QRectF& r, const QByteArray& png, QSize pixels, const QString& fallbackText);
    void writeShape(const PreparedItem& item);

    // Grows over the whole run and is never cleared, so a writer serves one report.
    QByteArray m_body;
    // The position in this list is the number already written to the body as \fN; entries may only
    // be appended, never moved. The same goes for m_colors, shifted by one.
    QStringList m_fonts;
    QList<QRgb> m_colors;
    int m_shapeId = 0;
    // PNG data of each picture at each pixel size: a picture repeated on
    // every page is encoded once.
    std::map<std::tuple<const ReportPicture*, int, int>, QByteArray> m_pngs;
    // Keyed by address, so the report's objects must stay alive while the writer works.
    std::unordered_map<const ReportObject*, ReportRender::TextMetrics> m_metrics;
};

const ReportRender::TextMetrics& RtfWriter::metrics(const ReportObject& o) {
    auto it = m_metrics.find(&o);
    if (it == m_metrics.end())
        it = m_metrics.emplace(&o, ReportRender::metrics(o.font)).first;
    return it->second;
}

// Returns the font's table number and adds the family on first use, with Arial standing in for an
// empty name.
int RtfWriter::font(const QString& family) {
    const QString name = family.isEmpty() ? QStringLiteral("Arial") : family;
    int i = static_cast<int>(m_fonts.indexOf(name));
    if (i < 0) {
        i = static_cast<int>(m_fonts.size());
        m_fonts << name;
    }
    return i;
}

int RtfWriter::color(const QColor& c) {
    // An invalid colour counts as black.
    const QRgb rgb = (c.isValid() ? c : QColor(Qt::black)).rgb() | 0xFF000000u;
    int i = static_cast<int>(m_colors.indexOf(rgb));
    if (i < 0) {
        i = static_cast<int>(m_colors.size());
        m_colors << rgb;
    }
    return i + 1; // entry 0 is the reader's automatic colour
}

// Opens two groups, the shape and its instruction part, and leaves both open. The caller adds
// properties and closes them, usually with "}}". The rectangle should be normalized, since its
// edges are written as left, top, right and bottom.
void RtfWriter::beginShape(const QRectF& r, int shapeType) {
    // The counter is also the z-order, so shapes written later lie above earlier ones, as when
    // painting.
    ++m_shapeId;
    m_body +=
        "{\\shp{\\*\\shpinst\\shpleft" + num(twips(r.left())) + "\\shptop" + num(twips(r.top())) +
        "\\shpright" + num(twips(r.right())) + "\\shpbottom" + num(twips(r.bottom())) +
        "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz" +
        num(m_shapeId) + "\\shplid" + num(1024 + m_shapeId);
    prop("shapeType", num(shapeType));
    prop("posrelh", "1"); // page
    prop("posrelv", "1");
}

// Name and value go in unescaped, which lets writePng() pass a whole picture group as a value.
// Free text has to go through appendText() instead.
void RtfWriter::prop(const char* name, const QByteArray& value) {
    m_body += "{\\sp{\\sn ";
    m_body += name;
    m_body += "}{\\sv " + value + "}}";
}

// The width is at least 1 EMU, and 0.1 mm gives 3600. A solid line writes no dash property, as
// that is the default.
void RtfWriter::lineLook(double widthMm, const QColor& c, ReportLineStyle style) {
    prop("fLine", "1");
    prop("lineColor", bgr(c));
    prop("lineWidth", num(std::max(1, emu(widthMm))));
    if (style == ReportLineStyle::Dash)
        prop("lineDashing", "1");
    else if (style == ReportLineStyle::Dot)
        prop("lineDashing", "2");
}

// The "0" is written out because a shape is filled by default. A fully transparent colour counts
// as no fill.
void RtfWriter::fillLook(const QColor& fill) {
    if (fill.isValid() && fill.alpha() > 0) {
        prop("fFilled", "1");
        prop("fillColor", bgr(fill));
    } else {
        prop("fFilled", "0");
    }
}

// Returns the memo's text without touching the body, though it may add to the font and colour
// tables. writeMemo() calls it once for the text box and once for the plain result.
QByteArray RtfWriter::memoParagraphs(const PreparedItem& item, int spaceBefore) {
    const ReportObject& o = *item.object;
    const ReportRender::TextMetrics& m = metrics(o);
    // Resets paragraph and character formatting, so nothing carries over from the text before.
    QByteArray para = "\\pard\\plain";
    switch (o.align) {
    case ReportHAlign::Left:
        para += "\\ql";
        break;
    case ReportHAlign::Center:
        para += "\\qc";
        break;
    case ReportHAlign::Right:
        para += "\\qr";
        break;
    case ReportHAlign::Justify:
        para += "\\qj";
        break;
    }
    // Exactly the line pitch the page layout used.
    para += "\\sl-" + num(std::max(1, twips(m.lineHeight))) + "\\slmult0";
    // RTF counts font sizes in half points: 10.5 points become 21, and the least allowed here is
    // 2, one point.
    QByteArray chars = "\\f" + num(font(o.font.family)) + "\\fs" +
                       num(std::max(2L, std::lround(o.font.size * 2))) + "\\cf" + num(color(o.font.color));
    if (o.font.bold)
        chars += "\\b";
    if (o.font.italic)
        chars += "\\i";
    if (o.font.underline)
        chars += "\\ul";
    chars += ' ';

    // The lines as laid out, each source paragraph a paragraph. Justified
    // text goes as whole paragraphs: the reader breaks and stretches it.
    QByteArray out;
    // The space before goes to the first paragraph alone; it shifts the text as a block to its
    // vertical alignment.
    bool first = true;
    bool open = false;
    auto startParagraph = [&] {
        out += para;
        if (first && spaceBefore > 0)
            out += "\\sb" + num(spaceBefore);
        out += chars;
        first = false;
        open = true;
    };
    bool lineStarted = false;
    // Lines "a", "b" and "c", with "b" and "c" ending paragraphs, become "a\line b\par" and
    // "c\par". In justified text a space replaces \line, so the reader is free to break elsewhere.
    item.forEachLine([&](const PreparedLine& l) {
        if (!open) {
            startParagraph();
            lineStarted = false;
        }
        if (lineStarted)
            out += o.align == ReportHAlign::Justify ? QByteArray(" ") : QByteArray("\\line ");
        appendText(out, l.text);
        lineStarted = true;
        if (l.paragraphEnd) {
            out += "\\par\n";
            open = false;
        }
    });
    // Closes a paragraph whose last line wasn't marked as its end.
    if (open)
        out += "\\par\n";
    // A memo with a fill but no text still gets one tiny paragraph for its text box.
    if (out.isEmpty())
        out = "\\pard\\plain\\fs2\\par\n";
    return out;
}

void RtfWriter::writeMemo(const PreparedItem& item) {
    const ReportObject& o = *item.object;
    const QRectF r = item.rect.normalized();
    const bool hasText = item.lineCount() > 0;
    const bool filled = o.fill.isValid() && o.fill.alpha() > 0;
    // A memo with neither text nor fill needs no text box, only its frame.
    if (hasText || filled) {
        // Where the first line starts below the box's top, as painted.
        const ReportRender::TextMetrics& m = metrics(o);
        const double textHeight = m.lineHeight * static_cast<double>(item.lineCount());
        double top = ReportRender::kPadY;
        if (o.valign == ReportVAlign::Center)
            top = (r.height() - textHeight) / 2;
        else if (o.valign == ReportVAlign::Bottom)
            top = r.height() - ReportRender::kPadY - textHeight;
        // The box's top inset already supplies kPadY, so only the rest is added. If the inset were
        // 1 mm and the text began at 5 mm, this would be 4 mm, or 227 twips. Text too tall for the
        // box gives a negative value and starts at the inset.
        const int spaceBefore = std::max(0, twips(top - ReportRender::kPadY));

        beginShape(r, 202); // text box
        noLine();
        fillLook(o.fill);
        prop("dxTextLeft", num(emu(ReportRender::kPadX)));
        prop("dxTextRight", num(emu(ReportRender::kPadX)));
        prop("dyTextTop", num(emu(ReportRender::kPadY)));
        prop("dyTextBottom", "0");
        // Keeps the box at its laid-out size whatever the reader's text measures.
        prop("fFitShapeToText", "0");
        // The two braces end the text and the instruction part, but the shape's own group stays
        // open: the plain result belongs inside it.
        m_body += "{\\shptxt " + memoParagraphs(item, spaceBefore) + "}}";
        if (hasText)
            m_body += "{\\shprslt " + memoParagraphs(item, 0) + "}";
        m_body += "}\n";
    }
    // Written after the text box, so its higher z-order keeps the fill from covering it.
    writeFrame(r, o.frame);
}

void RtfWriter::writeLine(const QPointF& a, const QPointF& b, double widthMm, const QColor& c,
                          ReportLineStyle style) {
    const QRectF box = QRectF(a, b).normalized();
    beginShape(box, 20); // line: from the box's top left to its bottom right unless flipped
    // Normalizing the box loses the line's direction. From (0, 10) to (20, 0) just one axis runs
    // backwards, so the line is the other diagonal and needs the flip; with both reversed it is
    // the same diagonal again.
    if ((b.x() < a.x()) != (b.y() < a.y()))
        prop("fFlipH", "1");
    lineLook(widthMm, c, style);
    prop("fFilled", "0");
    m_body += "}}\n";
}

void RtfWriter::writeFrame(const QRectF& r, const ReportFrame& f) {
    if (!f.any())
        return;
    // One rectangle replaces four line shapes when all sides are drawn.
    if (f.left && f.top && f.right && f.bottom) {
        beginShape(r, 1); // rectangle
        lineLook(f.width, f.color);
        prop("fFilled", "0");
        m_body += "}}\n";
        return;
    }
    if (f.left)
        writeLine(r.topLeft(), r.bottomLeft(), f.width, f.color, ReportLineStyle::Solid);
    if (f.top)
        writeLine(r.topLeft(), r.topRight(), f.width, f.color, ReportLineStyle::Solid);
    if (f.right)
        writeLine(r.topRight(), r.bottomRight(), f.width, f.color, ReportLineStyle::Solid);
    if (f.bottom)
        writeLine(r.bottomLeft(), r.bottomRight(), f.width, f.color, ReportLineStyle::Solid);
}

void RtfWriter::writePng(const QRectF& r, const QByteArray& png, QSize pixels, const QString& fallbackText) {
    beginShape(r, 75); // picture frame
    noLine();
    prop("fFilled", "0");
    QByteArray hex = png.toHex();
    // Breaks the hex data into lines of 128 digits. The step is 129 because each inserted newline
    // moves the rest along by one: breaks fall at 128, then 257.
    for (qsizetype at = 128; at < hex.size(); at += 129)
        hex.insert(at, '\n');
    // The first pair of sizes is the image's own in pixels, the goal pair the size on the page in
    // twips.
    prop("pib", "{\\pict\\pngblip\\picw" + num(pixels.width()) + "\\pich" + num(pixels.height()) +
                    "\\picwgoal" + num(twips(r.width())) + "\\pichgoal" + num(twips(r.height())) + "\n" +
                    hex + "}");
    // Ends only the instruction part, so that the fallback text can still go into the shape's
    // group.
    m_body += '}';
    if (!fallbackText.isEmpty()) {
        m_body += "{\\shprslt\\pard\\plain ";
        appendText(m_body, fallbackText);
        m_body += "\\par}";
    }
    m_body += "}\n";
}

// A null image can't be saved and leaves the array empty.
QByteArray pngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QSize rasterSize(const QSizeF& mm) {
    // The tightest of the three scales wins. 100 by 50 mm gives 1181 by 591 pixels, while a
    // picture 1000 mm wide drops to 6 pixels per millimetre to stay at 6000. The 0.01 keeps a zero
    // side from dividing by zero.
    const double scale = std::min({kPictureDotsPerMm, kMaxPictureSide / std::max(mm.width(), 0.01),
                                   kMaxPictureSide / std::max(mm.height(), 0.01)});
    return QSize(std::max(1, static_cast<int>(std::lround(mm.width() * scale))),
                 std::max(1, static_cast<int>(std::lround(mm.height() * scale))));
}

void RtfWriter::writePicture(const PreparedItem& item) {
    const ReportObject& o = *item.object;
    const QRectF r = item.rect.normalized();
    const ReportPicture* pic = item.picture.get();
    if (pic && r.width() > 0 && r.height() > 0) {
        QRectF target = r;
        const QSizeF natural = pic->naturalSize;
        if (o.pictureMode == ReportPictureMode::KeepAspect && natural.width() > 0 && natural.height() > 0) {
            const QSizeF fitted = natural.scaled(r.size(), Qt::KeepAspectRatio);
            target = QRectF(r.left() + (r.width() - fitted.width()) / 2,
                            r.top() + (r.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        }
        // Bitmaps keep their own pixels and the reader scales them; a drawing is rasterized for
        // the size it has on the page.
        QSize pixels = pic->svg ? rasterSize(target.size()) : pic->image.size();
        // Creates an empty entry on first use, and the reference fills it in place. One drawing at
        // two sizes takes two entries.
        QByteArray& png = m_pngs[{pic, pixels.width(), pixels.height()}];
        if (png.isEmpty()) {
            if (pic->svg) {
                QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
                // A new QImage holds undefined pixels, so it must be cleared before painting.
                image.fill(Qt::transparent);
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing, true);
                pic->svg->render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
                // The painter has to let go of the image before it is encoded.
                p.end();
                png = pngOf(image);
            } else if (!pic->image.isNull()) {
                png = pngOf(pic->image);
            }
        }
        if (!png.isEmpty())
            writePng(target, png, pixels, QString());
    }
    // The frame follows the object's whole rectangle, not the smaller area a fitted picture takes.
    writeFrame(r, o.frame);
}

void RtfWriter::writeBarcode(const PreparedItem& item) {
    const QRectF r = item.rect.normalized();
    // A size of zero would also break the division that gives the painting scale below.
    if (item.modules.empty() || r.width() <= 0 || r.height() <= 0)
        return;
    // Painted as on the page, into a picture of the barcode's size.
    const QSize pixels = rasterSize(r.size());
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    PreparedPage alone;
    alone.size = r.size();
    // The copy is shifted so that its top left corner is at zero: a barcode at (120, 40) would
    // otherwise be painted outside its image.
    PreparedItem moved = item;
    moved.rect.translate(-r.topLeft());
    alone.items.push_back(std::move(moved));
    {
        // The inner scope ends the painter before the image is encoded.
        QPainter p(&image);
        // The scale is taken from the real pixel width, so it stays right when rasterSize() has
        // limited the picture.
        ReportRender::paintPage(p, alone, pixels.width() / r.width());
    }
    writePng(r, pngOf(image), pixels, item.object->showText ? item.text : QString());
}

// Type 1 is the rectangle, also used for any shape kind not named here, 2 the rounded one and 3
// the ellipse.
void RtfWriter::writeShape(const PreparedItem& item) {
    const ReportObject& o = *item.object;
    int type = 1;
    if (o.shape == ReportShapeKind::Ellipse)
        type = 3;
    else if (o.shape == ReportShapeKind::RoundRect)
        type = 2;
    beginShape(item.rect.normalized(), type);
    // The value counts in parts of 21600, and 2700 / 21600 is 1/8, the same radius paintPage()
    // uses.
    if (o.shape == ReportShapeKind::RoundRect)
        prop("adjustValue", "2700"); // corner radius an eighth of the shorter side
    if (o.lineWidth > 0)
        lineLook(o.lineWidth, o.lineColor);
    else
        noLine();
    fillLook(o.fill);
    m_body += "}}\n";
}

// Section settings for one page layout. The landscape word is added when the page is wider than
// high, as with 297 by 210 mm.
QByteArray sectionGeometry(const PageGeometry& g) {
    return "\\pgwsxn" + num(twips(g.size.width())) + "\\pghsxn" + num(twips(g.size.height())) + "\\marglsxn" +
           num(twips(g.margins.left())) + "\\margrsxn" + num(twips(g.margins.right())) + "\\margtsxn" +
           num(twips(g.margins.top())) + "\\margbsxn" + num(twips(g.margins.bottom())) +
           (g.size.width() > g.size.height() ? "\\lndscpsxn" : "");
}

QByteArray RtfWriter::document(const PreparedReport& report) {
    // Still unset on the first page, where the branch for index 0 is taken before any comparison.
    PageGeometry previous;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        const PreparedPage& page = report.pages[i];
        const PageGeometry g{page.size, page.margins};
        if (i == 0)
            m_body += "\\sectd" + sectionGeometry(g) + '\n';
        else if (g == previous)
            m_body += "\\page";
        else
            m_body += "\\sect\\sectd\\sbkpage" + sectionGeometry(g) + '\n';
        previous = g;
        // The page's anchor: a paragraph too small to be seen.
        m_body += "\\pard\\plain\\sl-20\\slmult0\\fs2\n";
        // The shapes are written before the paragraph's \par, which anchors them to this page.
        for (const PreparedItem& item : page.items) {
            switch (item.object->type) {
            case ReportObjectType::Memo:
                writeMemo(item);
                break;
            case ReportObjectType::Picture:
                writePicture(item);
                break;
            case ReportObjectType::Line:
                // The corners are passed as end points without normalizing, so writeLine() can
                // tell which way the line slopes.
                writeLine(item.rect.topLeft(), item.rect.bottomRight(), item.object->lineWidth,
                          item.object->lineColor, item.object->lineStyle);
                break;
            case ReportObjectType::Shape:
                writeShape(item);
                break;
            case ReportObjectType::Barcode:
                writeBarcode(item);
                break;
            }
        }
        m_body += "\\par\n";
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\uc1\\deff0\\deflang1049\n{\\fonttbl";
    // \deff0 names font 0 as the default, so the table needs at least one entry even when the body
    // used none.
    if (m_fonts.isEmpty())
        font(QStringLiteral("Arial"));
    // List order gives the numbers, matching the \fN words already in the body.
    for (int i = 0; i < m_fonts.size(); ++i) {
        out += "{\\f" + num(i) + "\\fnil\\fcharset204 ";
        appendText(out, m_fonts[i]);
        out += ";}";
    }
    // The lone semicolon is the empty entry 0, which is why color() returns its index plus one.
    out += "}\n{\\colortbl;";
    for (QRgb c : m_colors)
        out += "\\red" + num(qRed(c)) + "\\green" + num(qGreen(c)) + "\\blue" + num(qBlue(c)) + ';';
    out += "}\n{\\info{\\title ";
    appendText(out, report.name);
    out += "}}\n";
    // The first page's layout is repeated for the whole document. A report without pages skips
    // this and still gives a complete, empty file.
    if (!report.pages.empty()) {
        const PreparedPage& first = report.pages.front();
        out += "\\paperw" + num(twips(first.size.width())) + "\\paperh" + num(twips(first.size.height())) +
               "\\margl" + num(twips(first.margins.left())) + "\\margr" + num(twips(first.margins.right())) +
               "\\margt" + num(twips(first.margins.top())) + "\\margb" + num(twips(first.margins.bottom()));
    }
    out += "\\viewkind1\n";
    out += m_body;
    out += "}\n";
    return out;
}

} // namespace

namespace ReportExport {

// A new writer for each call, because its body, tables and shape numbers pile up.
QByteArray toRtf(const PreparedReport& report) {
    return RtfWriter().document(report);
}

} // namespace ReportExport
