#include "engine/files/BackupChainReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <unordered_set>

#include "engine/files/BackupFileHeader.h"
#include "engine/script/MappedFileReader.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "platform/UniqueFd.h"

namespace {

bool StartsWith(const std::wstring& text, std::wstring_view prefix) { return text.starts_with(prefix); }

// The line without the first occurrence of its prefix.
std::wstring RestOf(const std::wstring& line, std::wstring_view prefix) {
    std::wstring rest = line;
    const size_t at = rest.find(prefix);
    if (at != std::wstring::npos) rest.erase(at, prefix.size());
    return rest;
}

// The first lines of a header, carriage return and line feed pairs read as line feeds.
std::vector<std::wstring> HeaderLines(std::string_view text) {
    std::vector<std::wstring> lines;
    size_t from = 0;
    while (from <= text.size() && lines.size() <= static_cast<size_t>(tw::kHeaderFileNumberLine)) {
        size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(from, end - from);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(tw::Cp437ToWide(line));
        from = end + 1;
    }
    return lines;
}

// Everything a file holds from `offset` on, at most `length` bytes; false when unreadable.
bool ReadAt(int fd, std::uint64_t offset, std::size_t length, std::string& bytes) {
    bytes.resize(length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
}

// "-- File 2 of 3": the file's number and the count, both above 0 and the number not above the
// count; for any other line false, and both are left as they were.
bool ReadFileNumberLine(const std::wstring& line, int& number, int& count) {
    if (!StartsWith(line, tw::kHeaderFileNumberPrefix)) return false;
    const std::wstring rest = line.substr(tw::kHeaderFileNumberPrefix.size());
    const size_t infix = rest.find(tw::kHeaderFileCountInfix);
    if (infix == std::wstring::npos) return false;
    const auto whole = [](const std::wstring& digits) {
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
            return 0;
        return std::stoi(digits);
    };
    const int readNumber = whole(rest.substr(0, infix));
    const int readCount = whole(rest.substr(infix + tw::kHeaderFileCountInfix.size()));
    if (readNumber <= 0 || readNumber > readCount) return false;
    number = readNumber;
    count = readCount;
    return true;
}

bool IsLineEndOrBlank(char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t'; }

// Whether the text opens with the first line of our header, or with a part of it when that is
// all there is.
bool OpensOurHeader(std::string_view head) {
    const std::wstring_view line = tw::kHeaderProductLine;
    // The product's name without the version: every version of ours writes it.
    const std::string product = tw::WideToCp437(line.substr(0, line.rfind(L' ') + 1));
    return head.starts_with(product) || (!head.empty() && std::string_view(product).starts_with(head));
}

// A header of ours with time codes ends after line 16, the line that names the completion line
// (or the end line, in headers written before there was one): a file that stops before that
// line is whole was cut inside its header.
bool HeaderIsWhole(std::string_view head, const std::vector<std::wstring>& lines) {
    if (!HasDumpHeaderLines(head)) return false;
    if (!StartsWith(lines[tw::kHeaderTimeCodeLine], tw::kHeaderTimeCodePrefix)) return true;
    const auto lineFeeds = std::count(head.begin(), head.end(), '\n');
    const std::wstring& closing = lines[tw::kHeaderEndsWithLine];
    return lineFeeds > tw::kHeaderEndsWithLine &&
           (StartsWith(closing, tw::kHeaderEndsWithPrefix) || StartsWith(closing, L"-- -"));
}

// How many of a file's last bytes hold its last line: the completion line, the mark of what the
// file lacks and the line ends after them.
std::size_t EndBytesNeeded(std::size_t completionLine) { return completionLine + tw::kIncompleteMarkMaxBytes + 4096; }

}  // namespace

BackupFileEnd BackupFileEndOf(std::string_view head, std::string_view tail, std::wstring* missing) {
    if (OpensOurHeader(head) && !HeaderIsWhole(head, HeaderLines(head))) return BackupFileEnd::HeaderCut;
    if (!HasDumpHeaderLines(head)) return BackupFileEnd::NotNamed;
    const std::vector<std::wstring> lines = HeaderLines(head);
    if (lines.size() <= static_cast<size_t>(tw::kHeaderEndsWithLine) ||
        !StartsWith(lines[tw::kHeaderTimeCodeLine], tw::kHeaderTimeCodePrefix) ||
        !StartsWith(lines[tw::kHeaderEndsWithLine], tw::kHeaderEndsWithPrefix))
        return BackupFileEnd::NotNamed;
    const std::string expected = tw::WideToCp437(RestOf(lines[tw::kHeaderEndsWithLine], tw::kHeaderEndsWithPrefix));
    // The completion line is the file's last line, followed by the line terminator alone.
    std::string_view end = tail.substr(tail.size() - std::min(tail.size(), EndBytesNeeded(expected.size())));
    while (!end.empty() && IsLineEndOrBlank(end.back())) end.remove_suffix(1);
    if (expected.empty()) return BackupFileEnd::CutShort;
    // The last line: the completion line alone, or followed by the mark of what the file lacks.
    const std::size_t lineStart = end.find_last_of('\n');
    if (lineStart == std::string_view::npos) return BackupFileEnd::CutShort;
    std::string_view last = end.substr(lineStart + 1);
    if (last == expected) return BackupFileEnd::Complete;
    // The blanks at the line's end were taken off above: a mark whose list of what the run lacks
    // is blank ends with its prefix's own blank gone, and still marks the file as lacking.
    const std::string mark = tw::WideToCp437(tw::kIncompleteMarkPrefix);
    const std::string_view markHead = std::string_view(mark).substr(0, mark.find_last_not_of(' ') + 1);
    if (!last.starts_with(expected) || !last.substr(expected.size()).starts_with(markHead))
        return BackupFileEnd::CutShort;
    std::string_view lacks = last.substr(expected.size() + markHead.size());
    lacks.remove_prefix(std::min(lacks.size(), mark.size() - markHead.size()));
    if (missing) *missing = tw::Cp437ToWide(lacks);
    return BackupFileEnd::Incomplete;
}

BackupFileEnd CheckBackupFileEnd(const std::wstring& path, std::wstring* missing) {
    const tw::UniqueFd fd(::open(tw::WideToPath(path).c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return BackupFileEnd::Unreadable;
    std::string head;
    if (!ReadAt(fd.get(), 0, kBackupFileHeadBytes, head)) return BackupFileEnd::Unreadable;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(size, kBackupFileTailBytes));
    std::string tail;
    if (!ReadAt(fd.get(), size - length, length, tail)) return BackupFileEnd::Unreadable;
    return BackupFileEndOf(head, tail, missing);
}

int CBackupChainReader::ReadHeader(TBackupChainEntry& entry, const std::wstring& expected) const {
    std::string text;
    {
        CMappedFileReader reader;
        if (reader.Open(entry.Path) != 0) return -1;
        if (reader.ReadChunk(text, static_cast<std::uint32_t>(std::max(ChunkSize, 0))) < 0) return -1;
        reader.Close();
    }
    if (!HasDumpHeaderLines(text)) return expected.empty() ? 1 : -1;
    const std::vector<std::wstring> lines = HeaderLines(text);
    if (lines.size() < static_cast<size_t>(tw::kHeaderMinLineFeeds) ||
        !StartsWith(lines[tw::kHeaderTimeCodeLine], tw::kHeaderTimeCodePrefix))
        return expected.empty() ? 1 : -1;

    const std::wstring timeCode = RestOf(lines[tw::kHeaderTimeCodeLine], tw::kHeaderTimeCodePrefix);
    if (!expected.empty() && expected != timeCode) return -1;
    entry.TimeCode = timeCode;
    entry.Writer = tw::WriterInText(text);

    const std::wstring& kind = lines[tw::kHeaderKindLine];
    const std::wstring& behindFile = lines[tw::kHeaderBehindFileLine];
    const std::wstring& behindTime = lines[tw::kHeaderBehindTimeCodeLine];
    if (kind == tw::kHeaderFullKind) {
        entry.Type = BackupType::Full;
        entry.BehindTimeCode.clear();
        entry.EarlierFile =
            StartsWith(behindFile, tw::kHeaderBehindFilePrefix) ? RestOf(behindFile, tw::kHeaderBehindFilePrefix) : L"";
        // Only a fragment's chain follows it: a file chosen on its own restores its database.
        entry.BehindFile = !expected.empty() ? entry.EarlierFile : std::wstring();
        entry.FileNumber = entry.FileCount = 0;
        if (lines.size() > static_cast<size_t>(tw::kHeaderFileNumberLine) &&
            StartsWith(lines[tw::kHeaderEndsWithLine], tw::kHeaderEndsWithPrefix))
            ReadFileNumberLine(lines[tw::kHeaderFileNumberLine], entry.FileNumber, entry.FileCount);
        return 0;
    }
    if (kind == tw::kHeaderIncrementalKind || kind == tw::kHeaderDifferentialKind) {
        entry.Type = kind == tw::kHeaderIncrementalKind ? BackupType::Incremental : BackupType::Differential;
        if (!StartsWith(behindFile, tw::kHeaderBehindFilePrefix) ||
            !StartsWith(behindTime, tw::kHeaderBehindTimeCodePrefix))
            return -1;
        entry.BehindFile = RestOf(behindFile, tw::kHeaderBehindFilePrefix);
        entry.BehindTimeCode = RestOf(behindTime, tw::kHeaderBehindTimeCodePrefix);
        return 0;
    }
    return -1;
}

TBackupChainEntry CBackupChainReader::NewEntry(const std::wstring& path, const TBackupFileItem* item) {
    TBackupChainEntry entry;
    entry.Path = path;
    const size_t slash = path.find_last_of(L'/');
    entry.Folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    entry.FileName = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (item) entry.Item = *item;
    return entry;
}

int CBackupChainReader::AddFile(const std::wstring& path, int chunkSize, const TBackupFileItem* item,
                                const std::wstring& expectedTimeCode) {
    ChunkSize = chunkSize;
    // The chain is walked up to its base first and the fragments are placed on the way back
    // down: a chain of many thousand fragments must not cost a stack frame each.
    std::vector<TBackupChainEntry> waiting;  // the files whose parents are being followed, newest first
    std::unordered_set<std::wstring> following;
    std::wstring current = path;
    std::wstring expected = expectedTimeCode;
    int placed = -1;
    for (;;) {
        // A failure beyond the first file leaves the chain incomplete.
        const bool first = waiting.empty();
        // A chain that leads back to a file being followed would never end.
        if (!following.insert(current).second) return first ? -1 : -2;
        TBackupChainEntry entry = NewEntry(current, first ? item : nullptr);
        const int header = ReadHeader(entry, expected);
        if (header < 0) return first ? -1 : -2;
        if (header == 1) {
            entry.Type = BackupType::Full;
            placed = AppendEntry(entry);
            break;
        }
        const int listed = FindEntry(entry);
        if (listed == -2) return first ? -3 : -2;
        if (listed >= 0) {
            TBackupChainEntry& known = Entries[static_cast<size_t>(listed)];
            if (!(known.BehindFile.empty() && !entry.BehindFile.empty())) {
                placed = listed;
                break;
            }
            // Listed on its own before, now met as somebody's parent: it moves to its place in
            // the chain, keeping the description its chooser gave it.
            if (entry.Item == TBackupFileItem{}) entry.Item = known.Item;
            Entries.erase(Entries.begin() + listed);
        }
        if (entry.Type == BackupType::Full && entry.BehindFile.empty()) {
            placed = AppendEntry(entry);
            break;
        }
        const std::wstring parent = ParentPath(entry);
        if (parent.empty()) return -2;
        expected = entry.Type == BackupType::Full ? entry.TimeCode : entry.BehindTimeCode;
        current = parent;
        waiting.push_back(std::move(entry));
    }
    for (auto child = waiting.rbegin(); child != waiting.rend(); ++child) placed = PlaceAfterParent(*child, placed);
    return placed;
}

int CBackupChainReader::FindEntry(const TBackupChainEntry& entry) const {
    // Paths name the same file only when they are equal: names differing in case are two
    // files here.
    for (size_t i = 0; i < Entries.size(); ++i)
        if (Entries[i].Path == entry.Path) return Entries[i].TimeCode == entry.TimeCode ? static_cast<int>(i) : -2;
    return -1;
}

std::wstring CBackupChainReader::ParentPath(const TBackupChainEntry& entry) const {
    const auto regularFile = [&entry](const std::wstring& name) -> std::wstring {
        if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"/\\") != std::wstring::npos ||
            name.find(L'\0') != std::wstring::npos)
            return {};
        const std::wstring path = entry.Folder + name;
        std::error_code error;
        const auto status = std::filesystem::symlink_status(tw::WideToPath(path), error);
        if (error || !std::filesystem::is_regular_file(status)) return {};
        return path;
    };
    if (std::wstring path = regularFile(entry.BehindFile); !path.empty()) return path;
    // A name that code page 437 cannot write stands in the header as its UTF-8 bytes.
    const std::optional<std::wstring> utf8 = tw::HeaderFileNameAsUtf8(entry.BehindFile);
    return utf8 ? regularFile(*utf8) : std::wstring();
}

std::wstring CBackupChainReader::MissingEarlierFile(const TBackupChainEntry& entry) const {
    if (entry.Type != BackupType::Full || entry.EarlierFile.empty()) return {};
    TBackupChainEntry earlier = entry;
    earlier.BehindFile = entry.EarlierFile;
    earlier.Path = ParentPath(earlier);
    if (earlier.Path.empty() || ReadHeader(earlier, entry.TimeCode) != 0) return entry.EarlierFile;
    return {};
}

std::optional<TMissingSetFile> CBackupChainReader::MissingSetFile(const TBackupChainEntry& entry) const {
    if (entry.Type != BackupType::Full || entry.FileCount <= 0) return std::nullopt;
    // The files of the same backup beside it, by number: those whose header has its time code
    // and numbers the same count. Links and other kinds of file are never followed.
    std::map<int, TBackupChainEntry> found;
    std::error_code error;
    const std::filesystem::path folder =
        entry.Folder.empty() ? std::filesystem::path(".") : tw::WideToPath(entry.Folder);
    std::filesystem::directory_iterator it(folder, error);
    for (const auto end = std::filesystem::directory_iterator(); !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_symlink(ignored) || !it->is_regular_file(ignored)) continue;
        TBackupChainEntry member = NewEntry(entry.Folder + tw::PathToWide(it->path().filename()), nullptr);
        if (ReadHeader(member, entry.TimeCode) != 0 || member.Type != BackupType::Full ||
            member.FileCount != entry.FileCount)
            continue;
        found.emplace(member.FileNumber, std::move(member));
    }
    for (int number = 1; number <= entry.FileCount; ++number) {
        if (found.contains(number)) continue;
        TMissingSetFile missing;
        missing.Number = number;
        missing.Count = entry.FileCount;
        if (const auto after = found.find(number + 1); after != found.end()) missing.Name = after->second.EarlierFile;
        if (const auto before = found.find(number - 1); before != found.end()) missing.Before = before->second.FileName;
        return missing;
    }
    return std::nullopt;
}

int CBackupChainReader::PlaceAfterParent(const TBackupChainEntry& entry, int parent) {
    if (entry.Type == BackupType::Full) {
        Entries.insert(Entries.begin() + parent + 1, entry);
        return parent + 1;
    }
    size_t at = static_cast<size_t>(parent) + 1;
    while (at < Entries.size() && Entries[at].TimeCode == entry.BehindTimeCode) ++at;
    if (entry.Type == BackupType::Differential) {
        while (at < Entries.size() && Entries[at].BehindTimeCode == entry.BehindTimeCode) {
            if (entry.TimeCode > Entries[at].TimeCode)
                Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(at));
            else
                return 0;
        }
    }
    Entries.insert(Entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
    return static_cast<int>(at);
}

int CBackupChainReader::AppendEntry(const TBackupChainEntry& entry) {
    Entries.push_back(entry);
    return static_cast<int>(Entries.size()) - 1;
}

int CBackupChainReader::GetFilePaths(std::vector<std::wstring>& paths) const {
    paths.clear();
    for (const TBackupChainEntry& entry : Entries) paths.push_back(entry.Path);
    return 0;
}

int CBackupChainReader::GetBackupFileItems(std::vector<TBackupFileItem>& items) const {
    items.clear();
    for (const TBackupChainEntry& entry : Entries) {
        TBackupFileItem item = entry.Item;
        if (item.FullPath.empty()) {
            item.FullPath = entry.Path;
            item.FileName = entry.FileName;
        }
        items.push_back(std::move(item));
    }
    return 0;
}
