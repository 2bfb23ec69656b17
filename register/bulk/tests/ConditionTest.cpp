// The condition of the condition marking on a value's text and kind:
// operators with one value, with two under "И" and "ИЛИ"; text, numbers and
// dates.
#include "platform/VlmError.h"
#include "register/bulk/SelectCondition.h"

#include <gtest/gtest.h>

namespace {
using namespace SelectCondition;
using enum Op;

// With two values the flag decides how the two tests combine. For "больше или равно" 10 and 20,
// the value 15 passes only the first test: false under "И", true under "ИЛИ". Negated operators
// combine the same way, so "a" is not equal to "a" or "b" under "ИЛИ", as it differs from "b".
// "Между" ignores the flag: 5000 and 6000 are both inside, whichever way it is set.
TEST(ConditionMatch, OperatorsKindsAndTwoValues) {
    EXPECT_EQ(OperatorNames().size(), 14);
    // The size and the last name together tie the list to the enumeration: NotContains has the
    // value 13, the last index of 14 names.
    EXPECT_EQ(OperatorNames().value(int(NotContains)), "не содержит");
    const Kind T = Kind::Text, N = Kind::Numeric, D = Kind::Date;
    // Numbers are accepted with a decimal comma or point, so "6000,01" lies above 6000 and "1,50"
    // equals "1.5" in a numeric column but not in a text one. An empty date is not equal to any
    // typed day, so "не равно" holds for it while "равно" and "меньше" fail.
    struct Case {
        Op op;
        // An empty b means that no second value was given.
        const char *a, *b;
        bool orMode;
        Kind kind;
        // The value as the field would show it, which for dates includes the time when there is
        // one.
        const char* value;
        bool holds;
    } cases[] = {
        // "между" and "вне": both values needed, bounds in "между", out of "вне".
        {Between, "5000", "", false, N, "5500", false},
        {Between, "5000", "6000", false, N, "5000", true},
        {Between, "5000", "6000", true, N, "6000", true},
        {Between, "5000", "6000", false, N, "6000,01", false},
        {Outside, "5000", "6000", false, N, "6000", false},
        {Outside, "5000", "6000", false, N, "6000.01", true},
        {Outside, "5000", "", false, N, "1", false},
        // Ordering operators read text as numbers; no digits read 0.
        {Greater, "10", "", false, T, "12 м", true},
        {Greater, "10", "", false, T, "abc", false},
        {Less, "10", "", false, T, "abc", true},
        {GreaterEq, "10", "20", false, N, "15", false},
        {GreaterEq, "10", "20", true, N, "15", true},
        {LessEq, "10,5", "", false, N, "10.5", true},
        // "равно": text exact for text columns, numbers otherwise.
        {Equal, "Ab", "", false, T, "ab", false},
        {Equal, "ab", "", false, T, "ab", true},
        {Equal, "1,50", "", false, N, "1.5", true},
        {Equal, "1,50", "", false, T, "1.5", false},
        {Equal, "a", "b", false, T, "a", false},
        {Equal, "a", "b", true, T, "b", true},
        {NotEqual, "a", "b", false, T, "c", true},
        {NotEqual, "a", "b", false, T, "a", false},
        {NotEqual, "a", "b", true, T, "a", true},
        // Text operators, case-sensitive, on every kind.
        {Ends, "ab", "", false, T, "abcab", true},
        {Ends, "ab", "", false, T, "abc", false},
        {NotEnds, "ab", "", false, T, "abc", true},
        {Begins, "12", "", false, N, "125", true},
        {Begins, "A", "", false, T, "abc", false},
        {NotBegins, "a", "x", false, T, "abc", false},
        {NotBegins, "a", "x", true, T, "abc", true},
        {Contains, "b", "x", false, T, "abc", false},
        {Contains, "b", "x", true, T, "abc", true},
        {Contains, "%", "", false, T, "5%", true},
        {Contains, "_", "", false, T, "a-b", false},
        {NotContains, "b", "x", false, T, "abc", false},
        {NotContains, "q", "x", false, T, "abc", true},
        // Dates: by day when the typed value has no time.
        {Equal, "15.03.2020", "", false, D, "15.03.2020 10:00:00", true},
        {Equal, "15.03.2020 10:00", "", false, D, "15.03.2020 10:00:00", true},
        {Equal, "15.03.2020 11:00", "", false, D, "15.03.2020 10:00:00", false},
        {Greater, "14.03.2020", "", false, D, "15.03.2020", true},
        {Between, "01.03.2020", "15.03.2020", false, D, "15.03.2020 23:00:00", true},
        {Outside, "01.03.2020", "15.03.2020", false, D, "16.03.2020", true},
        {Equal, "15.03.2020", "", false, D, "", false},
        {NotEqual, "15.03.2020", "", false, D, "", true},
        {Less, "15.03.2020", "", false, D, "", false},
        {Contains, "03", "", false, D, "15.03.2020", true},
    };
    for (const Case& k : cases) {
        const Condition c{k.op, QString::fromUtf8(k.a), QString::fromUtf8(k.b), k.orMode};
        // The fourth argument is left out, so the date cases rest on the text alone. "15.03.2020
        // 23:00:00" still lies within a range ending on 15.03.2020, because a bound typed without
        // a time covers its whole day.
        EXPECT_EQ(MatchAndMark(c, QString::fromUtf8(k.value), k.kind), k.holds)
            << OperatorNames().value(int(k.op)).toStdString() << " " << k.a << " " << k.b << " " << k.value;
    }
}

// The check needs only the condition and the column's kind, so a caller can refuse a bad date
// before it touches any row. The second case has a valid first date and shows that the second
// value is checked as well.
TEST(ConditionMatch, ANonDateStopsBeforeAnyChange) {
    struct Case {
        Op op;
        const char *a, *b;
        // Whether CheckValues must throw for a date column.
        bool refused;
    } cases[] = {
        {Equal, "32.13.2020", "", true},
        {Between, "01.01.2020", "abc", true},
        {Equal, "15.03.2020", "", false},
        {Contains, "abc", "", false}, // text operators take any text
    };
    for (const Case& k : cases) {
        const Condition c{k.op, QString::fromUtf8(k.a), QString::fromUtf8(k.b), false};
        if (k.refused) {
            try {
                CheckValues(c, Kind::Date);
                // Reached only when CheckValues returned without throwing.
                ADD_FAILURE() << k.a;
            } catch (const VlmError& e) {
                // Only the fixed ends are compared here, since the refused value between them
                // differs from case to case.
                EXPECT_TRUE(e.message().startsWith("Значение ")) << e.message().toStdString();
                EXPECT_TRUE(e.message().endsWith(" не является датой !"));
            }
        } else {
            // "abc" passes with "содержит" even on a date column, because that operator compares
            // text and needs no date.
            EXPECT_NO_THROW(CheckValues(c, Kind::Date)) << k.a;
        }
    }
    try {
        CheckValues({Equal, "32.13.2020", "", false}, Kind::Date);
    } catch (const VlmError& e) {
        // The whole message is compared once, to show that the refused text is quoted just as it
        // was typed.
        EXPECT_EQ(e.message(), "Значение 32.13.2020 не является датой !");
    }
    // For a numeric column the same check lets "abc" through; in matching, text without digits
    // reads as 0.
    EXPECT_NO_THROW(CheckValues({Equal, "abc", "", false}, Kind::Numeric));
}
} // namespace
