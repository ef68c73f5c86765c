#include "platform/KnownFolders.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FolderCreation.h"
#include "platform/UniqueFd.h"

extern char** environ;

namespace tw {
namespace {

std::string EnvValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Runs a program found on PATH with an argument vector (no shell) and returns its first line
// of output; empty when it cannot run or fails.
std::string FirstLineOf(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    writeEnd.Reset();
    if (spawned != 0) return {};

    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(readEnd.get(), buffer, sizeof buffer);
        if (got > 0 && output.size() < 65536)
            output.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || (got < 0 && errno != EINTR))
            break;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return output.substr(0, output.find('\n'));
}

bool IsPrivateFolderOfUser(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::filesystem::path HomeFolder() {
    if (std::string home = EnvValue("HOME"); !home.empty()) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

std::filesystem::path ConfigFolder() {
    const std::filesystem::path configured = EnvValue("XDG_CONFIG_HOME");
    if (configured.is_absolute()) return configured;
    return HomeFolder() / ".config";
}

std::filesystem::path DocumentsFolder() {
    const std::filesystem::path home = HomeFolder();
    const std::filesystem::path answered = FirstLineOf({"xdg-user-dir", "DOCUMENTS"});
    // xdg-user-dir answers with the home folder itself when no documents folder is configured;
    // the data would then be spread over the home folder, so that counts as no answer.
    if (answered.is_absolute() && answered.lexically_normal() != home.lexically_normal()) return answered;
    return home / "Documents";
}

std::filesystem::path SharedRoot() {
    if (std::string root = EnvValue("TW_SHARED_ROOT"); !root.empty()) return root;
    return "/var/lib";
}

std::filesystem::path ExecutablePath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::filesystem::path CacheFolder() {
    const std::filesystem::path configured = EnvValue("XDG_CACHE_HOME");
    if (configured.is_absolute()) return configured;
    return HomeFolder() / ".cache";
}

// Without $XDG_RUNTIME_DIR the lock and link files need a folder that the window and the
// service both find and that no other user can take first. Any name both could find in the
// shared temporary folder, someone else could make before them; so the folder gets a name
// nobody can guess, and the name is kept where only this user can write. The folder itself
// stays in the temporary folder: a socket path is at most 107 bytes, and a home folder may
// lie deep or on a network file system.
std::filesystem::path RuntimeFolder() {
    if (std::string runtime = EnvValue("XDG_RUNTIME_DIR"); !runtime.empty()) return runtime;
    const std::filesystem::path cache = CacheFolder();
    // The cache folder may lie below folders not made yet (a configured $XDG_CACHE_HOME).
    if (!FolderCreationSucceeded(CreatePrivateFolderTree(cache))) return {};
    const std::filesystem::path record = cache / "tarnwell-runtime";
    const UniqueFd fd(::open(record.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) return {};
    // Held while the record is read and, when needed, renewed: two starts agree on one folder.
    while (::flock(fd.get(), LOCK_EX) != 0)
        if (errno != EINTR) return {};

    std::string recorded(4096, '\0');
    const ssize_t got = ::pread(fd.get(), recorded.data(), recorded.size(), 0);
    recorded.resize(got > 0 ? static_cast<size_t>(got) : 0);
    recorded = recorded.substr(0, recorded.find('\n'));
    if (!recorded.empty() && recorded.front() == '/' && IsPrivateFolderOfUser(recorded)) return recorded;

    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) return {};
    std::string name = (temp / ("tarnwell-" + std::to_string(::getuid()) + "-XXXXXX")).string();
    if (!::mkdtemp(name.data())) return {};
    const std::string line = name + "\n";
    if (::ftruncate(fd.get(), 0) != 0 ||
        ::pwrite(fd.get(), line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) {
        ::rmdir(name.c_str());
        return {};
    }
    return name;
}

}  // namespace tw
