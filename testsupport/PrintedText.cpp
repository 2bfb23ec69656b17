/*
 * Searches the text of a printed document with a fixed table of regular expressions, each for one
 * kind of unfilled or badly printed place. printedFaults runs that table over the text, and
 * PrintsClean turns its list into a test result with the faults as the message. printedAreas
 * stands apart: it builds its own pattern around the unit and returns the numbers it captures.
 */
#include "testsupport/PrintedText.h"

#include <QRegularExpression>

namespace {
// Without this option \b knows only ASCII letters and would find no word edge between "від" and a
// blank.
const QRegularExpression::PatternOptions kOptions = QRegularExpression::UseUnicodePropertiesOption;

struct Rule {
    const char* name;
    QRegularExpression pattern;
};

const QList<Rule>& rules() {
    static const QList<Rule> r = [] {
        auto rule = [](const char* name, const char* pattern) {
            return Rule{name, QRegularExpression(QString::fromUtf8(pattern), kOptions)};
        };
        // ^ and $ are the ends of the whole text, not of a line, while \s also runs over line
        // breaks. In the area rule the gap before the number cannot skip a digit, so "Площа: 0,56
        // га" passes and "Площа: 5600 кв.м" is caught.
        return QList<Rule>{
            rule("number sign without a number", "№\\s*(?:від\\b|[,.;:)]|$)"),
            rule("\"від\" without a date", "(?:^|\\s)від\\s*(?:[,.;:)]|$)"),
            rule("\"з\" or \"по\" without a date", "(?:^|\\s)(?:з|по|до)\\s*[,.;)]"),
            rule("blank before a bracket or comma", "\\s[,)]"),
            rule("blank before a full stop", "\\s\\.(?:\\s|$)"),
            rule("bracket with nothing in it", "\\(\\s*[,.;)]"),
            rule("label followed by a stop", ":\\s*[,.;]"),
            rule("equals sign without a value", "=\\s*(?:[,.;]|$)"),
            rule("ratio without its denominator", "\\s1\\s*/\\s*(?:[,.;)]|$)"),
            rule("amount without its number", "(?:^|[^\\d\\s])\\s*грн\\s*\\("),
            rule("measure without its number",
                 "\\b(?:площею|площа|Площа|становить|розмірі|периметр|Периметр|довжина|вартість)\\s*:?\\s*"
                 "(?:грн|кв\\.м|га|м|км|мм)(?:[\\s,.;)]|$)"),
            rule("number past its precision", "\\d,\\d{6,}"),
            rule("area without its decimals",
                 "\\b(?:площею|площа|Площа)\\b[^\\d]{0,30}?\\d[\\d\\s]*\\s(?:кв\\.м|га)\\b"),
            rule("unfilled expression", "\\[[^\\]]*\\]|#ERR"),
            rule("series without a number", "Серія\\s+00\\b"),
        };
    }();
    return r;
}
} // namespace

QStringList printedFaults(const QString& text) {
    QStringList faults;
    // Faults come grouped by rule, not by place, and one place can break several rules: "№ від ."
    // is caught by the first two.
    for (const Rule& r : rules())
        for (auto it = r.pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Up to 40 characters before the match and 20 after it are shown: a match at 10 to 14
            // gives from 0 and length 34. mid cuts a length that runs past the end.
            const qsizetype from = std::max<qsizetype>(0, m.capturedStart() - 40);
            faults << QStringLiteral("%1: \"%2\"")
                          .arg(QString::fromLatin1(r.name), text.mid(from, m.capturedEnd() + 20 - from));
        }
    return faults;
}

::testing::AssertionResult PrintsClean(const QString& text) {
    const QStringList faults = printedFaults(text);
    if (faults.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.join(QLatin1Char('\n')).toStdString();
}

QStringList printedAreas(const QString& text, const QString& unit) {
    // The unit is escaped so that the dot in "кв.м" matches only a dot, and the lookahead keeps
    // "га" from matching the start of a longer word.
    const QRegularExpression area(
        QStringLiteral("\\b(?:площею|площа|Площа)\\b[^\\d]{0,30}?(\\d[\\d ]*(?:,\\d+)?)\\s") +
            QRegularExpression::escape(unit) + QStringLiteral("(?=[\\s,.;)]|$)"),
        kOptions);
    QStringList out;
    for (auto it = area.globalMatch(text); it.hasNext();)
        out << it.next().captured(1);
    return out;
}
