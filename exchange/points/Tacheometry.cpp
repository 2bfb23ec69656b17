/*
 * Recognises a total station's file by its extension and turns its text into numbered points.
 * Parse decodes the bytes, splits them into lines and gives each one to the reader of its format:
 * sokkia, trimble or topcon. A reader answers nullopt for a line that is not a point record, and
 * Parse passes on to the next. A number that cannot be read is thrown as VlmError and ends the
 * whole parse, so no partial Contents comes out.
 */
#include "exchange/points/Tacheometry.h"

#include "common/VlmFunctionsText.h"
#include "exchange/points/PointPane.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace Tacheometry {
namespace {
// A coordinate or height: the number's characters kept, then rounded to the
// coordinate decimals.
double coordinate(const QString& text, const Precision::PrecisionSettings& precision) {
    const QString kept = VlmFunctions::NormalizeNumberText(text, 0);
    return Precision::RoundByPrecision(VlmFunctions::StrToFloatLocal(kept), Precision::Coordinates, 0,
                                       precision);
}

double pointNumber(const QString& text) {
    return VlmFunctions::DigitsOnly(text).toDouble();
}

// The text between a marker and the next "|" (or the end).
QString fieldAfter(const QString& line, qsizetype from) {
    const qsizetype bar = line.indexOf(QLatin1Char('|'), from);
    return bar < 0 ? line.mid(from) : line.mid(from, bar - from);
}

std::optional<Point> sokkia(QString line, const Precision::PrecisionSettings& precision, int& dropped) {
    // Tested before the trim below, which would remove the leading blank that marks a point line.
    if (!line.startsWith(QLatin1Char(' ')) && !line.startsWith(QLatin1String("STORE")))
        return std::nullopt;
    line = line.trimmed();
    const qsizetype store = line.indexOf(QLatin1String("STORE"));
    // Skips the five letters of the marker. "STORE 12 100.5 200.5 30 fence post" then gives number
    // 12, X 100.5, Y 200.5, Z 30 and the name "fence post".
    if (store >= 0)
        line = line.mid(store + 5).trimmed();
    static const QRegularExpression blanks(QStringLiteral(" +"));
    const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
    // Too short a line is counted, not refused. A line of blanks alone also ends up here, as it
    // starts with a blank and has no words.
    if (words.size() < 4) {
        ++dropped;
        return std::nullopt;
    }
    Point p;
    p.Number = pointNumber(words.at(0));
    p.X = coordinate(words.at(1), precision);
    p.Y = coordinate(words.at(2), precision);
    p.Z = coordinate(words.at(3), precision);
    p.Name = words.mid(4).join(QLatin1Char(' '));
    return p;
}

std::optional<Point> trimble(QString line, const Precision::PrecisionSettings& precision) {
    if (!line.contains(QLatin1String("|PI1")) || !line.contains(QLatin1String("|X")) ||
        !line.contains(QLatin1String("|Y")))
        return std::nullopt;
    line = line.trimmed();
    // Drops the four characters of the marker and the one after them. "01|PI1 P
    // 7|X100.5|Y200.5|50.1|" becomes "P 7|X100.5|Y200.5|50.1|", read below as name "P", number 7,
    // X 100.5, Y 200.5 and Z 50.1.
    line = line.mid(line.indexOf(QLatin1String("|PI1")) + 5).trimmed();
    const qsizetype xAt = line.indexOf(QLatin1String("|X"));
    // Y is looked for from X onwards, so the length taken for X below cannot be negative. qMax is
    // there because indexOf counts a negative start from the end of the text.
    const qsizetype yAt = line.indexOf(QLatin1String("|Y"), qMax<qsizetype>(xAt, 0));
    // The markers may have gone with the identifier's first characters.
    if (xAt < 0 || yAt < 0)
        return std::nullopt;
    const QString id = line.left(xAt).trimmed();
    Point p;
    const qsizetype blank = id.indexOf(QLatin1Char(' '));
    p.Name = blank < 0 ? id : id.left(blank);
    p.Number = pointNumber(blank < 0 ? id : id.mid(blank + 1));
    p.X = coordinate(line.mid(xAt + 2, yAt - xAt - 2), precision);
    const QString y = fieldAfter(line, yAt + 2);
    p.Y = coordinate(y, precision);
    // One past the bar that closes Y. Without that bar Y runs to the end of the line, this
    // position falls beyond it and the height is 0.
    const qsizetype heightAt = yAt + 2 + y.size() + 1;
    p.Z = heightAt <= line.size() ? coordinate(fieldAfter(line, heightAt), precision) : 0;
    return p;
}

std::optional<Point> topcon(QString line, const Precision::PrecisionSettings& precision) {
    if (line.trimmed().isEmpty() || !line.contains(QLatin1Char(',')))
        return std::nullopt;
    const QStringList f = line.trimmed().split(QLatin1Char(','));
    Point p;
    // The first field serves twice, whole as the name and by its digits as the number.
    p.Name = f.at(0);
    p.Number = pointNumber(f.at(0));
    // value() gives an empty text for a field the line does not have, where at() would go out of
    // range. Fields after the fourth are ignored.
    p.X = coordinate(f.value(1), precision);
    p.Y = coordinate(f.value(2), precision);
    p.Z = coordinate(f.value(3), precision);
    return p;
}
} // namespace

std::optional<Kind> KindOf(const QString& path) {
    // suffix() takes what follows the last dot, so "site.dat.txt" counts as txt.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("ics"))
        return Kind::Sokkia;
    if (ext == QLatin1String("dat"))
        return Kind::Trimble;
    if (ext == QLatin1String("txt"))
        return Kind::TopCon;
    return std::nullopt;
}

Contents Parse(Kind kind, const QByteArray& bytes, const Precision::PrecisionSettings& precision) {
    Contents c;
    const QStringList lines = PointPane::SplitLines(CodePage::fromCp1251(bytes));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        try {
            // Only the Sokkia reader counts dropped lines; for the other kinds Dropped stays 0.
            std::optional<Point> p = kind == Kind::Sokkia    ? sokkia(lines.at(i), precision, c.Dropped)
                                     : kind == Kind::Trimble ? trimble(lines.at(i), precision)
                                                             : topcon(lines.at(i), precision);
            if (p)
                c.Points << *p;
        } catch (const VlmError& e) {
            throw VlmError(QStringLiteral("Строка %1: %2").arg(i + 1).arg(e.message()));
        }
    }
    return c;
}

} // namespace Tacheometry
