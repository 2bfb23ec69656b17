/*
 * Reads point files of fourteen kinds into lines for the point pane. KindOf picks the kind from
 * the name's ending, ReadFile opens the file and adds its name to errors, and Read or ReadDbf runs
 * the reader of that kind. Plain kinds keep their lines as they are; the others are taken apart
 * and written anew through Writer. A Result carries the lines, the start line and, where the
 * reader decides it, the offset option, and Apply moves these into the pane.
 */
#include "exchange/points/PointFiles.h"

#include "common/VlmFunctionsText.h"
#include "geometry/GeometryRounding.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"
#include "platform/system/DbaseTable.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <functional>

namespace PointFiles {
namespace {
using Offset = PointPane::Offset;

// The position is the numeric value of Kind, since KindOf casts the index and Ending indexes by
// the kind; the order must follow the enum.
constexpr std::array<const char*, kKinds> kEndings = {"XYZ", "PTS", "CSV", "ARE", "WOR", "DBF", "IN4",
                                                      "I15", "GBD", "CAT", "USR", "ICS", "ART", "TXT"};

// Cuts a text's bytes into lines at CR LF, LF or CR, a break at the end
// starting no empty line; a line given views the text, which must outlive it.
struct LineCutter {
    // Held by reference: the byte array must outlive both the cutter and the lines it gives out.
    const QByteArray& bytes;
    qsizetype at = 0;
    // Lines given out so far, which is the number from 1 of the latest line; translated uses it in
    // its error messages.
    qsizetype taken = 0;
    std::optional<QByteArray> next() {
        const qsizetype n = bytes.size();
        if (at >= n)
            return std::nullopt;
        qsizetype end = at;
        while (end < n && bytes.at(end) != '\r' && bytes.at(end) != '\n')
            ++end;
        const QByteArray line = QByteArray::fromRawData(bytes.constData() + at, end - at);
        at = end;
        // CR LF is stepped over as one break, a lone CR or LF as one character. "a", CR LF, CR LF,
        // "b" therefore gives "a", an empty line and "b".
        if (at < n)
            at += bytes.at(at) == '\r' && at + 1 < n && bytes.at(at + 1) == '\n' ? 2 : 1;
        ++taken;
        return line;
    }
};

PointLines windowsLines(const QByteArray& bytes) {
    PointLines out;
    out.reserve(bytes.count('\n') + 1, bytes.size());
    LineCutter cut{bytes};
    while (const std::optional<QByteArray> l = cut.next())
        out << CodePage::fromCp1251(*l);
    return out;
}

// The lines of a Windows-1251 file, as windowsLines gives them, read a
// chunk at a time so that the file's bytes are never held whole beside
// the lines: a chunk's lines up to its last complete break are converted,
// the rest is carried into the next chunk (a CR at a chunk's end waits for
// a possible LF).
PointLines windowsLines(QFile& file) {
    constexpr qint64 kChunk = 1 << 20;
    PointLines out;
    QByteArray carry;
    for (;;) {
        // An empty read means either the end or a failure; the error test after the loop tells
        // them apart.
        QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty())
            break;
        if (!carry.isEmpty())
            chunk.prepend(carry);
        // A CR at the end may start a CR LF that straddles the chunks.
        qsizetype end = chunk.endsWith('\r') ? chunk.size() - 1 : chunk.size();
        // Goes back to just behind the last complete break. For "ab", CR LF, "cd", CR it starts at
        // 6 and stops at 4, so "cd" and its CR are carried over.
        while (end > 0 && chunk.at(end - 1) != '\n' && chunk.at(end - 1) != '\r')
            --end;
        // No complete break yet: a line longer than the chunk keeps growing in carry until its end
        // is read.
        if (end == 0) {
            carry = chunk;
            continue;
        }
        // The rest must be copied out before the chunk is cut, and the chunk cut before LineCutter
        // views it, or the unfinished line would be taken twice.
        carry = chunk.mid(end);
        chunk.truncate(end);
        LineCutter cut{chunk};
        while (const std::optional<QByteArray> l = cut.next())
            out << CodePage::fromCp1251(*l);
    }
    if (file.error() != QFileDevice::NoError)
        throw VlmError(QStringLiteral("Не удаётся прочитать файл"));
    // What is left is a last line without a break, or one whose CR waited for an LF that did not
    // come.
    LineCutter cut{carry};
    while (const std::optional<QByteArray> l = cut.next())
        out << CodePage::fromCp1251(*l);
    out.squeeze();
    return out;
}

// A number field that the lenient reading would silently turn into another
// number is refused, as pasted point text is: a not-a-number or infinity
// spelling, or an exponent form whose digits run together ("1e308" is not
// 1308).
void refuseUnclean(const QString& text) {
    static const QRegularExpression nonFinite(QStringLiteral("inf|nan"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Matches a whole number in exponent form, such as "1e308" or "-2,5E+3"; other texts skip the
    // double reading below.
    static const QRegularExpression exponent(
        QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)[eE][+-]?[0-9]+$"));
    const QString t = text.trimmed();
    bool refused = t.contains(nonFinite);
    if (!refused && exponent.match(t).hasMatch()) {
        try {
            // The same text is read both ways and refused when the values differ: "1e308" is 1308
            // to the lenient reading and 1e308 to the strict one. A text that either reading
            // rejects is refused too.
            refused = double(VlmFunctions::StrToFloatLenient(t, 0)) != VlmFunctions::StrToFloatLocal(t);
        } catch (const VlmError&) {
            refused = true;
        }
    }
    if (refused)
        throw VlmError(QStringLiteral("%1 не является правильным числом").arg(quotedText(t)));
}

// A number beyond the range of the coordinates (more than 308 digits) is
// refused with the file's own text rather than shown as an infinity.
long double finite(long double v, const QString& text) {
    // Tested after narrowing to double, because a long double may hold a value that becomes
    // infinite as a double.
    if (!std::isfinite(double(v)))
        throw VlmError(QStringLiteral("%1 не является правильным числом").arg(quotedText(text.trimmed())));
    return v;
}

long double lenient(const QString& text) {
    // Has to see the raw text first; after the lenient reading a wrongly joined number looks like
    // any other.
    refuseUnclean(text);
    return finite(VlmFunctions::StrToFloatLenient(text, 0), text);
}

// Whether a table field holds a number other than zero; a text that is no
// number is not one.
bool nonZero(const QString& text) {
    // Stands outside the try on purpose: an infinity, a not-a-number or a misleading exponent form
    // still stops the file, while ordinary text such as a column title just counts as no number.
    refuseUnclean(text);
    try {
        return VlmFunctions::StrToFloatLenient(text, 0) != 0;
    } catch (const VlmError&) {
        return false;
    }
}

// Formats points into the result's lines. numbered counts the points written, so skipped input
// leaves no gaps; the WOR and ICS readers and the table reader call point with a number of their
// own.
struct Writer {
    const Options& options;
    Result& result;
    int count = 0;
    void point(const QString& number, const QString& code, long double x, long double y, long double h) {
        result.Lines << Geometry::FormatPointLine(number, code, x, y, h, options.Precision);
    }
    void numbered(const QString& code, long double x, long double y, long double h) {
        point(QString::number(++count), code, x, y, h);
    }
};

// Runs a reader's line step over n lines, naming the line (from 1) of a
// failure.
void eachLine(qsizetype n, const std::function<void(qsizetype&)>& step) {
    for (qsizetype i = 0; i < n; ++i) {
        try {
            step(i);
        } catch (const VlmError& e) {
            throw VlmError(QStringLiteral("Строка %1: %2").arg(i + 1).arg(e.message()));
        }
    }
}

// The lines of a DOS text, converted as they are taken.
struct DosLines {
    LineCutter cut;
    std::optional<QString> next() {
        const std::optional<QByteArray> l = cut.next();
        return l ? std::optional<QString>(CodePage::oemToAnsi(*l)) : std::nullopt;
    }
};

// A DOS text translated into point lines: each line converted, then given
// to step, which may take the lines after it; finish runs after the last.
// The offset option becomes "только отрицательные".
Result translated(const QByteArray& bytes, const Options& options,
                  const std::function<void(const QString& line, Writer& w, DosLines& lines)>& step,
                  const std::function<void(Writer& w)>& finish = {}) {
    Result r;
    Writer w{options, r};
    // One cutter serves this loop and the step, so a line the step takes itself is not offered to
    // it again.
    DosLines lines{{bytes}};
    try {
        while (const std::optional<QString> line = lines.next())
            step(*line, w, lines);
        // Inside the try, so that a failure in the last record also gets a line number.
        if (finish)
            finish(w);
    } catch (const VlmError& e) {
        // Names the latest line taken, which for a record over two lines may be its second. The
        // minimum of 1 covers a failure before any line was taken.
        throw VlmError(
            QStringLiteral("Строка %1: %2").arg(qMax<qsizetype>(lines.cut.taken, 1)).arg(e.message()));
    }
    r.Offset = Offset::NegativeOnly;
    return r;
}

// A coordinate of WOR and ICS: its first "." made ",", converted strictly
// and rounded to the coordinate decimals.
long double coordinate(QString text, const Options& options) {
    // "123.45" becomes "123,45" for the strict reading; a second "." stays and is left to that
    // reading.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text[dot] = QLatin1Char(',');
    return Geometry::RoundByPrecision(finite(VlmFunctions::StrToFloatLocal(text), text),
                                      Geometry::Coordinates, 0, options.Precision);
}

void offsets(long double& x, long double& y, const Options& options) {
    // Without a pane in the options the coordinates stay as read.
    if (options.Pane)
        options.Pane->ApplyOffsets(x, y);
}

QStringList blankWords(const QString& line) {
    static const QRegularExpression blanks(QStringLiteral(" +"));
    return line.split(blanks, Qt::SkipEmptyParts);
}

Result readPts(PointLines lines) {
    Result r;
    r.Lines = std::move(lines);
    // Examines the lines before the result is finished, as the start line found here is where the
    // search for a point begins.
    const Header h = DetectHeader(r.Lines, true);
    r.Start = h.Start;
    r.Offset = h.Negative ? Offset::Given : Offset::NegativeOnly;
    // A point line has digits in its second and third words (X and Y).
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    // Assumed until a line proves otherwise; the loop ends at the first line that looks like a
    // point.
    r.NoPoints = true;
    for (qsizetype i = r.Start; i < r.Lines.size() && r.NoPoints; ++i) {
        // Tabs are made blanks in a copy, since blankWords splits at blanks alone; the pane's line
        // keeps its tabs.
        QString line = r.Lines.at(i);
        const QStringList words = blankWords(line.replace(QLatin1Char('\t'), QLatin1Char(' ')));
        r.NoPoints = !(words.size() >= 3 && words.at(1).contains(digit) && words.at(2).contains(digit));
    }
    return r;
}

Result readCsv(const QByteArray& bytes, const Options& options) {
    return translated(bytes, options, [](const QString& line, Writer& w, DosLines&) {
        const QStringList f = VlmFunctions::SplitToArray(line, QLatin1Char(','));
        // Takes code, X, Y and height from the first four fields; shorter lines are passed over
        // without being counted as dropped.
        if (f.size() > 3)
            w.numbered(f.at(0), lenient(f.at(1)), lenient(f.at(2)), lenient(f.at(3)));
    });
}

Result readAre(const QByteArray& bytes, const Options& options) {
    QString first, name, x, y, h;
    bool open = false;
    // Writes the record gathered so far. One whose X and Y are both still the text "0" is left
    // out, and before the first line there is nothing to write.
    auto flush = [&](Writer& w) {
        if (open && !(x == QLatin1String("0") && y == QLatin1String("0")))
            w.numbered(name, lenient(x), lenient(y), lenient(h));
    };
    return translated(
        bytes, options,
        [&](const QString& line, Writer& w, DosLines&) {
            const VlmTypes::TTxtValues pair = VlmFunctions::SplitTextPair(line, QLatin1Char('='));
            const QString code = pair.Left.trimmed();
            if (!open)
                first = code;
            if (!open || code == first) {
                flush(w);
                open = true;
                name.clear();
                // Reset for each record, so that a value it lacks becomes 0 and is not inherited
                // from the record before.
                x = y = h = QStringLiteral("0");
            }
            if (code == QLatin1String("5"))
                name = pair.Right;
            else if (code == QLatin1String("37"))
                x = pair.Right;
            else if (code == QLatin1String("38"))
                y = pair.Right;
            else if (code == QLatin1String("39"))
                h = pair.Right;
        },
        flush);
}

Result readWor(const QByteArray& bytes, const Options& options) {
    Result r;
    Writer w{options, r};
    const PointLines lines = windowsLines(bytes);
    int polygon = 0;
    bool inRun = false;
    eachLine(lines.size(), [&](qsizetype& i) {
        const QString line = lines.at(i);
        // An unbroken run of lines starting with "(" is one polygon; any other line ends the run.
        if (!line.startsWith(QLatin1Char('('))) {
            inRun = false;
            return;
        }
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        // A bracket line without a comma is counted as dropped and also ends the run, so the next
        // point opens a new polygon.
        if (comma < 0) {
            ++r.Dropped;
            inRun = false;
            return;
        }
        if (!inRun) {
            ++polygon;
            inRun = true;
        }
        const long double a = coordinate(line.mid(1, comma - 1).trimmed(), options);
        // The length leaves out the closing bracket: in "(12.5,7.25)" the comma is at 5 and the
        // size 11, so four characters from 6 give "7.25".
        const long double b = coordinate(line.mid(comma + 1, line.size() - comma - 2).trimmed(), options);
        long double x = options.MapInfoYX ? b : a;
        long double y = options.MapInfoYX ? a : b;
        // Applied after the swap, so the offsets meet X and Y and not the file's column order.
        offsets(x, y, options);
        // The number is the line's index in the file, counted from 0, so it has gaps where lines
        // were passed over; the code is the polygon's number.
        w.point(QString::number(i), QString::number(polygon), x, y, 0);
    });
    return r;
}

Result readIn4(const QByteArray& bytes) {
    Result r;
    LineCutter cut{bytes};
    // The text is mixed: lines starting with "ST,SC=" or "CL,CI=" are decoded as DOS text, the
    // rest as Windows-1251. That is why it is cut as bytes and decoded line by line.
    while (const std::optional<QByteArray> l = cut.next())
        r.Lines << (l->startsWith("ST,SC=") || l->startsWith("CL,CI=") ? CodePage::oemToAnsi(*l)
                                                                       : CodePage::fromCp1251(*l));
    r.Offset = Offset::NegativeOnly;
    return r;
}

Result readI15(const QByteArray& bytes, const Options& options) {
    return translated(bytes, options, [](const QString& line, Writer& w, DosLines&) {
        // Eight bars split into nine parts, which makes the indexes 2, 4 and 6 below valid; ruling
        // lines and titles with fewer bars fall out here.
        if (line.count(u'¦') < 8)
            return;
        QStringList f = line.split(u'¦');
        for (QString& s : f)
            s = s.trimmed();
        // A row whose two coordinates are zero or no numbers is skipped. One filled coordinate is
        // enough to keep it.
        if (nonZero(f.at(4)) || nonZero(f.at(6)))
            w.numbered(f.at(2), lenient(f.at(4)), lenient(f.at(6)), 0);
    });
}

Result readGbd(const QByteArray& bytes, const Options& options) {
    return translated(bytes, options, [](const QString& line, Writer& w, DosLines&) {
        if (line.isEmpty() || line.at(0).toUpper() != QLatin1Char('P'))
            return;
        QStringList f = line.split(QLatin1Char(','));
        // A comma at the line's end makes an empty last field, which must not count towards the
        // six fields required below.
        if (f.last().trimmed().isEmpty())
            f.removeLast();
        if (f.size() <= 5)
            return;
        // Gives the text behind "=" in field n, counted from 1: "X=123.4" gives "123.4", and a
        // field without "=" gives an empty text.
        auto value = [&f](int n) {
            const qsizetype eq = f.at(n - 1).indexOf(QLatin1Char('='));
            return eq < 0 ? QString() : f.at(n - 1).mid(eq + 1).trimmed();
        };
        if (nonZero(value(5)) || nonZero(value(6)))
            w.numbered(value(2), lenient(value(5)), lenient(value(6)), 0);
    });
}

// The fields of a Digital table line that lie between two "¦", from 1.
QStringList catFields(const QString& line) {
    QStringList parts = line.split(u'¦');
    if (parts.size() < 2)
        return {};
    // The parts before the first and behind the last bar are no fields: "¦ 7 ¦ 12 ¦" gives "7" and
    // "12".
    parts.removeFirst();
    parts.removeLast();
    for (QString& s : parts)
        s = s.trimmed();
    return parts;
}

Result readCat(const QByteArray& bytes, const Options& options) {
    return translated(bytes, options, [](const QString& line, Writer& w, DosLines& lines) {
        const QStringList a = catFields(line);
        // A record starts at a row with at least six fields and a nonzero number in the first,
        // which passes over titles and rulings.
        if (a.size() <= 5 || !nonZero(a.at(0)))
            return;
        // The following line belongs to the record whatever it holds. X comes from the fourth
        // field of the first line, Y from the fourth of the second; a first line at the end of the
        // text is dropped.
        const std::optional<QString> second = lines.next();
        if (!second)
            return;
        const QStringList b = catFields(*second);
        if (b.size() > 5 && (nonZero(a.at(3)) || nonZero(b.at(3))))
            w.numbered(a.at(1), lenient(a.at(3)), lenient(b.at(3)), 0);
    });
}

Result readIcs(const QByteArray& bytes, const Options& options) {
    Result r;
    Writer w{options, r};
    const PointLines lines = windowsLines(bytes);
    eachLine(lines.size(), [&](qsizetype& i) {
        QString line = lines.at(i);
        if (!line.startsWith(QLatin1Char(' ')) && !line.startsWith(QLatin1String("STORE")))
            return;
        line = line.trimmed();
        // Everything up to and including "STORE" is cut, so both line forms go on as code, X, Y,
        // height and an optional name.
        const qsizetype store = line.indexOf(QLatin1String("STORE"));
        if (store >= 0)
            line = line.mid(store + 5).trimmed();
        const QStringList words = blankWords(line);
        if (words.size() < 4) {
            ++r.Dropped;
            return;
        }
        // The name may consist of several words; they are joined again with single blanks.
        const QString name = words.mid(4).join(QLatin1Char(' ')).trimmed();
        long double x = coordinate(words.at(1), options);
        long double y = coordinate(words.at(2), options);
        const long double h = coordinate(words.at(3), options);
        offsets(x, y, options);
        QString code = words.at(0);
        // Pads the code so that the name starts at the twelfth character: a code of 4 characters
        // gets 7 blanks, one of 11 or more gets none.
        if (!name.isEmpty())
            code += QString(qBound(0, 11 - int(code.size()), 10), QLatin1Char(' ')) + name;
        w.point(QString::number(i), code, x, y, h);
    });
    return r;
}

// Shared by the parsed table and the record reader through value, which takes records from 1 and
// fields from 0. Field 0 is the code, 3 is X, 4 is Y and 2 the height.
Result readDbfRecords(int records, const std::function<QString(int record, int field)>& value,
                      const Options& options) {
    Result r;
    Writer w{options, r};
    auto number = [](const QString& text) {
        // A blank field counts as 0; anything else must be a proper finite number or the record is
        // refused.
        return text.trimmed().isEmpty() ? 0.0L : finite(VlmFunctions::StrToFloatLocal(text), text);
    };
    for (int rec = 1; rec <= records; ++rec) {
        try {
            w.point(QString::number(rec), value(rec, 0), number(value(rec, 3)), number(value(rec, 4)),
                    number(value(rec, 2)));
        } catch (const VlmError& e) {
            throw VlmError(QStringLiteral("Запись %1: %2").arg(rec).arg(e.message()));
        }
    }
    // Looks at the lines just formatted, not at the table, so the signs and leading zeros it finds
    // are those of the pane's text.
    const Header h = DetectHeader(r.Lines, false);
    r.Start = h.Start;
    r.Offset = h.Negative ? Offset::Given : Offset::NegativeOnly;
    return r;
}
// The kinds whose lines go into the pane as they are.
bool plainLines(Kind kind) {
    // ReadFile reads these kinds chunk by chunk instead of loading all bytes; each of them must
    // also be handled by readPlain.
    return kind == Kind::XYZ || kind == Kind::USR || kind == Kind::ART || kind == Kind::TXT ||
           kind == Kind::PTS;
}

Result readPlain(Kind kind, PointLines lines) {
    if (kind == Kind::PTS)
        return readPts(std::move(lines));
    Result r;
    r.Lines = std::move(lines);
    r.Start = kind == Kind::XYZ ? 1 : kind == Kind::TXT ? 4 : 0;
    r.Offset = Offset::NegativeOnly;
    return r;
}
} // namespace

std::optional<Kind> KindOf(const QString& fileName) {
    // Compares the last three characters without asking for a dot, and ignores case and
    // surrounding blanks.
    const QString end = fileName.trimmed().right(3).toUpper();
    for (int k = 0; k < kKinds; ++k)
        if (end == QLatin1String(kEndings[size_t(k)]))
            return Kind(k);
    return std::nullopt;
}

QString Ending(Kind kind) {
    return QString::fromLatin1(kEndings[size_t(kind)]);
}

Header DetectHeader(const PointLines& lines, bool strictMinus) {
    // A blank followed by a minus marks a negative number. In the strict form a line that also
    // holds a minus between two blanks, as in "1 A - 5", does not count.
    auto negative = [strictMinus](const QString& line) {
        return line.contains(QLatin1String(" -")) && !(strictMinus && line.contains(QLatin1String(" - ")));
    };
    Header h;
    const int examined = int(qMin<qsizetype>(18, lines.size()));
    int found = -1;
    for (int i = 0; i < examined; ++i) {
        if (negative(lines.at(i)))
            h.Negative = true;
        // The first line starting with "0" is taken as the first point; the search for signs stops
        // there too.
        if (lines.at(i).startsWith(QLatin1Char('0'))) {
            found = i;
            break;
        }
    }
    h.Start = found >= 0 ? found : examined;
    // With 16 or more lines and no "0" line among those examined, or one found at index 16 or 17,
    // the start falls back to 1. A text of ten lines without one gets 10, just past its end.
    if (h.Start > 15)
        h.Start = 1;
    // A sample from the far end catches negative values that begin after the examined lines.
    if (lines.size() >= 2 && negative(lines.at(lines.size() - 2)))
        h.Negative = true;
    return h;
}

Result Read(Kind kind, const QByteArray& bytes, const Options& options) {
    switch (kind) {
    case Kind::XYZ:
    case Kind::USR:
    case Kind::ART:
    case Kind::TXT:
    case Kind::PTS:
        return readPlain(kind, windowsLines(bytes));
    case Kind::CSV:
        return readCsv(bytes, options);
    case Kind::ARE:
        return readAre(bytes, options);
    case Kind::WOR:
        return readWor(bytes, options);
    case Kind::IN4:
        return readIn4(bytes);
    case Kind::I15:
        return readI15(bytes, options);
    case Kind::GBD:
        return readGbd(bytes, options);
    case Kind::CAT:
        return readCat(bytes, options);
    case Kind::ICS:
        return readIcs(bytes, options);
    case Kind::DBF: {
        const DbaseTable table = DbaseTable::Parse(bytes, QStringLiteral("dbf"));
        // The reader counts records from 1 and the table's list from 0, hence the minus one.
        return readDbfRecords(
            int(table.Records.size()),
            [&table](int rec, int field) { return table.Records.at(rec - 1).value(field); }, options);
    }
    }
    return {};
}

Result ReadDbf(DbaseReader& table, const Options& options) {
    Result r = readDbfRecords(
        int(table.RecordCount()), [&table](int rec, int field) { return table.Value(quint32(rec), field); },
        options);
    // Closes the caller's reader once the records are copied into the result; a failing record
    // throws before this.
    table.Close();
    return r;
}

std::optional<Result> ReadFile(const QString& path, const Options& options) {
    const std::optional<Kind> kind = KindOf(path);
    // An unknown ending is no error: it gives an empty result, while a known file that fails
    // throws.
    if (!kind)
        return std::nullopt;
    const QString name = QFileInfo(path.trimmed()).fileName();
    try {
        if (*kind == Kind::DBF) {
            DbaseReader table(path.trimmed());
            return ReadDbf(table, options);
        }
        QFile f(path.trimmed());
        if (!f.open(QIODevice::ReadOnly))
            throw VlmError(QStringLiteral("Не удаётся открыть файл"));
        if (plainLines(*kind))
            return readPlain(*kind, windowsLines(f));
        return Read(*kind, f.readAll(), options);
    } catch (const VlmError& e) {
        // Puts the file name before the line or record, as in "a.csv: Строка 3: ...".
        throw VlmError(QStringLiteral("%1: %2").arg(name, e.message()));
    }
}

void Apply(PointPane& pane, const Result& result) {
    pane.Lines = result.Lines;
    pane.Edit3 = QString::number(result.Start);
    // The WOR and ICS readers leave this unset, since they apply the pane's offsets while reading;
    // the pane then keeps the option it had.
    if (result.Offset)
        pane.Offsets = *result.Offset;
}

} // namespace PointFiles
