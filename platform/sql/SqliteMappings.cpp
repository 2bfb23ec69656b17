#include "platform/sql/SqliteMappings.h"

#include <mutex>
#include <sqlite3.h>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace {
// A register file is read through a mapping. Left to itself the kernel
// reads a missing page of a mapping with the pages around it, as many as the
// disk's read-ahead (8 MB on some disks): a run over a table gets its pages
// in large reads, but a page of a list sorted by an index reads its rows'
// pages all over the file, and from a cold file each of them costs a read
// of that size. While a page of rows is read (SqliteScatteredReads) the
// mappings are advised as read at random: a missing page is read alone, as
// a read call reads it. Pages already in memory come straight from the
// mapping either way. The unix file system layer of SQLite maps, grows and
// unmaps through the calls below, so every mapping of the process is known.
using MmapCall = void* (*)(void*, size_t, int, int, int, off_t);
using MremapCall = void* (*)(void*, size_t, size_t, int, ...);
using MunmapCall = int (*)(void*, size_t);
MmapCall systemMmap = nullptr;
MremapCall systemMremap = nullptr;
MunmapCall systemMunmap = nullptr;

struct Mappings {
    std::mutex mutex;
    std::vector<std::pair<char*, size_t>> regions;
    int scattered = 0; // SqliteScatteredReads alive
};
// Never destroyed: a connection left open to the end of the program is
// closed by Qt's connection registry after the program's own statics are
// gone, and its unmapping still comes through here.
Mappings& mappings() {
    static auto* m = new Mappings;
    return *m;
}

void advise(const std::pair<char*, size_t>& region, bool scattered) {
    ::madvise(region.first, region.second, scattered ? MADV_RANDOM : MADV_NORMAL);
}

void* trackedMmap(void* at, size_t size, int prot, int flags, int fd, off_t offset) {
    void* p = systemMmap(at, size, prot, flags, fd, offset);
    if (p != MAP_FAILED) {
        Mappings& m = mappings();
        std::lock_guard<std::mutex> lock(m.mutex);
        m.regions.emplace_back(static_cast<char*>(p), size);
        if (m.scattered > 0)
            advise(m.regions.back(), true);
    }
    return p;
}

void* trackedMremap(void* old, size_t oldSize, size_t size, int flags, ...) {
    void* p = systemMremap(old, oldSize, size, flags);
    if (p != MAP_FAILED) {
        Mappings& m = mappings();
        std::lock_guard<std::mutex> lock(m.mutex);
        for (auto& r : m.regions)
            if (r.first == old) {
                r = {static_cast<char*>(p), size};
                if (m.scattered > 0)
                    advise(r, true);
            }
    }
    return p;
}

int trackedMunmap(void* at, size_t size) {
    {
        Mappings& m = mappings();
        std::lock_guard<std::mutex> lock(m.mutex);
        char* from = static_cast<char*>(at);
        for (auto it = m.regions.begin(); it != m.regions.end();) {
            if (from <= it->first && from + size >= it->first + it->second) {
                it = m.regions.erase(it);
                continue;
            }
            // The tail of a mapping let go before it is grown.
            if (from > it->first && from < it->first + it->second)
                it->second = size_t(from - it->first);
            ++it;
        }
    }
    return systemMunmap(at, size);
}

} // namespace

void SqliteMappings::track() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return;
        auto mmapCall = reinterpret_cast<MmapCall>(vfs->xGetSystemCall(vfs, "mmap"));
        auto mremapCall = reinterpret_cast<MremapCall>(vfs->xGetSystemCall(vfs, "mremap"));
        auto munmapCall = reinterpret_cast<MunmapCall>(vfs->xGetSystemCall(vfs, "munmap"));
        if (!mmapCall || !munmapCall)
            return;
        systemMmap = mmapCall;
        systemMunmap = munmapCall;
        vfs->xSetSystemCall(vfs, "munmap", reinterpret_cast<sqlite3_syscall_ptr>(&trackedMunmap));
        vfs->xSetSystemCall(vfs, "mmap", reinterpret_cast<sqlite3_syscall_ptr>(&trackedMmap));
        if (mremapCall) {
            systemMremap = mremapCall;
            vfs->xSetSystemCall(vfs, "mremap", reinterpret_cast<sqlite3_syscall_ptr>(&trackedMremap));
        }
    });
}

SqliteScatteredReads::SqliteScatteredReads() {
    Mappings& m = mappings();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.scattered++ == 0)
        for (const auto& r : m.regions)
            advise(r, true);
}

SqliteScatteredReads::~SqliteScatteredReads() {
    Mappings& m = mappings();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (--m.scattered == 0)
        for (const auto& r : m.regions)
            advise(r, false);
}
