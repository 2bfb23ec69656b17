#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Dataset;
class DbConnection;
class SqlDialect;

// The criteria of the documents' find and selection dialogs as data: what a
// criterion selects, from where, which columns it searches and how, in what
// order, and which list of values it offers. One statement builder serves
// every dialog; the typed value always travels as a bound parameter, so
// "'", "%" and "_" match themselves and letters match without regard to case.
namespace Finding {

enum class Match {
    Contains,    // the column holds the text anywhere
    Prefix,      // the column begins with the text
    Key,         // a whole number equal to the column's
    EntryText,   // the entry number's text equals the value read as a whole number
    EntryNumber, // the entry number, leading zeros aside, equals the whole number
    Number,      // a number (area) equal to the column's
    Date,        // the column falls on the day written month.day.year
    LeaseKind,   // "оренда": no kind or 0; any other text: kind 1
};

struct Criterion {
    QString name;         // the radio button's or the field list's text
    QString edit;         // the find dialog's text box (objectName); empty for a selection
    QString select, from; // "Select *", "From BookRec"
    QString join;         // the fixed part of the condition; may be empty
    QStringList columns;  // searched, any of them matching (Or)
    Match match = Match::Contains;
    QString order;        // "ORDER BY ..." in result column names; may be empty
    QString valueList;    // the value list's statement (selections); may be empty
    bool trim = true;     // the value is trimmed first
    bool picker = false;  // the territorial picker button goes with the field
    QString keys;         // the result's key fields; empty: the member's
    QString locateParcel; // moves the parcel register first by this column's beginning
    // The searched column's table and the key expression through which its
    // substring index narrows a "contains" search ("People", "P.ID_People").
    QString indexTable, indexKey;
    bool dateLabel() const { return match == Match::Date; }
};

// Where the dialog moves the register: its datasets with their keys, outer
// first ("ID_BookReg" in the books, then "ID_BookRec" in the entries).
struct Target {
    std::function<Dataset*()> dataset;
    QString key;
};

struct Member {
    QString form, caption;
    bool cardVariant = false; // find dialogs: the five of the card variant
    int firstCriterion = 0;   // -1: no field chosen at first (selections)
    QList<Criterion> criteria;
    QList<Target> targets;
    QString resultKeys;                  // the result's key fields (reading in pages)
    QStringList gridColumns, gridTitles; // selections: the result grid
};

// The find dialogs.
const Member& SeekRecord();
const Member& SeekBuilding();
const Member& SeekCard();
const Member& SeekTechDoc();
const Member& SeekLease();
const Member& SeekOrder();
const Member& SeekGosakt();
// The selection dialogs.
const Member& SelectBook();
const Member& SelectCards();
const Member& SelectTechDoc();
const Member& SelectLease();
const Member& SelectOrder();
const Member& SelectBuilding();
const Member& SelectGosAkt();
QList<const Member*> SeekMembers();
QList<const Member*> SelectMembers();

// A statement in the SQL Server dialect with its named parameters.
struct Statement {
    QString sql;
    QHash<QString, QVariant> params;
};
// The criterion's statement for the value. A key, number or date that does
// not read as one gives a statement that finds nothing.
Statement Build(const Criterion& c, const QString& value, const SqlDialect& dialect);
// The same, narrowed through the searched column's substring index where the
// connection has one.
Statement Build(const Criterion& c, const QString& value, DbConnection& connection);

// Moves the member's registers to the result's current row: each target
// whose key the result has, outer first. With innerNeedsOuter an inner
// target moves only when the outer one found its row. A dataset that lacks
// the key stays where it is.
void Position(const Member& m, Dataset& result, bool innerNeedsOuter);

// The mark of the record ("ю" or Null) set on the dataset's current row
// through a post; when the row still has its key afterwards the dataset moves
// to the next row.
void MarkCurrent(Dataset& ds, const QString& key, bool mark);

// A find dialog's result: the statement run for the checked criterion and
// the walk through the matches, after the last back to the first.
class Search {
public:
    explicit Search(const Member& member);
    ~Search();
    const Member& member() const { return m_member; }
    Dataset* QbSelect = nullptr;
    // "&Найти": closes the result, runs the criterion with its text and shows
    // the first match. The card variant does nothing on an empty text.
    void Run(int criterion, const QString& text);
    // "&Найти далее": shows the current match and advances. Card variant:
    // runs the criterion first when no result is open.
    void FindNext(int criterion = -1, const QString& text = QString());
    bool IsOpen() const;

private:
    const Member& m_member;
};

// A selection dialog's result and its value lists.
class Selection {
public:
    explicit Selection(const Member& member);
    ~Selection();
    const Member& member() const { return m_member; }
    Dataset* QbSelect = nullptr;
    // Runs the field's criterion; false (the previous result kept) when no
    // field is chosen.
    bool Run(int field, const QString& value);
    // "Найдено записей: N".
    QString StatusText();
    // Moves the register to the current row of the result.
    void GoTo();
    // The field's value list (empty when it has none).
    QStringList ValueList(int field) const;

private:
    const Member& m_member;
};

} // namespace Finding
