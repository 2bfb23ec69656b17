#pragma once
#include <QColor>
#include <QString>
#include <QtGlobal>

class Canvas;
class QIODevice;
class QImage;

// Windows BMP pictures drawn onto a canvas band by band, never loaded whole:
// only the rows the destination can show are read, a band of n source rows
// costing about the square root of n row reads. The map side's twin takes a
// raster-operation code so that a raster layer combines with what is drawn.
namespace MapFunctions {

// Raster operations beyond those of the canvas: the pattern (the canvas's
// brush colour) with the source or the destination.
constexpr quint32 MERGECOPY = 0x00C000CA; // P and S
constexpr quint32 PATCOPY = 0x00F00021;   // P
constexpr quint32 PATPAINT = 0x00FB0A09;  // P or not S or D
constexpr quint32 PATINVERT = 0x005A0049; // P xor D

// The raster operation of a code of the map documents (0 BLACKNESS,
// 1 WHITENESS, 2 to 4 SRCCOPY, 5 SRCPAINT ... 16 DSTINVERT, others SRCCOPY).
quint32 RasterOpFromCode(int code);

// Width and height (absolute) of the picture. Throws VlmError when the file
// cannot be opened or its headers cannot be read.
bool GetBmpFileSize(const QString& fileName, int& Width, int& Height);

// Draws the source rectangle (picture pixels, rows from the top; SrcRight 0
// means the width, SrcBottom 0 the height) onto the destination rectangle
// (the canvas's logical units) with the raster operation of RopCode.
// False, with nothing drawn, for a file that is no BMP or holds run-length
// encoded rows. Throws VlmError naming the file when it cannot be opened or
// ends before a row that is to be read (checked before anything is drawn).
bool DrawBmpFile(const QString& fileName, Canvas& canvas, int SrcLeft, int SrcTop, int SrcRight,
                 int SrcBottom, int DstLeft, int DstTop, int DstRight, int DstBottom, int RopCode);

// The same on an open device (a file or a buffer); `fileName` names it in
// messages.
bool DrawBmp(QIODevice& device, const QString& fileName, Canvas& canvas, int SrcLeft, int SrcTop,
             int SrcRight, int SrcBottom, int DstLeft, int DstTop, int DstRight, int DstBottom, quint32 rop);

// Applies the pattern operations to a band so that the canvas can draw it
// with an operation of its own: returns that operation. `pattern` is the
// colour of the brush. Other operations are returned unchanged.
quint32 ResolvePatternOp(quint32 rop, QRgb pattern, QImage& band);

} // namespace MapFunctions
