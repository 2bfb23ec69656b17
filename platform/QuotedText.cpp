/*
 * Quotes a piece of text for a one-line message. Both overloads end in one helper that takes the
 * head and the full length apart, so the Latin-1 one converts at most 41 characters of a huge
 * field.
 */
#include "platform/QuotedText.h"

namespace {
// "знак", "знака" or "знаков" after n.
QString signs(qsizetype n) {
    // The tens are looked at first: 11 to 14 take the plural whatever their last digit, so 111
    // gives "знаков" but 21 gives "знак".
    const qsizetype tens = n % 100;
    const qsizetype ones = n % 10;
    if (tens >= 11 && tens <= 14)
        return QStringLiteral("знаков");
    if (ones == 1)
        return QStringLiteral("знак");
    if (ones >= 2 && ones <= 4)
        return QStringLiteral("знака");
    return QStringLiteral("знаков");
}

QString quoted(QStringView head, qsizetype length, QChar open, QChar close) {
    if (length <= QuotedTextHead)
        return open + head.toString() + close;
    qsizetype cut = QuotedTextHead;
    // A character outside the basic plane is never split in two.
    if (head.at(cut - 1).isHighSurrogate())
        --cut;
    return open + head.first(cut).toString() + QChar(0x2026) + close +
           QStringLiteral(" (%1 %2)").arg(length).arg(signs(length));
}
} // namespace

QString quotedText(QStringView text, QChar open, QChar close) {
    return quoted(text, text.size(), open, close);
}

QString quotedText(QLatin1String text, QChar open, QChar close) {
    const QString head = QString(text.first(std::min(text.size(), QuotedTextHead + 1)));
    return quoted(head, text.size(), open, close);
}
