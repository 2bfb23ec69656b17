#pragma once
#include "map/objects/NoteRegistration.h"

#include <QSize>
#include <QString>

#include <optional>

class Dataset;
class DbConnection;

// The window-free parts of the annotation card: the names its read-only
// style boxes show, the save check, and the export of a picture annotation
// into a picture layer of its own.
namespace NoteCardData {
// Point styles 1 to 7 by name, any other value "круг с заливкой".
QString PointStyleName(int style);
// End symbols 1 to 9 by name, any other value "без указателя".
QString ArrowName(int arrow);
// The first 50 characters of the library primitive's name at that index;
// empty outside the library.
QString FillName(int brushStyle);
QString BlankNoteMessage();
// Whether the annotation row's Note is blank after trimming.
bool NoteBlank(const Dataset& note);
// Writes the current annotation as the one picture record of the layer
// "proba" (".shp", ".shx", ".dbf") in folder, from the empty picture layer
// of the program's "Default" folder. The three files are written aside and
// then put in place, so that a failure leaves the old ones. Throws VlmError
// naming what is missing or cannot be written.
void ExportPicture(const Dataset& note, Dataset& points, const QString& folder);
// The size of a picture by its type: BMP and TIFF by their headers, any
// other through the image readers; nullopt when it cannot be read.
std::optional<QSize> ReadPictureSize(const QString& file);
// Writes a registration into the annotation row being edited or inserted
// and its points, in one transaction: Note set and the row posted, the
// points replaced or appended. Nothing is kept of a failure.
void ApplyRegistration(const NoteRegistration::Result& r, Dataset& note, Dataset& points,
                       DbConnection& connection);
} // namespace NoteCardData
