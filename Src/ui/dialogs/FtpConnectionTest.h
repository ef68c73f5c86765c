// The Test button of the FTP settings: connect as an upload does (going into the remote folder
// and creating its missing levels), then close. Runs on the wait dialog's worker.
#pragma once

#include <string>

#include "core/BackupFileRecords.h"

// 0 when connected; else -1 with the text the dialog shows after "Error: ".
int TestFtpConnection(const TFTPConnect& settings, std::wstring& error);

// What the dialog shows for the result.
std::wstring FtpTestMessage(int result, const std::wstring& error);
