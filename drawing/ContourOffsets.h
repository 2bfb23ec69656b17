#pragma once
#include <QString>

#include <functional>
#include <vector>

class DrawingInteraction;
class ParcelRecords;
struct TLabelRecord;

// The display offsets that draw the far contours of a multi-contour parcel
// near its first contour, the tie-in and cut-out conversions of the
// contour's points, and the editing of the annotation under the pointer.
namespace ContourOffsets {

// A contour's extent (X northing, Y easting) and its display offsets.
struct Extent {
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};
struct Offset {
    double Ox = 0, Oy = 0;
};
// Offsets for the contours in their order: the first keeps none; a later
// one whose XMin lies more than twice the first's northing span from the
// first's XMin gets Ox so that it shows 0.2 of that span beyond the first
// (below it or above it), and likewise Oy by YMin and the easting span.
std::vector<Offset> Offsets(const std::vector<Extent>& contours);

} // namespace ContourOffsets

// The commands of the parcel's tables that the editor's menus run.
class ContourCommands {
public:
    ContourCommands(DrawingInteraction& interaction, ParcelRecords& records);

    DrawingInteraction& Interaction;
    ParcelRecords& Records;
    // The label record at an index; default: the composition's, else the
    // label index file's.
    std::function<TLabelRecord(int index)> ReadLabel;

    // Clears every contour's offsets, recalculates the contours, writes the
    // new offsets and recalculates the parcel, all in one transaction.
    void RecalculateContourOffsets();
    void TieInsToCutouts(); // tie-ins into cut-outs
    void CutoutsToTieIns(); // cut-outs into tie-ins
    // The annotation (kind 4) or annotation point (kind 27) under the last
    // right press: its card, or its name asked; then the picture recomposed.
    void EditAnnotationAtPress();
};
