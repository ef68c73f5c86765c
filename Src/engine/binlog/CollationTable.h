// The names behind the character-set and collation numbers that the binary log carries:
// a fixed table searched by number. Built before main() runs and never changed, so any
// thread may read it without a lock.
#pragma once

#include <string>
#include <vector>

struct TCollationEntry {
    int Id = 0;
    std::string Charset;
    std::string Collation;
};

class CCollationTable {
public:
    CCollationTable();
    ~CCollationTable() = default;
    CCollationTable(const CCollationTable&) = delete;
    CCollationTable& operator=(const CCollationTable&) = delete;

    // Binary search between two indexes (inclusive): the index of the entry with that id, or -1.
    int FindById(int id, int lowest, int highest) const;
    // The whole table.
    int FindById(int id) const { return FindById(id, 0, static_cast<int>(Entries.size()) - 1); }

    std::vector<TCollationEntry> Entries;
};

extern const CCollationTable& g_CollationTable;
