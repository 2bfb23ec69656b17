/*
 * Decides whether one row's text value satisfies a typed condition. The operator and the column
 * kind pick one of four paths: text tests, moments in time, exact text equality, or numbers. Paths
 * that allow an optional second value share one combiner for "И"/"ИЛИ". CheckValues parses typed
 * dates with the same helper as MatchAndMark, so a condition that passed it does not throw halfway
 * through a run over many rows. Nothing is kept between calls.
 */
#include "register/ConditionLogic.h"

#include "common/VlmFunctions.h"
#include "platform/VlmError.h"
#include "platform/dataset/DatasetFormat.h"

#include <QDateTime>
#include <functional>

namespace ConditionLogic {
namespace {

// Text refused with VlmError counts as 0, so one unreadable cell cannot stop a run.
long double number(const QString& text) {
    try {
        return VlmFunctions::StrToFloatLenient(text, 0);
    } catch (const VlmError&) {
        return 0;
    }
}

// Relies on the enum order: the operators up to LessOrEqual compare values, those from Begins on
// test text. A new operator has to go on the right side of that border.
bool comparing(Operator op) {
    return op <= LessOrEqual;
}

// A typed date: the moment, and whether it names a time.
struct Typed {
    QDateTime at;
    bool withTime = false;
};

Typed typedDate(const QString& text) {
    bool ok = false;
    const QDateTime at = DatasetFormat::textToDateTime(text.trimmed(), &ok);
    if (!ok || !at.isValid())
        throw VlmError(QStringLiteral("Значение ") + text + QStringLiteral(" не является датой !"));
    // A colon anywhere in the typed text is what makes the comparison go down to the time.
    return {at, text.contains(QLatin1Char(':'))};
}

// -1, 0 or 1: the row's moment against a typed one.
int compareDate(const QDateTime& v, const Typed& t) {
    if (t.withTime)
        return v < t.at ? -1 : v > t.at ? 1 : 0;
    // By day only: a row at 14:30 on 5 March against a typed 5 March gives 0, so "равно" holds and
    // "больше" does not.
    return v.date() < t.at.date() ? -1 : v.date() > t.at.date() ? 1 : 0;
}

// Combines the test of a and b under "И"/"ИЛИ"; b absent: a alone.
bool both(const Condition& c, const std::function<bool(const QString&)>& test) {
    if (c.B.isEmpty())
        return test(c.A);
    return c.Or ? test(c.A) || test(c.B) : test(c.A) && test(c.B);
}

} // namespace

QStringList OperatorNames() {
    // The position in this list is the Operator value (0 is Between, 13 is NotContains), so both
    // must change together.
    return {QStringLiteral("между"),
            QStringLiteral("вне"),
            QStringLiteral("равно"),
            QStringLiteral("не равно"),
            QStringLiteral("больше"),
            QStringLiteral("меньше"),
            QStringLiteral("больше или равно"),
            QStringLiteral("меньше или равно"),
            QStringLiteral("начинается с"),
            QStringLiteral("не начинается с"),
            QStringLiteral("заканчивается на"),
            QStringLiteral("не заканчивается на"),
            QStringLiteral("содержит"),
            QStringLiteral("не содержит")};
}

void CheckValues(const Condition& c, Kind kind) {
    if (kind != Kind::Date || !comparing(c.Op))
        return;
    typedDate(c.A);
    if (!c.B.isEmpty())
        typedDate(c.B);
}

bool MatchAndMark(const Condition& c, const QString& value, Kind kind) {
    const Operator op = c.Op;
    // A range needs both ends; with one missing no row matches, whatever the kind.
    if ((op == Between || op == Outside) && c.B.isEmpty())
        return false;
    if (!comparing(op)) {
        // Text operators on the column's text, whatever its kind.
        auto test = [&](const QString& a) {
            switch (op) {
            case Begins:
            case NotBegins:
                // The != flips the result for the negative operator: a value that does start with
                // the text gives true != true, which is false.
                return value.startsWith(a) != (op == NotBegins);
            case Ends:
            case NotEnds:
                return value.endsWith(a) != (op == NotEnds);
            default:
                return value.contains(a) != (op == NotContains);
            }
        };
        // The negative forms with two values: "И" neither, "ИЛИ" not both.
        return both(c, test);
    }
    if (kind == Kind::Date) {
        bool ok = false;
        // For a blank value ok stays false, so it takes the same exit as an unreadable one.
        const QDateTime v =
            value.trimmed().isEmpty() ? QDateTime() : DatasetFormat::textToDateTime(value, &ok);
        if (!ok || !v.isValid())
            return op == NotEqual;
        const Typed a = typedDate(c.A);
        if (op == Between || op == Outside) {
            const Typed b = typedDate(c.B);
            const bool inside = compareDate(v, a) >= 0 && compareDate(v, b) <= 0;
            // Both ends belong to the range, and Outside is its exact complement. Ends typed in
            // reverse are not swapped: Between then matches nothing and Outside everything.
            return op == Between ? inside : compareDate(v, a) < 0 || compareDate(v, b) > 0;
        }
        return both(c, [&](const QString& t) {
            const int r = compareDate(v, typedDate(t));
            switch (op) {
            case Equal:
                return r == 0;
            case NotEqual:
                return r != 0;
            case Greater:
                return r > 0;
            case Less:
                return r < 0;
            case GreaterOrEqual:
                return r >= 0;
            default:
                // Only LessOrEqual is left here, as the ranges and the text operators have already
                // returned.
                return r <= 0;
            }
        });
    }
    if ((op == Equal || op == NotEqual) && kind == Kind::Text)
        return both(c, [&](const QString& t) { return (value == t) != (op == NotEqual); });
    // Ordering operators on a text column also land here and compare as numbers, so "10" is
    // greater than "9".
    const long double v = number(value);
    if (op == Between || op == Outside) {
        const long double a = number(c.A), b = number(c.B);
        return op == Between ? a <= v && v <= b : v < a || v > b;
    }
    return both(c, [&](const QString& t) {
        const long double a = number(t);
        switch (op) {
        case Equal:
            return v == a;
        case NotEqual:
            return v != a;
        case Greater:
            return v > a;
        case Less:
            return v < a;
        case GreaterOrEqual:
            return v >= a;
        default:
            return v <= a;
        }
    });
}

} // namespace ConditionLogic
