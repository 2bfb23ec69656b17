#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// One parcel as the exchange file's parcel and subject blocks read it: the
// rows of the register and the directory values they name, each look-up
// already made ("found" flags and optionals stand for rows that may be
// missing). The writer composes the text from it; it reads nothing else.
namespace In4 {

// A neighbour mark of a boundary vertex (`Vector`).
struct VectorMark {
    QString Litera;
    double Gradus = 0;
    QString Opismej, OpisDel, OpisAdr;
};

struct Point {
    qint64 Id = 0; // `ID_Point` (or the key of the part's vertex table)
    double X = 0, Y = 0, Z = 0;
    // Boundary vertices only: `Number`, the angles added to an arrow's
    // direction, and the marks in (`ID_Point`, `Litera`) order.
    double Number = 0;
    double DCut = 0, CutIn = 0;
    QList<VectorMark> Vectors;
};
using Contour = QList<Point>;

// A privilege of the last holder (`Privilege`).
struct Privilege {
    int TypeDec = 0, TypePriv = 0;
    QVariant RegDate, DateFirst, DateLast;
    QString RegNumber, Part;
};

// A party named by key in an encumbrance: the person's `Taxcode` and
// `Family`, or the entity's `ID_Code` and `Name_Who`, as its kind says.
struct PartyCode {
    QString Name, Code;
};

// A servitude (`Servitut`) or restriction (`Limination`) with its vertices.
struct Encumbrance {
    double Area = 0, Perimetr = 0;
    int Type = 0; // `ID_TypeServ` / `ID_TypeLim`
    std::optional<QString>
        TypeNumber; // servitudes: the key, restrictions: `Number` of `TypeLimit`; found only
    std::optional<QString> DecisionName;
    QVariant DateFirst, DateLast, RegDate;
    QString RegNumber;
    std::optional<PartyCode> Party; // the holder or beneficiary found by its kind
    QVariant Cost;                  // servitudes
    Contour Vertices;
};

// One `QiLease` row: the lease contour on the parcel and its lease.
struct LeaseEntry {
    bool LeaseFound = false;
    int Kind = 0;     // `ID_TypeLease`: 0 lease, 1 sublease
    double Area = 0;  // of the lease
    int AreaType = 0; // `ID_TypeArea`
    std::optional<PartyCode> Lessee;
    bool DecisionFound = false;
    std::optional<QString> DecisionKind; // `NameSmall2` of the decision's `TypeDec` row
    QVariant DecDate;
    QString DecNum;
    QVariant RegDate;
    QString RegNumber;
    QVariant SizePay;
    int TypePay = 0;
    // The row's own contour: `Area`, `Perimetr` and vertices.
    double PartArea = 0, PartPerimetr = 0;
    Contour Vertices;
};

struct Mortgage {
    int Bank = 0;
    QVariant RegDate, Cost;
    QString RegNumber;
};

struct LandUse {
    QString IKN;
    std::optional<QString> KindNumber; // `Number` of its `TypeLand` row
    double Area = 0, Perimetr = 0;
    Contour Vertices;
};

// The oblast, raion, council and settlement a KOATUU code names (empty
// where a level is not found); the settlement is its type's name, a blank and
// its name.
struct Territory {
    QString Area, Region, Advice, Place;
};

// A natural person (`People`) or legal entity (`Firm`) a holder names.
struct Party {
    QVariant Citizenship; // `ID_Country` of a person, `Citizenship` of an entity
    QString Kuatu;        // `ID_Kuatu`
    QString Address;      // the free-text address
    QString StreetText;   // of `ID_Street`: type's short name, a blank, name
    QString Postcode;     // `ID_Index` of that street
    QString House, GrpHouse, Flat;
    // The territory of `ID_Kuatu` when its trimmed text has 5 or more
    // characters, else of the parcel's cadastral number.
    Territory Place;
    QString Code; // `Taxcode` of a person, `ID_Code` of an entity
    // Persons only: `Citizenship` (the identity documents' first item), the
    // document kind (`ID_TypeDoc`) with its short names when it is found.
    QVariant PersonCitizenship;
    int DocKind = 0;
    bool DocKindFound = false;
    QString DocNameSmall1, DocNameSmall2;
    QString PasSerial, PasNumber;
};

struct Decision {
    bool KindFound = false; // `ID_Typeorgan` in `TypeDec`
    QString NameSmall1, NameSmall2;
    QVariant DecDate;
    QString DecNum, BlankNum;
};

struct Holder {
    int Type = 0;      // `ID_Type`
    QVariant DateLast; // null: no end date
    QString NameUser, Part;
    int TypeOwner = 0; // `ID_TypeOwner`
    // The form of ownership's row: found, its `Number`, `ID_TypeUser`.
    bool OwnerFound = false;
    QString OwnerNumber;
    bool OwnerIsEntity = false;
    std::optional<Party> Person; // `ID_People` found
    std::optional<Party> Firm;   // `ID_Firm` found
    // `ID_Uses` found: its `Name` and the `Number` of every purpose found.
    bool UsesFound = false;
    QString UsesName;
    QStringList PurposeNumbers;
    // `ID_TypePerson` above 0 and found: its `Number`.
    std::optional<QString> CategoryNumber;
    std::optional<Decision> Grounds; // `ID_Decision` found
};

struct Card { // the newest registration card of the parcel
    QString RegNumber, Note;
    std::optional<QString> LegalNumber; // `TypeLegal` row found: its `Number`
    QString LegalGroupe;                // and `Groupe`
    struct Act {
        QString BlankNum, RegNumber, RegSubNum;
        QVariant DateTake;
    };
    std::optional<Act> GosAkt; // `ID_Gosakt` found
};

struct TechDoc {                     // the newest technical documentation of parcel and holder
    std::optional<QString> KindName; // `NameSmall` of its `TypeTech` row
    QVariant DocDate;
    // Firm and person of the developer, both found.
    std::optional<std::pair<QString, QString>> Developer;
};

struct HeaderSource {
    QString FirmName; // `Name_Who`
    QVariant RegDate;
};

struct ParcelRecord {
    QString IKN;
    double Area = 0;
    int AreaType = 0;
    double Perimetr = 0;
    QVariant CoordSystem;
    QString CoordParam;
    int CoordHeight = 0;
    QVariant CoordDefinition;
    QList<Contour> Contours;

    // The territory text of the cadastral number (already escaped) and the
    // parcel's own street and numbers.
    QString TerritoryText;
    QString StreetText;
    QString NumHouse, NumGrpHouse, NumFlat;
    // The address as typed (`Address`): AD carries it when the street and
    // the numbers are blank.
    QString Address;
    double CostTax = 0, CostMarket = 0;
    QVariant DateTax, DateMarket;

    // Every holder row of the parcel in stored order (by start date).
    QList<Holder> Holders;
    // Surname of the person named in the decision of the holder current when
    // the file is begun (GL); of the land-resources head in the card's state
    // act (ZM). Empty when a row is missing.
    QString GroundsPersonFamily;
    QString LandHeadFamily;

    std::optional<Card> RegCard;
    // The header: the firm of the newest registration card when that firm is
    // found, else the developer firm of the newest documentation of the holder
    // current when the file is begun.
    std::optional<HeaderSource> CardFirm, StartTechDocFirm;
    // TD: the newest documentation of the parcel and its last holder.
    std::optional<TechDoc> LastTechDoc;

    QList<Privilege> Privileges;                 // of the last holder, by start date
    QList<Encumbrance> Servitudes, Restrictions; // by start date
    QList<LeaseEntry> Leases;                    // one per lease contour on the parcel
    QList<Mortgage> Mortgages;
    QList<LandUse> LandUses; // by name
};

} // namespace In4
