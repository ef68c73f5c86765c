#include "core/files/CommitPutBack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "core/files/AtomicFile.h"

namespace tw {

namespace {

namespace fs = std::filesystem;

bool SameFile(const fs::path& one, const fs::path& other) {
    struct stat a {};
    struct stat b {};
    return ::lstat(one.c_str(), &a) == 0 && ::lstat(other.c_str(), &b) == 0 && a.st_ino == b.st_ino &&
           a.st_dev == b.st_dev;
}

bool Absent(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// Whether the name still holds the file the commit put there; an unknown file (a journal of an
// earlier version) is taken for it.
bool HoldsPlaced(const CommitName& name) {
    if (!name.Placed) return true;
    const std::optional<FileIdentity> now = FileIdentity::Of(name.Target);
    return now && now->SameFileAs(*name.Placed);
}

// "<name>.<mark>.kept" as "<stem>.<mark><extension>" ("fixed.<mark>.sql", "fixed.sql.<mark>.zip",
// "fixed.sql.<mark>.tar.gz"), so that a restore still knows it by its extension; empty when that
// name is taken.
fs::path LeftAsideName(const fs::path& kept) {
    std::string name = kept.filename().string();
    name.resize(name.size() - std::string_view(".kept").size());
    const std::size_t markDot = name.find_last_of('.');
    if (markDot == std::string::npos) return {};
    const std::string mark = name.substr(markDot + 1);
    const std::string target = name.substr(0, markDot);
    std::size_t extension = target.ends_with(".tar.gz") ? target.size() - 7 : target.find_last_of('.');
    if (extension == std::string::npos || extension == 0) extension = target.size();
    const fs::path aside =
        kept.parent_path() / (target.substr(0, extension) + "." + mark + target.substr(extension));
    struct stat st {};
    return ::lstat(aside.c_str(), &st) == 0 ? fs::path() : aside;
}

}  // namespace

bool IsRegularFileAt(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void SyncFoldersOf(const std::vector<fs::path>& files) {
    std::vector<fs::path> folders;
    for (const fs::path& file : files)
        if (std::find(folders.begin(), folders.end(), file.parent_path()) == folders.end())
            folders.push_back(file.parent_path());
    for (const fs::path& folder : folders) SyncFolder(folder);
}

PutBackResult PutNamesBack(const std::vector<CommitName>& names) {
    PutBackResult result;
    std::vector<fs::path> targets;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        targets.push_back(name->Target);
        if (name->Kept.empty()) {
            // The name held nothing before: the new file goes, and only that one.
            if (!IsRegularFileAt(name->Target)) continue;
            if (HoldsPlaced(*name)) {
                if (::unlink(name->Target.c_str()) == 0) result.Removed.push_back(name->Target);
            } else {
                result.LeftAlone.emplace_back(name->Target, fs::path());
            }
            continue;
        }
        // A name whose file was never kept aside (the run ended before) still holds it.
        if (!IsRegularFileAt(name->Kept)) continue;
        // A rename between two links of one file changes nothing: then the name holds it already
        // (the run ended before its new file took the name).
        if (SameFile(name->Kept, name->Target)) {
            ::unlink(name->Kept.c_str());
            continue;
        }
        if (!Absent(name->Target) && !HoldsPlaced(*name)) {
            // Another run's file has the name now. The earlier file is still a backup (maybe the
            // one this task recorded): it leaves the kept files' names, which the next runs would
            // otherwise give back to the name, for one the user can restore from.
            const fs::path aside = LeftAsideName(name->Kept);
            if (!aside.empty() && ::rename(name->Kept.c_str(), aside.c_str()) == 0)
                result.LeftAlone.emplace_back(name->Target, aside);
            else
                result.LeftAlone.emplace_back(name->Target, name->Kept);
            continue;
        }
        if (::rename(name->Kept.c_str(), name->Target.c_str()) == 0)
            result.PutBack.emplace_back(name->Target, name->Kept);
        else
            result.Whole = false;
    }
    SyncFoldersOf(targets);
    return result;
}

}  // namespace tw
