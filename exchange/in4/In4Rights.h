#pragma once
#include "exchange/in4/In4Reader.h"
#include "exchange/in4/In4Source.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The rights of a parcel group as the exchange file gives them, without the
// database: decisions, holders with their shares, addresses, codes and
// passports, privileges, technical documentation, state act and
// encumbrances. Every value the register stores strictly (ten-character
// dates, country and citizenship codes, costs) is converted here, so a bad
// value refuses the file, naming its line and code, before anything is
// written.
namespace In4 {

// A decision of PZ: kind, date, number and form number.
struct DecisionValues {
    QString Kind; // trimmed
    QDate Date;
    QString Number; // trimmed
    QString BlankNum;
};

// A holder's address (AU record): the country or citizenship code, the
// postcode, the address text and, for four fields or more, the street text
// and numbers (each empty when not given).
struct HolderAddress {
    std::optional<int> Country;
    QString Postcode, Address;
    QString Street, House, GrpHouse, Flat;
};

// An identity document (PP record).
struct PassportValues {
    int Citizenship = 0;
    QString Kind; // the document kind's short name
    std::optional<QString> Serial;
    std::optional<QString> Number;
};

// Record k of the holder lists (NM, KF, KU, VP, AU, KZ, PP); texts as read,
// empty where the file gives none. Record k belongs to the k-th holder row
// the parcel gets, whichever decision that row is for.
struct HolderValues {
    QString Name;    // NM (meaningful below RightsValues::NameCount)
    QString TaxCode; // KF: persons
    QString Code;    // KU: legal entities
    QString Share;   // VP
    std::optional<HolderAddress> Address;
    bool Categorised = false; // KZ gives this record a value
    std::optional<PassportValues> Passport;
};

struct PrivilegeValues {
    int TypeDec = 0; // 1 for "З"
    std::optional<QDate> RegDate;
    QString RegNumber;
    std::optional<int> TypePriv; // 1 "З", 2 "М", 0 any other given text
    QString Part;
    std::optional<QDate> DateFirst, DateLast;
};

struct TechDocValues {
    QString RegNumber; // FL
    QString Note;      // CM
    QString Kind;      // TD item 0: `NameSmall` of the kind
    std::optional<QDate> DocDate;
    QString Developer, Executive; // both or neither
};

struct ActValues {
    QString Group;    // GA item 0
    QString BlankNum; // normalised (more than six characters given)
    QString RegNumber, RegSubNum;
    std::optional<QDate> DateTake;
    std::optional<int> LegalByPv; // `ID_TypeLegal` that PV sets
};

struct ServitudeValues {
    int Type = 0; // digits of field 0
    std::optional<int> TypeDec;
    std::optional<QDate> RegDate;
    QString RegNumber;
    QString Holder; // field 5: the holder's code
    std::optional<double> Cost;
};

struct RestrictionValues {
    QString TypeNumber; // `Number` of the restriction type
    int TypeDec = 0;    // 1 for "Д"
    std::optional<QDate> RegDate;
    QString RegNumber;
    QString Beneficiary; // field 5
};

struct LeaseValues {
    bool Long = false;
    QString LeaserName, LeaserCode; // long form, both given
    // Long form: the lease's decision, when its date and number are given.
    std::optional<DecisionValues> Decision;
    std::optional<QDate> RegDate;
    QString RegNumber;
    std::optional<int> TypeArea;
    std::optional<double> Area;
    std::optional<double> Cost; // short form: the lease's money valuation
    // Long form: the rent of the last of items 10 to 13 given, and its
    // payment kind (0 to 3); the card and the writer read it as the rent.
    std::optional<double> Rent;
    std::optional<int> TypePay;
};

struct MortgageValues {
    int Bank = 0;
    std::optional<QDate> RegDate;
    QString RegNumber;
    std::optional<double> Cost;
};

// Form of ownership of PF: 1..11, 0 for anything else.
int OwnerForm(const QString& pf);
// `ID_Uses` the purpose codes give the first holder; none: unchanged.
std::optional<int> UsesOfPurpose(const QString& cv);
// A passport's number field: the series and the digits.
void SplitPassportNumber(const QString& text, std::optional<QString>& serial, std::optional<QString>& number);
// `ID_TypeLegal` of PV's first item; none for other codes.
std::optional<int> LegalFormOfPv(const QString& code);

struct RightsValues {
    QString DS, SD, GL, ZM;
    int Form = 0; // PF
    QList<DecisionValues> Decisions;
    int NameCount = 0;           // NM records: holders per decision
    QList<HolderValues> Holders; // as many as the longest of the lists
    QString Category;            // KZ, trimmed: the whole text names the category
    std::optional<int> Uses;     // CV
    // CV's codes when they name no `ID_Uses` by themselves: the purpose
    // whose linked codes they are is looked up in the register.
    QStringList PurposeCodes;
    QList<PrivilegeValues> Privileges;
    TechDocValues TechDoc;
    std::optional<ActValues> Act;
    QList<ServitudeValues> Servitudes;
    QList<RestrictionValues> Restrictions;
    QList<LeaseValues> Leases;
    QList<MortgageValues> Mortgages;
};

// The rights of an SR group (its BL and SR tables). Throws VlmError naming
// the file, line and code of the first value that cannot be converted.
RightsValues RightsFromTables(const ValueTable& bl, const ValueTable& sr, const QString& path);

// An encumbered part (a CL group carrying LM, LS, LE or SL): the one record
// of its kind, its area in square metres and its perimeter.
struct PartValues {
    enum Kind { ServitudePart, RestrictionPart, LeasePart, SubleasePart } Which = ServitudePart;
    std::optional<ServitudeValues> Servitut;
    std::optional<RestrictionValues> Limination;
    std::optional<LeaseValues> Lease;
    std::optional<double> Area, Perimetr;
};
PartValues PartFromTable(const ValueTable& cl, const QString& path);

// A row of the decision-type directory.
struct DecisionType {
    int Id = 0;
    QString Name, NameSmall1, NameSmall2;
};

// The issuing authority of a decision of the kind: its name in the genitive
// (G) and the nominative (N), both empty when nothing names it. names are
// the territorial directory's rows of DS; zoneOblast the two-digit oblast
// code of the zone rule (empty: the rule is off), under which the zone of
// DS and SD classes every decision: 50 and above a council's, below 50 an
// administration's.
struct AuthorityNames {
    QString G, N;
    bool Council = false, Administration = false; // the name that won
};
AuthorityNames BuildAuthorityNames(const QString& kind, const QString& ds, const QString& sd,
                                   const TerritoryIndex::Names& names, const QList<DecisionType>& types,
                                   const QString& zoneOblast);

// The land resources department of a raion or city row: its name and the
// name in the dative ("відділу").
struct DepartmentNames {
    QString Name, NameWhom;
};
DepartmentNames DepartmentOf(const QString& regionName);

} // namespace In4
