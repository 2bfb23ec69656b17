/*
 * Ties the drawing model to the rows it is built from and prepares and clears the editor's state
 * on opening and closing. The callbacks Connection, Current and RefreshDatasets take precedence
 * when set; otherwise the global connection and the data modules DM1 and DM3 are used. A missing
 * current row is reported as key 0, which callers treat as "none". Reloading empties the model
 * together with the selection before it is filled again.
 */
#include "drawing/DrawingDocument.h"

#include "data/Data1.h"
#include "data/Data3.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "shell/StartData.h"

using namespace VlmTypes;

DrawingDocument::DrawingDocument(EditorHost& host) : Host(host) {}

DrawingDocument::~DrawingDocument() = default;

DbConnection& DrawingDocument::connection() const {
    if (Connection)
        return Connection();
    return DbConnection::current();
}

namespace {
// A missing, closed or empty dataset gives 0 instead of an error. A paste into the parcel relies
// on this: contour key 0 makes contourOrNew create a contour.
int keyOf(Dataset* ds, const char* field) {
    if (!ds || !ds->isActive() || ds->isEmpty())
        return 0;
    return ds->fieldByName(QString::fromLatin1(field)).AsInteger();
}
} // namespace

DrawingDocument::CurrentRows DrawingDocument::current() const {
    if (Current)
        return Current();
    CurrentRows r;
    // The cursors have to be open before the keys are read, as keyOf returns 0 for a closed
    // dataset.
    if (DM1) {
        // The second cursors on the contours open with their first use.
        for (Dataset* ds : {DM1->TsPolygon, DM1->TsPoint})
            if (ds && !ds->isActive())
                ds->open();
        r.ID_Object = keyOf(DM1->QbObject, "ID_Object");
        r.ID_Polygon = keyOf(DM1->TbPolygon, "ID_Polygon");
        r.TsPolygon = keyOf(DM1->TsPolygon, "ID_Polygon");
        r.TsPoint = keyOf(DM1->TsPoint, "ID_Point");
    }
    if (DM3)
        r.ID_Geodetic = keyOf(DM3->TGeodetic, "ID_Geodetic");
    return r;
}

void DrawingDocument::refreshDatasets() const {
    if (RefreshDatasets) {
        RefreshDatasets();
        return;
    }
    if (!DM1)
        return;
    // Only open datasets are refreshed; a closed one stays closed.
    for (Dataset* ds :
         {DM1->QbObject, DM1->TbPolygon, DM1->TbPoint, DM1->TsPolygon, DM1->TsPoint, DM1->TbObjShp,
          DM1->TbAgro, DM1->TbAgroPoint, DM1->TbPlan, DM1->TbPlanPoint, DM1->TbNote, DM1->TbNotePoint,
          DM1->TbServitut, DM1->TbServPoint, DM1->TbLimination, DM1->TbLimPoint})
        if (ds && ds->isActive())
            ds->refresh();
}

QString& DrawingDocument::currentScale() {
    return StartData().CurrentScale;
}

// The selection, the current hit and the vertex markers go with the model, since they would
// otherwise refer to objects that are gone.
void DrawingDocument::ClearModel() {
    Selection.Items.clear();
    Host.CurrentHit = TSelObjectItem();
    Host.Picture->DrawVertexMarkers(-1, -1);
    Model.Items.clear();
}

// Obj must be the index of an object already in the model; it is not checked here. Note the order
// of the arguments: Y comes before X.
void DrawingDocument::AppendVertex(int Obj, int ID, double SortNumber, double Number, const QString& Name,
                                   double Y, double X, double H) {
    TArrPoint p;
    p.ID = ID;
    p.SortNumber = SortNumber;
    p.Number = Number;
    p.Name = Name.left(255);
    p.Y = Y;
    p.X = X;
    p.H = H;
    Model.Items[Obj].Points.append(p);
}

void DrawingDocument::AppendPictureVertex(int Obj, int ID, double SortNumber, double Number,
                                          const QString& Name, double Y, double X, int Xpt, int Ypt) {
    AppendVertex(Obj, ID, SortNumber, Number, Name, Y, X, 0);
    // Relies on AppendVertex having just put the new point last.
    Model.Items[Obj].Points.last().Xpt = Xpt;
    Model.Items[Obj].Points.last().Ypt = Ypt;
}

void DrawingDocument::ReloadAndRedraw() {
    ClearModel();
    LoadModel(true);
}

int DrawingDocument::GetActiveLayerKind() const {
    static const std::pair<const char*, int> kinds[] = {
        {"участок", 0},     {"агрогруппы", 1},   {"план", 2},   {"таблица расчётов", 3},
        {"обозначения", 4}, {"ситуация", 5},     {"чертёж", 6}, {"каталог координат", 7},
        {"сервитуты", 9},   {"ограничения", 10}, {"аренда", 11}};
    // The caption must match exactly. Kinds 8 and 12 have no caption here, and an unknown caption
    // counts as the calculation table.
    for (const auto& [caption, kind] : kinds)
        if (Host.LVLayer.Caption == QString::fromUtf8(caption))
            return kind;
    return LayerCalcTable;
}

double DrawingDocument::RingArea(int n) const {
    // n counts from 1: with three rings, 3 reads index 2, while 0 and 4 give 0. The lower test is
    // needed because 0 would pass the size test alone.
    return n >= 1 && size_t(n) <= RingAreas.size() ? RingAreas[size_t(n - 1)] : 0;
}

void DrawingDocument::ComposeParcelPicture() {
    Host.Picture->ComposePicture();
    PushUndoSnapshot();
    // Zeroed only at the end, so offsets set before the call still apply while the picture is
    // composed.
    OffsetE = 0;
    OffsetN = 0;
}

void DrawingDocument::FormActivate() {
    if (currentScale().isEmpty())
        currentScale() = QStringLiteral("0");
    // Has to be cleared before the recalculation below, which then runs with the flag down.
    AutoScaleDone = false;
    RecalcParcelMeasures();
}

void DrawingDocument::FormClose() {
    History.Steps.clear();
    History.Top = -1;
    CurrentSlot = 1;
    for (TArrObjects& slot : History.Slots)
        slot = TArrObjects();
    // Holds the fill each undo step refers to, so it is emptied along with the steps; the buttons
    // are set after that, from the empty store.
    m_stepFill.clear();
    setHistoryButtons();
    // The pictures read for the notes: a file changed on disk is read anew
    // at the next opening.
    Host.Notes->ReleasePictures();
    // The second cursors on the parcel's contours, points and vectors open
    // again with their next use.
    if (DM1)
        for (Dataset* ds : {DM1->TsVector, DM1->TsPoint, DM1->TsPolygon})
            if (ds && ds->isActive())
                ds->close();
}
