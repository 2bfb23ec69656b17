#pragma once
// How a register file keeps its changes until they are committed. On a local
// folder it keeps a write-ahead log beside it ("<file>-wal" and its index
// "<file>-shm"): a program reading the file goes on beside another one that
// writes, reading what was committed before that write began, however large
// the write grows. A file on a network folder keeps its rollback journal,
// since the log's index is shared memory that only one machine can share.
#include <QString>
#include <optional>

struct sqlite3;

namespace SqliteLog {

// How long a prepared connection waits for another program's write lock
// before its statement fails: longer than any one write of the program (a
// schema creation, a recalculation).
constexpr int kBusyTimeoutMs = 60000;

// Puts the connection's main file in write-ahead log mode (on a network
// folder: out of it, when no other connection has the file open). Called
// with the connection's busy timeout at 0, it never waits for another
// program's lock: a file another program writes is left as it is, and the
// next connection tries again.
void choose(sqlite3* h);

// Whether the folder lies on a network file system.
bool onNetworkFolder(const QString& path);

// What a connection last read of its log: the index header's salt and last
// committed frame, and the cookie as of that frame.
struct Seen {
    bool valid = false;
    quint8 salt[8] = {};
    quint32 maxFrame = 0;
    quint32 cookie = 0;
};

// The schema cookie as last committed to the connection's main file in
// write-ahead log mode, read from the log's index and the log itself
// without a statement and without a lock; nothing when they cannot be read
// consistently (the caller then asks the connection). With `seen` (the
// connection's own, updated here) only the frames committed since the log
// was last read are looked at: none while the log stays as it was.
std::optional<quint32> committedCookie(sqlite3* h, Seen* seen = nullptr);

// How many frames' page numbers the lookups have read from logs' indexes
// (only tests ask).
quint64 indexFramesRead();

} // namespace SqliteLog
