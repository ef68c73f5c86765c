/*
 * Runs the terminal extractor. It parses -d, opens the ZIP attached to its own executable and
 * prints its comment. It asks for a folder when none was given, and for an encrypted archive it
 * asks up to three times for a password before extracting.
 */
#include "kit/archives/SelfExtractor.h"

#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "kit/archives/ZipArchive.h"

namespace fs = std::filesystem;

namespace tw {
namespace {

constexpr const char* kTitle = "Tarnwell for MySQL";
constexpr const char* kUnzipLabel = "Uncompress to:";
constexpr const char* kPasswordCaption = "Enter Password";
constexpr const char* kInvalidPassword = "Invaild password! Please enter the correct password.";
constexpr const char* kFinished = "Successfully Uncompressed to the file";
constexpr int kPasswordTries = 3;

// A line from standard input; the terminal does not echo it when `secret` is set.
bool ReadLine(std::string& line, bool secret) {
    // Echo is turned off only on a terminal whose settings can be read, and it is restored right
    // after the line; the printed newline takes the place of the Enter that was not echoed.
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (secret && terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        const bool ok = static_cast<bool>(std::getline(std::cin, line));
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cout << "\n";
        return ok;
    }
    return static_cast<bool>(std::getline(std::cin, line));
}

}  // namespace

int RunSelfExtractor(int argc, char** argv) {
    fs::path folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-d") == 0 && i + 1 < argc) {
            folder = argv[++i];
        } else {
            std::cerr << "usage: " << argv[0] << " [-d folder]\n";
            return 1;
        }
    }
    ZipArchive zip;
    if (!zip.Open("/proc/self/exe", true)) {
        std::cerr << "Error: " << zip.LastError() << "\n";
        return 1;
    }
    std::cout << kTitle << "\n" << zip.Comment() << "\n";
    if (folder.empty()) {
        std::cout << kUnzipLabel << " " << std::flush;
        std::string line;
        if (!ReadLine(line, false)) line.clear();
        std::error_code ec;
        // An empty answer, or a failed read, means the current folder; if that cannot be found
        // either, the path stays empty.
        folder = line.empty() ? fs::current_path(ec) : fs::path(line);
    }
    if (zip.IsPasswordProtected()) {
        bool accepted = false;
        // A failed read, such as the end of input, ends the asking at once; without an accepted
        // password the exit code is 2.
        for (int attempt = 0; attempt < kPasswordTries && !accepted; ++attempt) {
            std::cout << kPasswordCaption << ": " << std::flush;
            std::string password;
            if (!ReadLine(password, true)) break;
            accepted = zip.CheckPassword(password);
            if (accepted)
                zip.SetPassword(password);
            else
                std::cout << kInvalidPassword << "\n";
        }
        if (!accepted) return 2;
    }
    const auto files = zip.ExtractTo(folder);
    // A negative count means failure; otherwise it is printed as the number of files.
    if (files < 0) {
        std::cerr << "Error: " << zip.LastError() << "\n";
        return 1;
    }
    std::cout << kFinished << " " << folder.string() << " (" << files << ")\nFinished!\n";
    return 0;
}

}  // namespace tw
