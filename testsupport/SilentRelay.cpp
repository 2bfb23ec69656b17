/*
 * Passes bytes between loopback clients and a PostgreSQL server, from one background thread that
 * polls the listener and both sockets of each connection. The constructor opens the listener and
 * starts the thread, and through() then hands out a target that leads to it. The test's thread and
 * the relay's share two atomic flags, frozen and stop, which the loop looks at once a round. The
 * socket pairs belong to the loop alone and need no lock.
 */
#include "testsupport/SilentRelay.h"

#include <QDir>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {
// How often the relay looks at its freeze and stop flags.
constexpr int kLookMs = 10;
constexpr int kDefaultPort = 5432;
} // namespace

SilentRelay::SilentRelay(const ConnectionTarget& server)
    : m_host(server.host), m_port(server.port ? server.port : kDefaultPort) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the system picks a free one and relays in parallel test programs do
    // not collide; getsockname() reads the choice back into the same structure.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        throw std::runtime_error("the relay cannot listen on the loopback");
    m_listenPort = ntohs(at.sin_port);
    // Started last, because run() uses the listener, host and port set above.
    m_thread = std::thread([this] { run(); });
}

SilentRelay::~SilentRelay() {
    // The flag must be set before the join, or the loop would never end. The listener is closed
    // only afterwards, since the thread polls it until then.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

ConnectionTarget SilentRelay::through(const ConnectionTarget& server) const {
    // Only host and port change; the rest of the target stays as the caller gave it.
    ConnectionTarget t = server;
    t.host = QStringLiteral("127.0.0.1");
    t.port = m_listenPort;
    return t;
}

int SilentRelay::connectUpstream() const {
    // An empty host or one that starts with a slash means a Unix socket folder. An empty host with
    // port 5432 connects to /var/run/postgresql/.s.PGSQL.5432.
    if (m_host.isEmpty() || m_host.startsWith(QLatin1Char('/'))) {
        const QString folder = m_host.isEmpty() ? QStringLiteral("/var/run/postgresql") : m_host;
        const QByteArray path = QDir(folder).filePath(QStringLiteral(".s.PGSQL.%1").arg(m_port)).toUtf8();
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        // A path that fills sun_path completely is refused too: the zeroed structure must keep one
        // byte for the terminating null.
        if (size_t(path.size()) >= sizeof at.sun_path)
            return -1;
        std::memcpy(at.sun_path, path.constData(), size_t(path.size()));
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0)
            return s;
        if (s >= 0)
            ::close(s);
        return -1;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(m_host.toUtf8().constData(), QByteArray::number(m_port).constData(), &hints, &found) !=
        0)
        return -1;
    int s = -1;
    // A name may resolve to several addresses; they are tried in order until one connects, and s
    // is -1 again after each failure.
    for (addrinfo* a = found; a && s < 0; a = a->ai_next) {
        s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s >= 0 && ::connect(s, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(s);
            s = -1;
        }
    }
    ::freeaddrinfo(found);
    return s;
}

void SilentRelay::run() {
    struct Pair {
        int client;
        int server;
    };
    std::vector<Pair> pairs;
    const auto closePair = [](const Pair& p) {
        ::close(p.client);
        ::close(p.server);
    };
    char buffer[16384];
    while (!m_stop) {
        // Nothing is accepted or read here, so bytes and new connections wait in the kernel's
        // buffers and no socket is closed. The empty poll is just a sleep.
        if (m_frozen) {
            ::poll(nullptr, 0, kLookMs);
            continue;
        }
        std::vector<pollfd> watch{{m_listener, POLLIN, 0}};
        for (const Pair& p : pairs) {
            watch.push_back({p.client, POLLIN, 0});
            watch.push_back({p.server, POLLIN, 0});
        }
        // The flag is looked at again because a freeze may come during the poll; what has just
        // arrived then stays unread until the thaw.
        if (::poll(watch.data(), nfds_t(watch.size()), kLookMs) <= 0 || m_frozen)
            continue;
        // A pair accepted now is watched from the next round on.
        const size_t watched = pairs.size();
        if (watch[0].revents & POLLIN) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            const int server = client >= 0 ? connectUpstream() : -1;
            if (server >= 0)
                pairs.push_back({client, server});
            else if (client >= 0)
                ::close(client);
        }
        // Pairs accepted in this round have no entry in watch, so they are carried over before the
        // older ones are gone through.
        std::vector<Pair> kept(pairs.begin() + std::ptrdiff_t(watched), pairs.end());
        for (size_t i = 0; i < watched; ++i) {
            bool open = true;
            for (int side = 0; side < 2 && open; ++side) {
                // Entry 0 is the listener and pair i has entries 1 + 2i (client) and 2 + 2i
                // (server): the server side of pair 1 is entry 4.
                const pollfd& w = watch[1 + 2 * i + size_t(side)];
                // A hang-up or error is read as well: bytes still waiting are passed on first, and
                // the read that returns 0 or fails then ends the pair.
                if (!(w.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const int to = side == 0 ? pairs[i].server : pairs[i].client;
                const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
                if (n <= 0) {
                    open = false;
                    break;
                }
                // A write may take only part of the bytes: if 1000 of 3000 go out, the next pass
                // starts at offset 1000.
                for (ssize_t sent = 0; sent < n && open;) {
                    const ssize_t k = ::write(to, buffer + sent, size_t(n - sent));
                    if (k <= 0 && errno != EINTR)
                        open = false;
                    else if (k > 0)
                        sent += k;
                }
            }
            // When either side ends, both sockets are closed, so the other program sees the end of
            // its connection too.
            if (open)
                kept.push_back(pairs[i]);
            else
                closePair(pairs[i]);
        }
        pairs.swap(kept);
    }
    for (const Pair& p : pairs)
        closePair(p);
}
