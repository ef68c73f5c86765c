// The splash window of start-up: the picture, a status text and a bar while the start-up loader
// reads the data files on its own thread. The loader never touches the window; what it reports
// is queued to the window's own events, which go when the window goes.
#pragma once

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/dialog.h>

#include <functional>

#include "platform/WorkerThread.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/controls/forms/WxFormView.h"
#include "ui/main/startup/StartupLoader.h"

class wxGauge;
class wxStaticText;

struct TSplashSettings {
    unsigned FinalWaitMs = CStartupLoader::kFinalWaitMs;
    // False: the window only shows (for pictures of it).
    bool RunLoader = true;
    // Runs on the loader's thread before its final wait.
    std::function<void()> BeforeFinalWait;
};

class CSplashDlg : public wxDialog, public CVexaCustomImpl, private CStartupProgress {
public:
    explicit CSplashDlg(wxWindow* parent, TSplashSettings settings = {});
    ~CSplashDlg() override;

    // The user-interface thread: the status text and the bar.
    void ShowProgress(const wxString& text, int position);
    void SetProgressRange(int range);
    wxString StatusText() const;
    int ProgressPosition() const;
    int ProgressRange() const;

private:
    void OnInitDialog();
    void OnWorkerDone();
    void Paint();

    // The loader's thread.
    void SetRange(int range) override;
    void ShowProgress(const std::wstring& text, int position) override;
    void Done() override;

    TSplashSettings settings_;
    CWxFormView view_;
    wxStaticText* status_ = nullptr;
    wxGauge* bar_ = nullptr;
    wxBitmapBundle picture_;
    wxBitmap background_;  // the picture at the window's size
    CStartupLoader loader_;
    tw::WorkerThread worker_;
};
