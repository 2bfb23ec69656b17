#pragma once
#include "common/MapTypesText.h"

#include <QString>
#include <QVariant>

// The map side's text and number conversions. Several are twins of the
// VlmFunctions routines; where they differ, the difference is deliberate.
namespace MapFunctions {

// The lenient filter of VlmFunctions::StrToFloatLenient without its repairs:
// ",," is not collapsed and a lone "-" is not 0, so both throw VlmError, as
// does "1,2,3". An empty result gives def.
long double StrToFloatLenient(const QString& text, long double def);
// StrToFloatLenient (default 0) rounded to the nearest integer, ties to even:
// "12.7" -> 13, "2,5" -> 2. Throws VlmError outside 32 bits.
qint32 StrToIntRound(const QString& text);
// Same rule as VlmFunctions::DigitsOnly.
QString DigitsOnly(const QString& text);
// Shortest text of x (up to 15 significant digits) with "." as separator.
QString FloatToStrDot(long double x);
// VlmFunctions::RoundVariant with the decimals chosen by mode: 0 takes
// digits, 1 takes 3, 2 takes 2; any other mode takes digits.
QVariant RoundVariant(const QVariant& v, int mode, int digits, bool asText);
QVariant RoundVariant(double v, int mode, int digits, bool asText);
// "True" or "False".
QString BoolToText(bool value);
// For a double-quoted SQL literal: a text without a double quote comes back
// unchanged; otherwise runs of double quotes collapse to one, each becomes a
// backquote, and every backquote (old ones too) is written as two double
// quotes.
QString DoubleQuotes(const QString& text);
// Name and value either side of the first sep, trimmed; without sep the name
// is the text as given and the value empty.
MapTypes::TTxtValues SplitTextPair(const QString& text, QChar sep);
// The part of path after the first occurrence of the trimmed baseDir
// (compared case-insensitively), without one leading "\" or "/"; path
// unchanged when baseDir does not occur or is blank.
QString RelativePath(const QString& path, const QString& baseDir);

} // namespace MapFunctions
