/*
 * Supplies the Russian error texts used when TIFF data is refused or cannot be read; each function
 * returns a QString built from a compile-time literal, so equal failures read alike.
 */
#pragma once
#include <QString>

// The messages of the TIFF reader.
namespace TIFFConst {
inline QString UnsupportedFileType() {
    return QStringLiteral("Неподдерживаемый тип файла.");
}
inline QString FileReadError() {
    return QStringLiteral("Ошибка чтения файла.");
}
inline QString FileStructureError() {
    return QStringLiteral("Ошибка структуры файла.");
}
inline QString UnsupportedImageFormat() {
    return QStringLiteral("Неподдерживаемый формат изображения.");
}
inline QString UnsupportedCompression() {
    return QStringLiteral("Неподдерживаемый формат сжатия.");
}
} // namespace TIFFConst
