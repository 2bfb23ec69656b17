#pragma once
#include <QString>

class Canvas;
class QIODevice;

// TIFF pictures drawn onto a canvas: only the source rectangle's rows that
// the destination can show are read.
namespace ReadTIFF {

// The source rectangle of the first image stretched onto the destination
// (the canvas's logical units) with the raster operation of RopCode (the
// table of MapFunctions::RasterOpFromCode). False when the file has no image
// or nothing results; the reader's errors throw VlmError.
bool DrawTIFF(const QString& fileName, Canvas& canvas, int SrcLeft, int SrcTop, int SrcRight, int SrcBottom,
              int DstLeft, int DstTop, int DstRight, int DstBottom, int RopCode);
// The same on an open stream.
bool DrawTIFF(QIODevice& stream, Canvas& canvas, int SrcLeft, int SrcTop, int SrcRight, int SrcBottom,
              int DstLeft, int DstTop, int DstRight, int DstBottom, int RopCode);

// Width and height of the first image; false when the file has none.
bool GetTIFFSize(const QString& fileName, int& Width, int& Height);

} // namespace ReadTIFF
