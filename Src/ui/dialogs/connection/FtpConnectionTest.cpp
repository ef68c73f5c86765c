#include "ui/dialogs/connection/FtpConnectionTest.h"

#include "execution/UploadDriver.h"

int TestFtpConnection(const TFTPConnect& settings, std::wstring& error) {
    CRemoteUploader uploader(settings);
    uploader.SetCreateMissingFolder(false);
    const bool ftp = settings.FTPType == 0;
    if ((ftp ? uploader.ConnectFtp() : uploader.ConnectSftp()) != 0) {
        if (uploader.RemoteFolderMissing()) {
            error = uploader.GetErrorText();
            return 1;
        }
        error = ftp ? uploader.GetErrorText() : L"SFTP connect failed!";
        // An SFTP failure says why as well: a refused host key shows its fingerprint.
        if (!ftp && !uploader.GetErrorText().empty()) error += L"\n" + uploader.GetErrorText();
        return -1;
    }
    uploader.Disconnect();
    return 0;
}

std::wstring FtpTestMessage(int result, const std::wstring& error, const std::wstring& folder) {
    if (result == 0) return L"Successfully connected to the FTP Server!";
    if (result == 1) {
        return L"Connected to the FTP Server, but the remote folder \"" + folder +
               L"\" cannot be opened: it does not exist yet, or the login may not open it. An upload creates a "
               L"missing folder.\n\nError: " +
               error;
    }
    return L"Failed to connect to the FTP server!\n\nError: " + error;
}
