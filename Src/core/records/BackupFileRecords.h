// What happens to a task's backup files: folder, names, splitting, retention, compression,
// upload and mail; and each backup file chosen for a restore. Plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records/ConnectionRecords.h"

struct TCompress {
    int CompressFormat = 0;  // 0 ZIP, 1 tar.gz
    int SelfExtracting = 0;
    int Level = 6;
    int UseEncrypt = 0;
    int EncryptMethod = 0;
    int Strength = 0;
    std::wstring Password;

    bool operator==(const TCompress&) const = default;
};

struct TFTPConnect {
    int FTPType = 0;  // 0 FTP; SFTP by 1 key, 2 password, 3 both
    std::wstring Host;
    int Port = 21;
    std::wstring Username;
    std::wstring Password;
    std::wstring PrivateKey;
    int Protocol = 0;     // 0 plain, 1 implicit TLS, 2 explicit TLS
    int ConnectType = 0;  // 0 passive, 1 active
    int UseProxy = 0;
    std::wstring RemoteFloder;
    int UseBrokenTransfer = 0;
    int TryTimes = 3;
    int WaitSeconds = 60;
    TProxyServer ProxyServer;

    bool operator==(const TFTPConnect&) const = default;
};

struct TSMTPOptions {
    std::wstring Host;
    int Port = 25;                 // stored as "SMTPPort" in a task, "Port" in the options
    int AuthenticationMethod = 0;  // 0 none, 1 LOGIN, 2 PLAIN, 3 CRAM-MD5, 4 NTLM, other: none
    std::wstring Username;
    std::wstring Password;
    int UseSSLEncode = 0;
    int UseProxy = 0;
    TProxyServer ProxyServer;

    bool operator==(const TSMTPOptions&) const = default;
};

struct TMailRecipient {
    std::wstring Name;
    std::wstring Address;

    bool operator==(const TMailRecipient&) const = default;
};

struct TEmail {
    std::wstring Subject;
    std::optional<std::wstring> Body;  // never stored in a file; absent by default
    int BodySize = 0;
    int Format = 0;  // 0 plain text, other: HTML
    std::wstring Charset;
    std::wstring FromAddress;
    std::wstring FromName;
    std::vector<TMailRecipient> ToList;
    std::vector<TMailRecipient> CCList;
    std::vector<TMailRecipient> BCCList;
    std::vector<std::wstring> AttachmentsPathList;  // stored only by the global options
    int AttcchmentCount = 0;
    int ZipAttachments = 0;
    std::wstring ZipName;

    bool operator==(const TEmail&) const = default;
};

struct TBackupFilesOptions {
    int DataToNew = 0;
    std::wstring DataToNewPath;
    std::wstring DataToSameFilePath;
    int SplitFileWith = 0;  // 0 one file, 1 per database, 2 per table
    std::wstring SplitFileWithNoNameFormat = L"%TASKNAME%_%HOST%_%DATE%_%TIME%";
    std::wstring SplitFileWithDatabaseNameFormat;
    std::wstring SplitFileWithTableNameFormat;
    int CreateNewFolderStoringFiles = 1;
    int DeleteBackupFileByDays = 0;
    int DeleteBuckupFileNumberByDays = 7;
    int DeleteBackupFileByTimes = 0;
    int DeleteBuckupFileNumberByTimes = 7;
    int UserNReplaceRN = 0;
    int UseCompress = 0;
    TCompress Compress;
    std::wstring ZIPNameFormat;
    int UseUpload = 0;
    int UseFTP = 1;
    int UseSMTP = 0;
    int DeleteFileAfterUploaded = 0;
    TFTPConnect FtpConnect;
    std::wstring FTPPath;
    std::wstring strFTPNameFormat;
    int FTPSameNameMethod = 0;
    TSMTPOptions SMTP;
    TEmail Email;
    int SendByAttachment = 0;

    bool operator==(const TBackupFilesOptions&) const = default;
};

// Type: the stored number of a BackupFileKind (core/records/BackupKinds.h), -1 for a file of no kind.
struct TBackupFileItem {
    std::wstring FileName;
    std::wstring FullPath;
    std::uint64_t Size = 0;
    std::int64_t CreateDate = 0;
    int Type = -1;
    std::wstring Password;
    // A file chosen from a task's backup history: the task's identity, and the identities of the
    // runs of its entry separated by spaces (see stores/TaskOwner.h). The restore takes the file
    // only when it is still that task's and those runs' (empty: not judged so).
    std::wstring Owner;
    std::wstring Runs;

    bool operator==(const TBackupFileItem&) const = default;
};
