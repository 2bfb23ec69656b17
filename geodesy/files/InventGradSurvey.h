#pragma once
#include "geodesy/files/GeoFileRows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text reports of the Invent-Grad survey program (DOS code page 866,
// tables drawn with pseudo-graphics) as rows of the current project: fixed
// points (".r02"), traverse descriptions (".r03"), the traverse network
// adjustment (".r07"), fixed heights (".u02"), levelling-line descriptions
// (".u03") and the levelling network adjustment (".u05"). Values are read
// leniently: a malformed number reads as 0 and never stops the file.
namespace InventGradSurvey {

enum class Kind { None, R02, R03, R07, U02, U03, U05 };

// The kind by the last three characters of the trimmed file name, without
// regard to case; None for any other.
Kind KindOfFile(const QString& fileName);

// A table row cut at "¦": every piece before a "¦" is a trimmed cell, the
// text after the last one is none; ".5" becomes "0.5", "-.5" "-0.5".
QStringList Cells(const QString& line);

GeoFileRows::Parsed Parse(const QByteArray& bytes, Kind kind);

} // namespace InventGradSurvey
