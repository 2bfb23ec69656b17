#pragma once
#include "drawing/PictureCompose.h"
#include "drawing/TraverseScheme.h"

// The traverse layer of the parcel picture: the scheme objects of the
// traverse calculation window (stations, traverses, tie sides and picket
// groups) drawn over the parcel with their names, side lengths and measured
// angles, every label recorded in the label index. Constructed on a
// composer, it fills the composer's DrawTraverseLayer hook and empties it
// when it goes.
class PictureTraverse {
public:
    explicit PictureTraverse(PictureComposer& composer);
    ~PictureTraverse();
    PictureTraverse(const PictureTraverse&) = delete;
    PictureTraverse& operator=(const PictureTraverse&) = delete;

    PictureComposer& Pc;
    DrawingDocument& Doc;

    // The project whose objects were loaded last for the picture; 0 after
    // this layer created the calculation window.
    int LoadedProject = 0;

    void DrawTraverseLayer();

private:
    // Creates the calculation window when it is missing, sets its colour
    // mode and loads the current project's objects when another project's
    // are loaded; returns the current project.
    int loadSchemeObjects(TraverseScheme& scheme);
    // The project current in DM3.TGeodetic (or the document's current rows).
    int currentProject() const;
    // The project's HV: angles measured the other way round.
    bool projectHV(int project) const;
};

// Label kinds of the traverse layer.
namespace LabelKind {
constexpr int TraverseStation = 31;     // a station's name
constexpr int TraverseLineStation = 32; // a station's name on a traverse
constexpr int TraversePicket = 33;      // a name in a picket group
constexpr int TraverseLength = 34;      // a side length
constexpr int TraverseAngle = 35;       // a measured angle
} // namespace LabelKind
