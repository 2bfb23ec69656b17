// Imported point runs stored as new parcels.
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "exchange/RingCheck.h"
#include "exchange/StoreSupport.h"
#include "exchange/cad/ImportedRun.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/Transaction.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace ImportedRun {
namespace {
// Drops an edit or insert left open on the parcel query, so that the refresh that follows does not
// meet an unfinished row. It reads nothing itself.
void reread(TDM1& dm1) {
    Dataset* q = dm1.QbObject;
    if (q->state() == Dataset::State::Edit || q->state() == Dataset::State::Insert)
        q->cancel();
}
} // namespace

// Takes each parcel in turn: checks its rings, posts its row, then lets AppendVertexRun pull the
// vertices out of a Numbering. The single transaction is committed after the last parcel or rolled
// back on a stop, and the open datasets are refreshed afterwards in both cases.
Result Save(TDM1& dm1, DbConnection& connection, const QVector<QVector<Run>>& parcels, const QString& address,
            GreedGauges& gauges) {
    Result result;
    Dataset* q = dm1.QbObject;
    int lastId = 0;
    StoreSupport::Waiting waiting(gauges);
    try {
        Transaction tx(connection);
        // Not reset between parcels: if the first parcel has 2 runs, the first ring of the second
        // parcel is number 3.
        int ring = 0; // in the file, from 1
        for (const QVector<Run>& runs : parcels) {
            for (const Run& run : runs) {
                ++ring;
                std::vector<RingCheck::Place> places;
                places.reserve(size_t(run.size()));
                for (const Point& p : run)
                    places.push_back({p.y, p.x});
                if (RingCheck::Check(places) != RingCheck::Fault::None)
                    result.FaultyRings.append(QString::number(ring));
            }
            // Leaves the loop with the transaction still open; the rollback comes below, together
            // with that for a late stop.
            if (gauges.Stopped()) {
                result.Stopped = true;
                break;
            }
            q->append();
            q->fieldByName(QStringLiteral("Address")).setAsString(address);
            q->fieldByName(QStringLiteral("IKN")).setAsString(QStringLiteral("б/н"));
            q->post();
            // Read after the post, and kept to find the last parcel again once the query has been
            // refreshed.
            lastId = q->fieldByName(QStringLiteral("ID_Object")).AsInteger();
            // Lives outside the callback, so each chunk goes on from the point where the previous
            // one ended.
            Numbering numbering(runs);
            dm1.AppendVertexRun(dm1.TbPoint, TDM1::VertexZ, [&](std::vector<TDM1::VertexValues>& chunk) {
                Stored p;
                // The size test must come first: Next moves on as it returns a point, so calling
                // it with a full chunk would lose that point. Once the points run out, the chunk
                // is left empty.
                while (chunk.size() < size_t(dm1.VertexChunkRows) && numbering.Next(p)) {
                    // Tested before the point enters the chunk. The number in the message is the
                    // position in the parcel's runs, counting skipped repeats.
                    if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z))
                        throw VlmError(QStringLiteral("Участок \"%1\": точка %2 без конечных координат")
                                           .arg(address)
                                           .arg(p.SortNumber));
                    chunk.push_back(
                        {p.X, p.Y, p.Z, double(p.SortNumber), double(p.Number), QString(), QString(), 0});
                }
            });
            // Counted once the vertices are in, so in a failure message Parcels + 1 is the parcel
            // being written: after 2 finished ones it names the third.
            ++result.Parcels;
        }
        // A stop asked while the last parcel was written is a stop too.
        if (!result.Stopped && gauges.Stopped())
            result.Stopped = true;
        if (result.Stopped) {
            tx.rollback();
            result.Parcels = 0;
            result.FaultyRings.clear();
        } else {
            tx.commit();
        }
    } catch (const LockWaitStopped&) {
        // Reported like a stop noticed in the loop, with the same empty result, and not as an
        // error.
        result.Stopped = true;
        result.Parcels = 0;
        result.FaultyRings.clear();
    } catch (...) {
        // The query is brought back in line with the database before the error goes on with the
        // file's name and the parcel's number added.
        StoreSupport::RereadAfterFailure([&dm1, q] {
            reread(dm1);
            if (q->isActive())
                q->refresh();
        });
        StoreSupport::RethrowFailure(connection,
                                     QStringLiteral("Импорт файла %1").arg(QFileInfo(address).fileName()),
                                     QStringLiteral("запись участка %1").arg(result.Parcels + 1));
    }
    // Reached after a stop as well: the refresh then removes the rolled back rows from view, and
    // with Parcels at 0 the query is not moved to a parcel.
    reread(dm1);
    if (q->isActive()) {
        q->refresh();
        if (result.Parcels > 0)
            q->locate(QStringLiteral("ID_Object"), lastId);
    }
    for (Dataset* ds : {dm1.TbPolygon, dm1.TbPoint})
        if (ds && ds->isActive())
            ds->refresh();
    return result;
}

QString Summary(const Result& result) {
    return RingCheck::Summary(result.FaultyRings);
}

QByteArray ReadWhole(QFile& file) {
    const qint64 size = file.size();
    // With no size to go by, or one above half the index range, nothing is reserved ahead and Qt
    // grows the buffer itself.
    if (size <= 0 || size > std::numeric_limits<qsizetype>::max() / 2)
        return file.readAll();
    // Left unfilled on purpose: filling it would touch the pages before the advice below is given.
    QByteArray text(qsizetype(size), Qt::Uninitialized);
#ifdef Q_OS_LINUX
    constexpr quintptr kHuge = quintptr(2) << 20;
    // The start is rounded up and the end down to 2 MB, so the advice covers whole huge pages
    // inside the buffer. A buffer from 3 MB to 9 MB gives 4 to 8, two pages; one from 3 to 3.5
    // gives 4 and 2, and the call is skipped. The result is not tested, since the read works
    // without it.
    const quintptr from = (quintptr(text.data()) + kHuge - 1) & ~(kHuge - 1);
    const quintptr to = (quintptr(text.data()) + quintptr(size)) & ~(kHuge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
    const qint64 got = file.read(text.data(), size);
    // Cuts off the part that a short or failed read (-1) left unfilled.
    text.resize(got > 0 ? qsizetype(got) : 0);
    text += file.readAll(); // what a file still being written gained since
    return text;
}

Result ImportFile(TDM1& dm1, DbConnection& connection, const QString& path, GreedGauges& gauges,
                  const Reader& read, const QString& noPoints) {
    if (!QFileInfo(path).isFile())
        throw VlmError(QStringLiteral("Файл %1 не найден").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(path));
    QByteArray text = ReadWhole(file);
    // The gauges count in int, so offsets are capped at 2^30; for a file over 1 GB the bar is full
    // once the first GB is read.
    auto gauge = [](qint64 at) { return int(std::min<qint64>(at, 1 << 30)); };
    gauges.Show();
    gauges.SetMax(gauge(text.size()));
    // Closes the gauges on each way out, exceptions from read and Save included.
    struct Closer {
        GreedGauges& g;
        ~Closer() { g.Close(); }
    } closer{gauges};
    bool stopped = false;
    qint64 shown = 0;
    const QVector<QVector<Run>> lists = read(
        text,
        [&](qint64 at) {
            // The gauges are touched once per 64 KB at least, which keeps frequent calls cheap; a
            // stop is therefore noticed at the next such step.
            if (at - shown < 65536)
                return true;
            shown = at;
            gauges.SetProgress(gauge(at));
            return !gauges.Stopped();
        },
        &stopped);
    // The runs hold what is stored: the bytes go before the store begins.
    text = QByteArray();
    // Asks the gauges again for a stop made after the reader's last step. This goes before the
    // test for no runs, so that a stopped read is not reported as a file without points.
    if (stopped || gauges.Stopped())
        return {0, true, {}};
    if (lists.isEmpty())
        throw VlmError(noPoints);
    return Save(dm1, connection, lists, path, gauges);
}

} // namespace ImportedRun
