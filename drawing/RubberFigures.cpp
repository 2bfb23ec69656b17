/*
 * Places a segment's measurement text at the segment's middle, turned along it yet upright, and
 * formats lengths with a decimal comma.
 */
#include "drawing/RubberFigures.h"

#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsGeodesy.h"
#include "platform/picture/Canvas.h"
#include "shell/StartData.h"

#include <cmath>

namespace RubberFigures {
double TextTurn(QPoint a, QPoint b) {
    double turn = VlmFunctions::DirectionAngle(a.x(), a.y(), b.x(), b.y());
    // A turn of 170 becomes -10; exactly 90 and exactly 270 stay as they are.
    if (turn > 90 && turn < 270)
        turn -= 180;
    return turn;
}

void MeasureText(Canvas& c, QPoint a, QPoint b, const QString& text) {
    const QColor color = c.font.color;
    // The colour is packed with red in the lowest byte and blue in the third.
    const VlmFunctions::TTextStyle style =
        VlmFunctions::MakeTextStyle(QStringLiteral("Arial"), 8, 0, TextTurn(a, b),
                                    uint32_t(color.red() | color.green() << 8 | color.blue() << 16), 0, 204);
    c.setBkMode(Gdi::TRANSPARENT);
    c.setTextAlign(Gdi::TA_CENTER);
    const int scale = StartData().CurrentScale.trimmed().toInt();
    VlmFunctions::DrawStyledText(c, (a.x() + b.x()) / 2, (a.y() + b.y()) / 2, scale, style, text);
    c.setTextAlign(Gdi::TA_LEFT);
}

QString LengthText(double metres) {
    // An infinite or undefined length is shown as 0,00.
    if (!std::isfinite(metres))
        metres = 0;
    return QString::number(metres, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}
} // namespace RubberFigures
