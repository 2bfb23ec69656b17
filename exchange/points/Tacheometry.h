#pragma once
#include "common/PrecisionRounding.h"
#include "register/DetailCommands.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

class TDM1;

// Survey results of total stations, stored as vertices of the current
// contour: Sokkia (.ics), Trimble (.dat) and TopCon (.txt) records. The
// file is read whole first; then its points go in one transaction.
namespace Tacheometry {

enum class Kind { Sokkia, Trimble, TopCon };
// By the file name's extension, in any case; a folder's name plays no part.
std::optional<Kind> KindOf(const QString& path);

struct Point {
    double Number = 0;
    QString Name;
    double X = 0, Y = 0, Z = 0;
};
struct Contents {
    QVector<Point> Points;
    int Dropped = 0; // Sokkia point lines of fewer than four words
};

// Texts are Windows-1251, lines broken at CR LF, LF or CR; lines of other
// shapes are passed over. Coordinates and heights are rounded to the
// coordinate decimals. A number that cannot be read throws VlmError naming
// the line (from 1).
Contents Parse(Kind kind, const QByteArray& bytes, const Precision::PrecisionSettings& precision);

// The question asked when the register holds parcels.
QString NewParcelQuestion();

// The points after the last vertex of the working module's current contour
// (made when the parcel has none), in one transaction. Needs the right to
// edit geometry.
void Store(TDM1& dm1, const Contents& contents);

// The import of a file already read: the target parcel first (with an
// empty register, or on Yes to the question, a new one on its card through
// show; a cancelled card stores nothing), then the points. False when
// nothing was stored for a cancelled card.
bool Import(TDM1& dm1, const Contents& contents, const Details::ShowCard& show);

} // namespace Tacheometry
