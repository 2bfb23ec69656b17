/*
 * Checks that a password verifies against its own stored text and that a wrong password or a
 * malformed text does not. The scheme, iteration count, salt and hash travel in one text parted by
 * dollar signs, so verify() needs nothing else.
 */
#include "platform/sql/PasswordHash.h"

#include <gtest/gtest.h>

TEST(PasswordHash, VerifiesOnlyTheRightPassword) {
    const QString stored = PasswordHash::make("mvopa", 1000);
    EXPECT_TRUE(stored.startsWith("pbkdf2-sha256$1000$"));
    EXPECT_FALSE(stored.contains("mvopa"));
    EXPECT_TRUE(PasswordHash::verify("mvopa", stored));
    EXPECT_FALSE(PasswordHash::verify("MVOPA", stored));
    EXPECT_FALSE(PasswordHash::verify("", stored));
    // Salted: the same password hashes differently each time.
    EXPECT_NE(PasswordHash::make("mvopa", 1000), stored);
}

TEST(PasswordHash, MalformedStoredTextsNeverVerify) {
    for (const char* s : {"", "mvopa", "pbkdf2-sha256$x$00$00", "pbkdf2-sha256$10$$abcd",
                          "md5$1$00$0000000000000000000000000000000000000000000000000000000000000000"})
        EXPECT_FALSE(PasswordHash::verify("mvopa", s)) << s;
}

// RFC 7914's PBKDF2-HMAC-SHA256 vector ("passwd", "salt", 1 iteration).
TEST(PasswordHash, MatchesTheStandardVector) {
    // The salt is stored in hex: "salt" becomes 73616c74.
    const QString stored = "pbkdf2-sha256$1$" + QString::fromLatin1(QByteArray("salt").toHex()) +
                           "$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc";
    EXPECT_TRUE(PasswordHash::verify("passwd", stored));
}
