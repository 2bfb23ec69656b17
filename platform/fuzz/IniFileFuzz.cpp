// Feeds arbitrary bytes to the settings-file reader through a temporary file:
// every read must come back without a crash, whatever the bytes.
#include "platform/system/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/fuzz.ini");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    IniFile ini(path);
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section))
            (void)ini.ReadFloat(section, key, 0);
    return 0;
}
