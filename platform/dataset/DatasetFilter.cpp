/*
 * Turns a filter text into a tree of nodes once, then evaluates that tree against the values of
 * each record handed in. The constructor runs the parser: the text is first cut into tokens, then
 * a recursive descent builds the nodes, looking up field names as it goes and throwing VlmError on
 * bad input. matches() walks the finished tree with an Evaluator that borrows the record's values,
 * and reduces the result to true or false. Parser and evaluator share the node layout, so argument
 * counts checked in parsing are what lets the evaluator index arguments directly. Values are
 * loosely typed: the conversion helpers decide how two values of different types meet.
 */
#include "platform/dataset/DatasetFilter.h"

#include "platform/VlmError.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetFormat.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace {

// text holds the content without quotes or brackets, so pos, the index of the token's first
// character, is what still tells a quoted name from a bare one.
struct Token {
    enum Kind { Name, Text, Number, Op, End } kind = End;
    QString text;
    int pos = 0;
};

// Letters are Unicode letters, so Cyrillic field names work bare. A name that holds a space or
// starts with a digit has to be written in brackets or double quotes.
bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

// The meaning of args depends on kind. Compare, Arith and Like hold the left and right operand; In
// holds the tested value first and the list after it; Func holds its arguments in order; Not, Neg
// and IsNull hold one operand.
struct DatasetFilter::Node {
    enum Kind { Const, Field, Not, Neg, And, Or, Compare, Arith, IsNull, Like, In, Func } kind = Const;
    QVariant value; // Const
    // Set for quoted texts, so that compare() does not take a text constant for the NULL keyword.
    bool fromText = false;
    // value still includes the asterisk; compare() cuts it off for the prefix test. In IN lists
    // and with < or > the asterisk is an ordinary character.
    bool partial = false; // a text constant ending in '*': the part before it
    int field = -1;       // Field
    QString op;           // Compare, Arith, Func (name)
    bool negate = false;  // IsNull, Like, In
    std::vector<std::unique_ptr<Node>> args;
    int height = 1; // levels from this node down to its deepest leaf
    // Like with a constant pattern: the pattern compiled once, when parsed.
    std::optional<QRegularExpression> pattern;
};

namespace {
using Node = DatasetFilter::Node;

enum class Kind { Null, Number, Bool, Date, Text };

// The coarse kind decides which conversion a comparison tries. Types not listed, byte arrays among
// them, count as text.
Kind kindOf(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return Kind::Null;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Number;
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return Kind::Date;
    default:
        return Kind::Text;
    }
}

// Bytes map one to one to Latin-1 characters here; QVariant's own conversion would read them as
// UTF-8.
QString textOf(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    return v.toString();
}

bool toNumber(const QVariant& v, long double& out) {
    const Kind k = kindOf(v);
    if (k == Kind::Number) {
        // A double has 53 bits of precision, so 9007199254740993 would turn into 9007199254740992.
        // 64-bit integers are therefore read again directly, which keeps the exact value where
        // long double is wider than double.
        out = v.toDouble();
        if (v.metaType().id() == QMetaType::LongLong)
            out = (long double)v.toLongLong();
        return true;
    }
    if (k == Kind::Bool) {
        out = v.toBool() ? 1 : 0;
        return true;
    }
    if (k == Kind::Text) {
        bool ok = false;
        out = DatasetFormat::textToFloat(textOf(v), &ok);
        return ok;
    }
    return false;
}

bool toDate(const QVariant& v, QDateTime& out) {
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        out = v.toDateTime();
        return out.isValid();
    case QMetaType::QDate:
        // A date counts as its midnight: 1 May equals 1 May 00:00 and sorts before 1 May 10:00.
        out = QDateTime(v.toDate(), QTime(0, 0));
        return out.isValid();
    case QMetaType::QTime:
        // A time without a date is put on one fixed day, so two such times order by the clock
        // alone.
        out = QDateTime(QDate(1899, 12, 30), v.toTime());
        return out.isValid();
    default:
        break;
    }
    if (kindOf(v) == Kind::Text) {
        bool ok = false;
        out = DatasetFormat::textToDateTime(textOf(v), &ok);
        return ok;
    }
    return false;
}

// A nonzero number is true. Text is accepted only as true, false, 1 or 0, ignoring case and outer
// spaces; for other text, dates and nulls the function returns false and leaves out untouched.
bool toBool(const QVariant& v, bool& out) {
    const Kind k = kindOf(v);
    if (k == Kind::Bool || k == Kind::Number) {
        out = v.toBool();
        return true;
    }
    if (k == Kind::Text) {
        const QString t = textOf(v).trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1")) {
            out = true;
            return true;
        }
        if (t == QLatin1String("false") || t == QLatin1String("0")) {
            out = false;
            return true;
        }
    }
    return false;
}

// <0, 0, >0; ok false when the values cannot be compared.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive, bool& ok) {
    ok = true;
    const Kind ka = kindOf(a), kb = kindOf(b);
    auto sign = [](long double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); };
    if (ka == Kind::Date || kb == Kind::Date) {
        QDateTime da, db;
        if (toDate(a, da) && toDate(b, db))
            return da < db ? -1 : (da > db ? 1 : 0);
    } else if (ka == Kind::Bool || kb == Kind::Bool) {
        bool ba, bb;
        if (toBool(a, ba) && toBool(b, bb))
            return int(ba) - int(bb);
    } else if (ka == Kind::Number || kb == Kind::Number) {
        long double na, nb;
        if (toNumber(a, na) && toNumber(b, nb))
            return sign(na - nb);
    }
    if (ka == Kind::Text || kb == Kind::Text) {
        return QString::compare(textOf(a), textOf(b),
                                caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    ok = false;
    return 0;
}

// A LIKE pattern (% any run, _ any one character) as an anchored expression.
QRegularExpression likePattern(const QString& pattern, bool caseInsensitive) {
    // Characters other than % and _ are escaped, so 'a.b%' becomes a\.b.* and its dot matches only
    // a dot. The pattern has no way to write a literal % or _.
    QString re;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the pattern cover the whole text, so 'ab' does not match 'cab'. The dot
    // option lets % and _ run over line breaks inside a value.
    QRegularExpression rx(QRegularExpression::anchoredPattern(re),
                          QRegularExpression::DotMatchesEverythingOption |
                              (caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                               : QRegularExpression::NoPatternOption));
    rx.optimize();
    return rx;
}

// A whole number for a text position, held within int.
int positionOf(long double v) {
    // Only NaN differs from itself. Converting NaN or an out-of-range value to int is undefined,
    // hence this test and the clamp.
    if (!(v == v))
        return 0;
    // The lower bound is -INT_MAX rather than INT_MIN, so func() can subtract 1 without overflow.
    // Fractions are cut toward zero: 2.9 gives 2.
    return int(std::clamp<long double>(v, -INT_MAX, INT_MAX));
}

// Anything that does not read as a truth value, null included, counts as false. AND, OR, NOT and
// the final result all go through here, so there is no third "unknown" state.
bool truth(const QVariant& v) {
    bool b = false;
    return toBool(v, b) && b;
}

// Limits that keep a hostile filter text from exhausting the stack: the
// nesting of brackets and unary operators, the levels of the tree (a chain
// "a + b + ..." counts one level a term) and its nodes.
constexpr int kMaxNesting = 200;
// Nesting alone does not bound the tree: "a + b + c" is built in a loop without deeper parser
// recursion, yet each term adds a level that evaluation and destruction later recurse through. A
// chain of 512 terms passes, the 513th fails.
constexpr int kMaxHeight = 512;
constexpr int kMaxNodes = 20000;

// Precedence follows the call chain, loosest first: OR, AND, NOT, comparison, + and -, * and /,
// unary sign, primary. "a OR b AND c" becomes a OR (b AND c), and "NOT a = 1" becomes NOT (a = 1).
// Each method consumes just the tokens it understands and leaves the rest to its caller.
class Parser {
public:
    Parser(const QString& text, const DatasetFilter::Resolver& resolve, bool caseInsensitive)
        : m_text(text), m_resolve(resolve), m_caseInsensitive(caseInsensitive) {
        tokenize();
    }

    // Tokens left over after a complete expression are an error. This also rejects chained
    // comparisons: in "a < b < c" the second < is never consumed.
    std::unique_ptr<Node> parse() {
        auto n = parseOr();
        if (peek().kind != Token::End)
            fail(QStringLiteral("лишний текст \"%1\"").arg(peek().text));
        return n;
    }

private:
    // Being noreturn, it lets parsePrimary() end in a call to it without returning a value.
    [[noreturn]] void fail(const QString& what) const {
        throw VlmError(QStringLiteral("Ошибка в выражении фильтра \"%1\": %2").arg(m_text, what));
    }

    void tokenize() {
        const QString& s = m_text;
        int i = 0;
        while (i < s.size()) {
            const QChar c = s[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            if (c == QLatin1Char('\'')) {
                QString v;
                int j = i + 1;
                bool closed = false;
                while (j < s.size()) {
                    if (s[j] == QLatin1Char('\'')) {
                        // A doubled quote stands for one quote and does not close the text:
                        // 'it''s' yields it's.
                        if (j + 1 < s.size() && s[j + 1] == QLatin1Char('\'')) {
                            v += QLatin1Char('\'');
                            j += 2;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    v += s[j++];
                }
                if (!closed)
                    fail(QStringLiteral("не закрыта кавычка"));
                t.kind = Token::Text;
                t.text = v;
                i = j;
            } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
                const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
                const int end = s.indexOf(close, i + 1);
                if (end < 0)
                    fail(QStringLiteral("не закрыто имя поля"));
                t.kind = Token::Name;
                t.text = s.mid(i + 1, end - i - 1);
                i = end + 1;
            } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < s.size() && s[i + 1].isDigit())) {
                int j = i;
                // Digits and dots are gathered without checking their order, so 1.2.3 is one token
                // that parsePrimary() later rejects as a bad number.
                while (j < s.size() && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                    ++j;
                if (j < s.size() && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                    int k = j + 1;
                    if (k < s.size() && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                        ++k;
                    // The exponent is taken only when a digit follows. In "2e" the number is 2 and
                    // the e starts a name of its own.
                    if (k < s.size() && s[k].isDigit()) {
                        while (k < s.size() && s[k].isDigit())
                            ++k;
                        j = k;
                    }
                }
                t.kind = Token::Number;
                t.text = s.mid(i, j - i);
                i = j;
            } else if (isNameStart(c)) {
                int j = i;
                while (j < s.size() && isNamePart(s[j]))
                    ++j;
                t.kind = Token::Name;
                t.text = s.mid(i, j - i);
                i = j;
            } else {
                t.kind = Token::Op;
                // Two-character operators are tried first; otherwise "<=" would split into "<" and
                // "=".
                const QString two = s.mid(i, 2);
                if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=") ||
                    two == QLatin1String("!=")) {
                    t.text = two;
                    i += 2;
                } else if (QStringLiteral("=<>()+-*/,").contains(c)) {
                    t.text = c;
                    ++i;
                } else {
                    fail(QStringLiteral("недопустимый символ '%1'").arg(c));
                }
            }
            m_tokens.push_back(t);
        }
        // The End token closes every token list and is never consumed, so peek() needs no bounds
        // check. Looking one token ahead is also within bounds, because it is done only while the
        // current token is a name.
        Token end;
        end.pos = int(s.size());
        m_tokens.push_back(end);
    }

    const Token& peek() const { return m_tokens[size_t(m_pos)]; }
    Token take() { return m_tokens[size_t(m_pos++)]; }
    // Keywords ignore case, and a quoted name is never a keyword, so [AND] can name a field. The
    // kind test has to come before quotedName(): the End token's pos equals the text length and
    // must not be used as an index.
    bool isWord(const Token& t, const char* w) const {
        return t.kind == Token::Name && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0 &&
               !quotedName(t);
    }
    bool quotedName(const Token& t) const {
        const QChar c = m_text.at(t.pos);
        return c == QLatin1Char('[') || c == QLatin1Char('"');
    }
    // The accept methods advance only on a match, so callers can try alternatives in turn without
    // restoring the position.
    bool acceptWord(const char* w) {
        if (isWord(peek(), w)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool acceptOp(const char* op) {
        if (peek().kind == Token::Op && peek().text == QLatin1String(op)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void expectOp(const char* op) {
        if (!acceptOp(op))
            fail(QStringLiteral("ожидается \"%1\"").arg(QLatin1String(op)));
    }

    // Counts the node before allocating it. Brackets and a unary plus create no node.
    std::unique_ptr<Node> make(Node::Kind k) {
        if (++m_nodes > kMaxNodes)
            fail(QStringLiteral("слишком длинное выражение"));
        auto n = std::make_unique<Node>();
        n->kind = k;
        return n;
    }
    // A node with its arguments in place: its height within the limit.
    std::unique_ptr<Node> done(std::unique_ptr<Node> n) const {
        int below = 0;
        for (const auto& a : n->args)
            below = std::max(below, a->height);
        n->height = below + 1;
        if (n->height > kMaxHeight)
            fail(QStringLiteral("слишком глубокая вложенность"));
        return n;
    }
    std::unique_ptr<Node> binary(Node::Kind k, const QString& op, std::unique_ptr<Node> l,
                                 std::unique_ptr<Node> r) {
        auto n = make(k);
        n->op = op;
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return done(std::move(n));
    }

    // Every recursion of the parser passes through parseNot or parseUnary.
    struct Nesting {
        Parser& p;
        explicit Nesting(Parser& parser) : p(parser) {
            if (++p.m_nesting > kMaxNesting)
                p.fail(QStringLiteral("слишком глубокая вложенность"));
        }
        ~Nesting() { --p.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    };

    std::unique_ptr<Node> parseOr() {
        auto l = parseAnd();
        while (acceptWord("OR"))
            l = binary(Node::Or, QString(), std::move(l), parseAnd());
        return l;
    }
    std::unique_ptr<Node> parseAnd() {
        auto l = parseNot();
        while (acceptWord("AND"))
            l = binary(Node::And, QString(), std::move(l), parseNot());
        return l;
    }
    std::unique_ptr<Node> parseNot() {
        const Nesting nesting(*this);
        if (acceptWord("NOT")) {
            auto n = make(Node::Not);
            n->args.push_back(parseNot());
            return done(std::move(n));
        }
        return parseComparison();
    }
    std::unique_ptr<Node> parseComparison() {
        auto l = parseAdditive();
        const Token& t = peek();
        if (t.kind == Token::Op &&
            (t.text == QLatin1String("=") || t.text == QLatin1String("<>") || t.text == QLatin1String("!=") ||
             t.text == QLatin1String("<") || t.text == QLatin1String(">") || t.text == QLatin1String("<=") ||
             t.text == QLatin1String(">="))) {
            QString op = take().text;
            // "!=" is folded into "<>" here, so compare() has one spelling to test for.
            if (op == QLatin1String("!="))
                op = QStringLiteral("<>");
            return binary(Node::Compare, op, std::move(l), parseAdditive());
        }
        if (acceptWord("IS")) {
            auto n = make(Node::IsNull);
            n->negate = acceptWord("NOT");
            if (!acceptWord("NULL"))
                fail(QStringLiteral("ожидается NULL"));
            n->args.push_back(std::move(l));
            return done(std::move(n));
        }
        bool negate = false;
        // NOT after an operand is consumed only if LIKE or IN follows directly. This differs from
        // the prefix NOT, which parseNot() handles.
        if (isWord(peek(), "NOT") &&
            (isWord(m_tokens[size_t(m_pos + 1)], "LIKE") || isWord(m_tokens[size_t(m_pos + 1)], "IN"))) {
            ++m_pos;
            negate = true;
        }
        if (acceptWord("LIKE")) {
            auto n = binary(Node::Like, QString(), std::move(l), parseAdditive());
            n->negate = negate;
            // A constant pattern is compiled once for the life of the filter, with the case option
            // in force now. A pattern taken from a field or an expression is left empty here and
            // built again for every record.
            const Node& p = *n->args[1];
            if (p.kind == Node::Const && !p.value.isNull())
                n->pattern = likePattern(textOf(p.value), m_caseInsensitive);
            return n;
        }
        if (acceptWord("IN")) {
            auto n = make(Node::In);
            n->negate = negate;
            n->args.push_back(std::move(l));
            expectOp("(");
            do {
                // At least one item is required: "IN ()" fails because the closing bracket is not
                // an operand.
                n->args.push_back(parseAdditive());
            } while (acceptOp(","));
            expectOp(")");
            return done(std::move(n));
        }
        if (negate)
            fail(QStringLiteral("ожидается LIKE или IN"));
        return l;
    }
    // The loop makes operators of equal rank group to the left: 10 - 3 - 2 is (10 - 3) - 2 = 5.
    // Recursing on the right would give 9.
    std::unique_ptr<Node> parseAdditive() {
        auto l = parseMultiplicative();
        for (;;) {
            if (acceptOp("+"))
                l = binary(Node::Arith, QStringLiteral("+"), std::move(l), parseMultiplicative());
            else if (acceptOp("-"))
                l = binary(Node::Arith, QStringLiteral("-"), std::move(l), parseMultiplicative());
            else
                return l;
        }
    }
    std::unique_ptr<Node> parseMultiplicative() {
        auto l = parseUnary();
        for (;;) {
            if (acceptOp("*"))
                l = binary(Node::Arith, QStringLiteral("*"), std::move(l), parseUnary());
            else if (acceptOp("/"))
                l = binary(Node::Arith, QStringLiteral("/"), std::move(l), parseUnary());
            else
                return l;
        }
    }
    // The sign is not part of a number token, so -5 is a Neg node over the constant 5. Signs may
    // be stacked, each one counting toward the nesting limit.
    std::unique_ptr<Node> parseUnary() {
        const Nesting nesting(*this);
        if (acceptOp("-")) {
            auto n = make(Node::Neg);
            n->args.push_back(parseUnary());
            return done(std::move(n));
        }
        if (acceptOp("+"))
            return parseUnary();
        return parsePrimary();
    }
    std::unique_ptr<Node> parsePrimary() {
        const Token t = peek();
        if (acceptOp("(")) {
            auto n = parseOr();
            expectOp(")");
            return n;
        }
        if (t.kind == Token::Text) {
            ++m_pos;
            auto n = make(Node::Const);
            n->fromText = true;
            n->value = t.text;
            if (t.text.endsWith(QLatin1Char('*'))) {
                n->partial = true;
            }
            return n;
        }
        if (t.kind == Token::Number) {
            ++m_pos;
            auto n = make(Node::Const);
            bool ok = false;
            // Integers are tried first so that whole literals keep 64-bit precision. 1.5, or
            // 9223372036854775808, which is one past the largest value, falls through to double.
            const qlonglong i = t.text.toLongLong(&ok);
            if (ok)
                n->value = i;
            else {
                const double d = t.text.toDouble(&ok);
                if (!ok)
                    fail(QStringLiteral("неверное число %1").arg(t.text));
                n->value = d;
            }
            return n;
        }
        if (t.kind == Token::Name) {
            // Bare NULL, TRUE and FALSE are constants and a bare name before "(" is a function;
            // quoting the name makes it a field in either case. UPPER without a bracket after it
            // is looked up as a field.
            if (!quotedName(t)) {
                if (acceptWord("NULL"))
                    return make(Node::Const);
                if (acceptWord("TRUE")) {
                    auto n = make(Node::Const);
                    n->value = true;
                    return n;
                }
                if (acceptWord("FALSE")) {
                    auto n = make(Node::Const);
                    n->value = false;
                    return n;
                }
                const Token& next = m_tokens[size_t(m_pos + 1)];
                if (next.kind == Token::Op && next.text == QLatin1String("(")) {
                    const QString name = t.text.toUpper();
                    if (name != QLatin1String("UPPER") && name != QLatin1String("LOWER") &&
                        name != QLatin1String("TRIM") && name != QLatin1String("SUBSTRING"))
                        fail(QStringLiteral("неизвестная функция %1").arg(t.text));
                    m_pos += 2;
                    auto n = make(Node::Func);
                    n->op = name;
                    if (!acceptOp(")")) {
                        do {
                            n->args.push_back(parseOr());
                        } while (acceptOp(","));
                        expectOp(")");
                    }
                    // func() reads its arguments by position without checking how many there are,
                    // so this test must stay in step with it.
                    const size_t argc = n->args.size();
                    if ((name == QLatin1String("SUBSTRING") && (argc < 2 || argc > 3)) ||
                        (name != QLatin1String("SUBSTRING") && argc != 1))
                        fail(QStringLiteral("неверное число аргументов %1").arg(t.text));
                    return done(std::move(n));
                }
            }
            ++m_pos;
            const DatasetField* f = m_resolve ? m_resolve(t.text) : nullptr;
            if (!f)
                throw VlmError(QStringLiteral("Поле '%1' не найдено").arg(t.text));
            auto n = make(Node::Field);
            // Only the index is kept, not the field pointer. Records passed to matches() must
            // therefore use the same field order as when the filter was built.
            n->field = f->index();
            return n;
        }
        if (t.kind == Token::End)
            fail(QStringLiteral("неожиданный конец"));
        fail(QStringLiteral("неожиданное \"%1\"").arg(t.text));
    }

    QString m_text;
    // Held by reference, so the resolver has to outlive the parser. It is used during parsing
    // only.
    const DatasetFilter::Resolver& m_resolve;
    bool m_caseInsensitive;
    std::vector<Token> m_tokens;
    int m_pos = 0;
    int m_nesting = 0;
    int m_nodes = 0;
};

// Lives for one matches() call and borrows the record's values.
struct Evaluator {
    const QVector<QVariant>& values;
    bool caseInsensitive;
    bool partialCompare;

    QVariant eval(const Node& n) const {
        switch (n.kind) {
        case Node::Const:
            return n.value;
        case Node::Field:
            // An index outside the record reads as null instead of failing.
            return n.field >= 0 && n.field < values.size() ? values[n.field] : QVariant();
        case Node::Not:
            // A comparison with null is plain false, so NOT turns it into true: for a null Name,
            // NOT (Name = 'x') holds while Name <> 'x' does not.
            return !truth(eval(*n.args[0]));
        case Node::Neg: {
            long double v;
            const QVariant a = eval(*n.args[0]);
            if (!toNumber(a, v))
                return QVariant();
            // The smallest 64-bit integer has no positive counterpart, so negating it as an
            // integer would overflow; it goes through double, as do numbers of other types.
            return a.metaType().id() == QMetaType::LongLong && a.toLongLong() != LLONG_MIN
                       ? QVariant(-a.toLongLong())
                       : QVariant(double(-v));
        }
        case Node::And:
            return truth(eval(*n.args[0])) && truth(eval(*n.args[1]));
        case Node::Or:
            return truth(eval(*n.args[0])) || truth(eval(*n.args[1]));
        case Node::Compare:
            return compare(n);
        case Node::Arith:
            return arith(n);
        case Node::IsNull: {
            const bool isNull = kindOf(eval(*n.args[0])) == Kind::Null;
            return n.negate ? !isNull : isNull;
        }
        case Node::Like: {
            const QVariant a = eval(*n.args[0]);
            const QVariant p = eval(*n.args[1]);
            // A null operand gives false for both LIKE and NOT LIKE, because the test comes before
            // negate is applied. IN treats a null tested value the same way.
            if (kindOf(a) == Kind::Null || kindOf(p) == Kind::Null)
                return false;
            const QString text = textOf(a);
            const bool m = n.pattern ? n.pattern->match(text).hasMatch()
                                     : likePattern(textOf(p), caseInsensitive).match(text).hasMatch();
            return n.negate ? !m : m;
        }
        case Node::In: {
            const QVariant a = eval(*n.args[0]);
            if (kindOf(a) == Kind::Null)
                return false;
            bool found = false;
            for (size_t i = 1; i < n.args.size() && !found; ++i) {
                bool ok = false;
                const QVariant b = eval(*n.args[i]);
                // Null items in the list are passed over. 2 NOT IN (1, NULL) is therefore true,
                // since nothing in the list equalled 2.
                found = kindOf(b) != Kind::Null && compareValues(a, b, caseInsensitive, ok) == 0 && ok;
            }
            return n.negate ? !found : found;
        }
        case Node::Func:
            return func(n);
        }
        return QVariant();
    }

    QVariant compare(const Node& n) const {
        const Node& ln = *n.args[0];
        const Node& rn = *n.args[1];
        const bool eq = n.op == QLatin1String("=");
        const bool ne = n.op == QLatin1String("<>");
        // "Field = NULL" tests for null.
        if ((eq || ne) && ((rn.kind == Node::Const && rn.value.isNull() && !rn.fromText) ||
                           (ln.kind == Node::Const && ln.value.isNull() && !ln.fromText))) {
            const Node& other = rn.kind == Node::Const && rn.value.isNull() && !rn.fromText ? ln : rn;
            const bool isNull = kindOf(eval(other)) == Kind::Null;
            return eq ? isNull : !isNull;
        }
        const QVariant a = eval(ln);
        const QVariant b = eval(rn);
        if (kindOf(a) == Kind::Null || kindOf(b) == Kind::Null)
            return false;
        // 'Ab*' matches every text that begins with Ab.
        if ((eq || ne) && partialCompare && rn.kind == Node::Const && rn.partial && kindOf(a) == Kind::Text) {
            const QString prefix = rn.value.toString().chopped(1);
            const bool m =
                textOf(a).startsWith(prefix, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return eq ? m : !m;
        }
        bool ok = false;
        const int c = compareValues(a, b, caseInsensitive, ok);
        if (!ok)
            return false;
        if (eq)
            return c == 0;
        if (ne)
            return c != 0;
        if (n.op == QLatin1String("<"))
            return c < 0;
        if (n.op == QLatin1String(">"))
            return c > 0;
        if (n.op == QLatin1String("<="))
            return c <= 0;
        // The parser passes on six operators, and the other five have returned by now, so this is
        // ">=".
        return c >= 0;
    }

    QVariant arith(const Node& n) const {
        const QVariant a = eval(*n.args[0]);
        const QVariant b = eval(*n.args[1]);
        if (kindOf(a) == Kind::Null || kindOf(b) == Kind::Null)
            return QVariant();
        // Two texts are joined, so '1' + '2' gives '12'. If just one side is text, both are read
        // as numbers, and text that is no number makes the result null.
        if (n.op == QLatin1String("+") && (kindOf(a) == Kind::Text && kindOf(b) == Kind::Text))
            return textOf(a) + textOf(b);
        long double x, y;
        if (!toNumber(a, x) || !toNumber(b, y))
            return QVariant();
        // Whole numbers stay whole while the result fits; past the 64-bit
        // range the result is the floating one.
        const bool ints =
            a.metaType().id() == QMetaType::LongLong && b.metaType().id() == QMetaType::LongLong;
        const qlonglong i = ints ? a.toLongLong() : 0, j = ints ? b.toLongLong() : 0;
        qlonglong r = 0;
        if (n.op == QLatin1String("+"))
            return ints && !__builtin_add_overflow(i, j, &r) ? QVariant(r) : QVariant(double(x + y));
        if (n.op == QLatin1String("-"))
            return ints && !__builtin_sub_overflow(i, j, &r) ? QVariant(r) : QVariant(double(x - y));
        if (n.op == QLatin1String("*"))
            return ints && !__builtin_mul_overflow(i, j, &r) ? QVariant(r) : QVariant(double(x * y));
        // Division by zero yields null, which makes a comparison using it false rather than
        // stopping the filter. Division gives a double even for whole operands: 7 / 2 is 3.5.
        if (y == 0)
            return QVariant();
        return double(x / y);
    }

    QVariant func(const Node& n) const {
        const QVariant a = eval(*n.args[0]);
        if (kindOf(a) == Kind::Null)
            return QVariant();
        const QString s = textOf(a);
        if (n.op == QLatin1String("UPPER"))
            return s.toUpper();
        if (n.op == QLatin1String("LOWER"))
            return s.toLower();
        if (n.op == QLatin1String("TRIM"))
            return s.trimmed();
        // SUBSTRING(text, from[, count]), from 1.
        long double from = 1, count = s.size();
        if (!toNumber(eval(*n.args[1]), from))
            return QVariant();
        if (n.args.size() > 2 && !toNumber(eval(*n.args[2]), count))
            return QVariant();
        // Turns the 1-based start into a 0-based one: SUBSTRING('abcdef', 2, 3) takes 3 characters
        // from index 1, giving 'bcd'. A start of 0 or below begins at the first character without
        // shortening the count, and a negative count gives an empty text.
        const int f = std::max(0, positionOf(from) - 1);
        return s.mid(f, std::max(0, positionOf(count)));
    }
};

} // namespace

// Parsing happens entirely here, so an error means no filter object comes into being. An empty
// text is an error too, as the parser expects at least one operand.
DatasetFilter::DatasetFilter(const QString& text, const Resolver& resolve, int options) : m_options(options) {
    Parser p(text, resolve, (options & CaseInsensitive) != 0);
    m_root = p.parse();
}

// Defined here because unique_ptr needs the complete Node to delete it, and the header only
// declares that type.
DatasetFilter::~DatasetFilter() = default;

bool DatasetFilter::matches(const QVector<QVariant>& values) const {
    if (!m_root)
        return true;
    // Without options, text comparison respects case and a trailing * is active; NoPartialCompare
    // switches the latter off, hence the reversed test.
    Evaluator e{values, (m_options & CaseInsensitive) != 0, (m_options & NoPartialCompare) == 0};
    return truth(e.eval(*m_root));
}
