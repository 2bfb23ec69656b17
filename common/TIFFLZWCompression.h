#pragma once
#include "common/TIFFIFD.h"

#include <QByteArray>
#include <functional>

namespace TIFFLZWCompression {
// Decodes one LZW strip into `out` (its size is the room); stops at the end
// code or when `out` is full. Returns the bytes written; throws VlmError
// "Неподдерживаемый формат сжатия." on a corrupt code stream.
qint64 Decode(const uchar* in, qint64 inSize, uchar* out, qint64 outSize);

// Fills the output rows from LZW strips, each decoded at most once while
// the rows move forward.
void ReadRows(const TIFFImageLayout& image, const QRect& source, int outRows,
              const std::function<void(int, const uchar*, int)>& decode);
} // namespace TIFFLZWCompression
