#pragma once
#include "exchange/in4/In4Reader.h"

#include <QList>
#include <QString>

// The rules the import applies to a parcel's row, in one place: the check of
// the listed files runs them as the import does, so a file the check passes
// imports, and a file the import refuses is refused by the check with the
// same text.
namespace In4 {

// What a parcel group writes into its row of `Object`, each text already
// cut to its column's width.
struct ParcelRow {
    QString IKN;
    std::optional<QString> CoordParam;
    QString Address, House, GrpHouse, Flat;
    QString Street; // the address's street text, its type still in it
};

// The row of an SR group. Every value cut to its column is reported in
// findings (line and code of the value); a value the register requires that
// the group leaves empty throws VlmError naming the file, the line, the code
// and the field as the register's windows name it.
ParcelRow ParcelRowOf(const PointGroup& group, const QString& path, QList<Finding>& findings);

// The street's name without its type (StripStreetType), cut to the street
// directory's column with a finding on the address's line.
StrippedStreet StreetOfRow(const PointGroup& group, const QString& street, const QList<StreetType>& types,
                           QList<Finding>& findings);

} // namespace In4
