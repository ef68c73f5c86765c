// Where an archive is unpacked. Every file is written in a staging folder that no entry name
// can reach and moved to its place whole; what is written is bounded by the free space that
// must stay on the target's file system and by each entry's declared size; and an extraction
// that fails takes back every file and folder it made.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/archives/PartFile.h"
#include "platform/UniqueFd.h"

namespace tw {

// The space an extraction leaves free on the target's file system unless told otherwise.
constexpr std::uint64_t kDefaultExtractionMargin = 64ull << 20;

class ExtractionTarget {
public:
    ExtractionTarget(std::filesystem::path folder, std::uint64_t freeSpaceMargin);
    // Without Commit, everything made is removed again.
    ~ExtractionTarget();
    ExtractionTarget(const ExtractionTarget&) = delete;
    ExtractionTarget& operator=(const ExtractionTarget&) = delete;

    // Creates the folder and the staging folder; `entries` are the relative paths of all
    // entries, `declaredBytes` the sum of their sizes, which must fit above the margin.
    bool Open(const std::vector<std::filesystem::path>& entries, std::uint64_t declaredBytes);
    bool MakeFolder(const std::filesystem::path& relative);
    // A file entry of `declaredSize` bytes; its bytes follow through Write, then EndFile.
    bool BeginFile(const std::filesystem::path& relative, std::uint64_t declaredSize);
    bool Write(const char* data, std::size_t size);
    // Write as the copy loop of the archive code takes it.
    BlockWriter Writer();
    // Puts the file in its place; without it (a failure) the staged bytes go.
    bool EndFile();
    // The extraction is whole: what was made stays.
    void Commit() { committed_ = true; }

    const std::string& LastError() const { return error_; }

private:
    bool Fail(std::string text);
    bool MakeFolders(const std::filesystem::path& folder);
    bool ChooseStage(const std::vector<std::filesystem::path>& entries);
    // False when `more` bytes would leave less than the margin free.
    bool Fits(std::uint64_t more);
    void DropStagedFile();
    void RollBack();

    std::filesystem::path folder_;
    std::uint64_t margin_;
    std::filesystem::path stage_;
    std::string error_;
    bool committed_ = false;
    std::vector<std::filesystem::path> madeFolders_;  // in the order they were made
    std::vector<std::filesystem::path> madeFiles_;
    UniqueFd file_;
    std::filesystem::path staged_;
    std::filesystem::path target_;
    std::uint64_t declared_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t stagedCount_ = 0;
    // Bytes written since the free space was last asked for.
    std::uint64_t sinceCheck_ = 0;
};

}  // namespace tw
