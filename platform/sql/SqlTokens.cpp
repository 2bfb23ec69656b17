#include "platform/sql/SqlTokens.h"

bool SqlToken::isWord(const char* word) const {
    return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString SqlToken::name() const {
    if (kind != Quoted || text.size() < 2)
        return text;
    QString inner = text.mid(1, text.size() - 2);
    if (text[0] == QLatin1Char('"'))
        inner.replace(QLatin1String("\"\""), QLatin1String("\""));
    else
        inner.replace(QLatin1String("]]"), QLatin1String("]"));
    return inner;
}

namespace {
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#') ||
           c == QLatin1Char('@');
}

// Index just past a quoted piece that opens at i with `open` and closes with
// `close`, a doubled close standing for itself. An unclosed piece runs to the end.
int skipQuoted(const QString& s, int i, QChar close);

// Index just past a block comment that opens at i ("/*"); inner "/*" ... "*/"
// pairs nest.
int skipBlockComment(const QString& s, int i) {
    const int n = s.size();
    int depth = 0;
    int j = i;
    while (j < n) {
        if (s[j] == QLatin1Char('/') && j + 1 < n && s[j + 1] == QLatin1Char('*')) {
            ++depth;
            j += 2;
        } else if (s[j] == QLatin1Char('*') && j + 1 < n && s[j + 1] == QLatin1Char('/')) {
            j += 2;
            if (--depth == 0)
                return j;
        } else {
            ++j;
        }
    }
    return n;
}

// Index of the quote that continues a string closed just before i: blanks
// holding a line break, "--" comments among them, then "'". -1 when none.
int continuationQuote(const QString& s, int i) {
    const int n = s.size();
    bool lineBreak = false;
    int j = i;
    while (j < n) {
        const QChar c = s[j];
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lineBreak = true;
            ++j;
        } else if (c.isSpace()) {
            ++j;
        } else if (lineBreak && c == QLatin1Char('-') && j + 1 < n && s[j + 1] == QLatin1Char('-')) {
            while (j < n && s[j] != QLatin1Char('\n'))
                ++j;
        } else {
            break;
        }
    }
    return lineBreak && j < n && s[j] == QLatin1Char('\'') ? j : -1;
}

// Index just past an E'...' string whose quote is at i: a backslash takes
// the next character as it is, '' stands for a quote, and a quoted part on
// a later line goes on with the same string.
int skipEscapeString(const QString& s, int i) {
    const int n = s.size();
    int j = i + 1;
    while (j < n) {
        const QChar c = s[j];
        if (c == QLatin1Char('\\')) {
            j += 2;
        } else if (c == QLatin1Char('\'')) {
            if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) {
                j += 2;
                continue;
            }
            const int next = continuationQuote(s, j + 1);
            if (next < 0)
                return j + 1;
            j = next + 1;
        } else {
            ++j;
        }
    }
    return n;
}

bool isTagStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}
bool isTagChar(QChar c) {
    return isTagStart(c) || c.isDigit();
}

// The opening delimiter ("$$" or "$tag$") of a dollar-quoted string at i,
// or an empty text when none opens there.
QString dollarTag(const QString& s, int i) {
    const int n = s.size();
    int j = i + 1;
    if (j < n && isTagStart(s[j])) {
        while (j < n && isTagChar(s[j]))
            ++j;
    }
    return j < n && s[j] == QLatin1Char('$') ? s.mid(i, j + 1 - i) : QString();
}

int skipQuoted(const QString& s, int i, QChar close) {
    int j = i + 1;
    while (j < s.size()) {
        if (s[j] == close) {
            if (j + 1 < s.size() && s[j + 1] == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return j;
}
} // namespace

namespace SqlTokens {
QList<SqlToken> tokenize(const QString& s) {
    QList<SqlToken> out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s[i];
        int j = i + 1;
        SqlToken::Kind kind = SqlToken::Punct;
        if (c.isSpace()) {
            while (j < n && s[j].isSpace())
                ++j;
            kind = SqlToken::Space;
        } else if (c == QLatin1Char('-') && j < n && s[j] == QLatin1Char('-')) {
            while (j < n && s[j] != QLatin1Char('\n'))
                ++j;
            kind = SqlToken::Comment;
        } else if (c == QLatin1Char('/') && j < n && s[j] == QLatin1Char('*')) {
            j = skipBlockComment(s, i);
            kind = SqlToken::Comment;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && j < n && s[j] == QLatin1Char('\'')) {
            j = skipEscapeString(s, j);
            kind = SqlToken::String;
        } else if (c == QLatin1Char('$') && !dollarTag(s, i).isEmpty()) {
            const QString tag = dollarTag(s, i);
            const int end = s.indexOf(tag, i + tag.size());
            j = end < 0 ? n : end + tag.size();
            kind = SqlToken::String;
        } else if (c == QLatin1Char('$') && j < n && s[j].isDigit()) {
            // a parameter: "$1"
            while (j < n && s[j].isDigit())
                ++j;
            kind = SqlToken::Word;
        } else if (c == QLatin1Char('\'')) {
            j = skipQuoted(s, i, QLatin1Char('\''));
            kind = SqlToken::String;
        } else if (c == QLatin1Char('"')) {
            j = skipQuoted(s, i, QLatin1Char('"'));
            kind = SqlToken::Quoted;
        } else if (c == QLatin1Char('[')) {
            j = skipQuoted(s, i, QLatin1Char(']'));
            kind = SqlToken::Quoted;
        } else if (c.isDigit()) {
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            kind = SqlToken::Number;
        } else if (isWordChar(c)) {
            while (j < n && isWordChar(s[j]))
                ++j;
            kind = SqlToken::Word;
        }
        out.append(SqlToken{kind, s.mid(i, j - i)});
        i = j;
    }
    return out;
}

QString join(const QList<SqlToken>& tokens) {
    QString r;
    for (const SqlToken& t : tokens)
        r += t.text;
    return r;
}

QList<SqlToken> significant(const QList<SqlToken>& tokens) {
    QList<SqlToken> r;
    for (const SqlToken& t : tokens)
        if (t.kind != SqlToken::Space && t.kind != SqlToken::Comment)
            r.append(t);
    return r;
}

QString bareName(const QString& name) {
    const QList<SqlToken> t = significant(tokenize(name.trimmed()));
    // owner.name: keep the last part
    QString last;
    for (const SqlToken& k : t)
        if (k.isName())
            last = k.name();
    return last.isEmpty() ? name.trimmed() : last;
}
} // namespace SqlTokens
