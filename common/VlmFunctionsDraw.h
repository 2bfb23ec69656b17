#pragma once
#include "common/VlmSymbols.h"
#include "platform/picture/Canvas.h"

#include <QPoint>
#include <QPolygon>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

// Line decorations of the conventional signs (end symbols, vertex marks,
// vertex corners), text styles and their drawing, and the device helpers,
// on a Canvas in its logical units.
namespace VlmFunctions {

// The symbol `FirstKind` at the first point and `LastKind` at the last
// (1-9; other kinds draw nothing and change nothing). The pen becomes solid;
// the filled kinds make the brush solid in the pen's colour. Neither is
// restored.
void DrawLineArrows(Canvas& Canvas, const QPolygon& Points, double Scale, int PenWidth, int FirstKind,
                    int LastKind);
// A mark of `Kind` (0-7) on every point, the first and the last left out
// when `SkipFirst` or `SkipLast` is above 0. The pen width becomes 1 and
// stays so; pen and brush style and colour are restored.
void DrawVertexMarks(Canvas& Canvas, const QPolygon& Points, double Scale, int Kind, int SkipFirst,
                     int SkipLast);
// Line style 33: a short corner with end symbols at every inner vertex,
// then marks on the inner vertices. Pen and brush style and colour are
// restored.
void DrawVertexCorners(Canvas& Canvas, const QPolygon& Points, int PenWidth, int MarkKind, int FirstKind,
                       int LastKind, int ScaleDenominator, double Scale);

// How a text of a drawing looks; `Size` is in points at the scale
// 1:`RefScale` (0 or less: at every scale).
struct TTextStyle {
    QString FontName; // up to 255 characters
    quint8 Spare1 = 0;
    double Angle = 0; // degrees
    int32_t Size = 0;
    int32_t RefScale = 0;
    uint32_t Color = 0;     // Windows colour value
    uint32_t BackColor = 0; // 0: no background box
    quint8 Spare2 = 0;
    quint8 Style = 0; // 0 regular, 1 italic, 2 underline, 3 strike-out
    quint8 Charset = 0;
    quint8 Spare3 = 0;
};

TTextStyle MakeTextStyle(const QString& Name, int Size, int RefScale, double Angle, uint32_t Color,
                         uint32_t BackColor, quint8 Charset);
// The size in points at the scale denominator `Scale`. Throws VlmError for
// a scale of 0 with a reference scale above 0.
int EffectiveTextSize(const TTextStyle& Style, int Scale);
// The font a style draws with on the canvas (measuring: charset 204).
CanvasFont StyledTextFont(const Canvas& Canvas, const TTextStyle& Style, int Scale, bool Measuring);
// Width and height of the text in logical units; (0, 0) for an empty text
// or a size that comes to 0 or less.
void MeasureStyledText(Canvas& Canvas, int Scale, const TTextStyle& Style, const QString& Text,
                       QSize& Extent);
// Writes the text at (X, Y) in the style; the canvas's text alignment
// anchors it. The font's colour and charset and the brush stay as set.
void DrawStyledText(Canvas& Canvas, int X, int Y, int Scale, const TTextStyle& Style, const QString& Text);
// Writes the text centred on (X, Y), unrotated, through the canvas font;
// the canvas font and brush are restored.
void DrawCenteredText(Canvas& Canvas, int X, int Y, int Scale, const TTextStyle& Style, const QString& Text);

// Writes the text at the device point of the logical point P, shifted by
// KX text widths and KY text heights, in device pixels; the canvas goes
// back to MM_HIMETRIC.
void TextOutDevice(Canvas& Canvas, const QPoint& P, const QString& Text, double KX, double KY);
// Advanced graphics mode and the world transform that turns by Angle
// degrees about (W/2, H/2).
void SetRotationTransform(Canvas& DC, int W, int H, double Angle);

// The symbol as a picture of its width and height in 0.01 mm, each stroke
// with its own pen and brush; recorded once per symbol of a library and
// kept while the library's symbols are not replaced. Null for an index
// outside the library.
std::shared_ptr<const VectorPicture> SymbolPicture(const TVlmSymbols& Symbols, int Index);
// Records a symbol's picture (uncached).
// One stroke of a symbol (polyline, ellipse, rectangle or polygon by its
// kind) with the canvas's pen and brush.
void DrawSymbolStroke(Canvas& c, const TVlmStroke& s, const QPolygon& pts);
std::shared_ptr<const VectorPicture> RecordSymbolPicture(const TVlmSymbol& Symbol);
} // namespace VlmFunctions
