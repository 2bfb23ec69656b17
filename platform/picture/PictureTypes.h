#pragma once
#include <QColor>
#include <QImage>
#include <QString>
#include <QtGlobal>

// Drawing state of a canvas: pen, brush and font in the manner of a Windows
// device context, with the Windows codes kept so that callers and the
// picture's dump speak the same numbers.
namespace Gdi {
// Mapping modes.
constexpr int MM_TEXT = 1;     // one unit one pixel of the device, y down
constexpr int MM_HIMETRIC = 3; // 0.01 mm, y up

// Graphics modes: world transforms only take effect in the advanced mode.
constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5; // clear pen
constexpr int PS_INSIDEFRAME = 6;

// Brush styles, in the order of the symbol library and of the hatch codes.
constexpr int BS_SOLID = 0;
constexpr int BS_CLEAR = 1;
constexpr int BS_HORIZONTAL = 2;
constexpr int BS_VERTICAL = 3;
constexpr int BS_FDIAGONAL = 4; // lines falling to the right
constexpr int BS_BDIAGONAL = 5; // lines rising to the right
constexpr int BS_CROSS = 6;
constexpr int BS_DIAGCROSS = 7;
constexpr int BS_PATTERN = 8; // tiles of the brush's bitmap

// Text alignment flags.
constexpr int TA_LEFT = 0;
constexpr int TA_TOP = 0;
constexpr int TA_UPDATECP = 1;
constexpr int TA_RIGHT = 2;
constexpr int TA_CENTER = 6;
constexpr int TA_BOTTOM = 8;
constexpr int TA_BASELINE = 24;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Raster operations of a stretched raster.
constexpr quint32 SRCCOPY = 0x00CC0020;
constexpr quint32 SRCPAINT = 0x00EE0086;
constexpr quint32 SRCAND = 0x008800C6;
constexpr quint32 SRCINVERT = 0x00660046;
constexpr quint32 SRCERASE = 0x00440328;
constexpr quint32 NOTSRCCOPY = 0x00330008;
constexpr quint32 NOTSRCERASE = 0x001100A6;
constexpr quint32 MERGEPAINT = 0x00BB0226;
constexpr quint32 DSTINVERT = 0x00550009;
constexpr quint32 BLACKNESS = 0x00000042;
constexpr quint32 WHITENESS = 0x00FF0062;

// Pen mixing modes (pen and brush), exact on images; other devices draw
// them as a plain copy.
constexpr int R2_MASKPEN = 9; // destination AND pen
constexpr int R2_XORPEN = 7;  // destination XOR pen
constexpr int R2_COPYPEN = 13;

// Font weights.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// Character sets.
constexpr quint8 DEFAULT_CHARSET = 1;
constexpr quint8 RUSSIAN_CHARSET = 204;

// Windows colour value 0x00BBGGRR.
inline QColor colorFromRef(quint32 value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
inline quint32 colorToRef(const QColor& c) {
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}
} // namespace Gdi

struct CanvasPen {
    QColor color = Qt::black;
    int style = Gdi::PS_SOLID;
    int width = 1; // logical units; 0 and anything thinner than a device pixel draw one pixel wide
    int mode = Gdi::R2_COPYPEN;
    bool operator==(const CanvasPen&) const = default;
};

struct CanvasBrush {
    QColor color = Qt::white;
    int style = Gdi::BS_SOLID;
    // BS_PATTERN: the tile, in pixels of the resolution the picture is
    // drawn for; a null image fills nothing.
    QImage pattern = QImage();
    bool operator==(const CanvasBrush&) const = default;
};

struct CanvasFont {
    QString name = QStringLiteral("Arial");
    int height = -11;    // logical units; negative: the character height, positive: the cell height
    int escapement = 0;  // tenths of a degree, counter-clockwise as seen
    int orientation = 0; // kept with the font; glyphs follow the escapement
    int weight = Gdi::FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint8 charset = Gdi::DEFAULT_CHARSET; // kept in records; glyphs come from Unicode
    QColor color = Qt::black;
    bool operator==(const CanvasFont&) const = default;
};
