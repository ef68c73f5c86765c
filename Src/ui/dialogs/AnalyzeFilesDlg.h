// The progress window of the analysis of a restore task's backup files: two status lines and a
// bar that a timer takes from the worker's shared context, and Cancel.
#pragma once

#include <wx/timer.h>

#include <memory>
#include <vector>

#include "ui/controls/VexaCustomDialog.h"
#include "ui/dialogs/BackupFileAnalysis.h"
#include "ui/dialogs/RestorePageSheet.h"
#include "ui/dialogs/WorkerWait.h"

class wxGauge;

class CAnalyzeFilesDlg : public CVexaCustomDialog {
public:
    explicit CAnalyzeFilesDlg(wxWindow* parent);
    // Over a context filled by the caller (its files and count are analysed as they are).
    CAnalyzeFilesDlg(wxWindow* parent, std::shared_ptr<TAnalyzeContext> context);

    // Before the window runs: one more chosen file.
    void AddFile(const TBackupFileItem& item);
    // After it ended (wxID_OK: finished; wxID_CANCEL: cancelled or failed).
    TAnalysisReport Report() const;
    // Shows what the worker reported so far (the timer does this every 100 ms).
    void ShowProgress();

protected:
    void OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    void OnTick();

    std::shared_ptr<TAnalyzeContext> context_;
    CDetachableWorker worker_;
    wxTimer timer_;
    wxGauge* gauge_ = nullptr;
    int exitCode_ = 0;
    bool finished_ = false;
};

// Runs the analysis of the files in its window, modally.
TAnalysisReport RunBackupFileAnalysis(wxWindow* parent, const std::vector<TBackupFileItem>& files);
