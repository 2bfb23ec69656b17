#pragma once
#include <QString>
#include <QStringList>

class DbConnection;

// The letters of the adjacency vectors of a parcel's boundary points.
namespace VectorLetters {
// The letter a new vector of the parcel gets: the one after the largest
// letter its vectors use, in the order of the letter directory; "А" for
// the first.
QString Next(DbConnection& connection, int idObject);
// The letters in alphabet order (Є after Е, І and Ї after И).
void Sort(QStringList& letters);
} // namespace VectorLetters
