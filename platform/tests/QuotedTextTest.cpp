/*
 * Checks that quotedText returns up to 40 UTF-16 units whole, and cuts longer text to its head, an
 * ellipsis and the full length. The Russian noun after the length must agree with the number.
 * Other cases cover the caller's own quote marks and cuts near surrogate pairs.
 */
#include "platform/QuotedText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Counts pieces, not UTF-16 units: a character outside the basic plane adds two units each time.
QString repeated(const char* piece, int times) {
    QString s;
    for (int i = 0; i < times; ++i)
        s += QString::fromUtf8(piece);
    return s;
}
} // namespace

TEST(QuotedText, ShortTextsWholeLongOnesByTheirHeadAndLength) {
    const QString digits = repeated("1234567890", 100000);
    const QString forty = digits.left(40);
    const struct {
        QString text;
        QString quoted;
    } cases[] = {
        {QString(), u"''"_s},
        {u"12,5"_s, u"'12,5'"_s},
        {forty, u"'"_s + forty + u"'"_s},
        {digits.left(41), u"'"_s + forty + u"…' (41 знак)"_s},
        {digits.left(42), u"'"_s + forty + u"…' (42 знака)"_s},
        {digits.left(44), u"'"_s + forty + u"…' (44 знака)"_s},
        {digits.left(45), u"'"_s + forty + u"…' (45 знаков)"_s},
        {digits.left(111), u"'"_s + forty + u"…' (111 знаков)"_s},
        {digits.left(112), u"'"_s + forty + u"…' (112 знаков)"_s},
        {digits.left(121), u"'"_s + forty + u"…' (121 знак)"_s},
        {digits, u"'1234567890123456789012345678901234567890…' (1000000 знаков)"_s},
    };
    // The noun follows the last digit, 41 and 121 taking one form and 42 and 44 another, except
    // that 111 and 112 go with 45.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(quotedText(c.text), c.quoted);
        // The Latin-1 form of the same text says the same.
        const QByteArray bytes = c.text.toLatin1();
        // The view doesn't own its bytes, so the array has to outlive the call.
        EXPECT_EQ(quotedText(QLatin1String(bytes.constData(), bytes.size())), c.quoted);
    }
}

TEST(QuotedText, QuotesOfTheCallerAndNoHalfCharacter) {
    EXPECT_EQ(quotedText(u"abc"_s, u'«', u'»'), u"«abc»"_s);
    EXPECT_EQ(quotedText(repeated("x", 50), u'"', u'"'), u"\""_s + repeated("x", 40) + u"…\" (50 знаков)"_s);
    // A character outside the basic plane whose halves straddle the cut is
    // left out whole rather than cut in two.
    const QString text = repeated("x", 39) + repeated("𝄞", 5);
    // 39 letters and five pairs make 49 units; a cut at 40 would split the first pair, so the head
    // stops at 39.
    const QString quoted = quotedText(text);
    EXPECT_EQ(quoted, u"'"_s + repeated("x", 39) + u"…' (49 знаков)"_s);
    EXPECT_TRUE(quoted.isValidUtf16());
    // Cyrillic text is cut by characters, not bytes.
    EXPECT_EQ(quotedText(repeated("ж", 41)), u"'"_s + repeated("ж", 40) + u"…' (41 знак)"_s);
}
