#pragma once
#include "platform/Registry.h"

#include <QString>

// Registry values and texts describing the workstation.
namespace VlmFunctions {
// The key opened read-only; Default only when the key cannot be opened, an
// empty text when the key exists without the value.
QString RegReadString(RegRoot root, const QString& key, const QString& name, const QString& def);
// Creates the key when missing; false when it cannot be written.
bool RegWriteString(RegRoot root, const QString& key, const QString& name, const QString& value);

// The system's version text followed by a blank and the screen size "WхH".
QString GetWindowsVersionText();
} // namespace VlmFunctions
