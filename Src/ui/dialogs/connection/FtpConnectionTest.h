// The Test button of the FTP settings: connect as an upload does and go into the remote folder,
// then close. A folder that cannot be opened is reported, never created by a test. Runs on the
// wait dialog's worker.
#pragma once

#include <string>

#include "core/records/BackupFileRecords.h"

// 0 when connected and in the remote folder; 1 when connected but the folder cannot be opened
// (`error` then holds the server's reason); -1 with the text the dialog shows after "Error: ".
int TestFtpConnection(const TFTPConnect& settings, std::wstring& error);

// What the dialog shows for the result of a test of `settings`: it names the server by its
// protocol (FTP or SFTP) and the remote folder as typed.
std::wstring FtpTestMessage(int result, const std::wstring& error, const TFTPConnect& settings);
