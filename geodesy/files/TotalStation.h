#pragma once
#include "geodesy/files/GeoFileRows.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Field files of total stations as rows of the current project: the
// Trimble 3305 record file (".dat"), the Topcon GTS-6 text file (".txt"
// whose first line names "GTS-6") and the 3Та5р file of 84-byte records
// (any other ".txt"). Numbers and angles are read leniently and never stop
// a file.
namespace TotalStation {

enum class Format { None, Trimble, Topcon, Ta5r };

// The format by the last three characters of the trimmed file name (and,
// for ".txt", the file's first line); None for any other extension.
Format FormatOfFile(const QString& fileName, const QByteArray& bytes);

// Degrees of an angle text by the unit code of the instrument: 0 and 2 the
// digits in ten-thousandths of a degree, 1 degrees, minutes and seconds in
// fixed places, 3 the form ddd.mmss; nothing for another code.
std::optional<double> AngleByUnit(int unit, const QString& text);

// What the file continues from in the project: the last picket group's
// number, whether the project has traverse stations, and the name of the
// last one.
struct Start {
    int LastPicketGroup = 0;
    bool HasStations = false;
    QString LastStation;
};

// The size of one 3Та5р record.
constexpr int kTa5rRecord = 84;

GeoFileRows::Parsed Parse(const QByteArray& bytes, Format format, const QString& fileName,
                          const Start& start = {});

} // namespace TotalStation
