// The double click of the drawing editor's pictures.
#include "drawing/DoubleClick.h"

#include "data/Data1.h"
#include "data/Data3.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/DrawingLinks.h"
#include "drawing/ParcelRecords.h"
#include "drawing/PictureCompose.h"
#include "platform/dataset/Dataset.h"

DrawingDoubleClick::DrawingDoubleClick(DrawingInteraction& interaction, ParcelRecords& records)
    : Interaction(interaction), Records(records) {}

// On success the dataset stands on the row, which is what the edit, delete and card calls after it
// rely on. A key of zero counts as no row and is turned away before the dataset is opened.
bool DrawingDoubleClick::at(Dataset* dataset, const char* field, int key) {
    if (!dataset || key == 0)
        return false;
    if (!dataset->isActive())
        dataset->open();
    return dataset->locate(QString::fromLatin1(field), key);
}

void DrawingDoubleClick::card(const QString& name) {
    // ShowCard is an optional callback; when it is not set, no card opens and the callers carry
    // on.
    if (Records.ShowCard)
        Records.ShowCard(name, QStringLiteral("Edit"));
}

// The tool that is down decides the branch. The popup menu is dropped only for drawing, measuring
// and vertex editing, and only if the callback is set.
void DrawingDoubleClick::VlmImageDblClick() {
    DrawingInteraction& in = Interaction;
    switch (in.Down) {
    case DrawingInteraction::TbPick:
        pick(false);
        return;
    case DrawingInteraction::TbOffset:
        pick(true);
        return;
    case DrawingInteraction::TbLabel:
        label();
        return;
    case DrawingInteraction::TbDraw:
        if (DropPopup)
            DropPopup();
        // The object is finished only while one is being tracked.
        if (in.Tracking)
            in.FinishObject();
        return;
    case DrawingInteraction::TbLen:
        if (DropPopup)
            DropPopup();
        // Ends the measuring by resetting the drawing state, the two actions and the picked
        // points; then only the table overlay is redrawn.
        in.DrawingActive = false;
        in.Tracking = false;
        in.MenuShown = false;
        in.ActionCancelObjectEnabled = false;
        in.ActionDeleteLastPointEnabled = false;
        in.PickedPoints.clear();
        in.Host.Table->RedrawTableOverlay();
        return;
    case DrawingInteraction::TbEdit: {
        // Vertices change only while point editing is switched on.
        if (!in.NEditPoints)
            return;
        if (DropPopup)
            DropPopup();
        // Deleting reloads the model, which forgets the hit: the same double
        // click then inserts nothing.
        if (in.EditHit.OnVertex) {
            // The copy keeps the indices for DeleteVertex, because the member is cleared before
            // the call.
            const VlmTypes::TSelObjectItem hit = in.EditHit;
            in.EditHit = VlmTypes::TSelObjectItem();
            in.Doc.DeleteVertex(hit.ObjectIndex, hit.VertexIndex);
        }
        // Tests the member again, not the copy, so after a deletion it sees the cleared hit. For a
        // hit on a segment, the new vertex takes its place from StartE and StartN.
        if (in.EditHit.OnSegment)
            in.Doc.InsertVertex(in.EditHit.ObjectIndex, in.EditHit.VertexIndex, in.StartE, in.StartN,
                                in.PointH, true, false);
        return;
    }
    default:
        return;
    }
}

void DrawingDoubleClick::pick(bool offset) {
    DrawingInteraction& in = Interaction;
    DrawingDocument& doc = in.Doc;
    // The hit is worked out afresh from the pixel of the press, not taken from EditHit.
    const QPointF w = doc.ScreenToWorld(in.DownPixelX, in.DownPixelY);
    const VlmTypes::TSelObjectItem hit = in.HitTest(w.x(), w.y());
    // The index is checked against the model before it is used to reach the item.
    if (!hit.OnObject || hit.ObjectIndex < 0 || hit.ObjectIndex >= doc.Model.Items.size())
        return;
    const VlmTypes::TArrPoly& o = doc.Model.Items[hit.ObjectIndex];
    // Kind and key are copied out, so nothing after this reads the item again, even if a card
    // changes the model.
    const int kind = o.LayerKind;
    const int key = o.ID;
    // With the offset tool only a parcel contour responds; objects of other layers are ignored.
    if (offset) {
        if (kind == LayerParcel) {
            card(QStringLiteral("NewObject"));
            Records.Recompose();
        }
        return;
    }
    // Set only for a traverse, which recalculates the parcel; the other kinds just recompose the
    // picture.
    bool recalc = false;
    switch (kind) {
    case LayerParcel:
        card(QStringLiteral("NewObject"));
        break;
    case LayerSoil:
        // A missing row ends the double click here, with no card and no recomposing.
        if (!at(DM1->TbAgro, "ID_Ground", key))
            return;
        card(QStringLiteral("NewAgro"));
        break;
    case LayerPlan:
        if (!at(DM1->TbPlan, "ID_Land", key))
            return;
        card(QStringLiteral("NewPlan"));
        break;
    case LayerNotes:
    case LayerSituation:
    case LayerDrawing:
    case LayerCatalogue:
        // The link is tested before the row is sought, so without a handler the dataset is neither
        // opened nor moved.
        if (!DrawingLinks::NoteCard.connected() || !at(DM1->TbNote, "ID_Note", key))
            return;
        // The row goes into edit state before the card opens.
        DM1->TbNote->edit();
        DrawingLinks::NoteCard(QStringLiteral("Edit"));
        break;
    case LayerServitude:
        if (!DrawingLinks::ServitutCard.connected() || !at(DM1->TbServitut, "ID_Servitut", key))
            return;
        DrawingLinks::ServitutCard(QStringLiteral("Edit"));
        break;
    case LayerRestriction:
        if (!at(DM1->TbLimination, "ID_Limination", key))
            return;
        card(QStringLiteral("NewLimination"));
        break;
    case LayerTraverse:
        // DM3 is checked for null before its dataset is touched; the order of the conditions
        // matters.
        if (!DrawingLinks::ListProject.connected() || !DM3 || !at(DM3->TGeodetic, "ID_Geodetic", key))
            return;
        DrawingLinks::ListProject(QStringLiteral("New"));
        recalc = true;
        break;
    default:
        return;
    }
    if (recalc)
        Records.Recalculate();
    else
        Records.Recompose();
}

void DrawingDoubleClick::label() {
    const TSelLabelItem& hit = Interaction.LabelHit;
    if (hit.ID == 0)
        return;
    const TLabelRecord r = Interaction.LabelRecordAt(hit.Index, ReadLabel);
    // hit is a reference to the interaction's member, so the key is copied before any dataset or
    // card call.
    const int id = hit.ID;
    switch (hit.Kind) {
    case 4:
        if (!at(DM1->TbNote, "ID_Note", id))
            return;
        // Deletion is decided before the card's link is tested, so it works without a card
        // handler. It ends in break, so the picture is still recomposed.
        if (TbDeleteNote) {
            DM1->TbNote->deleteRecord();
            break;
        }
        if (!DrawingLinks::NoteCard.connected())
            return;
        DM1->TbNote->edit();
        DrawingLinks::NoteCard(QStringLiteral("Edit"));
        break;
    case 5:
        if (!at(DM1->TbPlan, "ID_Land", id))
            return;
        card(QStringLiteral("NewPlan"));
        break;
    case 6:
        if (!at(DM1->TbAgro, "ID_Ground", id))
            return;
        card(QStringLiteral("NewAgro"));
        break;
    case 0:
    case 1:
    case 2:
    case 7:
        // The label carries its contour's key and its point's sub-key: that
        // contour becomes current and the card opens on that point, the row
        // the label's drag writes.
        if (!at(DM1->TbPolygon, "ID_Polygon", id) || !at(DM1->TbPoint, "ID_Point", r.VertexKey))
            return;
        card(QStringLiteral("NewPoints"));
        break;
    case 3:
        // No row is sought for this kind; the card opens straight away.
        card(QStringLiteral("NewObject"));
        break;
    case 8:
        if (!DrawingLinks::OtherCard.connected() || !at(DM1->TbOther, "ID_Other", id))
            return;
        DM1->TbOther->edit();
        DrawingLinks::OtherCard(QStringLiteral("Edit"));
        break;
    case 15:
        if (!at(DM1->TbLimination, "ID_Limination", id))
            return;
        card(QStringLiteral("NewLimination"));
        break;
    // These kinds open the same card as kind 4, but TbDeleteNote has no effect on them.
    case 25:
    case 26:
    case 27:
        if (!DrawingLinks::NoteCard.connected() || !at(DM1->TbNote, "ID_Note", id))
            return;
        DM1->TbNote->edit();
        DrawingLinks::NoteCard(QStringLiteral("Edit"));
        break;
    default:
        return;
    }
    // Reached only through break; the branches that return leave the picture as it was.
    Records.Recompose();
}
