#pragma once
#include "common/VlmTypes.h"

#include <QPoint>
#include <QPointF>
#include <QSet>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class DrawingDocument;
class VectorPicture;

// The window-free half of the parcel view TMapView: the objects of one kind
// of the current parcel (or the drawing editor's selection), their derived
// values, the view (centre, scale, picture size), the picture composed in
// 0.01 mm and saved as "map.svg" in the program folder, the status texts and
// the mouse tools. It only reads the database.
class ParcelView {
public:
    ParcelView();
    ~ParcelView();

    // "Objects", "Plan", "Agro", "Servitut", "Limination", "Lease" or
    // "Polygon" (the current boundary contour); any other value loads nothing.
    QString Hint;
    // Set by callers and the fit commands; the next redraw fits the view.
    bool RefitPending = false;
    // The objects loaded for Hint; empty in "Objects".
    VlmTypes::TArrObjects ViewObjects;
    // The drawing editor whose selected objects "Objects" shows.
    const DrawingDocument* Editor = nullptr;

    // ---- view ----
    double CentreE = 0, CentreN = 0;
    double Scale = 500; // picture units per metre; 1:D is 100000 / D
    double WmfWidth = 0, WmfHeight = 0;
    double UnitsPerPixelX = 0, UnitsPerPixelY = 0;
    double ExtentMinE = 0, ExtentMinN = 0, ExtentMaxE = 0, ExtentMaxN = 0;
    double ExtentMidE = 0, ExtentMidN = 0;
    // The picture control's size in pixels at the screen's resolution.
    void SetControlSize(int widthPx, int heightPx, double dpi);

    // ---- display switches of "Отображение" ----
    struct Switches {
        bool Line = true;      // cbLine
        bool Points = true;    // cbPoints
        bool Length = true;    // cbLength
        bool NumPoints = true; // cbNumPoints
        bool NumObj = false;   // cbNumObj
        bool Area = true;      // cbArea
        bool Perimetr = true;  // cbPerimetr
    } Show;

    // ---- loading and derived values ----
    void LoadObjects();
    void AddVertex(int obj, int id, double sortNumber, double number, const QString& name, double easting,
                   double northing, double height);
    void RecalcObject(int obj);
    // The overall extent of ViewObjects' objects with vertices.
    void ComputeExtent();

    // ---- view commands ----
    void FitView();
    QPoint WorldToPicture(double e, double n) const;
    // u, v: picture units right of and above the top left corner.
    QPointF ScreenToWorld(double u, double v) const; // (easting, northing)
    // 0: value × 100000 (value = 1 / denominator); 1: doubled; 2: halved.
    // Redraws.
    void SetScale(int mode, double value = 0);
    // 4: fits the rectangle of the last drag; any other mode only redraws.
    void ZoomToRectangle(int mode);

    // ---- picture ----
    // Composes the picture, keeps it in Picture and writes "map.svg" into
    // the program folder (whole or not at all).
    void DrawPicture();
    std::shared_ptr<VectorPicture> Picture;
    // The picture file every redraw writes.
    static QString PictureFile();
    // A segment's end points (easting, northing, easting, northing): true
    // when its length was already written during this redraw, in either
    // direction; otherwise it is remembered and false returned.
    bool SegmentLabelled(double e1, double n1, double e2, double n2);

    // ---- status bar ----
    struct Status {
        QString Scale; // panel 1
        QString Zoom;  // panel 2
        QString X, Y;  // panels 3 and 4; empty when not refreshed
        QString ScaleBox;
    };
    // u, v as for ScreenToWorld; 0, 0 leaves the coordinates unset.
    Status ShowStatus(double u, double v) const;
    // The status for the last mouse position.
    Status LastStatus() const;

    // ---- mouse ----
    enum class Tool { Zoom, Move };
    Tool ActiveTool = Tool::Move;
    QPoint DownPos, MovePos;
    bool Pressed = false;
    bool FrameVisible = false;
    Qt::MouseButton DownButton = Qt::NoButton;
    // Cursor codes of the main frame: 10 zoom in, 11 zoom out, 12 hand.
    int Cursor = 12;
    void SelectTool(Tool tool);
    void MouseDown(const QPoint& pos, Qt::MouseButton button);
    // buttons: those held; true when the drag frame is to be shown.
    bool MouseMove(const QPoint& pos, Qt::MouseButtons buttons);
    void MouseUp(Qt::MouseButton button);

private:
    // The objects a redraw shows: the loaded ones, or copies of the editor's
    // selected objects with their centres in ground coordinates.
    QVector<VlmTypes::TArrPoly> shownObjects() const;
    // Ground extent of the editor's selected objects: min E, min N, max E, max N.
    std::array<double, 4> selectionFrame() const;
    void addObject(int key, const QString& name);
    // An area's last ring typed open gets its closing vertex, a copy of the
    // ring's first one, for the picture and the labels; the database keeps
    // the points as typed.
    void closeOpenRing(int obj);
    void loadLease();

    struct SegmentKey {
        double e1, n1, e2, n2;
        bool operator==(const SegmentKey&) const = default;
        friend size_t qHash(const SegmentKey& k, size_t seed) noexcept {
            return qHashMulti(seed, k.e1, k.n1, k.e2, k.n2);
        }
    };
    QSet<SegmentKey> m_labelled;
};
