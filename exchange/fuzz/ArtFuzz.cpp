// One ART text read into records from a start line given by the first
// byte. The reader must refuse what it cannot read with VlmError, never
// crash or hang.
#include "exchange/surveys/Art.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const QString text =
        CodePage::fromCp1251(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    try {
        Art::Read(text.split(QLatin1Char('\n')), data[0] % 4);
    } catch (const VlmError&) {
    }
    return 0;
}
