// The filter parser on its own: texts made to exhaust the stack end in its
// error, and arithmetic past the 64-bit range stays a number.
#include "platform/dataset/DatasetFilter.h"
#include "platform/VlmError.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// A filter over no fields, run on an empty record.
bool verdict(const QString& text, int options = 0) {
    // The lookup gives no field for any name, so every text in these tests has to be built from
    // constants.
    const DatasetFilter f(
        text, [](const QString&) { return nullptr; }, options);
    return f.matches(QVector<QVariant>());
}

TEST(DatasetFilter, HostileTextsEndInTheParsersError) {
    // Only this part of the message is compared, so the error may carry other words around it.
    const QString deep = QStringLiteral("слишком глубокая вложенность");
    // Brackets, NOT and minus nest openly, while the long sum and the AND chain look flat and must
    // still be refused as too deep: their length counts as depth. The IN list of 25001 numbers has
    // an error of its own. The texts are well formed (1 plus 34999 ones is 35000), so only their
    // size is refused.
    const struct {
        QString text;
        QString error;
    } cases[] = {
        {QStringLiteral("(").repeated(6050) + "1 = 1" + QStringLiteral(")").repeated(6050), deep},
        {QStringLiteral("NOT ").repeated(6050) + "1 = 1", deep},
        {QStringLiteral("-").repeated(6050) + "1 = 1", deep},
        {"1" + QStringLiteral(" + 1").repeated(34999) + " = 35000", deep},
        {QStringLiteral("1 = 1 AND ").repeated(35000) + "1 = 1", deep},
        {"1 IN (" + QStringLiteral("1, ").repeated(25000) + "1)", "слишком длинное выражение"},
    };
    for (const auto& c : cases) {
        try {
            verdict(c.text);
            // Reached when the text was accepted. The failure is recorded without leaving the
            // loop, so the other cases still run.
            ADD_FAILURE() << "no error for " << c.text.left(40).toStdString();
        } catch (const VlmError& e) {
            EXPECT_TRUE(e.message().contains(c.error)) << e.message().right(80).toStdString();
        }
    }
}

TEST(DatasetFilter, ArithmeticAndLikeOnConstants) {
    // A wrapped sum would turn the largest 64-bit number plus one negative, and 4294967296
    // squared, about 1.8e19, would wrap to 0. A SUBSTRING start far below the text counts as its
    // first character and leaves the length whole, hence 'ab'. LIKE regards case unless the option
    // is set, for Cyrillic letters too.
    const struct {
        const char* text;
        int options;
        bool expected;
    } cases[] = {
        {"9223372036854775807 + 1 > 9223372036854775807", 0, true},
        {"-9223372036854775807 - 2 < -9223372036854775807", 0, true},
        {"-(-9223372036854775807 - 1) > 0", 0, true},
        {"4294967296 * 4294967296 > 1e19", 0, true},
        {"9223372036854775806 + 1 = 9223372036854775807", 0, true},
        {"SUBSTRING('abc', 1e30, 1e30) = ''", 0, true},
        {"SUBSTRING('abc', -1e30, 2) = 'ab'", 0, true},
        {"'Київ' LIKE 'к%'", 0, false},
        {"'Київ' LIKE 'к%'", DatasetFilter::CaseInsensitive, true},
        {"'a.b' LIKE 'a_b' AND 'axb' LIKE 'a_b' AND NOT ('a.b' LIKE 'a.c')", 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verdict(QString::fromUtf8(c.text), c.options), c.expected) << c.text;
    // The depth limit must leave room for ordinary filters: 90 brackets and a sum of 401 ones
    // still give a result.
    const QString nested = QStringLiteral("(").repeated(90) + "1 = 1" + QStringLiteral(")").repeated(90);
    EXPECT_TRUE(verdict(nested));
    EXPECT_TRUE(verdict("1" + QStringLiteral(" + 1").repeated(400) + " = 401"));
}

} // namespace
