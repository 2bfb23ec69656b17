#pragma once
// Waiting for a lock another workstation's transaction holds (an import
// storing its parcels, another save under way). The wait is never silent:
// the run's face says so while it lasts, and the user may end it, which
// fails the write with nothing of it stored.
#include "platform/VlmError.h"

#include <functional>

class DbConnection;

// What a waiting connection shows and asks while it waits.
class LockWaitFace {
public:
    virtual ~LockWaitFace() = default;
    // Called after every try that found the lock held elsewhere (the first
    // call starts the wait); true ends the wait.
    virtual bool Stop() = 0;
    // The same while the database server has not answered a statement for
    // a while (a server stopped, a network gone silent); only the text
    // differs.
    virtual bool StopUnanswered() { return Stop(); }
    // The wait is over, the lock taken or the wait ended; only after a wait.
    virtual void Over() = 0;
};

// A wait the user ended: the statement that waited failed, and the
// transaction it belonged to writes nothing.
class LockWaitStopped : public VlmError {
public:
    LockWaitStopped();
    explicit LockWaitStopped(const QString& message);
};

class QSqlError;

namespace LockWait {

// What the user is told of a write whose wait was ended.
QString StoppedText();

// What the progress window says while the server does not answer.
QString UnansweredText();
// What the user is told when they ended that wait: of a statement whose
// work the server drops (a read, or any statement inside a transaction
// before its commit)...
QString UnansweredStoppedText();
// ...and of one the server may still carry out when it answers again (a
// commit, a write outside a transaction).
QString UnansweredUnsureText();
// The native error code of a statement whose wait for the server's answer
// the user ended; its database text is one of the two above.
QString UnansweredStopCode();
// What a statement asked for on a session while another statement on it
// waits for the server's answer fails with, and its native error code (not
// the stop's: the wait goes on).
QString BusyText();
QString BusyCode();
// Whether a failure is such a stop.
bool UnansweredStop(const QSqlError& error);
// Throws when the failure is such a stop: LockWaitStopped when nothing of it
// is written, else VlmError with the text; returns otherwise.
void ThrowIfUnansweredStop(const QSqlError& error);

// The face of the innermost Scope of the main thread, else the program's
// own (none in a program that installs none); never one on another thread.
LockWaitFace* face();
void setProgramFace(LockWaitFace* face);

// While it lives, the waits of this thread show on `face`.
class Scope {
public:
    explicit Scope(LockWaitFace& face);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    LockWaitFace* m_outer;
};

// Runs `attempt` until it takes its lock (true) or fails (an exception);
// after each try that found the lock held elsewhere the face is asked, and
// a stop throws LockWaitStopped.
void Repeat(LockWaitFace& face, const std::function<bool()>& attempt);

// How a table is locked to the end of the connection's open transaction.
enum class LockMode {
    // Against other writers (readers go on), so that numbers read from the
    // table stay the largest: PostgreSQL's SHARE ROW EXCLUSIVE mode.
    Numbering,
    // What a row's update or delete takes anyway: it waits only for a
    // writer that holds the table whole (PostgreSQL's ROW EXCLUSIVE mode).
    Writing,
};

// Locks `table` in `mode`. With a face, each try waits a quarter of a
// second in the lock's queue and undoes only itself; without one the
// statement waits in the queue for as long as it takes. Nothing on SQLite,
// whose writing transaction holds the database's write lock from its start.
void LockTable(DbConnection& connection, const QString& table, LockMode mode = LockMode::Numbering);

} // namespace LockWait
