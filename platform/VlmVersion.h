#pragma once
#include <QString>

// The program's version and edition: the start-up log's head, the window
// title, and the registry's "Version" that says whether the schema is current.
namespace VlmVersion {
inline const QString Version = QStringLiteral("6.0.3.5");
inline const QString Edition = QStringLiteral("QZ");
} // namespace VlmVersion
