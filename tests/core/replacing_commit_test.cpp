#include "core/ReplacingCommit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "core/AtomicFile.h"
#include "support/TestSupport.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// Every regular file of the folder by name, with its content.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFileBytes(entry.path());
    return files;
}

DurableFile Whole(const fs::path& target, const std::string& bytes) {
    DurableFile file;
    EXPECT_TRUE(file.Create(target));
    EXPECT_TRUE(file.Write(bytes));
    EXPECT_TRUE(file.Finish());
    return file;
}

bool LockedByAnother(const fs::path& file) {
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    return fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0;
}

class Commit : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(out_);
        fs::create_directories(journal_.parent_path());
        WriteFileBytes(out_ / "fixed.sql", "old");
    }

    // Gives fixed.sql new content and fresh.sql its first, and leaves the commit undecided.
    void PutBoth(ReplacingCommit& commit) {
        ASSERT_TRUE(commit.StartJournal(journal_));
        DurableFile fixed = Whole(out_ / "fixed.sql", "new");
        DurableFile fresh = Whole(out_ / "fresh.sql", "fresh");
        ASSERT_TRUE(commit.Put(fixed));
        ASSERT_TRUE(commit.Put(fresh));
        ASSERT_EQ(commit.SyncFolders(), 0);
    }

    std::string Kept(const std::string& mark) const { return "fixed.sql." + mark + ".kept"; }

    TempDir temp_;
    fs::path out_ = temp_.path() / "out";
    fs::path journal_ = temp_.path() / "history" / "commit.journal";
};

const std::map<std::string, std::string> kBefore = {{"fixed.sql", "old"}};
const std::map<std::string, std::string> kAfter = {{"fixed.sql", "new"}, {"fresh.sql", "fresh"}};

// The replaced file waits under its own locked name, which no clean-up of unfinished writes and
// no other run takes; the run then keeps the new files or gives the names their old ones back.
TEST_F(Commit, TheReplacedFileWaitsLockedUntilTheRunDropsOrRollsBack) {
    for (const bool recorded : {true, false}) {
        SCOPED_TRACE(recorded);
        SetUp();
        ReplacingCommit commit;
        PutBoth(commit);
        const fs::path kept = out_ / Kept(commit.Mark());
        EXPECT_EQ(ReadFileBytes(kept), "old");
        EXPECT_TRUE(LockedByAnother(kept));
        EXPECT_EQ(RemoveAbandonedPartFiles(out_), 0);
        EXPECT_EQ(ReplacingCommit::Resume(journal_, [](const std::string&) { return std::optional<bool>(false); }),
                  ReplacingCommit::Resumed::Busy);
        EXPECT_EQ(FilesIn(out_).size(), 3u);

        if (recorded)
            commit.Drop();
        else
            commit.RollBack();
        EXPECT_EQ(FilesIn(out_), recorded ? kAfter : kBefore);
        EXPECT_FALSE(fs::exists(journal_));
        fs::remove_all(out_);
    }
}

// A run killed between its commit and its history leaves the commit to the next run, which
// keeps what the history records: the new files when it holds the run's mark, else the old ones.
TEST_F(Commit, TheNextRunFinishesTheCommitOfAKilledRunAsTheHistorySays) {
    const struct {
        const char* what;
        std::optional<bool> recorded;
        ReplacingCommit::Resumed resumed;
        bool journalStays;
    } cases[] = {
        {"recorded", true, ReplacingCommit::Resumed::Dropped, false},
        {"not recorded", false, ReplacingCommit::Resumed::RolledBack, false},
        {"history unreadable", std::nullopt, ReplacingCommit::Resumed::Undecided, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::string mark;
        {
            // Its locks go as with a kill; its files and journal stay.
            ReplacingCommit commit;
            PutBoth(commit);
            mark = commit.Mark();
        }
        std::string asked;
        const auto recorded = [&](const std::string& m) {
            asked = m;
            return c.recorded;
        };
        EXPECT_EQ(ReplacingCommit::Resume(journal_, recorded), c.resumed);
        EXPECT_EQ(asked, mark);
        EXPECT_EQ(fs::exists(journal_), c.journalStays);
        std::map<std::string, std::string> expected = c.recorded && !*c.recorded ? kBefore : kAfter;
        if (!c.recorded) expected[Kept(mark)] = "old";
        EXPECT_EQ(FilesIn(out_), expected);
        fs::remove_all(out_);
        fs::remove(journal_);
    }
    EXPECT_EQ(ReplacingCommit::Resume(journal_, [](const std::string&) { return std::optional<bool>(false); }),
              ReplacingCommit::Resumed::None);
}

// Where the kill fell inside the commit of one name: a name journaled but never kept aside, or
// kept aside (a second link) but not yet renamed, still holds its recorded file, which stays;
// a record cut short names nothing.
TEST_F(Commit, ANameTheKilledRunNeverReplacedKeepsItsFile) {
    const std::string mark = "0123456789abcdef";
    const struct {
        const char* what;
        std::string journal;
        bool linked;
    } cases[] = {
        {"journaled only", mark + '\0' + "E" + (out_ / "fixed.sql").string() + '\0', false},
        {"kept aside, not renamed", mark + '\0' + "E" + (out_ / "fixed.sql").string() + '\0', true},
        {"record cut short", mark + '\0' + "N" + (out_ / "fixed.sql").string(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        WriteFileBytes(journal_, c.journal);
        if (c.linked) fs::create_hard_link(out_ / "fixed.sql", out_ / Kept(mark));
        EXPECT_EQ(ReplacingCommit::Resume(journal_, [](const std::string&) { return std::optional<bool>(false); }),
                  ReplacingCommit::Resumed::RolledBack);
        EXPECT_EQ(FilesIn(out_), kBefore);
        EXPECT_FALSE(fs::exists(journal_));
    }
}

}  // namespace
}  // namespace tw::test
