#pragma once
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class ReportMemoryDataSource;
class VectorPicture;
struct PreparedReport;

// The page of the tiled map print: paper code (0 to 26 standard, 27
// custom), the page's length (height) and width as laid out in its
// orientation, and margins, all in millimetres. Kept for the run by the
// shared report.
struct MapPageSettings {
    static constexpr int CustomPaper = 27;
    int PaperSize = 9; // A4
    double Length = 297;
    double Width = 210;
    int Orientation = 0; // 0 portrait, 1 landscape
    double LeftMargin = 15, TopMargin = 15, RightMargin = 15, BottomMargin = 15;

    // A standard paper takes its size in the current orientation; the
    // custom code keeps the size; an unknown code changes nothing.
    void SetPaperSize(int code);
    // A custom paper of this length and width.
    void SetCustomSize(double length, double width);
    // Switching turns the page: length and width change places.
    void SetOrientation(int orientation);
    // One sheet's printable area: the page less its margins.
    double BandHeight() const { return Length - TopMargin - BottomMargin; }
    double BandWidth() const { return Width - LeftMargin - RightMargin; }

    // Portrait width and length of a standard paper; invalid for the
    // custom code and unknown ones.
    static QSizeF PaperSizeMm(int code);
    // "Default", "Letter" ... "A4" ... "Custom"; empty for an unknown code.
    static QString PaperSizeName(int code);
};

// One row of the sheet table: where the picture's top left corner lies on
// the sheet's band (millimetres, negative above or left of the band) and
// which frame sides and corner marks the sheet gets; a flag whose toggle is
// up stays null.
struct MapSheetRow {
    double X = 0; // top
    double Y = 0; // left
    std::optional<bool> BorderT, BorderB, BorderL, BorderR;
    std::optional<bool> ArrowT, ArrowB, ArrowL, ArrowR;
};

// The tiled print of a picture at its own size (0.01 mm of paper per
// picture unit) over as many sheets as the drawing's extent needs, the
// drawing's centre on the centre of the sheet grid, turned clockwise by
// Angle about it. Window-free: it paints onto any painter, a printer or a
// PDF, and prepares the sheets for the report viewer.
class TiledMapReport {
public:
    MapPageSettings Page;

    // ---- inputs ----
    std::shared_ptr<const VectorPicture> Picture;
    // The picture point (picture units, y up) of the drawing's centre.
    QPointF PictureCentre;
    // The scale denominator (CurrentScale).
    double Denominator = 0;
    // The drawing's overall extent and centre in metres (easting, northing).
    double MinE = 0, MinN = 0, MaxE = 0, MaxN = 0;
    double CentreE = 0, CentreN = 0;
    double Angle = 0; // degrees, clockwise
    bool PageArrow = false;
    bool PageBorder = false;
    bool PageOutWhite = true; // the picture also prints in the margins
    // One sheet whatever the extent (the map window's layout).
    bool SingleSheet = false;

    // ---- the planner's results ----
    int SheetRows = 0;
    int SheetCols = 0;
    double PrintDenominator = 0;
    double ImageTopBase = 0; // the picture's top left on the first sheet's band, mm
    double ImageLeftBase = 0;
    std::vector<MapSheetRow> Sheets;

    // The sheet grid for the current inputs; a zero extent gives no sheet.
    void CalcPageGrid();
    // CalcPageGrid, then one row per sheet, row by row from the top, left
    // to right inside a row.
    void BuildSheets();
    // The rows as the table "Map.Db" with its eleven fields, for templates.
    std::shared_ptr<ReportMemoryDataSource> SheetTable() const;

    // Picture units to the band's millimetres (y down) on a sheet whose
    // picture top left is at (left, top).
    QTransform PictureToBand(double top, double left) const;
    // Paints sheet `index` on a painter whose origin is the page's top left
    // corner, at dotsPerMm; with decorations the frame sides, corner marks
    // and margin masks of its row, else only the picture.
    void PaintSheet(QPainter& painter, size_t index, double dotsPerMm, bool decorations = true) const;
    // Prints every sheet on its own page of the device; stops before the
    // next sheet once `aborted` says so. Returns the sheets printed.
    int PrintSheets(QPagedPaintDevice& device, bool decorations = true,
                    const std::function<bool()>& aborted = {}) const;
    // The sheets as a PDF at `dpi`; throws VlmError when it cannot be written.
    void WritePdf(const QString& path, int dpi = 600) const;
    // The sheets as report pages, each one vector picture, for the report
    // viewer, its printing and exports.
    std::shared_ptr<PreparedReport> PrepareSheets() const;

    // A corner mark's length, mm: 76 pixels of the screen.
    static constexpr double MarkLength = 76 * 25.4 / 96;
    // The frame's line width, mm: 2 pixels of the screen.
    static constexpr double FrameWidth = 2 * 25.4 / 96;

    // The part of the picture that can show on the sheet: the records whose
    // bounds meet the sheet's paper, so that each sheet replays only its own.
    std::shared_ptr<const VectorPicture> SheetPicture(size_t index) const;

private:
    // Each record's bounds in picture units, for the picture they were taken of.
    mutable std::shared_ptr<const VectorPicture> m_boundsOf;
    mutable std::vector<QRectF> m_bounds;
};

// The one report shared by the map print windows, kept for the run.
TiledMapReport& PrnMap();
