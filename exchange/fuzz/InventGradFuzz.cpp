// One In4 text read by both readers of the Invent-Grad text: the first byte
// picks the cutting rule, the DOS conversion and where the pieces go; the
// rest is the text. A reader must refuse what it cannot read with VlmError,
// never crash or hang.
#include "exchange/surveys/InventGrad.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    InventGrad::ReadOptions o;
    o.rules = data[0] % 2 ? InventGrad::Rules::Pane : InventGrad::Rules::Register;
    o.Dos = (data[0] / 2) % 2;
    o.Lands = (data[0] / 4) % 2;
    o.CurrentAreaType = (data[0] / 8) % 2;
    o.Prefix = QStringLiteral("48");
    const QString text =
        CodePage::fromCp1251(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    try {
        const QStringList lines = text.split(QLatin1Char('\n'));
        InventGrad::Interpret(InventGrad::Records(lines, (data[0] / 16) % 3, o.rules), o);
    } catch (const VlmError&) {
    }
    return 0;
}
