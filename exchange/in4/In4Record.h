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

struct Point {
    qint64 Id = 0; // `ID_Point`
    double X = 0, Y = 0, Z = 0;
};
using Contour = QList<Point>;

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
};

} // namespace In4
