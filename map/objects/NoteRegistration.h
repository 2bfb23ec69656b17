#pragma once
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

// How a picture annotation is placed on the plane: the chosen file is a
// world file (".BMPW", ".JPGW", ".JPEGW", ".TIFW", ".TIFFW"), a MapInfo
// ".TAB", an ".RTR" file, or the picture itself. The whole file is read
// (and the picture's size with it) before anything of the annotation
// changes.
namespace NoteRegistration {

// One reference point: X northing, Y easting, the picture pixel on it.
struct Point {
    QString Name;
    double X = 0;
    double Y = 0;
    int Xpt = 0;
    int Ypt = 0;
    bool operator==(const Point&) const = default;
};

// What a file says of the annotation: its picture path (Note) when it names
// one, whether its points are replaced, and the points it brings.
struct Result {
    std::optional<QString> Note;
    bool ReplacePoints = false;
    QVector<Point> Points;
};

// The size in pixels of a picture file; nullopt when it cannot be read.
using PictureSize = std::function<std::optional<QSize>(const QString& file)>;

// Reads the registration of `file` from its bytes (exists: whether the file
// is there; a world, ".TAB" or ".RTR" name that is not falls through to
// the picture itself). A world file with five numbers or fewer changes
// nothing (an empty Result). Throws VlmError naming the file and line for a
// ".TAB" or ".RTR" value that is no number, and the picture for a size that
// cannot be read.
Result Parse(const QString& file, bool exists, const QByteArray& bytes, const PictureSize& size);
// The same from the file on disk.
Result ParseFile(const QString& file, const PictureSize& size);

} // namespace NoteRegistration
