#pragma once
#include <QString>
#include <optional>

class GreedGauges;
class TMainData;

// The current parcel's values given to every marked parcel of the register's
// list: numbering of cadastral numbers, location, address, name, area
// options, coordinate settings and the kinds of the plan contours.
namespace EditAllPolygons {

struct Options {
    bool Number = false;       // CheckBox1
    bool ByOrder = false;      // RadioButton2 "по порядку"; else "по номеру участка"
    bool Location = false;     // CheckBox24
    bool Address = false;      // CheckBox14
    bool Name = false;         // CheckBox5
    bool AreaType = false;     // CheckBox8
    bool AreaGround = false;   // CheckBox12
    bool AreaGarden = false;   // CheckBox16
    bool AreaField = false;    // CheckBox17
    bool AreaFromSoil = false; // CheckBox23
    bool CoordDefinition = false; // CheckBox49
    bool CoordSystem = false;     // CheckBox50
    bool CoordParam = false;      // CheckBox51
    bool AreaRound = false;       // CheckBox57
    bool AreaShow = false;        // CheckBox43
    bool PlanLand = false;        // CheckBox55
    bool PlanUses = false;        // CheckBox56
};

QString NoNumberQuestion();
// The group number of a full cadastral number (characters 19 to 22); empty
// when the number is not full. Throws VlmError when they are not digits.
std::optional<int> GroupOf(const QString& ikn);
// The number text after the address's first "№", trimmed; none without it.
std::optional<QString> NumberFromAddress(const QString& address);
// The first 18 characters of `current`, zeros up to four characters, `n`.
QString NumberedIkn(const QString& current, const QString& n);
// The first ten characters of `current` followed by `target` from its 11th.
QString LocatedIkn(const QString& current, const QString& target);

enum class Outcome { NoRight, Cancelled, Done, Stopped };
// One transaction; a failure undoes the run and reaches the caller, a stop
// keeps the parcels done. Each parcel row and plan contour is saved through
// the register's data sets. The list stands on its parcel and holder after.
Outcome Run(TMainData& main, GreedGauges& gauges, const Options& options);

} // namespace EditAllPolygons
