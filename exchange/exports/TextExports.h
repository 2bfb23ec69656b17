#pragma once
#include "common/PrecisionRounding.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DbConnection;
class GreedGauges;

// The text exports of the marked parcels: the ArcView point tables of the
// contours, soil groups and plan contours (variants 0 to 3), the cadastral
// information per vertex (4) and per holder (5), the Expertise exchange line
// (6) and the list of owners (7). Each parcel is read once, with everything
// its lines name, into a plain record; the lines are pure functions of it.
namespace TextExports {

// What the texts depend on besides the register, taken when a run starts.
struct Options {
    Precision::PrecisionSettings Precision;
    // The register's display format of X and Y.
    QString CoordFormat = QStringLiteral("0 000.000");
    // "Экспорт в ArcView - преобразовывать коорд. при X или Y = 1000000":
    // 0 "Да", 1 "Нет", -1 no item chosen.
    int Shift = 1;
    QDate Today = QDate::currentDate();
};

struct Vertex {
    double X = 0, Y = 0;
    std::optional<double> Z;
    double Number = 0;
    QString Name, Litera;
    std::optional<double> LenLine, DCut;
};

// A contour of the parcel, a soil group or a plan contour with its vertices
// in their stored order; Key is the display text of its key.
struct Contour {
    QString Key;
    QVector<Vertex> Points;
};

struct SoilContour : Contour {
    int ID_TypeLand = 0;
    std::optional<QString> LandName; // of its land type, when found
    QString Agro, Kof, Cost;         // display texts
    std::optional<double> Area;
    bool FarmFound = false; // the parcel's farm
    QString FarmAgro, FarmCost;
};

struct PlanContour : Contour {
    QString Name, Text, Floors, RatableValue;
};

// A holder's natural person or legal entity: Resolved when the holder type
// was found and the person or entity it names.
struct Party {
    bool Resolved = false;
    bool IsFirm = false;
    QString Address, Code, Family, Citizenship, PasSerial, PasNumber, NumDoc;
    std::optional<QString> DocShort; // short name of its identity document type
};

// One holder row with what it names: decision, newest state act, certificate
// and newest technical document, kind of use and its purposes.
struct Holder {
    int ID_User = 0, ID_Type = 0, ID_TypeOwner = 0;
    QString NameUser, Part, DateFirst, DateLast;
    QDate LastDate; // invalid when the right has no end
    Party Person;

    bool DecisionFound = false;
    QString DecisionName, DecDate, DecNum;
    std::optional<QString> DecisionCode;

    bool ActFound = false;
    QString BlankNum, RegNumber, RegSubNum, DateTake, DateReg;
    std::optional<QString> LegalName, ActAuthority;

    bool CertFound = false;
    QString CertNum, CertDate;

    bool TechDocFound = false;
    QString Surveyor; // the employee, else the firm, else "NoName"
    std::optional<QString> Operator;
    QString Executor, DocDate, PayDate, PayNumber, PaySum;

    std::optional<QString> UsesName;
    QList<std::pair<QString, QString>> Purposes; // Number and Name
};

// The parcel's newest registration card.
struct Card {
    bool Found = false;
    QString Number, Note, DateFill, DateEdit, DateInput, RegDate;
    std::optional<QString> RightName, UserName;
};

struct ParcelRecord {
    int ID_Object = 0;
    QString IKN, Address, Note;
    QString AreaText, AreaBtiText, CostTax, DateTax, PerimetrText; // general and display texts
    double Area = 0, Perimetr = 0;
    int Area_Round = 0, Area_Type = 0;
    QString Region, Advice, Place, KspName;
    bool StreetFound = false;
    QString StreetType, StreetName, House, GrpHouse, Flat;
    Card RegCard;
    QVector<Contour> Contours;
    QVector<SoilContour> Soils;
    QVector<PlanContour> Plans;
    QVector<Holder> Holders; // by DateFirst
    int Current = -1;        // the current holder, -1 without holders

    const Holder* CurrentHolder() const { return Current < 0 ? nullptr : &Holders[Current]; }
};

// Which parts of a record a run reads.
struct Parts {
    bool Contours = true, Soils = false, Plans = false, Holders = true;
};

// The records of the parcels of keys, read in chunks of keys by a fixed
// number of bound statements per chunk and the directories once. It moves
// no dataset.
class ParcelSource {
public:
    static constexpr int ChunkSize = 500;
    ParcelSource(DbConnection& connection, QList<int> keys, Parts parts, const QDate& today);
    ~ParcelSource();
    ParcelSource(const ParcelSource&) = delete;
    ParcelSource& operator=(const ParcelSource&) = delete;

    int Count() const;
    // The next chunk's records in the order of keys (a key no longer in the
    // register is left out); empty at the end.
    QVector<ParcelRecord> NextChunk();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The current holder: the first that does not record the end of a right and
// whose right has no end or ends today or later; else the last; -1 without
// holders.
int CurrentHolder(const QVector<Holder>& holders, const QDate& today);

// Value rules of the point tables.
// Rule C: the X and Y texts of a vertex.
std::pair<QString, QString> CoordTexts(double x, double y, const Options& options);
// Rule Z: the height text.
QString HeightText(const std::optional<double>& z);
// Rule N: "," to ".", trimmed, "0" when empty.
QString NumberText(const QString& text);
// Rule T: trimmed, " " when empty.
QString PlainText(const QString& text);
// Rule K: territorial code, zone, block and parcel number of a cadastral number.
QStringList CadastralParts(const QString& ikn);
// Rule A: the area in hectares with "." as the separator.
QString HectaresText(double area, int areaRound, const Options& options);
// The purposes of the kinds of use of the parcel's holders in force, each
// code once: "Number Name, Number Name"; empty when idUser is no holder of it.
QString UsesTypeOfUser(const ParcelRecord& parcel, int idUser, const QDate& today);

// The header line of a variant; empty for the variants without one.
QString Header(int variant);
// The lines of one parcel in a variant (0 to 7; any other writes none).
QStringList Lines(const ParcelRecord& parcel, int variant, const Options& options);

// What a run reads for a variant.
Parts PartsOf(int variant);

struct Result {
    int Parcels = 0, Lines = 0;
    bool Stopped = false;
};

// Writes the parcels of keys in a variant into path (Windows-1251, CR LF).
// The old file stays until the new one is whole; a stop asked for on the
// gauges writes nothing. Throws VlmError naming the file at fault.
Result Export(DbConnection& connection, const QList<int>& keys, int variant, const QString& path,
              const Options& options, GreedGauges& gauges);

// The frame of a text export: head, the lines of each of steps, then tail,
// written as Windows-1251 text with CR LF beside path and put in its place
// once whole; the gauges show the steps and close on every way out. The
// number of lines written; -1 when a stop was asked for on the gauges, and
// the old file then stays as it was. Throws VlmError naming the file.
int WriteSteps(const QString& path, int steps, GreedGauges& gauges,
               const std::function<void(int step, QStringList& lines)>& step, const QStringList& head = {},
               const QStringList& tail = {});

} // namespace TextExports
