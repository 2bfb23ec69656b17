#pragma once
// Whether a connection's server session is gone, and what the user is told
// then.
#include <QString>

class DbConnection;
class QSqlDriver;
class QSqlError;

// True when the server ended the session or the network broke: every
// statement fails from then on. Never on SQLite.
bool connectionLost(const DbConnection& connection);
bool connectionLost(const QSqlDriver* driver);
// The program's PostgreSQL driver marks the failure of a statement that
// found its session gone as a connection error.
bool connectionLost(const QSqlError& error);

namespace ConnectionLost {
// The failure of a statement that met a lost session: the program's words
// and what to do, never the statement or the server's English.
QString Text();
// The same, told again by a later command.
QString ShortText();
// What to do, added to an operation's own account of the loss.
QString Advice();
// Whether a message already tells of the loss in the program's words.
bool Tells(const QString& message);
} // namespace ConnectionLost
