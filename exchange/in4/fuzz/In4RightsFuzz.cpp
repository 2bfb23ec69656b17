// Feeds arbitrary bytes to the exchange file's reader and the rights read
// from its groups: each must give a model or throw VlmError, never read past
// the input, loop without end or fail a sanitizer check.
#include "exchange/in4/In4Reader.h"
#include "exchange/in4/In4Rights.h"
#include "platform/VlmError.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const In4::In4File f = In4::ReadIn4Bytes(bytes, QStringLiteral("fuzz.in4"));
        for (const In4::PointGroup& g : f.Groups) {
            try {
                if (g.Kind == In4::BlockSR) {
                    const In4::RightsValues r = In4::RightsFromTables(g.BL, g.SR, f.Path);
                    // The authority names of every decision, over a directory
                    // that names every level after the file's own values.
                    In4::TerritoryIndex::Names names;
                    names.Area = r.GL;
                    names.Region = r.ZM;
                    names.Advice = r.SD;
                    const QList<In4::DecisionType> types = {{1, r.GL, r.ZM, r.SD}};
                    for (const In4::DecisionValues& d : r.Decisions)
                        (void)In4::BuildAuthorityNames(d.Kind, r.DS, r.SD, names, types, r.DS.left(2));
                    (void)In4::DepartmentOf(r.GL);
                } else if (g.Kind == In4::BlockCL) {
                    (void)In4::PartFromTable(g.CL, f.Path);
                }
            } catch (const VlmError&) {
                // A refused group; the next one is still looked at.
            }
        }
    } catch (const VlmError&) {
    }
    return 0;
}
