/*
 * Turns the raw bytes and text of a Місто folder into plain values, without touching the database.
 * ReadObjectRecord gives a parcel's extent and first vertex index, and WalkContour follows the
 * vertex pairs from there, noting which vertex closes which ring. The text helpers bring dates,
 * decision numbers and addresses into the form that is stored. Calls share no state but the
 * position of the files passed in, and each read seeks before it reads.
 */
#include "exchange/surveys/Misto.h"

#include "common/VlmFunctionsWords.h"
#include "platform/VlmError.h"

#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

namespace Misto {
namespace {

struct Pair {
    qint32 Y = 0, X = 0;
    bool operator==(const Pair& o) const { return Y == o.Y && X == o.X; }
};

std::optional<Pair> readPair(QIODevice& file, qint64 index) {
    // The division drops an incomplete tail: a 20-byte file holds pairs 0 and 1 only.
    if (index < 0 || index >= file.size() / kPairSize)
        return std::nullopt;
    char b[kPairSize];
    if (!file.seek(index * kPairSize) || file.read(b, kPairSize) != kPairSize)
        return std::nullopt;
    return Pair{qFromLittleEndian<qint32>(b), qFromLittleEndian<qint32>(b + 4)};
}

} // namespace

std::optional<ObjectRecord> ReadObjectRecord(QIODevice& objects, qint64 index) {
    if (index < 0 || index >= objects.size() / kObjectRecordSize)
        return std::nullopt;
    char b[kObjectRecordSize];
    if (!objects.seek(index * kObjectRecordSize) || objects.read(b, kObjectRecordSize) != kObjectRecordSize)
        return std::nullopt;
    ObjectRecord r;
    // Five consecutive 32-bit integers fill bytes 34 to 53; the rest of the 60-byte record is not
    // used.
    r.MinY = qFromLittleEndian<qint32>(b + 34);
    r.MinX = qFromLittleEndian<qint32>(b + 38);
    r.MaxY = qFromLittleEndian<qint32>(b + 42);
    r.MaxX = qFromLittleEndian<qint32>(b + 46);
    r.FirstVertex = qFromLittleEndian<qint32>(b + 50);
    return r;
}

Contour WalkContour(const ObjectRecord& record, QIODevice* vertices) {
    Contour c;
    if (!vertices) {
        c.End = ContourEnd::NoVertexFile;
        return c;
    }
    QSet<qint64> read;
    // A negative index counts from 0 by its absolute value, as a jump does.
    qint64 at = record.FirstVertex < 0 ? -qint64(record.FirstVertex) : qint64(record.FirstVertex);
    int ringFirst = -1;
    Pair ringPair;
    for (;;) {
        // With first index 5 and pair 7 being (M, 5), the walk reads 5, 6 and 7 and ends here,
        // keeping two vertices.
        if (read.contains(at)) {
            c.End = ContourEnd::Cycle;
            return c;
        }
        read.insert(at);
        const std::optional<Pair> p = readPair(*vertices, at);
        if (!p) {
            c.End = ContourEnd::PastEnd;
            return c;
        }
        if (p->Y == kMarker) {
            if (p->X == kMarker) {
                c.End = ContourEnd::EndMarker;
                return c;
            }
            // Widened before the sign is turned, as the negative of the smallest qint32 does not
            // fit 32 bits. A jump leaves an open ring open.
            at = p->X < 0 ? -qint64(p->X) : qint64(p->X);
            continue;
        }
        if (p->X == kMarker) {
            c.End = ContourEnd::HalfMarker;
            return c;
        }
        ContourVertex v{p->Y, p->X, -1};
        // For pairs A B C A D E D, vertex 3 closes 0, D opens a new ring at 4 and vertex 6 closes
        // 4.
        if (ringFirst >= 0 && *p == ringPair) {
            v.Closes = ringFirst;
            ringFirst = -1;
        } else if (ringFirst < 0) {
            ringFirst = int(c.Vertices.size());
            ringPair = *p;
        }
        c.Vertices.push_back(v);
        ++at;
    }
}

// A table with an empty column list must still exist; only its columns go unchecked.
const std::vector<TableColumns>& RequiredColumns() {
    static const std::vector<TableColumns> tables = {
        {"A1.DBF",
         {"G", "ST_A", "Q", "M", "D1", "F2", "N3", "W0", "W2", "W3", "B", "H", "H2", "JU_A", "K", "D1_A", "O",
          "N0", "P"}},
        {"A2.DBF", {"G",  "ST_A", "Q",  "M",  "D1", "F2", "N3",   "D4", "W0", "W2", "W3",
                    "B1", "B2",   "B3", "B4", "H",  "K",  "D1_A", "O",  "N0", "P"}},
        {"AR.DBF", {}},
        {"C2.DBF", {}},
        {"CO.DBF", {}},
        {"DC.DBF", {"A", "B"}},
        {"DO.DBF", {}},
        {"EX.DBF", {}},
        {"FN.DBF", {}},
        {"FZ.DBF", {}},
        {"GL.DBF", {}},
        {"JU.DBF", {"A", "B", "C", "D", "E"}},
        {"LC.DBF", {}},
        {"LG.DBF", {}},
        {"MI.DBF", {}},
        {"OT.DBF", {}},
        {"PR.DBF", {}},
        {"PU.DBF", {"A", "B", "IKN"}},
        {"SO.DBF", {}},
        {"ST.DBF", {"A", "B", "PU_A"}},
    };
    return tables;
}

QDate DateOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() < 8)
        return {};
    QDate d;
    for (const char* format : {"dd.MM.yyyy", "yyyyMMdd", "d.M.yyyy"}) {
        d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            break;
    }
    if (!d.isValid()) {
        // A two-digit year: 50..99 in the 1900s, 0..49 in the 2000s.
        const QStringList parts = t.split(QLatin1Char('.'));
        bool okDay = false, okMonth = false, okYear = false;
        // "05.03.49" gives 2049 and "05.03.50" gives 1950. The test for a negative year refuses a
        // part such as "-5", which also has two characters.
        if (parts.size() == 3 && parts[2].size() == 2) {
            const int day = parts[0].toInt(&okDay), month = parts[1].toInt(&okMonth),
                      year = parts[2].toInt(&okYear);
            if (okDay && okMonth && okYear && year >= 0)
                d = QDate(year < 50 ? 2000 + year : 1900 + year, month, day);
        }
    }
    if (!d.isValid())
        return {};
    try {
        return VlmFunctions::FixDateYear(d);
    } catch (const VlmError&) {
        // A year that cannot be repaired counts as no date, so it does not fail the record.
        return {};
    }
}

QString DecisionNumber(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    QString n = text.trimmed();
    n.replace(blanks, QStringLiteral(" "));
    // The cut may end on a blank: "123456789 A" becomes "123456789".
    if (n.size() > 10)
        n = n.left(10).trimmed();
    return n;
}

QString AddressOf(const QString& settlement, const QString& street, const QString& house) {
    QString a = settlement;
    for (const QString& part : {street, house})
        if (!part.isEmpty())
            a = a.isEmpty() ? part : a + QStringLiteral(", ") + part;
    return a;
}

} // namespace Misto
