#pragma once
#include "drawing/DrawingDocument.h"
#include "drawing/LabelIndex.h"
#include "drawing/NeighbourShapes.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"

#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct BoundaryData;
class PictureOverlays;

// The composition of the parcel picture: set-up, the layers in their order
// under their switches, the label index, "Tmp.svg", the status texts and the
// overlays. Constructed on a document, it serves the document's picture
// steps: ComposePicture, after which the document pushes the undo snapshot
// and clears the display offsets, and the vertex marks of its overlays.
class PictureComposer : public PictureSteps {
public:
    explicit PictureComposer(DrawingDocument& doc);
    ~PictureComposer();

    void ComposePicture() override { Compose(); }
    // The overlays' marks; nothing without overlays.
    void DrawVertexMarkers(int object, int vertex) override;
    // The overlays on this composer while they exist.
    PictureOverlays* Overlays = nullptr;
    PictureComposer(const PictureComposer&) = delete;
    PictureComposer& operator=(const PictureComposer&) = delete;

    DrawingDocument& Doc;

    // ---- what the window reads ----
    // The picture composed last; the window shows it when ShowsComposed,
    // else the blank page copied to "Tmp.svg".
    std::shared_ptr<VectorPicture> Picture;
    bool ShowsComposed = true;
    QString Caption;
    std::array<QString, 4> StatusBar;

    // The current holder's name; default: DM1.TbUser's NameUser.
    std::function<QString()> HolderName;

    // Layers of steps 10 to 20 and the overlays; empty until they exist.
    using Layer = std::function<void(PictureComposer&)>;
    // The row of the map document's layers: "карта".
    static constexpr int MapLayersRow = EditorHost::RowMap;
    Layer DrawMapLayers;      // row MapLayersRow
    Layer DrawPictureNotes;   // rasters, reference points: rows 4 to 7
    Layer DrawGeometricNotes; // rows 4 to 7
    Layer DrawTextNotes;      // rows 4 to 7
    Layer DrawNeighbours;     // CheckBox7 or NViewAll
    Layer DrawGrid;           // CheckBox6
    Layer DrawPlan;           // row "план"
    Layer DrawSoil;           // row "агрогруппы"
    Layer DrawOtherUse;       // N98
    Layer DrawServitudes;     // row "сервитуты"
    Layer DrawRestrictions;   // row "ограничения"
    Layer DrawTraverseLayer;  // nShowGeoLine and row "теодолитный ход"
    Layer DrawTraversePoints; // not nShowGeoLine and row "теодолитный ход"
    std::function<void()> RedrawTableOverlay;
    std::function<void()> DrawSelectionFrame;
    std::function<void()> DrawSelectedLabels;
    std::function<void()> SaveWindowImage;
    std::function<int()> LabelSelectionCount;

    // ---- shared state of the layers during a composition ----
    Canvas* C = nullptr;
    TLabelRecord Label;
    // Appends Label to the index.
    void WriteLabelRecord();
    // Whether the index already holds a label anchored exactly at (E, N)
    // whose text, blanks removed at both ends, is Text (case-sensitive).
    bool TraverseLabelExists(const QString& Text, double E, double N) const;
    // Palette colours 1 to 25 as 0xBBGGRR.
    static quint32 PaletteColor(int index);
    // Page point to device pixels.
    QPoint ToDevice(const QPoint& page) const;

    // The parcel row.
    struct Parcel {
        int ID_Object = 0;
        QString Address;
        std::optional<double> Area, Perimetr, AreaControl;
        int AreaType = 0;
        bool AreaShow = false;
        double Rotate = 0, XCenter = 0, YCenter = 0, Sx = 0, Sy = 0;
    } Obj;
    // The ID_Point where the boundary walk leaves its cursor: the first point
    // of the parcel's last contour with points; 0 before the walk or when
    // the parcel has none.
    int LastContourFirstPoint = 0;
    int LastContourWithPoints = 0;

    // The label records the last composition wrote, as the index gives them
    // back; empty before the first composition.
    std::vector<TLabelRecord> Labels;
    // The other parcels' shapes the last composition read (empty when it
    // drew none).
    std::vector<NeighbourShape> Neighbours;

    // Steps 1 to 28; throws when a step fails, leaving the label index with
    // the records written so far and "Tmp.svg" as it was.
    void Compose();

    // File names: "vlm.lbl" and "Tmp.svg" in the program folder; the blank
    // page "White.svg" from the folder of the setting "Каталог", else the
    // installed one.
    static QString TmpFileName();
    static QString WhiteFileName();

private:
    // Steps 1 to 3: the label index opened anew, the parcel row, the
    // caption, the offsets.
    void startComposition();
    // The page in HIMETRIC units: the picture control's size at dpi.
    QSize pageSize(double dpi) const;
    // Steps 6 to 9: the canvas, the page outline, the scale and the page
    // measures of the document.
    void setUpPage(Canvas& canvas, int W, int H);
    // Steps 10 to 20: the layers of other owners, each under its switch.
    void drawOtherLayers(Canvas& canvas);
    // Step 25: "Tmp.svg", the picture or the blank page; throws when it
    // cannot be written.
    void writeOutput(const VectorPicture& picture);
    // Step 28: the vertex markers, the selection and the window image.
    void drawOverlays();
    void readParcel();
    void readBoundary();
    // Draws the text at a device point in MM_TEXT and fills the label
    // record's origin (values 9, 10), rectangle (13 to 16), font name and
    // size; the canvas goes back to MM_HIMETRIC.
    void textAtDevice(const QPoint& origin, const QString& text);
    void drawNorthArrow();
    // The walk of drawContours, in PictureParcel.cpp.
    class ContourWalk;
    void drawContours();
    // The half-circles of the direction angle and of the inner angle at q,
    // the previous point of the boundary, towards p.
    void halfCircles(const QPoint& q, const QPoint& p, double cutIn, bool direction, bool inner);
    void drawContourCaption(int idPolygon, double area, double north, double east, double xCenter,
                            double yCenter, double sx, double sy, int plotNumber);
    void drawParcelCaption();
    // The caption's font size and its anchor in device pixels.
    int captionSize() const;

    std::unique_ptr<LabelIndexWriter> m_labels;
    std::shared_ptr<BoundaryData> m_boundary;
};

// Runs a composition for another command: StartData().ComposingPicture
// (and PrintMode when printing) is raised while it runs and lowered after,
// also when it fails.
void ComposePictureFor(DrawingDocument& doc, bool print);
