#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class DbConnection;
class GreedGauges;

// The marked parcels of a batch export read from the register in chunks of
// keys by bound statements into plain records, the directories once per
// run. Nothing moves a dataset: the parcel and holder on screen stay.
namespace Exchange {

struct Vertex {
    double X = 0, Y = 0; // northing, easting
    int Number = 0;
};
using Ring = QVector<Vertex>;

struct PlanContour {
    QString Name, Text;
    std::optional<double> Floors, RatableValue, Area, Perimetr;
    Ring Points;
};

struct SoilGroup {
    QString Name;
    std::optional<QString> LandName; // of `TypeLand` by `ID_TypeLand`, when found
    int ID_TypeLand = 0;
    std::optional<double> Agro, Kof, Cost, Area, Perimetr;
    double FarmAgro = 0, FarmCost = 0; // the farm's averages for the land category
    Ring Points;
};

// The holder of the parcel a run asks for, with what it names.
struct Holder {
    int ID_User = 0;
    QString NameUser, Part;
    bool KindFound = false; // `TypeOwner` of the holder found
    bool IsFirm = false;    // its `ID_TypeUser`
    bool PartyFound = false;
    QString Address, Code,
        SubName; // person: Address, Taxcode, Family2; entity: Address, ID_Code, Name_Towhom
    bool DecisionFound = false;
    QString DecisionName, DecNum;
    QDate DecDate;
    bool ActFound = false; // the newest state act of the parcel and holder
    QString BlankNum;
    std::optional<QString> LegalName; // of the act's `TypeLegal`, when found
    QString Executor;                 // of the newest technical document; empty when none names one
    QString UseName;                  // `Name` of its intended use (`Uses` by `ID_Uses`), when found
};

struct MarkedParcel {
    int ID_Object = 0;
    QString IKN, Address;
    double Area = 0;
    std::optional<double> AreaBTI;
    int ID_KSP = 0;
    QDate DateTax;
    std::optional<int> CoordSystem; // `Coord_System`
    QString CoordParam;             // `Coord_Param`
    QString RegionName, KspName;
    QVector<Ring> Contours; // by `ID_Layer`, `Number`; points by `SortNumber`
    QVector<PlanContour> Plans;
    QVector<SoilGroup> Soils;
    std::optional<Holder> User;
};

struct SourceParts {
    bool Contours = false, Plans = false, Soils = false;
    // Which holder: the one whose right is in force today (else the last),
    // or the first by `DateFirst`; Located as the register's current holder,
    // where a right without an end date is in force too.
    enum class Which { Current, First, Located } HolderRule = Which::Current;
    bool Territory = false; // region and farm names
    // The holder's name and the number of its newest state act only, the
    // acts read by chunks of keys.
    bool BriefHolder = false;
};

class MarkedParcelSource {
public:
    static constexpr int ChunkSize = 500;
    // Reads the directories; keys in the order the records come.
    MarkedParcelSource(DbConnection& connection, QList<int> keys, SourceParts parts);
    ~MarkedParcelSource();
    MarkedParcelSource(const MarkedParcelSource&) = delete;
    MarkedParcelSource& operator=(const MarkedParcelSource&) = delete;

    int Count() const;
    // Fills into with the records of the next chunk of keys, in their order
    // (a key no longer in the register is left out); false at the end. The
    // room of into is used again, chunk after chunk.
    bool NextChunk(QVector<MarkedParcel>& into);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Hands every record of the source to visit, the gauges showing one step
// per parcel and closed on every way out. False when a stop was asked for
// on the gauges (what visit did is then to be dropped).
bool ForEachParcel(MarkedParcelSource& source, GreedGauges& gauges,
                   const std::function<void(const MarkedParcel&)>& visit);

} // namespace Exchange
