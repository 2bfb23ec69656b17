#pragma once
// The traverse scheme of a geodetic project without its window: the scheme
// objects read from the project's rows, the view (scale, centre, picture
// size), the zoom history, and the composition into a VectorPicture
// (0.01 mm, y up) with the labels it placed. The calculation window shows
// the composed picture; the parcel picture reads the objects through
// TraverseScheme.
#include "common/VlmTypes.h"
#include "drawing/TraverseScheme.h"

#include <QPointF>
#include <QSet>
#include <QString>
#include <QVector>
#include <array>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class Canvas;
class CalcGeodeticData;
class DbConnection;
class TDM3;
class VectorPicture;

// Kinds of scheme objects.
namespace SchemeKind {
constexpr int FixedPoint = 0;
constexpr int PicketGroup = 1;
constexpr int TraverseLine = 6;
constexpr int ConnectingLeg = 9;
} // namespace SchemeKind

// One label placed by the last composition.
struct TSchemeLabel {
    // Kinds of labels.
    enum : int { FixedName = 1, StationName = 2, PicketName = 3, SideLength = 4, MeasuredAngle = 5 };
    QString Text;
    int32_t Key = 0; // the point's key
    int32_t ObjectIndex = 0;
    int32_t PointIndex = 0;
    int32_t Kind = 0;
    // Easting and northing of the labelled point; for a side length the
    // side's start point in picture units.
    double AnchorE = 0;
    double AnchorN = 0;
    // Where the text was drawn and its box, pixels.
    double PosX = 0;
    double PosY = 0;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    QString FontName;
    int32_t FontSize = 0;
    int32_t FontColor = 0; // a name label's colour; 0 for lengths and angles
    double Angle = 0;      // rotation of lengths and angles, degrees
};

// The rows of a project the scheme is built from.
struct SchemeRows {
    // A point has coordinates when its X or Y is not 0, or when both are
    // stored as 0: it stands at the origin (a local grid starts there).
    struct Fixed {
        int Key = 0;
        QString NPoint;
        double X = 0, Y = 0, Z = 0, MoveX = 0, MoveY = 0;
        bool AtOrigin = false;
    };
    struct Picket {
        int Key = 0;     // ID_Geopoint
        int Project = 0; // its ID_Geoproject column: the project's key
        int Move = 0;
        QString NChildPoint;
        double X = 0, Y = 0, Z = 0, MoveX = 0, MoveY = 0;
        bool AtOrigin = false;
    };
    bool HV = false;                         // angles to the right of the traverse
    std::vector<Fixed> fixed;                // in the project's order
    QVector<VlmTypes::TMapStation> stations; // by Move, then order; Key ID_Geoproject
    std::vector<Picket> pickets;             // by Move, then order
    QSet<int> stationsAtOrigin;              // keys of the stations at the origin

    // Reads the rows of a project by four bound statements.
    static SchemeRows Read(DbConnection& connection, int project);
};

// The scheme objects of the rows: fixed points, traverse lines and their
// connecting legs (only with `splitLegs`: the option "примычних пунктов"),
// picket groups, each with its extent over its points with coordinates.
// placed, when given, tells for each object whether it has such a point
// (an extent of zeros may lie at the origin or be none).
QVector<VlmTypes::TMapObject> BuildSchemeObjects(const SchemeRows& rows, bool splitLegs,
                                                 std::vector<char>* placed = nullptr);

class TraverseSchemeData : public TraverseScheme {
public:
    TraverseSchemeData(TDM3& dm, CalcGeodeticData& calc);
    ~TraverseSchemeData() override;
    TraverseSchemeData(const TraverseSchemeData&) = delete;
    TraverseSchemeData& operator=(const TraverseSchemeData&) = delete;

    // --- TraverseScheme ---
    bool Exists() const override { return m_created; }
    void Create() override;
    bool Checked(Item item) const override;
    void SetChecked(Item item, bool on) override;
    // Posts the pending edits of the grids with the computation's flag set,
    // reads the current project's rows and rebuilds SchemeObjects. Draws
    // nothing; the view and the labels stay.
    void LoadProjectObjects() override;
    const QVector<VlmTypes::TMapObject>& Objects() const override { return SchemeObjects; }

    // Display options, as the window's menu items are checked when created.
    bool nViewColor = true;  // "рисунка в цвете"
    bool nViewPoints = true; // "пикетов"
    bool NShowLine = true;   // "расстояний"
    bool NShowCut = false;   // "измеренных углов"
    bool NSplitPnt = true;   // "примычних пунктов"

    QVector<VlmTypes::TMapObject> SchemeObjects;
    // For each of SchemeObjects, whether it has a point with coordinates
    // (BuildSchemeObjects). When its size differs, an object whose extent
    // is all zeros counts as having none.
    std::vector<char> ObjectPlaced;
    std::vector<TSchemeLabel> SchemeLabels;
    // The project's HV read by the last load: angles to the right.
    bool ProjectHV = false;
    // When clear, the next redraw loads the objects first.
    bool ObjectsLoaded = false;

    // --- The view ---
    // Scale: 0.01 mm of picture per metre of ground (100000 is 1:1).
    double Scale = 200;
    double CentreE = 0, CentreN = 0;
    // The picture's size in 0.01 mm and 0.01 mm per pixel, measured by FitAll.
    double W = 0, H = 0, kx = 1, ky = 1;

    // The drawing area in pixels at the screen's resolution.
    void SetDrawingArea(int widthPx, int heightPx, double dpi);
    int AreaWidth() const { return m_areaW; }
    int AreaHeight() const { return m_areaH; }

    QPoint WorldToPicture(double easting, double northing) const;
    // Easting (x) and northing (y) of a pixel of the drawing area.
    QPointF PixelToWorld(double pixelX, double pixelY) const;
    // Fits the view to every object and redraws.
    void FitAll();
    // Mode 0: Ratio × 100000; 1 doubles; 2 halves. Limited, then redrawn.
    void SetScale(int Mode, double Ratio);
    // Mode 0 records the view; 1 steps back; 2 forward.
    void ZoomHistory(int Mode);
    struct ZoomEntry {
        double Scale = 0, CentreE = 0, CentreN = 0;
        bool Set = false; // recorded: a centre at the origin is a view like any other
    };
    std::array<ZoomEntry, 21> History{}; // entries 1 to 20
    int HistoryIndex = 0;                // 0 while empty

    // The window is shown: scale 1:500, the objects reloaded.
    void Shown();
    // Loads the objects when needed, composes the picture, records the view
    // and sets the status texts; then Redrawn.
    void RedrawScheme();
    // Composes the objects onto a canvas in MM_HIMETRIC, recording labels.
    void ComposeScheme(Canvas& c);
    std::shared_ptr<const VectorPicture> Picture() const { return m_picture; }
    std::function<void()> Redrawn;

    // Status texts: panels 0 to 3 of the window's status bar and EditScale.
    void ShowScaleAndPosition(int PixelX, int PixelY);
    std::array<QString, 4> StatusText;
    QString EditScale;

private:
    // The steps of ComposeScheme (TraverseSchemeCompose.cpp).
    struct Composer;
    void limitScale();
    bool nameRecorded(const QString& text, double e, double n);

    TDM3& m_dm;
    CalcGeodeticData& m_calc;
    bool m_created = false;
    int m_areaW = 0, m_areaH = 0;
    double m_dpi = 96;
    std::shared_ptr<VectorPicture> m_picture;
    struct NameKey {
        QString text;
        double e, n;
        bool operator==(const NameKey&) const = default;
    };
    struct NameHash {
        size_t operator()(const NameKey& k) const;
    };
    std::unordered_set<NameKey, NameHash> m_names;
};
