#pragma once
// The coordinate cross-check of the parcel's contours, plan contours and
// soil groups: every vertex without an exact counterpart in the polygons it
// is compared with, and every foreign vertex lying inside one of its edges,
// becomes a point of the parcel's control annotation.
#include "common/VlmTypes.h"

#include <QString>

#include <vector>

class DbConnection;
class DrawingDocument;
class GreedGauges;

namespace CrossCheck {
// The control annotation's Note.
QString ControlText();

// One marked place: the vertex's name, northing X and easting Y.
struct Mark {
    QString Name;
    double X = 0;
    double Y = 0;
};

// The marks of the model's polygons of layer kinds 0, 1 and 2. The upper
// gauge steps per object, the lower per vertex; false when a stop was asked
// for (the marks found so far are then not to be used).
bool FindMarks(const VlmTypes::TArrObjects& model, GreedGauges& gauges, std::vector<Mark>& marks);

// Deletes the parcel's control annotations (Note equal to the control text
// in any case) with their points and, when there are marks, writes one new
// annotation holding them. One transaction.
void ReplaceControlNote(DbConnection& connection, int idObject, const std::vector<Mark>& marks);

// "Контроль координат участка, плана и агрогрупп": shows the "ситуация"
// layer, reloads the model, finds the marks with the gauges shown and
// replaces the control annotation; a stop or a failure leaves the previous
// one. The gauges close on every way out; the drawing is reloaded and
// composed.
void CheckParcelCoordinates(DrawingDocument& doc, GreedGauges& gauges);
} // namespace CrossCheck
