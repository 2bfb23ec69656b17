#pragma once
#include "common/VlmTypesText.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <array>

// Text and number conversions shared by every subsystem.
//
// Numbers shown to the user carry "," as the decimal separator whatever the
// Linux locale; the lenient conversions accept "," or "." on input; numbers
// written to files use ".". Conversion errors are thrown as VlmError.
namespace VlmFunctions {

// ---- Rounding helpers -----------------------------------------------------

// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Independent of the FPU rounding mode. Throws VlmError when
// the value is not finite or does not fit 64 bits.
qint64 RoundHalfEven(long double x);
// The same rounding, kept as a floating value (no range limit).
long double RoundHalfEvenValue(long double x);

// ---- Number parsing -------------------------------------------------------

// Forgiving number: digits stay, "," and "." both act as the decimal
// separator, a "-" stays only in first place, everything else is dropped
// ("a-5" -> -5, "5-3" -> 53, "1 234.5 m" -> 1234.5). Doubled separators are
// collapsed by dropping the first separator of the text ("1,,5" -> 1.5,
// "1,5,,3" -> 15.3); a lone "-" is 0. An empty result gives def. Throws
// VlmError when what is left is still no number ("1,2,3").
long double StrToFloatLenient(const QString& text, long double def);
// Digits and a leading minus only ("." and "," are dropped too, so "12.7"
// gives 127); empty or a lone "-" gives 0. Throws VlmError outside 32 bits.
qint32 StrToIntLenient(const QString& text);
// The trimmed text's digits with a leading minus; "0" when nothing is left.
QString DigitsOnly(const QString& text);
// The lenient filter's text with "," as separator; def's shortest text when
// nothing is left.
QString NormalizeNumberText(const QString& text, long double def);
// Strict: the first "." and the first "," become the decimal separator,
// blanks are removed, then the text must be a number (exponent allowed).
// Throws VlmError otherwise.
double StrToFloatLocal(const QString& text);
// Hexadecimal text with an optional trailing "H" ("1FH" -> 31); any other
// character gives 0, as does an empty text. Wraps at 64 bits.
qint64 HexToInt64(const QString& text);

// ---- Number formatting ----------------------------------------------------

// Shortest decimal text of x with up to 15 significant digits and sep as the
// decimal separator: "12,5", "0,1", "1E20", "1,5E-7" (exponent form below
// 0.0001 and from 10^15 up).
QString FloatToStrGeneral(long double x, QChar sep);
// The user's form: FloatToStrGeneral with ",".
QString FloatToStrLocale(long double x);
// The files' form: FloatToStrGeneral with ".".
QString FloatToStrDot(long double x);
// Money with exactly two decimals after rounding to hundredths half to even:
// 12.5 -> "12,50", 0 -> "0,00". Throws VlmError for a value that is not a
// number (Null included).
QString FormatMoney(const QVariant& v);
QString FormatMoney(double v);
// Integer part of x plus its fractional part rounded to digits decimals,
// ties to even (2.125 -> 2.12, -2.125 -> -2.12).
double RoundDecimals(int digits, long double x);
// RoundDecimals(digits, x) in fixed notation with a point and
// max(digits, 0) decimals, appended to out as std::to_chars writes that
// double, a negative zero as "0": -2.125 with 2 -> "-2.12", -0.001 -> "0.00".
void AppendRoundedFixed(QByteArray& out, int digits, double x);
// RoundDecimals of a variant number. Without asText the result is the
// double; with asText its shortest text, padded with zeros to exactly digits
// decimals when digits > 0 ("3" with 2 digits -> "3,00").
QVariant RoundVariant(const QVariant& v, int digits, bool asText);
QVariant RoundVariant(double v, int digits, bool asText);

// ---- Text routines --------------------------------------------------------

// For a double-quoted field of an exchange file: a backslash before every
// double quote; "-" when the result is blank.
QString EscapeQuotes(const QString& text);
// Without sep the left part is the text as given and the right part empty;
// otherwise the trimmed texts either side of the first sep.
VlmTypes::TTxtValues SplitTextPair(const QString& text, QChar sep);
// The trimmed text split at every sep, each part trimmed; an empty text gives
// no parts, a trailing sep an empty last part.
VlmTypes::TTextArray SplitToArray(const QString& text, QChar sep);
// Backslashes removed, then split at every "," and "|", parts trimmed.
VlmTypes::TTextArray SplitList(const QString& text);
// Value groups of the cadastral exchange file: groups at ",", items at "|";
// the k-th item of every group goes to column k. A group with fewer items
// repeats its first item in the missing columns, and a column that first
// appears in a later group repeats the first column's values for the
// earlier groups, so all columns always have one row per group. Backslashes
// are removed and every group and item is trimmed; an empty text gives no
// columns.
VlmTypes::TTextArrays ParseTextArrays(const QString& text);

// Windows-1251 text to DOS code page 866; the Ukrainian "І" and "і" become
// Latin "I" and "i", other characters that 866 lacks ("«", "»", "ґ", "’")
// become "I". Any length.
QByteArray AnsiToOemUkr(const QString& text);
// DOS code page 866 bytes to text in the Windows-1251 repertoire, the
// pseudo-graphics going over as the old conversion's look-alikes (the
// vertical table lines become "¦"). Any length.
QString OemToAnsiText(const QByteArray& oem);
// Cyrillic "І"/"і" to Latin "I"/"i", and back.
QString CyrIToLatin(const QString& text);
QString LatinIToCyr(const QString& text);

// Series and number of a document blank, the number advanced by step (step 0
// only normalises): blanks and "№" removed, the series upper-cased, the
// number written whole, never cut, with at least 6 digits (leading zeros kept).
// "аб №012345" + 1 -> "АБ012346"; "КВ-12" + 0 -> "КВ-000012". A text without
// digits keeps all of it as the series ("АБ" + 1 -> "АБ000001").
QString IncRegistryNumber(const QString& text, int step);
// The trailing number advanced by one, keeping its width with leading zeros:
// "A0099" -> "A0100", "A99" -> "A100". A text that does not end in a digit
// gets "01" appended. Throws VlmError for an empty text.
QString IncNumberSuffix(const QString& text);
// Position 1..28 of a scale denominator in the scale list (15 ... 500000);
// 0 for any other value.
int ScaleToIndex(int denominator);
// Puts the text on the clipboard as plain text with CR LF line ends (LF or
// CR LF accepted). Throws VlmError when there is no clipboard.
void CopyTextToClipboard(const QString& text);

// ---- Byte order -----------------------------------------------------------

qint32 SwapInt32(qint32 value);
// Mode 0: the bytes reversed (big-endian file fields); any other mode: value.
qint32 IntToEndian(qint32 value, int mode);
// The eight bytes of x as two 32-bit words, the low half first.
std::array<qint32, 2> DoubleToWords(double x);

} // namespace VlmFunctions

// Pieces of the conversions above that the map side's twins share.
namespace VlmFunctions::detail {
// Trim in the old manner: every character up to the blank (controls
// included) goes from both ends, other white space stays.
QString trimText(const QString& text);
// The lenient filter over the trimmed text: digits stay, "-" stays while it
// is the first character of what is kept; with separators, "," and "."
// become ","; everything else is dropped.
QString lenientScan(const QString& text, bool keepSeparators);
// A filtered text read as a number with "," as the decimal separator;
// throws VlmError when it is not one.
long double parseCommaNumber(const QString& text);
} // namespace VlmFunctions::detail
