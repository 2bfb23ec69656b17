#include "platform/sql/SqliteLog.h"

#include <QStorageInfo>
#include <atomic>
#include <cstring>
#include <sqlite3.h>

namespace {

// The log index's header as SQLite keeps it, twice, at the start of the
// index's first region, in the machine's byte order.
struct IndexHeader {
    quint32 version;
    quint32 unused;
    quint32 change; // moved by every commit
    quint8 isInit;
    quint8 bigEndianSums;
    quint16 pageSize; // 65536 kept as 1
    quint32 maxFrame; // the last committed frame
    quint32 pages;
    quint32 frameSums[2];
    quint8 salt[8]; // as the log's header holds them
    quint32 sums[2];
};
static_assert(sizeof(IndexHeader) == 48);

constexpr quint32 kIndexVersion = 3007000;
constexpr int kRegionSize = 32768;
// Both header copies and the checkpoint's own header come before the first
// region's frame numbers.
constexpr int kIndexHeaderBytes = 136;
constexpr quint32 kFramesInFirstRegion = 4096 - kIndexHeaderBytes / 4;
constexpr quint32 kFramesInRegion = 4096;
constexpr int kLogHeaderBytes = 32;
constexpr int kFrameHeaderBytes = 24;
constexpr int kCookieOffset = 40;

quint32 bigEndian(const unsigned char* b) {
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

sqlite3_file* fileOf(sqlite3* h, int op) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(h, "main", op, &file) != SQLITE_OK || !file || !file->pMethods)
        return nullptr;
    return file;
}

// A region of the index as mapped by this connection; null when it is not.
const volatile unsigned char* region(sqlite3_file* db, int number) {
    volatile void* at = nullptr;
    if (db->pMethods->xShmMap(db, number, kRegionSize, 0, &at) != SQLITE_OK)
        return nullptr;
    return static_cast<const volatile unsigned char*>(at);
}

// The header when both copies agree (a writer writes the second copy first).
std::optional<IndexHeader> readHeader(const volatile unsigned char* first) {
    IndexHeader a{};
    IndexHeader b{};
    std::memcpy(&a, const_cast<const unsigned char*>(first), sizeof a);
    std::atomic_thread_fence(std::memory_order_acquire);
    std::memcpy(&b, const_cast<const unsigned char*>(first) + sizeof a, sizeof b);
    if (std::memcmp(&a, &b, sizeof a) != 0 || !a.isInit || a.version != kIndexVersion)
        return std::nullopt;
    return a;
}

std::atomic<quint64> g_framesRead{0};

// The page number the index gives frame `frame` (from 1); 0 when unmapped.
quint32 pageOfFrame(sqlite3_file* db, quint32 frame) {
    g_framesRead.fetch_add(1, std::memory_order_relaxed);
    int number = 0;
    qsizetype offset = 0;
    if (frame <= kFramesInFirstRegion) {
        offset = kIndexHeaderBytes + qsizetype(frame - 1) * 4;
    } else {
        const quint32 after = frame - kFramesInFirstRegion - 1;
        number = int(after / kFramesInRegion) + 1;
        offset = qsizetype(after % kFramesInRegion) * 4;
    }
    const volatile unsigned char* at = region(db, number);
    if (!at)
        return 0;
    quint32 page = 0;
    std::memcpy(&page, const_cast<const unsigned char*>(at) + offset, sizeof page);
    return page;
}

// The cookie as of `header`: from the last committed frame of page 1 in the
// log, else from the file. Nothing when the log no longer holds that frame.
// A log read before (`seen`, the same log while its salt is the same, and
// frames are only added to it) is looked at only past the frame read then,
// and without page 1 there the cookie read then holds.
std::optional<quint32> cookieAsOf(sqlite3_file* db, sqlite3_file* log, const IndexHeader& header,
                                  const SqliteLog::Seen* seen) {
    const bool continued = seen && seen->valid && seen->maxFrame > 0 && seen->maxFrame <= header.maxFrame &&
                           std::memcmp(seen->salt, header.salt, sizeof header.salt) == 0;
    const quint32 oldest = continued ? seen->maxFrame + 1 : 1;
    unsigned char bytes[4] = {};
    for (quint32 frame = header.maxFrame; frame >= oldest; --frame) {
        const quint32 page = pageOfFrame(db, frame);
        if (page == 0)
            return std::nullopt;
        if (page != 1)
            continue;
        if (!log)
            return std::nullopt;
        const int pageSize = (header.pageSize & 0xfe00) + ((header.pageSize & 0x0001) << 16);
        const sqlite3_int64 at = kLogHeaderBytes + sqlite3_int64(frame - 1) * (pageSize + kFrameHeaderBytes);
        unsigned char frameHeader[kFrameHeaderBytes] = {};
        if (log->pMethods->xRead(log, frameHeader, kFrameHeaderBytes, at) != SQLITE_OK ||
            bigEndian(frameHeader) != 1 || std::memcmp(frameHeader + 8, header.salt, 8) != 0 ||
            log->pMethods->xRead(log, bytes, 4, at + kFrameHeaderBytes + kCookieOffset) != SQLITE_OK)
            return std::nullopt;
        return bigEndian(bytes);
    }
    if (continued)
        return seen->cookie;
    if (db->pMethods->xRead(db, bytes, 4, kCookieOffset) != SQLITE_OK)
        return std::nullopt;
    return bigEndian(bytes);
}

} // namespace

namespace SqliteLog {

bool onNetworkFolder(const QString& path) {
    const QByteArray type = QStorageInfo(path).fileSystemType().toLower();
    static const char* const network[] = {"nfs",  "nfs4",  "cifs",  "smb3",       "smbfs",
                                          "smb2", "9p",    "afs",   "ceph",       "glusterfs",
                                          "coda", "ncpfs", "davfs", "fuse.sshfs", "fuse.glusterfs"};
    for (const char* name : network)
        if (type == name)
            return true;
    return false;
}

void choose(sqlite3* h) {
    const char* file = sqlite3_db_filename(h, "main");
    if (!file || !*file)
        return; // in memory
    const bool network = onNetworkFolder(QString::fromUtf8(file).section(QLatin1Char('/'), 0, -2));
    sqlite3_exec(h, network ? "PRAGMA journal_mode = DELETE" : "PRAGMA journal_mode = WAL", nullptr, nullptr,
                 nullptr);
}

quint64 indexFramesRead() {
    return g_framesRead.load(std::memory_order_relaxed);
}

std::optional<quint32> committedCookie(sqlite3* h, Seen* seen) {
    sqlite3_file* db = fileOf(h, SQLITE_FCNTL_FILE_POINTER);
    if (!db || db->pMethods->iVersion < 2 || !db->pMethods->xShmMap)
        return std::nullopt;
    sqlite3_file* log = fileOf(h, SQLITE_FCNTL_JOURNAL_POINTER);
    const volatile unsigned char* first = region(db, 0);
    if (!first)
        return std::nullopt;
    // A writer may commit, or start the log again, while it is read: the
    // answer holds when the header is the same after it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<IndexHeader> before = readHeader(first);
        if (!before)
            continue;
        const std::optional<quint32> cookie = cookieAsOf(db, log, *before, seen);
        std::atomic_thread_fence(std::memory_order_acquire);
        const std::optional<IndexHeader> after = readHeader(first);
        if (cookie && after && std::memcmp(&*before, &*after, sizeof(IndexHeader)) == 0) {
            if (seen) {
                seen->valid = true;
                std::memcpy(seen->salt, before->salt, sizeof seen->salt);
                seen->maxFrame = before->maxFrame;
                seen->cookie = *cookie;
            }
            return cookie;
        }
    }
    return std::nullopt;
}

} // namespace SqliteLog
