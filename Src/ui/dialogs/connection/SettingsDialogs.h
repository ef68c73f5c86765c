// The small settings dialogs of a connection and of an upload: proxy, SSL, SSH and FTP. The
// opener fills the record, runs the dialog modally and takes the record back on wxID_OK.
#pragma once

#include "ui/dialogs/connection/FtpLogic.h"
#include "ui/dialogs/connection/ProxyLogic.h"
#include "ui/dialogs/connection/SshLogic.h"
#include "ui/dialogs/connection/SslLogic.h"
#include "ui/dialogs/options/LogicDialog.h"

class COptionProxyServerDlg : public CLogicDialog<CProxyLogic> {
public:
    explicit COptionProxyServerDlg(wxWindow* parent);
};

class COptionSslDlg : public CLogicDialog<CSslLogic> {
public:
    explicit COptionSslDlg(wxWindow* parent);
};

class COptionSshDlg : public CLogicDialog<CSshLogic> {
public:
    explicit COptionSshDlg(wxWindow* parent);
};

class COptionFtpDlg : public CLogicDialog<CFtpLogic> {
public:
    explicit COptionFtpDlg(wxWindow* parent);

private:
    void OnTestConnection();
};

// Runs the FTP dialog on a copy of `ftp`; true (and the record taken back) on OK.
bool EditFtpSettings(wxWindow* parent, TFTPConnect& ftp);

// Runs the proxy dialog on a copy of `proxy`; on OK the whole record is taken back.
void EditProxyServer(wxWindow* parent, TProxyServer& proxy);
