/*
 * Evaluates report expressions written as text and compares the printed result, or the error
 * message, with tables of expected values. The fixture gives the engine a fixed set of variables
 * and a one-row data set, and the table tests run their cases through it. The depth test bypasses
 * the parser: it builds expression trees by hand and evaluates them against a stub scope. The last
 * test checks value formatting and comparison directly.
 */
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportEngine.h"

#include <QDate>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The value test takes `expected` as the complete result, the error test as a fragment of the
// message.
struct Case {
    const char* expr;
    const char* expected;
};

class ReportExpressionTest : public ::testing::Test {
protected:
    // Runs anew for each fixture test, so a variable added by one test does not leak into another.
    // "Area" is both a variable (12.5) and a field (2.25), and "dm1." starts both a variable and a
    // data set name, so a lookup that confuses them gives a wrong number.
    void SetUp() override {
        engine.setVariable("A", "x");
        engine.setVariable("D", QDate(2024, 3, 5));
        engine.setVariable("DT", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        engine.setVariable("Area", 12.5);
        engine.setVariable("dm1.Scale", 500);
        auto ds = std::make_shared<ReportMemoryDataSource>(QStringList{"Name", "Area"});
        ds->addRow({"Іваненко", 2.25});
        engine.setDataSource("dm1.TbUser", ds);
    }
    // The literals are decoded as UTF-8, which the Cyrillic cases need. An evaluation error passes
    // through as an exception.
    QString text(const char* expr) { return ReportValue::toText(engine.evaluate(QString::fromUtf8(expr))); }

    ReportEngine engine;
};

TEST_F(ReportExpressionTest, EvaluatesOperatorsFunctionsAndNames) {
    // Rules the table pins down: numbers print with a decimal comma; ROUND sends ties to the even
    // digit (2.5 gives 2, 3.5 gives 4), while FORMATFLOAT rounds 2.675 up to 2,68 although the
    // stored double lies slightly below it; -0.001 shown with two decimals loses its sign; text
    // positions count from 1, and a COPY start of 0 acts as 1; "mm" means minutes after an hour
    // and the month elsewhere; "/" in a date pattern prints a dot. The three date parts add up as
    // 5 + 3 + 2024 = 2032.
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"-2 * -3", "6"},
        {"7 / 2", "3,5"},
        {"7 div 2", "3"},
        {"7 mod 3", "1"},
        {"'a' + 'b'", "ab"},
        {"'N' + 5", "N5"},
        {"'12,5' * 2", "25"},
        {"1 < 2", "True"},
        {"'abc' <> 'abd'", "True"},
        {"[A] = 'x' and not (1 > 2)", "True"},
        {"1 > 2 or 3 >= 3", "True"},
        {"IF([Area] > 10, 'велика', 'мала')", "велика"},
        {"IF(0, 'так')", ""},
        {"[[A]]", "x"},
        {"dm1.Scale", "500"},
        {"[dm1.Scale] * 2", "1000"},
        {"dm1.TbUser.\"Name\"", "Іваненко"},
        {"[dm1.TbUser.\"Area\"] + [Area]", "14,75"},
        {"dm1.TbUser.Area", "2,25"},
        {"[D] + 1", "06.03.2024"},
        {"[D] - STRTODATE('01.03.2024')", "4"},
        {"COPY('Привіт', 2, 3)", "рив"},
        {"COPY('abc', 0, 2)", "ab"},
        {"COPY('abc', 5, 1)", ""},
        {"LENGTH('Київ')", "4"},
        {"UPPERCASE('київ')", "КИЇВ"},
        {"LOWERCASE('ЛЬВІВ')", "львів"},
        {"NAMECASE('оЛЕНА')", "Олена"},
        {"POS('в', 'Київ')", "4"},
        {"TRIM('  a b ')", "a b"},
        {"STR(12.5)", "12,5"},
        {"INT(-3.7)", "-3"},
        {"FRAC(3.25)", "0,25"},
        {"ROUND(2.5)", "2"},
        {"ROUND(3.5)", "4"},
        {"ROUND(2.345, 2)", "2,34"},
        {"ABS(-4)", "4"},
        {"MAXNUM(3, 8)", "8"},
        {"MINNUM(3, 8)", "3"},
        {"DAYOF([D]) + MONTHOF([D]) + YEAROF([D])", "2032"},
        {"FORMATFLOAT('#,##0.00', 1234567.891)", "1 234 567,89"},
        {"FORMATFLOAT('0.##', 2.5)", "2,5"},
        {"FORMATFLOAT('0.00', 2.675)", "2,68"},
        {"FORMATFLOAT('#.##', 0.5)", ",5"},
        {"FORMATFLOAT('000', 7)", "007"},
        {"FORMATFLOAT('0.00', -1.5)", "-1,50"},
        {"FORMATFLOAT('0.00', -0.001)", "0,00"},
        {"FORMATFLOAT('0.00;(0.00)', -3)", "(3,00)"},
        {"FORMATFLOAT('0.00;-0.00;\"нуль\"', 0)", "нуль"},
        {"FORMATFLOAT('0.0 \"га\"', 12.34)", "12,3 га"},
        {"FORMATDATETIME('dd.mm.yyyy', [D])", "05.03.2024"},
        {"FORMATDATETIME('d mmmm yyyy', [D])", "5 березень 2024"},
        {"FORMATDATETIME('dd/mm/yy', [D])", "05.03.24"},
        {"FORMATDATETIME('hh:nn:ss', [DT])", "14:07:09"},
        {"FORMATDATETIME('h:mm', [DT])", "14:07"},
        {"FORMATDATETIME('\"на\" dd.mm', [D])", "на 05.03"},
        {"[DT]", "05.03.2024 14:07:09"},
        {"1e3 + 0.5", "1000,5"},
        {"1 / 3", "0,333333333333333"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.expr), QString::fromUtf8(c.expected)) << c.expr;
    // Today's date has no fixed text to put in the table, so it is compared as a date.
    EXPECT_EQ(engine.evaluate("DATE").toDate(), QDate::currentDate());
}

TEST_F(ReportExpressionTest, ReportsUnknownNamesAndBadExpressions) {
    // The cases cover three stages: text that does not parse, names or argument counts that do not
    // resolve, and values that fail during evaluation. SUM is a known function, but is refused
    // outside a band's objects.
    const Case cases[] = {
        {"[Unknown]", "Неизвестное имя \"Unknown\""},
        {"1 +", "неожиданный конец выражения"},
        {"(1 + 2", "ожидается \")\""},
        {"1 2", "лишний текст \"2\""},
        {"'abc", "не закрыта кавычка"},
        {"1 ? 2", "недопустимый символ \"?\""},
        {"FOO(1)", "Неизвестная функция FOO"},
        {"COPY('a')", "Неверное число аргументов функции COPY"},
        {"dm1.TbUser.\"Nope\"", "В наборе данных \"dm1.TbUser\" нет поля \"Nope\""},
        {"dm1.TbNone.\"X\"", "Неизвестный набор данных \"dm1.TbNone\""},
        {"1 / 0", "Деление на ноль"},
        {"'abc' * 2", "\"abc\" не является числом"},
        {"IF('может', 1, 2)", "\"может\" не является логическим значением"},
        {"SUM(1)", "Функция SUM допустима только в объектах полос"},
    };
    for (const Case& c : cases) {
        try {
            engine.evaluate(QString::fromUtf8(c.expr));
            ADD_FAILURE() << "no error for " << c.expr;
        } catch (const VlmError& e) {
            // A fragment is enough, so the message may carry further details around it.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected)))
                << c.expr << " gave: " << e.message().toStdString();
        }
    }
}

// Out-of-range numbers, invalid dates and texts made to exhaust the stack
// end in the parser's or evaluator's error, never in a signal.
TEST_F(ReportExpressionTest, HostileNumbersDatesAndNestingEndInAnError) {
    // A null date: the day and month names come out empty and just the three separators of the
    // pattern remain.
    engine.setVariable("Bad", QDate());
    // 35000 ones joined by plus signs. It has no brackets, yet has to be refused as nested too
    // deeply, while the chain of 401 ones at the end of the table must still evaluate.
    const QString chain = QStringLiteral("1") + QStringLiteral("+1").repeated(34999);
    const QString nested =
        QStringLiteral("(").repeated(6050) + QStringLiteral("1") + QStringLiteral(")").repeated(6050);
    const QString negations = QStringLiteral("-").repeated(6050) + QStringLiteral("1");
    const QString range = QStringLiteral("вне допустимого диапазона");
    // The smallest 64-bit integer is written as -9223372036854775807 - 1, because its digits
    // without the minus sign do not fit the type. Dividing it by -1 would give 2^63, one past the
    // largest value, so that is a range error, while the remainder is simply 0. Adding 1.0 instead
    // of 1 moves the sum to floating point, where it fits. In the same way ROUND to a whole number
    // rejects 1e300, but ROUND to two decimals returns it unchanged.
    const struct {
        QString expr;
        QString error; // empty: evaluates to `value`
        QString value;
    } cases[] = {
        {"1e19 div -1", range, {}},
        {"1e300 mod -1", range, {}},
        {"(-9223372036854775807 - 1) div -1", range, {}},
        {"(-9223372036854775807 - 1) mod -1", {}, "0"},
        {"(-9223372036854775807 - 1) div 2", {}, "-4611686018427387904"},
        {"9223372036854775807 div 1", {}, "9223372036854775807"},
        {"9223372036854775807 + 1", range, {}},
        {"-9223372036854775807 - 2", range, {}},
        {"4294967296 * 4294967296", range, {}},
        {"-(-9223372036854775807 - 1)", range, {}},
        {"ABS(-9223372036854775807 - 1)", range, {}},
        {"9223372036854775807 + 1.0", {}, "9,22337203685478E18"},
        {"ROUND(1e300)", range, {}},
        {"ROUND(2.5e15)", {}, "2500000000000000"},
        {"ROUND(1e300, 2)", {}, "1E300"},
        {"ROUND(2.345, 400)", {}, "2,345"},
        {"ROUND(1234.5, -1e9)", {}, "0"},
        {"COPY('abc', 1e30, 1)", range, {}},
        {"COPY('abc', 2, 1e18)", {}, "bc"},
        {"[D] + 1e300", "Дата вне допустимого диапазона", {}},
        {"FORMATDATETIME('dddd|ddd|mmmm|mmm', [Bad])", {}, "|||"},
        {chain, "слишком глубокая вложенность", {}},
        {nested, "слишком глубокая вложенность", {}},
        {negations, "слишком глубокая вложенность", {}},
        {"1" + QStringLiteral("+1").repeated(400), {}, "401"},
    };
    for (const auto& c : cases) {
        // The longest text has 69999 characters, so the failure message shows just its beginning.
        const std::string shown = c.expr.left(60).toStdString();
        try {
            const QString v = ReportValue::toText(engine.evaluate(c.expr));
            EXPECT_TRUE(c.error.isEmpty()) << shown << " gave " << v.toStdString();
            EXPECT_EQ(v, c.value) << shown;
        } catch (const VlmError& e) {
            // Fails in two situations: the case expected a value, or the message lacks the
            // expected fragment.
            EXPECT_FALSE(c.error.isEmpty() || !e.message().contains(c.error))
                << shown << " gave: " << e.message().left(200).toStdString();
        }
    }
}

// A tree built past the parser's limits (or reached through variables that
// use one another) stops evaluating with an error, not a stack overflow.
TEST(ReportExpressionLimits, EvaluationDepthIsBounded) {
    // The trees below hold one literal under negations, so evaluating them needs no name, field or
    // function; the overrides exist to make the scope a concrete type.
    struct NoNames : ReportScope {
        QVariant name(const QString&) override { return {}; }
        QVariant field(const QString&, const QString&) override { return {}; }
        QVariant call(const QString&, const QVariantList&) override { return {}; }
        QVariant aggregate(const ReportExprNode&) override { return {}; }
    } scope;
    // Builds a tree of exactly `levels` nodes: the leaf is the first, and the loop wraps it in
    // levels - 1 negations. It grows from the leaf upwards in a loop, so building it uses no
    // recursion.
    auto chain = [](int levels) {
        auto leaf = std::make_shared<ReportExprNode>();
        leaf->value = qlonglong(1);
        ReportExprPtr top = leaf;
        for (int i = 1; i < levels; ++i) {
            auto n = std::make_shared<ReportExprNode>();
            n->kind = ReportExprNode::Kind::Unary;
            n->op = ReportExprNode::Neg;
            n->args = {top};
            top = n;
        }
        return top;
    };
    const int deepest = ReportExpression::kMaxEvaluationDepth;
    // The sign depends on whether the limit is odd or even, so the absolute value is compared and
    // the limit can change freely.
    EXPECT_EQ(std::abs(ReportExpression::evaluate(*chain(deepest), scope).toLongLong()), 1);
    EXPECT_THROW(ReportExpression::evaluate(*chain(deepest + 1), scope), ReportExprError);
    // The depth counts down again after the error.
    EXPECT_EQ(ReportExpression::evaluate(*chain(3), scope).toLongLong(), 1);
}

TEST(ReportValue, TextOfValuesUsesTheCommaAndOldDateForms) {
    EXPECT_EQ(ReportValue::toText(QVariant()), "");
    EXPECT_EQ(ReportValue::toText(true), "True");
    // The exponent is printed without a plus sign or padding zeros.
    EXPECT_EQ(ReportValue::toText(1e20), "1E20");
    EXPECT_EQ(ReportValue::toText(1.5e-7), "1,5E-7");
    // A time of exactly midnight is left out, so such a value reads as a plain date.
    EXPECT_EQ(ReportValue::toText(QDateTime(QDate(2001, 2, 3), QTime(0, 0))), "03.02.2001");
    // A null value and an empty text count as equal.
    EXPECT_EQ(ReportValue::compare(QVariant(), QString()), 0);
    EXPECT_EQ(ReportValue::compare(2, QString("10")), -1); // a number against a number text
    // Two texts compare character by character even if both look like numbers, so "2" comes after
    // "10".
    EXPECT_EQ(ReportValue::compare(QString("2"), QString("10")), 1);
}

} // namespace
