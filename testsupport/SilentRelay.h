#pragma once
// A database server that goes silent: a relay on the loopback between the
// program and the test's PostgreSQL server, which passes every byte both
// ways until it is frozen. Frozen, it takes and passes nothing (new
// connections wait in its queue), as a server stopped in its tracks; thawed,
// it passes on what waited. The server itself runs on for everyone else.
#include "platform/sql/DbConnection.h"
#include "platform/sql/PgDriver.h"

#include <atomic>
#include <thread>

class SilentRelay {
public:
    // Relays to the server `server` names (its host: a socket folder or a
    // machine, and its port).
    explicit SilentRelay(const ConnectionTarget& server);
    ~SilentRelay();
    SilentRelay(const SilentRelay&) = delete;
    SilentRelay& operator=(const SilentRelay&) = delete;

    // `server` reached through the relay.
    ConnectionTarget through(const ConnectionTarget& server) const;

    void freeze() { m_frozen = true; }
    void thaw() { m_frozen = false; }

private:
    void run();
    int connectUpstream() const;

    QString m_host;
    int m_port = 0;
    int m_listener = -1;
    int m_listenPort = 0;
    std::atomic<bool> m_frozen{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// How long statements wait for the server before the wait shows, set while
// this lives; the patience set before comes back after.
class AnswerPatience {
public:
    explicit AnswerPatience(int milliseconds) : m_before(PgDriver::answerPatienceMs()) {
        PgDriver::setAnswerPatience(milliseconds);
    }
    ~AnswerPatience() { PgDriver::setAnswerPatience(m_before); }
    AnswerPatience(const AnswerPatience&) = delete;
    AnswerPatience& operator=(const AnswerPatience&) = delete;

private:
    int m_before;
};
