// Writes backup files whose header takes its values from the fuzzer's bytes (the source's host
// and port, the server's version, the time codes, the file a fragment continues or the one a
// backup in one file per database wrote before, what a run that went on after errors lacks, the
// statements) and reads them back as a restore does:
// - the header holds no statement: the script reader finds nothing in it to run;
// - the chain reader gives the fields that were written, and follows a fragment to its parent;
// - the file's end reads as whole (or as lacking what was named), and the file cut anywhere
//   before its completion line (after its first byte) never reads as whole.
// With the mode's top bit the input is a file of its own, given to the same readers: they may
// refuse it, never crash.
//
// Input: a mode byte, two bytes of port, five of the time code, five of the parent's time code,
// two that choose where the file is cut, then the host, the version, the file name, what the
// file lacks and the statements, each ended by the byte 0x1E. The texts are read as code page
// 437, or as UTF-8 (names of other scripts) when the mode says so.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/BackupKinds.h"
#include "core/text/TextHelpers.h"
#include "engine/files/BackupChainReader.h"
#include "engine/files/BackupFileHeader.h"
#include "engine/files/BackupToFileCallBack.h"
#include "engine/script/SqlScriptParser.h"
#include "platform/TextCodec.h"

namespace {

std::string g_folder;

void Fail() { __builtin_trap(); }

void RemoveFolder() {
    std::error_code ignored;
    if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ignored);
}

// The parent files that a run leaves are removed before the next one.
std::vector<std::string> g_parents;

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) Fail();
}

std::wstring Path(const std::wstring& name) { return tw::Utf8ToWide(g_folder) + L"/" + name; }

std::uint64_t Number(const uint8_t* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return value;
}

std::wstring TimeCodeText(std::int64_t time) {
    std::wstring text;
    FormatTime64(tw::kTimeCodePattern, text, time);
    return text;
}

// Up to the year 9999, so that a time code is a time.
std::int64_t TimeOf(const uint8_t* bytes) { return static_cast<std::int64_t>(Number(bytes, 5) % 253402300800ull); }

std::string TakePart(std::string_view& rest) {
    const std::size_t end = rest.find('\x1e');
    std::string part(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return part;
}

struct Fields {
    int kind = 0;
    std::wstring lineEnd;
    bool perDatabase = false;
    int fileCount = 0;
    int port = 0;
    std::int64_t timeCode = 0;
    std::int64_t behindTimeCode = 0;
    std::wstring host;
    std::wstring version;
    std::wstring name;  // the parent of a fragment, the earlier file of a backup in one file per database
    std::wstring missing;
    std::string body;
};

struct Writer {
    CTaskListItem item;
    std::wstring errors;
    TLogEntry entry;
    std::unique_ptr<CBackupToFileCallBack> writer;

    Writer(const Fields& fields, int kind, std::int64_t timeCode) {
        item.Task.SourceServer.Host = fields.host;
        item.Task.SourceServer.Port = fields.port;
        writer = std::make_unique<CBackupToFileCallBack>(&errors, &item, &entry);
        writer->LineTerminator = fields.lineEnd;
        writer->ServerVersionText = fields.version;
        writer->TimeCode = timeCode;
        writer->BackupKind = BackupTypeOf(kind);
    }

    // The file as the writer makes it: its header, two line ends, the statements, the completion
    // line with what the run lacks, a line end.
    std::string Header() const {
        std::wstring header;
        writer->BuildHeader(header, 1, 1);
        return tw::WideToCp437(header);
    }

    // The file as the writer makes it: its header, two line ends, the statements, the completion
    // line with what the run lacks, a line end.
    std::string File(const std::string& body) const {
        const std::string end = tw::WideToCp437(writer->LineTerminator);
        return Header() + end + end + body + tw::WideToCp437(writer->CompletionLine()) + writer->IncompleteMark() +
               end;
    }
};

// What the script reader would run of the header: nothing.
void CheckHeaderRunsNothing(const std::string& header) {
    CSqlScriptParser parser;
    if (parser.SplitText(nullptr, header) < 0 || parser.FinishText() < 0) Fail();
    if (!parser.Statements.empty()) Fail();
}

// Whether the header's name (read as code page 437) stands for `name`, as it is or as its UTF-8.
bool Names(const std::wstring& read, const std::wstring& name) {
    return read == name || tw::HeaderFileNameAsUtf8(read) == name;
}

void CheckChain(const Fields& fields, const Writer& written) {
    CBackupChainReader reader;
    const int index = reader.AddFile(Path(L"file.sql"), 0, nullptr, std::wstring());
    if (index < 0 || reader.Entries.empty()) Fail();
    const TBackupChainEntry& entry = reader.Entries[static_cast<std::size_t>(index)];
    if (entry.Type != BackupTypeOf(fields.kind) || entry.TimeCode != TimeCodeText(fields.timeCode)) Fail();
    if (fields.kind != 0) {
        if (reader.Entries.size() != 2 || index != 1) Fail();
        if (!Names(entry.BehindFile, fields.name) || entry.BehindTimeCode != TimeCodeText(fields.behindTimeCode)) Fail();
        if (reader.Entries[0].Path != Path(fields.name)) Fail();
        return;
    }
    const bool numbered = fields.perDatabase && fields.fileCount > 0;
    const int number = static_cast<int>(written.writer->CreatedFiles.size()) + 1;
    if (fields.perDatabase ? !Names(entry.EarlierFile, fields.name) : !entry.EarlierFile.empty()) Fail();
    if (entry.FileNumber != (numbered ? number : 0) || entry.FileCount != (numbered ? fields.fileCount : 0)) Fail();
    if (!reader.MissingEarlierFile(entry).empty()) Fail();
}

void CheckEnd(const Fields& fields, const Writer& written, const std::string& file, std::size_t cut) {
    std::wstring missing;
    const BackupFileEnd end = CheckBackupFileEnd(Path(L"file.sql"), &missing);
    const std::string mark = written.writer->IncompleteMark();
    if (fields.missing.empty()) {
        if (end != BackupFileEnd::Complete) Fail();
    } else {
        // What the file lacks, as its last line tells it: blanks at the line's end are no part of it.
        std::string lacks = mark.substr(tw::WideToCp437(tw::kIncompleteMarkPrefix).size());
        while (!lacks.empty() && (lacks.back() == ' ' || lacks.back() == '\t')) lacks.pop_back();
        if (end != BackupFileEnd::Incomplete || missing != tw::Cp437ToWide(lacks)) Fail();
    }
    // A statement may hold the completion line itself on a line of its own; then a file cut right
    // after it cannot be told from a whole one.
    const std::string completion = tw::WideToCp437(written.writer->CompletionLine());
    if (fields.body.find(completion) != std::string::npos) return;
    // Cut after its first byte at least: an empty file tells nothing of whose it was.
    const std::size_t closing =
        file.size() - completion.size() - mark.size() - tw::WideToCp437(written.writer->LineTerminator).size();
    const std::size_t at = 1 + cut % closing;
    WriteBytes(g_folder + "/cut.sql", file.substr(0, at));
    const BackupFileEnd cutEnd = CheckBackupFileEnd(Path(L"cut.sql"));
    if (cutEnd != BackupFileEnd::CutShort && cutEnd != BackupFileEnd::HeaderCut) Fail();
}

std::wstring Text(const std::string& bytes, bool utf8) { return utf8 ? tw::Utf8ToWide(bytes) : tw::Cp437ToWide(bytes); }

void ReadRaw(const uint8_t* data, size_t size) {
    WriteBytes(g_folder + "/raw.sql", std::string(reinterpret_cast<const char*>(data), size));
    std::wstring missing;
    CheckBackupFileEnd(Path(L"raw.sql"), &missing);
    CBackupChainReader reader;
    const int index = reader.AddFile(Path(L"raw.sql"), 0, nullptr, std::wstring());
    if (index >= 0) {
        reader.MissingEarlierFile(reader.Entries[static_cast<std::size_t>(index)]);
        reader.MissingSetFile(reader.Entries[static_cast<std::size_t>(index)]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tw-header-fuzz.XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    g_folder = pattern;
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const std::string& parent : g_parents) ::unlink(parent.c_str());
    g_parents.clear();
    if (size < 15) return 0;
    const uint8_t mode = data[0];
    if (mode & 0x80) {
        ReadRaw(data + 1, size - 1);
        return 0;
    }
    const bool utf8 = (mode & 16) != 0;
    Fields fields;
    fields.kind = (mode & 3) == 3 ? 0 : mode & 3;
    fields.lineEnd = (mode & 4) ? L"\n" : L"\r\n";
    fields.perDatabase = fields.kind == 0 && (mode & 8) != 0;
    fields.port = static_cast<int>(Number(data + 1, 2));
    fields.timeCode = TimeOf(data + 3);
    fields.behindTimeCode = TimeOf(data + 8);
    const std::size_t cut = Number(data + 13, 2);
    std::string_view rest(reinterpret_cast<const char*>(data + 15), size - 15);
    fields.host = Text(TakePart(rest), utf8);
    fields.version = Text(TakePart(rest), utf8);
    fields.name = Text(TakePart(rest), utf8);
    fields.missing = Text(TakePart(rest), utf8);
    fields.body = TakePart(rest);
    // Every statement of a dump ends with the line terminator, so the completion line has a line
    // of its own.
    if (!fields.body.empty() && !fields.body.ends_with('\n')) fields.body += tw::WideToCp437(fields.lineEnd);

    // The name of a file the writer made: it passed the file-name sanitiser.
    SanitizeFileName(fields.name);
    const bool named = !fields.name.empty() && fields.name != L"file.sql" && fields.name != L"cut.sql" &&
                       fields.name != L"raw.sql" && tw::WideToUtf8(fields.name).size() <= 200;
    if (fields.kind != 0 && !named) return 0;
    if (fields.perDatabase && !named) fields.perDatabase = false;

    Writer written(fields, fields.kind, fields.timeCode);
    if (fields.kind != 0) {
        written.writer->SetParentBackup(fields.name, fields.behindTimeCode);
        const Writer parent(fields, 0, fields.behindTimeCode);
        const std::string path = tw::WideToUtf8(Path(fields.name));
        WriteBytes(path, parent.File(std::string()));
        g_parents.push_back(path);
    } else if (fields.perDatabase) {
        written.writer->SingleFile = 0;
        written.writer->CreatedFiles.push_back(Path(fields.name));
        fields.fileCount = (mode >> 5) & 3;
        if (fields.fileCount > 0) ++fields.fileCount;
        written.writer->FileCount = fields.fileCount;
        // The file written before this one, of the same run.
        const std::string path = tw::WideToUtf8(Path(fields.name));
        WriteBytes(path, Writer(fields, 0, fields.timeCode).File(std::string()));
        g_parents.push_back(path);
    }
    if (!fields.missing.empty()) written.writer->NoteIncomplete(fields.missing);

    CheckHeaderRunsNothing(written.Header());
    const std::string file = written.File(fields.body);
    WriteBytes(g_folder + "/file.sql", file);
    CheckChain(fields, written);
    CheckEnd(fields, written, file, cut);
    return 0;
}
