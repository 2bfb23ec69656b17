/*
 * Reads and writes text values through Registry, with the root fixed here for both directions.
 */
#include "common/MapFunctionsSystem.h"

#include "common/VlmFunctionsText.h"
#include "platform/system/Registry.h"

namespace MapFunctions {
QString RegReadString(const QString& key, const QString& name, const QString& def) {
    const auto v = Registry::readValue(RegRoot::LocalMachine, key, name);
    const QString s = v.value_or(QString());
    // Only the test uses the trimmed text; a value that passes comes back as stored.
    return VlmFunctions::detail::trimText(s).isEmpty() ? def : s;
}

bool RegWriteString(const QString& key, const QString& name, const QString& value) {
    return Registry::writeValue(RegRoot::LocalMachine, key, name, value);
}
} // namespace MapFunctions
