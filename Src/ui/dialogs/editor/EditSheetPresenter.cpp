/*
 * Drives the task editor through CEditSheetView. EditSheetPageIds picks the pages, rows_ names the
 * listed ones, and PageOfRow and RowOfPage translate between them, skipping the recovery page of a
 * restore from files while recoveryRow_ is false. Open must run first. RowSelected checks the
 * shown page before moving, and Ok checks every listed page. checking_ and refuseOnce_ keep the
 * list's echoes from starting a second move. The notice goes from Hidden to Pending on a change,
 * then to Shown when the timer ends.
 */
#include "ui/dialogs/editor/EditSheetPresenter.h"

#include "core/records/TaskType.h"
#include "res/templates/WizardPageIds.h"
#include "ui/dialogs/pages/WizardPageTable.h"

namespace {

constexpr int kRecoveryPage = 2;  // a restore from files always holds that page there

// The editor shows the wizard's pages but the welcome, the summary and the view of the backup
// files, which only make sense on the way through a new task.
bool EditorShows(int pageId) {
    return pageId != IDD_WIZARD_WELCOME && pageId != IDD_WIZARD_TASK_INFORMATION &&
           pageId != IDD_WIZARD_BACKUP_FILES_VIEW;
}

}  // namespace

std::wstring EditRowName(int pageId) {
    switch (pageId) {
        case IDD_WIZARD_TASK_NAME:
            return L"Task Name";
        case IDD_WIZARD_SOURCE_SERVER:
            return L"Source MySQL Server";
        case IDD_WIZARD_SELECT_DATABASES:
            return L"Select Databases";
        case IDD_WIZARD_BACKUP_FILES:
            return L"Backup Files";
        case IDD_WIZARD_UPLOAD_FILES:
            return L"Upload Backup Files";
        case IDD_WIZARD_EXECUTE_SQL:
            return L"Execute SQL Script";
        case IDD_WIZARD_SCHEDULER:
            return L"Task Scheduler";
        case IDD_WIZARD_DESTINATION_SERVER:
            return L"Destination MySQL Server";
        case IDD_WIZARD_SOURCE_DB:
            return L"Source Server and Database";
        case IDD_WIZARD_DESTINATION_DB:
            return L"Destination Server and Database";
        case IDD_WIZARD_SELECT_ITEMS:
            return L"Select Source Items";
        case IDD_WIZARD_ADD_BACKUP_FILES:
            return L"Add Backup Files";
        case IDD_WIZARD_RECOVERY_DATABASES:
            return L"Recovery Databases";
        case IDD_WIZARD_ENTER_SQL:
            return L"Enter SQL Script";
        default:
            return {};
    }
}

std::vector<int> EditSheetPageIds(TaskType taskType) {
    std::vector<int> pages;
    for (const int id : WizardPageIds(taskType)) {
        if (EditorShows(id)) pages.push_back(id);
    }
    return pages;
}

CEditSheetPresenter::CEditSheetPresenter(TaskType taskType, bool recoveryRow, CEditSheetView& view)
    : type_(taskType), recoveryRow_(recoveryRow), view_(view), pages_(EditSheetPageIds(taskType)) {}

bool CEditSheetPresenter::RestoresFromFiles() const { return type_ == TaskType::RestoreFromFiles; }

// Every page is entered, even one without a row, so each loads from the task. ShowRow(0) works
// because currentRow_ starts at -1.
void CEditSheetPresenter::Open() {
    for (int page = 0; page < static_cast<int>(pages_.size()); ++page) {
        view_.EnterPage(page);
        if (RowOfPage(page) < 0) continue;
        rows_.push_back(EditRowName(pages_[static_cast<std::size_t>(page)]));
        view_.InsertRow(static_cast<int>(rows_.size()) - 1, rows_.back());
    }
    if (!rows_.empty()) ShowRow(0);
}

int CEditSheetPresenter::PageOfRow(int row) const {
    // Without the recovery row, row 1 shows page 1, row 2 shows page 3 and row 3 shows page 4.
    if (RestoresFromFiles() && !recoveryRow_ && row >= kRecoveryPage) return row + 1;
    return row;
}

int CEditSheetPresenter::RowOfPage(int page) const {
    if (RestoresFromFiles() && !recoveryRow_) {
        // The inverse: page 2 has no row, and page 3 is row 2.
        if (page == kRecoveryPage) return -1;
        if (page > kRecoveryPage) return page - 1;
    }
    return page;
}

void CEditSheetPresenter::ShowRow(int row) {
    if (row == currentRow_) return;
    currentRow_ = row;
    view_.SelectRow(row);
    currentPage_ = PageOfRow(row);
    if (view_.EnterPage(currentPage_) == 0) return;
    view_.ShowPage(currentPage_);
    view_.AfterShowPage(currentPage_);
}

void CEditSheetPresenter::RestoreSelection() {
    // refuseOnce_ swallows the selection the list may report back. It is cleared afterwards in
    // case the list reports nothing.
    refuseOnce_ = true;
    view_.SelectRow(currentRow_);
    refuseOnce_ = false;
}

void CEditSheetPresenter::RowSelected(int row) {
    // A list reports the sheet's own selection back, and may report a click again while the
    // page's message is up: neither is the user's next choice.
    if (checking_) return;
    if (refuseOnce_) {
        refuseOnce_ = false;
        return;
    }
    if (row == currentRow_) return;
    // Covers the -1 that a click outside the rows sends.
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        RestoreSelection();
        return;
    }
    checking_ = true;
    // When no page has been shown yet, there is nothing to check.
    const int accepted = currentPage_ < 0 ? 1 : view_.ValidateAndSave(currentPage_, false);
    checking_ = false;
    if (accepted == 0) {
        RestoreSelection();
        return;
    }
    ShowRow(row);
}

void CEditSheetPresenter::Ok() {
    if (checking_) return;
    for (int page = 0; page < static_cast<int>(pages_.size()); ++page) {
        const int row = RowOfPage(page);
        if (row < 0) continue;
        // The current page is already entered; every other page is entered before its final check.
        if (page != currentPage_) view_.EnterPage(page);
        checking_ = true;
        const int accepted = view_.ValidateAndSave(page, true);
        checking_ = false;
        if (accepted == 0) {
            // ShowRow does nothing for the current row, so the row is selected again explicitly.
            ShowRow(row);
            view_.SelectRow(currentRow_);
            return;
        }
    }
    view_.EndWithOk();
}

void CEditSheetPresenter::ConnectionChanged() {
    // A SQL script gets an empty text, which the sheet shows as nothing.
    noticeText_ = type_ == TaskType::SqlScript ? std::wstring() : std::wstring(kChangeNoticeText);
    if (notice_ == TNotice::Shown) {
        view_.SetNotice(noticeText_, true);
        return;
    }
    notice_ = TNotice::Pending;
    // Each further change while the notice is pending restarts the one-shot timer, so the notice
    // appears 500 ms after the last change.
    view_.StartNoticeTimer(kNoticeDelayMs);
}

void CEditSheetPresenter::NoticeTimerEnded() {
    view_.StopNoticeTimer();
    if (notice_ == TNotice::Shown) return;
    notice_ = TNotice::Shown;
    view_.SetNotice(noticeText_, true);
}

void CEditSheetPresenter::HideNotice() {
    view_.StopNoticeTimer();
    if (notice_ == TNotice::Shown) view_.SetNotice(noticeText_, false);
    notice_ = TNotice::Hidden;
}

void CEditSheetPresenter::NoticeClicked() {
    if (type_ == TaskType::SqlScript) return;
    // Row 2 goes through the same check as a click. Selecting again keeps the list on whichever
    // row is current afterwards.
    RowSelected(2);
    view_.SelectRow(currentRow_);
}

int CEditSheetPresenter::SetRecoveryPage(int value) {
    // Always returns 0. Other task types, values other than 0 or 1, and no change are all ignored.
    if (!RestoresFromFiles() || (value != 0 && value != 1) || (value == 1) == recoveryRow_) return 0;
    // While the rows are still being listed, the row is listed or not as it comes.
    if (rows_.size() <= kRecoveryPage) {
        recoveryRow_ = value == 1;
        return 0;
    }
    const auto at = rows_.begin() + kRecoveryPage;
    if (value == 1) {
        rows_.insert(at, EditRowName(IDD_WIZARD_RECOVERY_DATABASES));
        view_.InsertRow(kRecoveryPage, rows_[kRecoveryPage]);
        // Rows after the insertion point move down one, so current row 3 becomes 4.
        if (currentRow_ >= kRecoveryPage) ++currentRow_;
    } else {
        rows_.erase(at);
        view_.DeleteRow(kRecoveryPage);
        if (currentRow_ > kRecoveryPage) --currentRow_;
    }
    recoveryRow_ = value == 1;
    view_.SelectRow(currentRow_);
    return 0;
}
