/*
 * A modal progress window over AnalyzeBackupFiles. The caller adds files to a shared context
 * before the window shows, OnInitDialog starts the worker on that context, ShowProgress copies its
 * status and bar into the controls, and Report reads the results once the window has ended. Cancel
 * only sets the context's Stop flag, and the cancel function and the worker both hold the context
 * by shared pointer, so the context outlives the dialog.
 */
#include "ui/dialogs/restore/AnalyzeFilesDlg.h"

#include <wx/gauge.h>

#include <algorithm>

#include "core/program/ProgramGlobals.h"
#include "res/templates/RestoreFileTemplates.h"
#include "ui/controls/widgets/HtmlCtrl.h"

namespace {

// The bar in the template's place for it.
class CAnalyzeGauge : public wxGauge {
public:
    CAnalyzeGauge(wxWindow* parent, wxWindowID id) : wxGauge(parent, id, 100) {}
};

}  // namespace

CAnalyzeFilesDlg::CAnalyzeFilesDlg(wxWindow* parent) : CAnalyzeFilesDlg(parent, std::make_shared<TAnalyzeContext>()) {}

CAnalyzeFilesDlg::CAnalyzeFilesDlg(wxWindow* parent, std::shared_ptr<TAnalyzeContext> context)
    : CWorkerProgressDlg(AnalyzeFilesTemplate(), parent, [context] { context->Stop = true; }),
      context_(std::move(context)) {
    gauge_ = CHtmlCtrl::CreateFromPlaceholder<CAnalyzeGauge>(this, IDC_ANALYZE_PROGRESS);
}

void CAnalyzeFilesDlg::AddFile(const TBackupFileItem& item) {
    context_->Files.push_back(item);
    ++context_->FileCount;
}

void CAnalyzeFilesDlg::OnInitDialog() {
    CWorkerProgressDlg::OnInitDialog();
    ShowProgress();
    // At least 1, so a zero or negative buffer setting still gives a usable chunk size.
    context_->ChunkSize = std::max(1, tw::CopyOptions().FileBuffSize);
    StartWorker([context = context_] { return AnalyzeBackupFiles(*context); },
                [](int result) { return result == kAnalyzeDone; });
}

void CAnalyzeFilesDlg::ShowProgress() {
    const std::wstring status = context_->Progress.Status();
    if (FormView().GetText(IDC_STATUS_TEXT) != status) FormView().SetText(IDC_STATUS_TEXT, status);
    if (!gauge_) return;
    // The range is kept at least 1 and the position is clamped into it: a published range of 0
    // shows as 1, and a position of 150 over a range of 100 shows as 100.
    const int range = static_cast<int>(std::max<std::int64_t>(1, context_->Progress.Range()));
    if (gauge_->GetRange() != range) gauge_->SetRange(range);
    gauge_->SetValue(static_cast<int>(std::clamp<std::int64_t>(context_->Progress.Position(), 0, range)));
}

TAnalysisReport CAnalyzeFilesDlg::Report() const {
    TAnalysisReport report;
    // The worker wrote its results before it ended; a detached one is never read.
    if (Cancelled() || !Worker().Finished()) return report;
    const int result = Worker().Result();
    report.Finished = result == kAnalyzeDone;
    // 0 for a finished run; otherwise the worker's own code: 0, -1 or -2.
    report.ExitCode = report.Finished ? 0 : result;
    report.Selection = context_->Selection;
    report.FailedPath = context_->FailedPath;
    return report;
}

TAnalysisReport RunBackupFileAnalysis(wxWindow* parent, const std::vector<TBackupFileItem>& files) {
    CAnalyzeFilesDlg dialog(parent);
    for (const TBackupFileItem& item : files) dialog.AddFile(item);
    dialog.ShowModal();
    return dialog.Report();
}
