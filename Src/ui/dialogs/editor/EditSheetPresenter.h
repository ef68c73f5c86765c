// The task editor's rules without a window: which page each row of the page list shows (a
// restore from files lists its recovery-databases page only while it restores chosen items),
// the check of the shown page when the user leaves it, the check of every page on OK, and the
// notice that asks for a refresh of the database list after the source changed.
#pragma once

#include <string>
#include <vector>

#include "core/records/TaskType.h"

// The sheet's list, pages, notice and timer as the rules drive them.
class CEditSheetView {
public:
    virtual int EnterPage(int page) = 0;
    // Shows the page in place of the shown one and puts its title above it.
    virtual void ShowPage(int page) = 0;
    virtual int AfterShowPage(int page) = 0;
    // `finalCheck` is true while OK checks every page (the page's Validating flag).
    virtual int ValidateAndSave(int page, bool finalCheck) = 0;

    virtual void InsertRow(int row, const std::wstring& text) = 0;
    virtual void DeleteRow(int row) = 0;
    // Selects the row in the list; a list may report this back as a selection.
    virtual void SelectRow(int row) = 0;

    virtual void SetNotice(const std::wstring& text, bool shown) = 0;
    // A one-shot timer: StartNoticeTimer again starts it anew; its end calls NoticeTimerEnded.
    virtual void StartNoticeTimer(int milliseconds) = 0;
    virtual void StopNoticeTimer() = 0;

    virtual void EndWithOk() = 0;

protected:
    ~CEditSheetView() = default;
};

inline constexpr int kNoticeDelayMs = 500;
inline constexpr wchar_t kChangeNoticeText[] =
    L"Something changed, please refresh the <a>Database List</a> before saving if it is necessary.";

class CEditSheetPresenter {
public:
    // `recoveryRow`: the task restores chosen items (its NotUseAllSoureFile), which a restore
    // from files shows as the "Recovery Databases" row.
    CEditSheetPresenter(TaskType taskType, bool recoveryRow, CEditSheetView& view);

    // The pages the sheet creates, by template id, in page order.
    const std::vector<int>& PageIds() const { return pages_; }

    // Lists the rows, enters every page (each loads its values from the task) and shows the
    // first row.
    void Open();

    // The user chose a row in the list (-1: a click outside any row).
    void RowSelected(int row);
    // Checks every page in page order; the first that refuses is brought forward.
    void Ok();

    // The sheet's messages.
    void ConnectionChanged();
    void NoticeTimerEnded();
    void HideNotice();
    void NoticeClicked();
    int SetRecoveryPage(int value);

    int CurrentRow() const { return currentRow_; }
    int CurrentPage() const { return currentPage_; }
    const std::vector<std::wstring>& Rows() const { return rows_; }
    int PageOfRow(int row) const;
    int RowOfPage(int page) const;  // -1 for the recovery page while it has no row
    bool NoticeShown() const { return notice_ == TNotice::Shown; }
    bool NoticePending() const { return notice_ == TNotice::Pending; }
    const std::wstring& NoticeText() const { return noticeText_; }

private:
    enum class TNotice { Hidden, Pending, Shown };

    bool RestoresFromFiles() const;
    void ShowRow(int row);
    // Puts the list back on the current row; whatever the list reports meanwhile is refused.
    void RestoreSelection();

    TaskType type_;
    bool recoveryRow_;
    CEditSheetView& view_;
    std::vector<int> pages_;
    std::vector<std::wstring> rows_;
    int currentRow_ = -1;
    int currentPage_ = -1;
    bool refuseOnce_ = false;
    bool checking_ = false;
    TNotice notice_ = TNotice::Hidden;
    std::wstring noticeText_;
};

// The name of a page's row in the editor's list.
std::wstring EditRowName(int pageId);
// The pages of a task type in the editor, by template id, in page order.
std::vector<int> EditSheetPageIds(TaskType taskType);
