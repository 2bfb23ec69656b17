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
            const int end = s.indexOf(QLatin1String("*/"), j + 1);
            j = end < 0 ? n : end + 2;
            kind = SqlToken::Comment;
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
