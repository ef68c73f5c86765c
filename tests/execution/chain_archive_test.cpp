// A chain kept in one archive (ZIP, ZIP with AES, tar.gz; a fixed name or new files) whose
// archive is damaged: the next run reads the archive before it adds to it, says what is wrong,
// and makes a full backup that begins a new chain, which restores exactly and grows by the run
// after it. A stop during that check cancels the run and leaves the chain as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/files/ReplacingCommit.h"
#include "engine/files/ReceiverHelpers.h"
#include "execution/RunnerTestSupport.h"
#include "execution/delivery/ArchiveDriver.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/BackupToFilesRun.h"
#include "execution/runners/ChainArchiveCheck.h"
#include "execution/runners/RestoreFromFilesRunner.h"
#include "stores/BackupHistory.h"

namespace tw::test::chain_archive {

namespace fs = std::filesystem;

constexpr wchar_t kPassword[] = L"geh eim!";

enum class Format { Zip, ZipAes, TarGz };
enum class Layout { FixedName, NewFiles };

TCompress CompressOf(Format format, const std::wstring& password = kPassword) {
    TCompress compress;
    compress.CompressFormat = format == Format::TarGz ? 1 : 0;
    compress.UseEncrypt = format == Format::ZipAes ? 1 : 0;
    compress.EncryptMethod = 4;
    compress.Strength = 256;
    compress.Password = password;
    return compress;
}

// The archive's files, unpacked with `from` into a folder that `alter` may change, and packed
// again with `to` at the same path.
void Repack(const fs::path& archive, const TCompress& from, const TCompress& to,
            const std::function<void(const fs::path& folder)>& alter) {
    TempDir work;
    const std::wstring base = PathToWide(work.path()) + L"/";
    {
        CArchiveBuilder reader(from, base, L"");
        ASSERT_GE(reader.Extract(PathToWide(archive), base + L"files"), 0) << WideToUtf8(reader.GetErrorText());
    }
    alter(work.path() / "files");
    fs::remove(archive);
    std::wstring stem = PathToWide(archive);
    stem.resize(stem.size() - (to.CompressFormat == 1 ? 7 : 4));  // ".tar.gz", ".zip"
    CArchiveBuilder writer(to, base, L"");
    std::wstring written;
    ASSERT_EQ(writer.Begin(stem), 0) << WideToUtf8(writer.GetErrorText());
    ASSERT_EQ(writer.AddFolder(base + L"files"), 0) << WideToUtf8(writer.GetErrorText());
    ASSERT_EQ(to.CompressFormat == 1 ? writer.WriteTarGz(written) : writer.WriteZip(written), 0)
        << WideToUtf8(writer.GetErrorText());
    ASSERT_EQ(written, PathToWide(archive));
}

struct Spoil {
    const char* name;
    Format format;
    Layout layout;
    std::function<void(const fs::path& archive, Format format)> apply;
    const wchar_t* reason;  // a part of the reason the line gives, when the program words it
};

void PrintTo(const Spoil& spoil, std::ostream* os) { *os << spoil.name; }

void CutInHalf(const fs::path& archive, Format) { fs::resize_file(archive, fs::file_size(archive) / 2); }

void RandomBytes(const fs::path& archive, Format) {
    std::mt19937 random(66);
    std::string bytes(fs::file_size(archive), '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    WriteFileBytes(archive, bytes);
}

void Emptied(const fs::path& archive, Format) { fs::resize_file(archive, 0); }

void NotAnArchive(const fs::path& archive, Format) { WriteFileBytes(archive, "-- a note, not an archive\n"); }

// A byte of the first entry's data (ZIP), or of the gzip stream's checksum (tar.gz), which the
// tar reader does not look at.
void ChecksumWrong(const fs::path& archive, Format format) {
    std::string bytes = ReadFileBytes(archive);
    bytes[format == Format::TarGz ? bytes.size() - 6 : bytes.size() / 3] ^= 0x5a;
    WriteFileBytes(archive, bytes);
}

void AnotherPassword(const fs::path& archive, Format format) {
    Repack(archive, CompressOf(format), CompressOf(format, L"another one"), [](const fs::path&) {});
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& file : fs::directory_iterator(folder)) files.push_back(file.path());
    return files;
}

void WithoutTheContinuedFile(const fs::path& archive, Format format) {
    Repack(archive, CompressOf(format), CompressOf(format), [](const fs::path& folder) {
        for (const fs::path& file : FilesIn(folder)) fs::rename(file, folder / ("renamed_" + file.filename().string()));
    });
}

// Whole archives of backup files cut short before they were packed.
void WithFilesCutShort(const fs::path& archive, Format format) {
    Repack(archive, CompressOf(format), CompressOf(format), [](const fs::path& folder) {
        for (const fs::path& file : FilesIn(folder)) fs::resize_file(file, fs::file_size(file) - 40);
    });
}

class ChainArchive : public TwoServerRunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        SetUpServers("tw_sca");
        out_ = temp_.path() / "out";
    }

    TTask ChainTask(Format format, Layout layout) const {
        TTask task = MakeTask(0, 61, PeerConnection(*peer_), {});
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(database_));
        task.BackupOptions.BackupNewDatabases = 0;
        task.BackupOptions.BackupType = 1;
        task.BackupOptions.OnlyFirstFullBackupByIncremental = 1;
        TBackupFilesOptions& files = task.BackupFilesOptions;
        files.UseCompress = 1;
        files.Compress = CompressOf(format);
        if (layout == Layout::FixedName) {
            files.DataToNew = 1;
            files.DataToSameFilePath = PathToWide(out_ / "fixed.sql");
        } else {
            files.DataToNewPath = PathToWide(out_);
            files.CreateNewFolderStoringFiles = 1;
        }
        return task;
    }

    // A run on the test's clock, after a change to the source that falls into a second of its own.
    int Run(CTaskListItem& item, int round) {
        if (round > 0) ChangeSampleDatabase(*peer_, database_, round);
        WaitForNextServerSecond(*peer_);
        clock_.Step();
        std::wstring errors;
        BackupToFilesRun run(errors, item, clock_.Source());
        const int result = run.Run();
        lines_ = Log();
        return result;
    }

    std::vector<TBackupHistoryEntry> History(const CTaskListItem& item) const {
        std::vector<TBackupHistoryEntry> entries;
        LoadHistoryEntries(HistoryPathOf(item.Task.HistoryFilePath), entries);
        return entries;
    }

    // The checksums of the database on the second server once the newest entry's archive is
    // restored there.
    std::map<std::string, std::string> RestoreNewest(const CTaskListItem& item, Format format) {
        const std::vector<TBackupHistoryEntry> entries = History(item);
        EXPECT_FALSE(entries.empty());
        if (entries.empty() || entries.back().FileList.size() != 1) return {};
        TTask task = RestoreTask(62, PeerConnection(*peer2_), entries.back().FileList);
        task.SoureBackupList.front().Type = format == Format::TarGz ? 3 : 1;
        task.SoureBackupList.front().Password = kPassword;
        CTaskListItem restore = MakeItem(task);
        Sql(*peer2_, "DROP DATABASE IF EXISTS " + Quoted(database_) + ";");
        std::wstring errors;
        EXPECT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, restore), 0) << WideToUtf8(errors) << Joined(Log());
        return TableChecksums(*peer2_, database_);
    }

    bool Said(const std::wstring& part) const { return Logged(lines_, part); }

    fs::path out_;
    SteppedClock clock_;
    std::vector<std::wstring> lines_;
};

class SpoiltChainArchive : public ChainArchive, public ::testing::WithParamInterface<Spoil> {};

// No file can be opened while it lives: the limit of open files is set to the descriptors open.
class FileLimit {
public:
    FileLimit() {
        ::getrlimit(RLIMIT_NOFILE, &old_);
        const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(probe);
        rlimit low = old_;
        low.rlim_cur = static_cast<rlim_t>(probe);
        ::setrlimit(RLIMIT_NOFILE, &low);
    }
    ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &old_); }
    FileLimit(const FileLimit&) = delete;
    FileLimit& operator=(const FileLimit&) = delete;

private:
    rlimit old_{};
};

#define REQUIRE_SERVERS() TW_REQUIRE_PEERS_FOUND(!PeersMissing(), "MARIADB or MARIADB2")

TEST_P(SpoiltChainArchive, BeginsANewChainThatRestoresAndGrows) {
    REQUIRE_SERVERS();
    const Spoil& spoil = GetParam();
    CTaskListItem item = MakeItem(ChainTask(spoil.format, spoil.layout));
    ASSERT_EQ(Run(item, 0), 0) << Joined(lines_);
    ASSERT_EQ(Run(item, 1), 0) << Joined(lines_);
    const std::vector<TBackupHistoryEntry> before = History(item);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(before[0].BackupTimes, 2);
    ASSERT_EQ(before[0].FileList.size(), 1u);
    const std::wstring archive = before[0].FileList[0];
    spoil.apply(WideToPath(archive), spoil.format);

    ASSERT_EQ(Run(item, 2), 0) << Joined(lines_);
    // An archive under another password is not called damaged: the password changed, not the file.
    const bool otherPassword = std::string(spoil.name) == "ZipAesUnderAnotherPassword";
    const std::wstring said = L"The backup chain cannot go on: its archive " + ShortenPathForLog(archive) +
                              (otherPassword ? L" was written under another password" : L" is damaged: ");
    EXPECT_TRUE(Said(said + (spoil.reason ? spoil.reason : L""))) << Joined(lines_);
    EXPECT_EQ(Said(L"is damaged"), !otherPassword) << Joined(lines_);
    EXPECT_TRUE(Said(L"This run makes a full backup that begins a new chain")) << Joined(lines_);
    std::vector<TBackupHistoryEntry> entries = History(item);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().BackupTimes, 1);
    if (spoil.layout == Layout::FixedName) {
        // The damaged archive was kept aside until the new one was recorded under its name.
        EXPECT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries.back().FileList, std::vector<std::wstring>{archive});
        for (const fs::directory_entry& file : fs::directory_iterator(out_))
            EXPECT_FALSE(ReplacingCommit::IsKeptName(file.path())) << file.path();
    } else {
        // It stays, in a closed chain, for the retention of the task to take.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].IsFinish, 1);
        EXPECT_TRUE(fs::exists(WideToPath(archive)));
        EXPECT_NE(entries[1].FileList, std::vector<std::wstring>{archive});
    }
    EXPECT_EQ(RestoreNewest(item, spoil.format), TableChecksums(*peer_, database_));

    ASSERT_EQ(Run(item, 3), 0) << Joined(lines_);
    EXPECT_FALSE(Said(L"cannot go on")) << Joined(lines_);
    const std::vector<TBackupHistoryEntry> grown = History(item);
    ASSERT_EQ(grown.size(), entries.size());
    EXPECT_EQ(grown.back().BackupTimes, 2);
    EXPECT_EQ(grown.back().FileList, entries.back().FileList);
    EXPECT_EQ(RestoreNewest(item, spoil.format), TableChecksums(*peer_, database_));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpoiltChainArchive,
    ::testing::Values(
        Spoil{"ZipCut", Format::Zip, Layout::NewFiles, CutInHalf, nullptr},
        Spoil{"ZipChecksumWrong", Format::Zip, Layout::FixedName, ChecksumWrong, nullptr},
        Spoil{"ZipAesCut", Format::ZipAes, Layout::FixedName, CutInHalf, nullptr},
        Spoil{"ZipAesRandomBytes", Format::ZipAes, Layout::NewFiles, RandomBytes, nullptr},
        Spoil{"ZipAesEmpty", Format::ZipAes, Layout::FixedName, Emptied, L"it is empty"},
        Spoil{"ZipAesNotAnArchive", Format::ZipAes, Layout::NewFiles, NotAnArchive, nullptr},
        Spoil{"ZipAesUnderAnotherPassword", Format::ZipAes, Layout::FixedName, AnotherPassword,
              L" than the task has now (the password was changed since)"},
        Spoil{"ZipAesChecksumWrong", Format::ZipAes, Layout::NewFiles, ChecksumWrong, nullptr},
        Spoil{"ZipAesWithoutTheContinuedFile", Format::ZipAes, Layout::FixedName, WithoutTheContinuedFile,
              L"it does not hold "},
        Spoil{"TarGzCut", Format::TarGz, Layout::NewFiles, CutInHalf, L"it is cut short or damaged"},
        Spoil{"TarGzRandomBytes", Format::TarGz, Layout::FixedName, RandomBytes, nullptr},
        Spoil{"TarGzEmpty", Format::TarGz, Layout::NewFiles, Emptied, L"it is empty"},
        Spoil{"TarGzNotAnArchive", Format::TarGz, Layout::FixedName, NotAnArchive, L"it is not a gzip file"},
        Spoil{"TarGzChecksumWrong", Format::TarGz, Layout::FixedName, ChecksumWrong, L"it is cut short or damaged"},
        Spoil{"ZipAesWithFilesCutShort", Format::ZipAes, Layout::NewFiles, WithFilesCutShort, L"its backup file "},
        Spoil{"TarGzWithFilesCutShort", Format::TarGz, Layout::FixedName, WithFilesCutShort, L"its backup file "},
        Spoil{"TarGzWithoutTheContinuedFile", Format::TarGz, Layout::NewFiles, WithoutTheContinuedFile,
              L"it does not hold "}),
    [](const auto& info) { return std::string(info.param.name); });

// A run that goes on after errors never takes the place of a fixed-name chain archive that the
// check found damaged (a damaged archive may still hold a whole backup, or be whole under the
// password the task had before): it says the archive is damaged and why, that this run had
// errors and was not kept in its place, and what makes a new chain. The archive and the history
// stay as they were, and the next run without errors begins a new chain that restores exactly.
TEST_F(ChainArchive, ARunWithErrorsLeavesADamagedFixedArchiveAndSaysWhatIsTrue) {
    REQUIRE_SERVERS();
    const struct {
        const char* name;
        Format format;
        std::function<void(const fs::path& archive, Format format)> apply;
    } cases[] = {
        {"ZipAesUnderAnotherPassword", Format::ZipAes, AnotherPassword},
        {"TarGzCut", Format::TarGz, CutInHalf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(out_);
        TTask task = ChainTask(c.format, Layout::FixedName);
        const int at = static_cast<int>(&c - cases);
        task.ID = 63 + at;
        CTaskListItem item = MakeItem(task);
        ASSERT_EQ(Run(item, 0), 0) << Joined(lines_);
        ASSERT_EQ(Run(item, 10 * at + 1), 0) << Joined(lines_);
        const std::vector<TBackupHistoryEntry> before = History(item);
        ASSERT_EQ(before.size(), 1u);
        const std::wstring archive = before[0].FileList.at(0);
        c.apply(WideToPath(archive), c.format);
        const std::string damaged = ReadFileBytes(WideToPath(archive));

        AskForAMissingTable(task);
        CTaskListItem lacking = MakeItem(task);
        EXPECT_EQ(Run(lacking, 10 * at + 2), -1) << Joined(lines_);
        EXPECT_TRUE(Said(L"The archive " + ShortenPathForLog(archive) + L" of the backup chain " +
                         (c.format == Format::ZipAes ? L"was written under another password" : L"is damaged: ")))
            << Joined(lines_);
        EXPECT_TRUE(
            Said(L"This run went on after errors, so its backup was not kept in the archive's place, and the "
                 L"archive is kept as it was. The next run without errors begins a new chain there, or Run "
                 L"Now once the errors are mended."))
            << Joined(lines_);
        EXPECT_FALSE(Said(L"complete backup")) << Joined(lines_);
        EXPECT_EQ(ReadFileBytes(WideToPath(archive)) == damaged, true);
        EXPECT_EQ(History(item), before);
        EXPECT_EQ(FilesIn(out_), std::vector<fs::path>{WideToPath(archive)});

        ASSERT_EQ(Run(item, 10 * at + 3), 0) << Joined(lines_);
        const std::vector<TBackupHistoryEntry> after = History(item);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].BackupTimes, 1);
        EXPECT_EQ(after[0].Incomplete, 0);
        EXPECT_EQ(RestoreNewest(item, c.format), TableChecksums(*peer_, database_));
    }
}

// A passing failure to read a whole chain archive (here: no descriptor left to open it with) is
// no damage: the check says the system's reason, and the run fails with it and the way out,
// changing nothing; the chain goes on once the archive reads again.
TEST_F(ChainArchive, AnArchiveThatCannotBeReadForAWhileIsNoDamage) {
    REQUIRE_SERVERS();
    for (const Format format : {Format::ZipAes, Format::TarGz}) {
        SCOPED_TRACE(format == Format::TarGz ? "tar.gz" : "ZIP with AES");
        fs::remove_all(out_);
        TTask task = ChainTask(format, Layout::FixedName);
        task.ID = 68 + static_cast<int>(format);
        CTaskListItem item = MakeItem(task);
        ASSERT_EQ(Run(item, 0), 0) << Joined(lines_);
        const std::wstring archive = History(item).at(0).FileList.at(0);
        const std::wstring continued = History(item).at(0).LastBackupName;

        ChainArchiveCheck check;
        {
            const FileLimit noMoreFiles;
            check = CheckChainArchive(archive, CompressOf(format), continued, {});
        }
        EXPECT_EQ(check.State, ChainArchiveState::Unreadable) << WideToUtf8(check.Reason);
        EXPECT_EQ(check.Reason, Utf8ToWide(std::generic_category().message(EMFILE)));
        EXPECT_EQ(CheckChainArchive(archive, CompressOf(format), continued, {}).State, ChainArchiveState::Whole);
    }
}

// A stop while the archive is read is no damage: the run is cancelled, says nothing of the
// archive, and the chain and its archive stay as they were.
TEST_F(ChainArchive, AStopDuringTheCheckOfItsArchiveCancelsTheRun) {
    REQUIRE_SERVERS();
    CTaskListItem item = MakeItem(ChainTask(Format::ZipAes, Layout::FixedName));
    ASSERT_EQ(Run(item, 0), 0) << Joined(lines_);
    const std::vector<TBackupHistoryEntry> before = History(item);
    ASSERT_EQ(before.size(), 1u);
    const fs::path archive = WideToPath(before[0].FileList.at(0));
    const std::string bytes = ReadFileBytes(archive);
    RequestStop();
    EXPECT_EQ(Run(item, 1), 2) << Joined(lines_);
    EXPECT_TRUE(Said(L"Checking the archive of the backup chain")) << Joined(lines_);
    EXPECT_FALSE(Said(L"cannot go on")) << Joined(lines_);
    EXPECT_TRUE(Said(L"Stopped by the user.")) << Joined(lines_);
    EXPECT_EQ(ReadFileBytes(archive) == bytes, true);
    const std::vector<TBackupHistoryEntry> after = History(item);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].BackupTimes, 1);
    while (TakeStopRequest()) {}
}

}  // namespace tw::test::chain_archive
