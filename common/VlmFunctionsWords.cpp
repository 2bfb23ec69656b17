/*
 * Builds Ukrainian text from dates, money amounts and personal names. An amount is cut into
 * three-digit groups, each turned into words by table lookups that already end in a blank, so
 * pieces are joined by plain concatenation. Names are split into fixed slots of surname, first
 * name and patronymic, passed through per-slot callbacks, and joined again. Case endings come from
 * ordered suffix rules in which the first match wins, so the order of the rules is part of the
 * logic. The code keeps no state between calls; the static tables are constant.
 */
#include "common/VlmFunctionsWords.h"

#include "platform/VlmError.h"

#include <QStringList>
#include <QStringView>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace VlmFunctions {
namespace {

// --- Amounts -------------------------------------------------------------

long double roundHalfEven(long double x) {
    // Works on the distance to the floor instead of a library rounding call, so the result does
    // not depend on the rounding mode. Only an exact half reaches the parity test: 12.5 gives 12,
    // 37.5 gives 38.
    const long double f = std::floor(x);
    const long double d = x - f;
    if (d > 0.5L)
        return f + 1;
    if (d < 0.5L)
        return f;
    return std::fmod(f, 2.0L) == 0 ? f : f + 1;
}

// Words for one group 0..999 followed by the plural word of its last units
// count; the plural word is written also for an empty group.
QString groupWords(int g, int gender, QString (*plural)(int)) {
    // The noun must agree with the last spoken numeral, so rest ends up either as 0..19 or, after
    // the tens are taken off, as a single digit. For 121 it goes 21 -> 1 and selects the singular;
    // for 111 it stays 11 and selects the many form.
    QString s = HundredsWord(g / 100);
    int rest = g % 100;
    if (rest >= 20) {
        s += TensWord(rest / 10);
        rest %= 10;
    }
    s += UnitsWord(rest, gender);
    s += plural(rest);
    return s;
}

// A whole number in words whose last group takes the given gender and
// plural word. Empty higher groups are skipped.
QString cardinalWords(quint64 n, int gender, QString (*plural)(int)) {
    // Groups are taken from the highest down, and each step leaves only the remainder, which keeps
    // every later quotient below 1000 as groupWords requires. Million and billion pass their own
    // masculine gender, whatever gender the caller asked for the last group.
    constexpr quint64 billion = 1000000000ULL;
    constexpr quint64 million = 1000000ULL;
    QString s;
    // The recursion passes BillionWord as the closing noun, so a count of 1000 billions yields the
    // thousand words followed by "мільярдів ".
    if (n >= billion) {
        // Counts of a thousand billions and more are spelled out in full
        // before the billion word rather than dropped.
        s += cardinalWords(n / billion, MasculineGender, &BillionWord);
        n %= billion;
    }
    if (n >= million) {
        s += groupWords(int(n / million), MasculineGender, &MillionWord);
        n %= million;
    }
    if (n >= 1000) {
        s += groupWords(int(n / 1000), 0, &ThousandWord);
        n %= 1000;
    }
    // Written even when the remainder is 0, because this call also supplies the counted noun:
    // 1000000 hryvnias still need "гривень " after "мільйон ".
    s += groupWords(int(n), gender, plural);
    return s;
}

// Expects a count already reduced to 0..19. It does not look at the last digit itself, so 21
// passed directly would get the many form instead of the singular.
QString pluralOf(int count, const char16_t* one, const char16_t* few, const char16_t* many) {
    if (count == 1)
        return QString::fromUtf16(one);
    if (count >= 2 && count <= 4)
        return QString::fromUtf16(few);
    return QString::fromUtf16(many);
}

// --- Names ---------------------------------------------------------------

struct EndingRule {
    // Alternative endings sharing one replacement, matched case-sensitively. The list does not own
    // its elements; the rule tables are written inside the applyRules call and live as long as
    // that call.
    std::initializer_list<const char16_t*> endings;
    // Number of characters cut from the end, which may be fewer than the matched ending has: "ія"
    // with drop 1 keeps the "і".
    int drop;
    // Text appended after the cut. With drop 0 and an empty text the rule leaves the word as it
    // is, yet still stops the search, shielding it from later rules.
    const char16_t* add;
};

// The first rule whose ending closes the trimmed word applies.
QString applyRules(const QString& word, std::initializer_list<EndingRule> rules) {
    // Longer endings must stand before the shorter ones they contain. With "га" ahead of "а",
    // "Ольга" loses two letters and becomes "Ользі"; the other way round the "а" rule would take
    // it. A word that matches nothing comes back trimmed but otherwise unchanged, which is also
    // what happens to upper-case words and initials, as the endings are lower-case.
    QString w = word.trimmed();
    for (const EndingRule& r : rules) {
        for (const char16_t* e : r.endings) {
            if (w.endsWith(QStringView(e), Qt::CaseSensitive)) {
                w.chop(r.drop);
                w += QStringView(r.add);
                return w;
            }
        }
    }
    return w;
}

// An empty word gives a null QChar, which equals no letter, so callers that test for a gender
// ending fall through to their default branch.
QChar lastLetter(const QString& word) {
    const QString w = word.trimmed();
    return w.isEmpty() ? QChar() : w.back();
}

// Replaces (or, with an empty replacement, deletes) at most `limit`
// occurrences of one character.
void replaceLimited(QString& s, QChar c, const QString& by, int limit) {
    // The search resumes behind the inserted text, so a replacement that contained the searched
    // character would not be replaced again.
    int from = 0;
    for (int n = 0; n < limit; ++n) {
        const qsizetype p = s.indexOf(c, from);
        if (p < 0)
            return;
        s.replace(p, 1, by);
        from = p + by.size();
    }
}

void removeFirst(QString& s, QChar c) {
    const qsizetype p = s.indexOf(c);
    if (p >= 0)
        s.remove(p, 1);
}

// Up to nine words: surname, first name, patronymic of up to three persons.
// Empty when the trimmed text holds no blank.
std::vector<QString> splitNames(const QString& text) {
    // The blank is looked for before punctuation is turned into blanks, so "A,B" without a blank
    // counts as no name list and gives an empty result.
    QString s = text.trimmed();
    if (!s.contains(QLatin1Char(' ')))
        return {};
    const QString blank(QLatin1Char(' '));
    // Turning dots into blanks separates initials written together: "Surname A.B." becomes the
    // three words "Surname", "A" and "B".
    replaceLimited(s, QLatin1Char(','), blank, 100);
    replaceLimited(s, QLatin1Char('.'), blank, 100);
    // Cuts each bracketed remark from "(" to the next ")". An opening bracket without a closing
    // one ends the loop and is left for the per-word truncation below.
    for (int n = 0; n < 100; ++n) {
        const qsizetype open = s.indexOf(QLatin1Char('('));
        if (open < 0)
            break;
        const qsizetype close = s.indexOf(QLatin1Char(')'), open);
        if (close < 0)
            break;
        s.remove(open, close - open + 1);
    }
    replaceLimited(s, QLatin1Char('/'), blank, 100);
    replaceLimited(s, QLatin1Char('\\'), blank, 100);

    // Always nine slots, so callers may index any of them without a size check. Slots are filled
    // purely by position: if the first person has no patronymic, the next person's surname lands
    // in that slot. Words after the ninth are ignored.
    std::vector<QString> words(9);
    const QStringList parts = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < 9 && i < parts.size(); ++i) {
        QString w = parts[i].trimmed();
        // The replacements above stop after 100 occurrences, so a separator can still be inside a
        // word in a very long text.
        removeFirst(w, QLatin1Char('.'));
        removeFirst(w, QLatin1Char(','));
        removeFirst(w, QLatin1Char('/'));
        removeFirst(w, QLatin1Char('\\'));
        // Handles an unclosed bracket: the word is cut at it, and a word that starts with it
        // becomes an empty slot, which composeNames skips.
        const qsizetype open = w.indexOf(QLatin1Char('('));
        if (open >= 0)
            w.truncate(open);
        words[i] = w;
    }
    return words;
}

// Needs a non-empty word, since an empty one would give a lone dot; composeNames checks for that
// before calling.
QString initialOf(const QString& word) {
    return word.left(1) + QLatin1Char('.');
}

using SurnameFn = QString (*)(const QString&, const QString&);
using WordFn = QString (*)(const QString&);

// The shared frame of the three Names functions, which differ only in the callbacks. The surname
// callback also receives the patronymic, because the patronymic's last letter decides which set of
// endings applies.
QString composeNames(const QString& text, SurnameFn surname, WordFn first, WordFn patronymic) {
    const std::vector<QString> w = splitNames(text);
    if (w.empty())
        return QString();
    QString out;
    // Each person takes three consecutive slots. The joining " та " depends on a surname being
    // present, so unused trailing slots add nothing to the text.
    for (int p = 0; p < 3; ++p) {
        const QString& s = w[3 * p];
        const QString& f = w[3 * p + 1];
        const QString& pt = w[3 * p + 2];
        if (!s.isEmpty()) {
            if (p > 0)
                out += QStringLiteral(" та ");
            out += surname(s, pt);
        }
        if (!f.isEmpty())
            out += QLatin1Char(' ') + first(f);
        if (!pt.isEmpty())
            out += QLatin1Char(' ') + patronymic(pt);
    }
    return out;
}

// Takes the unused second argument only to fit SurnameFn.
QString unchangedSurname(const QString& surname, const QString&) {
    return surname;
}

} // namespace

// --- Dates -----------------------------------------------------------------

QString DateToUkrWords(const QDate& date) {
    // 1899-12-30 is day zero of OLE automation dates, so it is treated as "no date" and gives an
    // empty text, as an invalid date does.
    if (!date.isValid() || date == QDate(1899, 12, 30))
        return QString();
    static const char16_t* const months[12] = {u"січня",   u"лютого", u"березня",   u"квітня",
                                               u"травня",  u"червня", u"липня",     u"серпня",
                                               u"вересня", u"жовтня", u"листопада", u"грудня"};
    // The day is written without a leading zero: 5 March 2020 gives "5 березня 2020 року".
    return QStringLiteral("%1 %2 %3 року")
        .arg(date.day())
        .arg(QString::fromUtf16(months[date.month() - 1]))
        .arg(date.year());
}

// Repairs years entered with two digits and rejects implausible ones. An invalid date is returned
// as it came; a year outside 1800..2100 that is not repaired gives a null date, so callers must
// check the result.
QDate FixDateYear(const QDate& date) {
    if (!date.isValid())
        return date;
    int year = date.year();
    QDate result = date;
    // Only the last two digits of such a year count, with the pivot at 50: 24 -> 2024, 50 -> 1950,
    // and 1024 -> 2024 as well.
    if (year >= 1 && year <= 1799) {
        const int yy = year % 100;
        year = yy >= 50 ? 1900 + yy : 2000 + yy;
        result = QDate(year, date.month(), date.day());
        if (!result.isValid())
            throw VlmError(QStringLiteral("Неверная дата: %1.%2.%3")
                               .arg(date.day(), 2, 10, QLatin1Char('0'))
                               .arg(date.month(), 2, 10, QLatin1Char('0'))
                               .arg(year));
    }
    if (year < 1800 || year > 2100)
        return QDate();
    return result;
}

// --- Amounts -----------------------------------------------------------------

QString AmountInWords(bool withKopecks, long double amount) {
    // The bound also protects the conversion to quint64 below, whose range ends a little above
    // 1.8e19. NaN and infinities must be refused here because they have no integer value.
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e18L)
        throw VlmError(
            QStringLiteral("Сумма не может быть записана прописью: %1").arg(double(amount), 0, 'f', 2));
    // Sign and magnitude are separated first, so truncation and rounding work on a non-negative
    // number and -2.5 reads like 2.5 with the sign word in front.
    const bool negative = amount < 0;
    const long double a = std::fabs(amount);
    quint64 whole = quint64(a);
    int kopecks = 0;
    // Without kopecks the fraction is cut off, not rounded: 5.99 gives five hryvnias. With them
    // the fraction is rounded to hundredths, ties to even: 2.125 gives 12 kopecks and 2.375 gives
    // 38.
    if (withKopecks) {
        kopecks = int(roundHalfEven((a - (long double)whole) * 100));
        if (kopecks >= 100) { // 0.995 and above round up to a whole hryvnia
            ++whole;
            kopecks -= 100;
        }
    }

    QString text;
    // An amount that shows as zero is written without the sign.
    if (negative && (whole > 0 || kopecks > 0))
        text += QStringLiteral("мінус ");
    // cardinalWords has no word for zero and would return only the noun, so "нуль " is put in
    // front, giving "Нуль гривень ".
    if (whole == 0)
        text += QStringLiteral("нуль ");
    text += cardinalWords(whole, 0, &HryvniaWord);
    // Kopecks are written in digits, unlike the hryvnias: 5 gives "05 копійок ". The blank after
    // the last word stays in the result.
    if (withKopecks)
        text += KopecksToText(kopecks) + KopeckWord(kopecks);
    // Capitalised last, since the first word may be the sign, the zero word or a numeral.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Pads to two digits and adds the blank that KopeckWord's text follows: 7 -> "07 ".
QString KopecksToText(int kopecks) {
    QString s = QString::number(kopecks);
    if (s.size() == 1)
        s.prepend(QLatin1Char('0'));
    return s + QLatin1Char(' ');
}

// Reduces the count itself, unlike the other noun functions, as it receives the whole 0..99.
// 11..19 must stay unreduced: 11 takes "копійок ", while 21 becomes 1 and takes "копійка ".
QString KopeckWord(int kopecks) {
    if (kopecks >= 20)
        kopecks %= 10;
    return pluralOf(kopecks, u"копійка ", u"копійки ", u"копійок ");
}

// Like the thousand, million and billion words below, it relies on groupWords having reduced the
// count to 0..19.
QString HryvniaWord(int count) {
    return pluralOf(count, u"гривня ", u"гривні ", u"гривень ");
}

QString ThousandWord(int count) {
    return pluralOf(count, u"тисяча ", u"тисячі ", u"тисяч ");
}

QString MillionWord(int count) {
    return pluralOf(count, u"мільйон ", u"мільйони ", u"мільйонів ");
}

QString BillionWord(int count) {
    return pluralOf(count, u"мільярд ", u"мільярди ", u"мільярдів ");
}

// A digit of 0 gives an empty text, so a group below one hundred adds nothing here.
QString HundredsWord(int digit) {
    static const char16_t* const words[10] = {u"",           u"сто ",      u"двісті ",  u"триста ",
                                              u"чотириста ", u"п`ятсот ",  u"шістсот ", u"сімсот ",
                                              u"вісімсот ",  u"дев`ятсот "};
    return digit >= 1 && digit <= 9 ? QString::fromUtf16(words[digit]) : QString();
}

// Digit 1 has no entry because 10..19 are single words supplied by UnitsWord.
QString TensWord(int digit) {
    static const char16_t* const words[10] = {
        u"",           u"",           u"двадцять ", u"тридцять ",   u"сорок ",
        u"п`ятдесят ", u"шістдесят ", u"сімдесят ", u"вісімдесят ", u"дев`яносто "};
    return digit >= 2 && digit <= 9 ? QString::fromUtf16(words[digit]) : QString();
}

// Entries 1 and 2 of the table are blank because those numerals depend on gender and are chosen
// separately. Zero gives an empty text, leaving only the tens or hundreds of the group: 20 is just
// "двадцять ".
QString UnitsWord(int n, int gender) {
    static const char16_t* const words[20] = {u"",
                                              u"",
                                              u"",
                                              u"три ",
                                              u"чотири ",
                                              u"п`ять ",
                                              u"шість ",
                                              u"сім ",
                                              u"вісім ",
                                              u"дев`ять ",
                                              u"десять ",
                                              u"одинадцять ",
                                              u"дванадцять ",
                                              u"тринадцять ",
                                              u"чотирнадцять ",
                                              u"п`ятнадцять ",
                                              u"шістнадцять ",
                                              u"сімнадцять ",
                                              u"вісімнадцять ",
                                              u"дев`ятнадцять "};
    const bool masculine = gender == MasculineGender;
    if (n == 1)
        return masculine ? QStringLiteral("один ") : QStringLiteral("одна ");
    if (n == 2)
        return masculine ? QStringLiteral("два ") : QStringLiteral("дві ");
    return n >= 3 && n <= 19 ? QString::fromUtf16(words[n]) : QString();
}

// --- Names -------------------------------------------------------------------

QString NamesToDative(const QString& names) {
    return composeNames(names, &SurnameToDative, &FirstNameToDative, &PatronymicToDative);
}

// First name and patronymic are reduced to initials, but the surname callback still gets the full
// patronymic word, which it needs to choose its endings.
QString NamesToGenitiveShort(const QString& names) {
    return composeNames(names, &SurnameToGenitive, &initialOf, &initialOf);
}

QString NamesToShort(const QString& names) {
    return composeNames(names, &unchangedSurname, &initialOf, &initialOf);
}

// Turns "Surname First Patronymic" into "F. P. Surname", for one person only. A text with a dot as
// its second character is taken to start with initials already and is returned trimmed, as is a
// single word.
QString NameToInitials(const QString& name) {
    const QString text = name.trimmed();
    const QLatin1Char blank(' ');
    const QLatin1Char dot('.');
    if (text.indexOf(dot) == 1 || !text.contains(blank))
        return text;
    const qsizetype firstBlank = text.indexOf(blank);
    const QString surname = text.left(firstBlank);
    QString rest = text.mid(firstBlank + 1).trimmed();
    QStringList initials;
    // A blank is tried before a dot, so that full names split between the words; the dot serves
    // initials written together: "A.B." splits into "A" and "B.", giving "A. B. ". With neither,
    // the whole rest counts as one name and yields one initial.
    qsizetype cut = rest.indexOf(blank);
    if (cut < 0)
        cut = rest.indexOf(dot);
    if (cut >= 0) {
        initials << rest.left(1);
        rest = rest.mid(cut + 1).trimmed();
    }
    if (!rest.isEmpty())
        initials << rest.left(1);
    QString out;
    for (const QString& i : initials)
        out += i + dot + blank;
    return out + surname;
}

// The one-letter endings near the end are fallbacks for what the longer ones leave: "Федір" must
// meet "ір" and become "Федору" before the plain "р" rule sees it, and "Марія" must meet "ія" to
// become "Марії" rather than fall to "я".
QString FirstNameToDative(const QString& word) {
    return applyRules(word, {
                                {{u"ь", u"ій"}, 1, u"ю"},
                                {{u"ж"}, 0, u"у"},
                                {{u"ія", u"оя"}, 1, u"ї"},
                                {{u"ея", u"єя"}, 1, u"ї"},
                                {{u"ов"}, 0, u"і"},
                                {{u"ір"}, 2, u"ору"},
                                {{u"ів"}, 2, u"ову"},
                                {{u"о"}, 1, u"у"},
                                {{u"я"}, 1, u"і"},
                                {{u"га"}, 2, u"зі"},
                                {{u"ка"}, 2, u"ці"},
                                {{u"а", u"к"}, 1, u"і"},
                                {{u"м", u"с"}, 0, u"у"},
                                {{u"н", u"р"}, 0, u"у"},
                                {{u"в", u"т"}, 0, u"у"},
                                {{u"д", u"г"}, 0, u"у"},
                                {{u"л", u"п"}, 0, u"у"},
                            });
}

// Covers the two usual patronymic forms: "Іванович" -> "Івановичу", "Іванівна" -> "Іванівні". An
// initial stays as it is.
QString PatronymicToDative(const QString& word) {
    return applyRules(word, {
                                {{u"а", u"к"}, 1, u"і"},
                                {{u"ч"}, 0, u"у"},
                            });
}

// A patronymic ending in "а" selects the feminine endings; everything else, including an empty
// patronymic or an initial, takes the masculine ones.
QString SurnameToDative(const QString& surname, const QString& patronymic) {
    if (lastLetter(patronymic) == QChar(u'а')) {
        // Here surnames in "о", and those in consonants that no rule lists, stay undeclined. "ька"
        // has to precede "ка" so that adjectival surnames get "ській", while a noun-like "Скрипка"
        // falls through to "Скрипці".
        return applyRules(surname, {
                                       {{u"я"}, 1, u"і"},
                                       {{u"о"}, 0, u""},
                                       {{u"ов", u"єв"}, 0, u"у"},
                                       {{u"ев", u"ін"}, 0, u"у"},
                                       {{u"ин"}, 0, u"у"},
                                       {{u"ча", u"ва"}, 1, u"ій"},
                                       {{u"ика", u"ька", u"рна"}, 1, u"ій"},
                                       {{u"ка"}, 2, u"ці"},
                                       {{u"га"}, 2, u"зі"},
                                       {{u"іна"}, 1, u"ій"},
                                       {{u"ина"}, 1, u"ій"},
                                       {{u"ий"}, 2, u"ому"},
                                       {{u"ла"}, 1, u"ій"},
                                       {{u"а"}, 1, u"і"},
                                   });
    }
    // In this set "о" does change, so "Шевченко" becomes "Шевченку"; adjectival "ий" loses both
    // letters and gets "ому".
    return applyRules(surname, {
                                   {{u"я"}, 1, u"і"},
                                   {{u"о"}, 1, u"у"},
                                   {{u"б", u"н"}, 0, u"у"},
                                   {{u"к", u"т"}, 0, u"у"},
                                   {{u"ов", u"єв"}, 0, u"у"},
                                   {{u"ев", u"ін"}, 0, u"у"},
                                   {{u"ин", u"ч"}, 0, u"у"},
                                   {{u"з", u"х"}, 0, u"у"},
                                   {{u"р", u"ш"}, 0, u"у"},
                                   {{u"ча", u"ва"}, 1, u"ій"},
                                   {{u"ька", u"рна"}, 1, u"ій"},
                                   {{u"ка"}, 2, u"ці"},
                                   {{u"га"}, 2, u"зі"},
                                   {{u"іна"}, 1, u"ій"},
                                   {{u"ина"}, 1, u"ій"},
                                   {{u"ий"}, 2, u"ому"},
                                   {{u"а"}, 1, u"і"},
                               });
}

// The test is the reverse of the one in SurnameToDative: only a patronymic ending in "ч" selects
// the first set, so an empty patronymic or an initial goes to the second one. Changing either test
// alters how names without a full patronymic are declined.
QString SurnameToGenitive(const QString& surname, const QString& patronymic) {
    if (lastLetter(patronymic) == QChar(u'ч')) {
        // "Мельник" becomes "Мельника" by the "ик" rule, and "Бугай" swaps its last letter for
        // "я". Surnames in "о" are deliberately matched by a rule that changes nothing.
        return applyRules(surname, {
                                       {{u"ян", u"ан"}, 0, u"а"},
                                       {{u"я"}, 1, u"і"},
                                       {{u"ик"}, 0, u"а"},
                                       {{u"ай"}, 1, u"я"},
                                       {{u"о"}, 0, u""},
                                       {{u"ов", u"єв"}, 0, u"а"},
                                       {{u"ев", u"ін"}, 0, u"а"},
                                       {{u"ин"}, 0, u"а"},
                                       {{u"ча", u"ва"}, 1, u"і"},
                                       {{u"ька", u"рна"}, 1, u"і"},
                                       {{u"іна"}, 1, u"и"},
                                       {{u"ина"}, 1, u"и"},
                                       {{u"ий"}, 2, u"ого"},
                                       {{u"а"}, 1, u"и"},
                                   });
    }
    // "ця" stands before "я" because the two take different endings. Adjectival forms lose only
    // the final "а": "Ковальська" -> "Ковальської".
    return applyRules(surname, {
                                   {{u"ця"}, 1, u"і"},
                                   {{u"я"}, 1, u"ій"},
                                   {{u"о"}, 0, u""},
                                   {{u"ов", u"єв"}, 0, u"а"},
                                   {{u"ока"}, 2, u"ці"},
                                   {{u"ев", u"ін"}, 0, u"а"},
                                   {{u"ин"}, 0, u""},
                                   {{u"ча"}, 1, u"і"},
                                   {{u"ва"}, 1, u"ої"},
                                   {{u"ька", u"рна"}, 1, u"ої"},
                                   {{u"іна"}, 1, u"ої"},
                                   {{u"ина"}, 1, u"и"},
                                   {{u"ий"}, 0, u""},
                               });
}

} // namespace VlmFunctions
