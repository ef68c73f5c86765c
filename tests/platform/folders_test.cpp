#include "platform/FolderCreation.h"
#include "platform/KnownFolders.h"
#include "platform/LockFile.h"
#include "platform/PathText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

using namespace tw;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(FolderCreation, MapsOutcomesToTheCallersCodes) {
    test::TempDir dir;
    const fs::path nested = dir.path() / "a" / "b" / "c";
    EXPECT_EQ(CreateFolderTree(nested), kFolderCreated);
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(CreateFolderTree(nested), kFolderAlreadyExists);
    EXPECT_EQ(CreateFolderTree(dir.path() / "a" / "b" / "c" / ""), kFolderAlreadyExists);

    test::WriteFileBytes(dir.path() / "file", "x");
    EXPECT_EQ(CreateFolderTree(dir.path() / "file"), kFolderNotADirectory);
    EXPECT_EQ(CreateFolderTree(dir.path() / "file" / "below"), kFolderNotADirectory);
    EXPECT_EQ(CreateFolderTree(""), kFolderBadPath);

    for (const int code : {kFolderCreated, kFolderFileExists, kFolderAlreadyExists})
        EXPECT_TRUE(FolderCreationSucceeded(code));
    for (const int code : {kFolderNotADirectory, kFolderAccessDenied, kFolderBadPath})
        EXPECT_FALSE(FolderCreationSucceeded(code));
}

TEST(FolderCreation, RefusedCreationIsAFailureCode) {
    // The kernel's own folders refuse new folders even to root.
    const int code = CreateFolderTree("/sys/tw-no-such-folder/below");
    EXPECT_TRUE(code == kFolderAccessDenied || code == kFolderWriteProtected) << code;
}

TEST(KnownFolders, SharedRootIsOverridable) {
    {
        const ScopedEnv env("TW_SHARED_ROOT", "/srv/tw-shared");
        EXPECT_EQ(SharedRoot(), fs::path("/srv/tw-shared"));
    }
    const ScopedEnv empty("TW_SHARED_ROOT", "");
    EXPECT_EQ(SharedRoot(), fs::path("/var/lib"));
}

TEST(KnownFolders, DocumentsFolderFollowsTheUserDirsElseHomeDocuments) {
    test::TempDir home;
    const ScopedEnv homeEnv("HOME", home.str());
    const ScopedEnv configEnv("XDG_CONFIG_HOME", (home.path() / "config").string());
    EXPECT_EQ(DocumentsFolder(), home.path() / "Documents");

    fs::create_directories(home.path() / "config");
    std::ofstream(home.path() / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n";
    EXPECT_EQ(DocumentsFolder(), home.path() / "Papiere");
}

TEST(KnownFolders, ExecutablePathIsThisTest) {
    const fs::path exe = ExecutablePath();
    ASSERT_TRUE(exe.is_absolute());
    EXPECT_EQ(exe.filename(), "platform_folders_test");
}

TEST(KnownFolders, RuntimeFolderIsPrivate) {
    test::TempDir dir;
    {
        const ScopedEnv runtime("XDG_RUNTIME_DIR", dir.str());
        EXPECT_EQ(RuntimeFolder(), dir.path());
    }
    const ScopedEnv unset("XDG_RUNTIME_DIR", "");
    const fs::path fallback = RuntimeFolder();
    ASSERT_FALSE(fallback.empty());
    struct stat info {};
    ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST(LockFile, OneHolderAtATime) {
    test::TempDir dir;
    const fs::path file = dir.path() / "instance.lock";
    EXPECT_FALSE(LockFile::IsHeldByAnyone(file));
    LockFile first, second;
    ASSERT_TRUE(first.TryLock(file));
    EXPECT_TRUE(LockFile::IsHeldByAnyone(file));
    EXPECT_FALSE(second.TryLock(file));
    first.Unlock();
    EXPECT_FALSE(LockFile::IsHeldByAnyone(file));
    EXPECT_TRUE(second.TryLock(file));
}

TEST(LockFile, ALockHeldByAnotherProcessIsSeenAndVanishesWithIt) {
    test::TempDir dir;
    const fs::path file = dir.path() / "owner.lock";
    std::string out;
    // flock(1) holds the lock while its child runs, then the lock goes with the process.
    ASSERT_EQ(test::RunCommand({"flock", file.string(), "sh", "-c", "echo held"}, &out), 0);
    EXPECT_FALSE(LockFile::IsHeldByAnyone(file));
    LockFile mine;
    ASSERT_TRUE(mine.TryLock(file));
    EXPECT_NE(test::RunCommand({"flock", "-n", file.string(), "true"}), 0);
}

TEST(LockFile, RefusesALinkInPlaceOfTheFile) {
    test::TempDir dir;
    const fs::path target = dir.path() / "target";
    test::WriteFileBytes(target, "");
    fs::create_symlink(target, dir.path() / "link.lock");
    LockFile lock;
    EXPECT_FALSE(lock.TryLock(dir.path() / "link.lock"));
}

TEST(PathText, RoundTripsNonAsciiNames) {
    const std::wstring name = L"/tmp/D\u00E4ten/\U0001F600.sql";
    EXPECT_EQ(PathToWide(WideToPath(name)), name);
    EXPECT_EQ(WideToPath(name).native(), "/tmp/D\xC3\xA4ten/\xF0\x9F\x98\x80.sql");
}
