#pragma once
#include "platform/picture/PictureTypes.h"

#include <QFont>
#include <QString>

// Text measuring shared by the canvas and the picture's replay. Glyphs are
// laid out unhinted at one reference size and scaled, so a text measures
// the same on the screen, a printer, a PDF and an SVG file.
namespace PictureText {
constexpr double ReferencePixels = 100.0;

struct Metrics {
    double width = 0;  // advance width
    double ascent = 0; // above the baseline
    double descent = 0;
    double height() const { return ascent + descent; }
};

// The Qt font of a canvas font at the reference size (rotation is not part
// of it).
QFont referenceFont(const CanvasFont& font);
// The character (em) height in device pixels of a font whose logical height
// is drawn at `pixelsPerUnit` device pixels per logical unit.
double emPixels(const CanvasFont& font, double pixelsPerUnit);
// The text's metrics at the reference size; multiply by em / ReferencePixels.
Metrics measureReference(const CanvasFont& font, const QString& text);
} // namespace PictureText
