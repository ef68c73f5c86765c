/*
 * Carries out one extraction in a fixed order of calls. Open makes the target folder, picks the
 * staging folder and checks the declared total against the free space. Then each entry goes
 * through MakeFolder, or through BeginFile, its Write blocks and EndFile, which renames the
 * numbered staged file into place, and Commit ends the extraction. Every folder and file made is
 * recorded in madeFolders_ and madeFiles_, which the destructor takes back unless Commit was
 * called.
 */
#include "kit/archives/ExtractionTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/FolderCreation.h"
#include "platform/WriteAll.h"

namespace fs = std::filesystem;

namespace tw {
namespace {

// The free space is asked for again after this many bytes; the margin absorbs the rest.
constexpr std::uint64_t kSpaceCheckBytes = 4u << 20;

std::string ErrnoText() { return std::generic_category().message(errno); }

// Rounds up to whole mebibytes: 1 byte gives "1 MB", and 1048577 bytes give "2 MB".
std::string MegabytesText(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

}  // namespace

ExtractionTarget::ExtractionTarget(fs::path folder, std::uint64_t freeSpaceMargin)
    : folder_(std::move(folder)), margin_(freeSpaceMargin) {}

// The open staged file is closed and unlinked first, so that the staging folder is empty and rmdir
// can take it; this happens even after Commit.
ExtractionTarget::~ExtractionTarget() {
    DropStagedFile();
    if (!stage_.empty()) ::rmdir(stage_.c_str());
    if (!committed_) RollBack();
}

bool ExtractionTarget::Fail(std::string text) {
    error_ = std::move(text);
    return false;
}

bool ExtractionTarget::MakeFolders(const fs::path& folder) {
    // Each folder made is known and taken back on a failure.
    if (FolderCreationSucceeded(CreatePrivateFolderTree(folder, &madeFolders_))) return true;
    return Fail("Cannot create the folder " + folder.string());
}

// mkdtemp fills the six X with a fresh name. A name equal to the first component of any entry is
// dropped and tried again, up to 16 times, so no entry path can lead into the staging folder.
bool ExtractionTarget::ChooseStage(const std::vector<fs::path>& entries) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string pattern = (folder_ / ".twstage-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return Fail("Cannot create a folder in " + folder_.string() + ": " + ErrnoText());
        const fs::path stage = pattern;
        const fs::path name = stage.filename();
        const bool taken =
            std::any_of(entries.begin(), entries.end(), [&](const fs::path& entry) { return *entry.begin() == name; });
        if (!taken) {
            stage_ = stage;
            return true;
        }
        ::rmdir(stage.c_str());
    }
    return Fail("Cannot find a free staging name in " + folder_.string());
}

bool ExtractionTarget::Open(const std::vector<fs::path>& entries, std::uint64_t declaredBytes) {
    // The folders must exist before Fits runs, because statvfs asks about the staging folder.
    if (!MakeFolders(folder_) || !ChooseStage(entries)) return false;
    return Fits(declaredBytes);
}

bool ExtractionTarget::Fits(std::uint64_t more) {
    struct statvfs space {};
    if (::statvfs(stage_.c_str(), &space) != 0) return Fail("Cannot ask for the free space of " + folder_.string());
    const std::uint64_t available = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
    // The first test keeps the subtraction from wrapping. With 100 MB free and a 64 MB margin, 36
    // MB may still be written, so asking for 40 MB more fails.
    if (available >= margin_ && available - margin_ >= more) return true;
    return Fail("Unpacking would leave less than " + MegabytesText(margin_) + " free on the disk of " +
                folder_.string() + ": " + MegabytesText(more) + " more are needed and " + MegabytesText(available) +
                " are free. Nothing was kept.");
}

bool ExtractionTarget::MakeFolder(const fs::path& relative) { return MakeFolders(folder_ / relative); }

bool ExtractionTarget::BeginFile(const fs::path& relative, std::uint64_t declaredSize) {
    DropStagedFile();
    target_ = folder_ / relative;
    if (!MakeFolders(target_.parent_path())) return false;
    // Staged names are 1, 2, 3 and so on; with O_EXCL and O_NOFOLLOW the open fails rather than
    // reuse a file or follow a link there.
    staged_ = stage_ / std::to_string(++stagedCount_);
    file_.Reset(::open(staged_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file_) {
        staged_.clear();
        return Fail("Cannot create a file in " + stage_.string() + ": " + ErrnoText());
    }
    declared_ = declaredSize;
    written_ = 0;
    return true;
}

bool ExtractionTarget::Write(const char* data, std::size_t size) {
    // written_ never passes declared_, so the subtraction cannot wrap; an entry declared as 0
    // bytes takes no data at all.
    if (size > declared_ - written_)
        return Fail("The entry " + target_.filename().string() + " holds more bytes than its declared " +
                    std::to_string(declared_) + "; the archive is damaged or hostile.");
    sinceCheck_ += size;
    // The counter runs across files. About every 4 MB the free space is asked for again, with only
    // the current block as the amount still needed.
    if (sinceCheck_ >= kSpaceCheckBytes) {
        sinceCheck_ = 0;
        if (!Fits(size)) return false;
    }
    if (!WriteAllBytes(file_.get(), std::string_view(data, size)))
        return Fail("Cannot write " + target_.string() + ": " + ErrnoText());
    written_ += size;
    return true;
}

BlockWriter ExtractionTarget::Writer() {
    // The lambda holds this, so it must not be used after the target is destroyed.
    return [this](const char* data, std::size_t size, std::string& text) {
        if (Write(data, size)) return true;
        text = error_;
        return false;
    };
}

bool ExtractionTarget::EndFile() {
    // fsync comes before the rename, so the name never points at bytes that are only in the cache;
    // a failure leaves staged_ set for DropStagedFile.
    if (::fsync(file_.get()) != 0) return Fail("Cannot write " + target_.string() + ": " + ErrnoText());
    file_.Reset();
    if (::rename(staged_.c_str(), target_.c_str()) != 0)
        return Fail("Cannot create " + target_.string() + ": " + ErrnoText());
    staged_.clear();
    madeFiles_.push_back(target_);
    return true;
}

void ExtractionTarget::DropStagedFile() {
    file_.Reset();
    if (!staged_.empty()) ::unlink(staged_.c_str());
    staged_.clear();
}

// Files are removed before folders, so that folders emptied of them can be removed too.
void ExtractionTarget::RollBack() {
    for (const fs::path& file : madeFiles_) ::unlink(file.c_str());
    // Newest first, and only while empty: a folder that held something before stays.
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) ::rmdir(folder->c_str());
}

}  // namespace tw
