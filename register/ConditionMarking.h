#pragma once
#include "register/ConditionLogic.h"

#include <QStringList>

class GreedGauges;
class TMainData;

// The condition marking over the parcels the register shows: the eleven
// tables, their columns, and the run that marks every parcel with a row
// whose column satisfies the condition.
namespace ConditionMarking {

// "Object" ... "Mortgage", in the list's order.
QStringList Tables();
// The table's columns from the catalogue, in stored order.
QStringList Columns(const QString& table);

// The run, in one transaction: the optional clearing of every mark, then,
// when the condition is complete, the parcels the register shows walked in
// chunks of keys (one read and at most one write per chunk), the gauge per
// chunk, a stop between chunks keeping what was marked. The register comes
// back to its parcel and holder. False when the condition is incomplete
// (after the clearing, which stays); throws VlmError for a refused value.
bool Run(TMainData& main, GreedGauges& gauges, const QString& table, const QString& column,
         const ConditionLogic::Condition& condition, bool clearMarks, int chunk = 500);

} // namespace ConditionMarking
