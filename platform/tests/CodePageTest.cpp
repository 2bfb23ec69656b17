#include "platform/system/CodePage.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using CodePage::Page;

namespace {
// Every byte through the system's iconv, one byte per line; an empty line is
// a byte the code page leaves undefined. Index 10 (the line feed) is not
// asked.
QStringList iconvTable(const char* charset) {
    QByteArray input;
    for (int b = 0; b < 256; ++b) {
        if (b != '\n')
            input.append(char(b));
        input.append('\n');
    }
    QProcess p;
    p.start(QStringLiteral("iconv"),
            {QStringLiteral("-c"), QStringLiteral("-f"), QString::fromLatin1(charset), QStringLiteral("-t"),
             QStringLiteral("UTF-8")});
    if (!p.waitForStarted())
        return {};
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished();
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void compareWithIconv(const char* charset, Page page) {
    if (QStandardPaths::findExecutable(QStringLiteral("iconv")).isEmpty())
        FAIL() << "iconv is not installed: scripts/setup.sh installs it";
    const QStringList lines = iconvTable(charset);
    ASSERT_EQ(lines.size(), 256) << charset;
    for (int b = 0; b < 256; ++b) {
        if (b == '\n')
            continue;
        const char16_t ours = CodePage::charToUnicode(static_cast<unsigned char>(b), page);
        const QString& theirs = lines.at(b);
        if (theirs.isEmpty()) {
            EXPECT_EQ(ours, 0) << charset << " byte " << b << " is undefined";
            continue;
        }
        ASSERT_EQ(theirs.size(), 1) << charset << " byte " << b;
        EXPECT_EQ(ours, theirs.at(0).unicode()) << charset << " byte " << b;
        // And back to the same byte.
        if (ours) {
            EXPECT_EQ(CodePage::unicodeToChar(ours, page), b) << charset << " byte " << b;
        }
    }
}
} // namespace

TEST(CodePage, Cp1251MatchesIconv) {
    compareWithIconv("CP1251", Page::Cp1251);
}

TEST(CodePage, Cp866MatchesIconv) {
    compareWithIconv("CP866", Page::Cp866);
}

TEST(CodePage, UkrainianLettersIn866) {
    // 866 lacks І/і and Ґ/ґ: the first pair becomes its Latin look-alike, the
    // second is unknown like any other missing letter.
    EXPECT_EQ(CodePage::toCp866(QStringLiteral("Іі")), QByteArray("Ii"));
    EXPECT_EQ(CodePage::toCp866(QStringLiteral("Ґґ")), QByteArray("??"));
    // The letters it has keep their places.
    EXPECT_EQ(CodePage::toCp866(QStringLiteral("ЄєЇїЎў")), QByteArray("\xF2\xF3\xF4\xF5\xF6\xF7"));
    // 1251 has all of them.
    EXPECT_EQ(CodePage::toCp1251(QStringLiteral("ІіҐґЄєЇї")), QByteArray("\xB2\xB3\xA5\xB4\xAA\xBA\xAF\xBF"));
    // Nothing of the I rule going back: a Latin I stays Latin.
    EXPECT_EQ(CodePage::fromCp866("Ii"), QStringLiteral("Ii"));
}

TEST(CodePage, UnknownCharactersAndSurrogates) {
    EXPECT_EQ(CodePage::toCp1251(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
    EXPECT_EQ(CodePage::toCp866(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
    EXPECT_EQ(CodePage::fromCp1251("\x98"), QString(QChar(0xFFFD)));
    EXPECT_EQ(CodePage::toCp1251(QString(QChar(0))), QByteArray(1, '\0'));
}

TEST(CodePage, OemToAnsiKeepsTo1251) {
    // Letters and the signs both pages share pass unchanged.
    EXPECT_EQ(CodePage::oemToAnsi("\x80\xA0\xE0\xEF\xF0\xF1\xFC\xF8"), QStringLiteral("АаряЁё№°"));
    // Every byte comes out as a character of 1251.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = CodePage::oemToAnsi(all);
    ASSERT_EQ(text.size(), 256);
    for (int b = 0; b < 256; ++b) {
        const char16_t c = text.at(b).unicode();
        EXPECT_TRUE(c < 0x80 || CodePage::unicodeToChar(c, Page::Cp1251) != 0) << "byte " << b;
    }
    // The pseudo-graphics as the old conversion drew them.
    EXPECT_EQ(CodePage::oemToAnsi("\xDA\xC4\xC2\xBF\xB3\xC0\xC1\xD9\xC5\xC3\xB4"),
              QStringLiteral("--T¬¦L+-+++"));
    EXPECT_EQ(CodePage::oemToAnsi("\xC9\xCD\xBB\xBA\xC8\xBC"), QStringLiteral("г=¬¦L-"));
    EXPECT_EQ(CodePage::oemToAnsi("\xB0\xB1\xB2\xDB\xF9\xFB\xFE"), QStringLiteral("----•v¦"));
}
