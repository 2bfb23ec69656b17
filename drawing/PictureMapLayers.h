#pragma once
#include "common/MapVlmView.h"
#include "drawing/PictureCompose.h"

#include <QPolygon>
#include <QString>

#include <functional>
#include <vector>

class PictureLayers;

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
