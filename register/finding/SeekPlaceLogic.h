#pragma once
#include <QList>
#include <QString>

// Settlements and cities of district rank by the beginning of their name,
// with their ten-digit territorial codes. The typed text is bound.
namespace SeekPlace {

struct Row {
    QString Code, Oblast, District, Settlement;
};
// Cities of district rank first (district rows whose name has no "/" and no
// "район"), then settlements of the kinds "м", "с", "т", "щ"; each in key order.
QList<Row> Find(const QString& text);

} // namespace SeekPlace
