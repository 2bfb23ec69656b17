// Feeds arbitrary bytes to the settings-file reader through a temporary file:
// every read must come back without a crash, whatever the bytes.
#include "platform/fuzz/FuzzFile.h"
#include "platform/system/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = writeFuzzFile(QStringLiteral("fuzz.ini"), data, size);
    if (path.isEmpty())
        return 0;
    IniFile ini(path);
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section))
            (void)ini.ReadFloat(section, key, 0);
    return 0;
}
