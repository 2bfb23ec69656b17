#pragma once
#include "drawing/PictureCompose.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The layers of the parcel picture drawn from the parcel's annotation and
// thematic tables: the raster pictures of the annotations with their
// reference points, the geometric and text annotations, the coordinate grid
// and the neighbour parcels, the plan contours, soil groups, other land
// use, servitudes, restrictions and traverse points. Constructed on a
// composer, it fills the composer's layer hooks and serves the editor's
// picture notes (load, default placement, fit, release); it empties the
// hooks and leaves the editor when it goes. Each
// layer reads its rows with one statement per table and moves no cursor a
// window shows.
class PictureLayers : public PictureNoteService {
public:
    explicit PictureLayers(PictureComposer& composer);
    ~PictureLayers();
    PictureLayers(const PictureLayers&) = delete;
    PictureLayers& operator=(const PictureLayers&) = delete;

    PictureComposer& Pc;
    DrawingDocument& Doc;

    // Evaluates a soil group's land cost (ID_TypeLand, Kof, Area, mode);
    // the soil layer calls it in modes 0 and 2 for every group. Unconnected
    // it does nothing.
    std::function<void(int typeLand, double kof, double area, int mode)> CalcLandCost;

    // ---- picture cache of the picture annotations ----
    struct TVLMBitmap {
        QString Key;       // the canonical path, or the path as named for a missing file
        QString FileName;  // the canonical path; empty for the placeholder of a missing file
        QString Converted; // the BMP copy of a JPEG picture
        QImage Bitmap;     // other pictures and the placeholder
        int Width = 0;
        int Height = 0;
    };
    std::vector<TVLMBitmap> PictureCache;
    // Receives every JPEG copy this process writes, for the register window's
    // list of files deleted when it closes.
    std::function<void(const QString&)> AddTempFile;
    void LoadPicture(int Obj) override;
    void PlacePictureDefault(int Obj) override;
    // False (nothing changed) when the control points do not differ in
    // picture column or in row.
    bool FitPicture(int Obj) override;
    // Empties the cache (the editor's closing): the model's pictures lose
    // their entries and the next load reads every file again.
    void ReleasePictures() override;

    // ---- raster pictures ----
    // Where a picture of Width x Height pixels whose corners fall on the
    // device pixels (x1, y1) and (x2, y2) is cut for a window of R x B
    // pixels: the source rectangle in picture pixels and the destination in
    // device pixels, both as (left, top, right, bottom) in QRect's corners.
    struct RasterCut {
        int SrcLeft = 0, SrcTop = 0, SrcRight = 0, SrcBottom = 0;
        int DstLeft = 0, DstTop = 0, DstRight = 0, DstBottom = 0;
    };
    static RasterCut CutRaster(int x1, int y1, int x2, int y2, int w, int h, int R, int B);
    void DrawPictureObject(int Index);
    void DrawRasterFile(const QString& FileName, double MinE, double MinN, double MaxE, double MaxN,
                        int Width, int Height);

    // ---- layers ----
    void DrawPictureNotes();
    void DrawGeometricNotes();
    void DrawTextNotes();
    void DrawNeighbours();
    void DrawGrid();
    void DrawPlan();
    void DrawSoil();
    void DrawOtherUse();
    void DrawServitudes();
    void DrawRestrictions();
    void DrawTraversePoints();

    // The neighbour statement as the clipboard receives it, last composed.
    QString NeighbourStatement;
    // A holder's name with the second and third word of every three cut to
    // their initials: "Іваненко Петро Степанович" gives "Іваненко П. С.".
    static QString AbbreviateName(const QString& name);

private:
    // The widest east-west extent of the shape records, read once for each
    // parcel shown (the current parcel's own is read at every drawing): it
    // bounds the window's query from the west, so the extent index is read
    // between two keys instead of from one end.
    std::optional<double> m_shapeWidth;
    int m_shapeWidthParcel = 0;
    double shapeWidth(DbConnection& conn);

    void drawEncumbrances(bool servitudes);
    void drawRaster(const QString& FileName, const QString& Converted, double MinE, double MinN, double MaxE,
                    double MaxN, int Width, int Height);
};
