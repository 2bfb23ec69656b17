/*
 * Fills, filters and reverses the import pane's lines and applies its coordinate offsets. The
 * option fields stay texts and are parsed only when an operation needs them, so a bad entry throws
 * at that moment. The selections read the start line before they touch Lines, which leaves the
 * pane as it was on an error; afterwards they set the field to 0, since the kept lines are counted
 * afresh.
 */
#include "exchange/points/PointPane.h"

#include "geometry/GeometryRounding.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"

#include <QRegularExpression>

namespace {
// Column 50 on holds a point line's code text.
constexpr int kCodeColumn = 49;

// Blanks that bring a text to 11 characters before a name is added; at
// most ten, none for a text of 11 or more.
QString padTo11(const QString& text) {
    // "AB" gets nine blanks, so the name starts at column 12; an empty text gets ten, and the name
    // starts at column 11.
    return QString(qBound(0, 11 - int(text.size()), 10), QLatin1Char(' '));
}

QStringList words(const QString& line) {
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    return line.trimmed().split(blanks, Qt::SkipEmptyParts);
}
} // namespace

QString PointPane::Text() const {
    return Lines.join(QLatin1Char('\n'));
}

QStringList PointPane::SplitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A break at the end ends the last line; it starts no empty one.
    if (start < n)
        lines << text.mid(start);
    return lines;
}

void PointPane::SetText(const QString& text) {
    Lines = SplitLines(text);
}

int PointPane::integerField(const QString& text, const QString& label) const {
    bool ok = false;
    // An empty field, "1.5" or a number beyond int all fail here.
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw VlmError(
            QStringLiteral("%1: %2 не является целым числом").arg(label, quotedText(text, u'"', u'"')));
    return v;
}

int PointPane::StartLine() const {
    const QString label = QStringLiteral("Операции со строки");
    const int v = integerField(Edit3, label);
    if (v < 0)
        throw VlmError(QStringLiteral("%1: номер строки не может быть отрицательным").arg(label));
    return v;
}

int PointPane::OffsetX() const {
    return integerField(Edit1, QStringLiteral("Смещение Х"));
}

int PointPane::OffsetY() const {
    return integerField(Edit2, QStringLiteral("Смещение Y"));
}

void PointPane::ApplyOffsets(long double& x, long double& y) const {
    // Each coordinate is tested on its own: -250.5 becomes 999749.5 while a positive partner
    // stays. The offset fields are not read in this mode, so their text cannot throw.
    if (Offsets == Offset::NegativeOnly) {
        if (x < 0)
            x += 1000000;
        if (y < 0)
            y += 1000000;
    } else {
        x += OffsetX();
        y += OffsetY();
    }
}

void PointPane::AppendPoints(const QVector<SourcePoint>& points,
                             const Precision::PrecisionSettings& precision) {
    Edit3 = QStringLiteral("0");
    int number = 0;
    for (const SourcePoint& p : points) {
        QString code = p.Base.trimmed();
        if (p.Segments.size() >= 2 && !p.Segments.at(0).trimmed().isEmpty())
            code += padTo11(code) + p.Segments.at(1).trimmed();
        // The blanks before a neighbour's name stay, also after an empty base.
        while (code.endsWith(QLatin1Char(' ')))
            code.chop(1);
        Lines << Geometry::FormatPointLine(QString::number(++number), QString(), p.X, p.Y, p.Z, precision) +
                     code;
    }
}

void PointPane::SelectByLetter() {
    const int start = StartLine();
    const QString wanted = Edit4.trimmed();
    QStringList kept;
    for (qsizetype i = start; i < Lines.size(); ++i) {
        QString code = Lines.at(i).mid(kCodeColumn, 6).trimmed();
        // The prefix brings the letter of a four-character code to index 2, where it is looked
        // for: "7B01" becomes "17B01".
        if (code.size() == 4)
            code.prepend(QLatin1Char('1'));
        // Characters missing from a short code count as blanks.
        const QString padded = code.leftJustified(5, QLatin1Char(' '));
        bool keep = wanted.isEmpty() || wanted.contains(padded.at(2));
        if (!keep) {
            // A code whose second to fifth characters all sort below 'A', such as digits and
            // blanks, stays whatever letter is wanted. With "B" wanted, "17B01" and "17001" stay
            // and "17C01" goes.
            keep = true;
            for (int k = 1; k <= 4; ++k)
                if (padded.at(k) >= QLatin1Char('A'))
                    keep = false;
        }
        if (keep)
            kept << Lines.at(i);
    }
    Lines = kept;
    Edit3 = QStringLiteral("0");
}

void PointPane::SelectByName() {
    const int start = StartLine();
    const QString wanted = Edit4.trimmed();
    QStringList kept;
    bool previous = false;
    for (qsizetype i = start; i < Lines.size(); ++i) {
        const QStringList w = words(Lines.at(i));
        // Only a line of five or more words decides, by its fifth word; shorter lines share the
        // fate of the last such line, and those before the first one are dropped. An empty
        // selection text keeps nothing, unlike in SelectByLetter.
        if (w.size() >= 5)
            previous = !wanted.isEmpty() && w.at(4).contains(wanted);
        if (previous)
            kept << Lines.at(i);
    }
    Lines = kept;
    Edit3 = QStringLiteral("0");
}

void PointPane::Reverse() {
    QStringList reversed;
    reversed.reserve(Lines.size());
    for (qsizetype i = Lines.size() - 1; i >= 0; --i)
        reversed << Lines.at(i);
    // The trim acts on the whole text, so blank lines at either end of the pane disappear.
    SetText(reversed.join(QLatin1Char('\n')).trimmed());
}
