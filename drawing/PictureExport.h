#pragma once
#include "platform/picture/VectorPicture.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class PictureComposer;

// The export of the parcel picture to a file for other documents: a square
// SVG page of 120.1 mm, a BMP of 32 bits per pixel or a baseline JPEG of
// quality 100, the picture stretched over the whole square whatever the
// shape of the editor's window. The final suffix of the name, in any letter
// case, chooses the format; ".wmf" and ".emf" names are written as SVG under
// the suffix ".svg", since SVG is the picture format here.
namespace PictureExport {

enum class Format { None, Svg, Bmp, Jpeg };

struct Target {
    Format format = Format::None;
    QString fileName; // the name written
};
Target TargetFor(const QString& fileName);

// The export page: 12010 x 12010 hundredths of a millimetre.
constexpr int PageSize = 12010;
// The bitmap's side in pixels at the reference 96 dpi: three times the
// page's pixels times 0.89 (1212).
int BitmapSide();

// The page: white, the source stretched over it.
std::shared_ptr<VectorPicture> ExportMetafile(std::shared_ptr<const VectorPicture> source);
// The bitmap: 32 bits per pixel, white, the source stretched over it.
QImage ExportBitmap(std::shared_ptr<const VectorPicture> source);

// Writes a picture as an SVG file, whole or not at all: beside the target
// first, then in its place. Throws VlmError naming the file.
void WriteSvg(const VectorPicture& picture, const QString& fileName);

// A bitmap as a BMP file: 32 bits per pixel, rows bottom-up, the image's
// resolution.
QByteArray BmpBytes(const QImage& image);

// Writes the source to the file in the format its name asks for and returns
// the name written. Throws VlmError when the suffix asks for no format (and
// writes nothing) or when the file cannot be written (an older file of that
// name is then left as it was).
QString ExportPicture(std::shared_ptr<const VectorPicture> source, const QString& fileName);
// The same rule for any picture: `page` gives what an SVG file holds,
// `bitmap` what a BMP or JPEG file holds; each is asked for only when its
// format is written.
QString WriteFormats(const QString& fileName,
                     const std::function<std::shared_ptr<const VectorPicture>()>& page,
                     const std::function<QImage()>& bitmap);

// The picture the editor shows after a composition: the composed picture,
// or the blank page when the picture display is off.
std::shared_ptr<const VectorPicture> ShownPicture(const PictureComposer& composer);
// A picture file ("White.svg") as a picture of its page size: the page
// drawn at the reference resolution. Throws VlmError when it cannot be read.
std::shared_ptr<const VectorPicture> PictureFromSvgFile(const QString& fileName);

} // namespace PictureExport
