// The header and the names of backup files, written by CBackupToFileCallBack.
#include "engine/files/BackupFileHeader.h"

#include <algorithm>

#include "core/text/TextHelpers.h"
#include "engine/files/BackupToFileCallBack.h"
#include "engine/text/WideTextHelpers.h"
#include "platform/TextCodec.h"

bool HasDumpHeaderLines(std::string_view text) {
    return std::count(text.begin(), text.end(), '\n') >= tw::kHeaderMinLineFeeds;
}

namespace {

// The header line that says what the file is.
std::wstring_view HeaderKindLine(BackupType type) {
    switch (type) {
        case BackupType::Full:
            break;
        case BackupType::Incremental:
            return tw::kHeaderIncrementalKind;
        case BackupType::Differential:
            return tw::kHeaderDifferentialKind;
    }
    return tw::kHeaderFullKind;
}

std::wstring FormattedTime(const wchar_t* pattern, std::int64_t time) {
    std::wstring out;
    FormatTime64(pattern, out, time);
    return out;
}

// A value from outside (a task, a server) placed into a file name: it may hold separators
// or be "." or "..", so it goes through the sanitiser first.
std::wstring SafeNamePart(std::wstring value) {
    SanitizeFileName(value);
    return value;
}

std::wstring LastPathPart(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A value from outside (a task, a server, a file name) on a header line: a line break in it would
// end the comment and let the rest of the value run as a statement of every restore.
std::wstring HeaderValue(std::wstring value) {
    for (wchar_t& ch : value)
        if (ch < L' ' || ch == 0x7F) ch = L'?';
    return value;
}

}  // namespace

namespace tw {

std::wstring HeaderFileName(const std::wstring& name) {
    // Names that code page 437 can write, as every header before had them; any other name
    // (a task named in another script) as its UTF-8 bytes, which the chain reader tries next.
    if (Cp437ToWide(WideToCp437(name)) == name) return HeaderValue(name);
    return HeaderValue(Cp437ToWide(WideToUtf8(name)));
}

bool IsWriterIdentity(std::wstring_view text) {
    return text.size() >= 16 && text.size() <= 64 &&
           text.find_first_not_of(L"0123456789abcdef") == std::wstring_view::npos;
}

std::wstring WriterText(const BackupFileWriter& writer) {
    return std::wstring(kWriterLineStart) + writer.Task + std::wstring(kWriterRunInfix) + writer.Run + L": " +
           HeaderFileName(writer.TaskName);
}

std::optional<BackupFileWriter> WriterInText(std::string_view text) {
    // A header's lines only: the statements after it are the user's data.
    constexpr int kLinesLooked = 40;
    const std::string endLine = WideToCp437(kHeaderEndLine);
    std::size_t from = 0;
    for (int line = 0; line < kLinesLooked && from < text.size(); ++line) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        std::string_view bytes = text.substr(from, end - from);
        from = end + 1;
        if (bytes.ends_with('\r')) bytes.remove_suffix(1);
        if (bytes.starts_with("-- ")) bytes.remove_prefix(3);
        if (bytes == std::string_view(endLine).substr(3)) break;
        const std::wstring read = Cp437ToWide(bytes);
        if (!read.starts_with(kWriterLineStart)) continue;
        const std::wstring rest = read.substr(kWriterLineStart.size());
        const std::size_t run = rest.find(kWriterRunInfix);
        if (run == std::wstring::npos) continue;
        const std::size_t colon = rest.find(L": ", run);
        BackupFileWriter writer;
        writer.Task = rest.substr(0, run);
        writer.Run = rest.substr(run + kWriterRunInfix.size(),
                                 colon == std::wstring::npos ? std::wstring::npos : colon - run - kWriterRunInfix.size());
        const std::wstring name = colon == std::wstring::npos ? std::wstring() : rest.substr(colon + 2);
        writer.TaskName = HeaderFileNameAsUtf8(name).value_or(name);
        if (!IsWriterIdentity(writer.Task) || !IsWriterIdentity(writer.Run)) continue;
        return writer;
    }
    return std::nullopt;
}

std::optional<std::wstring> HeaderFileNameAsUtf8(const std::wstring& read) {
    const std::string bytes = WideToCp437(read);
    const std::wstring name = Utf8ToWide(bytes);
    if (name == read || WideToUtf8(name) != bytes) return std::nullopt;
    return name;
}

}  // namespace tw

void CBackupToFileCallBack::FormatFileName(std::wstring& out, const std::wstring& pattern, std::int64_t time,
                                           int addExtension) const {
    out = ReplaceAll(pattern, L"%TASKNAME%", SafeNamePart(task_.Name));
    out = ReplaceAll(out, L"%HOST%", SafeNamePart(task_.Host));
    out = ReplaceAll(out, L"%DATE%", FormattedTime(L"%Y-%m-%d", time));
    out = ReplaceAll(out, L"%TIME%", FormattedTime(L"%H-%M-%S", time));
    out = ReplaceAll(out, L"%DATABASE%", SafeNamePart(DatabaseName));
    if (addExtension) out += L".sql";
}

std::wstring CBackupToFileCallBack::FormatFileNameNow(const std::wstring& pattern, int addExtension) const {
    std::wstring out;
    FormatFileName(out, pattern, Now(), addExtension);
    return out;
}

void CBackupToFileCallBack::BuildHeader(std::wstring& out, int useLineTerminator, int withTimeCodes) const {
    const std::wstring end = useLineTerminator ? LineTerminator : std::wstring(L"\n");
    const bool fragment = BackupKind != BackupType::Full;
    const auto line = [&out, &end](std::wstring_view text) {
        out.append(text);
        out.append(end);
    };
    out.clear();
    line(tw::kHeaderProductLine);
    line(tw::kHeaderSeparatorLine);
    line(std::wstring(tw::kHeaderHostPrefix) + HeaderValue(task_.Host) + L":" + std::to_wstring(task_.Port));
    line(tw::kHeaderSeparatorLine);
    line(std::wstring(tw::kHeaderServerVersionPrefix) + HeaderValue(ServerVersionText));
    line(tw::kHeaderSeparatorLine);
    line(L"-- " + FormattedTime(L"%Y-%m-%d %H:%M:%S", Now()));
    line(tw::kHeaderSeparatorLine);
    line(HeaderKindLine(BackupKind));
    line(tw::kHeaderSeparatorLine);
    if (withTimeCodes) {
        line(std::wstring(tw::kHeaderTimeCodePrefix) + FormattedTime(tw::kTimeCodePattern, TimeCode));
        line(tw::kHeaderSeparatorLine);
        line(std::wstring(tw::kHeaderBehindTimeCodePrefix) +
             (fragment ? FormattedTime(tw::kTimeCodePattern, BehindTimeCode) : std::wstring()));
        line(tw::kHeaderSeparatorLine);
    }
    // A full backup in one file per database names the file made before this one, so that a
    // fragment's chain can find every file of the full backup.
    const std::wstring behind =
        fragment ? BehindFile : (CreatedFiles.empty() ? std::wstring() : LastPathPart(CreatedFiles.back()));
    line(std::wstring(tw::kHeaderBehindFilePrefix) + tw::HeaderFileName(behind));
    line(tw::kHeaderSeparatorLine);
    if (withTimeCodes) line(std::wstring(tw::kHeaderEndsWithPrefix) + CompletionLine());
    if (withTimeCodes && SingleFile == 0 && FileCount > 0)
        line(std::wstring(tw::kHeaderFileNumberPrefix) + std::to_wstring(CreatedFiles.size() + 1) +
             std::wstring(tw::kHeaderFileCountInfix) + std::to_wstring(FileCount));
    if (withTimeCodes && !Writer.Task.empty()) line(L"-- " + tw::WriterText(Writer));
    line(tw::kHeaderEndLine);
}

std::wstring CBackupToFileCallBack::CompletionLine() const {
    return std::wstring(tw::kCompletionLinePrefix) + FormattedTime(tw::kTimeCodePattern, TimeCode);
}

std::string CBackupToFileCallBack::IncompleteMark() const {
    if (missing_.empty()) return {};
    // Bounded: the restore reads the mark from the file's last few kilobytes.
    constexpr std::size_t kNamesShown = 40;
    std::wstring names;
    for (std::size_t i = 0; i < missing_.size() && i < kNamesShown; ++i) names += (i == 0 ? L"" : L", ") + missing_[i];
    if (missing_.size() > kNamesShown) names += L" and " + std::to_wstring(missing_.size() - kNamesShown) + L" more";
    std::string mark = tw::WideToCp437(std::wstring(tw::kIncompleteMarkPrefix) + names);
    // A name may hold any byte: a line break in it would end the comment and let the rest of the
    // name run as a statement.
    for (char& byte : mark)
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) byte = '?';
    return mark.substr(0, tw::kIncompleteMarkMaxBytes);
}

int CBackupToFileCallBack::WriteHeader() {
    if (!OutFile.IsOpen()) return 0;
    std::wstring header;
    BuildHeader(header, 1, 1);
    return AppendTextToFile(OutFile.fd(), header) == 0 ? 1 : 0;
}
