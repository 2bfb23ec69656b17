#pragma once
#include "common/PrecisionRounding.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DbConnection;
class GreedGauges;
class TDM1;

// The In4 text of the Invent-Grad program: block openers "BL,", "SR,"
// (or "ST,"), "CL,", code lines CODE="text", and CODE=number, and point
// lines "N=...". The writer puts every marked parcel into one text; the two
// readers (the register's import and the point window's) cut it into
// records, turn them into what is to be stored, and only then store it all
// in one transaction.
namespace InventGrad {

// ---- Writing ---------------------------------------------------------------

struct Vertex {
    double X = 0, Y = 0; // northing, easting
    double Number = 0;
    QString Name;
};

// A soil group or land use as written in a CL block.
struct Piece {
    QString Name;
    std::optional<double> Area, Agro, MoneyOneGrain;
    QString TypeLand; // the land kind's word; soil groups only
    QVector<Vertex> Points;
};

struct Parcel {
    int ID_Object = 0;
    QString Address;
    double Area = 0;
    int Area_Type = 0;
    std::optional<double> Perimetr;
    // The current holder's name, the address of the person or entity (the
    // parcel's when none is found), the date and whether the form of
    // ownership is private (its key above 6).
    QString NameUser, HolderAddress;
    QDate Date;
    bool Private = false;
    QVector<QVector<Vertex>> Contours;
    QVector<Piece> Soils, Lands;
};

// The land kind's word of a soil group (empty for the kinds that have none).
QString TypeLandWord(int idTypeLand);

class Writer {
public:
    // dos: the word values (DS, SD, SZ, NM, AD, PF, CN) in code page 866;
    // pieces: each parcel followed by its soil groups and land uses.
    Writer(bool dos, bool pieces) : m_dos(dos), m_pieces(pieces) {}
    void Append(const Parcel& parcel);
    const QByteArray& Bytes() const { return m_bytes; }
    // Text values holding "," or a double quote: written as they stand, they
    // cannot be read back as one value.
    int Unreadable() const { return m_unreadable; }

private:
    void text(const char* code, const QString& value, bool word);
    void number(const char* code, const QString& value);
    void line(const QByteArray& bytes);
    void points(const QVector<Vertex>& points, double offset, bool byName, int before);

    bool m_dos, m_pieces;
    QByteArray m_bytes;
    int m_unreadable = 0;
    double m_offset = 0;
};

// The area as AB, AS and AL carry it: hectares with exactly three decimals
// for area unit 1, else square metres with two.
QString AreaText(double area, int areaType);

struct ExportResult {
    int Parcels = 0;
    int Unreadable = 0;
    bool Stopped = false;
};
// Reads the parcels of keys (in that order) and writes them into path; the
// file replaces the old one only when whole, and a stop on the gauges
// writes nothing.
ExportResult Export(DbConnection& connection, const QList<int>& keys, const QString& path, bool dos,
                    bool pieces, GreedGauges& gauges);
// What the end of an export says: nothing, or how many values cannot be
// read back.
QString ClosingNote(const ExportResult& result);

// ---- Reading ---------------------------------------------------------------

// The register's import cuts a line at every ","; the point window's reads
// only the pieces followed by ",".
enum class Rules { Register, Pane };

struct Item {
    QString Code, Value;
};
// A line's items: cut at "," (quotes do not protect it), each split at its
// first "="; a value with a double quote gets blanks for the quotes, any
// other its "." turned into ","; trimmed.
QList<Item> Items(const QString& line, Rules rules);

enum class Kind { Block = 1, Subject = 2, Land = 3, Points = 4 };

struct PointRow {
    int Line = 0;      // from 1
    bool Point = true; // false: a line of the run that is no point line
    QString NP, X, Y, Z;
};
struct Record {
    Kind kind = Kind::Block;
    int Line = 0; // of its first line, from 1
    QHash<QString, QString> Values;
    QVector<PointRow> Rows;
};

// The lines from start (0-based) cut into records. A line over 16 MiB or a
// point run over a million rows refuses the text (VlmError with the line).
QVector<Record> Records(const QStringList& lines, int start, Rules rules);

// What an import stores, in order.
struct NewVertex {
    double X = 0, Y = 0;
    std::optional<double> Z;
    double Number = 0;
    QString Name;
};
struct Stored {
    enum class What { Parcel, Plan, Agro } what = What::Parcel;
    // A parcel: IKN, Area_Type, Address, Area. A plan contour or soil group:
    // Name, Area, and for a soil group Agro, MoneyOneGrain, ID_TypeLand.
    QString IKN, Address, Name;
    int Area_Type = 0;
    double Area = 0;
    std::optional<double> Agro, MoneyOneGrain;
    std::optional<int> ID_TypeLand;
    QVector<NewVertex> Points;
};
struct Contents {
    QVector<Stored> Items;
    int LeftOut = 0; // point rows after a run's end that are not stored
};

struct ReadOptions {
    Rules rules = Rules::Register;
    bool Dos = false;        // word values from code page 866
    bool Lands = true;       // CL blocks as plan contours, else soil groups
    QString Prefix;          // the register's import: IKN of its new parcels
    int CurrentAreaType = 0; // the area unit of the register's current parcel
    Precision::PrecisionSettings Precision;
};
// The records turned into what is stored. The point window's import
// converts AS, AL, C1, C2, C3 and the coordinates strictly (VlmError
// "Строка N: ..."); the register's reads them leniently.
Contents Interpret(const QVector<Record>& records, const ReadOptions& options);

// The register's import names its new parcels by the current parcel's
// cadastral number cut to ten characters, or, when that is empty, by the
// oblast code of key "Код области по умолчанию" of section "Импорт из
// Инвент-Град" in the settings file (default "00").
QString TerritorialPrefix(const QString& currentIkn, const QString& configuredCode);
QString ConfiguredOblastCode();

// The text of a file: Windows-1251 lines. Throws VlmError for a file that
// cannot be read.
QStringList FileLines(const QString& path);

struct ImportResult {
    int Parcels = 0, Pieces = 0;
    int LeftOut = 0;
    bool Stopped = false;
};
// Stores the contents in one transaction: parcels through dm1.QbObject,
// plan contours and soil groups on the parcel last stored (the current one
// before the first), vertices through AppendVertices. Needs the right to
// edit geometry. A failure or a stop stores nothing.
ImportResult Store(TDM1& dm1, DbConnection& connection, const Contents& contents, GreedGauges& gauges);
// The message at the end: what was made, and the rows left out.
QString Summary(const ImportResult& result);

} // namespace InventGrad
