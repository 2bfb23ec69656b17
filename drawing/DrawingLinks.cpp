/*
 * Defines the single instance of each link that the header declares extern, so all users of the
 * header reach the same object. Each link is built with its own name as text and gets no function
 * here; code such as ListLayersDblClick therefore asks connected() before it calls one. The
 * signatures must agree with the header's declarations, or the build fails.
 */
#include "drawing/DrawingLinks.h"

namespace DrawingLinks {
LaterLink<bool(const QString&)> ListProject("ListProject");
// PickedPoints is the struct of this namespace, the picker's answer, and not the list of entered
// corners that DrawingInteraction keeps under the same name.
LaterLink<std::optional<PickedPoints>(const QString&, bool)> ListPoint("ListPoint");
LaterLink<void()> Plotvue("Plotvue");
LaterLink<void(int, int, int, int, double, double)> MoveTraverseLabel("MoveTraverseLabel");
LaterLink<void()> MapPreView("MapPreView");
LaterLink<bool(const QString&)> NoteCard("NoteCard");
LaterLink<void()> ParcelCard("ParcelCard");
LaterLink<bool(const QString&)> OtherCard("OtherCard");
LaterLink<void()> MapViewObjects("MapViewObjects");
LaterLink<void(const ChosenPoint&, const ChosenPoint&)> CalcLine("CalcLine");
LaterLink<void(const ChosenPoint&, const ChosenPoint&)> CalcBuffer("CalcBuffer");
LaterLink<void(const QString&, const QString&)> TransformXY("TransformXY");
LaterLink<void()> CalcRotate("CalcRotate");
LaterLink<void(const QString&)> CalcShift("CalcShift");
LaterLink<std::optional<std::pair<VlmTypes::TCalcPoint, VlmTypes::TCalcPoint>>(
    int, const VlmTypes::TCalcPoint&, const VlmTypes::TCalcPoint&)>
    ConvertByKey("ConvertByKey");
LaterLink<void()> ClickPoint("ClickPoint");
LaterLink<void()> ImportPoints("ImportPoints");
LaterLink<void(const QString&)> AddImportLine("AddImportLine");
LaterLink<void()> ListNote("ListNote");
LaterLink<void()> ListOther("ListOther");
LaterLink<bool(const QString&)> ServitutCard("ServitutCard");
LaterLink<std::optional<std::pair<double, double>>(const QString&, double)> MarkCalc("MarkCalc");
LaterLink<void(const QString&)> CalcBazis("CalcBazis");
LaterLink<void(const VlmTypes::TArrPoint&, const VlmTypes::TArrPoint&)> CalcRotatePoints("CalcRotatePoints");
LaterLink<void(const VlmTypes::TArrPoint&, const VlmTypes::TArrPoint&, const VlmTypes::TArrPoint&,
               const VlmTypes::TArrPoint&)>
    CalcRotateReduced("CalcRotateReduced");
LaterLink<void()> CalcGeodeticLeftAngles("CalcGeodeticLeftAngles");
LaterLink<std::optional<int>(const QString&)> NewProject("NewProject");
} // namespace DrawingLinks
