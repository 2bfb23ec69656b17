#pragma once
// The statements of the calculation window: fixed templates in the work
// folder's "Reports" run with the merge base, the scheme handed over as
// "Geodetic.svg" at its own size for the scheme and for a chosen template.
#include <QString>

class TraverseSchemeData;

namespace GeodeticReports {
// The fixed template of a handler ("N44", "N45", "N47", "N46", "N54"); empty
// for another.
QString TemplateName(const QString& handler);
// The template of the handler, the working folder's "Reports" first, then
// the shipped one.
QString TemplatePath(const QString& handler);
// Writes the last composed scheme whole as "Geodetic.svg" into the work
// folder; throws VlmError when it cannot be written (nothing runs then).
void WriteSchemePicture(const TraverseSchemeData& scheme);
// Runs a fixed template; the scheme's picture and size only for "N44".
void RunFixed(const QString& handler, const TraverseSchemeData& scheme);
// "открыть": a chosen template that exists, with the scheme handed over.
void RunChosen(const QString& file, const TraverseSchemeData& scheme);
} // namespace GeodeticReports
