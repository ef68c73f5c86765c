#include "execution/delivery/BackupExpiry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw::test {
namespace {

// One letter per entry, oldest first: G a good chain, g an open good chain, L a run that went on
// after errors (open, as the history keeps it until a whole backup follows), l one that a whole
// backup closed, X a finished complete chain whose file was deleted by hand.
std::vector<TBackupHistoryEntry> History(const std::string& letters) {
    std::vector<TBackupHistoryEntry> entries;
    for (const char letter : letters) {
        TBackupHistoryEntry& entry = entries.emplace_back();
        entry.IsFinish = letter == 'g' || letter == 'L' ? 0 : 1;
        entry.Incomplete = letter == 'L' || letter == 'l' ? 1 : 0;
        if (letter == 'X') entry.FileList = {L"/nonexistent/tw-gone/chain.sql"};
    }
    return entries;
}

TEST(BackupExpiry, KeepsTheNewestGoodChainsAndBoundsTheRunsWithErrorsApart) {
    struct Case {
        const char* history;
        std::size_t keep;
        std::vector<int> removed;  // newest first
    };
    const std::vector<Case> cases{
        // Runs with errors after the last good chain pile up no further than the number kept,
        // and the good chain stays open and kept however many follow.
        {"GgLLLL", 1, {4, 3, 2, 0}},
        {"GgLLLL", 2, {3, 2}},
        // They never count as one of the good chains, nor are kept beyond the last one kept.
        {"GGGlGl", 2, {1, 0}},
        {"GGLLg", 3, {}},
        {"lGG", 1, {1, 0}},
        // A chain whose files are gone is no good backup: the older one on disk counts instead.
        {"GGX", 1, {0}},
        {"GXg", 2, {}},
        // The newest entry is never removed, whatever it is; an open good chain neither.
        {"gGGL", 1, {1}},
        {"L", 1, {}},
        {"", 3, {}},
    };
    for (const Case& c : cases) {
        const std::vector<TBackupHistoryEntry> entries = History(c.history);
        EXPECT_EQ(ChainsBeyondTheNewest(entries, c.keep, HistoryFilesOnDisk(entries)), c.removed)
            << c.history << " keep " << c.keep;
    }
}

}  // namespace
}  // namespace tw::test
