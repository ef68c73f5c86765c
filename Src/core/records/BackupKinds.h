// The kinds of backup a task makes and the kinds of file a restore reads. Records keep both as
// numbers (TBackupOptions::BackupType and TBackupHistoryEntry::BackupType; TBackupFileItem::Type),
// so the numbers are those of stored files and never change. Code that branches on a record's
// kind reads the number into the enumeration first.
#pragma once

#include <optional>

// What each run of a task makes: always a full backup, or a chain of a full backup and the
// fragments read from the binary log after it, each holding what changed since the fragment
// before it (incremental) or since the full backup (differential).
enum class BackupType : int { Full = 0, Incremental = 1, Differential = 2 };

inline constexpr BackupType kBackupTypes[] = {BackupType::Full, BackupType::Incremental, BackupType::Differential};

constexpr int StoredBackupType(BackupType type) { return static_cast<int>(type); }

// The type a stored number names. A number no settings page writes is a full backup: a run of
// it never went on with a chain.
constexpr BackupType BackupTypeOf(int stored) {
    for (const BackupType type : kBackupTypes)
        if (StoredBackupType(type) == stored) return type;
    return BackupType::Full;
}

// The kind of a backup file chosen for a restore: an SQL file, a ZIP archive that opens with its
// password or needs none, a ZIP archive that needs a password not yet verified, a tar.gz archive.
enum class BackupFileKind : int { Sql = 0, Zip = 1, LockedZip = 2, TarGz = 3 };

inline constexpr BackupFileKind kBackupFileKinds[] = {BackupFileKind::Sql, BackupFileKind::Zip,
                                                      BackupFileKind::LockedZip, BackupFileKind::TarGz};

constexpr int StoredBackupFileKind(BackupFileKind kind) { return static_cast<int>(kind); }
// The stored number of a file of no kind the restore reads.
inline constexpr int kNoBackupFileKind = -1;
constexpr int StoredBackupFileKind(std::optional<BackupFileKind> kind) {
    return kind ? StoredBackupFileKind(*kind) : kNoBackupFileKind;
}

// The kind a stored number names; none for -1 (a file of no kind the restore reads) or a number
// of no kind.
constexpr std::optional<BackupFileKind> BackupFileKindOf(int stored) {
    for (const BackupFileKind kind : kBackupFileKinds)
        if (StoredBackupFileKind(kind) == stored) return kind;
    return std::nullopt;
}

// Whether the file is an archive whose entries are the backup files.
constexpr bool IsArchive(BackupFileKind kind) {
    switch (kind) {
        case BackupFileKind::Sql:
            return false;
        case BackupFileKind::Zip:
        case BackupFileKind::LockedZip:
        case BackupFileKind::TarGz:
            return true;
    }
    return false;
}
