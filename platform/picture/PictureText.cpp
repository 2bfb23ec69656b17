/*
 * Measures text with Qt at one fixed pixel size, without hinting or kerning, so that widths grow
 * in proportion to the font size. Callers scale that single measurement by emPixels() /
 * ReferencePixels.
 */
#include "platform/picture/PictureText.h"
#include "platform/picture/VectorPicture.h"

#include <QFontMetricsF>
#include <cmath>

namespace PictureText {

QFont referenceFont(const CanvasFont& font) {
    QFont f(PictureFonts::resolveFace(font.name));
    f.setPixelSize(int(ReferencePixels));
    // A zero or negative weight counts as normal; others are held to 1 to 1000.
    f.setWeight(QFont::Weight(qBound(1, font.weight <= 0 ? Gdi::FW_NORMAL : font.weight, 1000)));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

double emPixels(const CanvasFont& font, double pixelsPerUnit) {
    if (font.height < 0)
        return -font.height * pixelsPerUnit;
    if (font.height == 0)
        return 12.0; // a device context's default height
    // A positive height is the cell height: ascent plus descent.
    const QFontMetricsF fm(referenceFont(font));
    const double cell = fm.ascent() + fm.descent();
    // With a reference cell of 115 pixels, a height of 23 at one pixel per unit gives 23 * 100 /
    // 115 = 20.
    return cell > 0 ? font.height * pixelsPerUnit * ReferencePixels / cell : font.height * pixelsPerUnit;
}

Metrics measureReference(const CanvasFont& font, const QString& text) {
    const QFontMetricsF fm(referenceFont(font));
    Metrics m;
    m.width = fm.horizontalAdvance(text);
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    return m;
}
} // namespace PictureText
