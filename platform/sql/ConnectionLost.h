#pragma once
// Whether a connection's server session is gone.

class DbConnection;

// True when the server ended the session or the network broke: every
// statement fails from then on. Never on SQLite.
bool connectionLost(const DbConnection& connection);
