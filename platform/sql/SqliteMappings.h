#pragma once

// The memory mappings through which SQLite reads register files, and how
// they are advised to read.
namespace SqliteMappings {
// Routes the unix file layer's mmap, mremap and munmap through the table of
// this process's mappings (once; later calls do nothing). A connection
// calls it before it maps its file.
void track();
} // namespace SqliteMappings

// While one lives, the SQLite register files this process has mapped read
// a missing page alone instead of with the pages around it: for reading a
// page of rows through an index, whose rows lie anywhere in the file. A run
// over a whole table reads without it.
class SqliteScatteredReads {
public:
    SqliteScatteredReads();
    ~SqliteScatteredReads();
    SqliteScatteredReads(const SqliteScatteredReads&) = delete;
    SqliteScatteredReads& operator=(const SqliteScatteredReads&) = delete;
};
