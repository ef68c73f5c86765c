// The notice window: the page of the newest notice, in the bottom-right corner of the work
// area. Opening it records the notice's time code in the options; OK deletes the page, Esc
// leaves it for the start-up to clear.
#pragma once

#include "ui/controls/forms/VexaCustomDialog.h"
#include "ui/main/notices/NoticeFetcher.h"

class CMyHtmlCtrl;

class CNotifyDlg : public CVexaCustomDialog {
public:
    explicit CNotifyDlg(wxWindow* parent);

    CMyHtmlCtrl* Page() const { return html_; }

    // Where a window of that size goes in the work area: its bottom-right corner, the size
    // clamped to the area.
    static wxRect PlaceInWorkArea(const wxRect& workArea, const wxSize& size);

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void ShowPage();
    void RecordTimeCode() const;

    TNoticeState notice_;
    CMyHtmlCtrl* html_ = nullptr;
};

namespace tw::ui {
// What the main frame does with its show-notice message: the window, modal.
int ShowNoticeWindow(wxWindow* parent);
}  // namespace tw::ui
