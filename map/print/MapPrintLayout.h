#pragma once
#include <QLine>
#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

class QPageLayout;
class TiledMapReport;
class VectorPicture;
struct MapPageSettings;

// The texts the print windows show for the page settings.
struct MapPageTexts {
    QString Format; // the paper's name
    QString Length; // "297 mm"
    QString Width;
    QString Left, Top, Right, Bottom;
    bool Portrait = true;
};

// The sheet layout the map print windows show: the sheet area on a grey
// ground, the printer's printable area, the margins, the joins between
// sheets, alignment marks, sheet numbers and the picture at the report's
// placement. Window-free; the window shows Picture at its size.
class MapPrintLayout {
public:
    // Layout picture units (0.01 mm of the screen) per 0.01 mm of paper.
    double Zoom = 0.5;
    // The picture area, pixels, and layout units per pixel.
    int ImageWidth = 1600;
    int ImageHeight = 1200;
    double UnitsPerPixelX = 0;
    double UnitsPerPixelY = 0;
    bool PageArrow = false;
    bool PageBorder = false;
    bool PageNumber = false;
    // The printer's unprintable margins, 0.01 mm, for its own orientation.
    int UnprintLeft = 0, UnprintTop = 0, UnprintRight = 0, UnprintBottom = 0;
    int ChosenOrientation = 0;
    int PrinterOrientation = 0;

    // ---- the last layout ----
    int GH = 0, GW = 0; // the sheet area, 0.01 mm of paper
    int Top = 0, Left = 0, Bottom = 0, Right = 0;
    int ML = 0, MT = 0, MR = 0, MB = 0;
    QString SheetCount; // "6: 3x2"
    std::vector<QLine> Joins;
    std::vector<QLine> Marks;
    std::vector<QPoint> Numbers; // anchors, sheet 1 first
    std::shared_ptr<VectorPicture> Picture;

    MapPrintLayout();

    // The printer's page layout: unprintable margins as the difference of
    // the paper and its printable rectangle (none for a PDF).
    void ReadPrinterMetrics(const QPageLayout& layout, bool pdf);
    // The report's grid for its inputs, then the layout picture.
    void DrawLayout(TiledMapReport& report);
    // Mode 0 the whole sheet area, 1 its width, 2 its height, in a view of
    // that many pixels; sets and returns the zoom.
    double FitZoom(int mode, int viewWidth, int viewHeight);
    // "50%".
    QString ZoomText() const;

    // The edits' texts for the page settings.
    static MapPageTexts PageTexts(const MapPageSettings& page);
    // "297 mm", "215,9 mm".
    static QString MmText(double mm);
};

namespace MapPrintZoom {
// The zoom menu's item: "по окну", "по ширине", "по высоте" give the fit
// mode (0 to 2) and no zoom; "10%" ... "400%" the zoom and mode -1. The
// "&" of a caption do not count. False for another caption.
bool ZoomItem(QString caption, int& fitMode, double& zoom);
// The rotation buttons: ten degrees down or up, kept within 0 to 360.
double RotateStep(double angle, bool up);
} // namespace MapPrintZoom
