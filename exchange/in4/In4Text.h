#pragma once
#include "geometry/GeometryRounding.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

// The text of the cadastral exchange file (IN4): code lines, value forms,
// lists, point lines and point numbers, the file's bytes and its name.
// Nothing here reads the locale: numbers use "." and dates dd.MM.yyyy.
namespace In4 {

// File filter and default suffix of the save and open dialogs.
QString FileFilter();
inline constexpr const char* kDefaultSuffix = "IN4";

// ---- Values ------------------------------------------------------------------

// A backslash before every double quote; "-" for a blank text. Not trimmed.
QString Escaped(const QString& text);
// A double-quoted text value: CODE="value",  (the value as given, raw).
QString TextLine(const QString& code, const QString& value);
// A number value: CODE=value,
QString NumberLine(const QString& code, const QString& value);
// "#", a blank and the caption.
QString CommentLine(const QString& caption);

// Area of the parcel or a land use: in hectares (unit 1) the area rounded to
// whole square metres over 10000 in its shortest form (2500 -> "0.25",
// 10000 -> "1"); otherwise the area field's display text ("0.00", or "0."
// and the area decimals when they are more than 2) with "." for ",".
QString AreaText(double areaM2, int areaType, int areaDecimals);
// Exactly two decimals, rounded half to even: 12.5 -> "12.50".
QString TwoDecimals(double value);
// Shortest form with up to 15 significant digits: "123.4567", "12".
QString PlainNumber(double value);
// A coordinate rounded to the coordinate decimals and padded to them.
QString CoordinateText(double value, const Geometry::PrecisionSettings& precision);
// dd.MM.yyyy, a blank and H:mm:ss when the value has a time of day; empty
// for a null or invalid value.
QString DateText(const QVariant& value);
// A stored number as decimal text; empty for a null.
QString IntegerText(const QVariant& value);

// A list value fed by one record or several: record k appends "|" and its
// part to every item, so every item has one part per record. Items empty or
// blank as a whole are written "-" when the list is joined by ",".
class ListBuilder {
public:
    explicit ListBuilder(int items) : m_items(items, QString()) {}
    // One record's parts; missing parts count as empty, extra ones are dropped.
    void AddRecord(const QStringList& parts);
    int Records() const { return m_records; }
    QString Text() const;

private:
    QStringList m_items; // one entry per item, empty until the first record
    int m_records = 0;
};

// ---- Points -------------------------------------------------------------------

// N=n,NP="np",X=..,Y=..,H=..,MX=0.00,MY=0.00,MH=0.00 and a final comma when
// more lines of the run follow.
QString PointLine(int n, int np, double x, double y, double h, bool comma,
                  const Geometry::PrecisionSettings& precision);

// The point numbers of one file: a point keeps the number first given to
// its exact X and Y; a new point is numbered with its key unless a number
// already given equals the key, then with the largest number plus one.
class In4PointRegister {
public:
    void Clear();
    int NumberPoint(qint64 key, double x, double y, double h);
    int Count() const { return int(m_byPlace.size()); }

private:
    QHash<std::pair<double, double>, int> m_byPlace;
    QSet<qint64> m_numbers;
    qint64 m_largest = 0;
};

// ---- Bytes and names -------------------------------------------------------------

// Every line in Windows-1251, each ended by CR LF.
QByteArray EncodeLines(const QStringList& lines);
// The DOS form: every line through Windows-1251 to code page 866 with the
// Ukrainian "і"/"І" as Latin "i"/"I", then every "?" left (letters 866 lacks
// and question marks of the text) as "I"; CR LF after every line.
QByteArray EncodeLinesDos(const QStringList& lines);

// The file name (without suffix) of a parcel: a text shorter than two
// characters becomes "0000000000:00:000:" and the ordinal with at least four
// digits; then, with the separator, ":" and every character other than a
// letter, digit, "_", "-" or "." become "_", without it only the digits (and
// a leading minus) stay, "0" when none.
QString FileBaseName(const QString& text, int ordinal, bool separator);
// The name under which a parcel of a run is written: base itself, or, when
// the run has already written that name (in any letter case), base, "_" and
// the ordinal with at least four digits (as the separator rule writes it),
// then "_2", "_3"... while that is taken too. The name is added to taken.
QString UniqueBaseName(const QString& base, int ordinal, QSet<QString>& taken);
// The typed name of a single export: shorter than two characters as above
// (ordinal 1), cut before the first ".in4" in any letter case, then the
// separator rule.
QString TypedBaseName(const QString& typed, bool separator);
// The proposed name of the save dialog: the cadastral number with ":" as "_"
// (separator) or reduced to its digits, and ".In4".
QString ProposedFileName(const QString& ikn, bool separator);
// The folder joined with base + ".In4".
QString FilePath(const QString& folder, const QString& base);

} // namespace In4
