#pragma once
#include "register/bulk/SelectCondition.h"

#include <QString>

class GreedGauges;
class MainRoutines;

// Assignment and replacement of one column's values over the marked parcels.
namespace ReplaceValues {

struct Request {
    QString table;
    QString column;
    QString mode; // "присвоить" or "заменить", or empty
    QString find;
    QString replacement;
    QString value;
};

enum class Outcome { NoRight, Incomplete, Done, Stopped };

// The marked parcels the register's list shows, in the order of their
// cadastral numbers, get the new value in every row of the chosen table
// (all rows of a parcel read before any is written). Rows that come out the
// same are not written; parcel and holder rows are saved through the
// register's data sets, so that their checks and the edit log apply. One
// transaction: a failure undoes the run and reaches the caller; a stop keeps
// the parcels done. Without the bulk editing right nothing happens; the
// contour and vertex tables without the geometry right are refused before
// any change. The register's list stands on its parcel and holder afterwards.
// changed, when given, gets the number of parcels with at least one row written.
Outcome Run(MainRoutines& main, GreedGauges& gauges, const Request& request, int chunk = 500,
            int* changed = nullptr);

} // namespace ReplaceValues
