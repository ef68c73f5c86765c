// The window of a folder search for backup files: a moving "Search in" line, the folder being
// searched, and Cancel. The walk runs on a worker over a shared context.
#pragma once

#include <memory>
#include <vector>

#include "ui/dialogs/progress/WorkerProgressDlg.h"
#include "ui/dialogs/restore/BackupFileSearch.h"

class CSearchFile : public CWorkerProgressDlg {
public:
    CSearchFile(wxWindow* parent, const std::wstring& folder, const std::wstring& rules, bool includeSubfolders);
    // Over a context filled by the caller.
    CSearchFile(wxWindow* parent, std::shared_ptr<TSearchContext> context);

    // After wxID_OK: what the search found.
    std::vector<TBackupFileItem> Found() const;
    void ShowProgress() override;

protected:
    void OnInitDialog() override;

private:
    std::shared_ptr<TSearchContext> context_;
    int dots_ = 0;
};
