/*
 * Drives one archive through its life. The constructor picks the ZIP side (CompressFormat 0) or
 * the tar.gz side for good. Begin or Open starts a new or existing archive, AddFolder feeds it,
 * and WriteZip, WriteTarGz or Close finish it. The ZIP side writes through m_Zip straight into a
 * temporary file beside its target. The tar.gz side copies files into a private staging folder
 * that m_Tar packs at the end. Each finished archive lands through PutInPlace, and every failure
 * fills m_ErrorText and m_ErrorCode for the caller.
 */
#include "execution/delivery/ArchiveDriver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/files/AtomicFile.h"
#include "kit/archives/GzipFile.h"
#include "kit/archives/SelfExtractorWriter.h"
#include "kit/text/RandomHex.h"
#include "platform/FolderCreation.h"
#include "platform/FolderRemoval.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "platform/WriteAll.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMakerAddress = "https://www.tarnwell.example/";

// Every wide path text in this file becomes a filesystem path through this conversion.
fs::path P(const std::wstring& text) { return tw::WideToPath(text); }

// A folder path without its trailing "/", as the folder removal wants it.
fs::path FolderPath(const std::wstring& folder) {
    // The loop stops at one character, so a lone "/" is never cut to an empty path; e.g.
    // L"/tmp/GZab/" becomes "/tmp/GZab".
    std::wstring text = folder;
    while (text.size() > 1 && text.back() == L'/') text.pop_back();
    return P(text);
}

// Appends "/" unless the text is empty or already ends with one, so an empty base yields a
// relative staging folder.
std::wstring Folder(const std::wstring& path) { return path.empty() || path.back() == L'/' ? path : path + L"/"; }

}  // namespace

CArchiveBuilder::CArchiveBuilder(const TCompress& settings, const std::wstring& tempBase, const std::wstring& iconFile)
    : m_Settings(settings), m_IconFile(iconFile) {
    // IsZip reads m_Settings, so every later call dispatches to the same side chosen here.
    if (IsZip())
        SetupZip();
    else
        SetupTarGz(tempBase);
}

CArchiveBuilder::~CArchiveBuilder() {
    // Any open ZIP is discarded before the temporary files it may be writing are removed.
    m_Zip.Discard();
    // Files already renamed into place no longer exist under these paths, so their removal fails
    // quietly through the error code.
    for (const fs::path& temporary : m_Temporary) {
        std::error_code ec;
        fs::remove(temporary, ec);
    }
    // Only the tar.gz side sets m_TempFolder, so a ZIP builder removes no folder.
    if (!m_TempFolder.empty()) tw::RemoveFolderTree(FolderPath(m_TempFolder));
    // The held locks are released last, after their files are gone.
    m_Held.clear();
}

fs::path CArchiveBuilder::TemporaryBeside(const fs::path& target) {
    tw::UniqueFd held;
    fs::path temporary = tw::TemporaryPathBeside(target, held);
    if (temporary.empty())
        SetSystemError("Cannot create " + target.string(), errno);
    else {
        // Both vectors grow together, so m_Held[i] is the lock of m_Temporary[i]; PutInPlace
        // depends on this pairing.
        m_Temporary.push_back(temporary);
        m_Held.push_back(std::move(held));
    }
    return temporary;
}

bool CArchiveBuilder::PutInPlace(const fs::path& written, const fs::path& target) {
    tw::UniqueFd held;
    // Finds the written file's lock by that pairing; a path never recorded leaves held empty.
    for (std::size_t i = 0; i < m_Temporary.size(); ++i)
        if (m_Temporary[i] == written) held = std::move(m_Held[i]);
    tw::DurableFile file;
    const auto fail = [this, &target](int error) {
        SetSystemError("Cannot write " + target.string(), error);
        return false;
    };
    if (!file.Adopt(written, target, std::move(held))) return fail(file.Error());
    // Without a commit the file commits itself; `||` turns a failed Commit into fail's false with
    // the file's own error.
    if (!m_Commit) return file.Commit() || fail(file.Error());
    // Through a commit, the reason for a failed Put is taken from errno, and the folders are
    // flushed only after a successful Put.
    if (!m_Commit->Put(file)) return fail(errno);
    if (const int error = m_Commit->SyncFolders(); error != 0) return fail(error);
    return true;
}

void CArchiveBuilder::SetError(const std::string& text, int systemError) {
    m_ErrorText = tw::Utf8ToWide(text);
    m_ErrorCode = systemError;
}

void CArchiveBuilder::SetSystemError(const std::string& what, int systemError) {
    // E.g. "Cannot create x" with ENOSPC gives "Cannot create x: No space left on device".
    SetError(systemError != 0 ? what + ": " + std::generic_category().message(systemError) : what, systemError);
}

void CArchiveBuilder::SetStopCheck(tw::StopCheck stop) {
    m_Stop = std::move(stop);
    // Both archive objects get the check, whichever side is in use, so their own loops can ask it
    // too.
    m_Zip.SetStopCheck(m_Stop);
    m_Tar.SetStopCheck(m_Stop);
}

void CArchiveBuilder::SetupZip() {
    m_Zip.SetCompressionLevel(m_Settings.Level);
    if (m_Settings.UseEncrypt) {
        // Only method 4 names AES; every other value, 0 included (the record's default, which
        // would otherwise write no encryption at all), is the classic ZIP password. A
        // self-extracting archive always uses AES.
        if (m_Settings.EncryptMethod == 4) {
            // Strength 256 gives Aes256, 192 gives Aes192, and any other value, e.g. 128 or 0,
            // gives Aes128.
            m_Encryption = m_Settings.Strength == 256   ? tw::ZipEncryption::Aes256
                           : m_Settings.Strength == 192 ? tw::ZipEncryption::Aes192
                                                        : tw::ZipEncryption::Aes128;
        } else {
            m_Encryption = m_Settings.SelfExtracting ? tw::ZipEncryption::Aes128 : tw::ZipEncryption::Classic;
        }
        m_Zip.SetPassword(tw::WideToUtf8(m_Settings.Password));
    }
    // SetWriter replaces this comment, and it only reaches an archive in BeginZip or Open, so
    // SetWriter must come first.
    m_Comment = std::string("This ZIP created by Tarnwell for MySQL (") + kMakerAddress + ").";
}

void CArchiveBuilder::SetupTarGz(const std::wstring& tempBase) {
    // The random hex part keeps builders that share one base in separate staging folders.
    m_TempFolder = Folder(tempBase) + L"GZ" + tw::Utf8ToWide(tw::RandomHex(7)) + L"/";
    tw::CreatePrivateFolderTree(FolderPath(m_TempFolder));
}

void CArchiveBuilder::ResetTempFolder() {
    // Empties staging by removing and re-creating the whole tree, so each write, close or open
    // starts from an empty folder.
    tw::RemoveFolderTree(FolderPath(m_TempFolder));
    tw::CreatePrivateFolderTree(FolderPath(m_TempFolder));
}

void CArchiveBuilder::SetWriter(const tw::BackupFileWriter& writer) {
    // The writer's text is converted to CP437, the code page ZIP comments are read in when no
    // UTF-8 flag is set.
    m_Comment = std::string("This ZIP created by Tarnwell for MySQL (") + kMakerAddress + ").\n" +
                tw::WideToCp437(tw::WriterText(writer));
}

int CArchiveBuilder::Begin(const std::wstring& basePath) {
    m_BasePath = basePath;
    return IsZip() ? BeginZip() : BeginTarGz();
}

int CArchiveBuilder::BeginZip() {
    const fs::path target = P(m_BasePath + (m_Settings.SelfExtracting ? L".exe" : L".zip"));
    // Cleared so that a failure without a system reason reports 0, and SetSystemError then leaves
    // the ": reason" part out.
    errno = 0;
    if (!tw::FolderCreationSucceeded(tw::CreatePrivateFolderTree(target.parent_path()))) {
        SetSystemError("Cannot create the folder of " + target.string(), errno);
        return -1;
    }
    const fs::path temporary = TemporaryBeside(target);
    if (temporary.empty()) return -1;
    // WriteZip, Open and Close find the ZIP's temporary file through m_ZipPath.
    m_ZipPath = tw::PathToWide(temporary);
    if (!m_Zip.Create(temporary, target)) {
        SetError(m_Zip.LastError(), m_Zip.SystemError());
        return -1;
    }
    // Encryption and comment are applied only after Create has succeeded.
    m_Zip.SetEncryption(m_Encryption, tw::WideToUtf8(m_Settings.Password));
    m_Zip.SetComment(m_Comment);
    return 0;
}

int CArchiveBuilder::BeginTarGz() {
    const fs::path parent = P(m_BasePath).parent_path();
    errno = 0;
    // A base with no folder part, e.g. "backup", has an empty parent and needs no folder.
    if (!parent.empty() && !tw::FolderCreationSucceeded(tw::CreatePrivateFolderTree(parent))) {
        SetSystemError("Cannot create the folder " + parent.string(), errno);
        return -1;
    }
    return 0;
}

int CArchiveBuilder::AddFolder(const std::wstring& folder) {
    return IsZip() ? AddFolderZip(folder) : AddFolderTarGz(folder);
}

int CArchiveBuilder::AddFolderZip(const std::wstring& folder) {
    if (!m_Zip.AddFolder(P(folder))) {
        SetError(m_Zip.LastError());
        return -1;
    }
    return 0;
}

int CArchiveBuilder::AddFolderTarGz(const std::wstring& folder) {
    const fs::path source = P(folder);
    const fs::path target = P(m_TempFolder);
    std::error_code ec;
    // Copies each regular file below folder into staging at the same relative path; e.g.
    // "/d/a/b.sql" under source "/d" lands at "a/b.sql".
    fs::recursive_directory_iterator it(source, fs::directory_options::none, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        // A link to a file passes is_regular_file, so is_symlink is checked as well.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const fs::path copy = target / it->path().lexically_relative(source);
        fs::create_directories(copy.parent_path(), ec);
        // overwrite_existing lets a later folder replace a file of the same relative name.
        if (!ec) fs::copy_file(it->path(), copy, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            SetError("Cannot copy " + it->path().string() + ": " + ec.message());
            return -1;
        }
        // The stop check is asked after each copied file.
        if (tw::StopRequested(m_Stop)) {
            SetError("Stopped");
            return -1;
        }
    }
    // Reached when opening or advancing the walk failed.
    if (ec) {
        SetError("Cannot read the folder " + source.string() + ": " + ec.message());
        return -1;
    }
    return 0;
}

int CArchiveBuilder::WriteZip(std::wstring& outPath) {
    std::error_code ec;
    if (!m_Settings.SelfExtracting) {
        outPath = m_BasePath + L".zip";
        if (!m_Zip.Close()) {
            SetError(m_Zip.LastError(), m_Zip.SystemError());
            return 1;
        }
        // libzip writes no file at all for an archive without entries.
        if (!fs::exists(P(m_ZipPath), ec)) {
            SetError("There were no files to put into the archive.");
            return 1;
        }
        // PutInPlace's bool becomes this method's 0 or 1.
        return PutInPlace(P(m_ZipPath), P(outPath)) ? 0 : 1;
    }
    outPath = m_BasePath + L".exe";
    // The extractor is checked before the ZIP is closed, so without it the half-built ZIP is
    // discarded rather than written.
    if (m_IconFile.empty() || !fs::is_regular_file(P(m_IconFile), ec)) {
        m_Zip.Discard();
        SetError("The extractor \"resource.dll\" is missing.");
        return 1;
    }
    if (!m_Zip.Close()) {
        SetError(m_Zip.LastError(), m_Zip.SystemError());
        return 1;
    }
    // The program goes into its own temporary file beside the ".exe".
    const fs::path program = TemporaryBeside(P(outPath));
    if (program.empty()) return 1;
    std::string error;
    // errno is cleared here and read right after the call, so the saved number belongs to
    // WriteSelfExtractor, not to the removal below.
    errno = 0;
    const bool ok = tw::WriteSelfExtractor(P(m_IconFile), P(m_ZipPath), program, &error, P(outPath));
    const int systemError = errno;
    // The plain ZIP is only input to the extractor and is removed whether or not that step
    // succeeded.
    fs::remove(P(m_ZipPath), ec);
    if (!ok) {
        SetError(error, systemError);
        return 1;
    }
    return PutInPlace(program, P(outPath)) ? 0 : 1;
}

int CArchiveBuilder::WriteTarGz(std::wstring& outPath) {
    outPath = m_BasePath + L".tar.gz";
    const fs::path temporary = TemporaryBeside(P(outPath));
    bool ok = !temporary.empty() && m_Tar.WriteFolder(P(m_TempFolder), temporary, P(outPath));
    // A failed TemporaryBeside has already set its own error, so m_Tar's error is taken only when
    // packing itself failed.
    if (!ok && !temporary.empty()) SetError(m_Tar.LastError(), m_Tar.SystemError());
    if (ok) ok = PutInPlace(temporary, P(outPath));
    // Staging is emptied whether or not the write succeeded.
    ResetTempFolder();
    return ok ? 0 : 1;
}

int CArchiveBuilder::OpenZipFile(const std::wstring& archivePath, bool readOnly, const std::wstring& shownAs) {
    if (!m_Zip.Open(P(archivePath), readOnly, P(shownAs))) {
        SetError(m_Zip.LastError(), m_Zip.SystemError());
        return -1;
    }
    // Encryption is set again after every open, with the settings' password.
    m_Zip.SetEncryption(m_Encryption, tw::WideToUtf8(m_Settings.Password));
    return 0;
}

int CArchiveBuilder::Open(const std::wstring& archivePath) {
    m_BasePath = archivePath;
    if (IsZip()) {
        // The archive is extended in a copy beside it, which replaces it only when whole.
        const fs::path copy = TemporaryBeside(P(archivePath));
        if (copy.empty()) return -1;
        // CopyArchive opens the copy without O_CREAT, so it relies on the file TemporaryBeside has
        // just made.
        if (!CopyArchive(P(archivePath), copy)) return -1;
        m_ZipPath = tw::PathToWide(copy);
        if (OpenZipFile(m_ZipPath, false, archivePath) != 0) return -1;
        // The archive now holds this run's files too: it says so, and whose they are.
        m_Zip.SetComment(m_Comment);
        return 0;
    }
    // The old tar.gz is unpacked into an emptied staging folder, so AddFolder adds beside its
    // files and Close packs them all again.
    ResetTempFolder();
    return ExtractTarGz(archivePath, m_TempFolder) == 0 ? 0 : -1;
}

bool CArchiveBuilder::CopyArchive(const fs::path& archive, const fs::path& copy) {
    // Block by block, so that a disk that fills up half way says so (a library copy reports a
    // short write as an input/output error).
    const tw::UniqueFd in(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) {
        SetSystemError("Cannot read " + archive.string(), errno);
        return false;
    }
    // O_NOFOLLOW makes the open fail if the temporary name has become a link.
    const tw::UniqueFd out(::open(copy.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    if (!out) {
        SetSystemError("Cannot write " + archive.string(), errno);
        return false;
    }
    // 1 << 16 gives 65536-byte blocks.
    std::vector<char> block(std::size_t{1} << 16);
    for (;;) {
        const ssize_t n = ::read(in.get(), block.data(), block.size());
        // An interrupted read is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetSystemError("Cannot read " + archive.string(), errno);
            return false;
        }
        // End of file: the whole archive has been copied.
        if (n == 0) return true;
        if (!tw::WriteAllBytes(out.get(), std::string_view(block.data(), static_cast<std::size_t>(n)))) {
            SetSystemError("Cannot write " + archive.string(), errno);
            return false;
        }
        if (tw::StopRequested(m_Stop)) {
            SetError("Stopped");
            return false;
        }
    }
}

int CArchiveBuilder::Close() {
    if (IsZip()) {
        if (!m_Zip.Close()) {
            SetError(m_Zip.LastError(), m_Zip.SystemError());
            return -1;
        }
        // Open stored the archive's full name in m_BasePath, so the extended copy replaces the
        // original.
        return PutInPlace(P(m_ZipPath), P(m_BasePath)) ? 0 : -1;
    }
    // Written beside the old archive first, so that a failure keeps the old one.
    const fs::path part = TemporaryBeside(P(m_BasePath));
    bool ok = !part.empty() && m_Tar.WriteFolder(P(m_TempFolder), part, P(m_BasePath));
    if (!ok && !part.empty()) SetError(m_Tar.LastError(), m_Tar.SystemError());
    if (ok) ok = PutInPlace(part, P(m_BasePath));
    ResetTempFolder();
    return ok ? 0 : -1;
}

int CArchiveBuilder::Extract(const std::wstring& archivePath, const std::wstring& folder) {
    return IsZip() ? ExtractZip(archivePath, folder) : ExtractTarGz(archivePath, folder);
}

int CArchiveBuilder::ExtractZip(const std::wstring& archivePath, const std::wstring& folder) {
    // A self-extracting archive is read through its own path, which returns 0 rather than a file
    // count.
    if (m_Settings.SelfExtracting) return ExtractSelfExtractor(archivePath, folder);
    if (OpenZipFile(archivePath, true) != 0) return -1;
    const auto files = m_Zip.ExtractTo(P(folder));
    if (files < 0) SetError(m_Zip.LastError());
    // The read-only archive is discarded whether or not extraction worked.
    m_Zip.Discard();
    return files < 0 ? -1 : static_cast<int>(files);
}

int CArchiveBuilder::ExtractTarGz(const std::wstring& archivePath, const std::wstring& folder) {
    if (m_Tar.ExtractTo(P(archivePath), P(folder))) return 0;
    // A tar archive with a refused entry stays refused; only a file that holds no tar at all
    // is tried as one gzip file.
    if (m_Tar.Refused()) {
        SetError(m_Tar.LastError());
        return 1;
    }
    // E.g. "dump.tar.gz" loses ".gz" and then ".tar" to become "dump", and "dump.gz" becomes
    // "dump"; a name no longer than the suffix stays whole.
    std::wstring name = tw::PathToWide(P(archivePath).filename());
    auto dropSuffix = [&name](const std::wstring& suffix) {
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            name.resize(name.size() - suffix.size());
    };
    dropSuffix(L".gz");
    dropSuffix(L".tar");
    std::string error;
    const fs::path target = P(folder);
    std::error_code ec;
    // The folder's creation error is not reported here; GunzipFile fails if the target cannot be
    // written.
    fs::create_directories(target, ec);
    if (!tw::GunzipFile(P(archivePath), target / P(name), &error, m_Stop)) {
        SetError(error);
        return 1;
    }
    return 0;
}

int CArchiveBuilder::ExtractSelfExtractor(const std::wstring& archivePath, const std::wstring& folder) {
    // The extractor is never run: the ZIP behind it is read directly (its offsets count from
    // the start of the file, so it opens as it is).
    if (OpenZipFile(archivePath, true) != 0) return -1;
    const auto files = m_Zip.ExtractTo(P(folder));
    if (files < 0) SetError(m_Zip.LastError());
    m_Zip.Discard();
    return files < 0 ? -1 : 0;
}

int CArchiveBuilder::OpensWithoutPassword(const std::wstring& archivePath) {
    if (OpenZipFile(archivePath, true) != 0) return 0;
    int result = 0;
    // Gives 1 only when no entry is protected and CheckPassword accepts the builder's password; an
    // archive that fails to open has already returned 0.
    if (!m_Zip.IsPasswordProtected()) result = m_Zip.CheckPassword(tw::WideToUtf8(m_Settings.Password)) ? 1 : 0;
    m_Zip.Discard();
    return result;
}

int CArchiveBuilder::VerifyPassword(const std::wstring& archivePath, const std::wstring& password) {
    if (OpenZipFile(archivePath, true) != 0) return -1;
    const auto fit = m_Zip.TestPassword(tw::WideToUtf8(password));
    // A Wrong result records the archive's error text too, so GetErrorText explains a 0 as well as
    // a -1.
    if (fit != tw::ZipArchive::PasswordFit::Fits) SetError(m_Zip.LastError());
    m_Zip.Discard();
    switch (fit) {
        case tw::ZipArchive::PasswordFit::Fits:
            return 1;
        case tw::ZipArchive::PasswordFit::Wrong:
            return 0;
        case tw::ZipArchive::PasswordFit::Damaged:
            // Damaged leaves the switch and returns -1.
            break;
    }
    return -1;
}
