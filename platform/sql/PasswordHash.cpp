/*
 * Makes and checks password hashes that carry their own salt and iteration count. Both make and
 * verify derive 32 bytes through pbkdf2, and verify reads the parameters back from the stored
 * text, so a changed default leaves older hashes valid.
 */
#include "platform/sql/PasswordHash.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace {
// Appends 32-byte blocks until `length` is reached, then cuts: 32 takes one block, 40 would take
// two and drop 24 bytes.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    QByteArray out;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    for (quint32 block = 1; out.size() < length; ++block) {
        // The block number goes in as four bytes, highest first, counted from 1; another order
        // would give different hashes.
        QByteArray counter(4, '\0');
        counter[0] = char(block >> 24);
        counter[1] = char(block >> 16);
        counter[2] = char(block >> 8);
        counter[3] = char(block);
        mac.reset();
        mac.addData(salt);
        mac.addData(counter);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Starts at 1 because the HMAC above was the first iteration: a count of 60000 runs 59999
        // more here.
        for (int i = 1; i < iterations; ++i) {
            // Drops the data of the last round but keeps the key.
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        out += t;
    }
    return out.left(length);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

namespace PasswordHash {
QString make(const QString& password, int iterations) {
    QByteArray salt(16, '\0');
    for (char& c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, iterations, 32);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool verify(const QString& password, const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The count comes from the stored text, so the upper bound limits how long one check can run.
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray hash = QByteArray::fromHex(parts[3].toLatin1());
    // fromHex skips characters that are not hex digits, so damaged text shows up here only as a
    // wrong size.
    if (salt.isEmpty() || hash.size() != 32)
        return false;
    return sameBytes(pbkdf2(password.toUtf8(), salt, iterations, 32), hash);
}
} // namespace PasswordHash
