#pragma once
#include "common/VlmFunctionsDraw.h"
#include "geometry/GeometryDb.h"
#include "geometry/GeometryRounding.h"
#include "platform/picture/Canvas.h"
#include "shell/ReportRunner.h"

#include <QPolygon>
#include <QSize>
#include <QString>
#include <optional>

// The drawing services of the register window for the conventional signs of
// the parcel plans: the extent of a label, the fill of a polygon by a fill
// code, and the styled lines. They draw on the canvas they are given,
// normally one in MM_HIMETRIC.
//
//   TMain.CalcTextBox        -> CalcTextBox (result kept as TMain.NoteExtent)
//   TMain.FillPolygonPattern -> FillPolygonPattern
//   TMain.DrawStyledLine     -> DrawStyledLine
namespace Geometry {

// What the fill and the styled line read of the rest of the program at the
// moment of the call.
struct DrawingContext {
    const TVlmSymbols* Symbols = nullptr;     // the main frame's library
    bool PrintMode = false;                   // the main frame's print mode is 1
    bool ComposingPicture = false;            // the drawing editor composes for another command
    std::optional<DrawingEditorState> Editor; // nullopt without a drawing window
    QString ScaleFactorText = QStringLiteral("1"); // "Коеффициент масштабирования изображения по горизонтали"
    PrecisionSettings Precision;

    // Nothing is clipped and whole polygons are tiled: in print mode, while
    // a picture is composed for another command, and without a window.
    bool DrawsWhole() const { return PrintMode || ComposingPicture || !Editor; }

    // From the main frame, the drawing editor's link and the settings.
    static DrawingContext Current();
};

// The extent of the label's box, turned by the style's angle about (X, Y).
Db::NoteExtent CalcTextBox(Canvas& Canvas, int X, int Y, int Scale, const VlmFunctions::TTextStyle& Style,
                           const QString& Text);

// Fills the polygon by a fill code: 0 clear, 1 solid, 2-7 hatches, 8 and
// above the library's symbol of that index, at every vertex or tiled inside
// the polygon. The polygon is outlined with the canvas pen when `Outline`
// is set (and always drawn for codes below 8). Pen and brush come back.
void FillPolygonPattern(const QPolygon& Points, int Code, Canvas& Canvas, double ScaleX, double ScaleY,
                        bool Outline, const DrawingContext& Context);
void FillPolygonPattern(const QPolygon& Points, int Code, Canvas& Canvas, double ScaleX, double ScaleY,
                        bool Outline);

// Draws the polyline in line style `Code` (0-34), walking the pattern on
// continuously from segment to segment and leaving out what lies outside
// the drawing window's picture. `Width` (0 counts as 1) scales the pattern,
// `Scale` its lengths. Throws VlmError when the picture's scale factor is
// no number or 0. Pen, brush and the mapping mode come back.
void DrawStyledLine(Canvas& Canvas, const QPolygon& Points, int Code, int Width, double Scale,
                    const DrawingContext& Context);
void DrawStyledLine(Canvas& Canvas, const QPolygon& Points, int Code, int Width, double Scale);
} // namespace Geometry
