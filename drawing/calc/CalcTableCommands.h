#pragma once
// The calculation table of the drawing editor without the window: the
// station and target boxes, the polar traverse and the overlay of the table,
// clearing with the archive of computed points, the row commands, the
// construction-tool engine with the tools that compute points, the
// computations over points chosen in the point picker and the transfers of
// the table's points into the parcel's records.
#include "drawing/DrawingInteraction.h"

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Canvas;
class VectorPicture;

namespace CalcText {
// "Rounded" cell text: class-1 rounding, "," and no trailing zeros.
QString rounded(double v);
// Full precision: 15 significant digits with ",".
QString full(double v);
// Lenient read: "," or ".", anything unreadable or empty gives def.
double lenient(const QString& text, double def = 0);
// Strict read: "," or "." as the separator, anything else (empty text
// included) throws VlmError with the conversion message.
double strict(const QString& text);
} // namespace CalcText

// Serves the editor's calculation table (its overlay and the construction
// tool's picks) while it exists.
class CalcTableCommands : public CalcTableService {
public:
    CalcTableCommands(DrawingDocument& doc, DrawingInteraction& ui);
    ~CalcTableCommands();
    CalcTableCommands(const CalcTableCommands&) = delete;
    CalcTableCommands& operator=(const CalcTableCommands&) = delete;

    DrawingDocument& Doc;
    DrawingInteraction& Ui;
    EditorHost& Host;

    // ---- the station and target boxes ----
    // Edit3, Edit4, Edit5 (station 1), Edit6, Edit7, Edit8 (target 1),
    // Edit10, Edit11, Edit13 (station 2), Edit18, Edit19, Edit20 (target 2).
    static constexpr int BoxCount = 12;
    static const std::array<const char*, BoxCount> BoxNames;
    std::array<QString, BoxCount> Boxes;
    std::array<QString, BoxCount> SavedBoxes;
    // Mode 1 saves the boxes, mode 2 puts the saved texts back.
    void KeepStationBoxes(int Mode);
    // SpeedButton6 to SpeedButton9: the current point's field texts into box
    // row 0 to 3.
    void FillBoxRow(int row);

    // ---- the grid ----
    int CurrentRow = 1;
    int CurrentCol = 1;
    QString& cell(int row, int col);
    bool filled(int row) const;

    // ---- picks of the construction tools ----
    std::vector<VlmTypes::TSelObjectItem> PickedHits;

    // ---- what the window supplies ----
    // The one-line prompt (caption, text in and out; true on "Ok").
    std::function<bool(const QString& caption, QString& text)> AskLine;
    // The table takes the focus.
    std::function<void()> FocusTable;
    // The overlay changed.
    std::function<void()> TableImageChanged;
    // The tool button shows another item.
    std::function<void()> ToolChanged;
    // "Lпр. =" and "Lнк. =" of the tool bar.
    QString Label27, Label28;

    // ---- table commands ----
    void ComputeTableCoordinates();
    void RedrawTableOverlay() override;
    // The overlay from the table alone (N66 and the drawing, nothing read
    // from the database).
    std::shared_ptr<VectorPicture> TablePicture();
    void ClearTable();
    void StoreComputedPoint(double X, double Y, double Z);
    void StringGrid1SetEditText(int row, int col, const QString& text);
    void DeleteTableCoordinate();
    void AddCurrentPointToTable();
    void AddPointsFromCurrentToTable();
    void c1Click();
    void ComputeStationDistances();

    // ---- construction tools ----
    struct ToolInfo {
        const char* Name;
        const char* Caption;
        int Picks;    // 0: no construction
        int FreePick; // the pick (1-based) that may lie anywhere, 0 for none
    };
    static const std::vector<ToolInfo>& Tools();
    static const ToolInfo* toolOf(const QString& name);
    // The tools that edit the drawing, by item name, run at their pick
    // count with the world point of the last pick; a tool missing here ends
    // its run and writes nothing.
    std::map<QString, std::function<void(double E, double N)>> OtherTools;
    // What the tools that change the drawing reach in the window: the strip
    // cut of the parcel between two boundary points (ID_Point) with a width;
    // the key conversion of two points of the parcel (its owner key), giving
    // the converted points on "Ok"; the conversion between rectangular
    // systems with its local points and, when given, its converted points
    // filled in, shown modally. Without them the tool does nothing.
    std::function<void(int key1, int key2, double width)> SecantCut;
    std::function<std::optional<std::pair<VlmTypes::TCalcPoint, VlmTypes::TCalcPoint>>(
        int owner, const VlmTypes::TCalcPoint& p1, const VlmTypes::TCalcPoint& p2)>
        ConvertByKey;
    std::function<void(const VlmTypes::TCalcPoint& l1, const VlmTypes::TCalcPoint& l2,
                       const VlmTypes::TCalcPoint* e1, const VlmTypes::TCalcPoint* e2)>
        RotateByPoints;
    QString Tool = QStringLiteral("NEditPoints");
    QString ToolCaption() const;
    // The rubber figure of the tool at its free last pick (the line by two
    // points, the adjacency vector): whether it shows one now, and its strokes
    // towards the cursor's world point on a canvas in window pixels.
    bool ToolRubberShown() const;
    void DrawToolRubber(Canvas& c, double E, double N);
    // A tool item of PMenuTbEdit chosen.
    void ChooseTool(const QString& name);
    void NEditPointsClick();
    void ConstructionPick(double E, double N, const VlmTypes::TSelObjectItem& hit) override;
    // Esc and Del of the edit mode.
    void CancelTool();
    void DeleteLastPick();

    // ---- computations over chosen points ----
    void CalcPointCoordinates();
    void CalcIntersectionPoint();
    void CalcParallelLine();
    void CalcLinearIntersection();
    void ReconcilePointDistance();
    void ReduceBaseline();
    void ConvertRectangularSystem();

    // ---- transfers ----
    void OverwriteCurrentPoint();
    void OverwritePointsFromCurrent();
    void ReplaceParcelPoints();
    void AppendCurrentPoint();
    void AppendAllPoints();
    void CreateAgroGroupFromTable();
    void CreatePlanFromTable();
    void CreateCosmeticObject();
    void CreateInverseTraverse();

    // The first row a tool writes: two below the last filled row.
    int FirstFreeRow() const;
    // Writes the points (northing, easting, height) from FirstFreeRow, as
    // rounded texts or at full precision; reloads and redraws.
    void WriteBlock(const std::vector<VlmTypes::TCalcPoint>& points, bool fullPrecision = false);
    // A new annotation of the parcel with the style of its latest one and
    // its points rounded to the coordinate precision (numbered as given, else
    // one after another), recalculated when asked: one transaction on the
    // working module's datasets. Returns its key.
    int InsertNote(const QString& name, int idLayer, int idType,
                   const std::vector<VlmTypes::TCalcPoint>& points, const std::vector<double>& numbers = {},
                   bool recalc = false);

private:
    struct Vertex {
        double X = 0, Y = 0, H = 0;
    };
    Vertex vertexOf(const VlmTypes::TSelObjectItem& hit) const;
    // The vertex of pick k (0-based).
    Vertex pick(int k) const;
    Vertex boxPoint(int row, bool strictRead) const;
    bool ask(const QString& caption, QString& text);
    bool askNumber(const QString& caption, const QString& proposed, double& value);
    void endRun();
    void runTool();
    void setTool(const QString& name);
    bool noteOutput(const std::vector<VlmTypes::TCalcPoint>& points);
    // The point picker's steps; false when the first step was cancelled.
    // Each answered point goes into its row of boxes when intoBoxes.
    // From a later step the boxes saved at the first one are kept.
    bool pickSteps(const QStringList& codes, bool intoBoxes,
                   const std::function<void(int step, const VlmTypes::TArrPoint& p)>& chosen = {},
                   int from = 0);
    // Clears the table (N68) keeping the boxes.
    void clearKeepingBoxes();
    void pointsIntoContour(int layerKind);
    void parcelRows(int mode);
    void appendRows(bool all);
    void toolPolar();
    void toolIntersect();
    void toolDistance();
    void toolParallel(bool perpendicular);
    void toolPerToLine();
    void toolCentre();
    void toolLineByTwo(double E, double N);
    void toolClone();
    void toolThreeToPoly();
    void toolTwoToPoly(bool askWidth);
    void toolCentreRect();
    // The tools that change the drawing; false for a tool not among them.
    bool runEditTool(const QString& name, double E, double N);
    void toolLength();
    void toolAngle();
    void toolVector(double E, double N);
    void toolTransform(bool byKey);
    void toolSecant();
    void toolArea();
    void toolCentreLine();
    void toolNewVector(double E, double N);
    void writeVector(int idPoint, double r);
    int m_noteKey = 0;
    // The prompt's text, kept between questions.
    QString m_answer;
};
