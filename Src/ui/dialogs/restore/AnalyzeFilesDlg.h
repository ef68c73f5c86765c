// The progress window of the analysis of a restore task's backup files: two status lines and a
// bar that a timer takes from the worker's shared context, and Cancel.
#pragma once

#include <memory>
#include <vector>

#include "ui/dialogs/progress/WorkerProgressDlg.h"
#include "ui/dialogs/restore/AnalysisReport.h"
#include "ui/dialogs/restore/BackupFileAnalysis.h"

class wxGauge;

class CAnalyzeFilesDlg : public CWorkerProgressDlg {
public:
    explicit CAnalyzeFilesDlg(wxWindow* parent);
    // Over a context filled by the caller (its files and count are analysed as they are).
    CAnalyzeFilesDlg(wxWindow* parent, std::shared_ptr<TAnalyzeContext> context);

    // Before the window runs: one more chosen file.
    void AddFile(const TBackupFileItem& item);
    // After it ended (wxID_OK: finished; wxID_CANCEL: cancelled or failed).
    TAnalysisReport Report() const;
    void ShowProgress() override;

protected:
    void OnInitDialog() override;

private:
    std::shared_ptr<TAnalyzeContext> context_;
    wxGauge* gauge_ = nullptr;
};

// Runs the analysis of the files in its window, modally.
TAnalysisReport RunBackupFileAnalysis(wxWindow* parent, const std::vector<TBackupFileItem>& files);
