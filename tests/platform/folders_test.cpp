/*
 * Checks the folder and file helpers against a real temporary filesystem: the result codes of
 * CreateFolderTree and which of them count as success, the shared root and documents folder taken
 * from the environment, the executable's own path, the runtime folder and its recorded fallback,
 * the advisory lock file, and wide path text. ScopedEnv sets each variable a test depends on and
 * restores the previous state when the scope ends, so settings do not carry over between tests.
 * Some cases depend on the user's uid and on whether the test runs as root.
 */
#include "platform/FolderCreation.h"
#include "platform/KnownFolders.h"
#include "platform/LockFile.h"
#include "platform/PathText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>

using namespace tw;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    // The old value is saved before it is overwritten so the destructor can restore it; a variable
    // that was unset leaves old_ empty, and setenv's last argument 1 replaces an existing value.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A saved value is written back; otherwise the variable is removed, so a variable that did not
    // exist before the test is not left set to an empty string.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name passed in must outlive the object; every use here
    // passes a string literal.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(FolderCreation, MapsOutcomesToTheCallersCodes) {
    test::TempDir dir;
    const fs::path nested = dir.path() / "a" / "b" / "c";
    EXPECT_EQ(CreateFolderTree(nested), kFolderCreated);
    EXPECT_TRUE(fs::is_directory(nested));
    // A second call on the same tree reports it as already there rather than created.
    EXPECT_EQ(CreateFolderTree(nested), kFolderAlreadyExists);
    // A trailing separator, giving an empty last element, names the same existing folder.
    EXPECT_EQ(CreateFolderTree(dir.path() / "a" / "b" / "c" / ""), kFolderAlreadyExists);

    test::WriteFileBytes(dir.path() / "file", "x");
    // A regular file standing where the folder should be, or standing as one of its parents, gives
    // kFolderNotADirectory in both cases.
    EXPECT_EQ(CreateFolderTree(dir.path() / "file"), kFolderNotADirectory);
    EXPECT_EQ(CreateFolderTree(dir.path() / "file" / "below"), kFolderNotADirectory);
    // An empty path is refused outright.
    EXPECT_EQ(CreateFolderTree(""), kFolderBadPath);

    // kFolderFileExists counts as success along with created and already-exists, while the three
    // refusal codes do not.
    for (const int code : {kFolderCreated, kFolderFileExists, kFolderAlreadyExists})
        EXPECT_TRUE(FolderCreationSucceeded(code));
    for (const int code : {kFolderNotADirectory, kFolderAccessDenied, kFolderBadPath})
        EXPECT_FALSE(FolderCreationSucceeded(code));
}

TEST(FolderCreation, RefusedCreationIsAFailureCode) {
    // The kernel's own folders refuse new folders even to root.
    const int code = CreateFolderTree("/sys/tw-no-such-folder/below");
    // Either refusal code is accepted, and the code is streamed so that a failure shows which
    // value came back.
    EXPECT_TRUE(code == kFolderAccessDenied || code == kFolderWriteProtected) << code;
}

TEST(KnownFolders, SharedRootIsOverridable) {
    {
        const ScopedEnv env("TW_SHARED_ROOT", "/srv/tw-shared");
        EXPECT_EQ(SharedRoot(), fs::path("/srv/tw-shared"));
    }
    // An empty value counts as unset, so SharedRoot falls back to /var/lib.
    const ScopedEnv empty("TW_SHARED_ROOT", "");
    EXPECT_EQ(SharedRoot(), fs::path("/var/lib"));
}

TEST(KnownFolders, DocumentsFolderFollowsTheUserDirsElseHomeDocuments) {
    test::TempDir home;
    const ScopedEnv homeEnv("HOME", home.str());
    const ScopedEnv configEnv("XDG_CONFIG_HOME", (home.path() / "config").string());
    // No user-dirs.dirs exists yet under the configured config folder, so the default, Documents
    // under HOME, applies.
    EXPECT_EQ(DocumentsFolder(), home.path() / "Documents");

    fs::create_directories(home.path() / "config");
    // The $HOME in the entry is expanded against HOME, and the entry overrides the default.
    std::ofstream(home.path() / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n";
    EXPECT_EQ(DocumentsFolder(), home.path() / "Papiere");
}

TEST(KnownFolders, ExecutablePathIsThisTest) {
    const fs::path exe = ExecutablePath();
    ASSERT_TRUE(exe.is_absolute());
    EXPECT_EQ(exe.filename(), "platform_tests");
}

TEST(KnownFolders, RuntimeFolderIsPrivate) {
    test::TempDir dir;
    const ScopedEnv runtime("XDG_RUNTIME_DIR", dir.str());
    // When the variable is set, its value is returned as it stands.
    EXPECT_EQ(RuntimeFolder(), dir.path());
}

// Without $XDG_RUNTIME_DIR: a folder nobody can guess, recorded for the next caller (the window
// and the service agree), and made anew when what the record names cannot be trusted.
TEST(KnownFolders, RuntimeFolderFallbackIsUnguessableSharedAndReplacedWhenTampered) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "tmp");
    // An empty XDG_RUNTIME_DIR forces the fallback, while TMPDIR and XDG_CACHE_HOME point into the
    // temporary folder, so the runtime folder lands under dir/tmp and its record under dir/cache.
    const ScopedEnv unset("XDG_RUNTIME_DIR", "");
    const ScopedEnv cache("XDG_CACHE_HOME", (dir.path() / "cache").string());
    const ScopedEnv temp("TMPDIR", (dir.path() / "tmp").string());
    // lstat does not follow links, so only a real directory owned by this user with mode exactly
    // 0700 passes; a symlink or any extra permission bit fails.
    const auto isPrivate = [](const fs::path& folder) {
        struct stat info {};
        return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
               (info.st_mode & 07777) == 0700;
    };

    // Another user's squat on the name the program used to take is no obstacle.
    fs::create_directories(dir.path() / "tmp" / ("tarnwell-" + std::to_string(::getuid())));
    // A directory already exists at the bare tarnwell-<uid> name, so the folder returned must have
    // a different name that begins with that prefix and a dash.
    const fs::path first = RuntimeFolder();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.parent_path(), dir.path() / "tmp");
    // rfind starting at position 0 checks that the name begins with the prefix.
    EXPECT_EQ(first.filename().string().rfind("tarnwell-" + std::to_string(::getuid()) + "-", 0), 0u) << first;
    EXPECT_NE(first.filename(), "tarnwell-" + std::to_string(::getuid()));
    EXPECT_TRUE(isPrivate(first));
    EXPECT_EQ(RuntimeFolder(), first);  // the other program finds the same folder
    // The record holds the folder's path followed by one newline.
    EXPECT_EQ(test::ReadFileBytes(dir.path() / "cache" / "tarnwell-runtime"), first.string() + "\n");

    struct Tamper {
        const char* name;
        std::function<void(const fs::path&)> apply;
    };
    const std::vector<Tamper> tampers = {
        {"removed", [](const fs::path& folder) { fs::remove_all(folder); }},
        {"opened to others", [](const fs::path& folder) { fs::permissions(folder, fs::perms::all); }},
        {"a link to a private folder",
         [&](const fs::path& folder) {
             // The folder is replaced by a link to a directory that is itself 0700 and owned by
             // the user, so it looks private only if the link is followed.
             fs::remove_all(folder);
             fs::create_directory(dir.path() / "elsewhere");
             fs::permissions(dir.path() / "elsewhere", fs::perms::owner_all);
             fs::create_directory_symlink(dir.path() / "elsewhere", folder);
         }},
        {"another user's", [](const fs::path& folder) { ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0); }},
    };
    // Each tamper is applied to the folder the previous step ended up with, so every replacement
    // is also checked to be recorded and reused.
    fs::path current = first;
    for (const Tamper& tamper : tampers) {
        SCOPED_TRACE(tamper.name);
        // Only root can give a folder away.
        if (std::string(tamper.name) == "another user's" && ::getuid() != 0) continue;
        tamper.apply(current);
        const fs::path replaced = RuntimeFolder();
        ASSERT_FALSE(replaced.empty());
        // Every tamper must lead to a new path that is private and is returned again by a second
        // call.
        EXPECT_NE(replaced, current);
        EXPECT_TRUE(isPrivate(replaced));
        EXPECT_EQ(RuntimeFolder(), replaced);
        current = replaced;
    }

    // A record that is not the user's own file is refused, not followed.
    fs::remove(dir.path() / "cache" / "tarnwell-runtime");
    // The record is replaced by a symlink to a path the test never creates, and RuntimeFolder then
    // returns an empty path instead of following it.
    fs::create_symlink(dir.path() / "elsewhere" / "record", dir.path() / "cache" / "tarnwell-runtime");
    EXPECT_TRUE(RuntimeFolder().empty());
}

// A configured cache folder whose parents do not exist yet still takes the record.
TEST(KnownFolders, RuntimeFolderFallbackMakesADeepCacheFolder) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "tmp");
    const ScopedEnv unset("XDG_RUNTIME_DIR", "");
    // The cache folder lies two levels below folders that do not exist yet, so they must be
    // created before the record can be written.
    const ScopedEnv cache("XDG_CACHE_HOME", (dir.path() / "home" / "cache").string());
    const ScopedEnv temp("TMPDIR", (dir.path() / "tmp").string());
    const fs::path folder = RuntimeFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(test::ReadFileBytes(dir.path() / "home" / "cache" / "tarnwell-runtime"), folder.string() + "\n");
}

TEST(LockFile, OneHolderAtATime) {
    test::TempDir dir;
    const fs::path file = dir.path() / "instance.lock";
    // IsHeldByAnyone probes without keeping the lock: it is false before anyone holds the file and
    // false again after Unlock.
    EXPECT_FALSE(LockFile::IsHeldByAnyone(file));
    LockFile first, second;
    ASSERT_TRUE(first.TryLock(file));
    EXPECT_TRUE(LockFile::IsHeldByAnyone(file));
    // A second LockFile in the same process is refused while the first holds the file.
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
    // flock has returned, so its child has ended and the lock went with that process.
    EXPECT_FALSE(LockFile::IsHeldByAnyone(file));
    LockFile mine;
    ASSERT_TRUE(mine.TryLock(file));
    // With -n, flock fails at once instead of waiting, so a non-zero status shows that another
    // process sees this lock.
    EXPECT_NE(test::RunCommand({"flock", "-n", file.string(), "true"}), 0);
}

TEST(LockFile, RefusesALinkInPlaceOfTheFile) {
    test::TempDir dir;
    const fs::path target = dir.path() / "target";
    test::WriteFileBytes(target, "");
    fs::create_symlink(target, dir.path() / "link.lock");
    LockFile lock;
    // TryLock refuses a lock path that is a symlink, even one that points to an existing regular
    // file.
    EXPECT_FALSE(lock.TryLock(dir.path() / "link.lock"));
}

TEST(PathText, RoundTripsNonAsciiNames) {
    const std::wstring name = L"/tmp/D\u00E4ten/\U0001F600.sql";
    // WideToPath stores the wide name as UTF-8 in the native path, and PathToWide gives back the
    // same text, including a character outside the basic plane.
    EXPECT_EQ(PathToWide(WideToPath(name)), name);
    EXPECT_EQ(WideToPath(name).native(), "/tmp/D\xC3\xA4ten/\xF0\x9F\x98\x80.sql");
}
