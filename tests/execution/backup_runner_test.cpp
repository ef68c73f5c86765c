#include "execution/runners/BackupToFilesRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

#include "core/files/AtomicFile.h"
#include "core/text/TextHelpers.h"
#include "engine/files/BackupChainReader.h"
#include "engine/files/ReceiverHelpers.h"
#include "execution/FailureMakers.h"
#include "execution/RunnerTestSupport.h"
#include "execution/delivery/ArchiveDriver.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/BackupToFilesRun.h"
#include "execution/runners/RestoreFromFilesRunner.h"
#include "execution/runners/RunnerSupport.h"
#include "execution/upload_test_peers.h"
#include "stores/BackupHistory.h"
#include "stores/ScratchFolder.h"
#include "stores/TaskOwner.h"

using namespace tw;
using namespace tw::test;
namespace fs = std::filesystem;

namespace {

// The umask most systems run with, for the test's length: modes meant to be private must not
// depend on a stricter one.
class UmaskOf022 {
public:
    UmaskOf022() : old_(::umask(022)) {}
    ~UmaskOf022() { ::umask(old_); }
    UmaskOf022(const UmaskOf022&) = delete;
    UmaskOf022& operator=(const UmaskOf022&) = delete;

private:
    mode_t old_;
};

}  // namespace

namespace {

bool IsProgram(const fs::path& file) {
    return ReadFileBytes(file).rfind(
               "\x7f"
               "ELF",
               0) == 0;
}

class BackupRunner : public TwoServerRunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        SetUpServers("tw_bk");
        out_ = temp_.path() / "out";
    }

    TTask BackupTask(int backupType) const {
        TTask task = MakeTask(0, 11, PeerConnection(*peer_), {});
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(database_));
        task.BackupOptions.BackupNewDatabases = 0;
        task.BackupOptions.BackupType = backupType;
        task.BackupFilesOptions.DataToNewPath = PathToWide(out_);
        return task;
    }

    // A run as the task manager starts it, on the test's clock.
    int Run(CTaskListItem& item, std::wstring& errors) {
        BackupToFilesRun run(errors, item, clock_.Source());
        return run.Run();
    }

    TBackupHistoryEntry Newest(const CTaskListItem& item) const {
        TBackupHistoryEntry entry;
        EXPECT_EQ(ReadLastHistoryEntry(HistoryPathOf(item.Task.HistoryFilePath), entry), 0);
        return entry;
    }
    std::vector<TBackupHistoryEntry> History(const CTaskListItem& item) const {
        std::vector<TBackupHistoryEntry> entries;
        LoadHistoryEntries(HistoryPathOf(item.Task.HistoryFilePath), entries);
        return entries;
    }

    // Restores the files into the second server with a type-3 run; 0 when it succeeded.
    int RestoreOnSecondServer(const std::vector<TBackupFileItem>& files) {
        TTask task = MakeTask(3, 12, {}, PeerConnection(*peer2_));
        task.SoureBackupList = files;
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        const int result = RunRestoreFromFilesTask(errors, g_TaskManager, item);
        EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
        return result;
    }

    static TBackupFileItem FileItem(const std::wstring& path, int type, const std::wstring& password = {}) {
        TBackupFileItem item;
        item.FullPath = path;
        item.FileName = LastPathPart(path);
        item.Type = type;
        item.Password = password;
        return item;
    }

    void Change(int round) {
        ChangeSampleDatabase(*peer_, database_, round);
        WaitForNextServerSecond(*peer_);
    }

    fs::path out_;
    SteppedClock clock_;
};

#define REQUIRE_SERVERS() TW_REQUIRE_PEERS_FOUND(!PeersMissing(), "MARIADB or MARIADB2")

// The mode bits of a file or folder, as `ls -l` shows them.
unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST_F(BackupRunner, AFullBackupRestoresToEqualTables) {
    REQUIRE_SERVERS();
    const UmaskOf022 umask;
    CTaskListItem item = MakeItem(BackupTask(0));
    std::wstring errors;
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
    EXPECT_TRUE(Logged(Log(), L"Creating file: "));

    const TBackupHistoryEntry entry = Newest(item);
    ASSERT_EQ(entry.FileList.size(), 1u);
    const fs::path file = WideToPath(entry.FileList[0]);
    EXPECT_TRUE(fs::is_regular_file(file));
    // The run's own subfolder, named after its start.
    EXPECT_EQ(file.parent_path().parent_path(), out_);
    EXPECT_EQ(entry.BackupPath, PathToWide(file.parent_path()) + L"/");
    EXPECT_EQ(entry.LastBackupName, PathToWide(file.filename()));
    EXPECT_EQ(entry.BackupTimes, 1);
    // A whole database: for this user only, and so is the folder made for it.
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
    EXPECT_EQ(ModeOf(out_), 0700u);

    ASSERT_EQ(RestoreOnSecondServer({FileItem(entry.FileList[0], 0)}), 0) << Joined(Log());
    EXPECT_EQ(TableChecksums(*peer2_, database_), TableChecksums(*peer_, database_));
    // The stock client reads the same file to the same tables.
    Sql(*peer2_, "DROP DATABASE " + Quoted(database_) + ";");
    Sql(*peer2_, ReadFileBytes(file));
    EXPECT_EQ(TableChecksums(*peer2_, database_), TableChecksums(*peer_, database_));
}

struct ChainCase {
    const char* name;
    int format;
    int method;  // 4 AES, else the classic ZIP password
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

std::string DebugArchive(const std::wstring& archive, int format) {
    TempDir into;
    TCompress compress;
    compress.CompressFormat = format;
    compress.UseEncrypt = format == 0 ? 1 : 0;
    compress.Password = L"geh eim!";
    CArchiveBuilder builder(compress, PathToWide(into.path()) + L"/", L"");
    builder.Extract(archive, PathToWide(into.path() / "x"));
    std::string text;
    for (const auto& entry : fs::directory_iterator(into.path() / "x"))
        text += "\n==== " + entry.path().filename().string() + "\n" + ReadFileBytes(entry.path());
    return text;
}

class BackupRunnerArchive : public BackupRunner, public ::testing::WithParamInterface<ChainCase> {};

// full, _inc001, _inc002 into one archive, then a new chain; the archive restores to the
// tables as they were at the last fragment.
TEST_P(BackupRunnerArchive, AnIncrementalChainGrowsOneArchiveAndRestores) {
    REQUIRE_SERVERS();
    const UmaskOf022 umask;
    const ChainCase& c = GetParam();
    TTask task = BackupTask(1);
    task.BackupOptions.OnlyFirstFullBackupByIncremental = 0;
    task.BackupOptions.FullBackupTimesByIncremental = 2;
    task.BackupFilesOptions.UseCompress = 1;
    task.BackupFilesOptions.Compress.CompressFormat = c.format;
    task.BackupFilesOptions.Compress.UseEncrypt = c.format == 0 ? 1 : 0;
    task.BackupFilesOptions.Compress.EncryptMethod = c.method;
    task.BackupFilesOptions.Compress.Strength = 128;
    task.BackupFilesOptions.Compress.Password = L"geh eim!";
    CTaskListItem item = MakeItem(task);
    WaitForNextServerSecond(*peer_);

    std::wstring errors;
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    const TBackupHistoryEntry first = Newest(item);
    ASSERT_EQ(first.FileList.size(), 1u);
    const std::wstring archive = first.FileList[0];
    EXPECT_TRUE(archive.ends_with(c.format == 0 ? L".sql.zip" : L".sql.tar.gz")) << WideToUtf8(archive);
    EXPECT_EQ(first.LastIsRealZip, 1);
    EXPECT_EQ(ModeOf(WideToPath(archive)), 0600u);

    for (int round = 1; round <= 2; ++round) {
        Change(round);
        ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
        EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
        const TBackupHistoryEntry entry = Newest(item);
        EXPECT_EQ(entry.FileList, first.FileList);
        EXPECT_EQ(entry.BackupTimes, round + 1);
        EXPECT_TRUE(entry.LastBackupName.find(round == 1 ? L"_inc001" : L"_inc002") != std::wstring::npos)
            << WideToUtf8(entry.LastBackupName);
        EXPECT_EQ(ModeOf(WideToPath(archive)), 0600u);  // the grown archive too
    }
    ASSERT_EQ(History(item).size(), 1u);
    if (c.format == 0) {
        CArchiveBuilder probe(task.BackupFilesOptions.Compress, PathToWide(temp_.path()) + L"/", L"");
        EXPECT_EQ(probe.VerifyPassword(archive, L"wrong"), 0);
    }
    const auto expected = TableChecksums(*peer_, database_);

    // The next run starts a new chain and closes this one.
    Change(3);
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    const auto entries = History(item);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].IsFinish, 1);
    EXPECT_EQ(entries[1].IsFinish, 0);
    EXPECT_EQ(entries[1].BackupTimes, 1);

    ASSERT_EQ(RestoreOnSecondServer({FileItem(archive, c.format == 0 ? 1 : 3, L"geh eim!")}), 0) << Joined(Log());
    EXPECT_EQ(TableChecksums(*peer2_, database_), expected)
        << Sql(*peer2_, "SELECT * FROM t1; SELECT * FROM t2;", database_) << "\nsource now:\n"
        << Sql(*peer_, "SELECT * FROM t1; SELECT * FROM t2;", database_) << DebugArchive(archive, c.format);
}

INSTANTIATE_TEST_SUITE_P(Forms, BackupRunnerArchive,
                         ::testing::Values(ChainCase{"ZipAes", 0, 4}, ChainCase{"ZipClassic", 0, 0},
                                           ChainCase{"TarGz", 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupRunner, DifferentialsKeepTheFullBackupAsParent) {
    REQUIRE_SERVERS();
    CTaskListItem item = MakeItem(BackupTask(2));
    WaitForNextServerSecond(*peer_);
    std::wstring errors;
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    const std::wstring full = Newest(item).LastBackupName;
    for (int round = 1; round <= 2; ++round) {
        Change(round);
        ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
        EXPECT_TRUE(errors.empty()) << WideToUtf8(errors);
        EXPECT_EQ(Newest(item).LastBackupName, full);
    }
    const TBackupHistoryEntry entry = Newest(item);
    ASSERT_EQ(entry.FileList.size(), 3u);
    EXPECT_NE(entry.FileList[2].find(L"_diff002"), std::wstring::npos);
    // Only the newest differential is chosen: the full backup is pulled in before it.
    ASSERT_EQ(RestoreOnSecondServer({FileItem(entry.FileList[2], 0)}), 0) << Joined(Log());
    EXPECT_EQ(TableChecksums(*peer2_, database_), TableChecksums(*peer_, database_));
}

// Runs in quick succession fall into one second; each file of the chain must still carry its
// own time code, or a restore replays an older differential beside the newest one.
TEST_F(BackupRunner, FragmentsOfOneSecondKeepTheirOwnTimeCodes) {
    REQUIRE_SERVERS();
    CTaskListItem item = MakeItem(BackupTask(2));
    std::wstring errors;
    for (int round = 0; round <= 2; ++round) {
        ChangeSampleDatabase(*peer_, database_, round + 1);
        ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    }
    const TBackupHistoryEntry entry = Newest(item);
    ASSERT_EQ(entry.FileList.size(), 3u);
    std::vector<std::string> codes;
    for (const std::wstring& file : entry.FileList) {
        const std::string head = ReadFileBytes(WideToPath(file)).substr(0, 700);
        const std::size_t at = head.find("-- Time Code: ");
        ASSERT_NE(at, std::string::npos) << WideToUtf8(file);
        codes.push_back(head.substr(at, head.find('\n', at) - at));
    }
    EXPECT_LT(codes[0], codes[1]);
    EXPECT_LT(codes[1], codes[2]);
    std::vector<TBackupFileItem> chosen;
    for (const std::wstring& file : entry.FileList) chosen.push_back(FileItem(file, 0));
    ASSERT_EQ(RestoreOnSecondServer(chosen), 0) << Joined(Log());
    EXPECT_EQ(TableChecksums(*peer2_, database_), TableChecksums(*peer_, database_));
}

TEST_F(BackupRunner, AFixedFileChainIsReplacedByTheNextFullBackup) {
    REQUIRE_SERVERS();
    TTask task = BackupTask(1);
    task.BackupOptions.OnlyFirstFullBackupByIncremental = 0;
    task.BackupOptions.FullBackupTimesByIncremental = 1;
    task.BackupFilesOptions.DataToNew = 1;
    const fs::path fixed = out_ / "fixed.sql";
    const fs::path fragment = out_ / "fixed_inc001.sql";
    task.BackupFilesOptions.DataToSameFilePath = PathToWide(fixed);
    CTaskListItem item = MakeItem(task);
    WaitForNextServerSecond(*peer_);
    std::wstring errors;
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    Change(1);
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    EXPECT_TRUE(fs::is_regular_file(fragment));
    EXPECT_EQ(Newest(item).FileList, (std::vector<std::wstring>{PathToWide(fixed), PathToWide(fragment)}));
    const auto expected = TableChecksums(*peer_, database_);
    ASSERT_EQ(RestoreOnSecondServer({FileItem(PathToWide(fragment), 0)}), 0) << Joined(Log());
    EXPECT_EQ(TableChecksums(*peer2_, database_), expected);

    // The third run starts a new chain in the same file: the old fragment goes, and so does the
    // old chain's entry, which would offer the new content as an older backup.
    Change(2);
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    EXPECT_TRUE(fs::is_regular_file(fixed));
    EXPECT_FALSE(fs::exists(fragment));
    const auto entries = History(item);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FileList, std::vector<std::wstring>{PathToWide(fixed)});
}

// Every run of a full backup into one fixed file replaces the one before: the history offers
// only the backup the file holds.
TEST_F(BackupRunner, AFixedFileIsNamedByTheEntryOfItsLastRunOnly) {
    REQUIRE_SERVERS();
    TTask task = BackupTask(0);
    task.BackupFilesOptions.DataToNew = 1;
    task.BackupFilesOptions.DataToSameFilePath = PathToWide(out_ / "fixed.sql");
    CTaskListItem item = MakeItem(task);
    std::wstring errors;
    for (int round = 1; round <= 3; ++round) {
        ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
        const auto entries = History(item);
        ASSERT_EQ(entries.size(), 1u) << round;
        EXPECT_EQ(entries[0].FileList, std::vector<std::wstring>{task.BackupFilesOptions.DataToSameFilePath});
    }
}

TEST_F(BackupRunner, OneFilePerDatabaseAllGoIntoTheHistory) {
    REQUIRE_SERVERS();
    const std::string second = drop_->Add(UniqueDatabaseName("tw_bk2"));
    drop2_->Add(second);
    MakeSampleDatabase(*peer_, second);
    TTask task = BackupTask(0);
    task.BackupOptions.arrDatabase.push_back(WholeDatabase(second));
    task.BackupFilesOptions.SplitFileWith = 1;
    task.BackupFilesOptions.SplitFileWithNoNameFormat = L"%DATABASE%_%DATE%";
    CTaskListItem item = MakeItem(task);
    std::wstring errors;
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    const TBackupHistoryEntry entry = Newest(item);
    ASSERT_EQ(entry.FileList.size(), 2u);
    std::vector<TBackupFileItem> files;
    for (const std::wstring& file : entry.FileList) {
        EXPECT_TRUE(fs::is_regular_file(WideToPath(file)));
        files.push_back(FileItem(file, 0));
        const std::string bytes = ReadFileBytes(WideToPath(file));
        const std::string version = "-- MySQL Server Version: ";
        const std::size_t at = bytes.find(version);
        ASSERT_NE(at, std::string::npos);
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(bytes[at + version.size()]))) << bytes.substr(0, 400);
    }
    EXPECT_EQ(LastPathPart(entry.FileList[1]), entry.LastBackupName);
    ASSERT_EQ(RestoreOnSecondServer(files), 0) << Joined(Log());
    EXPECT_EQ(TableChecksums(*peer2_, database_), TableChecksums(*peer_, database_));
    EXPECT_EQ(TableChecksums(*peer2_, second), TableChecksums(*peer_, second));
    // The files are numbered: without the last one the rest is refused.
    fs::remove(WideToPath(entry.FileList[1]));
    TTask restore = MakeTask(3, 12, {}, PeerConnection(*peer2_));
    restore.SoureBackupList = {files[0]};
    CTaskListItem restoring = MakeItem(restore);
    EXPECT_EQ(RunRestoreFromFilesTask(errors, g_TaskManager, restoring), -1) << Joined(Log());
    EXPECT_NE(errors.find(L"is one of the 2 files its backup wrote, one per database, and file 2 of them, the one "
                          L"written after " +
                          LastPathPart(entry.FileList[0])),
              std::wstring::npos)
        << WideToUtf8(errors);
}

TEST_F(BackupRunner, ItsFilesGoOutByFtpSftpAndMailAndAreThenDeleted) {
    REQUIRE_SERVERS();
    const auto ftp = FindTransferPeer("TW_FTP_PORT", "TW_FTP_USER", "TW_FTP_PASSWORD", "TW_FTP_ROOT");
    const auto sftp = FindTransferPeer("TW_SSH_PORT", "TW_SSH_USER", "TW_SSH_PASSWORD", "TW_SSH_HOME", "TW_SSH_HOST");
    const std::string maildir = PeerEnv("TW_SMTP_MAILDIR");
    TW_REQUIRE_PEERS_FOUND(ftp && sftp && !maildir.empty(), "FTP, SFTP or SMTP");
    for (const int ftpType : {0, 2}) {
        SCOPED_TRACE(ftpType);
        const TransferPeer& peer = ftpType == 0 ? *ftp : *sftp;
        const std::string remote = UniqueName("runner-up");
        TTask task = BackupTask(0);
        TBackupFilesOptions& files = task.BackupFilesOptions;
        files.UseUpload = 1;
        files.UseFTP = 1;
        files.DeleteFileAfterUploaded = 1;
        files.FtpConnect.FTPType = ftpType;
        files.FtpConnect.Host = Utf8ToWide(peer.host);
        files.FtpConnect.Port = peer.port;
        files.FtpConnect.Username = Utf8ToWide(peer.user);
        files.FtpConnect.Password = Utf8ToWide(peer.password);
        files.FtpConnect.RemoteFloder = Utf8ToWide(remote);
        files.UseSMTP = 1;
        files.SMTP.Host = Utf8ToWide(PeerEnv("TW_SMTP_HOST"));
        files.SMTP.Port = std::stoi(PeerEnv("TW_SMTP_NOAUTH_PORT"));
        files.Email.Subject = Utf8ToWide(remote);
        files.Email.FromAddress = L"backup@example.org";
        files.Email.ToList.push_back({L"Admin", L"admin@example.org"});
        // One file per database makes its files as the dump reaches each database.
        files.SplitFileWith = ftpType == 2 ? 1 : 0;
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
        const auto lines = Log();
        EXPECT_TRUE(errors.empty()) << WideToUtf8(errors) << Joined(lines);
        EXPECT_TRUE(Logged(lines, L"The file was uploaded.")) << Joined(lines);
        EXPECT_TRUE(Logged(lines, L"Successfully sent the email.")) << Joined(lines);
        EXPECT_TRUE(Logged(lines, L"Completed delete the backup files.")) << Joined(lines);

        // remote/<run subfolder>/<file>, and nothing left locally or in the history.
        const fs::path remoteRoot = fs::path(peer.root) / remote;
        std::size_t uploaded = 0;
        for (const auto& entry : fs::recursive_directory_iterator(remoteRoot))
            if (entry.is_regular_file() && entry.path().extension() == ".sql") ++uploaded;
        EXPECT_EQ(uploaded, 1u);
        EXPECT_TRUE(Newest(item).FileList.empty());
        std::size_t local = 0;
        for (const auto& entry : fs::recursive_directory_iterator(out_))
            if (entry.is_regular_file()) ++local;
        EXPECT_EQ(local, 0u);
        bool mailed = false;
        for (const auto& entry : fs::directory_iterator(maildir))
            if (entry.path().extension() == ".eml" && ReadFileBytes(entry.path()).find(remote) != std::string::npos)
                mailed = true;
        EXPECT_TRUE(mailed);
        // The files go as one zip named after the run's folder, with the ending that lets the
        // receiver open it.
        std::string described;
        RunCommand({"/usr/bin/python3", std::string(TW_SOURCE_DIR) + "/tests/servers/smtp_inspect.py", maildir, remote},
                   &described);
        const std::string folder = WideToUtf8(LastPathPart(Newest(item).BackupPath));
        ASSERT_FALSE(folder.empty());
        EXPECT_NE(described.find("\"filename\": \"" + folder + ".zip\""), std::string::npos) << described;
        EXPECT_NE(described.find(".sql\": "), std::string::npos) << described;
        // The body is the files' header, the server's version in it.
        const std::string version = "-- MySQL Server Version: ";
        const std::size_t at = described.find(version);
        ASSERT_NE(at, std::string::npos) << described;
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(described[at + version.size()]))) << described;
    }
}

// A refused upload names the peer's own reason: a certificate the program does not trust, a
// wrong login, a changed host key.
TEST_F(BackupRunner, ARefusedUploadNamesThePeersReason) {
    REQUIRE_SERVERS();
    const auto ftps = FindTransferPeer("TW_FTPS_EXPLICIT_PORT", "TW_FTP_USER", "TW_FTP_PASSWORD", "TW_FTP_ROOT");
    const auto ftp = FindTransferPeer("TW_FTP_PORT", "TW_FTP_USER", "TW_FTP_PASSWORD", "TW_FTP_ROOT");
    const auto sftp = FindTransferPeer("TW_SSH_PORT", "TW_SSH_USER", "TW_SSH_PASSWORD", "TW_SSH_HOME", "TW_SSH_HOST");
    TW_REQUIRE_PEERS_FOUND(ftps && ftp && sftp, "FTP, FTPS or SFTP");
    TempDir keys;
    ASSERT_EQ(RunCommand({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", (keys.path() / "other").string()}), 0);
    const std::string other = ReadFileBytes(keys.path() / "other.pub");
    const struct {
        const char* name;
        const TransferPeer& peer;
        int ftpType;
        int protocol;
        bool wrongPassword;
        bool changedHostKey;
    } cases[] = {
        {"untrusted certificate", *ftps, 0, 2, false, false},
        {"wrong FTP login", *ftp, 0, 0, true, false},
        {"wrong SFTP login", *sftp, 2, 0, true, false},
        {"changed host key", *sftp, 2, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Data("known_hosts"));
        if (c.changedHostKey)
            WriteFileBytes(Data("known_hosts"), "[127.0.0.1]:" + std::to_string(c.peer.port) + " " +
                                                    other.substr(0, other.rfind(' ')) + "\n");
        TTask task = BackupTask(0);
        TBackupFilesOptions& files = task.BackupFilesOptions;
        files.UseUpload = 1;
        files.UseFTP = 1;
        files.FtpConnect.FTPType = c.ftpType;
        files.FtpConnect.Protocol = c.protocol;
        files.FtpConnect.Host = L"127.0.0.1";
        files.FtpConnect.Port = c.peer.port;
        files.FtpConnect.Username = Utf8ToWide(c.peer.user);
        files.FtpConnect.Password = c.wrongPassword ? L"not-the-password" : Utf8ToWide(c.peer.password);
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        Run(item, errors);
        const std::wstring prefix = L"Failed to connect to the FTP server! Reason: ";
        const std::size_t at = errors.find(prefix);
        ASSERT_NE(at, std::wstring::npos) << WideToUtf8(errors);
        const std::wstring reason = errors.substr(at + prefix.size(), errors.find(L'\r', at) - at - prefix.size());
        EXPECT_GT(reason.size(), 8u) << WideToUtf8(reason);
        if (c.changedHostKey) {
            EXPECT_NE(reason.find(L"differs"), std::wstring::npos) << WideToUtf8(reason);
        }
    }
}

// The mail of a run that failed in a step before it says so where it is read first: its subject
// and its first line name the failure, the step and the reason; the mail of a good run does not.
TEST_F(BackupRunner, AMailAfterAFailedStepSaysSoInItsSubjectAndFirstLine) {
    REQUIRE_SERVERS();
    const std::string maildir = PeerEnv("TW_SMTP_MAILDIR");
    TW_REQUIRE_PEERS_FOUND(!maildir.empty(), "SMTP");
    const struct {
        const char* what;
        bool ftpDown;
        bool missingTable;
        const char* step;  // empty: the run did not fail
        const char* reason;
    } cases[] = {
        {"the FTP server is down", true, false, "the upload to the FTP server", "Failed to connect to the FTP server!"},
        {"the dump went on after errors", false, true, "the backup of the databases", "gone_table"},
        {"a good run", false, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock_.Step();  // a run folder and file of its own: the runs may begin in one second
        const std::string token = UniqueName("run-mail");
        TTask task = BackupTask(0);
        if (c.missingTable) AskForAMissingTable(task);
        TBackupFilesOptions& files = task.BackupFilesOptions;
        files.UseUpload = 1;
        files.UseFTP = c.ftpDown ? 1 : 0;
        files.FtpConnect.Host = L"127.0.0.1";
        files.FtpConnect.Port = 1;  // nothing listens there
        files.UseSMTP = 1;
        files.SMTP.Host = Utf8ToWide(PeerEnv("TW_SMTP_HOST"));
        files.SMTP.Port = std::stoi(PeerEnv("TW_SMTP_NOAUTH_PORT"));
        files.Email.Subject = L"Nightly " + Utf8ToWide(token);
        files.Email.FromAddress = L"backup@example.org";
        files.Email.ToList.push_back({L"Admin", L"admin@example.org"});
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        Run(item, errors);
        EXPECT_TRUE(Logged(Log(), L"Successfully sent the email.")) << WideToUtf8(errors);
        std::string described;
        RunCommand({"/usr/bin/python3", std::string(TW_SOURCE_DIR) + "/tests/servers/smtp_inspect.py", maildir, token},
                   &described);
        const bool failed = *c.step != 0;
        const std::string subject = failed ? "Backup failed: Nightly " + token : "Nightly " + token;
        EXPECT_NE(described.find("\"subject\": \"" + subject + "\""), std::string::npos) << described;
        const std::string first = "\"text\": \"This backup run failed in " + std::string(c.step) + ":\\r\\n";
        EXPECT_EQ(described.find(first) != std::string::npos, failed) << described;
        if (failed) {
            EXPECT_NE(described.find(c.reason, described.find(first)), std::string::npos) << described;
        } else {
            EXPECT_EQ(described.find("Backup failed"), std::string::npos) << described;
        }
        // The files' header follows, as in the mail of a good run.
        EXPECT_NE(described.find("-- MySQL Server Version: "), std::string::npos) << described;
    }
}

TEST_F(BackupRunner, FilesNotDeliveredAnywhereAreKept) {
    REQUIRE_SERVERS();
    TTask task = BackupTask(0);
    TBackupFilesOptions& files = task.BackupFilesOptions;
    files.UseUpload = 1;
    files.UseFTP = 0;
    files.DeleteFileAfterUploaded = 1;
    files.UseSMTP = 1;
    files.SMTP.Host = L"127.0.0.1";
    files.SMTP.Port = 1;  // nothing listens there
    files.Email.FromAddress = L"backup@example.org";
    files.Email.ToList.push_back({L"", L"admin@example.org"});
    CTaskListItem item = MakeItem(task);
    std::wstring errors;
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    const auto lines = Log();
    EXPECT_NE(errors.find(L"Failed to send the email with the backup files!"), std::wstring::npos);
    EXPECT_TRUE(Logged(lines, L"the local files are kept")) << Joined(lines);
    const TBackupHistoryEntry entry = Newest(item);
    ASSERT_EQ(entry.FileList.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(WideToPath(entry.FileList[0])));
}

TEST_F(BackupRunner, KeepsTheNewestChainsButNoUnfinishedOne) {
    REQUIRE_SERVERS();
    TTask task = BackupTask(0);
    task.BackupFilesOptions.DeleteBackupFileByTimes = 1;
    task.BackupFilesOptions.DeleteBuckupFileNumberByTimes = 3;
    CTaskListItem item = MakeItem(task);
    std::wstring relative;
    ASSERT_EQ(MakeHistoryIndexPath(item.Task.ID, relative), 0);
    item.Task.HistoryFilePath = relative;
    const std::wstring index = HistoryPathOf(relative);
    const std::wstring folder = DropSuffix(index, kHistoryFileName);
    // Four older chains, the oldest still open; each with a file of its own in a run folder of
    // the backup folder, named as the task names its files.
    std::vector<fs::path> old;
    for (int i = 0; i < 4; ++i) {
        const std::string time = "2020-01-0" + std::to_string(i + 1) + "_00-00-00";
        std::wstring name = task.Name + L"_" + task.SourceServer.Host + L"_" + Utf8ToWide(time) + L".sql";
        SanitizeFileName(name);
        fs::create_directories(out_ / time);
        old.push_back(out_ / time / WideToPath(name));
        WriteFileBytes(old.back(), "-- old\n");
    }
    // The history can name any file: one outside the backup folder, a link in it to such a
    // file, and a folder are never deleted.
    const fs::path outside = temp_.path() / "mine.txt";
    WriteFileBytes(outside, "not a backup\n");
    fs::create_symlink(outside, out_ / "link.sql");
    fs::create_directories(out_ / "folder.sql");
    const std::vector<std::vector<fs::path>> lists = {
        {old[0]},
        {old[1], outside, out_ / "link.sql", old[1].parent_path() / ".." / ".." / "mine.txt", out_ / "folder.sql"},
        {old[2]},
        {old[3]}};
    for (int i = 0; i < 4; ++i) {
        TBackupHistoryEntry entry;
        entry.Date = entry.LastDate = 1000 + i;
        entry.IsFinish = i == 0 ? 0 : 1;
        for (const fs::path& file : lists[static_cast<std::size_t>(i)]) entry.FileList.push_back(PathToWide(file));
        ASSERT_EQ(AppendHistoryEntry(entry, folder, index), 0);
    }
    std::wstring errors;
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    const auto entries = History(item);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].Date, 1000);
    EXPECT_EQ(entries[1].Date, 1002);
    EXPECT_EQ(entries[2].Date, 1003);
    EXPECT_TRUE(fs::exists(old[0]));
    EXPECT_FALSE(fs::exists(old[1]));
    EXPECT_TRUE(fs::exists(old[2]));
    EXPECT_EQ(ReadFileBytes(outside), "not a backup\n");
    EXPECT_TRUE(fs::is_symlink(out_ / "link.sql"));
    EXPECT_TRUE(fs::is_directory(out_ / "folder.sql"));
    EXPECT_TRUE(Logged(Log(), L"Refused to delete ")) << Joined(Log());
}

TEST_F(BackupRunner, ObjectsThatFailedAreNamedAndTheRunSaysSo) {
    REQUIRE_SERVERS();
    TTask task = BackupTask(0);
    TDatabaseItem& database = task.BackupOptions.arrDatabase[0];
    database.BackupNewContents = 0;
    for (const wchar_t* name : {L"t1", L"gone_table"}) {
        database.arrTableList.push_back(TDatabaseObjectItem{});
        database.arrTableList.back().Name = name;
    }
    task.BackupOptions.AdvancedSettings.ContinueEvenIfError = 1;
    CTaskListItem item = MakeItem(task);
    std::wstring errors;
    // The output is kept and recorded, and the run still counts as failed.
    ASSERT_EQ(Run(item, errors), -1) << Joined(Log());
    EXPECT_NE(errors.find(L"gone_table"), std::wstring::npos) << WideToUtf8(errors);
    EXPECT_NE(errors.find(L"The run went on after errors"), std::wstring::npos) << WideToUtf8(errors);
    EXPECT_EQ(History(item).size(), 1u);
}

TEST_F(BackupRunner, AStopBeforeConnectingLeavesNothing) {
    REQUIRE_SERVERS();
    CTaskListItem item = MakeItem(BackupTask(0));
    std::wstring errors;
    RequestStop();
    EXPECT_EQ(Run(item, errors), 2);
    EXPECT_TRUE(Logged(Log(), L"Stopped by the user."));
    EXPECT_FALSE(fs::exists(out_));
    EXPECT_TRUE(History(item).empty());
}

// A new task's backup turns autocommit off around each table's rows: whoever loads it, our
// restore or the stock client, every row, sequence value and object must be committed by the
// end, also those written after the last table's COMMIT.
TEST_F(BackupRunner, ANewTasksBackupLeavesNothingUncommittedForEitherClient) {
    REQUIRE_SERVERS();
    Sql(*peer_,
        "CREATE TABLE a_aria (k INT PRIMARY KEY) ENGINE=Aria; INSERT INTO a_aria VALUES (1), (2);"
        "CREATE TABLE b_empty (k INT) ENGINE=InnoDB;"
        "CREATE SEQUENCE s_seq START WITH 5 NOCACHE; SELECT NEXTVAL(s_seq); SELECT NEXTVAL(s_seq);"
        "CREATE TABLE z_last (k INT PRIMARY KEY, v TEXT) ENGINE=InnoDB;"
        "INSERT INTO z_last SELECT seq, REPEAT('v', seq) FROM seq_1_to_500;"
        "CREATE PROCEDURE add_row() INSERT INTO b_empty VALUES (1);"
        "CREATE TRIGGER z_last_ins AFTER INSERT ON z_last FOR EACH ROW INSERT INTO b_empty VALUES (NEW.k);",
        database_);
    const TTask task = BackupTask(0);
    ASSERT_EQ(task.BackupOptions.AdvancedSettings.AddSetAutoCommit, 1);
    CTaskListItem item = MakeItem(task);
    std::wstring errors;
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    const TBackupHistoryEntry entry = Newest(item);
    ASSERT_EQ(entry.FileList.size(), 1u);
    const std::string script = ReadFileBytes(WideToPath(entry.FileList[0]));
    ASSERT_NE(script.find("SET AUTOCOMMIT=0;"), std::string::npos);

    const std::string objects =
        "SELECT NEXTVAL(s_seq); SELECT ROUTINE_NAME FROM information_schema.ROUTINES"
        " WHERE ROUTINE_SCHEMA = DATABASE(); SELECT TRIGGER_NAME, ACTION_STATEMENT"
        " FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE();"
        " SELECT COUNT(*) FROM v1;";
    const std::string expected = Sql(*peer_, objects, database_);
    const auto sums = TableChecksums(*peer_, database_);
    for (const bool stock : {false, true}) {
        SCOPED_TRACE(stock ? "stock client" : "our restore");
        Sql(*peer2_, "DROP DATABASE IF EXISTS " + Quoted(database_) + ";");
        if (stock)
            Sql(*peer2_, script);
        else
            ASSERT_EQ(RestoreOnSecondServer({FileItem(entry.FileList[0], 0)}), 0) << Joined(Log());
        // Read from another connection: only what was committed shows.
        EXPECT_EQ(TableChecksums(*peer2_, database_), sums);
        EXPECT_EQ(Sql(*peer2_, objects, database_), expected);
    }
}

// The regular files below a folder, links and folders left out.
std::vector<fs::path> FilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && !it->is_symlink()) files.push_back(it->path());
    return files;
}

// Does `act` once a file being written below the folder (a ".part" file) holds more than
// `bytes`, from a thread of its own, while the run goes on in the test's thread.
class WhenWriting {
public:
    WhenWriting(fs::path folder, std::uintmax_t bytes, std::function<void()> act)
        : thread_([this, folder = std::move(folder), bytes, act = std::move(act)] {
              while (!done_) {
                  for (const fs::path& file : FilesBelow(folder)) {
                      std::error_code ec;
                      if (file.extension() == ".part" && fs::file_size(file, ec) > bytes && !ec) {
                          act();
                          acted_ = true;
                          return;
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          }) {}
    ~WhenWriting() { Finish(); }
    WhenWriting(const WhenWriting&) = delete;
    WhenWriting& operator=(const WhenWriting&) = delete;
    // Whether it acted. An action under way is waited for: the run it cut short may end before
    // the action returns (a killed server is reaped after the client saw it go).
    bool Acted() {
        Finish();
        return acted_;
    }

private:
    void Finish() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }

    std::atomic<bool> done_{false};
    std::atomic<bool> acted_{false};
    std::thread thread_;
};

// Rows enough that a dump of them takes a while and needs room on the disk.
void AddManyRows(const MariaDbPeer& peer, const std::string& database, int rows) {
    Sql(peer,
        "CREATE TABLE big (id INT PRIMARY KEY, pad VARCHAR(100)) ENGINE=InnoDB;"
        "INSERT INTO big SELECT seq, REPEAT('x', 100) FROM seq_1_to_" +
            std::to_string(rows) + ";",
        database);
}

// A backup in one file per database, archived under a name made of "%DATABASE%", is named after
// the first database it holds (not ".zip", a hidden name that every such task in the folder
// would share), and restores every database.
TEST_F(BackupRunner, AnArchivedSetOfDatabaseFilesIsNamedAfterItsFirstDatabase) {
    REQUIRE_SERVERS();
    const std::string second = drop_->Add(UniqueDatabaseName("tw_bk2"));
    drop2_->Add(second);
    MakeSampleDatabase(*peer_, second);
    for (const int format : {0, 1}) {
        SCOPED_TRACE(format);
        fs::remove_all(out_);
        TTask task = BackupTask(0);
        task.ID = 30 + format;
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(second));
        task.BackupFilesOptions.SplitFileWith = 1;
        task.BackupFilesOptions.SplitFileWithNoNameFormat = L"%DATABASE%";
        task.BackupFilesOptions.CreateNewFolderStoringFiles = 0;
        task.BackupFilesOptions.UseCompress = 1;
        task.BackupFilesOptions.Compress.CompressFormat = format;
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
        const TBackupHistoryEntry entry = Newest(item);
        ASSERT_EQ(entry.FileList.size(), 1u);
        const fs::path archive = out_ / (database_ + (format == 0 ? ".zip" : ".tar.gz"));
        EXPECT_EQ(entry.FileList[0], PathToWide(archive));
        EXPECT_EQ(FilesBelow(out_), std::vector<fs::path>{archive});
        for (const std::string& name : {database_, second})
            Sql(*peer2_, "DROP DATABASE IF EXISTS " + Quoted(name) + ";");
        ASSERT_EQ(RestoreOnSecondServer({FileItem(entry.FileList[0], format == 0 ? 1 : 3)}), 0) << Joined(Log());
        EXPECT_EQ(TableChecksums(*peer2_, database_), TableChecksums(*peer_, database_));
        EXPECT_EQ(TableChecksums(*peer2_, second), TableChecksums(*peer_, second));
    }
}

// A fragment of a set of one file per database whose name pattern is "%DATABASE%" alone is named
// after the set's first database, as the set's files and archive are. Two such tasks in one
// folder named their fragments "_inc001.sql" alike: the later task's took the place of the
// earlier's, whose history then named the other task's data and restored it as success. The
// newest entry of each restores its own databases exactly, by our restore and by the stock client.
TEST_F(BackupRunner, AFragmentOfASetOfDatabaseFilesIsNamedAfterItsFirstDatabase) {
    REQUIRE_SERVERS();
    std::vector<std::string> databases = {database_};
    for (const char* prefix : {"tw_bk2", "tw_bk3"}) {
        databases.push_back(drop_->Add(UniqueDatabaseName(prefix)));
        drop2_->Add(databases.back());
        MakeSampleDatabase(*peer_, databases.back());
    }
    const struct {
        int id;
        std::vector<std::string> databases;
    } sets[] = {{40, {databases[0], databases[1]}}, {41, {databases[2]}}};
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type);
        fs::remove_all(out_);
        std::vector<CTaskListItem> items;
        for (const auto& set : sets) {
            TTask task = BackupTask(type);
            task.ID = set.id + 10 * type;
            task.BackupOptions.arrDatabase.clear();
            for (const std::string& name : set.databases) task.BackupOptions.arrDatabase.push_back(WholeDatabase(name));
            task.BackupFilesOptions.SplitFileWith = 1;
            task.BackupFilesOptions.SplitFileWithNoNameFormat = L"%DATABASE%";
            task.BackupFilesOptions.CreateNewFolderStoringFiles = 0;
            items.push_back(MakeItem(task));
        }
        // A full backup and two fragments of each task, the tasks' runs taking turns.
        for (int round = 0; round <= 2; ++round) {
            if (round > 0) {
                for (const std::string& name : databases) ChangeSampleDatabase(*peer_, name, 10 * type + round);
                WaitForNextServerSecond(*peer_);
            }
            for (CTaskListItem& item : items) {
                std::wstring errors;
                ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
                clock_.Step();
            }
        }

        for (std::size_t at = 0; at < items.size(); ++at) {
            const std::vector<std::string>& own = sets[at].databases;
            const TBackupHistoryEntry entry = Newest(items[at]);
            std::vector<std::wstring> expected;
            for (const std::string& name : own) expected.push_back(PathToWide(out_ / (name + ".sql")));
            for (const char* number : {"001", "002"})
                expected.push_back(PathToWide(out_ / (own[0] + (type == 1 ? "_inc" : "_diff") + number + ".sql")));
            ASSERT_EQ(entry.FileList, expected);

            // Ours from the newest fragment, which brings in the files before it.
            for (const std::string& name : databases) Sql(*peer2_, "DROP DATABASE IF EXISTS " + Quoted(name) + ";");
            ASSERT_EQ(RestoreOnSecondServer({FileItem(entry.FileList.back(), 0)}), 0) << Joined(Log());
            using Sums = std::map<std::string, std::string>;
            for (const std::string& name : databases) {
                const bool owned = std::find(own.begin(), own.end(), name) != own.end();
                EXPECT_EQ(TableChecksums(*peer2_, name), owned ? TableChecksums(*peer_, name) : Sums()) << name;
            }
            // The stock client, file by file: the full backup, then every incremental or the
            // newest differential.
            for (const std::string& name : own) Sql(*peer2_, "DROP DATABASE IF EXISTS " + Quoted(name) + ";");
            for (std::size_t file = 0; file < entry.FileList.size(); ++file) {
                if (type == 2 && file == own.size()) continue;  // the older differential
                Sql(*peer2_, ReadFileBytes(WideToPath(entry.FileList[file])));
            }
            for (const std::string& name : own) EXPECT_EQ(TableChecksums(*peer2_, name), TableChecksums(*peer_, name));
        }
    }
}

TEST_F(BackupRunner, ADiskFullRunLeavesNothingAndRecordsNothing) {
    REQUIRE_SERVERS();
    AddManyRows(*peer_, database_, 5000);
    const SmallDisk disk(out_, "256k");
    TW_REQUIRE_DONE_AS_ROOT(disk.Mounted(), "mount a small disk");
    for (const int split : {0, 1}) {
        TTask task = BackupTask(0);
        task.BackupFilesOptions.SplitFileWith = split;
        if (split) task.BackupFilesOptions.SplitFileWithNoNameFormat = L"%DATABASE%";
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        EXPECT_EQ(Run(item, errors), -1) << Joined(Log());
        // The line names the system's reason, and the run wrote nothing that stays.
        EXPECT_NE(errors.find(L"No space left on device"), std::wstring::npos) << WideToUtf8(errors);
        EXPECT_EQ(errors.find(L"The run went on after errors"), std::wstring::npos) << WideToUtf8(errors);
        // The server is up all along: no line may blame it.
        EXPECT_EQ(errors.find(L"gone away"), std::wstring::npos) << WideToUtf8(errors);
        EXPECT_EQ(errors.find(L"Lost connection"), std::wstring::npos) << WideToUtf8(errors);
        EXPECT_TRUE(FilesBelow(out_).empty()) << FilesBelow(out_).front();
        EXPECT_TRUE(History(item).empty());
    }
}

// A disk that fills up under a dump names the file that could not be written, its folder (the
// scratch folder, where files are put together before they are archived), the system's reason
// and the way out; never a statement in the file's place.
TEST_F(BackupRunner, AFullDiskNamesTheFileItsFolderAndTheWayOut) {
    REQUIRE_SERVERS();
    AddManyRows(*peer_, database_, 5000);
    const struct {
        const char* what;
        int split;
        bool compress;  // the dump goes to the scratch folder, which is the full one
    } cases[] = {
        {"one file", 0, false},
        {"a file per database", 1, false},
        {"an archive's files in a full scratch folder", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path full = c.compress ? Data("Temp") : out_;
        const SmallDisk disk(full, "256k");
        TW_REQUIRE_DONE_AS_ROOT(disk.Mounted(), "mount a small disk");
        TTask task = BackupTask(0);
        task.BackupFilesOptions.SplitFileWith = c.split;
        task.BackupFilesOptions.UseCompress = c.compress ? 1 : 0;
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        EXPECT_EQ(Run(item, errors), -1) << Joined(Log());
        const std::wstring folder =
            c.compress ? ShortenPathForLog(ScratchFolder()) : ShortenPathForLog(PathToWide(out_));
        EXPECT_NE(errors.find(L"Failed to back up! Reason: Cannot write "), std::wstring::npos) << WideToUtf8(errors);
        EXPECT_NE(errors.find(L" in the " + std::wstring(c.compress ? L"scratch folder " : L"folder ") + folder),
                  std::wstring::npos)
            << WideToUtf8(errors);
        EXPECT_NE(errors.find(L"No space left on device"), std::wstring::npos) << WideToUtf8(errors);
        EXPECT_NE(errors.find(L"Free space on that disk"), std::wstring::npos) << WideToUtf8(errors);
        EXPECT_EQ(errors.find(L"INSERT INTO"), std::wstring::npos) << WideToUtf8(errors);
        // The sink's own line, where there is one, names a file too.
        const std::wstring sinkLine = L"Failed to write file: \"";
        if (const std::size_t at = errors.find(sinkLine); at != std::wstring::npos) {
            EXPECT_EQ(errors.substr(at + sinkLine.size(), 1), L"/") << WideToUtf8(errors);
        }
        EXPECT_TRUE(History(item).empty());
    }
}

// A server that goes away half way through a backup of several databases ends the run at once:
// one line says that the connection was lost, with the client's reason, that no file was kept
// and what makes one; no database is tried again, and nothing is kept or recorded.
TEST_F(BackupRunner, AServerKilledMidDumpEndsTheRunSaysSoOnceAndKeepsNothing) {
    REQUIRE_SERVERS();
    PrivateMariaDb server;
    ASSERT_EQ(server.Start(temp_.path() / "server"), "");
    const MariaDbPeer own = server.Peer();
    TTask task = BackupTask(0);
    task.SourceServer = PeerConnection(own);
    task.BackupOptions.arrDatabase.clear();
    task.BackupOptions.AdvancedSettings.ContinueEvenIfError = 1;  // the default: going on cannot help here
    // Each large enough to be the one the loss cuts, whichever comes first.
    for (const char* suffix : {"a", "b", "c", "d"}) {
        const std::string name = database_ + "_" + std::string(suffix);
        Sql(own, "CREATE DATABASE " + Quoted(name) + "; CREATE VIEW " + Quoted(name) + ".v AS SELECT 1 AS n;");
        AddManyRows(own, name, 100000);
        task.BackupOptions.arrDatabase.push_back(WholeDatabase(name));
    }
    CTaskListItem item = MakeItem(task);
    std::wstring errors;
    int result = 0;
    {
        WhenWriting kill(out_, 1 << 20, [&server] { server.Kill(); });
        result = Run(item, errors);
        ASSERT_TRUE(kill.Acted()) << "the dump ended before the server could be killed";
    }
    EXPECT_EQ(result, -1) << Joined(Log());
    const std::string text = WideToUtf8(errors);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), L'\n'), 1) << text;
    EXPECT_NE(text.find("Failed to back up: the connection to the MySQL server was lost. Error NO. 20"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("No backup file of this run was kept: the next run makes one, or Run Now once the server is "
                        "back."),
              std::string::npos)
        << text;
    EXPECT_FALSE(Logged(Log(), L"Failed to use database")) << Joined(Log());
    EXPECT_TRUE(FilesBelow(out_).empty());
    EXPECT_TRUE(History(item).empty());
}

TEST_F(BackupRunner, AFixedFileKeepsItsLastGoodBackupWhenTheNextRunFails) {
    REQUIRE_SERVERS();
    const fs::path fixed = out_ / "fixed.sql";
    const SmallDisk disk(out_, "512k");
    TW_REQUIRE_DONE_AS_ROOT(disk.Mounted(), "mount a small disk");
    TTask task = BackupTask(0);
    task.BackupFilesOptions.DataToNew = 1;
    task.BackupFilesOptions.DataToSameFilePath = PathToWide(fixed);
    CTaskListItem first = MakeItem(task);
    std::wstring errors;
    ASSERT_EQ(Run(first, errors), 0) << Joined(Log());
    const std::string good = ReadFileBytes(fixed);
    const auto goodSums = TableChecksums(*peer_, database_);
    // Twice the disk's size: no second file fits beside the first.
    AddManyRows(*peer_, database_, 10000);

    enum class Failure { ServerGone, DiskFull, Stop };
    for (const Failure failure : {Failure::ServerGone, Failure::DiskFull, Failure::Stop}) {
        SCOPED_TRACE(static_cast<int>(failure));
        TTask next = task;
        if (failure == Failure::ServerGone) next.SourceServer.Port = 1;
        CTaskListItem item = MakeItem(next);
        if (failure == Failure::Stop) {
            // Small writes with a pause between statements: the stop comes amid the dump.
            TOptions options;
            options.UseBufferMode = 1;
            options.HowmanyRecordsInBuffer = 5;
            options.Delay = 2;
            ReplaceOptions(options);
        }
        CurrentThreadQueue();
        const auto runner = CurrentThreadId();
        int result = 0;
        {
            const WhenWriting stop(out_, failure == Failure::Stop ? 4096 : UINTMAX_MAX,
                                   [runner] { PostThreadMessage(runner, WM_STOP_THREAD); });
            result = Run(item, errors);
        }
        ReplaceOptions(TOptions{});
        EXPECT_EQ(result, failure == Failure::Stop ? 2 : -1) << Joined(Log());
        if (failure == Failure::DiskFull) {
            // The server is up all along: no line may blame it.
            EXPECT_EQ(errors.find(L"gone away"), std::wstring::npos) << WideToUtf8(errors);
            EXPECT_EQ(errors.find(L"Lost connection"), std::wstring::npos) << WideToUtf8(errors);
        }
        EXPECT_EQ(ReadFileBytes(fixed), good);
        EXPECT_EQ(FilesBelow(out_), std::vector<fs::path>{fixed});
        ASSERT_FALSE(History(item).empty());
        EXPECT_EQ(History(item).back().FileList, std::vector<std::wstring>{PathToWide(fixed)});
        while (TakeStopRequest()) {}
        if (failure == Failure::DiskFull) {
            ASSERT_EQ(RestoreOnSecondServer({FileItem(PathToWide(fixed), 0)}), 0) << Joined(Log());
            EXPECT_EQ(TableChecksums(*peer2_, database_), goodSums);
        }
    }
}

// Fills the file system of `file` up to its last byte, then gives `room` bytes back.
void FillDisk(const fs::path& file, std::uintmax_t room) {
    {
        const UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        ASSERT_TRUE(fd);
        for (const std::size_t size : {std::size_t{1} << 16, std::size_t{1}}) {
            const std::string block(size, 'x');
            while (::write(fd.get(), block.data(), block.size()) > 0) {}
        }
    }
    fs::resize_file(file, fs::file_size(file) - room);
}

// A write that fails names the file it was writing (an archive by its own name, never by the
// temporary one it was written under; the commit journal by its path), the system's reason, and
// what the user can do; the recorded backup stays as it was.
TEST_F(BackupRunner, AWriteThatFailsNamesItsFileItsCauseAndTheWayOut) {
    REQUIRE_SERVERS();
    enum class Cause { FullDisk, ReadOnlyBackupFolder, ReadOnlyHistoryFolder };
    const struct {
        const char* what;
        int compress;  // 0 none, 1 ZIP, 2 tar.gz
        int backupType;
        Cause cause;
        bool halfRoom;      // room for half of the recorded archive: a copy of it stops half way
        const char* named;  // the file the line names, in the backup folder or (the journal) the history's
        const wchar_t* reason;
        const wchar_t* advice;
    } cases[] = {
        {"a chain's ZIP extended on a full disk", 1, 1, Cause::FullDisk, false, "fixed.sql.zip",
         L"No space left on device", L"Free space on that disk"},
        {"a chain's ZIP extended on a disk that fills half way", 1, 1, Cause::FullDisk, true, "fixed.sql.zip",
         L"No space left on device", L"Free space on that disk"},
        {"a new ZIP on a full disk", 1, 0, Cause::FullDisk, false, "fixed.sql.zip", L"No space left on device",
         L"Free space on that disk"},
        {"a chain's tar.gz extended on a full disk", 2, 1, Cause::FullDisk, false, "fixed.sql.tar.gz",
         L"No space left on device", L"Free space on that disk"},
        {"a ZIP in a read-only folder", 1, 0, Cause::ReadOnlyBackupFolder, false, "fixed.sql.zip",
         L"Read-only file system", L"mount it writable"},
        {"a tar.gz in a read-only folder", 2, 1, Cause::ReadOnlyBackupFolder, false, "fixed.sql.tar.gz",
         L"Read-only file system", L"mount it writable"},
        {"the journal in a read-only history folder", 0, 0, Cause::ReadOnlyHistoryFolder, false, "commit.journal",
         L"Read-only file system", L"mount it writable"},
    };
    // Rows that no compression makes small: an archive of many pages.
    Sql(*peer_, "CREATE TABLE pad (id INT PRIMARY KEY, v CHAR(32)) SELECT seq AS id, MD5(seq) AS v FROM seq_1_to_3000;",
        database_);
    int id = 50;
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SmallDisk disk(out_, "800k");
        TW_REQUIRE_DONE_AS_ROOT(disk.Mounted(), "mount a small disk");
        TTask task = BackupTask(c.backupType);
        task.ID = ++id;
        task.BackupFilesOptions.DataToNew = 1;
        task.BackupFilesOptions.DataToSameFilePath = PathToWide(out_ / "fixed.sql");
        task.BackupFilesOptions.UseCompress = c.compress != 0 ? 1 : 0;
        task.BackupFilesOptions.Compress.CompressFormat = c.compress == 2 ? 1 : 0;
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        WaitForNextServerSecond(*peer_);
        ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
        const std::vector<fs::path> files = FilesBelow(out_);
        ASSERT_EQ(files.size(), 1u);
        const std::string good = ReadFileBytes(files[0]);
        const fs::path history = WideToPath(HistoryPathOf(item.Task.HistoryFilePath)).parent_path();
        const fs::path named = (c.cause == Cause::ReadOnlyHistoryFolder ? history : out_) / c.named;
        Change(++round);
        {
            std::optional<ReadOnlyFolder> readOnly;
            if (c.cause == Cause::FullDisk) FillDisk(out_ / "filler", c.halfRoom ? good.size() / 2 : 0);
            if (c.cause != Cause::FullDisk) {
                readOnly.emplace(c.cause == Cause::ReadOnlyBackupFolder ? out_ : history);
                ASSERT_TRUE(readOnly->ReadOnly());
            }
            EXPECT_EQ(Run(item, errors), -1) << Joined(Log());
        }
        EXPECT_NE(errors.find(ShortenPathForLog(PathToWide(named))), std::wstring::npos) << WideToUtf8(errors);
        EXPECT_NE(errors.find(c.reason), std::wstring::npos) << WideToUtf8(errors);
        EXPECT_NE(errors.find(c.advice), std::wstring::npos) << WideToUtf8(errors);
        EXPECT_EQ(errors.find(L".part"), std::wstring::npos) << WideToUtf8(errors);
        // A chain's archive is written again whole to take a fragment: the line says what room that needs.
        const bool extended = c.cause == Cause::FullDisk && c.backupType == 1;
        EXPECT_EQ(errors.find(L"that needs free space of the archive's size (" + std::to_wstring(good.size()) +
                              L" bytes)") != std::wstring::npos,
                  extended)
            << WideToUtf8(errors);
        fs::remove(out_ / "filler");
        EXPECT_EQ(FilesBelow(out_), files);
        EXPECT_EQ(ReadFileBytes(files[0]) == good, true);
        EXPECT_EQ(History(item).size(), 1u);
        EXPECT_EQ(History(item).back().BackupTimes, 1);
    }
}

TEST_F(BackupRunner, KeepCountsBelowOneOrHugeAlwaysKeepTheNewestChain) {
    REQUIRE_SERVERS();
    const int keeps[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    for (int i = 0; i < 4; ++i) {
        const int keep = keeps[i];
        SCOPED_TRACE(keep);
        fs::remove_all(out_);
        TTask task = BackupTask(0);
        task.ID = 41 + i;
        task.BackupFilesOptions.DeleteBackupFileByTimes = 1;
        task.BackupFilesOptions.DeleteBuckupFileNumberByTimes = keep;
        task.BackupFilesOptions.CreateNewFolderStoringFiles = 1;
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        for (int run = 0; run < 2; ++run) {
            if (run > 0) clock_.Step();  // another folder name
            ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
        }
        const auto entries = History(item);
        ASSERT_EQ(entries.size(), keep > 0 ? 2u : 1u);
        for (const TBackupHistoryEntry& entry : entries)
            for (const std::wstring& file : entry.FileList) EXPECT_TRUE(fs::is_regular_file(WideToPath(file))) << file;
        EXPECT_EQ(FilesBelow(out_).size(), entries.size());
    }
}

TEST_F(BackupRunner, SystemVersionedTablesAreNamedOnceInTheRunLog) {
    REQUIRE_SERVERS();
    Sql(*peer_,
        "CREATE TABLE versioned (id INT PRIMARY KEY, v INT) WITH SYSTEM VERSIONING;"
        "INSERT INTO versioned VALUES (1, 1); UPDATE versioned SET v = 2;",
        database_);
    CTaskListItem item = MakeItem(BackupTask(0));
    std::wstring errors;
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    const auto lines = Log();
    const std::wstring note =
        L"The table " + Utf8ToWide(database_) +
        L".versioned is system-versioned: its history rows are not backed up, only its current rows.";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), note), 1) << Joined(lines);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::wstring& line) { return line.find(L"system-versioned") != std::wstring::npos; }),
        1);
}

TEST(RunScratchFolder, EachRunHasAFolderOfItsOwn) {
    TempDir temp;
    g_DataFolder = PathToWide(temp.path()) + L"/";
    RunScratchFolder first;
    RunScratchFolder second;
    ASSERT_TRUE(first.Create(L"backup", 5));
    ASSERT_TRUE(second.Create(L"backup", 5));
    EXPECT_NE(first.Path(), second.Path());
    WriteFileBytes(WideToPath(first.Path()) / "a.sql", "x");
    first.Remove();
    EXPECT_FALSE(fs::exists(WideToPath(first.Path())));
    EXPECT_TRUE(fs::is_directory(WideToPath(second.Path())));
    g_DataFolder.clear();
}

// The self-extracting form, run in a copy of this program in a folder of its own: with the
// extractor beside it, and without (then the run fails and leaves the history as it was,
// while a ZIP and a tar.gz are made as ever).
TEST_F(BackupRunner, DISABLED_SelfExtractingChild) {
    REQUIRE_SERVERS();
    const bool withExtractor =
        std::getenv("TW_CHILD_EXTRACTOR") && std::string(std::getenv("TW_CHILD_EXTRACTOR")) == "1";
    if (!withExtractor) {
        for (const int format : {0, 1}) {
            TTask plain = BackupTask(0);
            plain.ID = 20 + format;
            plain.BackupFilesOptions.UseCompress = 1;
            plain.BackupFilesOptions.Compress.CompressFormat = format;
            CTaskListItem plainItem = MakeItem(plain);
            std::wstring plainErrors;
            EXPECT_EQ(Run(plainItem, plainErrors), 0) << format << " " << WideToUtf8(plainErrors);
            const TBackupHistoryEntry entry = Newest(plainItem);
            ASSERT_EQ(entry.FileList.size(), 1u);
            EXPECT_TRUE(entry.FileList[0].ends_with(format == 0 ? L".zip" : L".tar.gz"))
                << WideToUtf8(entry.FileList[0]);
        }
    }
    TTask task = BackupTask(0);
    task.BackupFilesOptions.UseCompress = 1;
    task.BackupFilesOptions.Compress.SelfExtracting = 1;
    task.BackupFilesOptions.Compress.UseEncrypt = 1;
    task.BackupFilesOptions.Compress.Password = L"sfx pass";
    CTaskListItem item = MakeItem(task);
    std::wstring errors;
    if (!withExtractor) {
        EXPECT_EQ(Run(item, errors), -1);
        EXPECT_NE(errors.find(L"Failed to create compress file."), std::wstring::npos);
        EXPECT_TRUE(History(item).empty());
        return;
    }
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    const TBackupHistoryEntry entry = Newest(item);
    ASSERT_EQ(entry.FileList.size(), 1u);
    EXPECT_TRUE(entry.FileList[0].ends_with(L".exe"));
    EXPECT_EQ(entry.LastIsRealZip, 0);
    ASSERT_EQ(RestoreOnSecondServer({FileItem(entry.FileList[0], 1, L"sfx pass")}), 0) << Joined(Log());
    EXPECT_EQ(TableChecksums(*peer2_, database_), TableChecksums(*peer_, database_));
}

TEST(BackupRunnerSelfExtracting, NeedsTheExtractorBesideTheProgram) {
    const fs::path extractor = WideToPath(GetProgramFolderCached()) / "resource.dll";
    TempDir temp;
    const fs::path bin = temp.path() / "bin";
    fs::create_directories(bin);
    fs::copy_file(fs::read_symlink("/proc/self/exe"), bin / "runner_child");
    for (const bool withExtractor : {false, true}) {
        SCOPED_TRACE(withExtractor);
        if (withExtractor) {
            if (!IsProgram(extractor)) {
                ADD_FAILURE() << "resource.dll is not beside the test programs (the tw_sfx target)";
                continue;
            }
            fs::copy_file(extractor, bin / "resource.dll");
        }
        std::string out;
        ::setenv("TW_CHILD_EXTRACTOR", withExtractor ? "1" : "0", 1);
        const int status = RunCommand({(bin / "runner_child").string(), "--gtest_also_run_disabled_tests",
                                       "--gtest_filter=BackupRunner.DISABLED_SelfExtractingChild"},
                                      &out);
        // Only the child may see the marker: it keeps this program's fixtures from the extractor.
        ::unsetenv("TW_CHILD_EXTRACTOR");
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    }
}

}  // namespace

// A server that lets the run log in and then sends nothing ends the run after the silence limit,
// with that reason, instead of holding it (and every later run of the task) until a stop.
TEST_F(BackupRunner, AServerThatFallsSilentEndsTheRunWithThatReason) {
    const std::string port = PeerEnv("TW_STALL_PORT");
    TW_REQUIRE_PEERS_FOUND(!port.empty(), "TW_STALL_PORT");
    TTask task = BackupTask(0);
    task.SourceServer.Host = L"127.0.0.1";
    task.SourceServer.Port = std::stoi(port);
    task.SourceServer.Password = L"any";
    CTaskListItem item = MakeItem(task);
    const std::chrono::seconds before = RunSilenceLimit();
    SetRunSilenceLimit(std::chrono::seconds(2));
    std::wstring errors;
    const int result = Run(item, errors);
    SetRunSilenceLimit(before);
    EXPECT_EQ(result, -1) << Joined(Log());
    EXPECT_NE(errors.find(L"The server sent nothing for 2 seconds"), std::wstring::npos) << WideToUtf8(errors);
    EXPECT_TRUE(FilesBelow(out_).empty());
    EXPECT_TRUE(History(item).empty());
}

// The next run of a task removes what a killed run of it left unfinished in the task's folders
// (its own ".part" files, and the ZIP library's temporary files beside them), but never a file
// that a running write still holds, nor another task's or the user's file in the same folder,
// of the task's own names too: an unfinished backup file says whose it is from its header on.
TEST_F(BackupRunner, TheNextRunRemovesUnfinishedFilesThatNoWriteHolds) {
    REQUIRE_SERVERS();
    TTask task = BackupTask(0);
    task.BackupFilesOptions.CreateNewFolderStoringFiles = 1;
    ASSERT_EQ(MakeHistoryIndexPath(task.ID, task.HistoryFilePath), 0);
    const std::wstring history = HistoryPathOf(task.HistoryFilePath);
    const std::wstring owner = MakeTaskOwner(history.substr(0, history.find_last_of(L'/') + 1));
    ASSERT_FALSE(owner.empty());
    CTaskListItem item = MakeItem(task);
    // The first lines a run of `writer` wrote before it was killed.
    const auto begun = [](const std::wstring& writer) {
        return WideToCp437(std::wstring(kHeaderProductLine) + L"\n--\n-- " +
                           WriterText({writer, NewRunIdentity(), L"a task"}) + L"\n");
    };
    const fs::path chain = out_ / "2026-01-01_00-00-00";
    fs::create_directories(chain);
    // Names the task gives its files.
    const auto own = [&task](const std::string& time) {
        return WideToUtf8(task.Name) + "_" + WideToUtf8(task.SourceServer.Host) + "_2026-01-01_" + time + ".sql";
    };
    const std::vector<fs::path> killed = {
        out_ / (own("00-00-01") + ".a1B2c3.part"),
        chain / (own("00-00-02") + ".Zz9yX8.part"),
        // The ZIP library's file, its ".part" file gone or left unheld.
        out_ / (own("00-00-03") + ".zip.Qw3Er4.part.5kzjem"),
        out_ / (own("00-00-04") + ".zip.Ty5Ui6.part"),
        out_ / (own("00-00-04") + ".zip.Ty5Ui6.part.p0o9i8"),
    };
    const std::vector<std::pair<fs::path, std::string>> others = {
        {out_ / "download.part", "not this task's"},  // not a name this program makes
        {out_ / "Other task_127.0.0.1_2026-01-01_00-00-00.sql.a1B2c3.part", "not this task's"},
        {out_ / "Other task_127.0.0.1_2026-01-01_00-00-00.sql.zip.Ab1Cd2.part.x7y6z5", "not this task's"},
        // Of the task's own names: another task's run, and the user's file.
        {out_ / (own("00-00-08") + ".b2C3d4.part"), begun(NewRunIdentity())},
        {out_ / (own("00-00-09") + ".c3D4e5.part"), "the user's notes"},
    };
    for (const fs::path& file : killed)
        WriteFileBytes(file, file.string().find(".zip.") == std::string::npos ? begun(owner) : "unfinished");
    for (const auto& [file, bytes] : others) WriteFileBytes(file, bytes);
    // Writes in progress: a file of the task's, and an archive the ZIP library is writing.
    DurableFile running;
    ASSERT_TRUE(running.Create(out_ / own("00-00-05")));
    ASSERT_TRUE(running.Write("still being written"));
    const fs::path held = running.TemporaryPath();
    UniqueFd zipHeld;
    const fs::path zipPart = TemporaryPathBeside(out_ / (own("00-00-06") + ".zip"), zipHeld);
    ASSERT_FALSE(zipPart.empty());
    const fs::path zipWriting = fs::path(zipPart.string() + ".m4n5b6");
    WriteFileBytes(zipWriting, "being written by the library");
    // A file that points elsewhere is never followed nor removed.
    const fs::path outside = temp_.path() / "elsewhere.txt";
    WriteFileBytes(outside, "keep");
    const fs::path link = out_ / (own("00-00-07") + ".Qq1Ww2.part");
    fs::create_symlink(outside, link);

    std::wstring errors;
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    for (const fs::path& file : killed) EXPECT_FALSE(fs::exists(file)) << file;
    for (const auto& [file, bytes] : others) EXPECT_EQ(ReadFileBytes(file), bytes) << file;
    EXPECT_EQ(ReadFileBytes(held), "still being written");
    EXPECT_EQ(ReadFileBytes(zipWriting), "being written by the library");
    EXPECT_TRUE(fs::exists(zipPart));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(outside), "keep");
    ASSERT_TRUE(running.Commit());
    EXPECT_EQ(ReadFileBytes(out_ / own("00-00-05")), "still being written");
}

// A run that went on after errors keeps what it got, yet its file names what it lacks where the
// restore reads it, its restore ends as failed, it never replaces a complete fixed-name file,
// and it never counts as one of the good backups the task keeps.
TEST_F(BackupRunner, ARunThatWentOnAfterErrorsNeverPassesForAWholeBackup) {
    REQUIRE_SERVERS();
    const auto lacking = [this](TTask task) {
        TDatabaseItem& database = task.BackupOptions.arrDatabase[0];
        database.BackupNewContents = 0;
        for (const wchar_t* name : {L"t1", L"gone_table"}) {
            database.arrTableList.push_back(TDatabaseObjectItem{});
            database.arrTableList.back().Name = name;
        }
        task.BackupOptions.AdvancedSettings.ContinueEvenIfError = 1;
        return task;
    };
    std::wstring errors;

    // Files in a folder, the newest one kept: the incomplete run is kept beside the good one.
    TTask task = BackupTask(0);
    task.BackupFilesOptions.CreateNewFolderStoringFiles = 1;
    task.BackupFilesOptions.DeleteBackupFileByTimes = 1;
    task.BackupFilesOptions.DeleteBuckupFileNumberByTimes = 1;
    CTaskListItem good = MakeItem(task);
    ASSERT_EQ(Run(good, errors), 0) << Joined(Log());
    clock_.Step();  // another folder name
    CTaskListItem bad = MakeItem(lacking(task));
    ASSERT_EQ(Run(bad, errors), -1) << Joined(Log());
    std::vector<TBackupHistoryEntry> entries = History(bad);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Incomplete, 0);
    EXPECT_EQ(entries[0].IsFinish, 0);  // still the good chain: nothing whole followed it
    EXPECT_EQ(entries[1].Incomplete, 1);
    ASSERT_EQ(entries[1].FileList.size(), 1u);
    const std::wstring file = entries[1].FileList[0];
    std::wstring missing;
    EXPECT_EQ(CheckBackupFileEnd(file, &missing), BackupFileEnd::Incomplete);
    EXPECT_NE(missing.find(L"gone_table"), std::wstring::npos) << WideToUtf8(missing);

    // Our restore takes what the file holds and ends as failed, saying what it lacks; the
    // stock client still loads it.
    {
        TTask restore = MakeTask(3, 12, {}, PeerConnection(*peer2_));
        restore.SoureBackupList = {FileItem(file, 0)};
        CTaskListItem item = MakeItem(restore);
        std::wstring restoreErrors;
        EXPECT_EQ(RunRestoreFromFilesTask(restoreErrors, g_TaskManager, item), -1);
        EXPECT_NE(restoreErrors.find(L"is incomplete"), std::wstring::npos) << WideToUtf8(restoreErrors);
        EXPECT_NE(restoreErrors.find(L"gone_table"), std::wstring::npos) << WideToUtf8(restoreErrors);
        EXPECT_EQ(TableChecksums(*peer2_, database_).at("t1"), TableChecksums(*peer_, database_).at("t1"));
        Sql(*peer2_, "DROP DATABASE IF EXISTS " + Quoted(database_) + ";");
        Sql(*peer2_, ReadFileBytes(WideToPath(file)));
        EXPECT_EQ(TableChecksums(*peer2_, database_).at("t1"), TableChecksums(*peer_, database_).at("t1"));
    }

    // A whole run closes both and, keeping one, takes them.
    clock_.Step();
    ASSERT_EQ(Run(good, errors), 0) << Joined(Log());
    entries = History(good);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Incomplete, 0);
    EXPECT_FALSE(fs::exists(WideToPath(file)));

    // A fixed-name file that is complete is never replaced by an incomplete run.
    const fs::path fixed = out_ / "fixed.sql";
    TTask fixedTask = BackupTask(0);
    fixedTask.ID = 21;
    fixedTask.BackupFilesOptions.DataToNew = 1;
    fixedTask.BackupFilesOptions.DataToSameFilePath = PathToWide(fixed);
    CTaskListItem fixedGood = MakeItem(fixedTask);
    ASSERT_EQ(Run(fixedGood, errors), 0) << Joined(Log());
    const std::string whole = ReadFileBytes(fixed);
    CTaskListItem fixedBad = MakeItem(lacking(fixedTask));
    EXPECT_EQ(Run(fixedBad, errors), -1) << Joined(Log());
    EXPECT_NE(errors.find(L"does not replace the complete backup in " + ShortenPathForLog(PathToWide(fixed)) +
                          L", which is kept as it was. The next run without errors replaces it"),
              std::wstring::npos)
        << WideToUtf8(errors);
    EXPECT_EQ(ReadFileBytes(fixed), whole);
    EXPECT_EQ(History(fixedBad).size(), 1u);
    EXPECT_EQ(History(fixedBad)[0].Incomplete, 0);
}

// The file or archive a run replaced stays aside until the run's history entry is written: a
// history that cannot be written leaves the fixed name with its last recorded content, byte for
// byte, and nothing else; that content still restores.
TEST_F(BackupRunner, AHistoryThatCannotBeWrittenGivesTheFixedNameItsRecordedContentBack) {
    REQUIRE_SERVERS();
    const struct {
        const char* what;
        int compress;  // 0 none, 1 ZIP, 2 tar.gz
        int goodRuns;  // a chain kept in one archive grows in its second run
        const char* name;
        int restoreType;
    } cases[] = {
        {"plain file", 0, 1, "fixed.sql", 0},
        {"ZIP", 1, 1, "fixed.sql.zip", 1},
        {"tar.gz", 2, 1, "fixed.sql.tar.gz", 3},
        {"a chain in one ZIP", 1, 2, "fixed.sql.zip", 1},
    };
    int id = 40;
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out_);
        TTask task = BackupTask(c.goodRuns > 1 ? 1 : 0);
        task.ID = ++id;
        task.BackupFilesOptions.DataToNew = 1;
        task.BackupFilesOptions.DataToSameFilePath = PathToWide(out_ / "fixed.sql");
        task.BackupFilesOptions.UseCompress = c.compress != 0 ? 1 : 0;
        task.BackupFilesOptions.Compress.CompressFormat = c.compress == 2 ? 1 : 0;
        CTaskListItem item = MakeItem(task);
        const fs::path kept = out_ / c.name;
        std::wstring errors;
        WaitForNextServerSecond(*peer_);
        for (int run = 0; run < c.goodRuns; ++run) {
            if (run > 0) Change(++round);
            ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
        }
        ASSERT_EQ(Newest(item).FileList, std::vector<std::wstring>{PathToWide(kept)});
        const std::string good = ReadFileBytes(kept);
        const auto sums = TableChecksums(*peer_, database_);
        Change(++round);
        {
            // The history reads as ever, but no save can rename over it.
            const PinnedFile pinned(WideToPath(HistoryPathOf(item.Task.HistoryFilePath)));
            TW_REQUIRE_DONE_AS_ROOT(pinned.Mounted(), "bind a file over itself");
            EXPECT_EQ(Run(item, errors), -1) << Joined(Log());
        }
        // The line names the history and the system's reason.
        EXPECT_NE(
            errors.find(L"Failed to write the backup history! Reason: Cannot write " +
                        ShortenPathForLog(HistoryPathOf(item.Task.HistoryFilePath)) + L": Device or resource busy."),
            std::wstring::npos)
            << WideToUtf8(errors);
        EXPECT_EQ(ReadFileBytes(kept) == good, true);
        EXPECT_EQ(FilesBelow(out_), std::vector<fs::path>{kept});
        EXPECT_EQ(History(item).size(), 1u);
        ASSERT_EQ(RestoreOnSecondServer({FileItem(PathToWide(kept), c.restoreType)}), 0) << Joined(Log());
        EXPECT_EQ(TableChecksums(*peer2_, database_), sums);
    }
}

// The upload of a run's files lies between their commit and the history entry. A run killed
// there leaves the files it replaced kept aside; the next run of the task puts them back before
// anything else, even when it fails itself, so the recorded backup is still there.
TEST_F(BackupRunner, ARunKilledBeforeItsHistoryLeavesTheRecordedBackupInPlace) {
    REQUIRE_SERVERS();
    const fs::path fixed = out_ / "fixed.sql";
    TTask task = BackupTask(0);
    task.BackupFilesOptions.DataToNew = 1;
    task.BackupFilesOptions.DataToSameFilePath = PathToWide(fixed);
    CTaskListItem item = MakeItem(task);
    std::wstring errors;
    ASSERT_EQ(Run(item, errors), 0) << Joined(Log());
    const std::string recorded = ReadFileBytes(fixed);
    const auto sums = TableChecksums(*peer_, database_);
    Change(1);

    // The same task in another process, with an upload to a server that takes the connection and
    // never answers: the process is killed once it connects.
    SilentServer upload;
    const std::string childLog = (temp_.path() / "child.log").string();
    const std::vector<std::pair<const char*, std::string>> settings = {
        {"TW_KILLED_DATA", WideToUtf8(std::wstring(g_DataFolder))},
        {"TW_KILLED_FILE", fixed.string()},
        {"TW_KILLED_DATABASE", database_},
        {"TW_KILLED_HISTORY", WideToUtf8(item.Task.HistoryFilePath)},
        {"TW_KILLED_PORT", std::to_string(upload.port())},
        {"TW_KILLED_ID", std::to_string(task.ID)},
    };
    ASSERT_TRUE(KillAtItsUpload(upload, settings, "BackupRunnerKilledChild.DISABLED_RunsUntilKilled", childLog))
        << ReadFileBytes(childLog);

    EXPECT_NE(ReadFileBytes(fixed), recorded);  // the killed run's commit gave the name its file
    const std::vector<fs::path> left = FilesBelow(out_);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(History(item).size(), 1u);

    // The next run cannot even reach its server.
    CTaskListItem next = item;
    next.Task.SourceServer.Port = 1;
    EXPECT_EQ(Run(next, errors), -1);
    const auto lines = Log();
    EXPECT_TRUE(Logged(lines, L"were put back")) << Joined(lines);
    EXPECT_EQ(ReadFileBytes(fixed) == recorded, true);
    EXPECT_EQ(FilesBelow(out_), std::vector<fs::path>{fixed});
    ASSERT_EQ(RestoreOnSecondServer({FileItem(PathToWide(fixed), 0)}), 0) << Joined(Log());
    EXPECT_EQ(TableChecksums(*peer2_, database_), sums);
}

// The killed process of the test above: it runs the task with the upload and waits there.
TEST(BackupRunnerKilledChild, DISABLED_RunsUntilKilled) {
    const char* data = std::getenv("TW_KILLED_DATA");
    if (!data) GTEST_SKIP() << "started by the tests of a run killed before its history";
    const auto peer = FindMariaDb();
    ASSERT_TRUE(peer);
    g_DataFolder = Utf8ToWide(data);
    ReplaceOptions(TOptions{});
    InitTaskTable();
    TTask task;
    task.ID = std::atoi(std::getenv("TW_KILLED_ID"));
    task.Name = L"Killed run";
    task.SourceServer = PeerConnection(*peer);
    TDatabaseItem database;
    database.Name = Utf8ToWide(std::getenv("TW_KILLED_DATABASE"));
    task.BackupOptions.arrDatabase.push_back(database);
    task.BackupOptions.BackupNewDatabases = 0;
    task.HistoryFilePath = Utf8ToWide(std::getenv("TW_KILLED_HISTORY"));
    TBackupFilesOptions& files = task.BackupFilesOptions;
    files.DataToNew = 1;
    files.DataToSameFilePath = Utf8ToWide(std::getenv("TW_KILLED_FILE"));
    // 0 a plain file, 1 ZIP, 2 tar.gz; a ZIP with a password is AES.
    if (const char* compress = std::getenv("TW_KILLED_COMPRESS")) {
        files.UseCompress = std::atoi(compress) != 0 ? 1 : 0;
        files.Compress.CompressFormat = std::atoi(compress) == 2 ? 1 : 0;
    }
    if (const char* password = std::getenv("TW_KILLED_PASSWORD"); password && *password) {
        files.Compress.UseEncrypt = 1;
        files.Compress.EncryptMethod = 4;
        files.Compress.Strength = 256;
        files.Compress.Password = Utf8ToWide(password);
    }
    files.UseUpload = 1;
    files.UseFTP = 1;
    files.FtpConnect.Host = L"127.0.0.1";
    files.FtpConnect.Port = std::atoi(std::getenv("TW_KILLED_PORT"));
    CTaskListItem item;
    item.Task = task;
    item.LogSetId = 1;
    std::wstring errors;
    RunBackupToFilesTask(errors, g_TaskManager, item);
    ADD_FAILURE() << "the run was not killed: " << WideToUtf8(errors);
}
