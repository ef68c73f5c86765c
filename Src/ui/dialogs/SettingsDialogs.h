// The small settings dialogs of a connection and of an upload: proxy, SSL, SSH and FTP. The
// opener fills the record, runs the dialog modally and takes the record back on wxID_OK.
#pragma once

#include "ui/dialogs/FtpLogic.h"
#include "ui/dialogs/OptionDialog.h"
#include "ui/dialogs/ProxyLogic.h"
#include "ui/dialogs/SshLogic.h"
#include "ui/dialogs/SslLogic.h"

class COptionProxyServerDlg : public COptionDialog {
public:
    explicit COptionProxyServerDlg(wxWindow* parent);
    CProxyLogic Logic;

protected:
    void OnInitDialog() override;
    void OnOK() override;
};

class COptionSslDlg : public COptionDialog {
public:
    explicit COptionSslDlg(wxWindow* parent);
    CSslLogic Logic;

protected:
    void OnInitDialog() override;
    void OnOK() override;
};

class COptionSshDlg : public COptionDialog {
public:
    explicit COptionSshDlg(wxWindow* parent);
    CSshLogic Logic;

protected:
    void OnInitDialog() override;
    void OnOK() override;
};

class COptionFtpDlg : public COptionDialog {
public:
    explicit COptionFtpDlg(wxWindow* parent);
    CFtpLogic Logic;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void OnTestConnection();
};

// Runs the proxy dialog on a copy of `proxy`; on OK the whole record is taken back.
void EditProxyServer(wxWindow* parent, TProxyServer& proxy);
