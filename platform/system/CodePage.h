#pragma once
#include <QByteArray>
#include <QString>

// Single-byte code pages of the files the system exchanges. Inside, all text
// is Unicode; these tables convert at the file boundary.
namespace CodePage {
enum class Page { Cp1251, Cp866 };

QString toUnicode(const QByteArray& bytes, Page page);
// Characters with no place in the page become '?', except the Ukrainian
// "І"/"і", which go to 866 as the Latin "I"/"i".
QByteArray fromUnicode(const QString& text, Page page);

char16_t charToUnicode(unsigned char c, Page page);
// 0 when the character has no place in the page.
unsigned char unicodeToChar(char16_t u, Page page);

inline QString fromCp1251(const QByteArray& b) {
    return toUnicode(b, Page::Cp1251);
}
inline QByteArray toCp1251(const QString& s) {
    return fromUnicode(s, Page::Cp1251);
}
inline QString fromCp866(const QByteArray& b) {
    return toUnicode(b, Page::Cp866);
}
inline QByteArray toCp866(const QString& s) {
    return fromUnicode(s, Page::Cp866);
}

// 866 bytes to text in the Windows-1251 repertoire, as the old OEM-to-ANSI
// conversion gave it: the pseudo-graphics and the few other characters 1251
// lacks become look-alikes ("│" -> "¦", "─" -> "-", "┼" -> "+").
QString oemToAnsi(const QByteArray& oem);

// Text files of older installations are Windows-1251; ours are UTF-8.
QString decodeUtf8OrCp1251(const QByteArray& bytes);
} // namespace CodePage
