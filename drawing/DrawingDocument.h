#pragma once
#include "common/VlmTypes.h"
#include "drawing/EditorHost.h"

#include <QHash>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class DbConnection;

// Layer kinds of the drawing model's objects.
enum DrawLayerKind : uint8_t {
    LayerParcel = 0,    // contour rings; notes of ID_Layer 1
    LayerSoil = 1,      // soil groups
    LayerPlan = 2,      // plan contours
    LayerCalcTable = 3, // runs of the calculation table
    LayerNotes = 4,     // notes of ID_Layer 0
    LayerSituation = 5, // ID_Layer 2
    LayerDrawing = 6,   // ID_Layer 3
    LayerCatalogue = 7, // ID_Layer 4
    LayerNeighbour = 8, // parcels picked in the drawing
    LayerServitude = 9, //
    LayerRestriction = 10,
    LayerLease = 11, // never holds objects
    LayerTraverse = 12,
};

// Object kinds; a note's ID_Type.
enum DrawObjectKind : uint8_t {
    ObjectText = 0,
    ObjectSymbols = 1,
    ObjectPoints = 2,
    ObjectLine = 3,
    ObjectPolygon = 4,
    ObjectSquare = 5,
    ObjectCircle = 6,
    ObjectPicture = 7,
};

// Area, perimeter and extent of one object (CalcPolyMeasures).
struct TPolyMeasures {
    double Area = 0;
    double Perimeter = 0;
    VlmTypes::TCorner Max{};
    VlmTypes::TCorner Min{};
    VlmTypes::TCorner Center{};
};

// The window-free half of the parcel drawing editor TDrawVlm: the drawing
// model of the current parcel and its loading, the object measures, the
// parcel recalculation, the undo store and the view with its transforms.
// The parcel tables stay the master copy; the model is rebuilt from them.
class DrawingDocument {
public:
    explicit DrawingDocument(EditorHost& host);
    virtual ~DrawingDocument();

    EditorHost& Host;

    // The rows current in the data modules that the model works on.
    struct CurrentRows {
        int ID_Object = 0;   // DM1.QbObject
        int ID_Polygon = 0;  // DM1.TbPolygon: the current contour
        int TsPolygon = 0;   // DM1.TsPolygon's current contour
        int TsPoint = 0;     // DM1.TsPoint's current point
        int ID_Geodetic = 0; // DM3.TGeodetic: the current project, 0 for none
    };
    // Defaults: the program's connection and the data modules' current rows;
    // RefreshDatasets re-reads the data modules' parcel datasets.
    std::function<DbConnection&()> Connection;
    std::function<CurrentRows()> Current;
    std::function<void()> RefreshDatasets;

    // ---- model ----
    VlmTypes::TArrObjects Model;
    int OwnObjectCount = 0;
    VlmTypes::TSelObjects Selection;
    // Display offsets subtracted by WorldToMetafile: a contour's Oy and Ox.
    double OffsetE = 0;
    double OffsetN = 0;

    void ClearModel();
    void AppendVertex(int Obj, int ID, double SortNumber, double Number, const QString& Name, double Y,
                      double X, double H);
    void AppendPictureVertex(int Obj, int ID, double SortNumber, double Number, const QString& Name, double Y,
                             double X, int Xpt, int Ypt);
    void LoadModel(bool Reload);
    void ReloadAndRedraw();
    // Layer kind of the active layer's caption.
    int GetActiveLayerKind() const;

    // ---- measures ----
    void RecalcObject(int Obj);
    static void CalcPolyMeasures(const VlmTypes::TArrPoly& Poly, bool AbsArea, TPolyMeasures& Measures);

    // ---- parcel recalculation ----
    // Signed areas per ring, entry 1 the first ring; an entry past the end reads 0.
    std::vector<double> RingAreas;
    int RingCount = 0;
    int RingCursor = 0;
    double RingArea(int n) const;
    struct Extent {
        double MinN = 0, MinE = 0, MaxN = 0, MaxE = 0;
    } ParcelExtent;
    struct Pivot {
        double E = 0, N = 0;
    } RotationPivot;
    // Reads the parcel's layers anew, recalculates areas and distances and
    // composes the picture.
    void RecalcParcelMeasures();

    // ---- undo store ----
    VlmTypes::THistoryLayer History;
    int CurrentSlot = 1;
    void PushUndoSnapshot();
    void UndoRedo(bool Forward);

    // ---- view ----
    double CentreE = 0;
    double CentreN = 0;
    double ViewScale = 0; // page units (0.01 mm) per metre
    double WmfWidth = 0;
    double WmfHeight = 0;
    double AspectX = 0; // page units per pixel
    double AspectY = 0;
    double LineFactor = 1;
    double PictureSide = 500;
    double PixelsPerMetre = 0;
    bool AutoScaleDone = false;
    QString ScaleMenuMode;
    // 1: points are turned one by one about RotationPivot by the parcel's Rotate.
    uint8_t PointRotation = 1;
    // The parcel's Rotate, degrees, read with the parcel.
    double Rotate = 0;
    // The turn (Rotate, degrees) of each picture note by its key, read with
    // the notes.
    QHash<int, double> PictureTurns;
    double ExtentMinE = 0, ExtentMinN = 0, ExtentMaxE = 0, ExtentMaxN = 0;

    QPoint WorldToMetafile(double E, double N) const;
    QPoint WorldToScreen(double E, double N) const;
    QPointF ScreenToWorld(double PX, double PY) const;

    // Scale list entries -1 to 31.
    static int ScaleDenominator(int index); // 0 outside the list
    void SetScaleIndex(int Index, int Redraw);
    void SetViewCentre(bool Redraw, double E, double N);
    void ShowAll();

    // ---- edits of vertices and of selected objects ----
    // Right 22 of the login; default: the working data module's.
    std::function<bool()> CanEditPoints;
    void InsertVertex(int Row, int Index, double Y, double X, double H, bool Recalc, bool Before);
    void DeleteVertex(int Row, int Index);
    void MoveVertex(int Row, int Index, double Y, double X, double H, bool Recompose,
                    Qt::KeyboardModifiers Shift = Qt::NoModifier);
    void ReverseSelected();
    void DeleteSelected();
    void DuplicateSelected();
    void CopySelectedToClipboard();
    void PasteFromClipboard();

    // ---- calculation table ----
    int LastCalcRow() const;
    void CalcTableToObjects(bool Close, VlmTypes::TArrObjects& Objects) const;
    void FillCalcTable();
    void InsertCalcRow(int Row, bool Before, double X, double Y, double Z);
    void DeleteCalcRows(int FromRow, int Count);

    // ---- finishing a drawn object ----
    // Stores the points (easting, northing) as a new object of the layer
    // kind: the current contour's points (0), a new soil group, plan
    // contour, servitude or restriction with its points (1, 2, 9, 10), rows
    // of the calculation table (3) or an annotation (4 to 7); other kinds
    // store nothing. One transaction; its card and the drawing follow.
    void StoreDrawnObject(int layerKind, const QVector<QPointF>& points);

    // ---- for the editor's tools ----
    DbConnection& Db() const { return connection(); }
    CurrentRows Rows() const { return current(); }
    void Refresh() const { refreshDatasets(); }
    bool PointsRight() const { return pointsRight(); }
    // Whether the current contour has boundary points.
    bool HasBoundaryPoints() const;

    // ---- window steps ----
    // The composition of the parcel picture; until the layers exist only
    // its closing steps.
    void ComposeParcelPicture();
    void FormActivate();
    // Closing: empties the undo store, releases the pictures read for the
    // notes and closes the second cursors on the parcel's contours.
    void FormClose();

protected:
    DbConnection& connection() const;
    CurrentRows current() const;
    void refreshDatasets() const;
    // The shared scale text.
    static QString& currentScale();

private:
    // The first view after a recalculation: the scale 1:500 unless the
    // parcel does not fit the picture, the rotation pivot, and the parcel's
    // own scale when it has one.
    void chooseFirstView(double scale);
    void loadParcelRings(const CurrentRows& rows);
    void loadContours(int layerKind, const CurrentRows& rows);
    void loadCalcTable();
    void loadNotes(const CurrentRows& rows);
    void loadTraverse(const CurrentRows& rows);
    void modelExtent();
    void writeBack(const VlmTypes::TArrObjects& slot, int idObject);
    VlmTypes::TArrObjects snapshot(int idObject) const;
    void setHistoryButtons();
    bool stepStale(int step) const;
    // Runs one edit; on an error the model, the table, the selection and the
    // undo store are put back and the datasets re-read.
    void runEdit(const std::function<void()>& edit);
    bool editGate(int layerKind) const;
    // The selected objects, each once in selection order; with `gated`, only
    // those whose layer may be edited now.
    QVector<int> selectedObjects(bool gated) const;
    bool pointsRight() const;
    // Whether the layer's points need the right to edit coordinates and the
    // login lacks it; the refusal is shown then.
    bool pointsRefused(int layerKind) const;
    // The object of an existing vertex whose layer may be edited now, the
    // right to edit its points checked; nullptr otherwise.
    const VlmTypes::TArrPoly* editableVertex(int Row, int Index) const;
    // The selected objects whose layer may be edited now; empty when there
    // are none or the first one's points may not be edited.
    QVector<int> editableSelection() const;
    // A new row of a soil, plan, servitude or restriction layer completed on
    // its card; the drawing is read again and composed after it, also when
    // the card fails (the failure is thrown on then).
    void completeOnLayerCard(int layerKind, int parent);

    // When each slot was last filled, and the fill each step refers to: a
    // step whose slot was filled again later is not restored.
    std::array<int, 5> m_slotFill{};
    QVector<int> m_stepFill;
    int m_fills = 0;
    // Rows the write-back appended again in place of vanished ones, by layer
    // table and the vanished key: later steps write into them too.
    QHash<QPair<int, int>, int> m_rowAgain;
};
