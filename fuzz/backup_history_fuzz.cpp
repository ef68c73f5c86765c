// Feeds the readers of a task's backup history (history.index) with a file whose XML is the
// fuzzer's bytes, stored as the program stores it (encrypted with the store password):
// - the readers agree: every entry as the list of all entries reads it, the newest as the reader
//   of the newest reads it, and what a commit left by a killed run is told (the marks and files
//   recorded, or that the history cannot be read);
// - the entries read, written again as the writer writes them, read the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/program/ProgramGlobals.h"
#include "core/xml/EncryptedXmlDocument.h"
#include "core/xml/XmlCipher.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/BackupHistory.h"

namespace {

std::filesystem::path g_root;

void Fail() { __builtin_trap(); }

void RemoveRoot() {
    std::error_code ignored;
    if (!g_root.empty()) std::filesystem::remove_all(g_root, ignored);
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) Fail();
}

std::wstring HistoryPath(const char* name) {
    return tw::PathToWide(g_root / "data" / "History" / "task" / name);
}

void CheckCommitRecords(const std::wstring& path, int loaded, const std::vector<TBackupHistoryEntry>& entries) {
    const tw::CommitRecords records = tw::HistoryCommitRecords(path);
    if (records.Readable != (loaded == 0)) Fail();
    if (!records.Readable) return;
    std::vector<std::string> marks;
    std::vector<std::filesystem::path> files;
    for (const TBackupHistoryEntry& entry : entries) {
        if (!entry.CommitMark.empty()) marks.push_back(tw::WideToUtf8(entry.CommitMark));
        for (const std::wstring& file : entry.FileList) files.push_back(tw::WideToPath(file));
    }
    if (records.Marks != marks || records.Files != files) Fail();
}

// The entries as the writer writes a history of them.
void WriteAgain(const std::wstring& path, const std::vector<TBackupHistoryEntry>& entries) {
    CEncryptedXmlDocument doc;
    doc.NewDocument(L"BackupHistory");
    doc.MoveToOrCreate(L"Count");
    doc.SetChildContent(L"Total", std::to_wstring(entries.size()));
    for (const TBackupHistoryEntry& entry : entries)
        if (WriteHistoryEntry(doc, entry) != 0) Fail();
    if (doc.Save(path, tw::StorePassword()) != 0) Fail();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tw-history-fuzz.XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    g_root = pattern;
    std::atexit(RemoveRoot);
    std::filesystem::create_directories(g_root / "data" / "History" / "task");
    std::filesystem::create_directories(g_root / "run");
    ::setenv("XDG_RUNTIME_DIR", (g_root / "run").c_str(), 1);
    g_DataFolder = tw::PathToWide(g_root / "data") + L"/";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!tw::EncryptStoreBytes(bytes, tw::StorePassword())) Fail();
    const std::wstring path = HistoryPath("history.index");
    WriteBytes(tw::WideToPath(path), bytes);

    std::vector<TBackupHistoryEntry> entries;
    const int loaded = LoadHistoryEntries(path, entries);
    if (loaded != 0 && loaded != -1) Fail();
    if (loaded != 0) entries.clear();

    // The reader of the newest entry: the list's last one, from a record of its own.
    TBackupHistoryEntry newest;
    const int read = ReadLastHistoryEntry(path, newest);
    if (loaded == 0 && !entries.empty() && (read != 0 || !(newest == entries.back()))) Fail();
    if (loaded != 0 && read == 0) Fail();
    CheckCommitRecords(path, loaded, entries);
    if (loaded != 0) return 0;

    const std::wstring again = HistoryPath("again.index");
    WriteAgain(again, entries);
    std::vector<TBackupHistoryEntry> reread;
    if (LoadHistoryEntries(again, reread) != 0 || reread != entries) Fail();
    return 0;
}
