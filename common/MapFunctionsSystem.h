#pragma once
#include <QString>

// Registry values of the map side, always under HKEY_LOCAL_MACHINE.
namespace MapFunctions {
// def when the value is missing or blank, or its key cannot be opened.
QString RegReadString(const QString& key, const QString& name, const QString& def);
// Creates the key when missing; false when it cannot be written.
bool RegWriteString(const QString& key, const QString& name, const QString& value);
} // namespace MapFunctions
