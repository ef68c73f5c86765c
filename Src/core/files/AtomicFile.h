// Whole-file reads and crash-safe whole-file writes of the data files, and the durable files
// that backups are made of.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/UniqueFd.h"

namespace tw {

// false when the file cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

// Writes the bytes to a new temporary file in the target's folder, flushes it to disk and
// renames it over the target, so that a crash or a full disk never leaves a half-written
// file: either the old content or the new one is there. false (the target untouched and the
// temporary file removed) on any failure.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// Removes, below the folder, the temporary files of saves that were killed before their
// rename: those of WriteFileAtomically's naming that no running process holds. The number
// removed.
int RemoveAbandonedSaveFiles(const std::filesystem::path& folder);

// A backup file (or archive) that counts only once it is whole and on disk. It is written under
// a temporary name beside its target ("<target>.XXXXXX.part", private to the user), flushed to
// disk and closed with the result checked (Finish), and only then renamed over the target, with
// the folder flushed after it (Commit). Until Commit the target keeps whatever it held; a file
// that is dropped, or whose owner ends before Commit, is removed. A process killed meanwhile
// leaves a ".part" file that no restore takes for a backup, and that RemoveAbandonedPartFiles
// removes later: while a DurableFile holds its ".part" file it keeps an advisory lock on it.
class DurableFile {
public:
    DurableFile() = default;
    ~DurableFile() { Discard(); }
    DurableFile(DurableFile&& other) noexcept;
    DurableFile& operator=(DurableFile&& other) noexcept;
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    // Creates the temporary file beside `target` and keeps it open for writing. False with
    // Error() set.
    bool Create(const std::filesystem::path& target);
    // Takes over a file that a library wrote whole at `written` (a TemporaryPathBeside of the
    // target), so that Finish and Commit put it in place. `held` is the hold TemporaryPathBeside
    // gave: it is kept when it still holds the file at `written` (a library may have replaced
    // that file by another one), else the new file is held.
    bool Adopt(const std::filesystem::path& written, const std::filesystem::path& target, UniqueFd held);

    int fd() const { return fd_.get(); }
    bool IsOpen() const { return fd_.valid(); }
    const std::filesystem::path& TemporaryPath() const { return temp_; }

    // Writes every byte; false with Error() set.
    bool Write(std::string_view bytes);
    // Flushes the file to disk and closes it, both checked. False with Error() set.
    bool Finish();
    // Finishes the file when still open, renames it over the target and flushes the folder.
    // False with Error() set: the target then keeps what it held, unless only the flush of the
    // folder failed, when the new file is in place (Renamed()) but its name may not survive a
    // crash.
    bool Commit();
    // Finishes the file when still open and renames it over the target, without flushing the
    // folder (the caller flushes each folder once after renaming several files). False with
    // Error() set: the target keeps what it held.
    bool Rename();
    bool Renamed() const { return renamed_; }
    const std::filesystem::path& Target() const { return target_; }
    // Removes the temporary file (nothing happens after Commit).
    void Discard();

    // The system's error number of the last failure (errno).
    int Error() const { return error_; }
    // The system's text of that failure.
    std::string ErrorText() const;

private:
    bool Fail();

    // Holds the advisory lock on the ".part" file (a descriptor of its own: closing the written
    // one at Finish must not let it go).
    bool HoldTemporary();

    UniqueFd fd_;
    UniqueFd held_;
    bool renamed_ = false;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int error_ = 0;
    // Bytes written, and how many of them the disk has been asked to take already.
    std::uint64_t written_ = 0;
    std::uint64_t started_ = 0;
};

// A name beside `target` that no file has, for a library to write a whole file into before a
// DurableFile adopts it: "<target>.XXXXXX.part". Empty when none could be reserved. `held`
// receives a descriptor that holds the file's lock for as long as it stays open.
std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target, UniqueFd& held);

// A descriptor of its own on the file at `file`, holding the file's advisory lock, or an invalid
// one (errno set) when the file cannot be opened or is no longer at that name once locked.
UniqueFd HoldFileLock(const std::filesystem::path& file);

// 0, or the errno of the failure. A file system that cannot flush folders (EINVAL) has nothing
// to flush.
int SyncFolder(const std::filesystem::path& folder);

// Whether an unfinished file is one the caller may clear: it gets the path the file was to take
// (the ".part" file's target).
// Whether the unfinished file `part`, which would have become `target`, may go.
using PartFileOwner = std::function<bool(const std::filesystem::path& target, const std::filesystem::path& part)>;

// Removes, in the folder and in the folders directly below it, the ".part" files of backups that
// no running write holds (their program was killed), and the ZIP library's temporary files
// beside them ("<name>.XXXXXX.part.xxxxxx", into which it writes an archive before renaming it
// over the ".part" file) whose ".part" file no write holds. With `owned`, only those whose
// target it accepts. Links and other files are never touched. The number removed.
int RemoveAbandonedPartFiles(const std::filesystem::path& folder, const PartFileOwner& owned = {});

}  // namespace tw
