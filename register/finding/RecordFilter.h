#pragma once
#include <QString>

class Dataset;

// The record filter of the parcel list: an address, the marked parcels, a
// map sheet, or several of them joined by " AND ". The filter lives on the
// parcel query until it is applied again.
namespace RecordFilter {

struct Choice {
    bool Address = false;
    QString AddressText; // matched whole, as typed
    bool Marked = false;
    bool Sheet = false;
    QString SheetText; // a prefix of Num_Planshet, as typed
};

// The filter expression; empty when nothing applies.
QString Text(const Choice& choice);
// Switches the query's filter on with the text, or off when no box is
// ticked or the text is empty.
void Apply(Dataset& query, const Choice& choice);

} // namespace RecordFilter
