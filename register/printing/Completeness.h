#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class Dataset;
class QFont;
class QPainter;

// The completeness check of the register's current parcel: the rules as one
// table, the run that walks the parcel's details and applies them, and the
// texts of the findings report (copy and print). A finding is one line; its
// first character tells its kind: "!" an error, "?" a remark.
namespace Completeness {

// The groups of rules, in the order a run applies them. A "No..." group holds
// the rule for a detail that is missing or not found.
enum class Section {
    AgroGroup,
    PlanContour,
    Layout, // only the first rule that fires
    Parcel,
    Contour,
    Person,
    NoPerson,
    Firm,
    NoFirm,
    Holder,
    Decision,
    NoDecision,
    TechDoc,
    NoTechDoc,
    GosAkt,
    NoGosAkt,
    RegCard,
    NoRegCard,
};

// What a rule sees: the record it checks and the figures the run gathered.
struct Facts {
    const Dataset* Row = nullptr;  // the record checked (none for contours and layout)
    const Dataset* Card = nullptr; // registration card: the card found by its key
    QString ParcelAddress;
    int Position = 0; // 1-based place of the soil group, plan contour or holder
    int Vertices = 0;
    bool Bound = true;     // the first vertex carries its owner's key
    bool Closed = true;    // every ring of the contour is closed
    bool Described = true; // a visited vertex has a boundary description
    int Holders = 0;
    bool HasLinks = true;     // the holder's links to other holders
    bool UsesFound = false;   // the holder's functional purpose found
    bool UsesLinked = false;  // ... with its target uses of form 6-Zem
    bool FirmFound = false;   // technical documentation: its design firm
    bool PeopleFound = false; // ... and the firm's representative
    double AgroTotal = 0;     // layout: sum of the soil groups' areas
    double PlanTotal = 0;     // ... and of the plan contours' areas
    QVariant ParcelArea;

    // A field of Row (Card for the card's own fields); Null when absent.
    QVariant value(const char* field) const;
    QVariant cardValue(const char* field) const;
    QString text(const char* field) const;
    // A key or choice: 0 when Null or empty.
    int key(const char* field) const;
    int cardKey(const char* field) const;
    bool empty(const char* field) const;
    bool cardEmpty(const char* field) const;
    int length(const char* field) const { return int(text(field).size()); }
};

struct Rule {
    const char* Id;
    Section In;
    int Mode; // 1: both modes; 2: registrar only
    std::function<bool(const Facts&)> When;
    const char* Prefix; // "! ", "!" or "?"; empty for a whole line
    const char* Tag;    // "[Участок] " and the like
    std::function<QString(const Facts&)> Body;
};

// Every rule, in the order the run applies them.
const std::vector<Rule>& Rules();
// Adds the lines of the section's rules that fire in this mode.
void Apply(Section section, int mode, const Facts& facts, QStringList& lines);

// One vertex of a ring scan; numbers compared exactly.
struct Vertex {
    QVariant Id;
    double X = 0, Y = 0, Number = 0;
    bool HasDescription = false; // its first adjacency row has a description
};
struct RingScan {
    bool Closed = true;
    bool Described = false; // some visited vertex has a description
};
// Rings follow one another, each repeating its first vertex (another row
// with the same X, Y and number) to close; an empty list is closed.
RingScan ScanRings(const QList<Vertex>& vertices);

// Whether an address names its settlement ("м.", "с.", "смт"; a parcel's
// address also "рада"), in any letter case.
bool AddressComplete(const QString& address, bool parcel);

// Checks the current parcel of the working module, adding a line per
// finding. Pending edits of soil-group and plan vertices are saved first;
// nothing else is written. The contour cursors are closed on every way out;
// an error goes on to the caller with the lines found so far in `lines`.
void Run(int mode, QStringList& lines);

struct Counts {
    int Errors = 0, Remarks = 0, Total = 0;
};
Counts Count(const QStringList& lines);

// The head of the findings report.
struct Header {
    QString Program; // the main frame's caption text
    QString When;    // "dd.MM.yyyy hh:mm:ss"
    QString Address; // the parcel's
    QString Holder;  // the current holder's name
    Counts Totals;
};
// The main frame's caption: "Velmora v." + version + " " + edition.
QString ProgramLine();
// The eight lines of the head, then each finding numbered from 1.
QStringList ReportLines(const Header& header, const QStringList& lines);
// The same lines as rich text in the given font, Cyrillic escaped.
QString ReportRtf(const QStringList& reportLines, const QFont& font);

// Prints the report on a page of `pageWidth` x `pageHeight` device pixels
// at the given resolutions. A line below the page starts a new page at the
// top margin through `newPage` (false: stop printing).
void PrintReport(QPainter& painter, int pageWidth, int pageHeight, int dpiX, int dpiY, const QFont& listFont,
                 const Header& header, const QStringList& lines, const std::function<bool()>& newPage);

} // namespace Completeness
