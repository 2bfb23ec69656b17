#pragma once
// Shared by the register's geometry command files.
#include "geometry/GeometryDb.h"
#include "geometry/PointGrid.h"

#include <QString>
#include <QVariantList>

class Dataset;
class DbConnection;
class TDM1;

namespace MainGeometry::Internal {
// The key of the current row; 0 when there is none or it is being inserted.
int currentKey(Dataset* ds, const char* field);
void post(std::initializer_list<Dataset*> datasets);
// Reads the rows again and goes to the row of the key (when not 0).
void reread(Dataset* ds, const char* keyField, int key);
// Throws VlmError without the right to edit geometry.
void requireEditPoints();
Geometry::Db::RecalcSettings settings();

// A point grid's table and its contour table.
struct Grid {
    Dataset* points;
    const char* pointKey;
    Dataset* contours;
    const char* contourKey;
};
Grid gridOf(Geometry::Db::PointTable table);

// The first column of every row of a statement with one bound value; names
// written {Name}.
QVariantList keysOf(DbConnection& connection, const QString& sql, const QVariant& value);
} // namespace MainGeometry::Internal
