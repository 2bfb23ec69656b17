// Runs a layer generated from arbitrary bytes through the shape writers:
// records appended (coordinates from the input's bits, infinities and NaNs
// among them), coordinates written back in place, records removed in one
// pass. A value that is not finite must be refused with VlmError and write
// nothing; every record written must read back bit for bit, in order, with
// its table row; a file damaged on purpose may only raise VlmError.
#include "common/ShapeFile.h"
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
// Hands out the fuzzer's bytes in order and gives zeros once they run out, so a short or empty
// input still drives a complete run. It borrows the data pointer and copies nothing.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t u8() { return at < size ? data[at++] : 0; }
    // The first byte read becomes the most significant one, so 3F F0 followed by six zeros gives
    // 1.0, and 7F F0 followed by six zeros gives infinity.
    double f64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = v << 8 | u8();
        double d = 0;
        std::memcpy(&d, &v, 8);
        return d;
    }
};

using Parts = QVector<QVector<MapTypes::TMapPoint>>;

// Compares bits because == would take 0.0 and -0.0 for the same value and hide a lost sign.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, 8) == 0;
}

// A point layer gets one part with one point and spends no bytes on counts; the others get 1 to 3
// parts of 1 to 5 points.
Parts randomParts(Input& in, bool point) {
    Parts parts;
    const int n = point ? 1 : 1 + in.u8() % 3;
    for (int k = 0; k < n; ++k) {
        QVector<MapTypes::TMapPoint> part;
        const int m = point ? 1 : 1 + in.u8() % 5;
        for (int i = 0; i < m; ++i) {
            // Bit 0 decides for X and bit 1 for Y, independently. A value of 1 takes X from eight
            // raw bytes and Y from one signed byte, -128 to 127.
            const uint8_t how = in.u8();
            // Mostly small exact values, sometimes the raw bits of the input.
            const double x = how & 1 ? in.f64() : double(int8_t(in.u8()));
            const double y = how & 2 ? in.f64() : double(int8_t(in.u8()));
            part.append({x, y, 0});
        }
        parts.append(part);
    }
    return parts;
}

// Each start is the index of a part's first point: parts of 2, 3 and 1 points give starts 0, 2, 5
// and six points. Both outputs are cleared first, so callers can reuse them.
void flatten(const Parts& parts, QVector<int32_t>& starts, QVector<MapTypes::TMapPoint>& points) {
    starts.clear();
    points.clear();
    for (const auto& p : parts) {
        starts.append(int32_t(points.size()));
        points += p;
    }
}

// Decides which outcome is expected of a write: true means it must succeed, false means it must
// throw.
bool finite(const Parts& parts) {
    for (const auto& p : parts)
        for (const auto& q : p)
            if (!std::isfinite(q.X) || !std::isfinite(q.Y))
                return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    static const int32_t types[] = {1, 11, 21, 3, 13, 23, 5, 15, 25};
    const int32_t type = types[in.u8() % 9];
    const bool point = ShapeFile::KindOf(type) == ShapeFile::Kind::Point;
    // Choice 0 goes with coded = false; the other two hold the same four bytes in opposite orders
    // and go with coded = true.
    const uint8_t codeChoice = in.u8() % 3;
    const QByteArray code = codeChoice == 0   ? QByteArray::fromHex("0000270a")
                            : codeChoice == 1 ? QByteArray::fromHex("00000457")
                                              : QByteArray::fromHex("57040000");
    const bool coded = codeChoice != 0;

    QTemporaryDir dir;
    const ShapeFile::LayerFiles files{dir.filePath("f.shp"), dir.filePath("f.shx"), dir.filePath("f.dbf")};
    QByteArray h(100, '\0');
    h.replace(0, 4, code);
    // The length at offset 24 counts 16-bit words, so 50 stands for the 100 bytes of a header
    // without records. Both files start with this same header.
    ShapeFile::PutBE32(h, 24, 50);
    ShapeFile::PutLE32(h, 32, type);
    for (const QString& f : {files.Shp, files.Shx}) {
        QFile out(f);
        out.open(QIODevice::WriteOnly);
        out.write(h);
    }
    DbaseTable table;
    table.Fields = {DbaseField{"ID", 10, 'C', 0}};
    table.Write(files.Dbf);

    // The expected content of the layer: entry k mirrors record k + 1 and table row k. It changes
    // only after a write has succeeded.
    QVector<Parts> model;
    QVector<int32_t> starts;
    QVector<MapTypes::TMapPoint> points;
    const int appends = in.u8() % 12;
    for (int r = 0; r < appends; ++r) {
        const Parts parts = randomParts(in, point);
        flatten(parts, starts, points);
        try {
            ShapeWriter::Box b;
            for (const auto& p : points)
                b.Widen(p.X, p.Y);
            ShapeWriter::AppendRecord(files.Shp, files.Shx,
                                      ShapeWriter::RecordContent(type, starts, points, coded), b.Plain(),
                                      true);
            // The table row follows the shape record, so a refused record must leave no row
            // behind; the count comparison at the end depends on it.
            DbaseEditor t(files.Dbf);
            t.SetValue(t.AppendRecord(), 0, QString::number(model.size() + 1));
            t.Save();
            if (!finite(parts))
                __builtin_trap(); // a value that is not finite was written
            model.append(parts);
        } catch (const VlmError&) {
            // The trap is not an exception, so the one inside the try block cannot end up here.
            // Only a thrown refusal does, and it is right only for values that are not finite.
            if (finite(parts))
                __builtin_trap();
        }
    }

    // Write-backs of the same structure.
    const int writes = model.isEmpty() ? 0 : in.u8() % 4;
    for (int w = 0; w < writes; ++w) {
        const int k = in.u8() % model.size();
        Parts parts = model[k];
        for (auto& p : parts)
            for (auto& q : p) {
                const uint8_t how = in.u8();
                // Without raw bits X goes up by one and Y down by one, so small values still
                // change when the input has run out.
                q.X = how & 1 ? in.f64() : q.X + 1;
                q.Y = how & 2 ? in.f64() : q.Y - 1;
            }
        ShapeWriter::Box b;
        for (const auto& p : parts)
            for (const auto& q : p)
                b.Widen(q.X, q.Y);
        const auto index = ShapeFile::ReadIndex(files.Shx);
        try {
            // Record numbers start at 1, hence k + 1. A point layer passes no parts, so its new
            // coordinates travel in the box alone. After a refusal model[k] keeps the old values,
            // and the read-back then shows whether the file did too.
            ShapeWriter::WriteBack(files.Shp, k + 1, index[k].ShxOffset, index[k].ContentLength, b.Plain(),
                                   point ? Parts{} : parts);
            if (!finite(parts))
                __builtin_trap();
            model[k] = point ? Parts{{parts[0][0]}} : parts;
        } catch (const VlmError&) {
            if (finite(parts))
                __builtin_trap();
        }
    }

    // One removal pass.
    QVector<int> gone;
    // With four records the positions run from 0 to 5, where 4 and 5 do not exist. Repeated
    // positions and an empty list occur as well, and none of these may raise an error.
    const int removals = model.isEmpty() ? 0 : in.u8() % 4;
    for (int i = 0; i < removals; ++i)
        gone.append(in.u8() % (model.size() + 2)); // past the end now and then
    try {
        if (!ShapeWriter::RemoveRecords(files, gone))
            __builtin_trap(); // nobody asked for a stop
    } catch (const VlmError&) {
        __builtin_trap();
    }
    std::sort(gone.begin(), gone.end());
    // A repeated position counts once: 3, 1, 3 becomes 1, 3. Removal then goes from the back, so
    // that taking out 3 does not shift 1.
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
        if (*it < model.size())
            model.remove(*it);

    // Everything written reads back.
    try {
        const auto index = ShapeFile::ReadIndex(files.Shx);
        // The counts must agree before the loop below uses index positions on the model.
        if (index.size() != model.size() || DbaseReader(files.Dbf).RecordCount() != quint32(model.size()))
            __builtin_trap();
        ShapeReader shp(files.Shp);
        for (qsizetype k = 0; k < index.size(); ++k) {
            const ShapeReader::Head head =
                shp.ReadHead(int(k + 1), index[k].ShxOffset, index[k].ContentLength);
            if (point) {
                if (!sameBits(head.X, model[k][0][0].X) || !sameBits(head.Y, model[k][0][0].Y))
                    __builtin_trap();
                continue;
            }
            // ReadParts is given no offset, so ReadHead has to be called for the same record
            // first.
            shp.ReadParts(starts, points);
            QVector<int32_t> wantStarts;
            QVector<MapTypes::TMapPoint> want;
            flatten(model[k], wantStarts, want);
            if (starts != wantStarts || points.size() != want.size())
                __builtin_trap();
            for (qsizetype i = 0; i < want.size(); ++i)
                if (!sameBits(points[i].X, want[i].X) || !sameBits(points[i].Y, want[i].Y))
                    __builtin_trap();
        }
        // A damaged index may only raise VlmError.
        if (in.u8() & 1) {
            QFile shx(files.Shx);
            shx.open(QIODevice::ReadWrite);
            QByteArray b = shx.readAll();
            if (b.size() > 100) {
                // Changes a byte after the 100-byte header, which needs at least one record. This
                // comes last because the files cannot be compared afterwards. Closing the file
                // puts the change on disk before RemoveRecords opens it, and the inner catch keeps
                // the permitted error from the outer trap.
                b[100 + in.u8() % (b.size() - 100)] = char(in.u8());
                shx.seek(0);
                shx.write(b);
                shx.close();
                try {
                    ShapeWriter::RemoveRecords(files, {0});
                } catch (const VlmError&) {
                }
            }
        }
    } catch (const VlmError&) {
        __builtin_trap();
    }
    return 0;
}
