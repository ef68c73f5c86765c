// The About box: the product's name and version and a link to the home page.
#pragma once

#include "ui/controls/forms/VexaCustomDialog.h"

class CMyLinkStatic;

inline constexpr wchar_t kProductName[] = L"Tarnwell for MySQL";
inline constexpr wchar_t kProductVersion[] = L"5.8";

class CAboutDlg : public CVexaCustomDialog {
public:
    explicit CAboutDlg(wxWindow* parent);

    CMyLinkStatic* Link() const { return link_; }

protected:
    void OnInitDialog() override;

private:
    CMyLinkStatic* link_ = nullptr;
};
