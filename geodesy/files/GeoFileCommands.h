#pragma once
#include "common/LaterLink.h"
#include "geodesy/files/GeoFileRows.h"
#include "geodesy/files/TotalStation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class CalcGeodeticData;
class GreedGauges;
class TDM3;

// The file commands of the calculation window without the window: the
// writers of the exchange, point and measurement files, the point lines for
// the import window, the imports of a read file and a fixed point or
// station taken from a parcel point.
namespace GeoFileCommands {

// Writing a file needs the export right, reading one the import right.
void RequireExportRight();
void RequireImportRight();

// The file written whole or not at all.
void SaveWhole(const QString& path, const QByteArray& bytes);
// The file's bytes; a file that cannot be read is an error naming it.
QByteArray ReadWhole(const QString& path);

// The current project as an exchange, point or measurement file, with the
// gauge over its rows; rows being edited in the grids are posted first.
void WriteEqu(TDM3& dm, const QString& path, GreedGauges* gauges);
void WritePts(TDM3& dm, const QString& path, GreedGauges* gauges);
void WriteIcs(TDM3& dm, const QString& path, GreedGauges* gauges);
// The point import window: lines appended to its pane without showing it.
extern LaterLink<void(const QStringList& lines)> AddImportLines;
// The point lines the import window gains.
QStringList ImportWindowLines(TDM3& dm);

// A reader's rows stored in the current project in one transaction, then
// the project recomputed and the tabs and the scheme refreshed. A reader's
// error stores nothing and reaches the caller; so does a database error.
// False when the gauge's stop was asked for (nothing kept). A notice of the
// reader is raised after the rows are stored.
bool Import(TDM3& dm, CalcGeodeticData& calc, const GeoFileRows::Parsed& parsed, GreedGauges* gauges);

// The number of the picket group the picket grid shows (its tab), 0 when
// there is none.
int CurrentPicketGroup(TDM3& dm);

// What a total-station file continues from in the current project.
TotalStation::Start TotalStationStart(TDM3& dm);

// A parcel point as a fixed point (page of fixed points) or as a station of
// the current traverse (page of traverses); any other page adds nothing.
// The point's name, or its number when the name is blank.
void AddParcelPoint(TDM3& dm, int page, const QString& name, double number, double x, double y, double z);

} // namespace GeoFileCommands
