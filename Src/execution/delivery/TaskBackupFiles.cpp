#include "execution/delivery/TaskBackupFiles.h"

#include <system_error>

#include "core/files/ReplacingCommit.h"
#include "core/text/TextHelpers.h"
#include "execution/delivery/BackupFileWriterOf.h"
#include "platform/PathText.h"
#include "stores/ScratchFolder.h"
#include "stores/TaskOwner.h"

namespace tw {

namespace {

namespace fs = std::filesystem;

// The suffixes every name may carry after its own part: a fragment's number, the number that
// tells two files of one run apart, ".sql", and the archive extensions.
constexpr wchar_t kFragment[] = L"(_inc[0-9]{3,}|_diff[0-9]{3,})?";
constexpr wchar_t kArchive[] = L"(\\.zip|\\.tar\\.gz|\\.exe)";
constexpr wchar_t kDate[] = L"[0-9]{4}-[0-9]{2}-[0-9]{2}";
constexpr wchar_t kTime[] = L"[0-9]{2}-[0-9]{2}-[0-9]{2}";

std::wstring Literal(std::wstring text) {
    // As the writer makes a file name of it.
    SanitizeFileName(text);
    std::wstring escaped;
    for (const wchar_t ch : text) {
        if (std::wstring_view(L".^$|()[]{}*+?\\").find(ch) != std::wstring_view::npos) escaped += L'\\';
        escaped += ch;
    }
    return escaped;
}

enum class DatabasePart { Listed, Captured };

// The task's databases as the writer puts them into a name: those its selection lists. A name
// with another database in it is not the task's: "%DATABASE%" as any text made every archive and
// SQL file of the folder (the user's "taxes.zip") one of the task's names.
std::wstring ListedDatabases(const TTask& task) {
    std::wstring alternatives;
    for (const TDatabaseItem& database : task.BackupOptions.arrDatabase) {
        if (database.SelectState == 0 || database.IsDelete != 0 || database.Name.empty()) continue;
        alternatives += (alternatives.empty() ? L"" : L"|") + Literal(database.Name);
    }
    // No database listed: no name of a database is the task's.
    return alternatives.empty() ? std::wstring(L"(?!x)x") : L"(" + alternatives + L")";
}

// The name pattern with its placeholders as the writer expands them. Captured: the first
// database is the expression's first group, as short as the rest of the name allows (so that a
// fragment's suffix after it is not taken for a part of it), and every later one the same text.
std::wstring PatternExpression(const std::wstring& pattern, const TTask& task,
                               DatabasePart database = DatabasePart::Listed) {
    constexpr std::wstring_view kDatabase = L"%DATABASE%";
    const struct {
        const wchar_t* placeholder;
        std::wstring expression;
    } placeholders[] = {
        {L"%TASKNAME%", Literal(task.Name)},
        {L"%HOST%", Literal(task.SourceServer.Host)},
        {L"%DATE%", kDate},
        {L"%TIME%", kTime},
    };
    std::wstring expression;
    std::wstring literal;
    bool databaseSeen = false;
    for (std::size_t at = 0; at < pattern.size();) {
        std::wstring placed;
        std::size_t length = 0;
        if (pattern.compare(at, kDatabase.size(), kDatabase) == 0) {
            placed = database == DatabasePart::Listed ? ListedDatabases(task) : databaseSeen ? L"\\1" : L"(.*?)";
            databaseSeen = true;
            length = kDatabase.size();
        }
        for (const auto& p : placeholders) {
            const std::wstring_view name(p.placeholder);
            if (length != 0 || pattern.compare(at, name.size(), name) != 0) continue;
            placed = p.expression;
            length = name.size();
        }
        if (length == 0) {
            literal += pattern[at++];
            continue;
        }
        expression += Literal(literal) + placed;
        literal.clear();
        at += length;
    }
    return expression + Literal(literal);
}

std::wstring FixedExpression(const std::wstring& name) {
    const std::size_t dot = name.find_last_of(L'.');
    const std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
    return Literal(stem) + kFragment + Literal(extension) + kArchive + L"?";
}

fs::path Resolved(const std::wstring& folder) {
    if (folder.empty()) return {};
    std::error_code error;
    fs::path resolved = fs::canonical(WideToPath(folder), error);
    return error ? fs::path() : resolved;
}

bool IsRunFolderName(const std::wstring& name) {
    static const std::wregex runFolder(std::wstring(kDate) + L"_" + kTime);
    return std::regex_match(name, runFolder);
}

// True when `inner` is `outer` or lies below it; both are resolved.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
    auto part = inner.begin();
    for (const fs::path& level : outer) {
        if (level.empty()) continue;  // the trailing separator of a folder
        if (part == inner.end() || *part != level) return false;
        ++part;
    }
    return true;
}

}  // namespace

std::optional<std::wstring> DatabaseInFileName(const TTask& task, const std::wstring& name) {
    const std::wstring& pattern = task.BackupFilesOptions.SplitFileWithNoNameFormat;
    if (pattern.find(L"%DATABASE%") == std::wstring::npos) return std::nullopt;
    try {
        const std::wregex expression(PatternExpression(pattern, task, DatabasePart::Captured) + kFragment + L"(\\.sql" +
                                     kArchive + L"?|" + kArchive + L")");
        std::wsmatch found;
        if (!std::regex_match(name, found, expression)) return std::nullopt;
        return found[1].str();
    } catch (const std::regex_error&) {
        // A name the matcher gives up on (too much to try) is read as one without a database.
        return std::nullopt;
    }
}

TaskBackupFiles::TaskBackupFiles(const TTask& task, bool scratch) {
    const TBackupFilesOptions& files = task.BackupFilesOptions;
    if (files.DataToNew == 1) {
        const std::wstring& fixed = files.DataToSameFilePath;
        const std::size_t slash = fixed.find_last_of(L'/');
        if (slash != std::wstring::npos && slash + 1 < fixed.size()) {
            folder_ = Resolved(fixed.substr(0, slash + 1));
            names_ = std::wregex(FixedExpression(fixed.substr(slash + 1)));
        }
    } else {
        folder_ = Resolved(files.DataToNewPath);
        runFolders_ = true;
        names_ = std::wregex(PatternExpression(files.SplitFileWithNoNameFormat, task) + kFragment +
                             L"(_[0-9]+)?(\\.sql" + kArchive + L"?|" + kArchive + L")");
    }
    if (scratch) scratch_ = Resolved(ScratchFolder());
    owner_ = TaskOwnerOf(task);
}

bool TaskBackupFiles::NameIsOwn(const std::wstring& name) const {
    return !ReplacingCommit::IsKeptName(WideToPath(name)) && std::regex_match(name, names_);
}

bool TaskBackupFiles::Holds(const fs::path& file) const {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error)) || error) return false;
    const std::optional<Place> place = PlaceOf(file);
    if (!place) return false;
    if (*place == Place::Scratch) return true;
    if (ReplacingCommit::IsKeptName(file)) return false;
    // A file that says whose it is is judged by that alone: the task's name, host or pattern may
    // have changed since, and another task's file may bear one of this task's names.
    if (const std::optional<BackupFileWriter> writer = BackupFileWriterOf(file))
        return !owner_.empty() && writer->Task == owner_;
    return NameIsOwn(PathToWide(file.filename()));
}

bool TaskBackupFiles::Names(const fs::path& file) const {
    const std::optional<Place> place = PlaceOf(file);
    if (!place) return false;
    return *place == Place::Scratch || NameIsOwn(PathToWide(file.filename()));
}

bool TaskBackupFiles::MayClearPart(const fs::path& target, const fs::path& part) const {
    const std::optional<Place> place = PlaceOf(target);
    if (!place) return false;
    if (*place == Place::Scratch) return true;
    if (const std::optional<BackupFileWriter> writer = BackupFileWriterOf(part))
        return !owner_.empty() && writer->Task == owner_;
    // A backup file says whose it is from its first lines on: one that does not is another
    // program's, or was cut before it said it. An archive says it only once whole: its name tells.
    const std::wstring name = PathToWide(target.filename());
    return !name.ends_with(L".sql") && NameIsOwn(name);
}

std::optional<TaskBackupFiles::Place> TaskBackupFiles::PlaceOf(const fs::path& file) const {
    std::error_code error;
    if (!file.has_parent_path()) return std::nullopt;
    const fs::path folder = fs::canonical(file.parent_path(), error);
    if (error) return std::nullopt;
    if (!scratch_.empty() && IsWithin(folder, scratch_)) return Place::Scratch;
    if (folder_.empty()) return std::nullopt;
    if (folder == folder_ ||
        (runFolders_ && folder.parent_path() == folder_ && IsRunFolderName(PathToWide(folder.filename()))))
        return Place::BackupFolder;
    return std::nullopt;
}

}  // namespace tw
