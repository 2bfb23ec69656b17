#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class DbConnection;

// The letters of the adjacency vectors of a parcel's boundary points.
namespace VectorLetters {
// The letter a new vector of the parcel gets: the one after the largest
// letter its vectors use, in the order of the letter directory; "А" for
// the first.
QString Next(DbConnection& connection, int idObject);
// The letters in alphabet order (Є after Е, І and Ї after И).
void Sort(QStringList& letters);
// A vertex's own letter repeats the letter of one of its descriptions. After
// a description of the vertex was stored with the letter written: the letter
// the vertex is to take (a Null value clears it), or none while its own
// letter still names one of its descriptions. A blank written letter gives
// way to another description's letter.
std::optional<QVariant> PointLetterAfterWrite(DbConnection& connection, const QVariant& idPoint,
                                              const QString& written);
} // namespace VectorLetters
