#pragma once
#include <QString>
#include <functional>
#include <memory>

class QObject;
class QThread;

// The register's totals (holders whose parcel exists, parcels) counted on a
// connection of their own in a worker thread: on a large register the
// counts read every row, and the window does not wait for them.
class TotalsCount {
public:
    struct Result {
        int holders = 0;
        int parcels = 0;
        // Empty when both counts were read; the reason otherwise.
        QString error;
    };
    using Done = std::function<void(const Result&)>;

    TotalsCount();
    // Waits for a running count; its result is not handed on.
    ~TotalsCount();
    TotalsCount(const TotalsCount&) = delete;
    TotalsCount& operator=(const TotalsCount&) = delete;

    // Starts counting on a copy of the named connection. The result goes to
    // done on this thread, through its event loop; a count still running is
    // waited for and its result dropped.
    void start(const QString& connectionName, Done done);
    // Waits for the running count and hands its result on now; false when
    // there was none left to hand on.
    bool wait();

    // The counts as the status bar shows them, on an open connection.
    static Result countOn(const QString& connectionName);

private:
    struct Shared;
    void deliver();
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QObject> m_context;
    QThread* m_thread = nullptr;
    Done m_done;
};
