/*
 * Fits a transformation key to common points by least squares and turns pasted text into such
 * points. FitKey averages the active points, takes rotation and scale from their offsets to the
 * two means, and finds the shift last. ParsePastedPoints makes rows that can be fitted, and
 * Swapped turns a row round for a fit in the other direction. No state is kept between calls.
 */
#include "geodesy/transform/CalcTransform.h"

#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"

#include <QRegularExpression>

#include <cmath>

namespace CalcTransform {

QString NotEnoughText() {
    return QStringLiteral("Недостаточно параметров для расчёта !");
}

TransformKey FitKey(const QVector<CommonPoint>& points) {
    long double sX1 = 0, sY1 = 0, sX2 = 0, sY2 = 0;
    QVector<const CommonPoint*> taken;
    for (const CommonPoint& p : points)
        if (p.Active.value_or(false)) {
            taken.push_back(&p);
            sX1 += p.X1;
            sY1 += p.Y1;
            sX2 += p.X2;
            sY2 += p.Y2;
        }
    const long double n = taken.size();
    if (taken.isEmpty())
        throw VlmError(NotEnoughText());
    const long double mX1 = sX1 / n, mY1 = sY1 / n, mX2 = sX2 / n, mY2 = sY2 / n;
    long double P = 0, Q = 0, R = 0;
    for (const CommonPoint* p : taken) {
        const long double dx1 = p->X1 - mX1, dy1 = p->Y1 - mY1;
        const long double dx2 = p->X2 - mX2, dy2 = p->Y2 - mY2;
        P += dy1 * dy2 + dx1 * dx2;
        Q += dy1 * dy1 + dx1 * dx1;
        R += dx1 * dy2 - dy1 * dx2;
    }
    // One point, or all of them on one place: no rotation or scale follows.
    if (!(Q > 0) || !std::isfinite(double(Q)))
        throw VlmError(NotEnoughText());
    // a is Kof * CosA and b is Kof * SinA. With (0, 0) going to (10, 20) and (1, 0) to (10, 22), P
    // = 0, Q = 0.5 and R = 1, so a = 0, b = 2, Kof = 2, CosA = 0, SinA = 1, Cx = 10 and Cy = 20.
    const long double a = P / Q, b = R / Q;
    const long double k = std::sqrt(a * a + b * b);
    // a and b are both 0 when the second points all lie on one place, and a / k would divide by
    // zero.
    if (!(k > 0))
        throw VlmError(NotEnoughText());
    TransformKey key;
    key.Cx = double(mX2 - mX1 * a + mY1 * b);
    key.Cy = double(mY2 - mY1 * a - mX1 * b);
    key.Kof = double(k);
    // The quadrant comes with the signs of a and b: keys of any rotation.
    key.CosA = double(a / k);
    key.SinA = double(b / k);
    return key;
}

QVector<CommonPoint> ParsePastedPoints(const QString& text) {
    QVector<CommonPoint> rows;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (QString line : lines) {
        line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        QStringList words;
        QString rest = line;
        // A blank ends the name too, so "P 1 10 20" gives the name P, X1 = 1, Y1 = 10 and Z1 = 20.
        // Trimming the rest after each cut makes a run of blanks count as one.
        while (!rest.isEmpty() && words.size() < 6) {
            const int at = rest.indexOf(QLatin1Char(' '));
            if (at < 0) {
                words << rest;
                rest.clear();
                break;
            }
            words << rest.left(at).trimmed();
            rest = rest.mid(at + 1).trimmed();
        }
        if (!rest.isEmpty())
            words << rest;
        auto number = [&](int i) -> double {
            if (i >= words.size())
                return 0;
            try {
                const double v = double(VlmFunctions::StrToFloatLenient(words[i], 0));
                return std::isfinite(v) ? v : 0.0;
            } catch (const VlmError&) {
                return 0;
            }
        };
        CommonPoint p;
        p.Name = words.value(0).left(20);
        p.X1 = number(1);
        p.Y1 = number(2);
        p.Z1 = number(3);
        p.X2 = number(4);
        p.Y2 = number(5);
        p.Z2 = number(6);
        rows.push_back(p);
    }
    return rows;
}

// Id, Name and Active stay, so the result still belongs to the same stored row.
CommonPoint Swapped(const CommonPoint& p) {
    CommonPoint r = p;
    std::swap(r.X1, r.X2);
    std::swap(r.Y1, r.Y2);
    std::swap(r.Z1, r.Z2);
    return r;
}

// KeyChoice::Typed compares field texts with this result, so the fields must be filled through it
// as well.
QString KeyValueText(double value) {
    return VlmFunctions::FloatToStrLocale(value);
}
} // namespace CalcTransform
