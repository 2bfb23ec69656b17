/*
 * Measures, breaks and paints the text and graphics of a prepared report, working in painter units
 * of a hundredth of a millimetre. metrics() turns a report font into a measured font, wrap() and
 * layOut() break text into lines with it, and paintPage() scales the painter and hands the items,
 * in list order, to the code for their type. Layout and painting build fonts through the same
 * makeFont(), so widths measured earlier match the glyphs drawn later. One PaintState per page
 * carries the cached fonts and pens between the item painters.
 */
#include "platform/report/ReportPrepared.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unordered_map>

namespace {
constexpr double kUnits = 100; // painter units per millimetre

QRectF units(const QRectF& mm) {
    return QRectF(mm.x() * kUnits, mm.y() * kUnits, mm.width() * kUnits, mm.height() * kUnits);
}

// The flat cap ends a line exactly at its end points; a square one would lengthen it by half its
// width at each end. A width of 0.5 mm becomes 50 units.
QPen pen(double widthMm, const QColor& color, Qt::PenStyle style = Qt::SolidLine) {
    QPen p(color);
    p.setWidthF(widthMm * kUnits);
    p.setStyle(style);
    p.setCapStyle(Qt::FlatCap);
    return p;
}

// Pens and fonts of each object, made once per page, and the painter's
// current ones: a PDF page of a long list sets the same few over and over.
struct ObjectPaint {
    ReportRender::TextMetrics metrics;
    QPen textPen;
    QPen framePen;
};

// The key is the object's address, so report objects must outlive the page being painted. Entries
// of an unordered_map stay put when it grows, so a reference from of() remains good while other
// objects are added.
struct PaintState {
    explicit PaintState(QPainter& painter) : p(painter) {}
    QPainter& p;
    std::unordered_map<const ReportObject*, ObjectPaint> objects;
    QFont font;
    bool hasFont = false;
    QPen currentPen;
    bool hasPen = false;

    const ObjectPaint& of(const ReportObject& o) {
        auto it = objects.find(&o);
        if (it == objects.end()) {
            ObjectPaint op;
            op.metrics = ReportRender::metrics(o.font);
            op.textPen = QPen(o.font.color);
            op.framePen = pen(o.frame.width, o.frame.color);
            it = objects.emplace(&o, std::move(op)).first;
        }
        return it->second;
    }
    // This works only if fonts reach the painter through here. Code that changes the painter
    // behind its back has to call forget(), or the next equal font would be skipped wrongly.
    void setFont(const QFont& f) {
        if (!hasFont || !(font == f)) {
            p.setFont(f);
            font = f;
            hasFont = true;
        }
    }
    void setPen(const QPen& np) {
        if (!hasPen || !(currentPen == np)) {
            p.setPen(np);
            currentPen = np;
            hasPen = true;
        }
    }
    // After painting that may leave the painter's pen or font changed.
    void forget() { hasFont = hasPen = false; }
};

// A full frame is one rectangle, so its corners join; a partial one is drawn side by side. The pen
// is centred on the edge, which puts half of the line's width outside the rectangle.
void paintFrame(PaintState& s, const QRectF& r, const ReportFrame& f, const QPen& framePen) {
    if (!f.any())
        return;
    QPainter& p = s.p;
    s.setPen(framePen);
    if (f.left && f.top && f.right && f.bottom) {
        // drawRect() fills with the current brush, which would cover the text already painted.
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        return;
    }
    if (f.left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (f.top)
        p.drawLine(r.topLeft(), r.topRight());
    if (f.right)
        p.drawLine(r.topRight(), r.bottomRight());
    if (f.bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Paints the fill first, then the text, then the frame, so that neither of the first two hides the
// frame.
void paintMemo(PaintState& s, const PreparedItem& item) {
    QPainter& p = s.p;
    const ReportObject& o = *item.object;
    const ObjectPaint& op = s.of(o);
    const QRectF r = units(item.rect);
    if (o.fill.isValid())
        p.fillRect(r, o.fill);
    if (item.lineCount() > 0) {
        const ReportRender::TextMetrics& m = op.metrics;
        const QFontMetricsF& fm = *m.fm;
        const double lh = m.lineHeight * kUnits;
        const double padX = ReportRender::kPadX * kUnits, padY = ReportRender::kPadY * kUnits;
        const double textHeight = lh * static_cast<double>(item.lineCount());
        double top = r.top() + padY;
        // A box 1000 units high with two lines of 400 starts its text 100 units down. Text taller
        // than the box gives a negative offset and sticks out equally above and below.
        if (o.valign == ReportVAlign::Center)
            top = r.top() + (r.height() - textHeight) / 2;
        else if (o.valign == ReportVAlign::Bottom)
            top = r.bottom() - padY - textHeight;
        const double avail = r.width() - 2 * padX;
        // One unit of tolerance (0.01 mm) keeps rounding from counting as overflow. Clipping is
        // set up only for text that really leaves the box.
        bool overflow = textHeight + 2 * padY > r.height() + 1;
        item.forEachLine([&](const PreparedLine& l) { overflow = overflow || l.width > avail + 1; });
        // Font and pen are set before save(), so restore() returns the painter to the very values
        // PaintState remembers. Set after it, they would be undone while the cache still claimed
        // them.
        s.setFont(m.font);
        s.setPen(op.textPen);
        if (overflow) {
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
        }
        // drawText() takes the baseline, not the top of the line, hence the ascent.
        double y = top + m.ascent * kUnits;
        item.forEachLine([&](const PreparedLine& l) {
            // The last line of a paragraph and lines without a space fall through to the other
            // branch and start at the left.
            if (o.align == ReportHAlign::Justify && !l.paragraphEnd && l.text.contains(QLatin1Char(' '))) {
                const QStringList words = l.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                double wordsWidth = 0;
                for (const QString& w : words)
                    wordsWidth += fm.horizontalAdvance(w);
                // With 1000 units available and three words of 700 together, each of the two gaps
                // is 150. A single word gets no gap, which also avoids dividing by zero.
                const double gap = words.size() > 1 ? (avail - wordsWidth) / (words.size() - 1) : 0;
                double x = r.left() + padX;
                for (const QString& w : words) {
                    p.drawText(QPointF(x, y), w);
                    x += fm.horizontalAdvance(w) + gap;
                }
            } else {
                const double w = l.width;
                double x = r.left() + padX;
                if (o.align == ReportHAlign::Center)
                    x = r.left() + (r.width() - w) / 2;
                else if (o.align == ReportHAlign::Right)
                    x = r.right() - padX - w;
                p.drawText(QPointF(x, y), l.text);
            }
            y += lh;
        });
        if (overflow)
            p.restore();
    }
    // Drawn after restore(), because the clip would cut off the outer half of the frame's line.
    paintFrame(s, r, o.frame, op.framePen);
}

void paintPicture(PaintState& s, const PreparedItem& item) {
    QPainter& p = s.p;
    const ReportObject& o = *item.object;
    const QRectF r = units(item.rect);
    if (item.picture) {
        QRectF target = r;
        const QSizeF natural = item.picture->naturalSize;
        if (o.pictureMode == ReportPictureMode::KeepAspect && natural.width() > 0 && natural.height() > 0) {
            // Only the ratio of the natural size matters, not its unit: 200 by 100 in a square of
            // 1000 units becomes 1000 by 500, moved down by 250 to centre it.
            const QSizeF fitted = natural.scaled(r.size(), Qt::KeepAspectRatio);
            target = QRectF(r.left() + (r.width() - fitted.width()) / 2,
                            r.top() + (r.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        }
        // A drawing reaching past its view box (a zoomed view) stays within
        // the object's frame.
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        if (item.picture->svg)
            item.picture->svg->render(&p, target);
        else if (!item.picture->image.isNull())
            p.drawImage(target, item.picture->image);
        p.restore();
        s.forget();
    }
    paintFrame(s, r, o.frame, s.of(o).framePen);
}

// A module of 0 is a gap and other values are bars, with 2 marking the taller guard bars. Without
// modules nothing is drawn, not even the text.
void paintBarcode(PaintState& s, const PreparedItem& item) {
    QPainter& p = s.p;
    const ReportObject& o = *item.object;
    const QRectF r = units(item.rect);
    const size_t n = item.modules.size();
    if (n == 0)
        return;
    const ObjectPaint& op = s.of(o);
    const ReportRender::TextMetrics& m = op.metrics;
    const double textHeight = o.showText ? m.lineHeight * kUnits : 0;
    // A set module width fixes the bars' total width whatever the box is; otherwise the modules
    // share the box's width evenly.
    const double mw = o.moduleWidth > 0 ? o.moduleWidth * kUnits : r.width() / static_cast<double>(n);
    const double barHeight = std::max(0.0, r.height() - textHeight);
    // Guard bars reach halfway into the text line: with a height of 2000 and text of 400, plain
    // bars are 1600 and guards 1800. The limit matters when the text is taller than the box.
    const double guardHeight = std::min(r.height(), barHeight + textHeight / 2);
    const QColor color = o.font.color;
    size_t i = 0;
    while (i < n) {
        if (item.modules[i] == 0) {
            ++i;
            continue;
        }
        const std::uint8_t kind = item.modules[i];
        // Equal neighbours are drawn as one rectangle, since separate ones could show antialiased
        // seams. Modules 1, 1, 0, 2 give a bar two modules wide, a gap and a guard bar; a change
        // from 1 to 2 also ends a run.
        size_t k = i;
        while (k < n && item.modules[k] == kind)
            ++k;
        p.fillRect(QRectF(r.left() + static_cast<double>(i) * mw, r.top(), static_cast<double>(k - i) * mw,
                          kind == 2 ? guardHeight : barHeight),
                   color);
        i = k;
    }
    if (o.showText) {
        s.setFont(m.font);
        s.setPen(op.textPen);
        const double w = m.fm->horizontalAdvance(item.text);
        // The text is centred under the bars rather than in the box, which differ when the module
        // width is fixed.
        const double barsWidth = mw * static_cast<double>(n);
        p.drawText(QPointF(r.left() + (barsWidth - w) / 2, r.top() + barHeight + m.ascent * kUnits),
                   item.text);
    }
}

Qt::PenStyle penStyle(ReportLineStyle s) {
    switch (s) {
    case ReportLineStyle::Dash:
        return Qt::DashLine;
    case ReportLineStyle::Dot:
        return Qt::DotLine;
    default:
        return Qt::SolidLine;
    }
}
} // namespace

namespace ReportRender {

// The size is given in pixels so that it doesn't depend on the device's resolution; one pixel is
// one painter unit. 10 points give 10 * 2540 / 72, rounded to 353 units or 3.53 mm. Qt refuses a
// pixel size below 1.
QFont makeFont(const ReportFont& f) {
    QFont font(f.family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.size * 2540.0 / 72.0))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Hinting would fit glyphs to the pixel grid and make widths depend on the scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    // wrap() adds up widths of separate words and characters; kerning across the joins would make
    // those sums differ from the drawn string.
    font.setKerning(false);
    return font;
}

// Line height and ascent are in millimetres, while widths taken from fm are in painter units;
// callers have to convert accordingly.
TextMetrics metrics(const ReportFont& f) {
    TextMetrics m;
    m.font = makeFont(f);
    m.fm = std::make_shared<const QFontMetricsF>(m.font);
    m.lineHeight = m.fm->lineSpacing() / kUnits;
    m.ascent = m.fm->ascent() / kUnits;
    return m;
}

// Breaks greedily at spaces. The width comes in millimetres, but the line widths returned are in
// painter units. Empty text gives one empty line.
std::vector<PreparedLine> wrap(const QString& text, const TextMetrics& m, double widthMm, bool wordWrap) {
    std::vector<PreparedLine> lines;
    const double avail = std::max(0.0, (widthMm - 2 * kPadX) * kUnits);
    const bool oneLine = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
    if (oneLine) {
        // Most cells: one line that fits, sharing the text's data.
        const double w = m.fm->horizontalAdvance(text);
        if (!wordWrap || w <= avail) {
            lines.push_back({text, true, w});
            return lines;
        }
    }
    QString t = text;
    // A CR LF pair thus counts as one break, and a CR alone disappears without breaking the line.
    t.remove(QLatin1Char('\r'));
    const QStringList paragraphs = t.split(QLatin1Char('\n'));
    if (!wordWrap) {
        for (const QString& p : paragraphs)
            lines.push_back({p, true, m.fm->horizontalAdvance(p)});
        return lines;
    }
    const QFontMetricsF& fm = *m.fm;
    const double space = fm.horizontalAdvance(QLatin1Char(' '));
    for (const QString& p : paragraphs) {
        // Empty parts are kept on purpose: two spaces in a row yield an empty word, and joining
        // the words again restores both spaces.
        const QStringList words = p.split(QLatin1Char(' '));
        QString line;
        double lineWidth = 0;
        // Tracked apart from the text, because a line that starts with an empty word has begun
        // though its string is still empty.
        bool lineEmpty = true;
        auto flush = [&](bool paragraphEnd) {
            lines.push_back({line, paragraphEnd, lineWidth});
            line.clear();
            lineWidth = 0;
            lineEmpty = true;
        };
        for (const QString& word : words) {
            double w = fm.horizontalAdvance(word);
            // With 1000 available, a line of 600 and a space of 50, a word of 300 still fits (950)
            // and one of 400 (1050) starts a new line.
            if (!lineEmpty && lineWidth + space + w <= avail) {
                line += QLatin1Char(' ') + word;
                lineWidth += space + w;
                continue;
            }
            if (!lineEmpty)
                flush(false);
            if (w <= avail || word.size() <= 1) {
                line = word;
                lineWidth = w;
                lineEmpty = false;
                continue;
            }
            // A word wider than the memo is cut where it overflows.
            QString rest = word;
            while (!rest.isEmpty()) {
                // At least one character is taken on each pass, so the loop ends even when no
                // width is available.
                int k = 1;
                double cw = fm.horizontalAdvance(rest.left(1));
                while (k < rest.size()) {
                    const double next = cw + fm.horizontalAdvance(rest[k]);
                    if (next > avail)
                        break;
                    cw = next;
                    ++k;
                }
                line = rest.left(k);
                lineWidth = cw;
                lineEmpty = false;
                rest = rest.mid(k);
                // The last piece isn't flushed: it stays the current line, and the following words
                // may join it.
                if (!rest.isEmpty())
                    flush(false);
            }
        }
        // Runs for an empty paragraph too, so a blank source line keeps its place as an empty
        // line.
        flush(true);
    }
    return lines;
}

// The item's rectangle must be set before this call. Text that stays on one line leaves `lines`
// empty and records just its width; empty text has neither, unlike in wrap().
void layOut(PreparedItem& item, const TextMetrics& m, bool wordWrap) {
    item.lines.clear();
    item.textWidth = 0;
    const QString& text = item.text;
    if (text.isEmpty())
        return;
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        const double w = m.fm->horizontalAdvance(text);
        if (!wordWrap || w <= std::max(0.0, (item.rect.width() - 2 * kPadX) * kUnits)) {
            item.textWidth = w;
            return;
        }
    }
    item.lines = wrap(text, m, item.rect.width(), wordWrap);
}

// While this object lives, blocks below 32 MB come from the heap instead of separate mappings, and
// up to 256 MB of free heap top is kept for reuse. The settings hold for the whole process.
HeapKeeper::HeapKeeper() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

HeapKeeper::~HeapKeeper() {
#if defined(__GLIBC__)
    // The library's defaults.
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Returns the memory kept so far at once rather than waiting for later frees to trigger it.
    malloc_trim(0);
#endif
}

// At 300 dpi dotsPerMm is about 11.81, so 10 mm, or 1000 units, covers 118 dots. Later items paint
// over earlier ones, and the caller gets its painter state back.
void paintPage(QPainter& p, const PreparedPage& page, double dotsPerMm) {
    p.save();
    p.scale(dotsPerMm / kUnits, dotsPerMm / kUnits);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    PaintState state(p);
    for (const PreparedItem& item : page.items) {
        const ReportObject& o = *item.object;
        switch (o.type) {
        case ReportObjectType::Memo:
            paintMemo(state, item);
            break;
        case ReportObjectType::Picture:
            paintPicture(state, item);
            break;
        case ReportObjectType::Line:
            state.setPen(pen(o.lineWidth, o.lineColor, penStyle(o.lineStyle)));
            // The rectangle isn't normalized: a negative width or height carries the line's
            // direction.
            p.drawLine(units(item.rect).topLeft(), units(item.rect).bottomRight());
            break;
        case ReportObjectType::Shape: {
            const QRectF r = units(item.rect);
            // Zero width needs an explicit empty pen, because Qt draws a pen of width 0 as a
            // one-pixel line.
            state.setPen(o.lineWidth > 0 ? pen(o.lineWidth, o.lineColor) : QPen(Qt::NoPen));
            p.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
            if (o.shape == ReportShapeKind::Ellipse)
                p.drawEllipse(r);
            else if (o.shape == ReportShapeKind::RoundRect)
                p.drawRoundedRect(r, std::min(r.width(), r.height()) / 8,
                                  std::min(r.width(), r.height()) / 8);
            else
                p.drawRect(r);
            // Leaves no fill behind for the items that follow.
            p.setBrush(Qt::NoBrush);
            break;
        }
        case ReportObjectType::Barcode:
            paintBarcode(state, item);
            break;
        }
    }
    p.restore();
}

} // namespace ReportRender
