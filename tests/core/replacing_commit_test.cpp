#include "core/files/ReplacingCommit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "core/files/AtomicFile.h"
#include "core/files/CommitJournal.h"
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

    // What the history of the task tells: the runs it records, and its files.
    CommitRecords Records(std::vector<std::string> marks) const {
        CommitRecords records;
        records.Marks = std::move(marks);
        records.Files = {out_ / "fixed.sql", out_ / "fresh.sql"};
        return records;
    }

    TempDir temp_;
    fs::path out_ = temp_.path() / "out";
    fs::path journal_ = temp_.path() / "history" / "commit.journal";
};

// Whatever record the journal is given, its reader reads it back: a journal that a resume cannot
// read leaves the commit undecided.
TEST(CommitJournal, EveryRecordWrittenReadsBack) {
    FileIdentity identity;
    identity.Device = 2049;
    identity.Inode = 1234567;
    identity.Size = 42;
    identity.ModifiedSeconds = 1700000000;
    identity.ModifiedNanoseconds = 5;
    identity.ContentMark = "0a1b";
    const std::string mark = "0123456789abcdef";
    for (const bool existed : {true, false}) {
        for (const std::optional<FileIdentity>& placed : {std::optional<FileIdentity>(identity),
                                                           std::optional<FileIdentity>()}) {
            SCOPED_TRACE(testing::Message() << "existed " << existed << ", identity " << placed.has_value());
            const CommitJournalRecord record{existed, "/backups/a name.sql", placed};
            const auto read = ParseCommitJournal(CommitJournalHead(mark) + CommitJournalRecordText(record));
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->Mark, mark);
            ASSERT_EQ(read->Records.size(), 1u);
            EXPECT_EQ(read->Records[0].Existed, existed);
            EXPECT_EQ(read->Records[0].Target, record.Target);
            ASSERT_EQ(read->Records[0].Placed.has_value(), placed.has_value());
            if (placed) {
                EXPECT_TRUE(read->Records[0].Placed->SameFileAs(identity));
            }
        }
    }
}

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
        EXPECT_EQ(ReplacingCommit::Resume(journal_, Records({})).Outcome, ReplacingCommit::Resumed::Busy);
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
        CommitRecords records = Records(c.recorded.value_or(false) ? std::vector<std::string>{mark} : std::vector<std::string>{});
        records.Readable = c.recorded.has_value();
        EXPECT_EQ(ReplacingCommit::Resume(journal_, records).Outcome, c.resumed);
        EXPECT_EQ(fs::exists(journal_), c.journalStays);
        std::map<std::string, std::string> expected = c.recorded && !*c.recorded ? kBefore : kAfter;
        if (!c.recorded) expected[Kept(mark)] = "old";
        EXPECT_EQ(FilesIn(out_), expected);
        fs::remove_all(out_);
        fs::remove(journal_);
    }
    EXPECT_EQ(ReplacingCommit::Resume(journal_, Records({})).Outcome, ReplacingCommit::Resumed::None);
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
        EXPECT_EQ(ReplacingCommit::Resume(journal_, Records({})).Outcome, ReplacingCommit::Resumed::RolledBack);
        EXPECT_EQ(FilesIn(out_), kBefore);
        EXPECT_FALSE(fs::exists(journal_));
    }
}


// A run killed between its commit and its history: fixed.sql holds its unrecorded file and the
// recorded one waits as its kept file. The mark of that run.
std::string KilledAfterItsCommit(const fs::path& journal, const fs::path& fixed, const std::string& bytes) {
    ReplacingCommit commit;
    EXPECT_TRUE(commit.StartJournal(journal));
    DurableFile file = Whole(fixed, bytes);
    EXPECT_TRUE(commit.Put(file));
    EXPECT_EQ(commit.SyncFolders(), 0);
    return commit.Mark();
}

// A journal that cannot be read, or that was deleted by hand, never stops the task: the kept
// files' marks tell the run that is recorded, whose file the name gets back (a kept file of a
// recorded run goes), and the files are named; a kept file of another task is left alone.
TEST_F(Commit, WithoutAReadableJournalTheKeptFilesTellWhatIsRecorded) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        bool damaged;  // a journal is there
    } shapes[] = {
        {"empty", [](const fs::path& j) { WriteFileBytes(j, ""); }, true},
        {"cut inside its mark", [](const fs::path& j) { WriteFileBytes(j, ReadFileBytes(j).substr(0, 7)); }, true},
        {"random bytes", [](const fs::path& j) { WriteFileBytes(j, std::string("\x93\x01zq\0\xffR9:x", 10)); }, true},
        {"deleted by hand", [](const fs::path& j) { fs::remove(j); }, false},
    };
    const fs::path fixed = out_ / "fixed.sql";
    for (const auto& shape : shapes) {
        for (const bool recorded : {false, true}) {
            SCOPED_TRACE(std::string(shape.what) + (recorded ? ", recorded" : ", not recorded"));
            fs::remove_all(out_);
            SetUp();
            const std::string mark = KilledAfterItsCommit(journal_, fixed, "new");
            // Another task's commit on a name of this folder, killed too.
            const TempDir other;
            WriteFileBytes(out_ / "fresh.sql", "theirs");
            const std::string theirMark = KilledAfterItsCommit(other.path() / "commit.journal", out_ / "fresh.sql", "their new");
            shape.spoil(journal_);

            const ReplacingCommit::Resumption resumed =
                ReplacingCommit::Resume(journal_, Records(recorded ? std::vector<std::string>{mark} : std::vector<std::string>{}));
            EXPECT_EQ(resumed.Outcome, ReplacingCommit::Resumed::Recovered);
            EXPECT_EQ(resumed.JournalDamaged, shape.damaged);
            EXPECT_FALSE(fs::exists(journal_));
            const std::map<std::string, std::string> expected = {
                {"fixed.sql", recorded ? "new" : "old"}, {"fresh.sql", "their new"}, {"fresh.sql." + theirMark + ".kept", "theirs"}};
            EXPECT_EQ(FilesIn(out_), expected);
            if (recorded) {
                EXPECT_EQ(resumed.Removed, std::vector<fs::path>{out_ / Kept(mark)});
            } else {
                ASSERT_EQ(resumed.PutBack.size(), 1u);
                EXPECT_EQ(resumed.PutBack[0].first, fixed);
                EXPECT_EQ(resumed.PutBack[0].second, out_ / Kept(mark));
            }
            // Done once: the next run finds nothing left.
            EXPECT_EQ(ReplacingCommit::Resume(journal_, Records({})).Outcome, ReplacingCommit::Resumed::None);
        }
    }
}

// Two tasks write one fixed name: A is killed before its history, B then records its own file
// there. A's next run gives the name back only to a file its own commit put there: B's file
// stays, and A's earlier file leaves the kept names (for good: no later run gives it back) for
// one a restore still knows.
TEST_F(Commit, APutBackNeverReplacesAFileAnotherRunPutThereSince) {
    const fs::path fixed = out_ / "fixed.sql";
    for (const bool byJournal : {true, false}) {
        SCOPED_TRACE(byJournal ? "the next run resumes" : "the run rolls back itself");
        fs::remove_all(out_);
        SetUp();
        const TempDir other;
        std::optional<ReplacingCommit> a(std::in_place);
        ASSERT_TRUE(a->StartJournal(journal_));
        DurableFile file = Whole(fixed, "A new");
        ASSERT_TRUE(a->Put(file));
        const std::string mark = a->Mark();
        if (byJournal) a.reset();  // killed
        {
            ReplacingCommit b;
            ASSERT_TRUE(b.StartJournal(other.path() / "commit.journal"));
            DurableFile theirs = Whole(fixed, "B");
            ASSERT_TRUE(b.Put(theirs));
            b.Drop();  // recorded
        }
        const fs::path aside = out_ / ("fixed." + mark + ".sql");
        std::vector<std::pair<fs::path, fs::path>> leftAlone;
        if (byJournal) {
            const ReplacingCommit::Resumption resumed = ReplacingCommit::Resume(journal_, Records({}));
            EXPECT_EQ(resumed.Outcome, ReplacingCommit::Resumed::RolledBack);
            leftAlone = resumed.LeftAlone;
        } else {
            leftAlone = a->RollBack().LeftAlone;
        }
        EXPECT_EQ(leftAlone, (std::vector<std::pair<fs::path, fs::path>>{{fixed, aside}}));
        EXPECT_FALSE(fs::exists(journal_));
        EXPECT_EQ(FilesIn(out_), (std::map<std::string, std::string>{{"fixed.sql", "B"}, {aside.filename(), "old"}}));
        EXPECT_EQ(ReplacingCommit::Resume(journal_, Records({})).Outcome, ReplacingCommit::Resumed::None);
        EXPECT_EQ(ReadFileBytes(fixed), "B");
    }
}

// The journal is read through the descriptor that holds its lock, and only while that is still
// the file at the path: a run that opened the journal of a killed run, while a second run of the
// task finished that journal and began its own commit, neither rolls the second run back nor
// takes its journal for the killed run's.
TEST_F(Commit, AJournalReplacedBeforeItWasLockedIsNotTheOneRead) {
    const fs::path fixed = out_ / "fixed.sql";
    for (const bool secondRecorded : {false, true}) {
        SCOPED_TRACE(secondRecorded ? "the second run recorded" : "the second run still commits");
        fs::remove_all(out_);
        SetUp();
        KilledAfterItsCommit(journal_, fixed, "killed");
        UniqueFd opened(::open(journal_.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(opened);
        // The second run: it finishes the killed run's commit, then commits its own.
        ASSERT_EQ(ReplacingCommit::Resume(journal_, Records({})).Outcome, ReplacingCommit::Resumed::RolledBack);
        ReplacingCommit second;
        ASSERT_TRUE(second.StartJournal(journal_));
        DurableFile file = Whole(fixed, "second");
        ASSERT_TRUE(second.Put(file));
        if (secondRecorded) second.Drop();

        const ReplacingCommit::Resumption first =
            ReplacingCommit::Resume(std::move(opened), journal_,
                                    Records(secondRecorded ? std::vector<std::string>{second.Mark()} : std::vector<std::string>{}));
        EXPECT_EQ(first.Outcome, secondRecorded ? ReplacingCommit::Resumed::None : ReplacingCommit::Resumed::Busy);
        EXPECT_EQ(ReadFileBytes(fixed), "second");
        EXPECT_EQ(fs::exists(journal_), !secondRecorded);
        if (!secondRecorded) second.Drop();
    }
}

// A folder of the commit's names that is not there when the next run comes (a share not mounted
// yet, whose mount point is then empty, or a folder renamed) leaves the commit undecided, its
// journal in place, and names the folder; once the folder is back the commit is finished.
TEST_F(Commit, AnAbsentFolderLeavesTheCommitUndecidedUntilItIsBack) {
    const fs::path fixed = out_ / "fixed.sql";
    const fs::path away = temp_.path() / "away";
    const struct {
        const char* what;
        bool emptyInItsPlace;
        ReplacingCommit::Resumption::Why why;
    } cases[] = {
        {"renamed", false, ReplacingCommit::Resumption::Why::FolderUnavailable},
        {"an empty mount point", true, ReplacingCommit::Resumption::Why::FilesMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out_);
        SetUp();
        const std::string mark = KilledAfterItsCommit(journal_, fixed, "new");
        fs::rename(out_, away);
        if (c.emptyInItsPlace) fs::create_directory(out_);
        const ReplacingCommit::Resumption resumed = ReplacingCommit::Resume(journal_, Records({}));
        EXPECT_EQ(resumed.Outcome, ReplacingCommit::Resumed::Undecided);
        EXPECT_EQ(resumed.Reason, c.why);
        EXPECT_EQ(resumed.Folder, out_);
        EXPECT_TRUE(fs::exists(journal_));
        if (c.emptyInItsPlace) {
            EXPECT_EQ(resumed.Target, fixed);
            fs::remove(out_);
        }
        fs::rename(away, out_);
        EXPECT_EQ(ReplacingCommit::Resume(journal_, Records({})).Outcome, ReplacingCommit::Resumed::RolledBack);
        EXPECT_EQ(FilesIn(out_), kBefore);
        EXPECT_FALSE(fs::exists(journal_));
    }
}

// A share mounted again may number its files anew (other device and inode numbers): the file
// the commit put at the name, with its size, time and bytes, is still told for its own, and the
// name gets its recorded file back.
TEST_F(Commit, AFileNumberedAnewIsStillTheOneTheCommitPutThere) {
    const fs::path fixed = out_ / "fixed.sql";
    KilledAfterItsCommit(journal_, fixed, "new");
    const fs::path away = temp_.path() / "away";
    fs::rename(out_, away);
    fs::create_directory(out_);
    for (const fs::directory_entry& entry : fs::directory_iterator(away)) {
        const fs::path copy = out_ / entry.path().filename();
        fs::copy_file(entry.path(), copy);
        fs::last_write_time(copy, fs::last_write_time(entry.path()));
    }
    EXPECT_EQ(ReplacingCommit::Resume(journal_, Records({})).Outcome, ReplacingCommit::Resumed::RolledBack);
    EXPECT_EQ(FilesIn(out_), kBefore);
}

}  // namespace
}  // namespace tw::test
