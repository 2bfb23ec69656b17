// Feeds arbitrary bytes to the report template reader: it must either return
// a template or throw VlmError, never crash or hang.
#include "platform/VlmError.h"
#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const ReportTemplate t = ReportTemplate::fromXml(bytes, QStringLiteral("fuzz.frf"));
        (void)t;
    } catch (const VlmError&) {
    }
    return 0;
}
