/*
 * A progress window around RunBackupFileSearch. The window and the worker lambda share ownership
 * of the search context, Cancel sets its Stop flag, and each ShowProgress call reads the folder
 * being searched. Found hands out results only after a run that finished with 0 and was not
 * cancelled.
 */
#include "ui/dialogs/restore/SearchFileDlg.h"

#include "res/templates/RestoreFileTemplates.h"

namespace {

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
    : CWorkerProgressDlg(SearchFileTemplate(), parent, [context] { context->Stop = true; }),
      context_(std::move(context)) {}

void CSearchFile::OnInitDialog() {
    CWorkerProgressDlg::OnInitDialog();
    FormView().SetText(IDC_STATUS_TEXT, L"Loading...");
    FormView().SetText(IDC_SEARCH_IN, L"Start search!");
    // A worker result of 0 counts as success.
    StartWorker([context = context_] { return RunBackupFileSearch(*context); }, [](int result) { return result == 0; });
}

void CSearchFile::ShowProgress() {
    // dots_ cycles from 0 to 11, so the line shows 1 to 12 dots.
    dots_ = (dots_ + 1) % kDots;
    FormView().SetText(IDC_SEARCH_IN, L"Search in" + std::wstring(static_cast<std::size_t>(dots_) + 1, L'.'));
    const std::wstring folder = context_->CurrentFolder();
    // The folder is empty until the worker reaches its first one, and "Loading..." stays until
    // then.
    if (!folder.empty()) FormView().SetText(IDC_STATUS_TEXT, L"    \"" + folder + L"\"");
}

std::vector<TBackupFileItem> CSearchFile::Found() const {
    // Found is read only after the worker has ended, as the context requires.
    if (Cancelled() || !Worker().Finished() || Worker().Result() != 0) return {};
    return context_->Found;
}
