// Feeds arbitrary text to the dataset filter parser and runs what it accepts
// over an empty record: every input must end in a verdict or a VlmError,
// never a crash, a signal or a hang. Field names are unknown here, so what
// this exercises is the parser, its limits and the operators on constants.
#include "platform/VlmError.h"
#include "platform/dataset/DatasetFilter.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int options : {0, DatasetFilter::CaseInsensitive | DatasetFilter::NoPartialCompare}) {
        try {
            const DatasetFilter f(
                text, [](const QString&) { return nullptr; }, options);
            (void)f.matches(QVector<QVariant>());
        } catch (const VlmError&) {
        }
    }
    return 0;
}
