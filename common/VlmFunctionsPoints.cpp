/*
 * Reads point lines into point records, carries point sets over by a similarity transformation,
 * and places text and rotations on a QPainter. Number words go through the parsers and the
 * half-even rounding of the text functions, and a pure rotation takes its second target point from
 * PointAlongLine. Results land in the caller's record, point set or painter, and bad numbers or
 * coinciding source points end in VlmError.
 */
#include "common/VlmFunctionsPoints.h"

#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTransform>

#include <cmath>
#include <limits>
#include <numbers>

namespace VlmFunctions {
void SetPointXYH(TMapPoint& P, double X, double Y, double H) {
    P.X = X;
    P.Y = Y;
    P.H = H;
}

namespace {
// A number word of a point line: read leniently as ever, except that an
// infinity or not-a-number spelling is refused, an exponent form ("1e308",
// "1,5E-3") is read as the number it writes, and a value beyond a double's
// range is refused.
long double pointNumber(const QString& word) {
    // Searched for anywhere in the word, because the lenient reader drops letters and would turn
    // "nan" into 0.
    static const QRegularExpression nonFinite(QStringLiteral("inf|nan"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression exponent(
        QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)[eE][+-]?[0-9]+$"));
    if (word.contains(nonFinite))
        throw VlmError(QStringLiteral("%1 не является правильным числом").arg(quotedText(word)));
    // Must come before the lenient reading, which would drop the "e" and read "1e3" as 13.
    if (exponent.match(word).hasMatch())
        return StrToFloatLocal(word);
    QString w = word;
    const qsizetype dot = w.indexOf(u'.');
    if (dot >= 0)
        w[dot] = u',';
    // A word with nothing usable, such as "abc", gives 0, while "1.2.3" keeps two separators and
    // throws.
    const long double v = StrToFloatLenient(w, 0);
    if (std::fabs(v) > std::numeric_limits<double>::max())
        throw VlmError(QStringLiteral("%1 не является правильным числом").arg(quotedText(word)));
    return v;
}
} // namespace

void ParsePointLine(const QString& Line, TMapPoint& P) {
    // The line is not trimmed first: a leading blank ends an empty first
    // word, so the number is left as it was and the coordinates follow.
    QString rest = Line;
    rest.replace(u'\t', u' ');
    QString words[6];
    // Trimming the rest after each cut makes a run of blanks count as one, and whatever follows
    // the sixth word is ignored. "7  100.5 200" gives number 7, X 100.5, Y 200, H 0 and an empty
    // name and code.
    for (int k = 0; k < 6 && !rest.isEmpty(); ++k) {
        const qsizetype blank = rest.indexOf(u' ');
        if (blank < 0) {
            words[k] = rest;
            rest.clear();
        } else {
            words[k] = rest.left(blank).trimmed();
            rest = rest.mid(blank + 1).trimmed();
        }
    }
    if (!words[0].isEmpty())
        P.Number = int32_t(RoundHalfEven(pointNumber(words[0])));
    double* coords[3] = {&P.X, &P.Y, &P.H};
    // A missing coordinate becomes 0, unlike a missing number, which keeps its old value.
    for (int k = 0; k < 3; ++k)
        *coords[k] = words[k + 1].isEmpty() ? 0.0 : double(pointNumber(words[k + 1]));
    P.Name = words[4].left(255);
    P.Code = words[5].left(255);
}

void TransformMapPoints(const TMapPoints& Src, TMapPoints& Dst, double X1s, double Y1s, double H1s,
                        double X2s, double Y2s, double H2s, double X1t, double Y1t, double, double X2t,
                        double Y2t, double H2t, double Angle) {
    using ld = long double;
    if (X1t == 0 && Y1t == 0 && X2t == 0 && Y2t == 0) {
        TMapPoint turned;
        PointAlongLine(turned, X1s, Y1s, H1s, X2s, Y2s, H2s, Angle,
                       double(std::hypot(ld(X2s) - X1s, ld(Y2s) - Y1s)));
        X1t = X1s;
        Y1t = Y1s;
        X2t = turned.X;
        Y2t = turned.Y;
        H2t = turned.H;
    }
    const ld sX = ld(X1s) - X2s;
    const ld sY = ld(Y1s) - Y2s;
    const ld tX = ld(X1t) - X2t;
    const ld tY = ld(Y1t) - Y2t;
    const ld q = sX * sX + sY * sY;
    if (q == 0)
        throw VlmError(QStringLiteral("Деление с плавающей точкой на ноль"));
    // k1 and k2 are the scale times the cosine and sine of the turn. Source (0,0), (1,0) and
    // target (10,10), (10,12) give k1 = 0 and k2 = 2, so (1,0) lands on (10,12).
    const ld k1 = (sX * tX + sY * tY) / q;
    const ld k2 = (sX * tY - sY * tX) / q;
    // Heights are only shifted, all by the difference at the second point; the first target height
    // takes no part.
    const ld dH = ld(H2t) - H2s;
    // Working on a copy lets Src and Dst be the same set.
    std::vector<TMapPoint> out = Src.Points;
    for (TMapPoint& p : out) {
        const ld dX = ld(p.X) - X1s;
        const ld dY = ld(p.Y) - Y1s;
        p.X = double(X1t + k1 * dX - k2 * dY);
        p.Y = double(Y1t + k2 * dX + k1 * dY);
        p.H = double(p.H + dH);
    }
    Dst.Points = std::move(out);
}

void TextOutDevice(QPainter& Canvas, const QPointF& P, const QString& Text, double KX, double KY) {
    // The point has to be mapped before the transform is reset, or its logical position would be
    // lost.
    const QPointF device = Canvas.worldTransform().map(P);
    Canvas.save();
    Canvas.resetTransform();
    const QFontMetricsF fm(Canvas.font(), Canvas.device());
    // Position and shift are rounded apart, so the text starts on a whole pixel: a width of 41
    // with KX -0.5 shifts by -20.
    const long double x =
        RoundHalfEvenValue(device.x()) + RoundHalfEvenValue(fm.horizontalAdvance(Text) * KX);
    const long double y = RoundHalfEvenValue(device.y()) + RoundHalfEvenValue(fm.height() * KY);
    // The point is the text's top-left corner, as in a plain text-out call.
    Canvas.drawText(QPointF(double(x), double(y) + fm.ascent()), Text);
    Canvas.restore();
}

// The new transform replaces the painter's world transform instead of being combined with it.
void SetRotationTransform(QPainter& DC, int W, int H, double Angle) {
    const double a = Angle * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    DC.setWorldTransform(QTransform(c, s, -s, c, W / 2.0 * (1 - c + s), H / 2.0 * (1 - c - s)));
}
} // namespace VlmFunctions
