/*
 * Parses report expressions into trees, evaluates them and converts the values they work with.
 * Lexer cuts the text into tokens, Parser builds ReportExprNode trees by recursive descent with
 * one token of lookahead, and evaluate walks a tree, asking the ReportScope for names, fields,
 * aggregates and functions. The conversions in ReportValue serve both evaluation and the
 * formatting of values; they decide how nulls, texts, numbers and dates mix. Faults found here are
 * thrown as ReportExprError. Limits on nesting, height and node count are checked while parsing,
 * and a separate limit on depth while evaluating.
 */
#include "platform/report/ReportExpression.h"
#include "platform/QuotedText.h"

#include "platform/dataset/DatasetFormat.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using Node = ReportExprNode;

// A default token is End, which is what next() returns once the text is used up. The number field
// holds a 64-bit integer or a double and is set for Number tokens alone; text of a quoted token
// has its quotes removed.
struct Token {
    enum Type { End, Number, String, Quoted, Ident, Op };
    Type type = End;
    QString text;
    QVariant number;
    int pos = 0;
};

// Letters of any alphabet count, so Cyrillic names need no quotes.
bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
// Digits and # may follow but not begin a name.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

// Keeps a reference to the text, which has to live as long as the lexer.
class Lexer {
public:
    explicit Lexer(const QString& text) : m_text(text) {}

    [[noreturn]] void fail(const QString& what) const {
        // Both values go into one arg() call, so a %1 or %2 inside the expression itself is not
        // taken for a placeholder.
        throw ReportExprError(QStringLiteral("Ошибка в выражении \"%1\": %2").arg(m_text, what));
    }

    // Returns the token at m_pos and moves behind it. What the first character is decides the
    // kind: digit, quote, name, then operator; anything else fails. At the end of the text it can
    // be called again and gives End each time.
    Token next() {
        const int n = m_text.size();
        while (m_pos < n && m_text[m_pos].isSpace())
            ++m_pos;
        Token t;
        t.pos = m_pos;
        if (m_pos >= n)
            return t;
        const QChar c = m_text[m_pos];
        // A sign is not part of a number; parseUnary handles it.
        if (c.isDigit()) {
            int end = m_pos;
            while (end < n && m_text[end].isDigit())
                ++end;
            bool isFloat = false;
            // The dot belongs to the number only when a digit follows. "1.5" is one token, while
            // "5." gives 5 and then the operator dot.
            if (end + 1 < n && m_text[end] == QLatin1Char('.') && m_text[end + 1].isDigit()) {
                isFloat = true;
                ++end;
                while (end < n && m_text[end].isDigit())
                    ++end;
            }
            // The exponent is looked at ahead and taken only if it has a digit: "1.5e3" is 1500,
            // but "2e" gives the number 2 followed by the name e.
            if (end < n && (m_text[end] == QLatin1Char('e') || m_text[end] == QLatin1Char('E'))) {
                int e = end + 1;
                if (e < n && (m_text[e] == QLatin1Char('+') || m_text[e] == QLatin1Char('-')))
                    ++e;
                if (e < n && m_text[e].isDigit()) {
                    isFloat = true;
                    end = e;
                    while (end < n && m_text[end].isDigit())
                        ++end;
                }
            }
            const QString s = m_text.mid(m_pos, end - m_pos);
            bool ok = false;
            // Whole numbers stay integers, so that integer arithmetic applies to them. One too
            // long for 64 bits, such as 9223372036854775808, fails here and becomes a double
            // below.
            if (!isFloat) {
                const qlonglong v = s.toLongLong(&ok);
                if (ok)
                    t.number = v;
            }
            if (!ok)
                t.number = s.toDouble();
            t.type = Token::Number;
            t.text = s;
            m_pos = end;
            return t;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Doubled quotes stand for one; single quotes make a text, double
            // quotes a field name.
            QString s;
            int i = m_pos + 1;
            for (;;) {
                if (i >= n)
                    fail(QStringLiteral("не закрыта кавычка"));
                // The text 'it''s' yields it's, and '' yields an empty text. On leaving the loop i
                // stands on the closing quote.
                if (m_text[i] == c) {
                    if (i + 1 < n && m_text[i + 1] == c) {
                        s += c;
                        i += 2;
                        continue;
                    }
                    break;
                }
                s += m_text[i++];
            }
            t.type = c == QLatin1Char('\'') ? Token::String : Token::Quoted;
            t.text = s;
            m_pos = i + 1;
            return t;
        }
        if (isNameStart(c)) {
            int end = m_pos + 1;
            while (end < n && isNameChar(m_text[end]))
                ++end;
            t.type = Token::Ident;
            t.text = m_text.mid(m_pos, end - m_pos);
            m_pos = end;
            return t;
        }
        static const QString two[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        // Tried before the single characters, otherwise "<=" would come out as "<" and "=".
        for (const QString& op : two) {
            if (m_text.mid(m_pos, 2) == op) {
                t.type = Token::Op;
                t.text = op;
                m_pos += 2;
                return t;
            }
        }
        if (QStringLiteral("+-*/=<>(),[].").contains(c)) {
            t.type = Token::Op;
            t.text = c;
            ++m_pos;
            return t;
        }
        fail(QStringLiteral("недопустимый символ \"%1\"").arg(c));
    }

private:
    const QString& m_text;
    int m_pos = 0;
};

// One method for each level of precedence, loosest first: or, and, not, comparison, + and -, the
// multiplying operators, sign, primary. Each method starts with m_tok on its first token and
// leaves it on the first token it did not use.
class Parser {
public:
    // Reads the first token, so a bad first character already throws from the constructor.
    explicit Parser(const QString& text) : m_lexer(text) { advance(); }

    ReportExprPtr parseAll() {
        if (m_tok.type == Token::End)
            m_lexer.fail(QStringLiteral("пустое выражение"));
        ReportExprPtr e = parseOr();
        // The levels stop at a token they cannot use, so leftovers have to be caught here: "1 2"
        // parses 1 and then fails on 2.
        if (m_tok.type != Token::End)
            m_lexer.fail(QStringLiteral("лишний текст \"%1\"").arg(m_tok.text));
        return e;
    }

private:
    void advance() { m_tok = m_lexer.next(); }
    bool isOp(const char* op) const { return m_tok.type == Token::Op && m_tok.text == QLatin1String(op); }
    // Operator words arrive as ordinary names and are recognised by spelling, in any letter case.
    bool isWord(const char* w) const {
        return m_tok.type == Token::Ident && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    void expect(const char* op) {
        if (!isOp(op))
            m_lexer.fail(QStringLiteral("ожидается \"%1\"").arg(QLatin1String(op)));
        advance();
    }

    // Every node passes here: its height and the node count stay within
    // the limits, so that evaluating and freeing the tree stay shallow.
    ReportExprPtr grown(std::shared_ptr<Node> n) {
        // Constants and names count as well as operators.
        if (++m_nodes > ReportExpression::kMaxNodes)
            m_lexer.fail(QStringLiteral("слишком длинное выражение"));
        // A leaf has height 1, so 1 + 2 * 3 has height 3: leaves, product, sum. A long sum such as
        // a + b + c raises the height by one per operator although the parser loops instead of
        // recursing, so the Depth counter alone would not hold it.
        int below = 0;
        for (const ReportExprPtr& a : n->args)
            below = std::max(below, a->height);
        n->height = below + 1;
        if (n->height > ReportExpression::kMaxHeight)
            m_lexer.fail(QStringLiteral("слишком глубокая вложенность"));
        return n;
    }

    ReportExprPtr binary(int op, ReportExprPtr a, ReportExprPtr b) {
        auto n = std::make_shared<Node>();
        n->kind = Node::Kind::Binary;
        n->op = op;
        n->args = {std::move(a), std::move(b)};
        return grown(std::move(n));
    }

    // The loop makes the operator group from the left: a or b or c becomes (a or b) or c.
    ReportExprPtr parseOr() {
        ReportExprPtr l = parseAnd();
        while (isWord("or")) {
            advance();
            l = binary(Node::Or, l, parseAnd());
        }
        return l;
    }
    ReportExprPtr parseAnd() {
        ReportExprPtr l = parseNot();
        while (isWord("and")) {
            advance();
            l = binary(Node::And, l, parseNot());
        }
        return l;
    }
    // Every nesting passes here or through parseUnary; a template cannot
    // nest deep enough to exhaust the stack.
    struct Depth {
        // Counts calls now open and steps back on leaving, by return or by exception. A pair of
        // brackets costs two levels, one in parseNot and one in parseUnary, so 99 nested brackets
        // around a name reach exactly 200 and one more fails.
        Parser& p;
        explicit Depth(Parser& parser) : p(parser) {
            if (++p.m_depth > 200)
                p.m_lexer.fail(QStringLiteral("слишком глубокая вложенность"));
        }
        ~Depth() { --p.m_depth; }
    };

    // Stands above the comparison, so "not a = b" means not (a = b). The operand is parsed by this
    // same method, which allows "not not a".
    ReportExprPtr parseNot() {
        const Depth depth(*this);
        if (isWord("not")) {
            advance();
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::Unary;
            n->op = Node::Not;
            n->args = {parseNot()};
            return grown(std::move(n));
        }
        return parseCompare();
    }
    // Takes one comparison at most. In "a = b = c" the second sign is left over and parseAll
    // rejects it; brackets are needed there.
    ReportExprPtr parseCompare() {
        ReportExprPtr l = parseAdd();
        static const struct {
            const char* text;
            int op;
        } ops[] = {{"=", Node::Eq}, {"<>", Node::Ne}, {"<", Node::Lt},
                   {">", Node::Gt}, {"<=", Node::Le}, {">=", Node::Ge}};
        for (const auto& o : ops) {
            if (isOp(o.text)) {
                advance();
                return binary(o.op, l, parseAdd());
            }
        }
        return l;
    }
    // Groups from the left, which matters for minus: 10 - 3 - 2 is (10 - 3) - 2 = 5.
    ReportExprPtr parseAdd() {
        ReportExprPtr l = parseMul();
        for (;;) {
            if (isOp("+")) {
                advance();
                l = binary(Node::Add, l, parseMul());
            } else if (isOp("-")) {
                advance();
                l = binary(Node::Sub, l, parseMul());
            } else {
                return l;
            }
        }
    }
    // The four operators share one level and run from left to right, so 7 div 2 * 2 is 3 * 2 = 6.
    // The right operand may carry its own sign, as in a * -b.
    ReportExprPtr parseMul() {
        ReportExprPtr l = parseUnary();
        for (;;) {
            int op = -1;
            if (isOp("*"))
                op = Node::Mul;
            else if (isOp("/"))
                op = Node::Div;
            else if (isWord("div"))
                op = Node::IntDiv;
            else if (isWord("mod"))
                op = Node::Mod;
            if (op < 0)
                return l;
            advance();
            l = binary(op, l, parseUnary());
        }
    }
    ReportExprPtr parseUnary() {
        const Depth depth(*this);
        if (isOp("-")) {
            advance();
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::Unary;
            n->op = Node::Neg;
            n->args = {parseUnary()};
            return grown(std::move(n));
        }
        // A plus makes no node and converts nothing, so a text behind it stays a text. It still
        // counts towards the nesting depth.
        if (isOp("+")) {
            advance();
            return parseUnary();
        }
        return parsePrimary();
    }

    ReportExprPtr constant(const QVariant& v) {
        auto n = std::make_shared<Node>();
        n->kind = Node::Kind::Constant;
        n->value = v;
        return grown(std::move(n));
    }

    ReportExprPtr parsePrimary() {
        // A copy, since advance() overwrites m_tok.
        const Token t = m_tok;
        switch (t.type) {
        case Token::End:
            m_lexer.fail(QStringLiteral("неожиданный конец выражения"));
        case Token::Number:
            advance();
            return constant(t.number);
        case Token::String:
            advance();
            return constant(t.text);
        case Token::Quoted: {
            // A bare "Field": a field of the band's own dataset.
            advance();
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::Field;
            n->name = t.text;
            return grown(std::move(n));
        }
        case Token::Op:
            if (isOp("(")) {
                advance();
                ReportExprPtr e = parseOr();
                expect(")");
                return e;
            }
            // Square brackets only group, just like round ones, so [dm1.TbUser."Name"] gives the
            // same tree as the field without them.
            if (isOp("[")) {
                advance();
                ReportExprPtr e = parseOr();
                expect("]");
                return e;
            }
            m_lexer.fail(QStringLiteral("неожиданный знак \"%1\"").arg(t.text));
        case Token::Ident:
            break;
        }
        advance();
        // Collects a dotted path. A quoted part ends it and makes a field: dm1.TbUser."Name" has
        // dataset dm1.TbUser and name Name. Without a quoted part the whole path, dots included,
        // becomes one Name node.
        QString path = t.text;
        while (isOp(".")) {
            advance();
            if (m_tok.type == Token::Quoted) {
                auto n = std::make_shared<Node>();
                n->kind = Node::Kind::Field;
                n->dataset = path;
                n->name = m_tok.text;
                advance();
                return grown(std::move(n));
            }
            if (m_tok.type != Token::Ident)
                m_lexer.fail(QStringLiteral("ожидается имя после \"%1.\"").arg(path));
            path += QLatin1Char('.') + m_tok.text;
            advance();
        }
        // Only a name without dots can be a function. Its name is passed on in upper case, which
        // makes function names independent of case.
        if (isOp("(") && !path.contains(QLatin1Char('.')))
            return parseCall(path.toUpper());
        // Looked at after the call check, so True is a constant only when no bracket follows.
        // Other names keep their spelling.
        const QString upper = path.toUpper();
        if (upper == QLatin1String("TRUE"))
            return constant(true);
        if (upper == QLatin1String("FALSE"))
            return constant(false);
        auto n = std::make_shared<Node>();
        n->kind = Node::Kind::Name;
        n->name = path;
        return grown(std::move(n));
    }

    // Reads the arguments and then sorts the call into aggregate or function; an empty list is
    // allowed at this point. The name has to be in upper case already, because it is compared
    // exactly.
    ReportExprPtr parseCall(const QString& name) {
        expect("(");
        std::vector<ReportExprPtr> args;
        if (!isOp(")")) {
            for (;;) {
                args.push_back(parseOr());
                if (!isOp(","))
                    break;
                advance();
            }
        }
        expect(")");
        auto n = std::make_shared<Node>();
        static const struct {
            const char* name;
            ReportAggregate kind;
        } aggregates[] = {{"SUM", ReportAggregate::Sum},
                          {"AVG", ReportAggregate::Avg},
                          {"MIN", ReportAggregate::Min},
                          {"MAX", ReportAggregate::Max},
                          {"COUNT", ReportAggregate::Count}};
        for (const auto& a : aggregates) {
            if (name != QLatin1String(a.name))
                continue;
            // SUM(expr[, Band]), COUNT([Band])
            const size_t valueArgs = a.kind == ReportAggregate::Count ? 0 : 1;
            if (args.size() < valueArgs || args.size() > valueArgs + 1)
                m_lexer.fail(QStringLiteral("неверное число аргументов %1").arg(name));
            // One argument more than the values means a band: SUM("Price", Detail) keeps "Price"
            // as its argument and Detail as the band, COUNT(Detail) keeps no argument at all.
            if (args.size() == valueArgs + 1) {
                const ReportExprPtr& band = args.back();
                if (band->kind != Node::Kind::Name)
                    m_lexer.fail(QStringLiteral("в %1 ожидается имя полосы").arg(name));
                // Copied before pop_back(), since band refers to the element being removed.
                n->aggregateBand = band->name;
                args.pop_back();
            }
            n->kind = Node::Kind::Aggregate;
            n->aggregate = a.kind;
            n->name = name;
            n->args = std::move(args);
            return grown(std::move(n));
        }
        // Checked here because evaluate reads the first two arguments of IF without looking at
        // their number.
        if (name == QLatin1String("IF") && (args.size() < 2 || args.size() > 3))
            m_lexer.fail(QStringLiteral("неверное число аргументов IF"));
        n->kind = Node::Kind::Call;
        n->name = name;
        n->args = std::move(args);
        return grown(std::move(n));
    }

    Lexer m_lexer;
    Token m_tok;
    int m_depth = 0;
    int m_nodes = 0;
};

// Bool is left out, so True + 1 is calculated in doubles.
bool isIntegral(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// One operand of these types turns + into joining of texts.
bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray ||
           v.typeId() == QMetaType::QChar;
}

// Day 0 of dates written as numbers, the same as in Delphi's TDateTime: 2.5 means noon on 1
// January 1900.
QDateTime dateBase() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// Adds days (possibly fractional) to a date value, keeping a date a date
// when the shift is whole days.
// Days as far as a date value reaches; beyond them a date is out of range.
constexpr double kMaxDays = 1e9;

[[noreturn]] void dateOutOfRange() {
    throw ReportExprError(QStringLiteral("Дата вне допустимого диапазона"));
}

QVariant shiftDate(const QVariant& d, double days) {
    // Written as a negated test so that NaN is refused too. Within the limit the product with
    // 86400000 is at most 8.64e16, which fits 64 bits.
    if (!(std::fabs(days) <= kMaxDays))
        dateOutOfRange();
    // A date plus 1 stays a date; a date plus 0.5 becomes a date with time, at noon. A date with
    // time or a time also takes the path below.
    if (d.typeId() == QMetaType::QDate && days == std::floor(days))
        return d.toDate().addDays(static_cast<qint64>(days));
    return ReportValue::toDateTime(d).addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)));
}

[[noreturn]] void outOfRange() {
    throw ReportExprError(QStringLiteral("Результат вне допустимого диапазона целых чисел"));
}

// Passes the value on, or throws when the operation that produced it overflowed.
qlonglong checked(bool overflow, qlonglong value) {
    if (overflow)
        outOfRange();
    return value;
}

// -v, whose one value out of range is the lowest.
qlonglong negated(qlonglong v) {
    if (v == LLONG_MIN)
        outOfRange();
    return -v;
}

// An integer operand of div and mod: integers as they are, other numbers
// truncated.
qlonglong integerOf(const QVariant& v) {
    if (isIntegral(v))
        return v.toLongLong();
    // 7.9 becomes 7 and -7.9 becomes -7. Texts are read as numbers first, and a value beyond 64
    // bits throws.
    return ReportValue::toInteger(ReportValue::toNumber(v), true);
}

// The order of the cases gives the rules: joining texts, then dates, then integer division, then
// integers, and doubles for the rest. And, Or and the comparisons are handled by evaluate and do
// not come here.
QVariant arithmetic(int op, const QVariant& a, const QVariant& b) {
    // One text is enough: 'No ' + 5 gives "No 5" and '1' + 2 gives "12". Other operators read the
    // text as a number, so 5 - '2' is 3. A null joins as an empty text.
    if (op == Node::Add && (isText(a) || isText(b)))
        return ReportValue::toText(a) + ReportValue::toText(b);
    if (op == Node::Add || op == Node::Sub) {
        const bool da = ReportValue::isDateLike(a), db = ReportValue::isDateLike(b);
        if (da && db && op == Node::Sub) {
            // Positive when a is the later one; from noon to midnight a day and a half later is
            // 1.5.
            const qint64 ms = ReportValue::toDateTime(b).msecsTo(ReportValue::toDateTime(a));
            return static_cast<double>(ms) / 86400000.0;
        }
        if (da && !db)
            return shiftDate(a, op == Node::Add ? ReportValue::toNumber(b) : -ReportValue::toNumber(b));
        if (db && !da && op == Node::Add)
            return shiftDate(b, ReportValue::toNumber(a));
    }
    // A null counts as the integer 0, so null + 5 stays an integer.
    const bool ints = (isIntegral(a) || a.isNull()) && (isIntegral(b) || b.isNull());
    if (op == Node::IntDiv || op == Node::Mod) {
        const qlonglong ix = integerOf(a), iy = integerOf(b);
        if (iy == 0)
            throw ReportExprError(QStringLiteral("Деление на ноль"));
        // The one quotient outside the range; its remainder is 0.
        if (iy == -1)
            return op == Node::IntDiv ? negated(ix) : qlonglong(0);
        // Both truncate towards zero: -7 div 2 is -3 and -7 mod 2 is -1.
        return op == Node::IntDiv ? ix / iy : ix % iy;
    }
    // The / operator is excluded, so 7 / 2 gives 3.5 and 6 / 2 gives 3 as a double.
    if (ints && op != Node::Div) {
        const qlonglong x = a.isNull() ? 0 : a.toLongLong(), y = b.isNull() ? 0 : b.toLongLong();
        qlonglong r = 0;
        switch (op) {
        case Node::Add: {
            // The overflow flag gets its own statement because the order in which call arguments
            // are evaluated is not fixed: inside one call, r could be copied before the addition
            // has filled it. The same holds for the two cases below.
            const bool overflow = __builtin_add_overflow(x, y, &r);
            return checked(overflow, r);
        }
        case Node::Sub: {
            const bool overflow = __builtin_sub_overflow(x, y, &r);
            return checked(overflow, r);
        }
        case Node::Mul: {
            const bool overflow = __builtin_mul_overflow(x, y, &r);
            return checked(overflow, r);
        }
        }
    }
    const double x = ReportValue::toNumber(a), y = ReportValue::toNumber(b);
    switch (op) {
    case Node::Add:
        return x + y;
    case Node::Sub:
        return x - y;
    case Node::Mul:
        return x * y;
    case Node::Div:
        // A null or blank divisor becomes 0 in toNumber and ends here too.
        if (y == 0)
            throw ReportExprError(QStringLiteral("Деление на ноль"));
        return x / y;
    }
    return QVariant();
}

// Nominative forms in calendar order, January first. They are read with fromUtf8, so the source
// has to stay in UTF-8.
const char* const kMonthNames[] = {"січень", "лютий",   "березень", "квітень", "травень",  "червень",
                                   "липень", "серпень", "вересень", "жовтень", "листопад", "грудень"};
const char* const kMonthShort[] = {"січ", "лют", "бер", "кві", "тра", "чер",
                                   "лип", "сер", "вер", "жов", "лис", "гру"};
// Monday first, as QDate::dayOfWeek counts.
const char* const kDayNames[] = {"понеділок", "вівторок", "середа", "четвер", "п'ятниця", "субота", "неділя"};
const char* const kDayShort[] = {"пн", "вт", "ср", "чт", "пт", "сб", "нд"};

// The name of a day or month counted from 1; empty for an invalid date,
// whose day and month are 0.
template <size_t N> QString nameAt(const char* const (&names)[N], int number) {
    return number >= 1 && size_t(number) <= N ? QString::fromUtf8(names[number - 1]) : QString();
}

} // namespace

namespace ReportExpression {

// The parser refers to text without copying it, which is enough because it lives no longer than
// this statement. The result is a complete tree; a fault throws and returns nothing.
ReportExprPtr parse(const QString& text) {
    return Parser(text).parseAll();
}

namespace {
// Counted per thread and across trees: if a scope evaluates a further expression while answering a
// name or a call, that depth adds to the same counter, so expressions leading back to each other
// meet the limit too.
thread_local int t_evaluationDepth = 0;

struct EvaluationDepth {
    EvaluationDepth() {
        if (++t_evaluationDepth > kMaxEvaluationDepth) {
            // When a constructor throws, the destructor does not run. Without this step back the
            // thread's counter would stay raised after each such error.
            --t_evaluationDepth;
            throw ReportExprError(QStringLiteral("Слишком глубокая вложенность вычислений"));
        }
    }
    ~EvaluationDepth() { --t_evaluationDepth; }
    EvaluationDepth(const EvaluationDepth&) = delete;
    EvaluationDepth& operator=(const EvaluationDepth&) = delete;
};
} // namespace

// Evaluates the tree from the leaves up and changes nothing in it, so one parsed tree can serve
// many rows. What names, fields, aggregates and functions mean is left to the scope, whose errors
// pass through.
QVariant evaluate(const ReportExprNode& n, ReportScope& scope) {
    const EvaluationDepth depth;
    switch (n.kind) {
    case Node::Kind::Constant:
        return n.value;
    case Node::Kind::Name:
        return scope.name(n.name);
    case Node::Kind::Field:
        return scope.field(n.dataset, n.name);
    case Node::Kind::Aggregate:
        return scope.aggregate(n);
    case Node::Kind::Unary: {
        const QVariant v = evaluate(*n.args[0], scope);
        if (n.op == Node::Not)
            return !ReportValue::toBool(v);
        // Integers stay integers and the lowest one throws. A null gives 0, and a text such as '5'
        // is read as a number and gives -5 as a double.
        if (isIntegral(v))
            return negated(v.toLongLong());
        if (v.isNull())
            return qlonglong(0);
        return -ReportValue::toNumber(v);
    }
    case Node::Kind::Binary: {
        // The right side is evaluated only when the left one leaves the answer open, so N <> 0 and
        // S / N > 1 does not divide when N is 0. Both operators give a bool whatever the operand
        // types.
        if (n.op == Node::And)
            return ReportValue::toBool(evaluate(*n.args[0], scope)) &&
                   ReportValue::toBool(evaluate(*n.args[1], scope));
        if (n.op == Node::Or)
            return ReportValue::toBool(evaluate(*n.args[0], scope)) ||
                   ReportValue::toBool(evaluate(*n.args[1], scope));
        // Both sides are evaluated from here on, left before right.
        const QVariant a = evaluate(*n.args[0], scope);
        const QVariant b = evaluate(*n.args[1], scope);
        switch (n.op) {
        case Node::Eq:
            return ReportValue::compare(a, b) == 0;
        case Node::Ne:
            return ReportValue::compare(a, b) != 0;
        case Node::Lt:
            return ReportValue::compare(a, b) < 0;
        case Node::Gt:
            return ReportValue::compare(a, b) > 0;
        case Node::Le:
            return ReportValue::compare(a, b) <= 0;
        case Node::Ge:
            return ReportValue::compare(a, b) >= 0;
        default:
            return arithmetic(n.op, a, b);
        }
    }
    case Node::Kind::Call: {
        // Handled here and not in the scope, because only the chosen branch may be evaluated: IF(N
        // = 0, 0, S / N) does not fail for N = 0. Without a third argument a false condition gives
        // an empty text.
        if (n.name == QLatin1String("IF")) {
            if (ReportValue::toBool(evaluate(*n.args[0], scope)))
                return evaluate(*n.args[1], scope);
            return n.args.size() > 2 ? evaluate(*n.args[2], scope) : QVariant(QString());
        }
        QVariantList args;
        args.reserve(static_cast<int>(n.args.size()));
        for (const ReportExprPtr& a : n.args)
            args << evaluate(*a, scope);
        return scope.call(n.name, args);
    }
    }
    return QVariant();
}

// Looks at Name nodes, also inside arguments, without regard to case. Field names, function names
// and the band of an aggregate are no Name nodes of the tree and do not count.
bool mentions(const ReportExprNode& n, const QString& name) {
    if (n.kind == Node::Kind::Name && n.name.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    for (const ReportExprPtr& a : n.args)
        if (mentions(*a, name))
            return true;
    return false;
}

// Appends to out without clearing it, an outer aggregate before those in its arguments. The
// entries share ownership of the nodes, so they stay valid after the tree itself is released.
void collectAggregates(const ReportExprPtr& n, std::vector<ReportExprPtr>& out) {
    if (n->kind == Node::Kind::Aggregate)
        out.push_back(n);
    for (const ReportExprPtr& a : n->args)
        collectAggregates(a, out);
}

} // namespace ReportExpression

namespace ReportValue {

// Decides by type alone: a text like "5" is no number here, and neither is a Bool.
bool isNumber(const QVariant& v) {
    return isIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isDateLike(const QVariant& v) {
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime ||
           v.typeId() == QMetaType::QTime;
}

// Gives the text form used when joining, comparing and reading values: decimal comma, day before
// month, and an empty text for null.
QString toText(const QVariant& v) {
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return QString::number(d);
        // Fifteen digits hide the noise of binary fractions, so 0.1 + 0.2 gives "0,3".
        QString s = QString::number(d, 'g', 15);
        const int e = s.indexOf(QLatin1Char('e'));
        // Rewrites the exponent without plus sign and leading zeros: 1e+20 becomes 1E20, and
        // 1.5e-07 becomes 1,5E-7 once the point is replaced below.
        if (e >= 0) {
            QString mant = s.left(e);
            QString exp = s.mid(e + 1);
            const bool neg = exp.startsWith(QLatin1Char('-'));
            exp.remove(QLatin1Char('+'));
            exp.remove(QLatin1Char('-'));
            while (exp.size() > 1 && exp[0] == QLatin1Char('0'))
                exp.remove(0, 1);
            s = mant + QStringLiteral("E") + (neg ? QStringLiteral("-") : QString()) + exp;
        }
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("H:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Midnight is shown as a plain date, so a date with time 0:00:00 looks the same as a date
        // without time.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
    }
    default:
        return v.toString();
    }
}

// Null and blank text give 0, a Bool gives 1 or 0, and a date gives its days since dateBase(), so
// a time of 6:00 is 0.25. Other text has to be a number or the call throws.
double toNumber(const QVariant& v) {
    if (v.isNull())
        return 0;
    if (isNumber(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (isDateLike(v))
        return static_cast<double>(dateBase().msecsTo(toDateTime(v))) / 86400000.0;
    QString s = toText(v).trimmed();
    if (s.isEmpty())
        return 0;
    // Accepts both decimal signs and spaces between thousands: "1 234,5" is read as 1234.5. With
    // both signs, "1.234,5" turns into "1.234.5" and is refused.
    s.remove(QLatin1Char(' '));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok)
        throw ReportExprError(QStringLiteral("%1 не является числом").arg(quotedText(toText(v), u'"', u'"')));
    return d;
}

// Numbers are true unless 0, but texts are strict: blank, 0 and false are false, 1 and true are
// true, anything else throws. So the number 2 is true while the text "2" is an error.
bool toBool(const QVariant& v) {
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0;
    const QString s = toText(v).trimmed();
    if (s.isEmpty() || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
        return false;
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
        return true;
    throw ReportExprError(
        QStringLiteral("%1 не является логическим значением").arg(quotedText(s, u'"', u'"')));
}

// A date gets midnight, a time gets the date of dateBase(), and a number counts days from there:
// 1.25 is 31 December 1899, 6:00. Null gives an invalid QDateTime without an error, so callers
// have to expect one; text in no known format throws.
QDateTime toDateTime(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QTime:
        return QDateTime(dateBase().date(), v.toTime());
    default:
        break;
    }
    if (v.isNull())
        return QDateTime();
    if (isNumber(v)) {
        const double days = v.toDouble();
        if (!(std::fabs(days) <= kMaxDays))
            dateOutOfRange();
        return dateBase().addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)));
    }
    const QString s = toText(v).trimmed();
    // Tried in order, and the first format that fits the whole text wins.
    for (const char* f :
         {"dd.MM.yyyy H:mm:ss", "dd.MM.yyyy H:mm", "dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "yyyy-MM-dd"}) {
        QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid()) {
            // Qt reads a two-digit year as 19xx. Years below 50 are moved on a century, so 24
            // means 2024 and 75 stays 1975. Years written with four digits are not touched.
            if (QLatin1String(f) == QLatin1String("dd.MM.yy") && dt.date().year() < 1950)
                dt = dt.addYears(100);
            return dt;
        }
    }
    const QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
    if (iso.isValid())
        return iso;
    throw ReportExprError(QStringLiteral("%1 не является датой").arg(quotedText(s, u'"', u'"')));
}

// Returns -1, 0 or 1. The kinds are tried in turn: numbers, dates, number against something else,
// and texts last.
int compare(const QVariant& a, const QVariant& b) {
    auto sign = [](double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); };
    if (a.isNull() && b.isNull())
        return 0;
    const bool na = isNumber(a) || a.typeId() == QMetaType::Bool;
    const bool nb = isNumber(b) || b.typeId() == QMetaType::Bool;
    // Next to a number a null counts as 0, so null equals 0 and False and is less than 5.
    if ((na || a.isNull()) && (nb || b.isNull()))
        return sign(toNumber(a) - toNumber(b));
    if (isDateLike(a) && isDateLike(b)) {
        const QDateTime x = toDateTime(a), y = toDateTime(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // A null comes before any date.
    if ((isDateLike(a) && b.isNull()) || (isDateLike(b) && a.isNull()))
        return a.isNull() ? -1 : 1;
    if (na != nb && !a.isNull() && !b.isNull()) {
        // A number against a number text compares as numbers.
        try {
            // The text "10" is greater than the number 9 here, though it would be smaller as text.
            // If the other side is no number, toNumber throws, the error is swallowed and both are
            // compared as texts below.
            return sign(toNumber(a) - toNumber(b));
        } catch (const ReportExprError&) {
        }
    }
    // Compares character codes, so case matters and "10" comes before "9". A null equals an empty
    // text.
    const int c = QString::compare(toText(a), toText(b), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Without a format the number looks as toText shows it; otherwise the format goes to the same
// routine the datasets use.
QString formatFloat(const QString& format, double value) {
    if (format.isEmpty())
        return toText(value);
    return DatasetFormat::formatFloat(static_cast<long double>(value), format);
}

// Reads the format from left to right in runs of one letter, in any case, where the length of the
// run selects the form: d is 5, dd is 05, ddd a short and dddd a full day name. An empty format
// acts as "c". With 14:07 on 5 March 2024, "dd.mm.yyyy hh:mm" gives 05.03.2024 14:07.
QString formatDateTime(const QString& format, const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    const QString fmt = format.isEmpty() ? QStringLiteral("c") : format;
    QString out;
    // Tells whether m means minutes. Hours set it; day, month, year, minute and second runs clear
    // it. Separators leave it alone, which is how the colon in hh:mm is passed over.
    bool afterHour = false;
    const int n = fmt.size();
    int i = 0;
    // Measures the run starting at i but does not move i; the branches do that themselves.
    auto run = [&](QChar c) {
        int k = i;
        while (k < n && fmt[k].toLower() == c)
            ++k;
        return k - i;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    while (i < n) {
        const QChar c = fmt[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int k = i + 1;
            // Quoted text is copied unchanged, so letters in it are not taken for codes. Without a
            // closing quote the rest of the format is copied, and i ends beyond n, which stops the
            // loop.
            while (k < n && fmt[k] != c)
                out += fmt[k++];
            i = k + 1;
            continue;
        }
        if (lc == QLatin1Char('d')) {
            const int len = run(lc);
            i += len;
            if (len == 1)
                out += QString::number(d.day());
            else if (len == 2)
                out += two(d.day());
            else if (len == 3)
                out += nameAt(kDayShort, d.dayOfWeek());
            else if (len == 4)
                out += nameAt(kDayNames, d.dayOfWeek());
            else if (len == 5)
                out += d.toString(QStringLiteral("dd.MM.yyyy"));
            else
                out += QStringLiteral("%1 %2 %3 р.")
                           .arg(d.day())
                           .arg(nameAt(kMonthNames, d.month()))
                           .arg(d.year());
            afterHour = false;
        } else if (lc == QLatin1Char('m')) {
            const int len = run(lc);
            i += len;
            // Right after the hours one or two letters are minutes; mmm and longer stay the
            // month's name even there. The letter n gives minutes in any position.
            if (afterHour && len <= 2) {
                out += len == 1 ? QString::number(t.minute()) : two(t.minute());
            } else if (len == 1) {
                out += QString::number(d.month());
            } else if (len == 2) {
                out += two(d.month());
            } else if (len == 3) {
                out += nameAt(kMonthShort, d.month());
            } else {
                out += nameAt(kMonthNames, d.month());
            }
            afterHour = false;
        } else if (lc == QLatin1Char('y')) {
            const int len = run(lc);
            i += len;
            // Three letters or more give the full year.
            out += len <= 2 ? two(d.year() % 100) : QString::number(d.year());
            afterHour = false;
        } else if (lc == QLatin1Char('h')) {
            const int len = run(lc);
            i += len;
            out += len == 1 ? QString::number(t.hour()) : two(t.hour());
            afterHour = true;
        } else if (lc == QLatin1Char('n')) {
            const int len = run(lc);
            i += len;
            out += len == 1 ? QString::number(t.minute()) : two(t.minute());
            afterHour = false;
        } else if (lc == QLatin1Char('s')) {
            const int len = run(lc);
            i += len;
            out += len == 1 ? QString::number(t.second()) : two(t.second());
            afterHour = false;
        } else if (lc == QLatin1Char('z')) {
            const int len = run(lc);
            i += len;
            out += len == 1 ? QString::number(t.msec())
                            : QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
        } else if (lc == QLatin1Char('c')) {
            // Takes one letter at a time: the date, followed by the time unless it is midnight.
            ++i;
            out += d.toString(QStringLiteral("dd.MM.yyyy"));
            if (t != QTime(0, 0))
                out += QLatin1Char(' ') + t.toString(QStringLiteral("H:mm:ss"));
        } else if (lc == QLatin1Char('t')) {
            const int len = run(lc);
            i += len;
            out += t.toString(len == 1 ? QStringLiteral("H:mm") : QStringLiteral("H:mm:ss"));
        } else if (c == QLatin1Char('/')) {
            ++i;
            // The slash stands for the date separator, here a point.
            out += QLatin1Char('.');
        } else {
            ++i;
            out += c;
        }
    }
    return out;
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. This relies on the default
// floating-point rounding mode, which nearbyint follows.
double roundHalfEven(double v) {
    return std::nearbyint(v);
}

// Truncating takes 2.9 to 2 and -2.9 to -2; otherwise halves go to even. The range test on the
// whole value is negated so that NaN fails it as well, since converting NaN or a value out of
// range to an integer is undefined in C++.
qlonglong toInteger(double v, bool truncate) {
    const double whole = truncate ? std::trunc(v) : roundHalfEven(v);
    // 2^63 is exact as a double; every double below it converts.
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
        throw ReportExprError(
            QStringLiteral("Число %1 вне допустимого диапазона целых чисел").arg(toText(v)));
    return static_cast<qlonglong>(whole);
}

} // namespace ReportValue
