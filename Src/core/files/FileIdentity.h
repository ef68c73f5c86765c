// What tells one file from another at a name: its device and inode, size, change time of its
// content and a mark of its first and last bytes. A commit notes the identity of each file it
// puts at a name, so that putting the earlier file back later never replaces a file that another
// run (of this task or of another one writing to the same name) has put there since.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tw {

struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::uint64_t Size = 0;
    std::int64_t ModifiedSeconds = 0;
    std::int64_t ModifiedNanoseconds = 0;
    std::string ContentMark;  // hexadecimal, of the first and last bytes

    // Whether `other` is the same file as far as a later look can tell: its size, time and
    // content mark. The device and inode are left out: a share mounted again may number them
    // anew, and the file is still the one the commit put there.
    bool SameFileAs(const FileIdentity& other) const {
        return Size == other.Size && ModifiedSeconds == other.ModifiedSeconds &&
               ModifiedNanoseconds == other.ModifiedNanoseconds && ContentMark == other.ContentMark;
    }

    // "device:inode:size:seconds.nanoseconds:mark", with no space and no NUL in it.
    std::string ToText() const;
    static std::optional<FileIdentity> FromText(const std::string& text);

    // The identity of the regular file at `path` (links are not followed); nothing when there is
    // no regular file there or it cannot be read.
    static std::optional<FileIdentity> Of(const std::filesystem::path& path);
};

}  // namespace tw
