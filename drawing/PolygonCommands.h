#pragma once
// The drawing editor's polygon commands over the selection: cuts by a secant
// line or strip, merge and subtraction, buffers, intersection points,
// direction and points on a line. Results go into the calculation table, an
// annotation or new rows of the parcel's tables.
#include "drawing/DrawingDocument.h"
#include "drawing/PolygonOperations.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class PolygonCommands {
public:
    explicit PolygonCommands(DrawingDocument& doc);

    DrawingDocument& Doc;

    // The one-line number prompt (caption, text in and out; true on "Ok");
    // default: the shell's.
    std::function<bool(const QString& caption, QString& text)> AskLine;
    // The chosen command becomes the current item of the tool button NPick.
    std::function<void(const QString& item)> SetPickItem;

    // ---- split state ----
    struct SecantPoint {
        int ID_Point = 0;
        double SortNumber = 0;
        double X = 0; // northing
        double Y = 0; // easting
        double H = 0;
    };
    std::vector<SecantPoint> SecantLine;
    std::array<QStringList, 3> PartMemos;
    double LeftArea = 0;
    double RightArea = 0;

    // Polygon source 0 (the parcel's contours) or 2 (the first selected
    // object); line source 1 (SecantLine) or 2 (the second selected object).
    void SplitByLine(int polygonSource, int lineSource);
    void SplitParcelBySecant();

    // ---- strip cut ----
    void SecantCut(int key1, int key2, double Width);
    void BuildSecantGuide(int key1, int key2);
    void OffsetSecantLine(int key1, int key2, double Width);
    // Stores the left (1) or right (2) side of the last split as a new
    // parcel; one transaction, right 22.
    void SavePartAsParcel(int N);

    // ---- menu commands ----
    void nSecantClick();
    void nSecantPolygonClick();
    void MergeSelected();
    void SubtractSelected();
    void nSplitClick();
    void nSubtractClick();
    void NPickDirectionClick();
    void NPickBufferForPointClick();
    void NPickBufferForLineClick();
    void NPickBufferForPolyClick();
    void NPickIntersectClick();
    void nPointsOnLineClick();
    // "Секущей линии" and "Буферной зоны": two points picked in the
    // coordinate list, then the calculation window over them.
    void CutBySecantLine();
    void BuildBufferZone();

    // ---- calculation table ----
    // Empties every row (N68).
    void ClearCalcTable();
    // The first row after the table's points with one empty row between.
    int RowAfterTable() const;
    // Writes (northing, easting, height) as class-1 texts; false past the end.
    bool WriteCalcRow(int row, double X, double Y, double H, const QString& text = QString());

private:
    // The selected objects, each once, in selection order.
    std::vector<int> selectedObjects() const;
    // An object's vertices as (northing, easting, height).
    PolygonOperations::PointList vertices(int object) const;
    bool ask(const QString& caption, QString& text);
    void n69();
    void choose(const char* item);
    void writeRings(const std::vector<VlmTypes::TCalcPoly>& rings);
    // The buffer of lines or polygons at the width asked for.
    void widthBuffer(const char* item, bool polygon);
    void storePartInContour(int layerKind, int key);
    Precision::PrecisionSettings precision() const;
};
