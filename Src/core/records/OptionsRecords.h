// The program-wide options, the log entry, a task's log set, one chain of the backup
// history, a run-log index pair and a form field of the notice request. Plain values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records/BackupFileRecords.h"

struct TOptions {
    TOptions() { EMail.ZipName = L"LogFile.zip"; }

    std::wstring NotifyTime = L"0";
    // Where the notices are asked for (http or https); empty: no request is ever made.
    std::wstring NoticeUrl;
    std::wstring Username;
    std::wstring Password;
    int DataFormat = 1;  // 0 "Mon, Jan 1, Year", 1 "Mon, 1 Jan, Year", 2 "Mon, YYYY-MM-DD"
    int TimeFormat = 0;  // 0 24-hour clock, 1 12-hour clock
    int Key = 77;
    int CombinationKey = 6;  // 1 Shift, 2 Ctrl, 4 Alt, 8 extended
    int UseBufferMode = 0;
    int HowmanyRecordsInBuffer = 1000;
    int ShutdownWithRunning = 1;
    int UsePercentage = 0;
    int AutoStartup = 0;
    int Delay = 0;
    int FileBuffSize = 10000000;
    int DeleteLogMethod = 0;  // 0 keep all, 1 by age, 2 by count
    int DeleteLogNumberByTimes = 30;
    int DeleteLogNumberByDays = 30;
    std::wstring LogPath;
    std::wstring DataPath;
    int WorkForUser = 0;
    int UseSMTP = 0;
    int EmailErrorReport = 0;  // bit 0 attach the run log, bit 1 zip it
    TEmail EMail;
    TSMTPOptions SMTPOptions;
    TFTPConnect FTPConnect;
    std::wstring WindowsServicePath;
    int ShowStartup = 1;

    bool operator==(const TOptions&) const = default;
};

struct TLogEntry {
    int LogID = 0;
    int CurrentTaskID = 0;
    int LogType = 0;  // 0 general, 1 error
    std::wstring LogInformation;
    std::int64_t Date = 0;

    bool operator==(const TLogEntry&) const = default;
};

struct TTaskLogSet {
    int Id = 0;
    std::wstring IndexPath;
    std::wstring LogFileName;
    std::wstring LogPath;
    std::int64_t OldestRunTime = 0;
    std::vector<TLogEntry> Entries;

    bool operator==(const TTaskLogSet&) const = default;
};

struct TLogIndexEntry {
    std::wstring Run_Time;
    std::wstring Tail_Path;

    bool operator==(const TLogIndexEntry&) const = default;
};

struct TBackupHistoryEntry {
    std::int64_t Date = 0;
    std::wstring BackupPath;
    std::vector<std::wstring> FileList;
    std::int64_t LastDate = 0;
    int BackupTimes = 0;
    int IsFinish = 1;
    int BackupType = 0;  // the stored number of a BackupType (core/records/BackupKinds.h)
    std::wstring LastBackupName;
    int LastIsRealZip = 0;
    std::int64_t ServerDate = 0;
    std::int64_t ServerLastDate = 0;
    int TimeZone = 0;
    // Where the next fragment of the chain starts reading the binary log, exactly: the full
    // dump's consistent point, moved on by each incremental. An empty file (older histories,
    // a server without a binary log) leaves the fragment to the time window.
    std::wstring ServerLastLogFile;
    std::uint64_t ServerLastLogPos = 0;
    // The MariaDB GTID position at that place when it was reached: the next fragment checks
    // that the log of that name is still the one read. Empty: not known (older histories,
    // servers without GTIDs), not checked.
    std::wstring ServerLastLogGtid;
    // When the server made the log named by ServerLastLogFile (the header time of its format
    // description), which a reset cannot repeat: the next fragment checks it. 0: not recorded
    // (histories of earlier versions, which have the GTID position alone).
    std::int64_t ServerLastLogMade = 0;
    // The server's clock read before that place was, always after the second the log was made:
    // a reset after it makes a log of a later second, so ServerLastLogMade tells them apart. 0:
    // not recorded (histories of earlier versions).
    std::int64_t ServerLastLogSeen = 0;
    // 1 when a run of the chain went on after errors: its files lack what that run's errors
    // named, so the chain is kept but never counts as a good backup (older histories: 0).
    int Incomplete = 0;
    // The mark of the commit that gave the entry's latest files their names: a run that follows
    // a kill of the one that made them tells by it whether that run was recorded (older
    // histories: empty).
    std::wstring CommitMark;
    // The XA transactions an incremental chain's files prepared and did not end yet, and those
    // prepared with nothing chosen that they left out, by identifier: the next fragment writes
    // the XA COMMIT or XA ROLLBACK of the first and drops that of the second. XaFollowed 1: the
    // chain followed every one since its full backup, so an ending of one it never started is
    // dropped as well; 0 (histories of earlier versions): such an ending is written.
    int XaFollowed = 0;
    std::vector<std::wstring> XaPrepared;
    std::vector<std::wstring> XaLeftOut;
    // The identities of the entry's runs (see stores/TaskOwner.h), as their files' headers carry
    // them: a restore of the entry, and the run that goes on with its chain, take only files of
    // these runs (older histories: none, and their files carry none).
    std::vector<std::wstring> RunIds;

    bool operator==(const TBackupHistoryEntry&) const = default;
};

struct TFormField {
    std::wstring Name;
    std::wstring Value;

    bool operator==(const TFormField&) const = default;
};
