/*
 * Turns six kinds of bar-separated survey reports into row operations, without touching the
 * database. Parse walks the lines, decodes each one, counts traverse headings, cuts the line into
 * cells and passes them to the handler for the file's kind. Handlers share one Reader, whose
 * traverse and counter supply the Move and SortNumber of new rows. Captions, rules and other unfit
 * lines are dropped silently, by their cell count or by a cell that reads as 0. Order matters
 * throughout: a measurement is attached with EditLast to the row posted before it.
 */
#include "geodesy/files/InventGradSurvey.h"

#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"

#include <QSet>
#include <cmath>

namespace InventGradSurvey {

namespace {
using namespace Qt::StringLiterals;
using GeoFileRows::Integer;
using GeoFileRows::Number;
using GeoFileRows::Op;
using GeoFileRows::Table;
using GeoFileRows::Values;

// An unreadable angle counts as 0 degrees, so one bad cell does not stop the file.
double angle(const QString& text) {
    try {
        return VlmFunctions::DmsTextToDegrees(text);
    } catch (const VlmError&) {
        return 0;
    }
}

// Reading state for one file. traverse stays 0 until the first heading, and counter is the next
// SortNumber within the current traverse. line and position are set by Parse before a handler
// runs, and op() stamps them on each operation.
struct Reader {
    GeoFileRows::Parsed out;
    int traverse = 0;
    int counter = 1;
    int line = 0;
    qint64 position = 0;
    // Levelling points this file appended, by line and name.
    QSet<QPair<int, QString>> levelled;

    Op op(Op::Kind kind, Table table) const {
        Op o;
        o.kind = kind;
        o.table = table;
        o.line = line;
        o.position = position;
        return o;
    }
    void add(const Op& o) { out.ops.append(o); }

    // With a match and no values, an existing line is left unchanged and a missing one is created
    // with this number.
    void ensureLine(int type) {
        Op o = op(Op::Kind::FindOrAppend, Table::Move);
        o.moveType = type;
        o.match = {{QStringLiteral("Number"), traverse}};
        add(o);
    }

    // A levelling point of the current line: changed when the line has it,
    // appended otherwise.
    void levellingPoint(const QString& name, const Values& more) {
        // The line's Geomove row comes first, so that the point has a line to belong to.
        ensureLine(2);
        Op o = op(Op::Kind::FindOrAppend, Table::Levelling);
        o.match = {{QStringLiteral("Move"), traverse}, {QStringLiteral("NPoint"), name}};
        // The null Support clears whatever a found row held. A later EditLast sets it again if the
        // report gives one.
        o.values = {{QStringLiteral("SortNumber"), counter}, {QStringLiteral("Support"), QVariant()}};
        o.values += more;
        add(o);
        // The key is trimmed and case-folded to agree with how FindOrAppend compares names. Only a
        // name new to this line moves the counter on.
        const QPair<int, QString> key{traverse, name.trimmed().toCaseFolded()};
        if (!levelled.contains(key)) {
            levelled.insert(key);
            ++counter;
        }
    }

    void r02(const QStringList& c) {
        // Text without a number reads as 0, so captions fail the test on c[1] even when they have
        // seven cells.
        if (c.size() != 7 || Number(c[1]) <= 0)
            return;
        Op o = op(Op::Kind::Append, Table::Fixed);
        o.values = {{QStringLiteral("NPoint"), c[2]},
                    {QStringLiteral("NSubPoint"), c[5]},
                    {QStringLiteral("X"), Number(c[3])},
                    {QStringLiteral("Y"), Number(c[4])}};
        if (!c[6].isEmpty())
            GeoFileRows::AddAngle(o.values, QStringLiteral("Dcut"), angle(c[6]));
        add(o);
    }

    void r03(const QStringList& c) {
        if (c.size() != 5)
            return;
        if (Number(c[1]) > 0) {
            Op o = op(Op::Kind::Append, Table::Station);
            o.values = {{QStringLiteral("Move"), traverse},
                        {QStringLiteral("SortNumber"), counter},
                        {QStringLiteral("NPoint"), c[2]}};
            if (!c[3].isEmpty())
                GeoFileRows::AddAngle(o.values, QStringLiteral("Lcut"), angle(c[3]));
            add(o);
            ++counter;
        }
        // A distance belongs to the station posted last. That may be the one appended just above
        // from the same line, or one from an earlier line, so the append must come first.
        if (Number(c[4]) > 0) {
            Op o = op(Op::Kind::EditLast, Table::Station);
            o.values = {{QStringLiteral("L"), Number(c[4])}};
            add(o);
        }
    }

    // Returns true when the line held a known total, and the caller then does not try it as a
    // table row. The first keyword found wins. The keywords mix Latin look-alike letters such as
    // "i" into Cyrillic words, and retyping them in pure Cyrillic would stop them matching.
    bool r07Totals(const QString& text, const QString& lower) {
        const std::pair<const char*, const char*> project[] = {{"кiлькiсть вихiдних пунктiв", "ColInitPt"},
                                                               {"кiлькiсть вузлових пунктiв", "ColNodalPt"},
                                                               {"кiлькiсть ходiв", "ColCourse"}};
        for (const auto& [keyword, column] : project) {
            const QString k = QString::fromUtf8(keyword);
            // The position is found in the lowercased copy but used on the original text, which
            // relies on lowercasing keeping the length.
            const qsizetype at = lower.indexOf(k);
            if (at < 0)
                continue;
            // FindEdit never appends, so a total cannot create a project row. The number is read
            // after the keyword and one separator character, and the clamp keeps the rounded value
            // within a 32-bit integer.
            Op o = op(Op::Kind::FindEdit, Table::Project);
            o.values = {
                {QString::fromLatin1(column),
                 qint64(std::llround(std::clamp(Number(text.mid(at + k.size() + 1).trimmed()), -2e9, 2e9)))}};
            add(o);
            return true;
        }
        // divide converts the printed figure to the stored one: 90 minutes divided by 60 is kept
        // as 1.5 degrees. A divide of 0 is no divisor but marks the ratio entry, which is read
        // differently below.
        const struct {
            const char* keyword;
            const char* column;
            double divide;
        } moves[] = {{"кутова нев`язка в минутах", "DifAngular", 60},
                     {"допустима кутова нев`вязка", "NormDifAngular", 60},
                     {"нев`язка по x-ам в метpах", "DifX", 1},
                     {"нев`язка по y-ам в метpах", "DifY", 1},
                     {"довжина ходу в метрах", "LenCourse", 1},
                     {"лiнiйна нев`язка в метpах", "LenDif", 1},
                     {"вiдносна нев`язка", "DifRelative", 0}};
        for (const auto& m : moves) {
            const QString k = QString::fromUtf8(m.keyword);
            const qsizetype at = lower.indexOf(k);
            if (at < 0)
                continue;
            double value = 0;
            if (m.divide == 0) {
                // Reading starts three characters after the start of "1:", so "1: 2500" gives
                // 2500. Without a ratio the value is 0.
                const qsizetype ratio = text.indexOf(QStringLiteral("1:"));
                value = ratio < 0 ? 0 : Number(text.mid(ratio + 3).trimmed());
            } else {
                value = Number(text.mid(at + k.size() + 1).trimmed()) / m.divide;
            }
            // moveType stays at its default 0 here, whereas levelling lines use 2.
            Op o = op(Op::Kind::FindOrAppend, Table::Move);
            o.match = {{QStringLiteral("Number"), traverse}};
            o.values = {{QString::fromLatin1(m.column), value}};
            add(o);
            return true;
        }
        return false;
    }

    void r07(const QStringList& c) {
        // Rows ahead of the first heading are ignored, since they would have no traverse to belong
        // to.
        if (c.size() != 12 || traverse <= 0)
            return;
        if (!c[1].isEmpty()) {
            Op o = op(Op::Kind::Append, Table::Station);
            o.values = {{QStringLiteral("Move"), traverse},
                        {QStringLiteral("SortNumber"), counter},
                        {QStringLiteral("NPoint"), c[1]}};
            if (!c[2].isEmpty())
                GeoFileRows::AddAngle(o.values, QStringLiteral("Lcut"), angle(c[2]));
            // The report gives the correction as an angle; stations keep it in seconds.
            if (!c[3].isEmpty())
                o.values.append({QStringLiteral("EdLcut"), angle(c[3]) * 3600});
            if (!c[10].isEmpty())
                o.values.append({QStringLiteral("X"), Number(c[10])});
            if (!c[11].isEmpty())
                o.values.append({QStringLiteral("Y"), Number(c[11])});
            add(o);
            ++counter;
        }
        // The angle in c[4] decides: without it, the distance and its correction in the next two
        // cells are not read either.
        if (!c[4].isEmpty()) {
            Op o = op(Op::Kind::EditLast, Table::Station);
            GeoFileRows::AddAngle(o.values, QStringLiteral("Dcut"), angle(c[4]));
            if (!c[5].isEmpty())
                o.values.append({QStringLiteral("L"), Number(c[5])});
            // The correction is stored as a tenth of the printed figure, so 25 becomes 2.5.
            if (!c[6].isEmpty())
                o.values.append({QStringLiteral("EdL"), Number(c[6]) / 10});
            add(o);
        }
    }

    void u02(const QStringList& c) {
        if (c.size() != 4 || Number(c[1]) <= 0 || Number(c[3]) <= 0)
            return;
        // Heights go only to fixed points the project already has, found by name. An unknown name
        // adds nothing, so the points must be there before this file is imported.
        Op o = op(Op::Kind::FindEdit, Table::Fixed);
        o.match = {{QStringLiteral("NPoint"), c[2]}};
        o.values = {{QStringLiteral("Z"), Number(c[3])}};
        add(o);
    }

    void u03(const QStringList& c) {
        if (c.size() != 5)
            return;
        // The point is posted before its height difference, so that EditLast below reaches this
        // row. That also holds when the point was found and not appended.
        if (Number(c[1]) > 0)
            levellingPoint(c[2], {});
        if (Number(c[3]) != 0) {
            Op o = op(Op::Kind::EditLast, Table::Levelling);
            // Differences are stored in thousandths of the printed unit: 1.234 becomes 1234.
            o.values = {{QStringLiteral("Exces"), Number(c[3]) * 1000}};
            if (!c[4].isEmpty())
                o.values.append({QStringLiteral("Support"), Integer(c[4])});
            add(o);
        }
    }

    void u05(const QStringList& c) {
        if (c.size() != 6)
            return;
        if (Number(c[5]) > 0)
            levellingPoint(c[1], {{QStringLiteral("Z"), Number(c[5])}});
        if (Number(c[3]) != 0) {
            Op o = op(Op::Kind::EditLast, Table::Levelling);
            if (!c[2].isEmpty())
                o.values.append({QStringLiteral("Support"), Integer(c[2])});
            // The correction is the adjusted difference less the measured one, both scaled: 1.234
            // measured and 1.236 adjusted give 1236 - 1234 = 2.
            const double exces = Number(c[3]) * 1000;
            o.values.append({QStringLiteral("Exces"), exces});
            if (!c[4].isEmpty())
                o.values.append({QStringLiteral("Correction"), Number(c[4]) * 1000 - exces});
            add(o);
        }
    }
};
} // namespace

Kind KindOfFile(const QString& fileName) {
    // Only the last three characters count, in either case, so "a.r07" gives R07. The dot is not
    // checked.
    const QString ext = fileName.trimmed().right(3).toUpper();
    const std::pair<const char*, Kind> kinds[] = {{"R02", Kind::R02}, {"R03", Kind::R03}, {"R07", Kind::R07},
                                                  {"U02", Kind::U02}, {"U03", Kind::U03}, {"U05", Kind::U05}};
    for (const auto& [name, kind] : kinds)
        if (ext == QLatin1String(name))
            return kind;
    return Kind::None;
}

QStringList Cells(const QString& line) {
    QStringList cells = line.split(QChar(0x00A6));
    // Whatever follows the last bar is dropped. split returns at least one piece, so this cannot
    // fail on an empty line, and a line without bars ends up with no cells and fails every
    // handler's count test. Cell 0 is the text before the first bar, which is why the handlers
    // read from c[1].
    cells.removeLast();
    for (QString& c : cells) {
        // Restores a missing leading zero: ".5" becomes "0.5" and "-.5" becomes "-0.5".
        c = c.trimmed();
        if (c.startsWith(QLatin1Char('.')))
            c.prepend(QLatin1Char('0'));
        else if (c.startsWith(QStringLiteral("-.")))
            c = QStringLiteral("-0") + c.mid(1);
    }
    return cells;
}

GeoFileRows::Parsed Parse(const QByteArray& bytes, Kind kind) {
    Reader r;
    r.out.size = bytes.size();
    if (kind == Kind::None)
        return r.out;
    // R02 and U02 list fixed points, which belong to no traverse, so headings are not looked for
    // there.
    const bool counted = kind != Kind::R02 && kind != Kind::U02;
    for (const GeoFileRows::Line& l : GeoFileRows::Lines(bytes)) {
        r.line = l.number;
        r.position = l.end;
        const QString text = VlmFunctions::OemToAnsiText(l.bytes);
        const QString lower = text.toLower();
        // The word for a traverse is accepted in three spellings, the last two differing only in a
        // Cyrillic or Latin "i". The two spaces on each side keep longer words and running text
        // from counting as headings.
        if (counted &&
            (lower.contains(u"  ход  "_s) || lower.contains(u"  хід  "_s) || lower.contains(u"  хiд  "_s))) {
            ++r.traverse;
            // Sort numbers start again at 1 in each traverse.
            r.counter = 1;
        }
        const QStringList cells = Cells(text);
        switch (kind) {
        case Kind::R02:
            r.r02(cells);
            break;
        case Kind::R03:
            r.r03(cells);
            break;
        case Kind::R07:
            // Totals are tried first because they are recognised by their wording, not by the cell
            // layout.
            if (!r.r07Totals(text, lower))
                r.r07(cells);
            break;
        case Kind::U02:
            r.u02(cells);
            break;
        case Kind::U03:
            r.u03(cells);
            break;
        case Kind::U05:
            r.u05(cells);
            break;
        case Kind::None:
            break;
        }
    }
    return r.out;
}

} // namespace InventGradSurvey
