#pragma once
#include <QList>
#include <QString>

// A lexical piece of SQL text. The dialect rewrites and the script runner
// work on these, so that quotes, comments and string literals are never
// touched by accident. Texts and comments end where PostgreSQL ends them:
// E'...' strings take backslash escapes (and go on after a line break with
// another quoted part), $tag$ strings end at the same tag, and block
// comments nest. An unclosed piece runs to the end of the text.
struct SqlToken {
    enum Kind {
        Space,   // blanks and line breaks
        Comment, // "-- ..." up to the line end, or "/* ... */" (nested ones count)
        Word,    // a keyword or an unquoted name: letters, digits, "_", "$", "#", "@"; "$1"
        Number,
        String, // '...' with '' inside; E'...' with backslash escapes; $tag$...$tag$
        Quoted, // "name" or [name]
        Punct   // any other single character ("(", ",", ";", ".", "=", ...)
    };
    Kind kind = Punct;
    QString text;

    bool isWord(const char* word) const; // case-insensitive
    bool isPunct(char c) const { return kind == Punct && text.size() == 1 && text[0] == QLatin1Char(c); }
    bool isName() const { return kind == Word || kind == Quoted; }
    // The name without its quotes ("Order" for "\"Order\"" or "[Order]").
    QString name() const;
};

namespace SqlTokens {
QList<SqlToken> tokenize(const QString& sql);
QString join(const QList<SqlToken>& tokens);
// The tokens without blanks and comments.
QList<SqlToken> significant(const QList<SqlToken>& tokens);
// A table or column name as written in SQL text, without quotes, brackets
// and the old "dbo." owner ("dbo.Polygon", "[Order]", "\"ORDER\"").
QString bareName(const QString& name);
} // namespace SqlTokens
