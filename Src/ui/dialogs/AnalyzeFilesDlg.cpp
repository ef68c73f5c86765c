/*
 * Runs the backup-file analysis on a worker and shows its progress. OnInitDialog starts the worker
 * over the shared context, then a 100 ms timer; each tick copies the status and position into the
 * window. The tick that finds the worker finished ends the dialog with OK or Cancel. Cancel sets
 * the context's Stop flag and waits a bounded time, and Report takes the selection and failed path
 * only from a finished worker.
 */
#include "ui/dialogs/AnalyzeFilesDlg.h"

#include <wx/gauge.h>

#include <algorithm>

#include "core/ProgramGlobals.h"
#include "res/templates/RestoreFileTemplates.h"
#include "ui/controls/HtmlCtrl.h"

namespace {

constexpr int kTickMs = 100;

// The bar in the template's place for it.
class CAnalyzeGauge : public wxGauge {
public:
    CAnalyzeGauge(wxWindow* parent, wxWindowID id) : wxGauge(parent, id, 100) {}
};

}  // namespace

CAnalyzeFilesDlg::CAnalyzeFilesDlg(wxWindow* parent) : CAnalyzeFilesDlg(parent, std::make_shared<TAnalyzeContext>()) {}

CAnalyzeFilesDlg::CAnalyzeFilesDlg(wxWindow* parent, std::shared_ptr<TAnalyzeContext> context)
    : CVexaCustomDialog(AnalyzeFilesTemplate(), parent), context_(std::move(context)), timer_(this) {
    gauge_ = CHtmlCtrl::CreateFromPlaceholder<CAnalyzeGauge>(this, IDC_ANALYZE_PROGRESS);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
}

void CAnalyzeFilesDlg::AddFile(const TBackupFileItem& item) {
    context_->Files.push_back(item);
    ++context_->FileCount;
}

void CAnalyzeFilesDlg::OnInitDialog() {
    CVexaCustomDialog::OnInitDialog();
    ShowProgress();
    // The chunk size is at least 1, so a zero or negative buffer-size option can never give an
    // empty chunk.
    context_->ChunkSize = std::max(1, tw::CopyOptions().FileBuffSize);
    // The lambda holds its own shared pointer, so a worker that outlives a detached wait still has
    // a live context after the dialog is gone.
    worker_.Start([context = context_] { return AnalyzeBackupFiles(*context); });
    timer_.Start(kTickMs);
}

void CAnalyzeFilesDlg::ShowProgress() {
    const std::wstring status = context_->Progress.Status();
    if (FormView().GetText(IDC_STATUS_TEXT) != status) FormView().SetText(IDC_STATUS_TEXT, status);
    if (!gauge_) return;
    // The range is at least 1 and the position is clamped into it. For example, a range of 0 with
    // a position of 5 shows as 1 of 1.
    const int range = static_cast<int>(std::max<std::int64_t>(1, context_->Progress.Range()));
    if (gauge_->GetRange() != range) gauge_->SetRange(range);
    gauge_->SetValue(static_cast<int>(std::clamp<std::int64_t>(context_->Progress.Position(), 0, range)));
}

void CAnalyzeFilesDlg::OnTick() {
    ShowProgress();
    if (!worker_.Finished()) return;
    timer_.Stop();
    worker_.WaitOrDetach(kWorkerEndWait);
    const int result = worker_.Result();
    // Any result other than kAnalyzeDone counts as a failure, and its code is kept in exitCode_.
    finished_ = result == kAnalyzeDone;
    exitCode_ = finished_ ? 0 : result;
    if (IsModal()) EndModal(finished_ ? wxID_OK : wxID_CANCEL);
}

void CAnalyzeFilesDlg::OnCancel() {
    timer_.Stop();
    context_->Stop = true;
    worker_.WaitOrDetach(kWorkerEndWait);
    // A cancel reports exit code 0 with Finished false, whatever the worker returns later.
    exitCode_ = 0;
    finished_ = false;
    if (IsModal()) EndModal(wxID_CANCEL);
}

TAnalysisReport CAnalyzeFilesDlg::Report() const {
    TAnalysisReport report;
    report.Finished = finished_;
    report.ExitCode = exitCode_;
    // The worker wrote these before it ended; a detached one is never read.
    if (worker_.Finished()) {
        report.Selection = context_->Selection;
        report.FailedPath = context_->FailedPath;
    }
    return report;
}

// The close box and Cancel both come through OnCancel. The report is read only after the modal
// loop has ended.
TAnalysisReport RunBackupFileAnalysis(wxWindow* parent, const std::vector<TBackupFileItem>& files) {
    CAnalyzeFilesDlg dialog(parent);
    for (const TBackupFileItem& item : files) dialog.AddFile(item);
    dialog.ShowModal();
    return dialog.Report();
}
