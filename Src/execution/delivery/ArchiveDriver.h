// The program's one object for archives: builds the ZIP, self-extracting or tar.gz archive of
// a backup run from a staging folder, adds later files to an existing archive, extracts
// archives for a restore and answers password questions. One object serves one archive.
// Every archive it writes is written under a temporary name beside its own and put in place
// only when whole and on disk, so that a failure keeps what was there before.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/files/ReplacingCommit.h"
#include "core/records/BackupFileRecords.h"
#include "engine/files/BackupFileHeader.h"
#include "kit/archives/TarGzArchive.h"
#include "kit/archives/ZipArchive.h"
#include "kit/text/StopCheck.h"
#include "platform/UniqueFd.h"

class CArchiveBuilder {
public:
    // settings: how the archive is compressed and encrypted; tempBase: the folder below which
    // the tar.gz side stages its files (ends with "/"); iconFile: the extractor ("resource.dll")
    // that leads a self-extracting archive.
    CArchiveBuilder(const TCompress& settings, const std::wstring& tempBase, const std::wstring& iconFile);
    ~CArchiveBuilder();
    CArchiveBuilder(const CArchiveBuilder&) = delete;
    CArchiveBuilder& operator=(const CArchiveBuilder&) = delete;

    // The archive's path without extension. 0 or -1.
    int Begin(const std::wstring& basePath);
    int AddFolder(const std::wstring& folder);
    // out := the archive written (base + ".zip" or ".exe"). 0 written, 1 failed.
    int WriteZip(std::wstring& outPath);
    // out := base + ".tar.gz". 0 written, non-zero failed.
    int WriteTarGz(std::wstring& outPath);

    // An existing archive to extend; Close writes it under the same name. 0 or -1.
    int Open(const std::wstring& archivePath);
    int Close();

    // ZIP side: the number of files, or -1. tar.gz side: 0, or non-zero on failure.
    int Extract(const std::wstring& archivePath, const std::wstring& folder);
    int ExtractZip(const std::wstring& archivePath, const std::wstring& folder);
    int ExtractTarGz(const std::wstring& archivePath, const std::wstring& folder);
    int ExtractSelfExtractor(const std::wstring& archivePath, const std::wstring& folder);

    // 1 when the archive opens and needs no password (or the builder's own), else 0.
    int OpensWithoutPassword(const std::wstring& archivePath);
    // 1 the password fits, 0 the archive refuses it, -1 the archive cannot be opened or read
    // whole (cut or damaged; GetErrorText says why): no password would open it.
    int VerifyPassword(const std::wstring& archivePath, const std::wstring& password);

    // Makes the archives this builder writes part of a run's commit: the archive an earlier run
    // left under the name is kept aside until the run drops or rolls back the commit.
    void JoinCommit(tw::ReplacingCommit& commit) { m_Commit = &commit; }

    // Whose the archives this builder writes are: the line goes into a ZIP's comment (a tar.gz
    // says it by the headers of the files it holds). Set before Begin or Open.
    void SetWriter(const tw::BackupFileWriter& writer);

    // Asked between blocks of every archive operation.
    void SetStopCheck(tw::StopCheck stop);
    // What failed: an archive being written is named by the name it takes, never by the
    // temporary file it is written under.
    const std::wstring& GetErrorText() const { return m_ErrorText; }
    // The system's error number of that failure (a full disk, a read-only file system), 0 when
    // the system gave none.
    int GetErrorCode() const { return m_ErrorCode; }

private:
    void SetupZip();
    void SetupTarGz(const std::wstring& tempBase);
    int BeginZip();
    int BeginTarGz();
    int AddFolderZip(const std::wstring& folder);
    int AddFolderTarGz(const std::wstring& folder);
    // `shownAs`: the archive's name in errors, when `archivePath` is a copy of it.
    int OpenZipFile(const std::wstring& archivePath, bool readOnly, const std::wstring& shownAs = {});
    void ResetTempFolder();
    // A new temporary file beside `target` for an archive to be written into; empty (with the
    // error set) when none could be made. The builder removes the ones never put in place.
    std::filesystem::path TemporaryBeside(const std::filesystem::path& target);
    // Copies an archive to extend into `copy` (a temporary file beside it). False with the
    // error set.
    bool CopyArchive(const std::filesystem::path& archive, const std::filesystem::path& copy);
    // Puts a whole written archive in place of `target` durably: flushed to disk, renamed over
    // the target (through the run's commit when it joined one), the folder flushed. False with
    // the error set (the target then keeps what it held, or the commit gives it back).
    bool PutInPlace(const std::filesystem::path& written, const std::filesystem::path& target);
    bool IsZip() const { return m_Settings.CompressFormat == 0; }
    void SetError(const std::string& text, int systemError = 0);
    // "<what>: <the system's reason>" (`what` alone when the system gave none).
    void SetSystemError(const std::string& what, int systemError);

    TCompress m_Settings;
    tw::ZipArchive m_Zip;
    tw::TarGzArchive m_Tar;
    tw::ZipEncryption m_Encryption = tw::ZipEncryption::None;
    std::wstring m_BasePath;
    std::wstring m_ZipPath;  // where the ZIP is being written: a temporary file beside its target
    std::vector<std::filesystem::path> m_Temporary;  // removed at the end unless put in place
    // The locks that keep a clean-up of abandoned ".part" files off the temporary files.
    std::vector<tw::UniqueFd> m_Held;
    std::wstring m_TempFolder;
    std::wstring m_IconFile;
    std::string m_Comment;
    tw::StopCheck m_Stop;
    tw::ReplacingCommit* m_Commit = nullptr;
    std::wstring m_ErrorText;
    int m_ErrorCode = 0;
};
