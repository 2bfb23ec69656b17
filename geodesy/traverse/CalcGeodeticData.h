#pragma once
#include "common/VlmTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Dataset;
class DbConnection;
class TDM3;
namespace GeodeticRows {
struct FixedPoint;
}

// The computations of a geodetic project without their window: the
// traverse model and its computation, the adjustments of traverses, the
// pickets, the project counts and the technical levelling. A command reads
// the project once into memory, computes there and writes back only the rows
// whose values changed, by bound statements, in one transaction; the data
// module's datasets are re-read afterwards.
class CalcGeodeticData {
public:
    // The rows of one project held in memory (CalcGeodeticProject.h).
    struct Project;

    explicit CalcGeodeticData(TDM3& dm);
    ~CalcGeodeticData();
    CalcGeodeticData(const CalcGeodeticData&) = delete;
    CalcGeodeticData& operator=(const CalcGeodeticData&) = delete;

    // Connects the data module's after-post hooks to this computation.
    void Install();

    // True while a computation writes into the geodetic tables.
    bool Calculating = false;
    // Angles to the right of the traverse (the button TBLeft down). A
    // command takes it from the project's HV; the buttons only mirror it.
    bool TBLeft = false;

    // Steps of the window, empty until the window sets them: refilling the
    // tabs of traverses, picket groups and levelling lines, and redrawing
    // the traverse scheme.
    std::function<void()> RefillTabs;
    std::function<void()> RedrawScheme;

    // --- Tabs of traverses, picket groups and levelling lines ---
    // The captions the window's tab controls show and the selected index of
    // each. A refill keeps the selected caption of traverses and levelling
    // lines where it still stands, the selected index of picket groups.
    QStringList TraverseTabs, PicketGroupTabs, LevellingTabs;
    int TraverseTab = 0, PicketGroupTab = 0, LevellingTab = 0;
    void FillTraverseTabs();
    void FilterTraverse();
    void FillPicketGroupTabs();
    void FilterPicketGroup();
    void FillLevellingTabs();
    void FilterLevellingLine();
    // Every tab control filled and filtered: levelling lines, picket
    // groups, then traverses.
    void FillAllTabs();

    // The display of the current project's numbers: coordinates and heights
    // with Round decimals (3 when it is 0), and TBLeft from its HV.
    void ApplyProjectSettings();
    // The display format of N decimals: "0.000" for 3.
    static QString DecimalsFormat(int round);
    // How a closed traverse is entered: the station card's help and the
    // closed-traverse adjustment's refusal of a traverse entered otherwise.
    static QString ClosedTraverseEntry();

    // "Сохранить координаты в косметический слой": the computed stations
    // and pickets (those with a coordinate or height) become one cosmetic
    // object of the parcel that pickParcel answers (its key; 0 when none is
    // chosen), written in one transaction. Needs the right to edit points,
    // asked before the picker opens; the parcel query is back on its parcel
    // afterwards, whatever happens.
    void SaveCoordinatesToCosmeticLayer(const std::function<int()>& pickParcel);
    // The menu "Участок"'s commands that write the project's coordinates or
    // heights as one note of a parcel: handler, the parcel list's caption,
    // and the note's columns (a negative style or position is not written).
    struct ParcelNoteCommand {
        const char* handler;
        QString prompt, note;
        int layer, fontSize, pointStyle, textColor, textPos;
    };
    static const std::vector<ParcelNoteCommand>& ParcelNoteCommands();
    // Runs one of them ("N48" ...): the right to edit points first, then the
    // parcel that pickParcel answers with the command's caption (0: none);
    // the note and its points in one transaction; the parcel query back on
    // its parcel on every way out.
    void SaveToParcel(const QString& handler, const std::function<int(const QString& caption)>& pickParcel);

    // --- Editing commands of the window ---
    // Pages of the window's tables.
    enum Page : int { PageFixed = 0, PageTraverses = 1, PagePickets = 2, PageLevelling = 3 };
    // A new row in the dataset the navigator is bound to (its defaults
    // come from the data module).
    void ToolButtonAddClick(Dataset* bound);
    // The bound dataset's current row deleted after its question; then,
    // when the automatic recomputation is on, the project recomputed, all
    // in one transaction.
    void ToolButtonDelClick(Dataset* bound);
    // A new traverse, picket group or levelling line numbered after the
    // last one; its tab is selected.
    void NMoveAddClick(int page);
    // The traverse, group or line of the selected tab with its rows, after
    // a warning when it has rows.
    void NMoveDelClick(int page);
    // What the pop-up menus of a page offer.
    struct PopupState {
        bool rotate = false, deleteRecord = false, deleteGroup = false;
        QString create, change, remove;
    };
    PopupState PopupMenuPopup(int page) const;
    // "Изменить направление хода": angles to the right become angles to
    // the left and back on the current traverse; the project recomputed.
    void nRotateWayClick(int page);
    // "Рассчитать горизонтальное расстояние": horizontal lengths and heights
    // of the current traverse from slope lengths and vertical angles.
    void nCalcHorLClick();
    // The vertices the point picker answers with (multi-row marking), or
    // nothing when it was not confirmed.
    using VertexPicker = std::function<std::optional<QVector<VlmTypes::TArrPoint>>()>;
    // "теодолитного хода из участка": the marked vertices become stations
    // after the current one.
    void ImportTraverseFromParcel(const VertexPicker& pick);
    // "пикетов/засечек из участка": the marked vertices become pickets of
    // the current group, observed from its station.
    void ImportPicketsFromParcel(const VertexPicker& pick);

    // --- The project computation ---
    void Recalculate(bool RefreshGrids, bool ShowProgress);
    void LoadTraverseModel(bool CurrentOnly);
    void ComputeTraverses(int ApplyAngleCorrections, int ApplyIncrementCorrections,
                          int ApplyLengthCorrections);
    void WriteTraverseModel(bool RefreshGrid);
    void ClearTraverseModel();
    void UpdateProjectCounts();

    // --- Adjustment ---
    // Modes 0 (closed), 1 (open with connecting angles), 2 (open without),
    // 5 (one nodal point), 6 (single traverse by least squares); 3 and 4
    // recompute with the stored corrections only.
    void AdjustTraverses(int Mode);
    // The whole system by parametric least squares.
    void AdjustSystemRigorous();
    void ClearCorrections();
    void SaveTraverseMisclosures(int Index, int Kind);
    // The commands of the menu "Уравнивание" > "теодолитного хода" (menu
    // items N34, N36, N30, N40, N59, N60, N37, N38 and N39): each reads the
    // traverses (the current one or all), computes them, adjusts them and
    // writes the changes back. The open traverse without connecting angles
    // is adjusted twice; the free polygons recompute with the stored
    // corrections only.
    void AdjustClosedTraverse();
    void AdjustOpenTraverseWithConnectingAngles();
    void AdjustOpenTraverseWithoutConnectingAngles();
    void AdjustSystemWithNodalPoint();
    void AdjustSingleTraverseRigorously();
    void AdjustTraverseSystemRigorously();
    void AdjustFreePolygonsByEquations();
    void AdjustFreePolygonsByPolygons();
    // The stored corrections of every traverse cleared and the traverses
    // recomputed without them.
    void ClearTraverseAdjustment();

    // --- Levelling ---
    void RecalcLevelling(bool RefreshGrid);
    void LoadLevellingModel();
    void ComputeLevellingLines();
    void ResetLevellingCorrections();
    void DistributeLevellingMisclosure();
    void WriteLevellingModel();
    void ClearLevellingModel();
    // "нивелирования" > "очистка параметров уравнивания" (N51): the lines
    // recomputed with their corrections cleared; "уравнивание" (N52): the
    // same, then the misclosure of each line distributed.
    void ClearLevellingAdjustment();
    void AdjustLevellingLines();

    QVector<VlmTypes::TMapObject> TraverseModel;
    // Whether the last computation gave the station of the traverse model
    // coordinates (a fixed point, a point of an earlier traverse, reached by
    // a side), also at 0, 0.
    bool StationKnown(int traverse, int station) const;
    QVector<VlmTypes::TEquaHeight> LevellingModel;

    // Statements the last command ran to write its changes.
    int WriteStatements() const { return m_writes; }
    // Iterations of the last system adjustment.
    int SystemIterations() const { return m_iterations; }
    // Milliseconds the last system adjustment took to solve its normal
    // equations once: the unknowns ordered, the factor's pattern analysed,
    // the first matrix factorized and its step solved.
    double SystemSolveMs() const { return m_solveMs; }

    // A project held in memory without a database (benchmarks, checks):
    // the steps above then work on it and nothing is written.
    void UseProject(std::unique_ptr<Project> project);
    Project* CurrentProject() const { return m_project.get(); }

private:
    // Runs a command on the current project in one transaction: loads it,
    // runs work, writes the changed rows, re-reads the datasets.
    void runCommand(bool refreshGrids, bool showProgress, const std::function<void()>& work);
    void adjustCommand(bool currentOnly, const std::function<void()>& adjust);
    void computeFixedPoints();
    void computePickets(bool showProgress);
    void linearStep(int mode);
    void angleMessage(int t);
    void fixedPointMessage(int t);
    bool ensureMove(int type, int number);
    void refreshDatasets(bool refreshGrids);
    void carryLevelledHeights();
    void adjustNodal();
    void adjustSingleRigorous();
    // The project row of a station of the traverse model (by its key), or
    // -1: the row guess when that is the one (the model holds the rows in
    // their order), otherwise found by the key.
    int stationRow(const VlmTypes::TMapStation& s, int guess = -1) const;
    // Whether the station still carries the name of that row.
    bool namedAsRow(const VlmTypes::TMapStation& s, int row) const;
    // Its name key: the row's, made once when the project was indexed,
    // while the station carries that row's name; otherwise made from its
    // name into scratch.
    const QString& stationKey(const VlmTypes::TMapStation& s, int row, QString& scratch) const;
    // Its fixed point, the same way.
    const GeodeticRows::FixedPoint* stationFixed(const VlmTypes::TMapStation& s, int row) const;
    // Where the system adjustment puts each station of the traverse model,
    // by traverse and station; none for a station it leaves alone.
    using Targets = std::vector<std::vector<std::optional<std::pair<double, double>>>>;
    // While set, the computation gives every station it reaches by a side
    // the increment corrections (rounded to 0.01 cm, the rounding carried
    // forward) that bring it onto its target.
    const Targets* m_targets = nullptr;
    // The steps of the system adjustment (CalcGeodeticRigorous.cpp).
    struct SystemPoints;
    void showSystemConditionCount() const;
    void collectSystemObservations(SystemPoints& points);
    void requireFixedPointInEveryPart(const SystemPoints& points) const;
    void orderSystemUnknowns(SystemPoints& points);
    void solveSystem(SystemPoints& points);
    Targets systemTargets(const SystemPoints& points);
    void writeAdjustedAngles(const SystemPoints& points);

    // StationKnown by traverse and station.
    std::vector<std::vector<char>> m_known;
    // Refuses a traverse of the model whose start has no coordinates; the
    // message starts with heading.
    void requireComputedStart(
        const QString& heading = QStringLiteral("Уравнивание теодолитного хода не выполнено: ")) const;
    // While set, the computation goes over the traverses in reachingOrder and
    // takes a traverse's start from any traverse computed before it in that
    // order (the lowest-numbered first), not only from an earlier-numbered one.
    bool m_startFromAnyTraverse = false;
    // The indexes of the model's traverses ordered so that each comes after
    // those it starts on: rounds in the order of their numbers; those that
    // start on no fixed point nor on a point of another come last.
    std::vector<int> reachingOrder() const;
    // The raw computation in which every traverse connected to a fixed point
    // is reached whatever its number.
    void computeReachingAllTraverses(int KA, int KI, int KL);

    TDM3& m_dm;
    std::unique_ptr<Project> m_project;
    struct SystemWorkspace;
    std::shared_ptr<SystemWorkspace> m_system;
    int m_writes = 0;
    int m_iterations = 0;
    double m_solveMs = 0;
};
