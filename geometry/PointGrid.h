#pragma once
#include "geometry/GeometryRounding.h"

#include <QString>

#include <optional>
#include <vector>

class DbConnection;

// The point grids of a parcel's detail tabs as editors of point lists: the
// clipboard text of points, the row colours, marks, closing and filling
// points, and the contour commands with their own logic (the split of a soil
// group into its rings, the deletion of all soil groups, one purpose for all
// plan contours).
namespace Geometry {

// ---- Clipboard text ------------------------------------------------------

// A row as copied.
struct GridPoint {
    double Number = 0;
    QString Name;
    double X = 0;
    double Y = 0;
    double Z = 0;
};
// Every row as a CR LF and its point line (the integer part of the number,
// the name as code): the text begins with CR LF and has no line end after its
// last line; no rows give "".
QString PointLinesText(const std::vector<GridPoint>& rows, const PrecisionSettings& settings);

// A point read from the text.
struct PastedPoint {
    double Number = 0;
    QString Name;
    double X = 0;
    double Y = 0;
    double H = 0;
};
using PastedGroup = std::vector<PastedPoint>;
// Lines split at CR LF or a lone LF and trimmed; a blank line ends a group.
// Each line: number, X, Y, H, name (blanks or tabs between the words; "." or
// "," as separator; missing coordinates 0). A word that is not a number
// (infinities and not-a-numbers included) throws VlmError "Строка N: ...",
// N counting every line of the text. A group whose last point lies on its first point takes
// the first point's number, which closes its ring.
std::vector<PastedGroup> ParsePointLines(const QString& text);

// The clipboard commands of a point grid's keys: Ctrl with the Latin letter
// or the Cyrillic one on the same key (C or С copies, X or Ч cuts, V or М
// pastes) whatever the layout, and Ctrl+Delete; other modifiers do not
// matter. key is the key event's code.
enum class GridClipboardKey { None, Copy, Cut, Paste, Delete };
GridClipboardKey ClipboardKeyOf(int key, bool ctrl);

// Sort positions of count points pasted after the row at current: steps of
// 0.01 while they fit below the next row's position (none: always), else
// spread evenly in the gap.
std::vector<double> PasteSortNumbers(double current, std::optional<double> next, size_t count);

// ---- Row colours of the parcel's points ------------------------------------

enum class PointRowColor { Default, Red, Green, Blue };
// d = |OldLine - LenLine| (empty as 0): over 0.15 with the steep flag blue,
// over 0.15 red, the flag alone green.
PointRowColor PointRowColorOf(std::optional<double> oldLine, std::optional<double> lenLine,
                              const QString& flag);

// ---- Soil-group split ----------------------------------------------------

// Point rows of a soil group split into rings: a ring closes on a point
// with its first point's number from its fourth point on (so 1, 2, 1 does
// not close); a point after a closed ring begins the next.
std::vector<std::vector<GridPoint>> SplitIntoRings(const std::vector<GridPoint>& rows);

namespace Db {
// The five point tables of the detail tabs.
enum class PointTable { Parcel, Plan, Soil, Servitude, Restriction };
struct PointTableNames {
    const char* Table;
    const char* Owner;
    const char* Key;
};
PointTableNames NamesOf(PointTable table);

// The rows of the given keys in the table's order as clipboard text.
QString CopyPoints(DbConnection& connection, PointTable table, const std::vector<int>& keys,
                   const PrecisionSettings& settings);
// The same text; the rows (and the boundary descriptions of parcel points)
// are deleted in one transaction.
QString CutPoints(DbConnection& connection, PointTable table, const std::vector<int>& keys,
                  const PrecisionSettings& settings);
// Writes the groups into the contour owner in one transaction: at the end
// (each row one whole position past the last), or after the row current
// (PasteSortNumbers below the next row). Returns the last written row's key.
int PastePoints(DbConnection& connection, PointTable table, int owner, int current,
                const std::vector<PastedGroup>& groups, bool atEnd);

// `Mark` "э" on every point of the contour, or Null (Point, LandPoint,
// GroundPoint).
void MarkAllPoints(DbConnection& connection, PointTable table, int owner, bool mark);
// The current point's mark toggled.
void ToggleMark(DbConnection& connection, PointTable table, int key);
// A copy of the current point (number, name, coordinates) appended after the
// last row of its contour; returns the new key, 0 when there is no current row.
int CloseWithPoint(DbConnection& connection, PointTable table, int owner, int current);
// A point with X + Y + Z exactly 0, in a contour of more than moreThan rows,
// takes the coordinates of the first row with its number; whether it changed.
bool FillEmptyPoint(DbConnection& connection, PointTable table, int owner, int current, int moreThan = 3);

// A new soil group (same name, coefficient, score, kind and sign) for every
// ring of the group's points; the group itself stays. Returns the new keys.
std::vector<int> SplitSoilGroup(DbConnection& connection, int idGround);
// Every soil group of the parcel with its points.
void DeleteAllSoilGroups(DbConnection& connection, int idObject);
// One purpose for every plan contour of the parcel.
void SetPlanPurpose(DbConnection& connection, int idObject, int idTypeUses);
} // namespace Db
} // namespace Geometry
