#include "common/VlmFunctionsSystem.h"

#include "platform/SysInfo.h"

namespace VlmFunctions {
QString RegReadString(RegRoot root, const QString& key, const QString& name, const QString& def) {
    const auto v = Registry::readValue(root, key, name);
    return v ? *v : def;
}

bool RegWriteString(RegRoot root, const QString& key, const QString& name, const QString& value) {
    return Registry::writeValue(root, key, name, value);
}

QString GetWindowsVersionText() {
    const QSize s = SysInfo::screenSize();
    return SysInfo::osVersionText() + QStringLiteral(" %1\u0445%2").arg(s.width()).arg(s.height());
}
} // namespace VlmFunctions
