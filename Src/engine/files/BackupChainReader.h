// Reads the headers of backup files and puts the files into the order in which they must be
// executed: every fragment after the file it continues, back to its full backup, and of the
// differentials of one base only the newest.
//
// A header names the file it continues; only a plain file name of a regular file in the
// fragment's own folder is followed, and a chain that comes back to a file being followed
// fails as a broken chain.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/BackupFileRecords.h"
#include "core/records/BackupKinds.h"
#include "engine/files/BackupFileHeader.h"

// Whether a backup file is whole. The files this program writes name in their header the
// completion line they end with; a file that names one and does not end with it was cut short.
// Files without that header line (of earlier versions, of the stock dump tool, scripts written
// by hand) are taken as they are.
// A file of ours that ends inside its header (its first lines) is HeaderCut: it holds no
// statement, and a restore of it would end well having restored nothing.
// A file whose completion line carries the mark of a run that went on after errors is whole as
// written but lacks what the mark names (Incomplete; `missing` receives the names).
enum class BackupFileEnd { NotNamed, Complete, CutShort, HeaderCut, Unreadable, Incomplete };
BackupFileEnd CheckBackupFileEnd(const std::wstring& path, std::wstring* missing = nullptr);
// The same judgement from the file's first kBackupFileHeadBytes (or all of it) and its last
// kBackupFileTailBytes (or all of it), for a file read as a stream (an archive's entry).
inline constexpr std::size_t kBackupFileHeadBytes = 65536;
inline constexpr std::size_t kBackupFileTailBytes = tw::kIncompleteMarkMaxBytes + 8192;
BackupFileEnd BackupFileEndOf(std::string_view head, std::string_view tail, std::wstring* missing = nullptr);

struct TBackupChainEntry {
    std::wstring Path;
    std::wstring Folder;    // up to and including the last "/"; empty when there is none
    std::wstring FileName;  // after the last "/"
    std::wstring TimeCode;
    std::wstring BehindFile;
    std::wstring BehindTimeCode;
    BackupType Type = BackupType::Full;  // Full also for a file without a header
    // A full backup in one file per database: the file of the same backup written before this
    // one, as its header names it (empty for the first file, and for a backup in one file).
    std::wstring EarlierFile;
    // Its number among the files of that backup (from 1) and how many the backup wrote; both 0
    // when its header does not number them.
    int FileNumber = 0;
    int FileCount = 0;
    // Whose the file is, as its header says; nothing in files written before headers said it.
    std::optional<tw::BackupFileWriter> Writer;
    TBackupFileItem Item;

    bool operator==(const TBackupChainEntry&) const = default;
};

// A file of a backup in one file per database that is not beside the others.
struct TMissingSetFile {
    int Number = 0;       // its number among the backup's files, from 1
    int Count = 0;        // how many files the backup wrote
    std::wstring Name;    // as the file written after it names it; empty when that one is missing too
    std::wstring Before;  // the file written before it; empty when there is none
};

class CBackupChainReader {
public:
    // The entry's index, -1 (unreadable, or not the expected file, or a header without its
    // kind or chain lines), -2 (a file it continues cannot be placed), -3 (the same path
    // listed with another time code).
    int AddFile(const std::wstring& path, int chunkSize, const TBackupFileItem* item,
                const std::wstring& expectedTimeCode);
    // Always 0.
    int GetFilePaths(std::vector<std::wstring>& paths) const;
    // Always 0; an item without FullPath gets the entry's path and file name.
    int GetBackupFileItems(std::vector<TBackupFileItem>& items) const;
    // The name of the earlier file of the entry's backup when it is not in the entry's folder
    // (or is a file of another run there), else empty: the backup lacks a database's file.
    std::wstring MissingEarlierFile(const TBackupChainEntry& entry) const;
    // The first file of the entry's backup that is not in the entry's folder, when its files are
    // numbered; nothing when all are there or its header numbers none (an older backup).
    std::optional<TMissingSetFile> MissingSetFile(const TBackupChainEntry& entry) const;

    std::vector<TBackupChainEntry> Entries;
    int ChunkSize = 0;

private:
    // The entry's index when listed with the same time code, -2 with another, -1 when absent.
    int FindEntry(const TBackupChainEntry& entry) const;
    static TBackupChainEntry NewEntry(const std::wstring& path, const TBackupFileItem* item);
    // Puts a fragment after its parent, which stands at `parent`: the fragment's index, or 0
    // when a newer differential of the same base is listed already.
    int PlaceAfterParent(const TBackupChainEntry& entry, int parent);
    int AppendEntry(const TBackupChainEntry& entry);
    // Fills the entry from its file's header: 0 read, 1 the file has no header, -1 the file
    // cannot be read or its header is not what the caller expects.
    int ReadHeader(TBackupChainEntry& entry, const std::wstring& expectedTimeCode) const;
    // The path of the file the entry continues, or empty when its header names no plain
    // file name of a regular file in the entry's folder.
    std::wstring ParentPath(const TBackupChainEntry& entry) const;
};
