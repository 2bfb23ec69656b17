#pragma once
#include "common/MapTypes.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>
#include <optional>

// One reference entry of a picture record: a map point and the picture
// pixel on it.
struct TPictureRef {
    double X = 0; // easting
    double Y = 0; // northing
    int32_t Column = 0;
    int32_t Row = 0; // from the top
};

// A picture record of a picture layer (282 bytes in the geometry file,
// then its entries of 24 bytes each).
struct TPictureRecord {
    int32_t ShapeType = 15;
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    QString FileName; // at most 200 characters, Windows-1251 in the file
    int32_t Width = 0;
    int32_t Height = 0;
    QVector<TPictureRef> Refs;

    static constexpr int HeadSize = 282;
    static constexpr int RefSize = 24;
    // The record's content as the geometry file holds it.
    QByteArray Bytes() const;
    MapTypes::TMapBox Box() const { return MapTypes::TMapBox{MinX, MinY, MaxX, MaxY}; }
};

// How pictures are registered on the map: world files, MapInfo ".TAB" and
// ".RTR" files, each read by one parser from its bytes.
namespace PictureRegistration {

enum class Kind { World, Tab, Rtr, Picture };
// By the file's name: world files end in "w" after a picture suffix
// (".jpgw", ".tifw", ".pngw"), or are ".tfw", ".jgw", ".bpw", ".pgw",
// ".gfw" or ".wld".
Kind KindOf(const QString& file);
// The world file beside a picture ("<picture>w", its short form, ".wld"),
// letter case ignored; empty when it has none.
QString WorldFileOf(const QString& picture);
// The picture a world file georeferences: the name without its "w", or the
// picture beside it of a suffix the short form or ".wld" stands for.
QString PictureOfWorldFile(const QString& world);

// What a registration file says.
struct Parsed {
    QString PictureName;
    QVector<TPictureRef> Refs;
    // A world file's A, E, C, F (pixel width and height in map units, the
    // easting and northing of the upper-left pixel's centre); none with five
    // lines or fewer.
    std::optional<std::array<double, 4>> World;
    int32_t Width = 0; // ".RTR" only
    int32_t Height = 0;
};
// Reads the registration file `file` of that kind from its bytes; a bare
// picture name is put in the registration file's folder unless that folder
// lies in layerFolder. Never throws: what cannot be read is left out.
Parsed Parse(Kind kind, const QString& file, const QByteArray& bytes, const QString& layerFolder);

// The two entries of a world file's picture of Width x Height pixels: its
// upper-left and lower-right corners.
QVector<TPictureRef> WorldRefs(const std::array<double, 4>& world, int Width, int Height);

// The record's box from its entries and size; false (the box unchanged)
// when there are no entries or they share one pixel column or one row.
bool CalcPictureBox(TPictureRecord& Rec);

// The pixel rectangle a picture of w x h pixels takes in a view of W x H
// pixels, its aspect kept, centred: left, top, right, bottom.
std::array<int, 4> FitRect(int W, int H, int w, int h);

} // namespace PictureRegistration
