#include "execution/runners/ChainArchiveCheck.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/files/BackupChainReader.h"
#include "kit/archives/PartFile.h"
#include "kit/archives/TarGzArchive.h"
#include "kit/archives/ZipArchive.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"

namespace tw {

namespace {

// The first bytes of an entry and, in a ring as the entry streams by, its last ones: enough to
// judge how it ends without keeping it.
class EntryEnds {
public:
    void Take(std::string_view bytes) {
        head_.append(bytes.substr(0, kBackupFileHeadBytes - head_.size()));
        if (bytes.size() >= kBackupFileTailBytes) {
            tail_.assign(bytes.substr(bytes.size() - kBackupFileTailBytes));
            return;
        }
        tail_.append(bytes);
        if (tail_.size() > 2 * kBackupFileTailBytes) tail_.erase(0, tail_.size() - kBackupFileTailBytes);
    }
    const std::string& Head() const { return head_; }
    BackupFileEnd End() const {
        const std::string_view tail(tail_);
        return BackupFileEndOf(head_, tail.substr(tail.size() - std::min(tail.size(), kBackupFileTailBytes)));
    }

private:
    std::string head_;
    std::string tail_;
};

std::string BaseName(const std::string& entry) {
    const std::size_t slash = entry.find_last_of("/\\");
    return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

// Without a full stop at its end, so that the log line may add its own.
std::wstring Reason(const std::string& text) {
    std::wstring reason = Utf8ToWide(text);
    while (!reason.empty() && (reason.back() == L'.' || reason.back() == L' ')) reason.pop_back();
    return reason;
}

// Why a read of the archive failed.
struct ReadFailure {
    std::string Text;
    int SystemError = 0;           // the system would not let it be opened or read
    bool PasswordRefused = false;  // an entry refused the password
};

// Reads every entry of the archive as `settings` say (ZIP or tar.gz, and the password); false
// with `failure` set.
bool ReadEachEntry(const std::filesystem::path& archive, const TCompress& settings, const EntryVisitor& visit,
                   const StopCheck& stop, ReadFailure& failure) {
    if (settings.CompressFormat != 0) {
        TarGzArchive tar;
        tar.SetStopCheck(stop);
        const bool read = tar.ReadEachEntry(archive, visit);
        failure = {tar.LastError(), tar.ReadSystemError(), false};
        return read;
    }
    ZipArchive zip;
    zip.SetStopCheck(stop);
    if (settings.UseEncrypt) zip.SetPassword(WideToUtf8(settings.Password));
    const bool read = zip.ReadEachEntry(archive, visit);
    failure = {zip.LastError(), zip.ReadSystemError(), zip.PasswordRefused()};
    return read;
}

}  // namespace

ChainArchiveCheck CheckChainArchive(const std::wstring& archive, const TCompress& settings,
                                    const std::wstring& continued, const StopCheck& stop,
                                    const ChainEntryJudge& judge) {
    const std::filesystem::path path = WideToPath(archive);
    std::error_code sizeError;
    if (std::filesystem::file_size(path, sizeError) == 0 && !sizeError)
        return {ChainArchiveState::Damaged, L"it is empty"};
    if (sizeError && sizeError != std::errc::no_such_file_or_directory)
        return {ChainArchiveState::Unreadable, Utf8ToWide(sizeError.message())};
    const std::string wanted = WideToUtf8(continued);
    bool holdsContinued = false;
    const EntryVisitor visit = [&](const std::string& name, const BlockReader& read, std::string& error) {
        EntryEnds ends;
        const BlockWriter take = [&ends](const char* data, std::size_t size, std::string&) {
            ends.Take(std::string_view(data, size));
            return true;
        };
        if (!PumpBlocks(read, take, stop, error)) return false;
        const BackupFileEnd end = ends.End();
        if (end == BackupFileEnd::CutShort || end == BackupFileEnd::HeaderCut) {
            error = "its backup file " + name + " does not end with its completion line (it was cut short)";
            return false;
        }
        // Whole, yet perhaps another chain's: another task's archive of the same name holds
        // files of the same names.
        if (judge) {
            if (const std::wstring why = judge(WriterInText(ends.Head())); !why.empty()) {
                error = "its backup file " + name + " is not one of the chain's: " + WideToUtf8(why);
                return false;
            }
        }
        holdsContinued = holdsContinued || BaseName(name) == wanted;
        return true;
    };
    ReadFailure failure;
    const bool read = ReadEachEntry(path, settings, visit, stop, failure);
    if (StopRequested(stop)) return {ChainArchiveState::Stopped, {}};
    if (!read && failure.SystemError != 0)
        return {ChainArchiveState::Unreadable, Utf8ToWide(std::generic_category().message(failure.SystemError))};
    if (!read && failure.PasswordRefused) return {ChainArchiveState::OtherPassword, Reason(failure.Text)};
    if (!read) return {ChainArchiveState::Damaged, Reason(failure.Text)};
    // A history that names no such file (an earlier version's) leaves that to the restore.
    if (!holdsContinued && !continued.empty())
        return {ChainArchiveState::Damaged, L"it does not hold " + continued + L", which the next backup continues"};
    return {};
}

}  // namespace tw
