#pragma once
#include "common/PrecisionRounding.h"

#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;
class GreedGauges;
class PointPane;

// Point texts for other programs: the pane's point lines as ArcView comma
// text or as an SDR33 text for a total station, and the vertices of the
// marked parcels as a Prism points file.
namespace PointConversions {

// The ArcView text: the header of five quoted names, then per pane line
// from the start line height, X (northing), Y (easting), name and code (a
// blank when empty) in the shortest form with ".". offsets: the window's
// offsets applied (the ArcView setting "Нет"). A line that cannot be read
// throws VlmError "Строка N: ...".
QStringList ArcViewText(const PointPane& pane, bool offsets);

// The SDR33 text: two fixed header lines (the second with the address cut
// to fit in 19 characters), then per pane line from the start line "08TP",
// 12 blanks, the point's identifier, X, Y and height with eight decimals
// and the code.
QStringList Sdr33Text(const PointPane& pane, const QString& address);
// A value of an SDR33 point line: zeros up to eight decimals; a value
// without a decimal point gets "." and eight zeros.
QString Sdr33Value(const QString& word);

// The Prism points file's header lines, column line included.
QStringList PrismHeader();
// A vertex line: point line of number n and code idPolygon with "." for
// ","; shift takes 1000000 from X and Y when either is at least 500000.
QString PrismLine(int n, int idPolygon, double x, double y, double z, bool shift,
                  const Precision::PrecisionSettings& precision);

struct Result {
    int Points = 0;
    bool Stopped = false;
};
// Writes the vertices of the parcels of keys (in that order, contours and
// vertices in theirs) into path; the file replaces the old one only when
// whole, a stop writes nothing.
Result PrismExport(DbConnection& connection, const QList<int>& keys, const QString& path, bool shift,
                   const Precision::PrecisionSettings& precision, GreedGauges& gauges);

// Lines written in Windows-1251 with CR LF, replacing path when whole.
void SaveLines(const QString& path, const QStringList& lines);

} // namespace PointConversions
