#pragma once
#include "common/MapVlmView.h"
#include "drawing/PictureCompose.h"

#include <QPoint>

#include <QPolygon>
#include <QString>

#include <functional>
#include <vector>

class PictureLayers;
class DbaseReader;
class ShapeReader;

// One shapefile layer's records drawn onto a canvas: each object's record
// head read first, the parts and points only of what meets the view; the
// layer's style, legend, shadows, vertex marks and labels. The parcel
// picture and the map-document window both draw their layers through it,
// each with its own transform and measures.
class ShapeLayerPass {
public:
    using RasterDrawer = std::function<void(const QString& FileName, double MinE, double MinN, double MaxE,
                                            double MaxN, int Width, int Height)>;

    ShapeLayerPass(Canvas& canvas, MapVlmView& map, MapTypes::TMapLayer& layer, int layerIndex,
                   ShapeReader& shp);

    Canvas& C;
    // Labels go here; onto C when null.
    Canvas* LabelCanvas = nullptr;
    MapVlmView& Map;
    MapTypes::TMapLayer& Layer;
    int LayerIndex;
    ShapeReader& Shp;
    // The attribute table (labels and legend); none when null.
    DbaseReader* Table = nullptr;
    // The view in map coordinates.
    MapTypes::TMapBox View;
    int Denominator = 0;
    // Map point to canvas point.
    std::function<QPoint(double E, double N)> ToCanvas;
    // Canvas units per pixel: an object no more than two pixels across is
    // drawn as a dot. With HeightCounts clear only the signed width and
    // height on the canvas decide, as the parcel picture measures them.
    double PixelX = 1;
    double PixelY = 1;
    bool HeightCounts = false;
    // Half the side of the square that stands for a picture too small to draw.
    int ImageMarkHalf = 1;
    // A legend of pen widths multiplies the class value by this.
    double LegendWidthFactor = 1;
    // Above 0: whole blocks of this many objects are skipped by the layer's
    // block boxes.
    int BlockSize = 0;
    // An object's label text; from the table's ViewFieldName when empty.
    std::function<QString(int Object)> LabelText;
    std::function<void(Canvas&, const QPolygon&)> DrawShadow;
    RasterDrawer DrawRaster;
    // A point of a picture-point layer (ObjType 7): the picture of that index.
    std::function<void(Canvas&, const QPoint&, int Picture)> DrawPointPicture;

    void Run();

private:
    struct Impl;
};

// The map document open in the map-document window, as the parcel picture
// reads it. app/ connects the window's own link once that window exists;
// unconnected, the map layers draw nothing.
class MapDocumentLink {
public:
    virtual ~MapDocumentLink() = default;
    // Creates the map-document window when it does not exist, and shows it
    // without waiting.
    virtual void ShowWindow() = 0;
    // The layer list's items in list order, each as the index of its layer
    // in MapImage's project.
    virtual std::vector<int> LayerOrder() const = 0;
    // The folder of the open map document, which holds its layer files.
    virtual QString Folder() const = 0;
    // The window's map view control: its layers, its scale factor and the
    // drawing routines.
    virtual MapVlmView& MapImage() = 0;
    // Draws the polygon's shadow offset right and down; pen and brush are
    // restored.
    virtual void DrawPolygonShadow(Canvas& canvas, const QPolygon& points) = 0;
    // A coordinate of a coded layer file, decoded; axis 0 for x, 1 for y.
    virtual double DecodeShapeCoordinate(double value, int axis) const = 0;

    // The program's link; null until app/ connects one.
    static MapDocumentLink* Connected();
    static void Connect(MapDocumentLink* link);
};

// The vector and picture layers of the open map document beneath the
// parcel: each visible layer of the layer list, last item first, read record
// by record from its shape file and drawn at the parcel picture's scale and
// centre with the layer's style, legend, shadows, vertex marks and labels;
// only what falls in the picture's view. Constructed on a composer, it fills
// the composer's DrawMapLayers hook and empties it when it goes.
class PictureMapLayers {
public:
    // raster draws the picture records; without it they are not drawn.
    PictureMapLayers(PictureComposer& composer, PictureLayers* raster);
    ~PictureMapLayers();
    PictureMapLayers(const PictureMapLayers&) = delete;
    PictureMapLayers& operator=(const PictureMapLayers&) = delete;

    PictureComposer& Pc;
    DrawingDocument& Doc;
    // The map document; the connected one when null.
    MapDocumentLink* Link = nullptr;
    std::function<void(const QString& FileName, double MinE, double MinN, double MaxE, double MaxN, int Width,
                       int Height)>
        DrawRasterFile;

    // Draws onto the composer's canvas, which is in MM_HIMETRIC. Leaves the
    // font "Arial Cyr" (charset 204) and the pen and brush as the last object
    // left them. A damaged shape record throws VlmError naming the file and
    // the record; the layer's files are closed on every way out.
    void DrawMapLayers();

    // Bytes read from the shape files by the last DrawMapLayers.
    qint64 ShapeBytesRead = 0;
};
