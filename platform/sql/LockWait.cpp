/*
 * Turns a blocking table lock into short tries, so that between them a face can show the wait and
 * let the user end it. LockTable picks the face from face(), builds one try and hands it to
 * Repeat, which loops until the lock is taken, the try throws or the face says stop. The face
 * comes from two pointers: the innermost Scope's, else the program's. The texts and codes here are
 * shared with PgDriver, which puts them into its errors; ThrowIfUnansweredStop turns such an error
 * back into an exception.
 */
#include "platform/sql/LockWait.h"

#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {
LockWaitFace* g_program = nullptr;
LockWaitFace* g_scoped = nullptr;

// Without an application object every thread counts as the main one.
bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
} // namespace

LockWaitStopped::LockWaitStopped() : VlmError(LockWait::StoppedText()) {}
LockWaitStopped::LockWaitStopped(const QString& message) : VlmError(message) {}

namespace LockWait {

QString StoppedText() {
    return QStringLiteral("Запись отменена во время ожидания: на другой рабочей станции идёт импорт. "
                          "Ничего не записано.");
}

QString UnansweredText() {
    return QStringLiteral("Ожидание ответа сервера базы данных");
}

QString UnansweredStoppedText() {
    return QStringLiteral("Ожидание ответа сервера базы данных прервано: сервер не отвечает. "
                          "Ничего не записано.");
}

QString UnansweredUnsureText() {
    return QStringLiteral("Ожидание ответа сервера базы данных прервано: сервер не отвечает. "
                          "Запись уже была передана серверу; сохранена ли она, станет видно, "
                          "когда сервер ответит.");
}

// Shaped like an SQLSTATE, so it travels in the same error field as the server's own codes.
QString UnansweredStopCode() {
    return QStringLiteral("VLM01");
}

QString BusyText() {
    return QStringLiteral("Соединение занято: предыдущая команда ещё ждёт ответа сервера базы данных.");
}

QString BusyCode() {
    return QStringLiteral("VLM02");
}

bool UnansweredStop(const QSqlError& error) {
    return error.nativeErrorCode() == UnansweredStopCode();
}

void ThrowIfUnansweredStop(const QSqlError& error) {
    if (!UnansweredStop(error))
        return;
    // Both stops carry the same code, so the text alone tells them apart: PgDriver must build its
    // error from these same functions.
    if (error.databaseText() == UnansweredStoppedText())
        throw LockWaitStopped(error.databaseText());
    throw VlmError(error.databaseText());
}

LockWaitFace* face() {
    // The two pointers have no lock of their own; a worker thread gets null and LockTable then
    // waits without a face.
    if (!onMainThread())
        return nullptr;
    return g_scoped ? g_scoped : g_program;
}

void setProgramFace(LockWaitFace* face) {
    g_program = face;
}

// Keeps only the address, so the face must outlive the scope. Scopes must end in reverse order,
// since each restores the pointer it found.
Scope::Scope(LockWaitFace& face) : m_outer(g_scoped) {
    g_scoped = &face;
}

Scope::~Scope() {
    g_scoped = m_outer;
}

void Repeat(LockWaitFace& face, const std::function<bool()>& attempt) {
    // The face hears the end of a wait on every way out, a failure included.
    struct Ending {
        LockWaitFace& face;
        bool waited = false;
        ~Ending() {
            if (waited)
                face.Over();
        }
    } ending{face};
    for (;;) {
        if (attempt())
            return;
        // Set before the face is asked, so Over() also runs when Stop() ends the wait or throws. A
        // first try that succeeds never touches the face.
        ending.waited = true;
        if (face.Stop())
            throw LockWaitStopped();
    }
}

// Needs an open transaction on PostgreSQL: both LOCK TABLE and SAVEPOINT are refused outside one.
void LockTable(DbConnection& connection, const QString& table, LockMode mode) {
    if (connection.dialect().kind() != DbKind::PostgreSQL)
        return;
    const QString lock = QStringLiteral("LOCK TABLE %1 IN %2 MODE")
                             .arg(connection.dialect().quoteIdentifier(table),
                                  mode == LockMode::Numbering ? QStringLiteral("SHARE ROW EXCLUSIVE")
                                                              : QStringLiteral("ROW EXCLUSIVE"));
    LockWaitFace* waitFace = face();
    if (!waitFace) {
        // A row's write takes its own lock as it runs, waiting as long.
        if (mode == LockMode::Numbering)
            SqlRun::exec(connection, lock, {}, SqlText::Ready);
        return;
    }
    // One round trip for a try: a savepoint holds the try's own waiting time
    // and is undone alone when the time runs out; a lock taken is kept by the
    // transaction when the savepoint is released.
    static const QString kLockNotAvailable = QStringLiteral("55P03");
    const QString attempt =
        QStringLiteral("SAVEPOINT vlm_lock_wait; SET LOCAL lock_timeout = 250; %1; "
                       "SET LOCAL lock_timeout TO DEFAULT; RELEASE SAVEPOINT vlm_lock_wait")
            .arg(lock);
    Repeat(*waitFace, [&] {
        QSqlQuery q(connection.database());
        if (q.exec(attempt))
            return true;
        // Comes before the code check, which would report a stop by the user as an ordinary
        // failure.
        ThrowIfUnansweredStop(q.lastError());
        if (q.lastError().nativeErrorCode() != kLockNotAvailable)
            throw VlmError(SqlRun::failureMessage(lock, q.lastError()));
        // The failed try left the transaction in error, where the server refuses further
        // statements. Going back to the savepoint clears that and undoes the SET LOCAL, so the
        // next try can set the savepoint again.
        SqlRun::exec(connection,
                     QStringLiteral("ROLLBACK TO SAVEPOINT vlm_lock_wait; RELEASE SAVEPOINT vlm_lock_wait"),
                     {}, SqlText::Ready);
        return false;
    });
}

} // namespace LockWait
