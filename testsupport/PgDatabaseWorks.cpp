#include "testsupport/PgDatabaseWorks.h"

#include "platform/sql/DbConnection.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUuid>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace PgDatabaseWorks {

namespace {
QString keyword(const QString& conn, const QString& key) {
    const auto m = QRegularExpression(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(key)).match(conn);
    return m.hasMatch() ? m.captured(1) : QString();
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Runs a statement with its text values bound to $1, $2...; throws with the
// statement and the server's reason when it fails.
Result run(PGconn* conn, const QString& sql, const QStringList& values = {}) {
    const QByteArray text = sql.toUtf8();
    std::vector<QByteArray> bytes;
    std::vector<const char*> pointers;
    for (const QString& v : values)
        bytes.push_back(v.toUtf8());
    for (const QByteArray& b : bytes)
        pointers.push_back(b.constData());
    Result r(values.isEmpty() ? PQexec(conn, text.constData())
                              : PQexecParams(conn, text.constData(), int(pointers.size()), nullptr,
                                             pointers.data(), nullptr, nullptr, 0),
             &PQclear);
    const ExecStatusType status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(
            (sql + QStringLiteral(": ") + QString::fromUtf8(PQerrorMessage(conn))).toStdString());
    return r;
}

using Job = std::function<void(PGconn*)>;

// A thread with a session of its own, opened when the first job comes, that
// runs the jobs given to it in order. finish() runs what is still queued and
// hands the session over instead of closing it.
class Worker {
public:
    explicit Worker(QByteArray conninfo) : m_conninfo(std::move(conninfo)), m_thread([this] { loop(); }) {}
    ~Worker() { PQfinish(finish()); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The job catches its own failures.
    void post(Job job) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_all();
    }

    // Runs the job after the queued ones and waits for it; its failure is
    // thrown here.
    void run(const Job& job) {
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        post([&](PGconn* conn) {
            try {
                job(conn);
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
        finished.get();
    }

    // Runs the queued jobs, stops the thread and gives its session (null
    // when none was opened) to the caller, who closes it.
    PGconn* finish() {
        if (m_thread.joinable()) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_stop = true;
            }
            m_wake.notify_all();
            m_thread.join();
        }
        return std::exchange(m_conn, nullptr);
    }

private:
    void loop() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_jobs.empty())
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // A session costs the server a process: a worker given no
            // work opens none.
            if (!m_conn)
                m_conn = PQconnectdb(m_conninfo.constData());
            job(m_conn);
        }
    }

    QByteArray m_conninfo;
    PGconn* m_conn = nullptr; // the thread's until finish() has joined it
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stop = false;
    std::thread m_thread; // started last, when the rest is ready
};

QString newName() {
    return QStringLiteral("vlm_t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

// Whether a test after the running one is likely to want a database: one of
// the same suite or of a PostgreSQL suite (Pg*). Only then is a copy made
// ahead, so that a program of one test makes none for nobody.
bool anotherTestFollows() {
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    const ::testing::TestInfo* current = unit->current_test_info();
    if (!current)
        return false;
    bool seen = false;
    for (int s = 0; s < unit->total_test_suite_count(); ++s) {
        const ::testing::TestSuite* suite = unit->GetTestSuite(s);
        const bool wanted = qstrcmp(suite->name(), current->test_suite_name()) == 0 ||
                            QByteArray(suite->name()).startsWith("Pg");
        for (int t = 0; t < suite->total_test_count(); ++t) {
            const ::testing::TestInfo* info = suite->GetTestInfo(t);
            if (info == current)
                seen = true;
            else if (seen && wanted && info->should_run())
                return true;
        }
    }
    return false;
}

// A copy of a template under way on the making session.
struct Copy {
    QString name;
    std::shared_future<void> made;
};

class Works {
public:
    Works() : m_maker(maintenanceConnection().toUtf8()), m_dropper(maintenanceConnection().toUtf8()) {}
    ~Works() {
        // The copies made ahead for nobody go, then the dropping session
        // finishes its queue; what is dropped from now on is handed to the
        // server without waiting for it to finish.
        m_leaving = true;
        for (auto& [templateName, copy] : m_ahead) {
            try {
                copy.made.get();
                drop(copy.name);
            } catch (...) {
            }
        }
        DbConnection::closeAhead(QString());
        handOver();
    }

    QString take(const QString& templateName) {
        Copy copy;
        if (auto it = m_ahead.find(templateName); it != m_ahead.end()) {
            copy = it->second;
            m_ahead.erase(it);
        } else {
            copy = start(templateName);
        }
        copy.made.get();
        if (anotherTestFollows())
            m_ahead[templateName] = start(templateName);
        return copy.name;
    }

    void drop(const QString& name) {
        DbConnection::closeAhead(name);
        const QString sql = QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name);
        // The last database of the program goes as the program ends, on a
        // session it has anyway.
        if (leaving() || !anotherTestFollows()) {
            leaveOver(sql);
            return;
        }
        m_dropper.post([this, name, sql](PGconn* conn) {
            try {
                // A test's sessions close as it ends, but the server lets
                // them go a moment later; a drop that finds one waits a
                // tenth of a second before it looks again, so this looks more often.
                for (int i = 0; i < 500 && !leaving(); ++i) {
                    if (PQntuples(run(conn,
                                      QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE datname = $1"),
                                      {name})
                                      .get()) == 0)
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                if (leaving())
                    leaveOver(sql);
                else
                    run(conn, sql);
            } catch (...) {
            }
        });
    }

    bool exists(const QString& name) {
        bool found = false;
        m_maker.run([&](PGconn* conn) {
            found =
                PQntuples(
                    run(conn, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"), {name}).get()) >
                0;
        });
        return found;
    }

private:
    bool leaving() const { return m_leaving.load(); }

    void leaveOver(const QString& sql) {
        std::lock_guard<std::mutex> lock(m_leftMutex);
        m_leftOver.push_back(sql);
    }

    // The drops left when the program ends are handed to the server: each
    // is sent on a session that closes at once, and the server runs it to
    // its end without the program waiting (a server notices a client gone
    // only when it next talks to it). The program's two sessions, idle by
    // now, carry them; a further one (rare) gets a session of its own. The
    // server starts a process for every session, which costs more than
    // most tests.
    void handOver() {
        std::vector<PGconn*> idle;
        for (Worker* worker : {&m_dropper, &m_maker})
            if (PGconn* conn = worker->finish())
                idle.push_back(conn);
        for (const QString& sql : m_leftOver) {
            PGconn* conn = nullptr;
            if (!idle.empty()) {
                conn = idle.back();
                idle.pop_back();
            } else {
                conn = PQconnectdb(maintenanceConnection().toUtf8().constData());
            }
            if (PQstatus(conn) == CONNECTION_OK)
                PQsendQuery(conn, sql.toUtf8().constData());
            PQfinish(conn);
        }
        for (PGconn* conn : idle)
            PQfinish(conn);
    }

    Copy start(const QString& templateName) {
        auto promise = std::make_shared<std::promise<void>>();
        Copy copy{newName(), promise->get_future().share()};
        m_maker.post([promise, name = copy.name, templateName](PGconn* conn) {
            try {
                // The clause that copies the template's files whole: since
                // version 15 the server by default writes the whole copy
                // to its write-ahead log, several times slower when tests
                // make their databases side by side.
                const QString strategy =
                    PQserverVersion(conn) >= 150000 ? QStringLiteral(" STRATEGY FILE_COPY") : QString();
                run(conn,
                    QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE %2").arg(name, templateName) +
                        strategy);
                // The test's own session, opened here: a server takes longer
                // to start a session than to run most tests' statements.
                DbConnection::openAhead(ConnectionTarget::fromServer(serverText(name), QString()), user());
                promise->set_value();
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
        return copy;
    }

    std::atomic<bool> m_leaving = false;
    std::mutex m_leftMutex;
    std::vector<QString> m_leftOver; // drops for handOver()
    Worker m_maker;
    Worker m_dropper;
    std::map<QString, Copy> m_ahead; // by template
};

Works& works() {
    return programWide<Works>();
}
} // namespace

QString maintenanceConnection() {
    const QString conn = qEnvironmentVariable("VLM_TEST_PG");
    QString r = QStringLiteral("host=") + keyword(conn, QStringLiteral("host"));
    const QString port = keyword(conn, QStringLiteral("port"));
    if (!port.isEmpty())
        r += QStringLiteral(" port=") + port;
    const QString user = keyword(conn, QStringLiteral("user"));
    if (!user.isEmpty())
        r += QStringLiteral(" user=") + user;
    const QString dbname = keyword(conn, QStringLiteral("dbname"));
    return r + QStringLiteral(" dbname=") + (dbname.isEmpty() ? QStringLiteral("postgres") : dbname);
}

QString user() {
    return keyword(qEnvironmentVariable("VLM_TEST_PG"), QStringLiteral("user"));
}

QString serverText(const QString& database) {
    const QString conn = qEnvironmentVariable("VLM_TEST_PG");
    QString r = QStringLiteral("host=") + keyword(conn, QStringLiteral("host"));
    const QString port = keyword(conn, QStringLiteral("port"));
    if (!port.isEmpty())
        r += QStringLiteral(" port=") + port;
    return r + QStringLiteral(" dbname=") + database;
}

QString take(const QString& templateName) {
    return works().take(templateName);
}

void drop(const QString& name) {
    works().drop(name);
}

bool exists(const QString& name) {
    return works().exists(name);
}

} // namespace PgDatabaseWorks
