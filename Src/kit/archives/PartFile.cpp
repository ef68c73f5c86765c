/*
 * Implements the copy loop and the part-file writer. CopyIntoFile wraps a descriptor write in a
 * BlockWriter and runs PumpBlocks with it. It then fsyncs, closes and renames the part file onto
 * the target, and unlinks the part file on any failure.
 */
#include "kit/archives/PartFile.h"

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

}  // namespace

bool PumpBlocks(const BlockReader& read, const BlockWriter& write, const StopCheck& stop, std::string& error) {
    // One 64 KiB buffer serves every block of the copy.
    std::vector<char> buffer(kBlock);
    for (;;) {
        const std::int64_t n = read(buffer.data(), buffer.size(), error);
        if (n < 0) return false;
        if (n == 0) return true;
        if (!write(buffer.data(), static_cast<std::size_t>(n), error)) return false;
        // The stop is asked only after a whole block is written, so a stop never splits a block; a
        // reader that returns 0 ends the loop before the stop is asked.
        if (StopRequested(stop)) return Fail(error, "Stopped");
    }
}

bool CopyIntoFile(const BlockReader& read, const std::filesystem::path& target, const StopCheck& stop,
                  std::string& error) {
    const std::filesystem::path part = target.string() + ".twpart";
    ::unlink(part.c_str());
    UniqueFd out(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return Fail(error, "Cannot create " + part.string() + ": " + ErrnoText());
    const BlockWriter write = [&](const char* data, std::size_t size, std::string& text) {
        return WriteAllBytes(out.get(), std::string_view(data, size)) ||
               Fail(text, "Cannot write " + part.string() + ": " + ErrnoText());
    };
    bool ok = PumpBlocks(read, write, stop, error);
    if (ok && ::fsync(out.get()) != 0) ok = Fail(error, "Cannot write " + part.string() + ": " + ErrnoText());
    out.Reset();
    if (ok && ::rename(part.c_str(), target.c_str()) != 0)
        ok = Fail(error, "Cannot create " + target.string() + ": " + ErrnoText());
    if (!ok) ::unlink(part.c_str());
    return ok;
}

}  // namespace tw
