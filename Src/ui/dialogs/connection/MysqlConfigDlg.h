// The editor of one saved connection ("Add MySQL Server"): its name, the connection tab and a
// comment. On OK the record holds the result; its name is one no other saved connection has.
#pragma once

#include <optional>

#include "ui/dialogs/connection/MysqlOptionTab.h"
#include "ui/dialogs/options/OptionDialog.h"

class CMysqlConfigDlg : public COptionDialog {
public:
    // `edited`: the ID of the entry being edited (none when adding).
    CMysqlConfigDlg(wxWindow* parent, const TConnection& connection, std::optional<int> edited);

    TConnection Connection;
    // The connection tab, once the dialog opened.
    CMysqlOptionTab* Tab() const { return tab_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    std::optional<int> edited_;
    std::wstring name_;
    std::wstring comment_;
    CMysqlOptionTab* tab_ = nullptr;  // owned by its placeholder
};

// The name a server page saves its connection under ("Save Connection").
class CSaveConnectionDlg : public COptionDialog {
public:
    explicit CSaveConnectionDlg(wxWindow* parent);
    std::wstring Name;

protected:
    void OnOK() override;
};
