/*
 * Decompresses a gzip file to a target path. It checks the two magic bytes itself, then hands the
 * descriptor to zlib and streams 64 KiB reads into a ".twpart" file beside the target. The part
 * file is renamed over the target only when the whole stream decoded cleanly and every write
 * succeeded. Any failure or stop removes the part file and leaves the reason in the optional error
 * text.
 */
#include "kit/GzipFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <memory>
#include <system_error>
#include <vector>

#include "platform/UniqueFd.h"

namespace tw {
namespace {

struct GzCloser {
    void operator()(gzFile_s* f) const { gzclose(f); }
};

// `error` may be null. The result is always false, so callers can return it directly.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

}  // namespace

bool GunzipFile(const std::filesystem::path& source, const std::filesystem::path& target, std::string* error,
                const StopCheck& stop) {
    UniqueFd raw(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!raw) return Fail(error, "Cannot open " + source.string() + ": " + std::generic_category().message(errno));
    // A file that does not start with the gzip magic would be copied through unchanged by zlib.
    unsigned char magic[2] = {0, 0};
    // pread at offset 0 leaves the file position untouched, so zlib still reads from the start.
    if (::pread(raw.get(), magic, 2, 0) != 2 || magic[0] != 0x1f || magic[1] != 0x8b)
        return Fail(error, source.string() + " is not a gzip file.");
    // release() passes ownership of the descriptor to zlib, so only gzclose closes it from here
    // on.
    std::unique_ptr<gzFile_s, GzCloser> in(gzdopen(raw.release(), "rb"));
    if (!in) return Fail(error, "Cannot open " + source.string());
    gzbuffer(in.get(), 1 << 16);

    const std::filesystem::path part = target.string() + ".twpart";
    ::unlink(part.c_str());
    // The stale part file was unlinked first because O_EXCL would otherwise fail on it. O_NOFOLLOW
    // refuses a symbolic link placed at the part path.
    UniqueFd out(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return Fail(error, "Cannot create " + part.string() + ": " + std::generic_category().message(errno));
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        const int n = gzread(in.get(), buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            int code = 0;
            ok = Fail(error, "Cannot decompress " + source.string() + ": " + gzerror(in.get(), &code));
        } else if (n == 0) {
            // A zero read comes both at a clean end and at a cut-off stream, and only the error
            // code tells them apart.
            int code = 0;
            gzerror(in.get(), &code);
            if (code != Z_OK) ok = Fail(error, source.string() + " is damaged or cut short.");
            break;
        } else if (::write(out.get(), buffer.data(), static_cast<std::size_t>(n)) != n) {
            ok = Fail(error, "Cannot write " + part.string() + ": " + std::generic_category().message(errno));
        } else if (StopRequested(stop)) {
            ok = Fail(error, "Stopped");
        }
        if (!ok) break;
    }
    // The part file is closed before the rename, and also on failure before the unlink.
    out.Reset();
    if (ok && ::rename(part.c_str(), target.c_str()) != 0)
        ok = Fail(error, "Cannot create " + target.string() + ": " + std::generic_category().message(errno));
    if (!ok) ::unlink(part.c_str());
    return ok;
}

}  // namespace tw
