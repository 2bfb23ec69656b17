#pragma once
#include <QString>

class Canvas;

// The drawing editor's BMP routines: as MapFunctions::GetBmpFileSize and
// DrawBmpFile, always copying the source.
namespace VlmFunctions {

bool GetBmpFileSize(const QString& fileName, int& Width, int& Height);

// An empty destination (DstTop equal to DstBottom) draws nothing and gives
// true.
bool DrawBmpFile(const QString& fileName, Canvas& canvas, int SrcLeft, int SrcTop, int SrcRight,
                 int SrcBottom, int DstLeft, int DstTop, int DstRight, int DstBottom);

} // namespace VlmFunctions
