/*
 * Pulls blocks from the caller's reader into a newly created ".twpart" file and flushes it to
 * disk. It then renames the part file over the target. On any failure or stop the part file is
 * removed and `error` holds the reason.
 */
#include "kit/PartFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>
#include <vector>

#include "platform/UniqueFd.h"
#include "platform/WriteAll.h"

namespace tw {

namespace {

constexpr std::size_t kBlock = 1 << 16;

bool Fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}

std::string ErrnoText() { return std::generic_category().message(errno); }

bool CopyBlocks(const BlockReader& read, int out, const std::filesystem::path& part, const StopCheck& stop,
                std::string& error) {
    std::vector<char> buffer(kBlock);
    for (;;) {
        const std::int64_t n = read(buffer.data(), buffer.size(), error);
        // On -1 the reader has already set `error`, so it is passed through unchanged.
        if (n < 0) return false;
        if (n == 0) return true;
        if (!WriteAllBytes(out, std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return Fail(error, "Cannot write " + part.string() + ": " + ErrnoText());
        // The stop is checked after each written block, so at most one more block lands after a
        // stop is requested.
        if (StopRequested(stop)) return Fail(error, "Stopped");
    }
}

}  // namespace

bool CopyIntoFile(const BlockReader& read, const std::filesystem::path& target, const StopCheck& stop,
                  std::string& error) {
    const std::filesystem::path part = target.string() + ".twpart";
    ::unlink(part.c_str());
    // The unlink above lets O_EXCL succeed, and O_NOFOLLOW refuses a symbolic link at the part
    // path.
    UniqueFd out(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out) return Fail(error, "Cannot create " + part.string() + ": " + ErrnoText());
    bool ok = CopyBlocks(read, out.get(), part, stop, error);
    // The data reaches disk before the rename gives it the target's name.
    if (ok && ::fsync(out.get()) != 0) ok = Fail(error, "Cannot write " + part.string() + ": " + ErrnoText());
    out.Reset();
    if (ok && ::rename(part.c_str(), target.c_str()) != 0)
        ok = Fail(error, "Cannot create " + target.string() + ": " + ErrnoText());
    if (!ok) ::unlink(part.c_str());
    return ok;
}

}  // namespace tw
