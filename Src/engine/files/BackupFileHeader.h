// The comment lines that open every backup file: which program wrote it, from which server,
// when, which kind of backup it holds and, for a fragment, which earlier file it continues.
// The chain reader reads the same lines back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

inline constexpr std::wstring_view kHeaderProductLine = L"-- Tarnwell for MySQL 5.8";
inline constexpr std::wstring_view kHeaderSeparatorLine = L"--";
inline constexpr std::wstring_view kHeaderHostPrefix = L"-- Host: ";
inline constexpr std::wstring_view kHeaderServerVersionPrefix = L"-- MySQL Server Version: ";
inline constexpr std::wstring_view kHeaderFullKind = L"-- This is a full backup";
inline constexpr std::wstring_view kHeaderIncrementalKind = L"-- This is a incremental backup fragment";
inline constexpr std::wstring_view kHeaderDifferentialKind = L"-- This is a differential backup fragment";
inline constexpr std::wstring_view kHeaderTimeCodePrefix = L"-- Time Code: ";
inline constexpr std::wstring_view kHeaderBehindTimeCodePrefix = L"-- Behind Time Code: ";
inline constexpr std::wstring_view kHeaderBehindFilePrefix = L"-- Behind File: ";
inline constexpr std::wstring_view kHeaderEndLine = L"-- ------------------------------------------------------";
// A backup file's header names the line that closes the file once everything was written
// (the completion line, its prefix followed by the run's time code). A restore refuses a file
// whose header names one and that does not end with it: the file was cut short. Files written
// before there was a completion line, and files of other tools, have no such header line.
inline constexpr std::wstring_view kHeaderEndsWithPrefix = L"-- Ends with: ";
inline constexpr std::wstring_view kCompletionLinePrefix = L"-- Backup completed: ";
// A run that went on after errors ends its files with the completion line followed, on the same
// line, by this mark and the objects whose dump failed: the file is whole as written, yet it
// lacks them, and a restore that reads the line says so. To the stock client it is a comment.
// A backup in one file per database numbers its files in their headers ("-- File 2 of 3", the
// line after the one that names the completion line): a restore finds out that one is missing,
// the last one too, which no other file names. Backups in one file, and files written before
// the files were numbered, have no such line.
inline constexpr std::wstring_view kHeaderFileNumberPrefix = L"-- File ";
inline constexpr std::wstring_view kHeaderFileCountInfix = L" of ";
inline constexpr std::wstring_view kIncompleteMarkPrefix = L" -- INCOMPLETE, failed to back up: ";
inline constexpr std::size_t kIncompleteMarkMaxBytes = 3000;
// Whose the file is: "-- Written by task <task>, run <run>: <task name>", the last line before
// the end line in headers with time codes. <task> is the identity the task's history folder
// keeps (two tasks never share one, in one data folder or in two), <run> the run's own. Two
// tasks that write one name find out by it that the file there is not theirs, and a restore of
// a task's backup that another task's file is in its place. The stock client reads it as a
// comment; files written before it was there have none. An archive says the same in its comment.
inline constexpr std::wstring_view kHeaderWriterPrefix = L"-- Written by task ";
inline constexpr std::wstring_view kWriterLineStart = L"Written by task ";
inline constexpr std::wstring_view kWriterRunInfix = L", run ";

struct BackupFileWriter {
    std::wstring Task;      // the task's identity: hexadecimal
    std::wstring Run;       // the run's identity: hexadecimal
    std::wstring TaskName;  // the task's name when the file was written (for the user's eyes only)

    bool operator==(const BackupFileWriter&) const = default;
};

// "Written by task <task>, run <run>: <name>" (without the header's "-- ").
std::wstring WriterText(const BackupFileWriter& writer);
// The writer a text names on a line of its own that begins with "Written by task " or with the
// header's "-- Written by task ": among a header's lines (up to its end line), or an archive's
// comment. Nothing when no line names one whose identities are hexadecimal.
std::optional<BackupFileWriter> WriterInText(std::string_view text);
// Whether an identity is one the program makes: 16 to 64 lowercase hexadecimal digits.
bool IsWriterIdentity(std::wstring_view text);

// The line numbers (from 0) that the chain reader looks at.
constexpr int kHeaderKindLine = 8;
constexpr int kHeaderTimeCodeLine = 10;
constexpr int kHeaderBehindTimeCodeLine = 12;
constexpr int kHeaderBehindFileLine = 14;
constexpr int kHeaderEndsWithLine = 16;    // before the end line, in headers with time codes
constexpr int kHeaderFileNumberLine = 17;  // after it, in the files of a backup in one file per database
// A text with fewer line feeds cannot hold a header.
constexpr int kHeaderMinLineFeeds = 16;

// The pattern of time codes: 14 digits, so that they order in time when compared as text.
inline constexpr const wchar_t* kTimeCodePattern = L"%Y%m%d%H%M%S";

// The "Behind File" line's form of a file name: the name itself when code page 437 holds every
// character of it, else its UTF-8 bytes read as code page 437; control characters become '?'.
std::wstring HeaderFileName(const std::wstring& name);
// The name that a "Behind File" value read as code page 437 stands for when the header holds its
// UTF-8 bytes; nothing when the bytes are no UTF-8 or hold only ASCII.
std::optional<std::wstring> HeaderFileNameAsUtf8(const std::wstring& read);

}  // namespace tw

// True when the text holds at least 16 line feeds.
bool HasDumpHeaderLines(std::string_view text);
