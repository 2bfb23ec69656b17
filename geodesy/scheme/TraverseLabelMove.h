#pragma once
#include "common/VlmTypes.h"

#include <QVector>

class DbConnection;

// A traverse label (kinds 31 to 35) dragged in the drawing editor by px, py
// pixels. Its offset in the traverse objects grows with a drag to the left
// and upward: kinds 31 to 33 move the name, 34 the side length, 35 the
// measured angle of the entry (object index, entry index). The row of the
// label's key takes the entry's new offsets: a fixed station (31), a
// traverse station (32, 34, 35), a picket (33). Another kind, an entry that
// does not exist or a key of no row change nothing; false then.
namespace TraverseLabelMove {
bool Apply(DbConnection& c, QVector<VlmTypes::TMapObject>& objects, int kind, int key, int object, int entry,
           double px, double py);
} // namespace TraverseLabelMove
