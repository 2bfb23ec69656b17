#pragma once
#include "common/VlmTypes.h"
#include "drawing/DrawingDocument.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace Precision {
struct PrecisionSettings;
}

// The commands of the pick tool's popup PMenuPick over the selection: the
// clipboard, reversing, the card of the object under the pointer, the
// picture annotation and the annotations that label the selected objects.
namespace DrawingPopup {

// What PMenuPick enables when it opens, by item.
struct PickState {
    bool Selected = false;  // the selection is not empty
    bool Editable = false;  // the active layer is open for editing
    bool NoteLayer = false; // the active layer is an annotation layer (kinds 4 to 7)
};
QHash<QString, bool> PickEnabled(const PickState& s);

// The labelling items of the submenu "добавить обозначения".
enum class LabelKind { Area, Perimeter, PointNames, PointNumbers, Lengths, InnerAngles, Directions };
// By item name (N172 ... N180); false for another name.
bool LabelKindOf(const QString& item, LabelKind& kind);

// One annotation a labelling item writes: its text and place (northing X,
// easting Y).
struct LabelNote {
    QString Note;
    double X = 0;
    double Y = 0;
};
// The annotations of one object; metresPerPixel is 1 / PixelsPerMetre.
std::vector<LabelNote> LabelNotesFor(const VlmTypes::TArrPoly& o, LabelKind kind, double metresPerPixel,
                                     const Precision::PrecisionSettings& settings);
// Degrees as D°M’S" with the seconds to one decimal.
QString DmsText(double degrees);

// ID_Layer of a new annotation of the active layer: 0, 2, 3 or 4 for an
// editable annotation layer of kind 4, 5, 6 or 7; none otherwise.
QVariant NoteLayerOf(int activeLayerKind, bool editable);
} // namespace DrawingPopup

// The commands of PMenuPick and the clipboard actions over one editor's
// document. The window gives the cards and the parcel view.
class DrawingInteraction;

class TDrawPopup {
public:
    explicit TDrawPopup(DrawingDocument& doc);
    DrawingDocument& Doc;

    DrawingPopup::PickState State() const;
    bool ActiveEditable() const;

    // Labels every selected object; all rows in one transaction, then the
    // model reloaded and the picture recomposed. Nothing without a scale.
    void AddLabels(DrawingPopup::LabelKind kind);
    // N115: the selection reversed; an empty one is reported.
    void ReverseDirection();
    // N4: copied to the clipboard, then deleted.
    void CutSelection();

    // The picture annotation (N170, tbOpenImage): a new row of type 7 in
    // the active annotation layer; with switchLayer an inactive or
    // read-only annotation layer gives way to "чертёж" first. The card
    // answers whether it was confirmed.
    std::function<bool(int key)> NoteCard;
    void AddPicture(bool switchLayer);
    // N182: the card of the object under the last press, by its layer,
    // while the pick tool is down; the picture recomposed after it.
    void EditObjectUnderPress(DrawingInteraction& in);

    // The model reloaded and the picture recomposed.
    std::function<void()> Reload;

private:
    void reload();
};
