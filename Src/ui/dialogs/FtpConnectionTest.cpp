/*
 * Tries one connection with the given settings and turns the outcome into the dialog's text.
 * FTPType 0 selects plain FTP and any other value selects SFTP. A connection that succeeds is
 * closed straight away.
 */
#include "ui/dialogs/FtpConnectionTest.h"

#include "execution/UploadDriver.h"

int TestFtpConnection(const TFTPConnect& settings, std::wstring& error) {
    CRemoteUploader uploader(settings);
    const bool ftp = settings.FTPType == 0;
    if ((ftp ? uploader.ConnectFtp() : uploader.ConnectSftp()) != 0) {
        error = ftp ? uploader.GetErrorText() : L"SFTP connect failed!";
        // An SFTP failure says why as well: a refused host key shows its fingerprint.
        if (!ftp && !uploader.GetErrorText().empty()) error += L"\n" + uploader.GetErrorText();
        return -1;
    }
    uploader.Disconnect();
    return 0;
}

std::wstring FtpTestMessage(int result, const std::wstring& error) {
    // Any result other than 0 counts as a failure.
    if (result == 0) return L"Successfully connected to the FTP Server!";
    return L"Failed to connect to the FTP server!\n\nError: " + error;
}
