/*
 * Writes parcels as lines of CODE=value items and reads such lines back. On the writing side
 * Writer::Append adds one parcel at a time to a byte buffer, and the vertex offset runs on from
 * parcel to parcel, so the order of calls changes the numbers. On the reading side FileLines
 * decodes a file, Records groups lines into block, subject, land and point records, and Interpret
 * walks these in order to make parcels and pieces. Two sets of rules run through the reading: Pane
 * refuses bad numbers with the line they stand on, Register reads them as 0.
 */
#include "exchange/surveys/InventGrad.h"

#include "common/VlmFunctionsText.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QFile>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace InventGrad {
using CodePage::fromCp1251;
using CodePage::toCp1251;
namespace {

// A line longer than this, or a point run with more rows, refuses the text.
constexpr qsizetype kMaxLine = 16 * 1024 * 1024;
constexpr int kMaxRows = 1000000;

QString dot(long double x) {
    return VlmFunctions::FloatToStrDot(x);
}
} // namespace

// ---- Writing ---------------------------------------------------------------

QString TypeLandWord(int idTypeLand) {
    // Any other id gives an empty word.
    switch (idTypeLand) {
    case 7:
        return u"рілля"_s;
    case 10:
        return u"сади"_s;
    case 13:
        return u"сіножаті"_s;
    case 14:
        return u"пасовища"_s;
    default:
        return QString();
    }
}

// Area comes in square metres. Type 1 writes hectares with three decimals, so 12340 becomes 1.234;
// other types write square metres with two, 12340.00. The decimal comma must become a point
// because a comma separates the items of a line.
QString AreaText(double area, int areaType) {
    if (areaType == 1)
        return Precision::PaddedText(VlmFunctions::RoundDecimals(3, area / 10000.0L), 3)
            .replace(QLatin1Char(','), QLatin1Char('.'));
    return Precision::PaddedText(VlmFunctions::RoundDecimals(2, area), 2)
        .replace(QLatin1Char(','), QLatin1Char('.'));
}

void Writer::line(const QByteArray& bytes) {
    m_bytes += bytes;
    m_bytes += "\r\n";
}

// A comma would split the value on reading and a quote would turn into a space, so such values are
// counted for ClosingNote but still written as they are. Only values marked as words go to the DOS
// code page; keys and dates stay in cp1251.
void Writer::text(const char* code, const QString& value, bool word) {
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')))
        ++m_unreadable;
    QByteArray out(code);
    out += "=\"";
    out += word && m_dos ? VlmFunctions::AnsiToOemUkr(value) : toCp1251(value);
    out += "\",";
    line(out);
}

// Written without quotes, by which Items knows a number and turns its decimal point back into a
// comma.
void Writer::number(const char* code, const QString& value) {
    line(QByteArray(code) + '=' + toCp1251(value) + ',');
}

// byName: a vertex with a name is named by it, any other by its number
// plus offset.
void Writer::points(const QVector<Vertex>& points, double offset, bool byName, int before) {
    for (qsizetype i = 0; i < points.size(); ++i) {
        const Vertex& v = points[i];
        // With an offset of 10, vertex 3 is written as 13, while a named vertex keeps its name and
        // ignores the offset.
        QString name = byName && !v.Name.trimmed().isEmpty() ? v.Name : dot(v.Number + offset);
        if (name.contains(QLatin1Char(',')) || name.contains(QLatin1Char('"')))
            ++m_unreadable;
        QByteArray out = "N=" + QByteArray::number(qlonglong(before + i + 1)) + ",NP=\"" + toCp1251(name) +
                         "\",X=" + dot(v.X).toLatin1() + ",Y=" + dot(v.Y).toLatin1() + ",MX=0.0500,MY=0.0500";
        // The last vertex of each contour ends without a comma. Under Pane rules its last item,
        // MY, is therefore dropped, which does no harm as no reader here uses MY.
        if (i + 1 < points.size())
            out += ',';
        line(out);
    }
}

// Writes the contours twice, once under BL and once under SR, then the soils and lands when pieces
// are wanted. The order of sections matters to Interpret, which takes the meaning of a run of
// points from the opener before it.
void Writer::Append(const Parcel& p) {
    const QString key = QString::number(p.ID_Object);
    const QString area = AreaText(p.Area, p.Area_Type);
    const QString perimeter = dot(p.Perimetr.value_or(0));
    line("BL,");
    text("BC", key, false);
    text("DS", p.NameUser, true);
    text("SD", p.HolderAddress, true);
    if (p.Date.isValid())
        text("DT", p.Date.toString(QStringLiteral("dd-MM-yyyy")), false);
    text("SZ", p.Area_Type == 1 ? u"га."_s : u"кв.м."_s, true);
    number("AB", area);
    number("PB", perimeter);
    line("MB=0.00,");
    // Every contour's vertices with its own closing comma rule, N running
    // over all of them.
    const double lastCount = p.Contours.isEmpty() ? 0 : double(p.Contours.last().size());
    auto allPoints = [&](double offset) {
        int n = 0;
        for (const QVector<Vertex>& c : p.Contours) {
            points(c, offset, true, n);
            n += int(c.size());
        }
    };
    allPoints(m_offset);
    line("SR,");
    text("SC", key, false);
    text("NM", p.NameUser, true);
    text("AD", p.Address, true);
    number("AS", area);
    number("PS", perimeter);
    line("MS=0.00,");
    text("PF", p.Private ? u"приватна"_s : u"державна"_s, true);
    allPoints(m_offset + lastCount);
    // Moves past both copies. With 5 vertices in the last contour and an offset of 0, the BL copy
    // adds 0, the SR copy adds 5 and what follows adds 10. Only the last contour's size counts
    // here.
    m_offset += 2 * lastCount;
    if (!m_pieces)
        return;
    // Numbers the pieces from 1, separately for soils and lands. Points are named by number plus
    // offset, never by name, and N starts from 1 in each piece; the offset then grows by the
    // points written.
    auto piece = [&](const Piece& g, int k, bool soil) {
        line("CL,");
        text("LC", QString::number(k), false);
        number("LI", QString::number(k));
        text("CN", g.Name.trimmed(), true);
        number("AL", AreaText(g.Area.value_or(0), p.Area_Type));
        line("PL=0.00,");
        line("ML=0.00,");
        if (soil) {
            if (g.Agro)
                number("C1", dot(*g.Agro));
            if (g.MoneyOneGrain)
                number("C2", dot(*g.MoneyOneGrain));
            if (!g.TypeLand.trimmed().isEmpty())
                number("C3", g.TypeLand);
        }
        points(g.Points, m_offset, false, 0);
        m_offset += double(g.Points.size());
    };
    for (qsizetype i = 0; i < p.Soils.size(); ++i)
        piece(p.Soils[i], int(i + 1), true);
    for (qsizetype i = 0; i < p.Lands.size(); ++i)
        piece(p.Lands[i], int(i + 1), false);
}

QString ClosingNote(const ExportResult& result) {
    if (result.Unreadable == 0)
        return QString();
    return u"Значений с запятой или кавычкой, которые не прочитать обратно как одно значение: %1"_s.arg(
        result.Unreadable);
}

// ---- Reading ---------------------------------------------------------------

QList<Item> Items(const QString& line, Rules rules) {
    QList<Item> out;
    QStringList pieces = line.split(QLatin1Char(','));
    // The point window's reader takes only pieces followed by a comma.
    if (rules == Rules::Pane)
        pieces.removeLast();
    for (const QString& piece : pieces) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        Item item;
        item.Code = (eq < 0 ? piece : piece.left(eq)).trimmed();
        QString value = eq < 0 ? QString() : piece.mid(eq + 1);
        // A quote marks text, whose points are kept; otherwise the value is taken for a number and
        // 10.5 becomes 10,5. The spaces left by the quotes go with the trimming.
        if (value.contains(QLatin1Char('"')))
            value.replace(QLatin1Char('"'), QLatin1Char(' '));
        else
            value.replace(QLatin1Char('.'), QLatin1Char(','));
        item.Value = value.trimmed();
        if (!item.Code.isEmpty() || !item.Value.isEmpty())
            out.append(item);
    }
    return out;
}

namespace {
// The match is exact, from the first character and with the comma or equals sign included: " BL,"
// with a leading space opens nothing, and NP= or NM= is not taken for N=.
std::optional<Kind> openerOf(const QString& line) {
    if (line.startsWith(QLatin1String("BL,")))
        return Kind::Block;
    if (line.startsWith(QLatin1String("SR,")) || line.startsWith(QLatin1String("ST,")))
        return Kind::Subject;
    if (line.startsWith(QLatin1String("CL,")))
        return Kind::Land;
    if (line.startsWith(QLatin1String("N=")))
        return Kind::Points;
    return std::nullopt;
}

// The line a value came from, kept beside the values.
QString lineKey(const QString& code) {
    return QStringLiteral("#line:") + code;
}
} // namespace

// Neighbouring N= lines form one point record; any other opener starts a new record, and lines
// without an opener add their values to the one that is open. start counts from 0 and a negative
// one means the beginning, while line numbers in messages count from 1.
QVector<Record> Records(const QStringList& lines, int start, Rules rules) {
    QVector<Record> out;
    for (qsizetype i = qMax(0, start); i < lines.size(); ++i) {
        const QString& text = lines[i];
        const int number = int(i + 1);
        if (text.size() > kMaxLine)
            throw VlmError(u"Строка %1: строка длиннее 16 МБ"_s.arg(number));
        const std::optional<Kind> kind = openerOf(text);
        if (kind == Kind::Points) {
            if (out.isEmpty() || out.last().kind != Kind::Points) {
                Record r;
                r.kind = Kind::Points;
                r.Line = number;
                out.append(r);
            }
            if (out.last().Rows.size() >= kMaxRows)
                throw VlmError(u"Строка %1: в группе точек больше %2 точек"_s.arg(number).arg(kMaxRows));
            PointRow row;
            row.Line = number;
            for (const Item& item : Items(text, rules)) {
                if (item.Code == QLatin1String("NP"))
                    row.NP = item.Value;
                else if (item.Code == QLatin1String("X"))
                    row.X = item.Value;
                else if (item.Code == QLatin1String("Y"))
                    row.Y = item.Value;
                else if (item.Code == QLatin1String("Z"))
                    row.Z = item.Value;
            }
            out.last().Rows.append(row);
            continue;
        }
        if (kind) {
            Record r;
            r.kind = *kind;
            r.Line = number;
            out.append(r);
        } else if (out.isEmpty()) {
            continue; // nothing opened yet
        } else if (out.last().kind == Kind::Points) {
            // The register's reader takes such a line as an empty point row,
            // which ends the vertices; the point window's passes over it.
            if (rules == Rules::Register) {
                PointRow row;
                row.Line = number;
                row.Point = false;
                out.last().Rows.append(row);
            }
            continue;
        }
        // Either the record just opened or the one this line continues. A code that comes twice
        // keeps its later value and that value's line.
        Record& r = out.last();
        if (kind)
            r.Values.insert(lineKey(QString()), QString::number(number));
        for (const Item& item : Items(text, rules)) {
            r.Values.insert(item.Code, item.Value);
            r.Values.insert(lineKey(item.Code), QString::number(number));
        }
    }
    return out;
}

namespace {
// Carries what reading has to remember between records. The latest block, subject and land values
// stay in force until replaced, so several subjects can share one block. options is held by
// reference and must outlive this object.
struct Interpreter {
    const ReadOptions& o;
    Contents out;
    QHash<QString, QString> block, subject, land;
    // Numbers the parcels that come without an address.
    int counter = 1;
    // The unit of the last parcel, by which the pieces after it are read; before any parcel it is
    // the caller's CurrentAreaType.
    int areaType;

    explicit Interpreter(const ReadOptions& options) : o(options), areaType(options.CurrentAreaType) {}

    bool strict() const { return o.rules == Rules::Pane; }

    static int lineOf(const QHash<QString, QString>& values, const QString& code, int def) {
        // The value's own line, else its record's.
        QString at = values.value(lineKey(code));
        if (at.isEmpty())
            at = values.value(lineKey(QString()));
        return at.isEmpty() ? def : at.toInt();
    }

    // Under Register rules a missing or malformed number reads as 0; under Pane rules either one
    // throws with the line and the code, so optional values must be tested for emptiness before
    // coming here.
    double numberOf(const QString& text, int line, const char* code) const {
        if (!strict()) {
            try {
                return double(VlmFunctions::StrToFloatLenient(text, 0));
            } catch (const VlmError&) {
                return 0; // a malformed number reads as 0
            }
        }
        if (text.isEmpty())
            throw VlmError(u"Строка %1: нет значения %2"_s.arg(line).arg(QLatin1String(code)));
        try {
            return VlmFunctions::StrToFloatLocal(text);
        } catch (const VlmError&) {
            throw VlmError(u"Строка %1: значение %2 %3 не является числом"_s.arg(line).arg(
                QLatin1String(code), quotedText(text, u'«', u'»')));
        }
    }
    double valueOf(const QHash<QString, QString>& values, const char* code, int recordLine) const {
        const QString c = QLatin1String(code);
        return numberOf(values.value(c), lineOf(values, c, recordLine), code);
    }

    void fromDos(QHash<QString, QString>& values, std::initializer_list<const char*> codes) const {
        if (!o.Dos)
            return;
        for (const char* code : codes) {
            auto it = values.find(QLatin1String(code));
            // Encoding to cp1251 undoes the decoding done in FileLines and gives the bytes back,
            // which are then read as DOS text. A code the record lacks is not added.
            if (it != values.end())
                *it = VlmFunctions::OemToAnsiText(toCp1251(*it));
        }
    }

    // Takes rows up to the first that is not a point or has neither X nor Y, and closes the ring
    // if needed. A row with just one of the two is still a vertex: the missing one is 0 under
    // Register rules and an error under Pane rules.
    QVector<NewVertex> vertices(const Record& r) {
        QVector<NewVertex> points;
        double previous = 0;
        qsizetype i = 0;
        for (; i < r.Rows.size(); ++i) {
            const PointRow& row = r.Rows[i];
            if (!row.Point || (row.X.isEmpty() && row.Y.isEmpty()))
                break;
            NewVertex v;
            // The number for a row that brings none: the first gets 1, and after 7.5 comes 8.
            v.Number = std::floor(previous) + 1;
            if (strict()) {
                // Pane rules keep the digits and commas of NP, so "т12" gives 12, and NP without
                // digits leaves the running number. Register rules read NP whole, where a word
                // gives 0, and keep it as the name too.
                QString digits;
                for (const QChar c : row.NP)
                    if (c.isDigit() || c == QLatin1Char(','))
                        digits += c;
                if (!digits.isEmpty())
                    v.Number = numberOf(digits, row.Line, "NP");
            } else if (!row.NP.isEmpty()) {
                v.Number = numberOf(row.NP, row.Line, "NP");
                v.Name = row.NP;
            }
            auto coordinate = [&](const QString& text, const char* code) {
                return Precision::RoundByPrecision(numberOf(text, row.Line, code), Precision::Coordinates, 0,
                                                   o.Precision);
            };
            if (!row.Z.isEmpty())
                v.Z = coordinate(row.Z, "Z");
            v.X = coordinate(row.X, "X");
            v.Y = coordinate(row.Y, "Y");
            previous = v.Number;
            points.append(v);
        }
        // Steps over the row that ended the ring and counts the point rows after it, which are not
        // imported. When the rows ran out by themselves there is nothing to count.
        for (++i; i < r.Rows.size(); ++i)
            if (r.Rows[i].Point)
                ++out.LeftOut;
        if (points.size() > 1) {
            const NewVertex& first = points.first();
            const NewVertex& last = points.last();
            // A ring is closed by a vertex repeating the first one whenever
            // its last vertex stands elsewhere, in X or in Y.
            const bool dx = last.X != first.X, dy = last.Y != first.Y;
            // The coordinates were rounded above, so the exact comparison sees two points that
            // round to the same place as one. The closing vertex repeats the number and height of
            // the first but not its name.
            if (dx || dy) {
                NewVertex closing;
                closing.X = first.X;
                closing.Y = first.Y;
                closing.Number = first.Number;
                closing.Z = first.Z;
                points.append(closing);
            }
        }
        return points;
    }

    void parcel(const Record& r) {
        Stored s;
        s.what = Stored::What::Parcel;
        // The unit comes from the block, not the subject; a missing SZ means square metres.
        s.Area_Type = block.value(QStringLiteral("SZ")).contains(u"га"_s) ? 1 : 0;
        s.Address = subject.value(QStringLiteral("AD"));
        // The first parcel without an address becomes "Ділянка № 001"; the counter moves only when
        // it is used.
        if (s.Address.isEmpty())
            s.Address = u"Ділянка № "_s + QStringLiteral("%1").arg(counter++, 3, 10, QLatin1Char('0'));
        double area = valueOf(subject, "AS", r.Line);
        // Areas are kept in square metres: 1.234 hectares become 12340.
        if (s.Area_Type == 1)
            area *= 10000;
        s.Area = Precision::RoundByPrecision(area, Precision::ParcelArea, 0, o.Precision);
        // The register needs a cadastral number.
        s.IKN = strict() ? u"б/н"_s : o.Prefix;
        s.Points = vertices(r);
        // Has to be set before the next land record is read, since its area is given in the same
        // unit.
        areaType = s.Area_Type;
        out.Items.append(s);
    }

    // Makes a plan piece or a soil piece by the Lands option, not by anything in the file. C1, C2
    // and C3 are read for soils only.
    void piece(const Record& r) {
        Stored s;
        s.what = o.Lands ? Stored::What::Plan : Stored::What::Agro;
        s.Name = land.value(QStringLiteral("CN"));
        if (s.Name.isEmpty())
            s.Name = land.value(QStringLiteral("LI"));
        double area = valueOf(land, "AL", r.Line);
        if (areaType == 1)
            area *= 10000;
        s.Area = Precision::RoundByPrecision(area, Precision::OtherArea, 0, o.Precision);
        if (!o.Lands) {
            // Tested first because Pane rules would refuse an empty value, and these two may be
            // absent.
            if (!land.value(QStringLiteral("C1")).isEmpty())
                s.Agro = valueOf(land, "C1", r.Line);
            if (!land.value(QStringLiteral("C2")).isEmpty())
                s.MoneyOneGrain = valueOf(land, "C2", r.Line);
            const QString kind = land.value(QStringLiteral("C3"));
            // A C3 of any other length leaves the land type unset.
            if (kind.size() == 1) {
                if (strict()) {
                    if (!kind[0].isDigit())
                        throw VlmError(u"Строка %1: значение C3 %2 не является числом"_s
                                           .arg(lineOf(land, QStringLiteral("C3"), r.Line))
                                           .arg(quotedText(kind, u'«', u'»')));
                    s.ID_TypeLand = kind[0].digitValue();
                } else {
                    // Register rules translate 1, 2 and 3 to ids 13, 14 and 10 and give 7 to any
                    // other single character. Pane rules take the digit itself as the id, so a C3
                    // of 2 means 14 here and 2 there.
                    s.ID_TypeLand = kind == QLatin1String("1")   ? 13
                                    : kind == QLatin1String("2") ? 14
                                    : kind == QLatin1String("3") ? 10
                                                                 : 7;
                }
            }
        }
        s.Points = vertices(r);
        out.Items.append(s);
    }
};
} // namespace

// Parcels and pieces are made when their points are met, so a subject or land without point rows
// gives nothing.
Contents Interpret(const QVector<Record>& records, const ReadOptions& options) {
    Interpreter in(options);
    std::optional<Kind> last;
    for (const Record& r : records) {
        switch (r.kind) {
        case Kind::Block:
            in.block = r.Values;
            // Done as the record comes in, because parcel() looks for Cyrillic letters in SZ and
            // would not find them in unconverted DOS text.
            in.fromDos(in.block, {"DS", "SD", "SZ"});
            last = r.kind;
            break;
        case Kind::Subject:
            in.subject = r.Values;
            in.fromDos(in.subject, {"NM", "AD", "PF"});
            last = r.kind;
            break;
        case Kind::Land:
            in.land = r.Values;
            in.fromDos(in.land, {"CN"});
            last = r.kind;
            break;
        case Kind::Points:
            // Points after a block are passed over, as are points before any opener; the parcel is
            // made from those after its subject, so contours written twice by Writer come in once.
            if (last == Kind::Subject)
                in.parcel(r);
            else if (last == Kind::Land)
                in.piece(r);
            break;
        }
    }
    return in.out;
}

// Reads the whole file and returns its lines in cp1251 decoding, for both kinds of line ending. An
// empty file gives an empty list.
QStringList FileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw VlmError(u"Не удалось прочитать файл %1: %2"_s.arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    // readAll returns what it could get and does not report a failure itself, so without this
    // check a half-read file would pass as a whole one.
    if (f.error() != QFileDevice::NoError)
        throw VlmError(u"Не удалось прочитать файл %1: %2"_s.arg(path, f.errorString()));
    QStringList lines;
    for (QByteArray l : bytes.split('\n')) {
        if (l.size() > kMaxLine)
            throw VlmError(u"Файл %1, строка %2: строка длиннее 16 МБ"_s.arg(path).arg(lines.size() + 1));
        if (l.endsWith('\r'))
            l.chop(1);
        lines << fromCp1251(l);
    }
    // A text ended by a line break has no line after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace InventGrad
