#pragma once
#include <QString>

// Salted, slow password hashes (PBKDF2-HMAC-SHA256) for the logins of the
// embedded database. Stored as "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
namespace PasswordHash {
QString make(const QString& password, int iterations = 60000);
// False for an empty or malformed stored text.
bool verify(const QString& password, const QString& stored);
} // namespace PasswordHash
