#pragma once
#include <QDateTime>
#include <QString>

// Texts of field values as the user sees and types them: "," as the decimal
// separator whatever the locale, dates as dd.MM.yyyy, display formats in the
// notation the data modules were written with ("0.00", "0 000.000",
// "#,##0.00", "dd.mm.yyyy").
namespace DatasetFormat {

// A number through a display format: sections "positive;negative;zero",
// '0' (a digit always shown), '#' (a digit when significant), '.' (the
// decimal separator, shown as ","), ',' (thousands grouped by blanks),
// "E+"/"E-" (exponent), text in quotes and any other character as it stands.
// An empty format gives floatToText. The format "dms" shows degrees as
// degrees, minutes and whole seconds (90.5 -> 90°30'00"), "dms.0" and
// "dms.00" with decimals of the seconds.
QString formatFloat(long double value, const QString& format);

// Up to 15 significant digits, no exponent for ordinary magnitudes, ","
// as the separator ("12,5", "0,001", "1E20").
QString floatToText(long double value);

// Reads a number typed by the user: "," or "." as the separator, blanks
// (thousands groups) ignored. ok is false for anything else.
long double textToFloat(const QString& text, bool* ok);

// A date and time through a display format: d dd m mm mmm yy yyyy h hh n nn
// s ss z zzz, am/pm not supported; "/" gives ".", ":" gives ":"; text in
// quotes stands as written.
QString formatDateTime(const QDateTime& value, const QString& format);

QString dateToText(const QDate& value); // 02.01.2024
QString timeToText(const QTime& value); // 9:05:00
// The date alone at midnight, else date and time ("02.01.2024 9:05:00").
QString dateTimeToText(const QDateTime& value);
// dd.MM.yyyy (also d.M.yy and "/" or "-" between), optionally followed by
// H:mm[:ss]; ISO text is accepted too.
QDateTime textToDateTime(const QString& text, bool* ok);
// The fixed ISO forms dates are stored in as text: "yyyy-MM-dd",
// "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd HH:mm:ss.zzz" ("T" or a blank
// between date and time), read digit by digit. False for any other text
// (other widths, blanks around, a zone, a date or time that does not exist):
// those are left to the general readers.
bool isoDateTime(QStringView text, QDate& date, QTime& time);
// The local time of a wall date and time when it names one moment alone:
// false where the local zone skips it or passes it twice (near a change of
// its offset), which the general readers settle their own way.
bool plainLocalTime(const QDate& date, const QTime& time, QDateTime& value);

} // namespace DatasetFormat
