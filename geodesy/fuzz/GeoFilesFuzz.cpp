// Feeds arbitrary bytes to the readers of the calculation window's files.
// One program per reader (VLM_GEO_FUZZ_READER picks it at compile time):
// the exchange file, the measurement file, the Invent-Grad reports (the
// first byte picks the kind) and the total-station files (the first byte
// picks the format). Every reader must end, give operations whose lines and
// positions stay inside the file, and never fail on a value except where it
// reports an error.
#include "geodesy/files/EquFile.h"
#include "geodesy/files/InventGradSurvey.h"
#include "geodesy/files/PrismFiles.h"
#include "geodesy/files/TotalStation.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void check(const GeoFileRows::Parsed& p, qsizetype size) {
    if (!p.error.isEmpty() && !p.ops.isEmpty())
        std::abort();
    qint64 last = 0;
    for (const GeoFileRows::Op& op : p.ops) {
        if (op.position < last || op.position > size || op.line < 0)
            std::abort();
        last = op.position;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
#if VLM_GEO_FUZZ_READER == 1
    check(EquFile::Parse(all, QStringLiteral("f.equ")), all.size());
#elif VLM_GEO_FUZZ_READER == 2
    check(PrismFiles::ParseIcs(all, QStringLiteral("f.ics"), 1), all.size());
#elif VLM_GEO_FUZZ_READER == 3
    if (size == 0)
        return 0;
    const QByteArray bytes = all.mid(1);
    const InventGradSurvey::Kind kinds[] = {InventGradSurvey::Kind::R02, InventGradSurvey::Kind::R03,
                                            InventGradSurvey::Kind::R07, InventGradSurvey::Kind::U02,
                                            InventGradSurvey::Kind::U03, InventGradSurvey::Kind::U05};
    check(InventGradSurvey::Parse(bytes, kinds[data[0] % 6]), bytes.size());
#elif VLM_GEO_FUZZ_READER == 4
    if (size == 0)
        return 0;
    const QByteArray bytes = all.mid(1);
    const TotalStation::Format formats[] = {TotalStation::Format::Trimble, TotalStation::Format::Topcon,
                                            TotalStation::Format::Ta5r};
    TotalStation::Start start;
    start.HasStations = data[0] & 4;
    start.LastStation = QStringLiteral("A");
    const GeoFileRows::Parsed p =
        TotalStation::Parse(bytes, formats[data[0] % 3], QStringLiteral("f.txt"), start);
    if (!p.error.isEmpty())
        std::abort(); // the total-station readers never stop on a value
    check(p, bytes.size());
#endif
    return 0;
}
