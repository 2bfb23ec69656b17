/*
 * Turns the raw bytes of three kinds of instrument file into an ordered list of row operations.
 * Parse chooses one parser by format, and each parser adds its operations through a Builder, which
 * stamps them with the line and position set beforehand. Input must be taken in file order, since
 * the parsers carry state forward: the current picket group, the current station with its side
 * shots, or the last station name. The order of the operations matters as well, because some of
 * them edit a row that an earlier one found or added. The Topcon parser also continues from the
 * project's own state, given in Start.
 */
#include "geodesy/files/TotalStation.h"

#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QHash>
#include <cmath>

namespace TotalStation {

namespace {
using GeoFileRows::Integer;
using GeoFileRows::Number;
using GeoFileRows::Op;
using GeoFileRows::Table;
using GeoFileRows::Values;

// Point names compare trimmed and without regard to case.
QString nameKey(const QString& name) {
    return name.trimmed().toCaseFolded();
}

// Runs of blanks give no empty words, so "X  5000.5 m" still counts as the three words
// parseTrimble tests for.
QStringList wordsOf(const QString& text) {
    return text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The comma-separated parts of a line after its first blank.
QStringList partsOf(const QString& line) {
    // "STN C2,1.5" gives "C2" and "1.5"; a line without a blank gives no parts.
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {};
    QStringList parts;
    for (const QString& p : VlmFunctions::SplitToArray(line.mid(blank + 1), QLatin1Char(',')))
        parts << p;
    return parts;
}

// A parser sets line and position for each input line or record before adding operations, because
// add copies both into the new one.
struct Builder {
    GeoFileRows::Parsed out;
    int line = 0;
    qint64 position = 0;

    Op& add(Op::Kind kind, Table table, Values values = {}) {
        Op o;
        o.kind = kind;
        o.table = table;
        o.values = std::move(values);
        o.line = line;
        o.position = position;
        out.ops.append(o);
        // The reference points into the list and may not outlive the next add, which can move the
        // elements. Callers fill in match, moveType or appendValues straight away.
        return out.ops.last();
    }
    void angle(Values& v, const char* column, double degrees) {
        GeoFileRows::AddAngle(v, QString::fromLatin1(column), degrees);
    }
    // Makes the group row exist before pickets refer to its number. The moveType of 1 is the same
    // one parseTopcon gives the groups it appends.
    void pickGroup(int number) {
        Op& o = add(Op::Kind::FindOrAppend, Table::Move);
        o.moveType = 1;
        o.match = {{QStringLiteral("Number"), number}};
    }
};

// --- Trimble 3305 ---

QStringList trimbleCells(const QString& line) {
    // What follows the last bar is dropped, so six bars make six cells. A line without a bar loses
    // its single piece and gives an empty list.
    QStringList cells = line.split(QLatin1Char('|'));
    cells.removeLast();
    for (QString& c : cells)
        c = c.trimmed();
    return cells;
}

// Handles three kinds of line by the third cell: "PI" with three words is a station with
// coordinates, "TI" carries heights for the current group, and "PI" with two words is a sighted
// point.
void parseTrimble(Builder& b, const QByteArray& bytes) {
    // Negative until the first "PI" line sets a group, so heights that come before it are ignored.
    int group = -1;
    for (const GeoFileRows::Line& l : GeoFileRows::Lines(bytes)) {
        b.line = l.number;
        b.position = l.end;
        const QStringList cells = trimbleCells(VlmFunctions::OemToAnsiText(l.bytes));
        if (cells.size() != 6 || !cells[0].toLower().contains(QStringLiteral("for")))
            continue;
        const QStringList id = wordsOf(cells[2]);
        const QStringList c3 = wordsOf(cells[3]), c4 = wordsOf(cells[4]), c5 = wordsOf(cells[5]);
        const QString first = id.value(0);
        // The group is the single character after "PI": "PI2" gives 2, and a shorter word gives 0.
        const auto groupOf = [&] { return first.size() >= 3 ? Integer(first.mid(2, 1)) : 0; };
        if (id.size() == 3 && first.size() == 3 && first.startsWith(QStringLiteral("PI"))) {
            const QString name = id[2];
            Values fixed{{QStringLiteral("NPoint"), name}};
            double xyz[3] = {0, 0, 0};
            const QStringList* values[3] = {&c3, &c4, &c5};
            const char* columns[3] = {"X", "Y", "Z"};
            for (int i = 0; i < 3; ++i)
                if (values[i]->size() == 3) {
                    // The middle word of a cell such as "X 5000.5 m" is the value. The axis
                    // follows from the cell's place, not from its letter. A cell without three
                    // words leaves its column out of the fixed point and 0 in xyz.
                    xyz[i] = Number(values[i]->at(1));
                    fixed.append({QString::fromLatin1(columns[i]), xyz[i]});
                }
            b.add(Op::Kind::Append, Table::Fixed, fixed);
            group = groupOf();
            b.pickGroup(group);
            // A picket found in the group just gets the station name in NSubPoint. The
            // appendValues serve the other case, a group with no picket yet, where the station
            // itself becomes the first one.
            Op& o = b.add(Op::Kind::EditFoundOrAppend, Table::Picket, {{QStringLiteral("NSubPoint"), name}});
            o.match = {{QStringLiteral("Move"), group}};
            o.appendValues = {{QStringLiteral("SortNumber"), 1},
                              {QStringLiteral("NChildPoint"), name},
                              {QStringLiteral("X"), xyz[0]},
                              {QStringLiteral("Y"), xyz[1]}};
        }
        if (first.startsWith(QStringLiteral("TI")) && group >= 0) {
            Values v;
            if (c3.size() == 3)
                v.append({QStringLiteral("hp"), Number(c3[1])});
            if (c4.size() == 3)
                v.append({QStringLiteral("hh"), Number(c4[1])});
            Op& o = b.add(Op::Kind::FindEdit, Table::Picket, v);
            o.match = {{QStringLiteral("Move"), group}};
        }
        if (id.size() == 2 && first.startsWith(QStringLiteral("PI"))) {
            group = groupOf();
            b.pickGroup(group);
            Values v{{QStringLiteral("Move"), group}, {QStringLiteral("NChildPoint"), id[1]}};
            // "SD" goes to V and "HD" to L, so one line fills one of the two. The angles are in
            // the ddd.mmss form of unit 3: "123.4530" is 123 degrees 45 minutes 30 seconds, or
            // 123.7583.
            if (c3.size() == 3 && c3[0] == QLatin1String("SD"))
                v.append({QStringLiteral("V"), Number(c3[1])});
            if (c3.size() == 3 && c3[0] == QLatin1String("HD"))
                v.append({QStringLiteral("L"), Number(c3[1])});
            if (c4.size() == 3 && c4[0] == QLatin1String("Hz"))
                if (const auto a = AngleByUnit(3, c4[1]))
                    b.angle(v, "Lcut", *a);
            if (c5.size() == 3 && c5[0] == QLatin1String("V2"))
                if (const auto a = AngleByUnit(3, c5[1]))
                    b.angle(v, "Vcut", *a);
            b.add(Op::Kind::Append, Table::Picket, v);
        }
    }
}

// --- Topcon GTS-6 ---

struct SideShot {
    // A zero stands for a reading that was absent or 0; the "STN" branch copies just the nonzero
    // ones to the station row.
    double Lcut = 0, Vcut = 0, V = 0;
};

void parseTopcon(Builder& b, const QByteArray& bytes, const Start& start) {
    const QVector<GeoFileRows::Line> lines = GeoFileRows::Lines(bytes);
    // Each complete "STN" set opens a new picket group, so a project whose last group is 2 goes on
    // with 3.
    int group = start.LastPicketGroup;
    int traverse = 1;
    bool hasStations = start.HasStations;
    QString current = start.LastStation;
    // Kept for the whole file under nameKey, so a later shot to the same point replaces the
    // earlier one.
    QHash<QString, SideShot> shots;
    auto text = [&](int i) {
        // Past the end the text is empty, which fails the prefix tests, so looking ahead needs no
        // bounds check.
        return i < lines.size() ? VlmFunctions::OemToAnsiText(lines[i].bytes).trimmed() : QString();
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = text(i);
        b.line = lines[i].number;
        b.position = lines[i].end;
        if (line.startsWith(QStringLiteral("STN"))) {
            const QString ss = text(i + 1), sd = text(i + 2);
            // The two lines after "STN" are consumed even when the check below rejects them. The
            // limit keeps the index valid when the file ends early.
            i = std::min<int>(i + 2, int(lines.size()) - 1);
            b.line = lines[i].number;
            b.position = lines[i].end;
            if (!ss.startsWith(QStringLiteral("SS")) || !sd.startsWith(QStringLiteral("SD")))
                continue;
            const QStringList station = partsOf(line);
            const QStringList back = partsOf(ss) + partsOf(sd);
            const QString name = station.value(0), backName = back.value(0);
            ++group;
            Op& g =
                b.add(Op::Kind::Append, Table::Move,
                      {{QStringLiteral("Number"), group}, {QStringLiteral("Name"), name + u'-' + backName}});
            g.moveType = 1;
            Values p{{QStringLiteral("Move"), group},
                     {QStringLiteral("NChildPoint"), name},
                     {QStringLiteral("NSubPoint"), backName}};
            if (Number(station.value(1)) != 0)
                p.append({QStringLiteral("hp"), Number(station.value(1))});
            b.add(Op::Kind::Append, Table::Picket, p);
            // When the back point is the current station, the traverse goes on and the current
            // station's row gets the shot taken from it to the new one. Otherwise a new sequence
            // starts with the back point, under the next traverse number if stations already
            // exist.
            if (nameKey(current) != nameKey(backName)) {
                if (hasStations)
                    ++traverse;
                b.add(Op::Kind::Append, Table::Station,
                      {{QStringLiteral("Move"), traverse}, {QStringLiteral("NPoint"), backName}});
            } else {
                const auto shot = shots.constFind(nameKey(name));
                if (shot != shots.constEnd()) {
                    Values e;
                    if (shot->Lcut != 0)
                        b.angle(e, "Lcut", shot->Lcut);
                    if (shot->Vcut != 0)
                        b.angle(e, "Vcut", shot->Vcut);
                    if (shot->V != 0) {
                        e.append({QStringLiteral("V"), shot->V});
                        // The horizontal distance from the slope distance, rounded to hundredths:
                        // V 50 at Vcut -2.5 gives 49.952, stored as 49.95.
                        e.append({QStringLiteral("L"),
                                  std::round(std::cos(shot->Vcut * M_PI / 180) * shot->V * 100) / 100});
                    }
                    // Must come before the new station is appended below, or the edit would land
                    // on that one instead of the station the shot was taken from.
                    b.add(Op::Kind::EditLast, Table::Station, e);
                }
            }
            b.add(Op::Kind::Append, Table::Station,
                  {{QStringLiteral("Move"), traverse}, {QStringLiteral("NPoint"), name}});
            hasStations = true;
            current = name;
            continue;
        }
        if (line.startsWith(QStringLiteral("SS"))) {
            const QString sd = text(i + 1);
            if (i + 1 < lines.size()) {
                ++i;
                b.line = lines[i].number;
                b.position = lines[i].end;
            }
            if (!sd.startsWith(QStringLiteral("SD")))
                continue;
            // Numbered through both lines: "SS R9,1.6,X" and "SD 45,92.5,50" put the name at 0,
            // the height at 1, the horizontal angle at 3, the zenith reading at 4 and the distance
            // at 5.
            const QStringList parts = partsOf(line) + partsOf(sd);
            Values p;
            if (group > 0)
                p.append({QStringLiteral("Move"), group});
            p.append({QStringLiteral("NChildPoint"), parts.value(0)});
            SideShot shot;
            if (Number(parts.value(1)) != 0)
                p.append({QStringLiteral("hp"), Number(parts.value(1))});
            if (Number(parts.value(3)) != 0) {
                shot.Lcut = Number(parts.value(3));
                b.angle(p, "Lcut", shot.Lcut);
            }
            // The vertical angle from the zenith reading.
            if (Number(parts.value(4)) != 0) {
                // A zenith reading of 92.5 becomes -2.5, below the horizon; 90 becomes 0.
                shot.Vcut = 90 - Number(parts.value(4));
                b.angle(p, "Vcut", shot.Vcut);
            }
            if (Number(parts.value(5)) != 0) {
                shot.V = Number(parts.value(5));
                p.append({QStringLiteral("V"), shot.V});
            }
            shots.insert(nameKey(parts.value(0)), shot);
            b.add(Op::Kind::Append, Table::Picket, p);
        }
    }
}

// --- 3Та5р ---

void parseTa5r(Builder& b, const QByteArray& bytes, const QString& fileName) {
    // The point of the latest "11" record. Other records leave it alone, so several sights can
    // follow one station.
    QString last;
    const qsizetype whole = bytes.size() / kTa5rRecord;
    for (qsizetype r = 0; r < whole; ++r) {
        const QByteArray rec = bytes.mid(r * kTa5rRecord, kTa5rRecord);
        b.line = int(r + 1);
        b.position = (r + 1) * kTa5rRecord;
        const char kind = rec[8], sub = rec[9];
        // A unit that is not a digit becomes -1, for which AngleByUnit gives nothing, and the
        // angle columns are then left out.
        const int unit = rec[10] >= '0' && rec[10] <= '9' ? rec[10] - '0' : -1;
        auto field = [&](int from) { return CodePage::fromCp1251(rec.mid(from, 12)).trimmed(); };
        // Offsets in bytes, which equal characters in Windows-1251. The last field starts at 72
        // and ends exactly at the record size of 84.
        const QString name = field(12), a = field(36), bb = field(48), c = field(60), d = field(72);
        auto fixed = [&] {
            b.add(Op::Kind::Append, Table::Fixed,
                  {{QStringLiteral("NPoint"), name},
                   {QStringLiteral("X"), Number(a)},
                   {QStringLiteral("Y"), Number(bb)},
                   {QStringLiteral("Z"), Number(c)}});
        };
        if (kind == '1' && sub == '1') {
            fixed();
            last = name;
        } else if (kind == '2' && sub == '0') {
            b.add(Op::Kind::AppendIfEmpty, Table::Picket, {{QStringLiteral("NChildPoint"), last}});
            Values v{{QStringLiteral("NChildPoint"), name}, {QStringLiteral("V"), Number(a)}};
            if (const auto h = AngleByUnit(unit, bb))
                b.angle(v, "Lcut", *h);
            if (const auto z = AngleByUnit(unit, c))
                b.angle(v, "Vcut", *z);
            v.append({QStringLiteral("hh"), Number(d)});
            b.add(Op::Kind::Append, Table::Picket, v);
        } else if (kind == '2' && sub == '1') {
            fixed();
        } else if (kind == '2' && sub == '3') {
            b.add(Op::Kind::AppendIfEmpty, Table::Station, {{QStringLiteral("NPoint"), last}});
            Values v{{QStringLiteral("NPoint"), name}, {QStringLiteral("L"), Number(a)}};
            if (const auto h = AngleByUnit(unit, bb))
                b.angle(v, "Lcut", *h);
            b.add(Op::Kind::Append, Table::Station, v);
            // The same record also feeds the levelling table: the distance and angle go to the
            // station row, the last field to Exces.
            b.add(Op::Kind::AppendIfEmpty, Table::Levelling, {{QStringLiteral("NPoint"), last}});
            b.add(Op::Kind::Append, Table::Levelling,
                  {{QStringLiteral("NPoint"), name},
                   {QStringLiteral("Exces"), Number(d)},
                   {QStringLiteral("Support"), 1}});
        }
    }
    // The complete records are still imported. A file of 200 bytes gives two records and a notice
    // of 32 bytes of 84 at offset 168.
    if (bytes.size() % kTa5rRecord != 0)
        b.out.notice = QStringLiteral("Файл \"%1\": неполная запись по смещению %2 (%3 байт из %4)")
                           .arg(fileName)
                           .arg(whole * kTa5rRecord)
                           .arg(bytes.size() % kTa5rRecord)
                           .arg(kTa5rRecord);
}
} // namespace

Format FormatOfFile(const QString& fileName, const QByteArray& bytes) {
    const QString ext = fileName.trimmed().right(3).toUpper();
    if (ext == QLatin1String("DAT"))
        return Format::Trimble;
    if (ext != QLatin1String("TXT"))
        return Format::None;
    const qsizetype end = bytes.indexOf('\n');
    // Just the first line is searched, or the whole content when there is no line feed; the match
    // is case-sensitive.
    return bytes.left(end < 0 ? bytes.size() : end).contains("GTS-6") ? Format::Topcon : Format::Ta5r;
}

std::optional<double> AngleByUnit(int unit, const QString& text) {
    const QString t = text.trimmed();
    switch (unit) {
    case 0:
    case 2:
        // "1234530" gives 123.453 degrees, as decimals and not as minutes and seconds.
        return Integer(t) / 10000.0;
    case 1: {
        // Places in the field of twelve characters, blanks included.
        const QString f = text.size() < 12 ? text.rightJustified(12) : text;
        // Padding on the left restores the places of a right-aligned field that the caller has
        // trimmed: "1234530" gets five blanks, so the first eight places hold 123, the next two 45
        // and the last two 30.
        return VlmFunctions::DmsToDeg(
            VlmFunctions::MakeDms(Integer(f.mid(0, 8)), Integer(f.mid(8, 2)), Integer(f.mid(10, 2))));
    }
    case 3: {
        // Counted from the end, skipping one character for the separator, so four digits must
        // follow it: "2.0030" splits into 2, 00 and 30.
        const qsizetype n = t.size();
        const QString degrees = n > 5 ? t.left(n - 5) : QString();
        const QString minutes = n >= 4 ? t.mid(n - 4, 2) : QString();
        const QString seconds = n >= 2 ? t.right(2) : QString();
        return VlmFunctions::DmsToDeg(
            VlmFunctions::MakeDms(Integer(degrees), Integer(minutes), Integer(seconds)));
    }
    default:
        // Nothing, rather than 0, lets the caller leave the column out.
        return std::nullopt;
    }
}

// The file name is used just for the notice about an incomplete 3Та5р record, and start just for
// Topcon. Format::None gives a result with the size and no operations.
GeoFileRows::Parsed Parse(const QByteArray& bytes, Format format, const QString& fileName,
                          const Start& start) {
    Builder b;
    b.out.size = bytes.size();
    switch (format) {
    case Format::Trimble:
        parseTrimble(b, bytes);
        break;
    case Format::Topcon:
        parseTopcon(b, bytes, start);
        break;
    case Format::Ta5r:
        parseTa5r(b, bytes, fileName);
        break;
    case Format::None:
        break;
    }
    return b.out;
}

} // namespace TotalStation
