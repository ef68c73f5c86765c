// Asks for a folder to search for backup files, the file-name rules and whether subfolders
// are searched. It checks nothing: the caller judges the values.
#pragma once

#include <string>

#include "ui/controls/forms/VexaCustomDialog.h"

class CAddFolderDlg : public CVexaCustomDialog {
public:
    explicit CAddFolderDlg(wxWindow* parent);

    std::wstring Folder;
    std::wstring Rules = L"*.sql;*.zip;*.gz";
    int IncludeSubfolders = 1;

protected:
    void OnInitDialog() override;

private:
    void OnBrowse();
};

// Asks for the password of a ZIP backup file; the caller tries it on the archive.
class CEnterPassword : public CVexaCustomDialog {
public:
    explicit CEnterPassword(wxWindow* parent);

    std::wstring Password;

protected:
    void OnInitDialog() override;
};
