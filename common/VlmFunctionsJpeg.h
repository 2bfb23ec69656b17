#pragma once
#include <QString>

// JPEG pictures shown through their BMP copies: the copies are decoded row
// by row, so that a large photograph never lies whole in memory, and kept
// in the user's cache folder, never beside the picture.
namespace VlmFunctions {

// Width and height from the JPEG's header; false when it is no JPEG.
bool GetJpegSize(const QString& jpegFile, int& Width, int& Height);

// Writes the JPEG's pixels as a top-down BMP file (24 bits per pixel; 8 bits
// with a grey palette for grey pictures; 2834 pixels per metre) unless a
// file `target` exists; always gives the picture's width and height. The
// file is written under a temporary name and renamed, so a failed
// conversion leaves nothing. Returns whether it wrote the file; throws
// VlmError naming the JPEG when it cannot be decoded or the copy cannot be
// written.
bool ConvertJpegToBmp(const QString& jpegFile, const QString& target, int& Width, int& Height);

// The name of a JPEG's copy: in the per-user cache folder, named from the
// picture's canonical path (case kept), size and modification time, so a
// changed picture gets a new copy.
QString JpegCopyName(const QString& jpegFile);

} // namespace VlmFunctions
