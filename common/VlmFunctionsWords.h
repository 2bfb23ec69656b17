#pragma once
#include <QDate>
#include <QString>

// Dates, hryvnia amounts and person names in Ukrainian words for printed
// documents. Every word of an amount ends with one blank. The words for five
// and nine are written with the backquote (`) in place of the apostrophe, as
// the document templates expect.
namespace VlmFunctions {

// Gender mode of UnitsWord for masculine counts (millions, billions);
// any other value gives the feminine forms (thousands, hryvnias).
inline constexpr int MasculineGender = 5;

// "5 березня 2004 року"; the null date (invalid, or 30.12.1899) gives "".
QString DateToUkrWords(const QDate& date);

// Repairs a date typed with a two-digit year: years 1..1799 keep their last
// two digits, 50..99 becoming 19yy and 0..49 20yy. A year outside
// 1800..2100 gives the null date (an invalid QDate). Throws VlmError when the
// day does not exist in the repaired year.
QDate FixDateYear(const QDate& date);

// The amount in hryvnias in words, optionally with kopecks in digits:
// "Одна тисяча двісті тридцять чотири гривні 56 копійок ".
// The whole hryvnias are the amount truncated; kopecks are rounded half to
// even (99.5 carries into the hryvnias). A negative amount starts with
// "Мінус ". Throws VlmError for an amount that is not finite or not below
// 10^18.
QString AmountInWords(bool withKopecks, long double amount);

// Whole kopeck count 0..99 as two digits and a blank: 5 gives "05 ".
QString KopecksToText(int kopecks);
// "копійка ", "копійки " or "копійок " for a whole kopeck count.
QString KopeckWord(int kopecks);

// Plural form for a units count 0..19 (what is left after the tens).
QString HryvniaWord(int count);
QString ThousandWord(int count);
QString MillionWord(int count);
QString BillionWord(int count);

// Word for a digit 1..9, "" otherwise.
QString HundredsWord(int digit);
// Word for a digit 2..9, "" otherwise.
QString TensWord(int digit);
// Word for 1..19, "" otherwise; 1 and 2 follow the gender mode.
QString UnitsWord(int n, int gender);

// Up to three persons' full names (surname, first name, patronymic each),
// persons joined by " та ". A text without a blank gives "".
QString NamesToDative(const QString& names);        // all words in the dative
QString NamesToGenitiveShort(const QString& names); // genitive surname, initials
QString NamesToShort(const QString& names);         // surname, initials

// "Іваненко Петро Іванович" and "Іваненко П.І." give "П. І. Іваненко".
QString NameToInitials(const QString& name);

// Declension by tables of word endings; a word matching no ending is
// returned unchanged (trimmed).
QString FirstNameToDative(const QString& word);
QString PatronymicToDative(const QString& word);
// The patronymic decides the gender: female for the dative when it ends in
// "а", male for the genitive when it ends in "ч".
QString SurnameToDative(const QString& surname, const QString& patronymic);
QString SurnameToGenitive(const QString& surname, const QString& patronymic);

} // namespace VlmFunctions
