#pragma once
#include <QString>
#include <QStringList>

// The condition of the condition marking: one of fourteen operators with one
// or two typed values, evaluated on a row's value as text.
namespace ConditionLogic {

enum Operator {
    Between,
    Outside,
    Equal,
    NotEqual,
    Greater,
    Less,
    GreaterOrEqual,
    LessOrEqual,
    Begins,
    NotBegins,
    Ends,
    NotEnds,
    Contains,
    NotContains,
};
// "между" ... "не содержит", in the order of the operator list.
QStringList OperatorNames();

// Text: string and memo columns; Date: date, time and date-time; Numeric:
// every other kind.
enum class Kind { Text, Numeric, Date };

struct Condition {
    Operator Op = Equal;
    QString A, B; // B counts as given when not empty
    bool Or = false;
};

// Throws VlmError ("Значение … не является датой !") when a typed value of a
// comparing operator on a date column is no date; call it before any change.
void CheckValues(const Condition& condition, Kind kind);
// Whether the condition holds for the row's value. Numbers read leniently
// (0 when unreadable); text exact and case-sensitive; dates compared as
// dates, by day when the typed value has no time; an empty date satisfies
// only "не равно".
bool MatchAndMark(const Condition& condition, const QString& value, Kind kind);

} // namespace ConditionLogic
