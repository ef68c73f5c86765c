/*
 * Reads and makes the random owner identity kept in a task's history folder, and makes run
 * identities from the same random source. TaskOwnerIn accepts the file only when its first 32
 * bytes are lowercase hex digits. MakeTaskOwner returns that identity when one exists. Otherwise
 * it writes a new one to a temporary file, links it into place and reads back whichever file holds
 * the name. TaskOwnerOf finds the folder from the task's HistoryFilePath.
 */
#include "stores/TaskOwner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "platform/UniqueFd.h"
#include "platform/WriteAll.h"
#include "stores/BackupHistory.h"

namespace tw {

namespace {

constexpr std::size_t kDigits = 32;

std::wstring RandomHex(std::size_t digits) {
    static constexpr wchar_t kHex[] = L"0123456789abcdef";
    std::random_device random;
    std::wstring text;
    // The low four bits of each draw pick one hex digit, so 32 digits carry 128 random bits.
    for (std::size_t i = 0; i < digits; ++i) text += kHex[random() & 15U];
    return text;
}

bool IsIdentity(const std::string& text) {
    return text.size() == kDigits && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string OwnerPath(const std::wstring& historyFolder) {
    std::wstring folder = historyFolder;
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
    return WideToPath(folder + kTaskOwnerFileName).string();
}

}  // namespace

std::wstring TaskOwnerIn(const std::wstring& historyFolder) {
    if (historyFolder.empty()) return {};
    // With O_NOFOLLOW, a link in the file's place fails to open and reads as no identity.
    const UniqueFd fd(::open(OwnerPath(historyFolder).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return {};
    // The buffer has two bytes of room beyond the digits: only the first 32 bytes are checked, so
    // the trailing newline MakeTaskOwner writes is accepted.
    char bytes[kDigits + 2] = {};
    ssize_t n = 0;
    // A read interrupted by a signal is retried. A single read must then deliver at least 32
    // bytes, or there is no identity.
    do n = ::read(fd.get(), bytes, sizeof bytes);
    while (n < 0 && errno == EINTR);
    if (n < static_cast<ssize_t>(kDigits)) return {};
    const std::string text(bytes, kDigits);
    return IsIdentity(text) ? Utf8ToWide(text) : std::wstring();
}

std::wstring MakeTaskOwner(const std::wstring& historyFolder) {
    if (std::wstring owner = TaskOwnerIn(historyFolder); !owner.empty()) return owner;
    const std::string path = OwnerPath(historyFolder);
    // Made whole under a name of its own, then linked to its name: two runs that make it at once
    // both end with the one that took the name.
    std::string temporary = path + ".XXXXXX";
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) return {};
    const std::wstring made = RandomHex(kDigits);
    const bool written = WriteAllBytes(fd.get(), WideToUtf8(made) + "\n") && ::fsync(fd.get()) == 0;
    // EEXIST means another run linked its file first. The identity read back below is then that
    // run's, not `made`.
    const bool linked = written && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
    // errno is saved because unlink can change it, so a failure reports the write or link error.
    const int error = errno;
    ::unlink(temporary.c_str());
    if (!linked) {
        errno = error;
        return {};
    }
    std::wstring owner = TaskOwnerIn(historyFolder);
    // EIO marks a name that was taken but holds no valid identity.
    if (owner.empty()) errno = EIO;
    return owner;
}

std::wstring TaskOwnerOf(const TTask& task) {
    if (task.HistoryFilePath.empty()) return {};
    const std::wstring history = HistoryPathOf(task.HistoryFilePath);
    // The folder is everything up to and including the last "/": ".../History/abc/h.dat" gives
    // ".../History/abc/".
    const std::size_t slash = history.find_last_of(L'/');
    if (history.empty() || slash == std::wstring::npos) return {};
    return TaskOwnerIn(history.substr(0, slash + 1));
}

std::wstring NewRunIdentity() { return RandomHex(kDigits); }

}  // namespace tw
