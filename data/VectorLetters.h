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
// The characters a vertex's own letter keeps.
inline constexpr qsizetype kLetterWidth = 5;
// Whether a vertex's own letter names its descriptions: it is one of their
// letters, or several of them joined as the boundary recalculation joins
// them ("БД" for descriptions Б and Д), cut at the column's width.
bool NamesDescriptions(const QString& own, const QStringList& letters);
// A vertex's own letter repeats the letter of one of its descriptions, or
// the joined letters of several. After a description of the vertex was
// stored with the letter written: the letter the vertex is to take (a Null
// value clears it), or none while its own letter still names its
// descriptions. A blank written letter gives way to another description's
// letter. A description re-lettered from `previous` on a vertex whose own
// letter joined several of its descriptions' letters joins them again, in
// the recalculation's order.
std::optional<QVariant> PointLetterAfterWrite(DbConnection& connection, const QVariant& idPoint,
                                              const QString& written, const QString& previous = {});
} // namespace VectorLetters
