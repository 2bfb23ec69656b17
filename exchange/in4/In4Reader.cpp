/*
 * Turns the bytes of an exchange file into an In4File in one forward pass. The entry points hand a
 * device to Walker::run, which pulls lines from LineFeed, cuts them with CutLine and either
 * refills one block's value table or adds rows to a point group. The tables outlive their blocks,
 * so a group takes copies of them as they stand when it ends, and the order of blocks in the file
 * decides what it belongs to. A VlmError stops the reading, while a Finding is noted and the
 * reading goes on. RingWalk judges the rings during the pass and can walk the stored rows
 * afterwards; the address helpers work on plain texts.
 */
#include "exchange/in4/In4Reader.h"

#include "common/VlmFunctionsText.h"
#include "geometry/RingClosure.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace In4 {
namespace {
QString trimBlanks(const QString& text) {
    return VlmFunctions::detail::trimText(text);
}

// A line of 0 and an empty code leave their parts out, so the same helper words faults of the
// whole file and of a single value.
QString fault(const QString& path, int line, const QString& code, const QString& text) {
    QString where = QStringLiteral("Файл \"%1\"").arg(path);
    if (line > 0)
        where += QStringLiteral(", строка %1").arg(line);
    if (!code.isEmpty())
        where += QStringLiteral(", код %1").arg(code);
    return where + QStringLiteral(": ") + text;
}

// The value's piece of the table, for the error texts.
struct Source {
    // Path and value are held by reference, so a Source must not outlive the call it is built for.
    const QString& path;
    const Value& value;
    QString code;
    [[noreturn]] void fail(const QString& text) const { throw VlmError(fault(path, value.Line, code, text)); }
};

// Numbers::digits has made sure of a digit before it comes here; a number too large for int still
// fails, and that refuses the whole file instead of giving a finding.
int integerOfDigits(const Source& s, const QString& text) {
    bool ok = false;
    const int v = VlmFunctions::DigitsOnly(text).toInt(&ok);
    if (!ok)
        s.fail(QStringLiteral("%1 не является правильным целым числом").arg(quotedText(text)));
    return v;
}

double strictNumber(const Source& s, const QString& text) {
    try {
        return VlmFunctions::StrToFloatLocal(VlmFunctions::NormalizeNumberText(text, 0));
    } catch (const VlmError& e) {
        // The conversion's message knows nothing of the file, so it is thrown again with path,
        // line and code in front.
        s.fail(e.message());
    }
}

bool asciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Whether the lenient reading of a number keeps the text whole: only
// blanks, a sign and "." for "," would be dropped or changed.
bool plainNumber(const QString& text) {
    // Builds the text as it should look after the lenient reading: " +1 200.5" becomes "1200,5".
    // If NormalizeNumberText returns anything else, it dropped or changed more than that, and the
    // text is refused.
    QString t;
    for (QChar c : text)
        if (c.unicode() > ' ')
            t += c == QLatin1Char('.') ? QLatin1Char(',') : c;
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    return !t.isEmpty() && VlmFunctions::NormalizeNumberText(text, 0) == t;
}

// The checks of the numbers read from a group: what is no number is reported
// and left out.
class Numbers {
public:
    // The path is kept by reference and must outlive this object. With a null findings list, a
    // value that is no number is left out without a report.
    Numbers(const QString& path, QList<Finding>* findings) : m_path(path), m_findings(findings) {}

    // A number converted strictly, or none (with a finding) when its text is
    // more than a number.
    std::optional<double> real(const Value& v, const QString& code, const QString& text) {
        if (!plainNumber(text)) {
            notANumber(v, code, text);
            return std::nullopt;
        }
        // A text can pass plainNumber and still fail here; that throws, so the caller gets either
        // a number, none with a finding, or a refused file.
        return strictNumber({m_path, v, code}, text);
    }
    // The integer of the text's digits, or none (with a finding) when it has
    // no digit.
    std::optional<int> digits(const Value& v, const QString& code, const QString& text) {
        // One ASCII digit anywhere is enough, so this is looser than real(): a text such as "12 м"
        // passes here and is refused there.
        if (std::none_of(text.cbegin(), text.cend(), asciiDigit)) {
            notANumber(v, code, text);
            return std::nullopt;
        }
        return integerOfDigits({m_path, v, code}, text);
    }

private:
    void notANumber(const Value& v, const QString& code, const QString& text) {
        if (m_findings)
            m_findings->append(
                {v.Line, QStringLiteral("%1 не является числом, значение не записано").arg(quotedText(text)),
                 code});
    }

    const QString& m_path;
    QList<Finding>* m_findings;
};

// A coordinate or height of a point line: the plain form (sign, digits,
// "," and digits) converted at once, any other through the strict
// conversion of the parcel's numbers; none when the text is no finite number.
std::optional<double> coordinateOf(const QString& text) {
    // A text of 64 characters or more is not refused for its length; it takes the slower strict
    // way below.
    char buffer[64];
    const qsizetype n = text.size();
    bool plain = n > 0 && n < qsizetype(sizeof buffer);
    bool separator = false, digit = false;
    for (qsizetype i = 0; plain && i < n; ++i) {
        const QChar c = text[i];
        if (asciiDigit(c)) {
            digit = true;
            buffer[i] = char(c.unicode());
        } else if (c == QLatin1Char(',') && !separator && digit) {
            // A comma counts once and after a digit, so ",5" and "1,2,3" leave the fast way. It is
            // written as "." because from_chars knows no other separator.
            separator = true;
            buffer[i] = '.';
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0) {
            buffer[i] = char(c.unicode());
        } else {
            plain = false;
        }
    }
    double v = 0;
    if (plain && digit) {
        // from_chars takes a leading "-" but not a leading "+", so "+5" has to be read from its
        // second character.
        const char* from = buffer[0] == '+' ? buffer + 1 : buffer;
        // A number outside the double range comes back as an error code and is treated as no
        // number.
        if (std::from_chars(from, buffer + n, v).ec != std::errc())
            return std::nullopt;
    } else {
        // Empty texts, a lone sign and forms with dots or blanks end up here; what plainNumber
        // refuses is never converted, so no leniency slips into a coordinate.
        if (!plainNumber(text))
            return std::nullopt;
        try {
            v = VlmFunctions::StrToFloatLocal(VlmFunctions::NormalizeNumberText(text, 0));
        } catch (const VlmError&) {
            return std::nullopt;
        }
    }
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

Value valueOf(const ValueTable& t, const char* code) {
    return t.value(QString::fromLatin1(code));
}

// The lines of a file, read a chunk at a time and converted one by one,
// so that neither the file's bytes nor its lines are held whole.
class LineFeed {
public:
    // The first line is fetched at once, so More() and Current() are right from the start and the
    // constructor can throw like Advance(). Device and path are held by reference and must outlive
    // the feed.
    LineFeed(QIODevice& in, const QString& path) : m_in(in), m_path(path), m_total(in.size()) {
        m_more = fetch();
    }
    bool More() const { return m_more; }
    const QString& Current() const { return m_current; }
    // The 1-based number of the current line.
    int Number() const { return int(m_number); }
    void Advance() { m_more = fetch(); }
    // Counts the bytes of delivered lines with their breaks, not what was read ahead into the
    // buffer.
    qint64 Consumed() const { return m_consumed; }
    qint64 Total() const { return m_total; }
    // Whether the last line ended with a line break.
    bool EndedWithBreak() const { return m_broken; }

private:
    // Looks for a line end in the buffer and delivers the line, or else drops the delivered bytes,
    // reads another chunk and tries again. The last line without a break is delivered once m_end
    // is set; an empty file gives no line at all.
    bool fetch() {
        constexpr qint64 kChunk = 1 << 20;
        for (;;) {
            const qsizetype n = m_buffer.size();
            qsizetype i = m_scanned;
            while (i < n && m_buffer.at(i) != '\r' && m_buffer.at(i) != '\n')
                ++i;
            // Remembers how far the search went, so a line spread over several chunks is not
            // scanned again from its start.
            m_scanned = i;
            // A CR at the end of the buffer may begin a CR LF.
            const bool found = i < n && !(m_buffer.at(i) == '\r' && i + 1 == n && !m_end);
            // Checked before a line end is required, so an endless line is refused while it grows
            // and the buffer stays near the limit plus one chunk.
            if (i - m_at > kMaxLineBytes)
                throw VlmError(
                    fault(m_path, int(m_number + 1), QString(), u"строка длиннее 16 МБ, файл не читается"_s));
            if (found || (m_end && m_at < n)) {
                qsizetype next = i;
                // CR LF counts as one break. With i equal to n the file ended without a break, and
                // the line is the rest of the buffer.
                if (i < n)
                    next = i + (m_buffer.at(i) == '\r' && i + 1 < n && m_buffer.at(i + 1) == '\n' ? 2 : 1);
                // fromRawData does not copy the bytes; the view serves this conversion and is gone
                // before the buffer changes.
                m_current =
                    CodePage::fromCp1251(QByteArray::fromRawData(m_buffer.constData() + m_at, i - m_at));
                m_broken = i < n;
                m_consumed += next - m_at;
                m_at = m_scanned = next;
                ++m_number;
                return true;
            }
            if (m_end)
                return false;
            m_buffer.remove(0, m_at);
            // Both positions are offsets into the buffer and must move with the bytes just removed
            // from its front.
            m_scanned -= m_at;
            m_at = 0;
            const QByteArray more = m_in.read(kChunk);
            // An empty read can mean the end or an error, so a file device is asked for its error;
            // otherwise a failed read would pass for a short file.
            if (more.isEmpty()) {
                if (m_in.isOpen() && qobject_cast<QFileDevice*>(&m_in) &&
                    static_cast<QFileDevice&>(m_in).error() != QFileDevice::NoError)
                    throw VlmError(
                        fault(m_path, 0, QString(), u"не удалось прочитать файл: "_s + m_in.errorString()));
                // The loop runs once more after this: a CR held back at the end of the buffer now
                // counts as a break, and a rest without a break becomes the last line.
                m_end = true;
            } else {
                m_buffer += more;
            }
        }
    }

    QIODevice& m_in;
    const QString& m_path;
    qint64 m_total = 0, m_consumed = 0;
    QByteArray m_buffer;
    qsizetype m_at = 0, m_scanned = 0; // the current line's start; how far the search for its end went
    bool m_end = false, m_more = false, m_broken = false;
    qint64 m_number = 0;
    QString m_current;
};

// Holds the state of one reading. m_kind and m_tables carry over from block to block, so several
// point groups after one SR block are all SR groups. run() moves the result out, so a Walker
// serves a single run.
class Walker {
public:
    Walker(const QString& path, const ReadProgress& progress) : m_path(path), m_progress(progress) {
        m_file.Path = path;
    }

    // The outer loop decides from a line what it begins, the inner one takes lines until something
    // else begins. A further "N=" line ends a block but belongs to a point group already open; an
    // opener ends both.
    In4File run(QIODevice& in) {
        LineFeed lines(in, m_path);
        while (lines.More()) {
            int state = NoBlock;
            // Copied, because Advance() replaces the feed's current line.
            const QString head = lines.Current();
            const BlockKind opener = OpenerKind(head);
            if (opener != NoBlock) {
                state = opener;
                m_kind = opener;
            } else if (head.startsWith(QLatin1String("N="))) {
                // 5 lies past the BlockKind values and stands for an open point group; m_kind
                // keeps the block the group follows.
                state = 5;
                m_group = PointGroup();
                m_group.FirstLine = lines.Number();
                m_lastComma = false;
            }
            m_pieces.clear();
            // Reached only before the first opener or "N=" line, since the inner loop stops
            // nowhere but at one of these or at the end of the file. Such leading lines are
            // skipped without a finding.
            if (state == NoBlock) {
                lines.Advance();
                report(lines);
                continue;
            }
            bool first = true;
            int last = 0;
            while (lines.More()) {
                // A reference into the feed: it must not be used after the Advance() below.
                const QString& line = lines.Current();
                // The line that opened the block would otherwise end it at once, and the outer
                // loop would meet the same line forever.
                if (!first) {
                    if (OpenerKind(line) != NoBlock)
                        break;
                    if (state != 5 && line.startsWith(QLatin1String("N=")))
                        break;
                }
                first = false;
                const int number = lines.Number();
                bool unbalanced = false;
                // A block gathers the pieces of all its lines until closeBlock; in a point group
                // pointLine empties the list after each row.
                for (const Piece& p : CutLine(line, &unbalanced))
                    m_pieces.append({p, number});
                if (unbalanced)
                    m_file.Findings.append(
                        {number, u"незакрытая кавычка, остаток строки пропущен"_s, QString()});
                if (state == 5) {
                    const QString t = trimBlanks(line);
                    // Blank lines and "#" lines give no row and leave m_lastComma alone, so they
                    // cannot hide that the last row was meant to go on.
                    if (!t.isEmpty() && !t.startsWith(QLatin1Char('#'))) {
                        pointLine(number);
                        m_lastComma = t.endsWith(QLatin1Char(','));
                    }
                }
                last = number;
                lines.Advance();
                report(lines);
            }
            if (state == 5) {
                // Only a group that runs to the end of the file can be cut by it. The check has to
                // come before endGroup, which moves the group away.
                if (!lines.More())
                    checkEnd(lines.EndedWithBreak());
                endGroup(last);
            } else {
                closeBlock(BlockKind(state));
            }
        }
        m_file.CoordSystem = m_tables[BlockBL].value(QStringLiteral("CS")).Text;
        return std::move(m_file);
    }

private:
    struct LinePiece {
        Piece piece;
        int line;
    };

    void report(const LineFeed& lines) {
        if (m_progress)
            m_progress(lines.Consumed(), lines.Total());
    }

    // Whether the group's rows are stored (a parcel's contour, a land use,
    // a neighbour): their values that are no number are findings.
    bool stored() const { return m_kind == BlockSR || m_kind == BlockCL || m_kind == BlockNB; }
    // Whether the group's rows are stored as rings (a contour, a land use).
    bool rings() const { return m_kind == BlockSR || m_kind == BlockCL; }

    // Marks the group but keeps it in the file, so one reading can report many faults.
    void faulty(int line, const QString& code, const QString& text) {
        m_group.Faulty = true;
        m_file.Findings.append({line, text + u", участок не записан"_s, code});
    }

    void pointLine(int line) {
        // Tested before the row is added: the millionth row is accepted and the next one refuses
        // the file.
        if (m_group.Points.size() >= kMaxGroupPoints)
            throw VlmError(fault(m_path, line, QString(), u"в группе точек больше миллиона точек"_s));
        PointRow row;
        row.Line = line;
        // These point into m_pieces and hold until it is cleared at the end. If a name occurs
        // twice, its last piece counts.
        const QString *x = nullptr, *y = nullptr, *h = nullptr;
        for (const LinePiece& lp : std::as_const(m_pieces)) {
            const QString& name = lp.piece.Name;
            if (name == QLatin1String("NP"))
                row.NP = lp.piece.Value;
            else if (name == QLatin1String("X"))
                x = &lp.piece.Value;
            else if (name == QLatin1String("Y"))
                y = &lp.piece.Value;
            else if (name == QLatin1String("H"))
                h = &lp.piece.Value;
        }
        const auto take = [&](const QString* text, const char* code, double& value, bool& given) {
            if (!text || text->isEmpty())
                return;
            // Set before the conversion, so a bad text still counts as given. The value stays 0,
            // but the row is not also reported as lacking that coordinate, nor taken for the empty
            // row that ends the ring list.
            given = true;
            if (const std::optional<double> v = coordinateOf(*text))
                value = *v;
            else if (stored())
                faulty(line, QString::fromLatin1(code), u"%1 не является числом"_s.arg(quotedText(*text)));
        };
        take(x, "X", row.X, row.HasX);
        take(y, "Y", row.Y, row.HasY);
        take(h, "H", row.H, row.HasH);
        // One coordinate without the other is no place: the missing one is
        // not taken for 0. (A row with neither ends the ring list.)
        if (stored() && row.HasX != row.HasY)
            faulty(line, row.HasX ? u"Y"_s : u"X"_s,
                   u"нет координаты %1"_s.arg(row.HasX ? QLatin1Char('Y') : QLatin1Char('X')));
        // A ring's vertex takes its number from its name, and the unnamed
        // vertices after it count on from there: a number past the doubles'
        // whole numbers cannot be counted on.
        if (rings() && !row.NP.isEmpty() && !RingWalk::NameNumberFits(row.NP))
            faulty(line, u"NP"_s, u"номер точки %1 слишком велик"_s.arg(quotedText(row.NP)));
        // A faulty row is stored as well, so the later checks of the ring see the full list.
        m_group.Points.append(row);
        m_pieces.clear();
    }

    // The file ends in this group: a last point line that goes on (ends
    // with a comma), or a last line without its break in a ring left open,
    // shows a file cut in the middle of the list.
    void checkEnd(bool endedWithBreak) {
        if (!stored() || m_group.Points.isEmpty())
            return;
        // A trailing comma is enough by itself, even with a line break after it. A missing break
        // counts only with an open ring, since a complete file may simply lack the last break.
        if (m_lastComma || (!endedWithBreak && RingWalk::LeftOpen(m_group.Points)))
            faulty(m_group.Points.last().Line, QString(), u"файл обрывается посреди списка точек"_s);
    }

    // Replaces the table of this kind, so codes the new block does not repeat are gone, while the
    // tables of the other kinds stay. A code given twice keeps its last value and line.
    void closeBlock(BlockKind kind) {
        ValueTable& t = m_tables[kind];
        t.clear();
        const QStringList& kept = KeptCodes(kind);
        for (const LinePiece& lp : std::as_const(m_pieces))
            if (kept.contains(lp.piece.Name))
                t.insert(lp.piece.Name, {lp.piece.Value, lp.line});
        for (Value& v : t)
            v.Text = BlankEmptyMarkers(v.Text);
    }

    // A row without X and Y ends the ring list: rows with coordinates after
    // it, or a ring it cuts short of three places, show a list cut inside a
    // ring, which is no boundary.
    void checkCut() {
        if (!rings())
            return;
        const PointRows& rows = m_group.Points;
        // Becomes the index of the first row with neither coordinate, or the row count when there
        // is none.
        qsizetype empty = 0;
        while (empty < rows.size() && (rows[empty].HasX || rows[empty].HasY))
            ++empty;
        if (empty == rows.size())
            return;
        const int line = rows[empty].Line;
        for (qsizetype i = empty + 1; i < rows.size(); ++i)
            if (rows[i].HasX || rows[i].HasY) {
                faulty(line, QString(), u"нет координат X и Y, а за строкой следуют точки"_s);
                // One finding is enough; the ring before the empty row is then not judged as well.
                return;
            }
        if (RingWalk::CutShort(rows))
            faulty(line, QString(), u"нет координат X и Y, в контуре меньше трёх точек"_s);
    }

    // Closes the group with the state of this moment. checkCut has to come first, because it marks
    // m_group and adds findings before the group is moved into the file.
    void endGroup(int lastLine) {
        checkCut();
        m_group.Kind = BlockKind(m_kind);
        m_group.LastLine = lastLine;
        // Copies, so a later block that clears and refills a table does not change this group.
        m_group.BL = m_tables[BlockBL];
        m_group.SR = m_tables[BlockSR];
        m_group.CL = m_tables[BlockCL];
        m_group.NB = m_tables[BlockNB];
        // The conversion may throw, for instance on an impossible date, and then the whole file is
        // refused; milder faults go into the file's findings.
        if (m_group.Kind == BlockSR)
            m_group.Parcel = ParcelFromTables(m_group.BL, m_group.SR, m_path, &m_file.Findings);
        if (m_group.Kind == BlockNB && m_group.Points.size() >= 2 &&
            !m_group.NB.value(QStringLiteral("NM")).Text.isEmpty()) {
            // A coordinate the row does not give stands as 0 in the arrow.
            const PointRow a = m_group.Points[0];
            const PointRow b = m_group.Points[1];
            m_group.Arrow = PointGroup::ArrowPlace{a.X, a.Y, b.X, b.Y};
        }
        m_file.Groups.append(std::move(m_group));
        // Gives the moved-from member a defined empty state again.
        m_group = PointGroup();
    }

    QString m_path;
    ReadProgress m_progress;
    In4File m_file;
    int m_kind = NoBlock;
    QList<LinePiece> m_pieces;
    // Indexed by BlockKind; slot 0 stays unused, because no block is closed as NoBlock.
    ValueTable m_tables[5];
    PointGroup m_group;
    bool m_lastComma = false; // the group's last point line ends with a comma
};
} // namespace

// Counts point groups, not SR blocks: a block followed by two groups would count twice, one
// without points not at all, and groups marked Faulty are included.
int In4File::ParcelCount() const {
    int n = 0;
    for (const PointGroup& g : Groups)
        if (g.Kind == BlockSR)
            ++n;
    return n;
}

// The comma must be the third character, so "SR,SC=1" opens a block while "SR=1" and " SR," do
// not.
BlockKind OpenerKind(const QString& line) {
    if (line.size() < 3 || line[2] != QLatin1Char(','))
        return NoBlock;
    const QStringView tag = QStringView(line).left(2);
    if (tag == QLatin1String("BL"))
        return BlockBL;
    if (tag == QLatin1String("SR") || tag == QLatin1String("ST"))
        return BlockSR;
    if (tag == QLatin1String("CL"))
        return BlockCL;
    if (tag == QLatin1String("NB"))
        return BlockNB;
    return NoBlock;
}

// The lists are static, so the returned reference stays valid. Codes such as LM and SL occur for
// both SR and CL, which is why each kind has a table of its own.
const QStringList& KeptCodes(BlockKind kind) {
    static const QStringList bl = {"DS", "SD", "SZ", "CS", "HS", "GL", "ZM", "BC", "AB", "PB", "MB"};
    static const QStringList sr = {"SC", "AD", "TM", "MP", "AS", "PS", "NM", "PF", "VP", "AU",
                                   "KZ", "EV", "KF", "KU", "PP", "CV", "PZ", "FL", "CM", "TD",
                                   "GA", "PV", "LM", "LS", "LE", "MO", "TX", "MS", "SL"};
    static const QStringList cl = {"CI", "LC", "CN", "AL", "PL", "LM", "LS", "LE", "MO", "ML", "SL"};
    static const QStringList nb = {"NM", "NN"};
    static const QStringList none;
    switch (kind) {
    case BlockBL:
        return bl;
    case BlockSR:
        return sr;
    case BlockCL:
        return cl;
    case BlockNB:
        return nb;
    default:
        return none;
    }
}

QString CleanValue(const QString& value) {
    if (value.isEmpty())
        return value;
    // A single quote anywhere makes the whole value a quoted one: 12.5 becomes "12,5", but the
    // same number in quotes keeps its dot.
    if (!value.contains(QLatin1Char('"'))) {
        QString v = value;
        v.replace(QLatin1Char('.'), QLatin1Char(','));
        return trimBlanks(v);
    }
    QString v;
    v.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size() && value[i + 1] == QLatin1Char('"')) {
            v += QLatin1Char('"');
            ++i;
        } else if (c == QLatin1Char('"')) {
            // A blank takes the quote's place, so the outer quotes vanish in the trimming, while
            // quoted items in a list leave blanks around the comma.
            v += QLatin1Char(' ');
        } else {
            v += c;
        }
    }
    return trimBlanks(v);
}

// Walks the line once and cuts at each comma met outside quotes. "SR,SC=12" gives the piece SR
// with an empty value and the piece SC with 12.
QList<Piece> CutLine(const QString& line, bool* unbalanced) {
    QList<Piece> pieces;
    if (unbalanced)
        *unbalanced = false;
    auto add = [&](qsizetype from, qsizetype to) {
        const QString text = line.mid(from, to - from);
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq < 0)
            pieces.append({text, QString()});
        else
            pieces.append({text.left(eq), CleanValue(text.mid(eq + 1))});
    };
    bool quoted = false;
    qsizetype start = 0;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"')) {
            // A quote right after a backslash belongs to the text and does not switch the state,
            // so a comma behind it is still judged by the quotes around it.
            if (i == 0 || line[i - 1] != QLatin1Char('\\'))
                quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            add(start, i);
            start = i + 1;
            continue;
        }
        // The last piece is added with the last character. A trailing comma has already left by
        // continue, so "A=1," gives one piece, and an unfinished quote adds nothing.
        if (i == n - 1 && !quoted)
            add(start, n);
    }
    if (quoted && unbalanced)
        *unbalanced = true;
    return pieces;
}

QString BlankEmptyMarkers(const QString& value) {
    if (!value.contains(QLatin1Char('-')))
        return value;
    QString out;
    out.reserve(value.size());
    qsizetype start = 0;
    const qsizetype n = value.size();
    // Runs one step past the end so that the last item is flushed too. "a|-|b" becomes "a||b": the
    // separators stay, and the items keep their positions.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && value[i] != QLatin1Char(',') && value[i] != QLatin1Char('|'))
            continue;
        const QString item = value.mid(start, i - start);
        if (trimBlanks(item) != QLatin1String("-"))
            out += item;
        if (i < n)
            out += value[i];
        start = i + 1;
    }
    return out;
}

// Works from the two tables alone. A text that is no number leaves its field unset with a finding,
// whereas an impossible date or a number its conversion cannot take throws.
ParcelValues ParcelFromTables(const ValueTable& bl, const ValueTable& sr, const QString& path,
                              QList<Finding>* findings) {
    ParcelValues p;
    Numbers numbers(path, findings);
    p.DS = valueOf(bl, "DS").Text;
    p.SD = valueOf(bl, "SD").Text;
    p.SC = valueOf(sr, "SC").Text;
    // "12345" becomes "0120345", the seven characters that the IKN below splits into "012:0345".
    if (p.SC.size() == 5)
        p.SC = QLatin1Char('0') + p.SC.left(2) + QLatin1Char('0') + p.SC.mid(2, 3);
    p.IKN = p.DS + QLatin1Char(':') + p.SD + QLatin1Char(':');
    // A shorter SC goes in whole; of a longer one the first seven characters count.
    if (p.SC.size() < 7)
        p.IKN += p.SC;
    else
        p.IKN += p.SC.left(3) + QLatin1Char(':') + p.SC.mid(3, 4);
    // Must be known before AS is read, because it decides whether the area is multiplied: with 1
    // an AS of 1,5 becomes 15000.
    p.AreaType = valueOf(bl, "SZ").Text.contains(u"га"_s) ? 1 : 0;

    const QString csCode = QStringLiteral("CS");
    const Value cs = valueOf(bl, "CS");
    const QStringList csItems = VlmFunctions::SplitList(cs.Text);
    if (!csItems.isEmpty() && !csItems[0].isEmpty())
        p.CoordSystem = numbers.digits(cs, csCode, csItems[0]);
    if (csItems.size() > 1 && !csItems[1].isEmpty())
        p.CoordParam = csItems[1];
    const Value hs = valueOf(bl, "HS");
    if (trimBlanks(hs.Text).isEmpty())
        p.CoordHeight = 0;
    else
        p.CoordHeight = numbers.digits(hs, QStringLiteral("HS"), hs.Text);
    const Value mp = valueOf(sr, "MP");
    if (!trimBlanks(mp.Text).isEmpty())
        p.CoordDefinition = numbers.digits(mp, QStringLiteral("MP"), mp.Text);
    const Value as = valueOf(sr, "AS");
    if (!trimBlanks(as.Text).isEmpty()) {
        if (const std::optional<double> area = numbers.real(as, QStringLiteral("AS"), as.Text))
            p.Area = p.AreaType == 1 ? *area * 10000 : *area;
    }
    const Value ps = valueOf(sr, "PS");
    if (!trimBlanks(ps.Text).isEmpty())
        p.Perimetr = numbers.real(ps, QStringLiteral("PS"), ps.Text);
    p.AD = valueOf(sr, "AD").Text;

    const Value tm = valueOf(sr, "TM");
    const QStringList items = VlmFunctions::SplitList(tm.Text);
    // Without one of these two marks as first item TM stays unset, and a date or cost after it is
    // not read.
    if (!items.isEmpty() && (items[0] == u"Н"_s || items[0] == u"Е"_s)) {
        const QString tmCode = QStringLiteral("TM");
        const Source s{path, tm, tmCode};
        ParcelValues::Valuation v;
        v.Normative = items[0] == u"Н"_s;
        // Only a ten-character item is tried as a date. One of another length leaves Date unset
        // without a finding, but "31.02.2020" has the right length and refuses the file.
        if (items.size() > 1 && items[1].size() == 10) {
            const QDate d = QDate::fromString(items[1], QStringLiteral("dd.MM.yyyy"));
            if (!d.isValid())
                s.fail(QStringLiteral("%1 не является правильной датой").arg(quotedText(items[1])));
            v.Date = d;
        }
        if (items.size() > 2 && !items[2].isEmpty())
            v.Cost = numbers.real(tm, tmCode, items[2]);
        p.TM = v;
    }
    return p;
}

In4File ReadIn4Bytes(const QByteArray& bytes, const QString& path, const ReadProgress& progress) {
    QBuffer in;
    // The data has to be set before the buffer is opened, as QBuffer ignores setData while open.
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    return Walker(path, progress).run(in);
}

In4File ReadIn4File(const QString& path, const ReadProgress& progress) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw VlmError(fault(path, 0, QString(), u"не удалось открыть файл: "_s + f.errorString()));
    return Walker(path, progress).run(f);
}

PointRows::PointRows(const QList<PointRow>& rows) {
    for (const PointRow& r : rows)
        append(r);
}

PointRows::PointRows(std::initializer_list<PointRow> rows) {
    for (const PointRow& r : rows)
        append(r);
}

// A name lies between the end of the row before and the row's own end: names "1", "" and "12" have
// the ends 1, 1 and 3. The index is not checked and must be below size().
PointRow PointRows::at(qsizetype i) const {
    const Packed& p = m_rows[size_t(i)];
    const qsizetype from = i == 0 ? 0 : m_rows[size_t(i - 1)].NameEnd;
    PointRow r;
    if (p.NameEnd > from)
        r.NP = m_names.mid(from, p.NameEnd - from);
    r.X = p.X;
    r.Y = p.Y;
    r.H = p.H;
    r.HasX = p.Given & 1;
    r.HasY = p.Given & 2;
    r.HasH = p.Given & 4;
    r.Line = p.Line;
    return r;
}

void PointRows::append(const PointRow& row) {
    // The name goes in first, because the row stores the length of m_names after it as its
    // NameEnd.
    m_names += row.NP;
    m_rows.push_back({row.X, row.Y, row.H, m_names.size(), row.Line,
                      quint8((row.HasX ? 1 : 0) | (row.HasY ? 2 : 0) | (row.HasH ? 4 : 0))});
}

bool PointRows::AnyHeight() const {
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const Packed& p) { return (p.Given & 4) != 0; });
}

// The rows are held by reference and must outlive the walk.
RingWalk::RingWalk(const PointRows& rows, double baseNumber) : m_rows(rows), m_number(baseNumber) {}

// m_start is set while a ring is open. For rows numbered 1, 2, 3, 1 with the fourth on the first,
// the fourth closes the ring and the next row starts another; without the fourth, a copy of the
// first is returned at the end.
bool RingWalk::Next(RingVertex& v) {
    if (m_done)
        return false;
    if (m_at < m_rows.size()) {
        const PointRow r = m_rows[m_at];
        if (r.HasX || r.HasY) {
            ++m_at;
            v = RingVertex();
            if (!r.NP.isEmpty()) {
                v.Name = r.NP;
                try {
                    // A number past the doubles' range is an infinity.
                    const long double n = VlmFunctions::StrToFloatLenient(r.NP, 1);
                    constexpr double kMax = std::numeric_limits<double>::max();
                    constexpr double kInfinity = std::numeric_limits<double>::infinity();
                    v.Number = std::fabs(n) <= kMax ? double(n) : (n > 0 ? kInfinity : -kInfinity);
                } catch (const VlmError&) {
                    v.Number = 1;
                }
            } else {
                // Counted in doubles: a number beyond 64 bits stays one.
                v.Number = std::trunc(m_number) + 1;
            }
            v.X = r.X;
            v.Y = r.Y;
            if (r.HasH)
                v.Z = r.H;
            // The next unnamed vertex counts on from this number without its fraction: after 7.5
            // comes 8.
            m_number = v.Number;
            m_last = v;
            if (m_start) {
                // The number must match as well as the place, so a vertex that touches the first
                // one under another number leaves the ring open.
                if (v.Number == m_start->Number && v.X == m_start->X && v.Y == m_start->Y)
                    m_start.reset();
            } else {
                m_start = v;
            }
            return true;
        }
        // Skips all that follows the empty row, so later rows never become vertices.
        m_at = m_rows.size();
    }
    // Set before the closing copy is returned, so the call after it gives false; CutShort also
    // tells the copy from a real vertex by this.
    m_done = true;
    // Here only the place counts: a last vertex lying on the first under another number needs no
    // copy.
    if (m_start && m_last && (m_last->X != m_start->X || m_last->Y != m_start->Y)) {
        v = *m_start;
        return true;
    }
    return false;
}

bool RingWalk::LeftOpen(const PointRows& rows) {
    RingWalk walk(rows);
    RingVertex v;
    // Stops once the rows are used up. If an empty row ends the list, this call may return the
    // closing copy, but the copy changes neither m_start nor m_last, so the comparison below still
    // sees the real vertices.
    while (walk.m_at < rows.size() && walk.Next(v)) {
    }
    return walk.m_start && walk.m_last &&
           (walk.m_last->X != walk.m_start->X || walk.m_last->Y != walk.m_start->Y);
}

bool RingWalk::CutShort(const PointRows& rows) {
    RingWalk walk(rows);
    RingVertex v;
    Geometry::RingPlaces places;
    bool open = false;
    // The m_done test leaves out the closing copy, which is no row of the file.
    while (walk.Next(v) && !walk.m_done) {
        // No ring was open before this vertex, so it starts a new one and the places of the closed
        // ring are dropped. A closed triangle followed by two vertices is therefore judged by
        // those two.
        if (!open)
            places = Geometry::RingPlaces();
        places.add(v.X, v.Y);
        open = walk.m_start.has_value();
    }
    return open && !places.encloses();
}

bool RingWalk::NameNumberFits(const QString& name) {
    // 2^53: the doubles' whole numbers end there.
    constexpr long double kLimit = 9007199254740992.0L;
    try {
        // In a double 2^53 + 1 rounds back to 2^53, so counting on from there would give every
        // following vertex the same number.
        const long double n = VlmFunctions::StrToFloatLenient(name, 1);
        return std::isfinite(n) && std::fabs(n) < kLimit;
    } catch (const VlmError&) {
        return true; // read as 1
    }
}

// Takes the parts by their distance from the end of the list, since the number of items in front
// varies. Empty items keep their positions here but are left out of the joined Address.
AddressParts DecomposeAddress(const QString& ad) {
    AddressParts a;
    const QStringList items = VlmFunctions::SplitList(ad);
    QStringList shown;
    for (const QString& item : items)
        if (!trimBlanks(item).isEmpty())
            shown.append(trimBlanks(item));
    a.Address = trimBlanks(shown.join(QStringLiteral(", ")));
    const qsizetype n = items.size();
    // Three items or fewer are too few to tell the parts apart, so only Address is filled.
    if (n <= 3)
        return a;
    if (!items[n - 1].isEmpty())
        a.Flat = items[n - 1];
    long double number = 0;
    try {
        number = VlmFunctions::StrToFloatLenient(items[n - 3], 0);
    } catch (const VlmError&) {
        // A text the lenient reading cannot take is no number.
        number = 0;
    }
    qsizetype b = 1;
    // A short positive number third from the end is taken as the house, with the building between
    // it and the flat. With "street, 12, 2, 5" the house is 12, the building 2 and the flat 5;
    // with "city, street, 12, 5" the third from the end is no number, so the house is 12 and there
    // is no building.
    if (number > 0 && items[n - 3].size() <= 5) {
        if (!items[n - 2].isEmpty())
            a.GrpHouse = items[n - 2];
        b = 2;
    }
    if (!items[n - b - 1].isEmpty())
        a.House = items[n - b - 1];
    if (n - b - 2 >= 0 && !items[n - b - 2].isEmpty())
        a.Street = items[n - b - 2];
    return a;
}

// The first type in the list whose short name occurs anywhere in the text decides, so the order of
// the types matters. The search is case-sensitive.
StrippedStreet StripStreetType(const QString& text, const QList<StreetType>& types) {
    StrippedStreet r;
    for (const StreetType& t : types) {
        // A type without a short name would match every text.
        if (t.NameSmall.isEmpty())
            continue;
        const qsizetype small = text.indexOf(t.NameSmall);
        if (small < 0)
            continue;
        const qsizetype full = t.Name.isEmpty() ? -1 : text.indexOf(t.Name);
        // The full name is preferred, as cutting after the short one could leave the rest of the
        // word: with "улица" and "ул", "улица Мира" gives "Мира". Fewer than two characters after
        // the type mean it stands last, and the text before it is the name, as in "Мира ул".
        if (full >= 0 && text.size() - (full + t.Name.size()) >= 2)
            r.Name = trimBlanks(text.mid(full + t.Name.size()));
        else if (text.size() - (small + t.NameSmall.size()) >= 2)
            r.Name = trimBlanks(text.mid(small + t.NameSmall.size()));
        else
            r.Name = trimBlanks(text.left(small));
        r.TypeId = t.Id;
        // A text that is nothing but the type gives neither name nor type, and the remaining types
        // are not tried.
        if (r.Name.isEmpty())
            r.TypeId = 0;
        return r;
    }
    return r;
}

} // namespace In4
