#pragma once
// The rows the edits of the drawing editor write: per layer kind the parent
// table, its point table and the layer's recalculation, and the writers of
// new parent and point rows with the defaults of the working data module.
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingSql.h"
#include "geometry/GeometryDb.h"

#include <QString>
#include <QVariant>

namespace DrawingEditRows {

struct LayerTables {
    int kind;           // 0, 1, 2, 4 (notes of kinds 4 to 7), 9, 10
    const char* record; // parent table
    const char* key;    // its key
    const char* points; // point table
    const char* pointKey;
    const char* nameColumn; // the parent's name
};

// Where the rows of one paste or duplication go: the connection, the
// statements, the layer's tables, the layer kind and the parcel.
struct EditTarget {
    DbConnection& c;
    DrawingSql& sql;
    const LayerTables& t;
    int kind = 0;
    int idObject = 0;
};

// The tables of a layer kind; nullptr for the calculation table and the
// layers that are not edited.
const LayerTables* tablesOf(int layerKind);
// Text with @record, @key, @points and @pointKey replaced.
QString names(const LayerTables& t, const char* text);
// The layers whose vertex tables need right 22.
bool needsPointsRight(int layerKind);
// ID_Layer of a note of the annotation kinds 4 to 7.
int noteLayerOf(int layerKind);

// The parent row's key for a model object (kind 0: its contour key) when the
// row belongs to the parcel; 0 when it is not there.
int locateParent(DrawingSql& sql, const LayerTables& t, const VlmTypes::TArrPoly& o, int idObject);
// Whether the point row of a vertex is there under its parent.
bool locatePoint(DrawingSql& sql, const LayerTables& t, int parent, int pointKey);

// The layer's recalculation of one parent row (kind 0: the parcel).
void recalcLayer(DbConnection& c, int layerKind, int parent, int idObject,
                 const Geometry::Db::RecalcSettings& settings);

// A new parent row of kinds 1, 2, 9 and 10 with the data module's defaults
// and the given name.
int appendParent(DbConnection& c, DrawingSql& sql, int layerKind, int idObject, const QString& name);
// The contour that receives new rings: the current one, or a new contour
// numbered after the parcel's last when none is current (current 0).
int contourOrNew(DbConnection& c, DrawingSql& sql, int idObject, int current);
// The parcel's next note SortNumber (the largest plus one).
double nextNoteSortNumber(DrawingSql& sql, int idObject);
// The integer part of the largest SortNumber under the parent (0 for none).
double lastSortNumber(DrawingSql& sql, const LayerTables& t, int parent);

// A new point row; columns and values as given, the link first.
int appendPoint(DbConnection& c, const LayerTables& t, int parent, QStringList columns, QVariantList values);

// The coordinate text of the calculation table: class-1 rounded, "," and no
// trailing zeros.
QString cellText(double value, const Precision::PrecisionSettings& settings);
} // namespace DrawingEditRows
