// Feeds arbitrary bytes to the map document reader: every text must read
// without a crash, and what is written of it must read back with as many
// layers.
#include "map/document/MapDocument.h"
#include "map/document/MapDocumentFile.h"
#include "platform/dialogs/Prompt.h"

#include <cstddef>
#include <cstdint>

namespace {
// Layer files that cannot be opened are told; here nobody listens.
struct Quiet : PromptService {
    MsgButton message(MsgType, const QString&, MsgButtons) override { return MbOk; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Quiet quiet;
    Prompt::install(&quiet);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    MapDocument doc;
    doc.LayerFolder = QStringLiteral("/nonexistent/vlm-fuzz-pvx");
    MapDocumentFile::ParseDocument(doc, bytes);
    const QByteArray text = MapDocumentFile::DocumentText(doc);
    MapDocument again;
    again.LayerFolder = doc.LayerFolder;
    MapDocumentFile::ParseDocument(again, text);
    if (again.View.Project.Layers.size() != doc.View.Project.Layers.size())
        __builtin_trap();
    return 0;
}
