/*
 * Runs the backup file search on a worker thread while a modal dialog shows its progress on a
 * timer. The shared context carries the search inputs, the stop flag and the results between the
 * two threads. Each tick shows the folder being searched. Once the worker finishes, the dialog
 * ends with OK only when the result is 0.
 */
#include "ui/dialogs/SearchFileDlg.h"

#include "res/templates/RestoreFileTemplates.h"

namespace {

constexpr int kTickMs = 100;
// The dots after "Search in" cycle through one to twelve.
constexpr int kDots = 12;

}  // namespace

CSearchFile::CSearchFile(wxWindow* parent, const std::wstring& folder, const std::wstring& rules,
                         bool includeSubfolders)
    : CSearchFile(parent, std::make_shared<TSearchContext>()) {
    context_->Folder = folder;
    context_->Rules = rules;
    context_->IncludeSubfolders = includeSubfolders;
}

CSearchFile::CSearchFile(wxWindow* parent, std::shared_ptr<TSearchContext> context)
    : CVexaCustomDialog(SearchFileTemplate(), parent), context_(std::move(context)), timer_(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
}

void CSearchFile::OnInitDialog() {
    CVexaCustomDialog::OnInitDialog();
    FormView().SetText(IDC_STATUS_TEXT, L"Loading...");
    FormView().SetText(IDC_SEARCH_IN, L"Start search!");
    // The worker holds its own share of the context, so the context stays alive even if the worker
    // is detached.
    worker_.Start([context = context_] { return RunBackupFileSearch(*context); });
    timer_.Start(kTickMs);
}

void CSearchFile::ShowProgress() {
    dots_ = (dots_ + 1) % kDots;
    FormView().SetText(IDC_SEARCH_IN, L"Search in" + std::wstring(static_cast<std::size_t>(dots_) + 1, L'.'));
    const std::wstring folder = context_->CurrentFolder();
    if (!folder.empty()) FormView().SetText(IDC_STATUS_TEXT, L"    \"" + folder + L"\"");
}

void CSearchFile::OnTick() {
    ShowProgress();
    if (!worker_.Finished()) return;
    timer_.Stop();
    worker_.WaitOrDetach(kWorkerEndWait);
    if (IsModal()) EndModal(worker_.Result() == 0 ? wxID_OK : wxID_CANCEL);
}

void CSearchFile::OnCancel() {
    timer_.Stop();
    // Asks the search to stop before waiting for the worker.
    context_->Stop = true;
    worker_.WaitOrDetach(kWorkerEndWait);
    if (IsModal()) EndModal(wxID_CANCEL);
}

std::vector<TBackupFileItem> CSearchFile::Found() const {
    // Returns nothing until the worker has finished with result 0.
    if (!worker_.Finished() || worker_.Result() != 0) return {};
    return context_->Found;
}
