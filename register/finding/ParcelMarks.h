#pragma once
#include <QList>
#include <QString>
#include <QVariant>

class Dataset;
class GreedGauges;
class MainRoutines;

// The green mark (Object.Ok "ю") and the red flag (Object.Flag "ь") of the
// parcels, and the commands that set, clear, invert and use them. A parcel
// is marked only when Ok holds "ю" exactly; flagged when Flag is not empty.
namespace ParcelMarks {

QString Mark(); // "ю"
QString Flag(); // "ь"
bool IsMarked(const QVariant& ok);

// The current parcel of DM1.QbObject, posted through the query.
enum class MarkMode { Toggle, Set, Clear };
// Toggle (or set, or clear) the mark; when the query still stands on the
// parcel afterwards, it moves to the next row.
void MarkCurrent(MarkMode mode);
// Toggles the red flag and moves to the next row.
void FlagCurrent();

// One statement over the whole register (every state), limited only by the
// territorial filter as a literal prefix of the cadastral number; the query
// is reopened afterwards. False when the user cancels the question.
enum class Whole { Mark, Unmark, Flag, Unflag };
QString WholeQuestion(Whole what);
bool UpdateWhole(MainRoutines& main, Whole what);

// The keys of the rows the query shows (its filter applied), in its order,
// read without moving its cursor.
QList<int> ShownKeys(Dataset& query);
// The same keys in ascending order, as walks that change the parcels take
// them: a step then changes neighbouring rows of the table and of its
// indexes, a few pages, where the list's order (by cadastral number)
// scatters each step over the whole file. A walk stopped part-way has
// changed the parcels of the lowest keys.
QList<int> ShownKeysByKey(Dataset& query);

// Walks over the parcels DM1.QbObject shows, in steps of `chunk` keys taken
// in ascending key order: one statement per step, the gauge advanced per
// step, a stop asked for through the gauges honoured between steps (the steps
// done, the lowest keys, stay). The query is
// re-read afterwards and its parcel, holder, filter and PanelsOn put back on
// every way out. False when the user cancels the question.
constexpr int kChunk = 500;
// Every shown parcel's mark inverted: "ю" becomes Null, anything else "ю".
bool Invert(MainRoutines& main, GreedGauges& gauges, int chunk = kChunk);
// Flags the parcels of more than one contour, or whose one contour does not
// end on the number it began with; other flags stay.
bool FlagComposite(MainRoutines& main, GreedGauges& gauges, int chunk = kChunk);
// Marks the parcels with more than one holder row; other marks stay.
bool MarkSeveralHolders(MainRoutines& main, GreedGauges& gauges, int chunk = kChunk);

// Deletes the marked parcels among those the query shows (right 21), each
// with its dependent rows in its own transaction. The query's filter and the
// current parcel and holder come back, also after a failure (the parcels
// deleted before it stay deleted). The number deleted; -1 when cancelled.
int DeleteMarked(MainRoutines& main);

} // namespace ParcelMarks
