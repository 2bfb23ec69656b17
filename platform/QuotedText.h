#pragma once
#include <QChar>
#include <QLatin1String>
#include <QString>
#include <QStringView>

// A piece of a file's or a field's text quoted in a message. A short text is
// quoted whole ('12,5'); a longer one by its first QuotedTextHead characters
// and "…" inside the quotes and its length after them
// ('1234567890…' (1000000 знаков)), so a refusal of a huge field stays a
// message of a line.
inline constexpr qsizetype QuotedTextHead = 40;
QString quotedText(QStringView text, QChar open = u'\'', QChar close = u'\'');
// The same for a field read as Latin-1 bytes: only its head is converted.
QString quotedText(QLatin1String text, QChar open = u'\'', QChar close = u'\'');
