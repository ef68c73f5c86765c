#include "platform/KnownFolders.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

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
        if (got > 0 && output.size() < 65536) output.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || (got < 0 && errno != EINTR)) break;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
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

std::filesystem::path RuntimeFolder() {
    if (std::string runtime = EnvValue("XDG_RUNTIME_DIR"); !runtime.empty()) return runtime;
    const std::filesystem::path folder = "/tmp/tarnwell-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return IsPrivateFolderOfUser(folder) ? folder : std::filesystem::path();
}

}  // namespace tw
