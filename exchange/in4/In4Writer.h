#pragma once
#include "exchange/in4/In4Record.h"
#include "exchange/in4/In4Text.h"

#include <QDate>

// The exchange file of one parcel: the header line, the parcel block BL and
// the subject block SR composed from a ParcelRecord, then written at once.
namespace In4 {

// The export window's options and the settings the text depends on.
struct WriterOptions {
    bool AutoLandUse = true;     // CheckBox2
    QString LandKindCode = "05"; // Edit85
    bool Arrows = true;          // CheckBox7
    int Boundaries = 0;          // RadioGroup24
    QString ArbitraryNeighbour;  // Edit103
    bool Dos = false;            // CBIn4ToDos
    Geometry::PrecisionSettings Precision;
    int AreaDecimals = 2; // decimals of the parcel area's display
    QDate Today = QDate::currentDate();
};

// A holder counts as current unless its right ends or passes (`ID_Type` not
// 0) and its end date lies before today.
bool IsCurrentHolder(const Holder& holder, const QDate& today);

// The address item AD: the territory text, the street, the house, the
// building (when not blank) and the flat; a parcel whose street and numbers
// are blank gives its typed address in the territory's place instead.
QString AddressItem(const ParcelRecord& parcel);

// The direction arrow of a neighbour's letter at a boundary vertex: the
// point 5 m from the vertex towards (DCut + 180 + CutIn) + (Gradus + 180)
// degrees from north, as a point line whose NP is the letter.
QString ArrowPointLine(const Point& vertex, const VectorMark& mark, int n, bool comma,
                       const Geometry::PrecisionSettings& precision);

// The lines of the file, without line ends. The point register is emptied
// first and numbers the points of this file.
QStringList ComposeIn4(const ParcelRecord& parcel, const WriterOptions& options, In4PointRegister& points);

// The lines' bytes (Windows-1251 or, with options.Dos, code page 866, CR LF
// after every line) replace the file at path at once: a failed write leaves
// the previous file or none. Throws VlmError naming the file.
void WriteIn4Lines(const QString& path, const QStringList& lines, bool dos);

} // namespace In4
