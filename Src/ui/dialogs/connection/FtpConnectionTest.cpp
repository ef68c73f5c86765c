/*
 * Tests the FTP settings by connecting the way an upload does, then disconnecting. Folder creation
 * is turned off, so a missing remote folder is reported rather than made. FtpTestMessage turns the
 * 0, 1 or -1 result and the error into the text the dialog shows.
 */
#include "ui/dialogs/connection/FtpConnectionTest.h"

#include <string>

#include "execution/delivery/RemoteTransfer.h"
#include "execution/delivery/UploadDriver.h"
#include "platform/TextCodec.h"

int TestFtpConnection(const TFTPConnect& settings, std::wstring& error) {
    CRemoteUploader uploader(settings);
    // Without this the connect could create the remote folder, and a test would change the server.
    uploader.SetCreateMissingFolder(false);
    if (uploader.Connect() != 0) {
        error = uploader.GetErrorText();
        // This is checked before the heading is added, so result 1 keeps only the server's own
        // reason.
        if (uploader.RemoteFolderMissing()) return 1;
        // The failure is named before its reason (a refused host key shows its fingerprint there).
        const std::wstring heading = tw::Utf8ToWide(std::string(uploader.Protocol()) + " connect failed!");
        // When the uploader's text already is the heading, it is not doubled. For example, with
        // protocol "SFTP" the text becomes "SFTP connect failed!", a line break, then the reason.
        if (error != heading) error = heading + L"\n" + error;
        return -1;
    }
    uploader.Disconnect();
    return 0;
}

std::wstring FtpTestMessage(int result, const std::wstring& error, const TFTPConnect& settings) {
    const std::wstring server = tw::Utf8ToWide(tw::ServerKindName(tw::ProtocolOf(settings)));
    if (result == 0) return L"Successfully connected to the " + server + L" Server!";
    if (result == 1) {
        return L"Connected to the " + server + L" Server, but the remote folder \"" + settings.RemoteFloder +
               L"\" cannot be opened: it does not exist yet, or the login may not open it. An upload creates a "
               L"missing folder.\n\nError: " +
               error;
    }
    // Any result other than 0 or 1 gets the failure text.
    return L"Failed to connect to the " + server + L" server!\n\nError: " + error;
}
