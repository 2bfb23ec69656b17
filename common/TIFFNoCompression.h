#pragma once
#include "common/TIFFIFD.h"

#include <functional>

// Fills the output rows from plain strips. `decode(i, row, firstBit)`
// receives output row i's bytes starting with the byte of the first
// requested pixel.
namespace TIFFNoCompression {
void ReadRows(const TIFFImageLayout& image, const QRect& source, int outRows,
              const std::function<void(int, const uchar*, int)>& decode);
}
