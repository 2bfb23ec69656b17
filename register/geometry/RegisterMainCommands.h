#pragma once
#include "geometry/PointGrid.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class MainRoutines;
namespace RegisterPrinting {
class BatchOutput;
}

// The register window's geometry commands without the window: each works on
// the current rows of the working data module (DM1), asks and tells through
// Prompt, runs its database work in one transaction (a batch: one per
// parcel) and re-reads the datasets it changed, back on their current rows.
// Commands that write point rows refuse without the right to edit geometry
// before they change anything.
//
//   TMain handler                     -> function
//   N42Click                          -> ConvertInnerCutouts (cut-outs into the
//                                        outer ring)
//   mCreateIKNClick                   -> mCreateIKNClick
//   N142Click                         -> AssignCadastralNumbers
//   DBGridPointKeyDown and the other
//   four point grids' key handlers    -> CopyRows (Ctrl+C), CutRows (Ctrl+X),
//                                        PasteRows (Ctrl+V)
//   DBGridPointDrawColumnCell         -> Geometry::PointRowColorOf
//   N176Click, N245Click,
//   MenuItem29Click                   -> MarkAll
//   N178Click, N247Click,
//   MenuItem31Click                   -> UnmarkAll
//   N177Click, N246Click,
//   MenuItem30Click                   -> ToggleMark
//   N151Click, N261Click,
//   MenuItem25Click, MenuItem45Click,
//   MenuItem60Click                   -> CloseWithCurrent
//   DBGridPlanPointDblClick,
//   DBGridAgroPointDblClick           -> FillEmptyPoint
//   ToolButton11Click                 -> ToolButton11Click
//   N279Click, MenuItem27Click,
//   ToolButton3Click, ToolButton9Click-> RecalcWithPoints (more than 3 points)
//   tbCalcLeaseClick                  -> tbCalcLeaseClick
//   N19Click                          -> RenumberAllPlanObjects
//   nAgroCutClick                     -> nAgroCutClick
//   nAgroAllDelClick                  -> nAgroAllDelClick
//   N21Click                          -> AssignPurposeToAllPlans (the purpose
//                                        picked by the caller)
//   N82Click                          -> RecalculateMarkedAreas
//   N16Click                          -> RenumberAndCloseMarked
//   N119Click                         -> RebuildMarkedShapes
//   NCalcPlanClick                    -> NCalcPlanClick
//   N29Click                          -> CompareSoilGroupAreas
//   N31Click                          -> RecalculateAllSoilGroupAreas
//   N27Click                          -> RecalculateParcelAndSoilGroups
//   N32Click                          -> CalculateFertilityIndices
//   N37Click                          -> ValueMarkedParcels
//   N77Click, N87Click                -> ValuationSheet
//   N88Click                          -> PrintMarkedValuationSheets
//   CalcLandCost                      -> CalcLandCost
//   SetNoteDefaults (with OpenNotes)  -> SetNoteDefaults
namespace MainGeometry {
using Geometry::Db::PointTable;

// The gauge of a batch: one step per parcel; a stop request ends the batch
// after the current parcel.
class BatchProgress {
public:
    virtual ~BatchProgress() = default;
    virtual void begin(int maximum) = 0;
    virtual void step() = 0;
    virtual bool stopRequested() = 0;
    virtual void end() = 0;
};

void ConvertInnerCutouts(MainRoutines& main);
void mCreateIKNClick(MainRoutines& main);
void AssignCadastralNumbers(MainRoutines& main);

// Clipboard keys of a point grid; the keys are the grid's selected rows.
QString CopyRows(PointTable table, const std::vector<int>& keys);
// The text for the clipboard once the rows are gone.
QString CutRows(PointTable table, const std::vector<int>& keys);
void PasteRows(PointTable table, const QString& text);

void MarkAll(PointTable table);
void UnmarkAll(PointTable table);
void ToggleMark(PointTable table);
void CloseWithCurrent(PointTable table);
void FillEmptyPoint(PointTable table);

void ToolButton11Click(MainRoutines& main);
// The contour's recalculation when it has more than 3 points (Plan, Soil,
// Servitude, Restriction).
void RecalcWithPoints(MainRoutines& main, PointTable table);
void tbCalcLeaseClick(MainRoutines& main);
void RenumberAllPlanObjects(MainRoutines& main);
void nAgroCutClick(MainRoutines& main);
void nAgroAllDelClick(MainRoutines& main);
// pick shows the list of purposes; nothing when it was cancelled.
void AssignPurposeToAllPlans(MainRoutines& main, const std::function<std::optional<int>()>& pick);

void RecalculateMarkedAreas(MainRoutines& main, BatchProgress& progress);
void RenumberAndCloseMarked(MainRoutines& main, BatchProgress& progress);
void RebuildMarkedShapes(MainRoutines& main, BatchProgress& progress);
void NCalcPlanClick(MainRoutines& main);
void CompareSoilGroupAreas(MainRoutines& main, BatchProgress& progress);
void RecalculateAllSoilGroupAreas(MainRoutines& main, BatchProgress& progress);

// The value of an area of the land kind by the current parcel's farm (see
// Geometry::CalcLandCost); its messages are shown. substituted tells that a
// missing cost was taken as 1. Empty without a farm.
std::optional<double> CalcLandCost(int landKind, int mode, double area, double coef,
                                   bool* substituted = nullptr);
// While a new note of the current parcel is being inserted into TbNote: the
// values of the parcel's note with the highest key (every column but the
// key), or "Arial Cyr" 8 for its first note.
void SetNoteDefaults();

void RecalculateParcelAndSoilGroups(MainRoutines& main);
void CalculateFertilityIndices(MainRoutines& main);
void ValueMarkedParcels(MainRoutines& main, BatchProgress& progress);
// The valuation sheet of the current parcel (by bonitet scores or by
// coefficients): the soil groups' areas by kind in hectares (cArea1 ...
// cArea4), the indexation coefficient and date (cIndex, cDate), then the
// template with the merge base, shown.
void ValuationSheet(bool byScores);
// The valuation sheets by coefficients of the marked parcels the list
// shows, printed through output without being shown, each parcel's
// variables set as for its own sheet (RegisterPrinting::PrintMarked). The
// number printed; nothing when the printer dialog is cancelled.
int PrintMarkedValuationSheets(RegisterPrinting::BatchOutput& output);

} // namespace MainGeometry
