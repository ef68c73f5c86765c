/*
 * Builds a self-extracting file. The ZIP's end record, and its ZIP64 end record when there is one,
 * give the start of the central directory. The bytes from there to the end are read as the tail,
 * and ShiftTail adds the extractor's size to every offset in them. The extractor, the ZIP up to
 * its central directory and the shifted tail are then written to a private part file, which is
 * made executable and renamed onto the output.
 */
#include "kit/archives/SelfExtractorWriter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/PrivateFile.h"

namespace fs = std::filesystem;

namespace tw {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEnd64Signature = 0x06064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;

// Reads little-endian, as ZIP stores numbers: the bytes 50 4B 05 06 give 0x06054b50.
std::uint64_t Get(const std::vector<char>& b, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

void Put(std::vector<char>& b, std::size_t at, int bytes, std::uint64_t v) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// Moves the offsets in the tail of a ZIP (central directory to end) by `shift`. `tailStart`
// is where the tail began in the original file.
bool ShiftTail(std::vector<char>& tail, std::uint64_t tailStart, std::uint64_t shift, std::string* error) {
    // An end record is at least 22 bytes. The scan walks back from the last possible place until
    // it finds a signature whose comment length ends exactly at the tail's end, so a signature
    // inside a comment is passed over.
    if (tail.size() < 22) return Fail(error, "not a ZIP archive");
    std::size_t end = tail.size() - 22;
    for (;;) {
        if (Get(tail, end, 4) == kEndSignature && end + 22 + Get(tail, end + 20, 2) == tail.size()) break;
        if (end == 0) return Fail(error, "not a ZIP archive");
        --end;
    }
    // Offset 16 of the end record holds where the central directory starts, and offset 12 holds
    // its size.
    std::uint64_t cdOffset = Get(tail, end + 16, 4);
    std::uint64_t cdSize = Get(tail, end + 12, 4);
    // A ZIP64 locator is the 20 bytes right before the end record; its offset 8 names where the
    // 56-byte ZIP64 end record starts in the file.
    const bool zip64 = end >= 20 && Get(tail, end - 20, 4) == kEnd64LocatorSignature;
    if (zip64) {
        const std::uint64_t record = Get(tail, end - 20 + 8, 8);
        // The record must lie wholly inside the tail, measured from tailStart.
        if (record < tailStart || record - tailStart + 56 > tail.size()) return Fail(error, "damaged ZIP64 end record");
        const std::size_t at = static_cast<std::size_t>(record - tailStart);
        if (Get(tail, at, 4) != kEnd64Signature) return Fail(error, "damaged ZIP64 end record");
        cdOffset = Get(tail, at + 48, 8);
        cdSize = Get(tail, at + 40, 8);
        Put(tail, at + 48, 8, cdOffset + shift);
        Put(tail, end - 20 + 8, 8, record + shift);
        // A 32-bit field of 0xFFFFFFFF already defers to ZIP64 and stays as it is. Any other value
        // is shifted, or set to 0xFFFFFFFF if it would reach that value.
        if (Get(tail, end + 16, 4) != kMax32) {
            if (Get(tail, end + 16, 4) + shift >= kMax32)
                Put(tail, end + 16, 4, kMax32);
            else
                Put(tail, end + 16, 4, Get(tail, end + 16, 4) + shift);
        }
    } else {
        // Without ZIP64 every offset must stay below 0xFFFFFFFF: a directory at 4294000000 with a
        // 1000000-byte extractor fails.
        if (cdOffset + shift >= kMax32) return Fail(error, "the archive is too large for a self-extracting file");
        Put(tail, end + 16, 4, cdOffset + shift);
    }
    // cdOffset still holds the unshifted value. It must equal tailStart, because the tail was read
    // from there and its entries are walked from index 0.
    if (cdOffset != tailStart || cdSize > tail.size()) return Fail(error, "damaged central directory");

    std::size_t at = 0;
    // Each central header is 46 fixed bytes followed by its name, extra field and comment, whose
    // lengths sit at offsets 28, 30 and 32; offset 42 holds the local header's position.
    while (at + 46 <= cdSize) {
        if (Get(tail, at, 4) != kCentralSignature) return Fail(error, "damaged central directory");
        const std::size_t nameLength = Get(tail, at + 28, 2);
        const std::size_t extraLength = Get(tail, at + 30, 2);
        const std::size_t commentLength = Get(tail, at + 32, 2);
        const std::uint64_t local = Get(tail, at + 42, 4);
        if (local != kMax32) {
            if (local + shift >= kMax32) return Fail(error, "the archive is too large for a self-extracting file");
            Put(tail, at + 42, 4, local + shift);
        } else {
            // The real offset sits in the ZIP64 extra field, after the sizes that overflowed.
            std::size_t extra = at + 46 + nameLength;
            // The ZIP64 field stores the uncompressed size, the compressed size and the local
            // offset in that order, each present only when its 32-bit field is 0xFFFFFFFF. With
            // both sizes overflowed, the offset starts 16 bytes into the field's data.
            const std::size_t extraEnd = extra + extraLength;
            bool done = false;
            while (extra + 4 <= extraEnd && !done) {
                const std::size_t id = Get(tail, extra, 2);
                const std::size_t size = Get(tail, extra + 2, 2);
                if (id == 0x0001) {
                    std::size_t field = extra + 4;
                    if (Get(tail, at + 24, 4) == kMax32) field += 8;
                    if (Get(tail, at + 20, 4) == kMax32) field += 8;
                    if (field + 8 > extra + 4 + size) return Fail(error, "damaged ZIP64 field");
                    Put(tail, field, 8, Get(tail, field, 8) + shift);
                    done = true;
                }
                extra += 4 + size;
            }
            // A header that defers its offset to ZIP64 but carries no 0x0001 field cannot be
            // shifted.
            if (!done) return Fail(error, "damaged ZIP64 field");
        }
        at += 46 + nameLength + extraLength + commentLength;
    }
    return true;
}

}  // namespace

// The shift is the extractor's size, because every offset counts from the start of the whole
// output file.
bool WriteSelfExtractor(const fs::path& extractor, const fs::path& zipPath, const fs::path& outPath, std::string* error,
                        const fs::path& shownAs) {
    const std::string shown = (shownAs.empty() ? outPath : shownAs).string();
    // "Cannot <what> <the file>", with the system's reason when it gave one (errno stays set).
    const auto writeFailure = [&](const char* what, int system) {
        errno = system;
        return Fail(error,
                    std::string(what) + shown + (system != 0 ? ": " + std::generic_category().message(system) : ""));
    };
    std::error_code ec;
    const std::uint64_t shift = fs::file_size(extractor, ec);
    if (ec || shift == 0) return Fail(error, "Cannot read the extractor " + extractor.string());
    const std::uint64_t zipSize = fs::file_size(zipPath, ec);
    if (ec) return Fail(error, "Cannot read " + zipPath.string());

    std::ifstream zip(zipPath, std::ios::binary);
    // The central directory and the end records are at most this far from the end in the
    // archives we write; read from the central directory's start as the end record gives it.
    std::vector<char> probe(static_cast<std::size_t>(std::min<std::uint64_t>(zipSize, 65557 + 76)));
    zip.seekg(static_cast<std::streamoff>(zipSize - probe.size()));
    if (!zip.read(probe.data(), static_cast<std::streamsize>(probe.size())))
        return Fail(error, "Cannot read " + zipPath.string());
    // Find the central directory start through a shift of 0 on the probe: ShiftTail needs the
    // whole tail, so locate it first.
    std::uint64_t cdStart = 0;
    {
        std::size_t end = probe.size() >= 22 ? probe.size() - 22 : 0;
        bool found = false;
        for (;;) {
            if (probe.size() >= 22 && Get(probe, end, 4) == kEndSignature &&
                end + 22 + Get(probe, end + 20, 2) == probe.size()) {
                found = true;
                break;
            }
            if (end == 0) break;
            --end;
        }
        if (!found) return Fail(error, zipPath.string() + " is not a ZIP archive.");
        cdStart = Get(probe, end + 16, 4);
        // With ZIP64 the 32-bit offset may be 0xFFFFFFFF, so the real offset is read from the
        // ZIP64 end record at its absolute place in the file.
        if (end >= 20 && Get(probe, end - 20, 4) == kEnd64LocatorSignature) {
            const std::uint64_t record = Get(probe, end - 20 + 8, 8);
            std::vector<char> rec(56);
            zip.seekg(static_cast<std::streamoff>(record));
            if (!zip.read(rec.data(), 56) || Get(rec, 0, 4) != kEnd64Signature)
                return Fail(error, "damaged ZIP64 end record in " + zipPath.string());
            cdStart = Get(rec, 48, 8);
        }
    }
    if (cdStart > zipSize) return Fail(error, "damaged central directory in " + zipPath.string());
    std::vector<char> tail(static_cast<std::size_t>(zipSize - cdStart));
    zip.clear();
    zip.seekg(static_cast<std::streamoff>(cdStart));
    if (!zip.read(tail.data(), static_cast<std::streamsize>(tail.size())))
        return Fail(error, "Cannot read " + zipPath.string());
    std::string why;
    // Only the tail is rewritten; the bytes before the central directory are copied as they are.
    if (!ShiftTail(tail, cdStart, shift, &why)) return Fail(error, zipPath.string() + ": " + why);

    const fs::path part = outPath.string() + ".twpart";
    {
        // The stream keeps the mode of a file that is there: a private one.
        if (!OpenPrivateFile(part, O_WRONLY | O_TRUNC)) return writeFailure("Cannot create ", errno);
        errno = 0;
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return writeFailure("Cannot create ", errno);
        std::ifstream stub(extractor, std::ios::binary);
        if (!stub) return Fail(error, "Cannot read the extractor " + extractor.string());
        errno = 0;
        out << stub.rdbuf();
        zip.clear();
        zip.seekg(0);
        std::vector<char> buffer(1 << 16);
        // Copies the ZIP from its start up to the central directory, 64 KiB at a time, and stops
        // early if a read or a write fails.
        std::uint64_t left = cdStart;
        while (left > 0 && out) {
            const auto n = static_cast<std::streamsize>(std::min<std::uint64_t>(left, buffer.size()));
            if (!zip.read(buffer.data(), n)) break;
            out.write(buffer.data(), n);
            left -= static_cast<std::uint64_t>(n);
        }
        out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
        out.flush();
        // Bytes still left mean the ZIP could not be read, which is reported without a system
        // reason; otherwise the output stream failed and errno gives its reason.
        if (left != 0 || !out) {
            const int system = left != 0 ? 0 : errno;
            out.close();
            fs::remove(part, ec);
            if (left == 0) return writeFailure("Cannot write ", system);
            errno = 0;
            return Fail(error, "Cannot read " + zipPath.string());
        }
        // close flushes the last buffered bytes, so it can fail on its own.
        out.close();
        if (!out) {
            const int system = errno;
            fs::remove(part, ec);
            return writeFailure("Cannot write ", system);
        }
    }
    ::chmod(part.c_str(), 0755);
    // On failure the part file is removed, and the rename's error code becomes the reason.
    fs::rename(part, outPath, ec);
    if (ec) {
        const int system = ec.value();
        fs::remove(part, ec);
        return writeFailure("Cannot write ", system);
    }
    return true;
}

}  // namespace tw
