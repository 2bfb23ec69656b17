#pragma once
#include "common/MapTypes.h"

#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>

class Canvas;

// The state and routines of the map view control without its window: the
// view (scale and centre), its physical size, the ring of the last 20 views,
// the extent and selection list, the map project, the object being
// digitised, and the transforms, classification and drawing routines the
// map window and the drawing editor build on. Drawing goes to a canvas in
// MM_HIMETRIC (the view spans x 0..ViewWidth, y 0..-ViewHeight) or MM_TEXT.
class MapVlmView {
public:
    // Tool panels and marks stored in the map document's header.
    bool ZoomPanel = false;
    bool PickPanel = false;
    bool PointPanel = false;
    bool MarkPanel = false;
    bool TextPanel = false;
    bool SymbolPanel = false;
    bool MapPanel = false;
    bool InformPanel = false;
    bool ShowMarks = false;
    bool ShowNamePoints = false;

    double Scale = 0; // 0.01 mm per map unit; 0: no view yet
    double CentreX = 0;
    double CentreY = 0;
    double ViewWidth = 0; // 0.01 mm
    double ViewHeight = 0;
    double UnitsPerPixelX = 0;
    double UnitsPerPixelY = 0;
    // The control's size in pixels.
    int PixelWidth = 0;
    int PixelHeight = 0;

    // 0 (nothing stored yet) or the entry 1..20 of History holding the view.
    int32_t HistoryIndex = 0;
    uint16_t ObjectsPerBlock = 0;
    QPoint BandStart; // the rubber band's corners, pixels
    QPoint BandEnd;

    MapTypes::TSelObjects Extents;
    MapTypes::TMapProject Project;
    // Entries 1 to 20 (element 0 unused): scale, three zeros, centre X,
    // centre Y, zero.
    std::array<std::array<double, 7>, 21> History{};
    MapTypes::TNewObject NewObject;

    // Map point to canvas point (y up, no sign change), saturated at the
    // 32-bit range.
    QPoint MapToScreen(double X, double Y) const;
    // Canvas point to map point; with no scale the given point is returned.
    MapTypes::TMapPoint ScreenToMap(double x, double y) const;
    static double ScaleToDenominator(double S);
    static double DenominatorToScale(double D);

    void ResetExtents();
    void CalcFullExtent();
    // 0 push the view, 1 back, 2 forward.
    void ZoomHistory(int Action);

    // The Number of the first legend class of the layer matching the value,
    // or -1. Field types 3, 6 and 7 (integer, float, currency) allow ranges.
    int GetLegendIndex(int Layer, const QString& Value, uint8_t FieldType) const;

    // Fills a label font from dataset values or fixed ones; TextSymbol
    // stays as it was. An empty colour text gives 0; a null value gives 0.
    static void SetMapFont(const QVariant& Name, const QVariant& Size, const QVariant& Rotate,
                           const QVariant& TextScale, const QVariant& Color, uint8_t Style,
                           const QVariant& Charset, const QVariant& Align, MapTypes::TMapFont& Font);

    static MapTypes::TMapPoint RotatePoint(double CentreX, double CentreY, double CentreZ, double X, double Y,
                                           double Z, double NewCentreX, double NewCentreY, double NewCentreZ,
                                           double Angle);

    // The view enlarged by five pixels on every side, in the canvas's units.
    void ClipRect(const Canvas& canvas, int& MinX, int& MinY, int& MaxX, int& MaxY) const;
    // The polygon cut to the rectangle: what a fill inside it needs, corners
    // of the rectangle included; the points are rounded.
    QPolygon ClipPolygon(const QPolygon& points, double MinX, double MinY, double MaxX, double MaxY) const;

    void DrawPolygonClipped(Canvas& canvas, const QPolygon& points, int Kind, int Width) const;
    void DrawPolylineClipped(Canvas& canvas, const QPolygon& points, int Kind, int Width) const;
    void DrawVertexMarks(Canvas& canvas, const QPolygon& points) const;
    // Labels at a logical point, drawn in device pixels. With TextScale above
    // 0 the size follows TextScale / Denominator; no denominator (and, for
    // DrawLabelText, no scale either) throws VlmError.
    void DrawCentredLabel(Canvas& canvas, int X, int Y, int Denominator, const MapTypes::TMapFont& Font,
                          const QString& Text) const;
    // Anchored by the font's Align (0 top centre, 1 centre, 2 baseline left),
    // rotated and styled; the alignment stays on the canvas.
    void DrawLabelText(Canvas& canvas, int X, int Y, int Denominator, const MapTypes::TMapFont& Font,
                       const QString& Text) const;
};
