/*
 * Decompresses one gzip file through zlib. The magic bytes are checked first, then the descriptor
 * is handed to a gzFile, and a reader lambda feeds CopyIntoFile, which writes the part file and
 * renames it onto the target.
 */
#include "kit/archives/GzipFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <memory>
#include <system_error>

#include "kit/archives/PartFile.h"
#include "platform/UniqueFd.h"

namespace tw {
namespace {

struct GzCloser {
    void operator()(gzFile_s* f) const { gzclose(f); }
};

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
    if (::pread(raw.get(), magic, 2, 0) != 2 || magic[0] != 0x1f || magic[1] != 0x8b)
        return Fail(error, source.string() + " is not a gzip file.");
    // gzdopen takes over the descriptor, so raw releases it; gzclose in GzCloser then closes it.
    std::unique_ptr<gzFile_s, GzCloser> in(gzdopen(raw.release(), "rb"));
    if (!in) return Fail(error, "Cannot open " + source.string());
    gzbuffer(in.get(), 1 << 16);

    const BlockReader read = [&](char* buffer, std::size_t size, std::string& text) -> std::int64_t {
        const int n = gzread(in.get(), buffer, static_cast<unsigned>(size));
        int code = Z_OK;
        if (n < 0) {
            text = "Cannot decompress " + source.string() + ": " + gzerror(in.get(), &code);
            return -1;
        }
        // A read of 0 bytes is a real end only when gzerror reports no error; otherwise the stream
        // stopped before its end.
        if (n == 0) gzerror(in.get(), &code);
        if (code != Z_OK) {
            text = source.string() + " is damaged or cut short.";
            return -1;
        }
        return n;
    };
    std::string text;
    // The text from CopyIntoFile or from the reader goes to *error only on failure.
    return CopyIntoFile(read, target, stop, text) || Fail(error, std::move(text));
}

}  // namespace tw
