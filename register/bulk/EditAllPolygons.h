#pragma once
#include <QString>
#include <optional>

class GreedGauges;
class MainRoutines;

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
    // Holder ("Владелец").
    bool HolderName = false;     // CheckBox18
    bool FamilyDeclined = false; // CheckBox41
    bool FamilyPlain = false;    // CheckBox61
    bool HolderPart = false;     // CheckBox58
    bool HolderUses = false;     // CheckBox9
    bool HolderKind = false;     // CheckBox47
    bool Citizenship = false;    // CheckBox36
    bool IdentityDoc = false;    // CheckBox40
    bool HolderAddress = false;  // CheckBox6
    bool Country = false;        // CheckBox35
    bool HolderPlace = false;    // CheckBox48
    bool CertDate = false;       // CheckBox7
    // Technical document ("Документация").
    bool DocName = false;      // CheckBox2
    bool DocKind = false;      // CheckBox59
    bool DocPerformer = false; // CheckBox45
    bool DocDate = false;      // CheckBox15
    // State act ("Госакт").
    bool ActForm = false;       // CheckBox3
    bool ActKuatu = false;      // CheckBox4
    bool ActCertifier = false;  // CheckBox10
    bool ActLandOffice = false; // CheckBox11
    bool ActRegNumber = false;  // CheckBox26
    bool ActDateTake = false;   // CheckBox33
    bool ActDateReg = false;    // CheckBox34
    // Registration card ("Карточка").
    bool CardSeries = false;    // CheckBox42
    bool CardDateFill = false;  // CheckBox29
    bool CardDateEdit = false;  // CheckBox30
    bool CardDateInput = false; // CheckBox31
    bool CardRegDate = false;   // CheckBox32
    bool CardRegistrar = false; // CheckBox46
    bool CardLeaser = false;    // CheckBox63
    // Lease ("Договора аренды").
    bool LeaseCost = false;                    // CheckBox21
    QString Coefficient = QStringLiteral("1"); // Edit1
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
// `target` with the first three characters of `source` when it has more than two.
QString SeriesOf(const QString& source, const QString& target);
// The lease cost of a parcel's normative valuation times the coefficient's
// text (1 when it reads as none), to the nearest whole number, halves to
// even; empty for an empty valuation.
QVariant LeaseCostOf(const QVariant& costTax, const QString& coefficient);
// The note with the leaseholder's text after it, trimmed; the note as it is
// when it holds that text already.
QString NoteWithLeaser(const QString& note, const QString& leaser);

enum class Outcome { NoRight, Cancelled, Done, Stopped };
// One transaction; a failure undoes the run and reaches the caller, a stop
// keeps the parcels done. Each parcel, holder, person or entity, document,
// card, lease and plan row is saved through the register's data sets, so
// their checks and the edit log apply; no saved parcel asks about a number
// another parcel holds. The list stands on its parcel and holder after.
// changed, when given, gets the number of parcels the values were given to.
Outcome Run(MainRoutines& main, GreedGauges& gauges, const Options& options, int* changed = nullptr);

} // namespace EditAllPolygons
