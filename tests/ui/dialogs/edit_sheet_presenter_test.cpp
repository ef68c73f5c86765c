// The task editor's rules on fake pages: the rows of each type, which page a row shows, the
// refusal of a row change, the order of OK, the recovery row of a restore from files and the
// timing of the change notice on a fake clock.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/dialogs/editor/EditSheetPresenter.h"

namespace {

// Pages that accept unless told otherwise, a list, a notice and a timer on a clock of its own.
class CFakeSheet : public CEditSheetView {
public:
    // Every page accepts entry, and each call is logged so that tests can compare the exact order
    // of calls.
    int EnterPage(int page) override {
        log.push_back("enter " + std::to_string(page));
        return 1;
    }
    void ShowPage(int page) override {
        shown = page;
        log.push_back("show " + std::to_string(page));
    }
    int AfterShowPage(int page) override {
        log.push_back("after " + std::to_string(page));
        return 1;
    }
    // "final" marks the check made by OK, and "check" the check made on a row change. Only pages
    // in refusing return 0.
    int ValidateAndSave(int page, bool finalCheck) override {
        log.push_back((finalCheck ? "final " : "check ") + std::to_string(page));
        if (refusing.contains(page)) {
            // The page's message box runs a loop in which the list may report the click again.
            if (echoWhileChecking >= 0 && presenter) presenter->RowSelected(echoWhileChecking);
            return 0;
        }
        return 1;
    }
    // The rows mirror the list's contents, so tests can compare them with presenter.Rows().
    void InsertRow(int row, const std::wstring& text) override { rows.insert(rows.begin() + row, text); }
    void DeleteRow(int row) override { rows.erase(rows.begin() + row); }
    void SelectRow(int row) override {
        selected = row;
        // A list that reports every selection, the sheet's own included.
        if (echoSelections && presenter) presenter->RowSelected(row);
    }
    // Counts only changes from hidden to shown, so setting the notice again while it is up adds
    // nothing.
    void SetNotice(const std::wstring& text, bool isShown) override {
        if (isShown && !noticeShown) ++noticeShownCount;
        noticeText = text;
        noticeShown = isShown;
    }
    // The time at which the timer is due on the fake clock; -1 means no timer is running.
    void StartNoticeTimer(int milliseconds) override { timerDue = now + milliseconds; }
    void StopNoticeTimer() override { timerDue = -1; }
    void EndWithOk() override { ended = true; }

    // The clock moves on; a due timer ends.
    void Advance(int milliseconds) {
        now += milliseconds;
        // The timer is cleared before the presenter is told, so a timer the presenter starts
        // inside NoticeTimerEnded is kept.
        if (timerDue >= 0 && now >= timerDue) {
            timerDue = -1;
            presenter->NoticeTimerEnded();
        }
    }
    // Returns the log so far and leaves it empty, so each assertion sees only the calls made since
    // the last take.
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

    // Null until TOpenSheet sets it. Echoes are skipped while it is null.
    CEditSheetPresenter* presenter = nullptr;
    std::vector<std::string> log;
    std::vector<std::wstring> rows;
    std::set<int> refusing;
    // The row to report again while a page refuses, or -1 for none.
    int echoWhileChecking = -1;
    bool echoSelections = false;
    int shown = -1;
    int selected = -1;
    std::wstring noticeText;
    bool noticeShown = false;
    int noticeShownCount = 0;
    int now = 0;
    int timerDue = -1;
    bool ended = false;
};

struct TOpenSheet {
    // sheet is declared before presenter, so it is built first and the presenter gets a live
    // reference. The back pointer is set before Open, so echoes during Open already reach the
    // presenter.
    TOpenSheet(int type, bool recoveryRow) : presenter(kTaskTypes[type], recoveryRow, sheet) {
        sheet.presenter = &presenter;
        presenter.Open();
    }
    CFakeSheet sheet;
    CEditSheetPresenter presenter;
};

TEST(EditSheetPresenter, EveryTypeListsItsRowsAndEachRowShowsItsPage) {
    struct Case {
        int type;
        bool recoveryRow;
        std::vector<std::wstring> rows;
        std::vector<int> pageIds;
        std::vector<int> pageOfRow;
    };
    // In the type 3 case without the recovery row, the recovery page keeps its id in the list but
    // gets no row. Rows after it therefore map to pages one higher, and RowOfPage must follow the
    // same shift.
    const Case cases[] = {
        {0,
         false,
         {L"Task Name", L"Source MySQL Server", L"Select Databases", L"Backup Files", L"Upload Backup Files",
          L"Execute SQL Script", L"Task Scheduler"},
         {211, 212, 215, 216, 217, 218, 219},
         {0, 1, 2, 3, 4, 5, 6}},
        {1,
         false,
         {L"Task Name", L"Source MySQL Server", L"Select Databases", L"Destination MySQL Server", L"Execute SQL Script",
          L"Task Scheduler"},
         {211, 212, 215, 221, 218, 219},
         {0, 1, 2, 3, 4, 5}},
        {4,
         false,
         {L"Task Name", L"Source MySQL Server", L"Select Databases", L"Destination MySQL Server", L"Execute SQL Script",
          L"Task Scheduler"},
         {211, 212, 215, 221, 218, 219},
         {0, 1, 2, 3, 4, 5}},
        {2,
         false,
         {L"Task Name", L"Source Server and Database", L"Select Source Items", L"Destination Server and Database",
          L"Execute SQL Script", L"Task Scheduler"},
         {211, 222, 224, 223, 218, 219},
         {0, 1, 2, 3, 4, 5}},
        {5,
         false,
         {L"Task Name", L"Source Server and Database", L"Select Source Items", L"Destination Server and Database",
          L"Execute SQL Script", L"Task Scheduler"},
         {211, 222, 224, 223, 218, 219},
         {0, 1, 2, 3, 4, 5}},
        {3,
         true,
         {L"Task Name", L"Add Backup Files", L"Recovery Databases", L"Destination MySQL Server", L"Execute SQL Script",
          L"Task Scheduler"},
         {211, 225, 226, 221, 218, 219},
         {0, 1, 2, 3, 4, 5}},
        // Without the recovery row, row 2 shows the destination (page 3).
        {3,
         false,
         {L"Task Name", L"Add Backup Files", L"Destination MySQL Server", L"Execute SQL Script", L"Task Scheduler"},
         {211, 225, 226, 221, 218, 219},
         {0, 1, 3, 4, 5}},
        {6,
         false,
         {L"Task Name", L"Source MySQL Server", L"Enter SQL Script", L"Task Scheduler"},
         {211, 212, 227, 219},
         {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + (c.recoveryRow ? " with" : " without") + " recovery row");
        TOpenSheet open(c.type, c.recoveryRow);
        CFakeSheet& sheet = open.sheet;
        EXPECT_EQ(open.presenter.PageIds(), c.pageIds);
        EXPECT_EQ(sheet.rows, c.rows);
        EXPECT_EQ(open.presenter.Rows(), c.rows);
        // Every page is entered at opening, then the first row shows the first page.
        std::vector<std::string> opening;
        // Opening enters every page in order, including one without a row. It then enters, shows
        // and completes page 0 for the first row.
        for (std::size_t page = 0; page < c.pageIds.size(); ++page) opening.push_back("enter " + std::to_string(page));
        for (const char* step : {"enter 0", "show 0", "after 0"}) opening.push_back(step);
        EXPECT_EQ(sheet.TakeLog(), opening);
        EXPECT_EQ(sheet.selected, 0);

        // Rows are chosen upward from 1. Each move lands on the page in pageOfRow, and RowOfPage
        // maps that page back to the same row.
        for (int row = 1; row < static_cast<int>(c.rows.size()); ++row) {
            open.presenter.RowSelected(row);
            const int page = c.pageOfRow[static_cast<std::size_t>(row)];
            EXPECT_EQ(open.presenter.CurrentRow(), row);
            EXPECT_EQ(open.presenter.CurrentPage(), page);
            EXPECT_EQ(sheet.shown, page);
            EXPECT_EQ(open.presenter.RowOfPage(page), row);
        }
        // A choice of the same row, or outside any row, changes nothing.
        sheet.TakeLog();
        const int last = static_cast<int>(c.rows.size()) - 1;
        // The row already current and -1 both produce no call at all, not even a check.
        open.presenter.RowSelected(last);
        open.presenter.RowSelected(-1);
        EXPECT_TRUE(sheet.TakeLog().empty());
        EXPECT_EQ(sheet.selected, last);
    }
}

TEST(EditSheetPresenter, RefusedRowChangeKeepsTheOldRowAndPageAndTheNextChangeGoesThrough) {
    struct Case {
        const char* list;
        bool echoSelections;
        int echoWhileChecking;
    };
    // A quiet list; a list that reports the sheet's own selection; a list that reports the
    // click again while the page's message is up.
    for (const Case& c : {Case{"quiet", false, -1}, Case{"echoing", true, -1}, Case{"repeating", false, 4}}) {
        SCOPED_TRACE(c.list);
        TOpenSheet open(0, false);
        CFakeSheet& sheet = open.sheet;
        open.presenter.RowSelected(1);
        sheet.echoSelections = c.echoSelections;
        sheet.echoWhileChecking = c.echoWhileChecking;
        sheet.refusing = {1};
        sheet.TakeLog();

        open.presenter.RowSelected(4);
        // A refusal runs only the check of the current page: no other page is entered, and both
        // the row and the list's selection stay on 1.
        EXPECT_EQ(sheet.TakeLog(), std::vector<std::string>{"check 1"});
        EXPECT_EQ(open.presenter.CurrentRow(), 1);
        EXPECT_EQ(open.presenter.CurrentPage(), 1);
        EXPECT_EQ(sheet.shown, 1);
        EXPECT_EQ(sheet.selected, 1);

        sheet.refusing.clear();
        open.presenter.RowSelected(4);
        // The same click once accepted goes through check, enter, show and after, in that order.
        EXPECT_EQ(sheet.TakeLog(), (std::vector<std::string>{"check 1", "enter 4", "show 4", "after 4"}));
        EXPECT_EQ(open.presenter.CurrentRow(), 4);
        EXPECT_EQ(sheet.selected, 4);
    }
}

TEST(EditSheetPresenter, OkChecksEveryListedPageInOrderAndBringsTheRefusingPageForward) {
    struct Case {
        int type;
        bool recoveryRow;
        int refusingPage;  // -1: none refuses
        std::vector<std::string> log;
        int row;
    };
    // OK checks the shown page first, then enters and checks each listed page in order, and stops
    // at the first refusal. A refusing page is then entered and shown, and its row is selected.
    // When every page accepts, the sheet ends and stays on row 0.
    const Case cases[] = {
        {0,
         false,
         -1,
         {"final 0", "enter 1", "final 1", "enter 2", "final 2", "enter 3", "final 3", "enter 4", "final 4", "enter 5",
          "final 5", "enter 6", "final 6"},
         0},
        {0,
         false,
         6,
         {"final 0", "enter 1", "final 1", "enter 2", "final 2", "enter 3", "final 3", "enter 4", "final 4", "enter 5",
          "final 5", "enter 6", "final 6", "enter 6", "show 6", "after 6"},
         6},
        // The recovery page is neither entered nor checked while it has no row; the scheduler
        // (page 5) stands on row 4.
        {3,
         false,
         5,
         {"final 0", "enter 1", "final 1", "enter 3", "final 3", "enter 4", "final 4", "enter 5", "final 5", "enter 5",
          "show 5", "after 5"},
         4},
        {3, true, 2, {"final 0", "enter 1", "final 1", "enter 2", "final 2", "enter 2", "show 2", "after 2"}, 2},
        {6, false, 0, {"final 0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " refusing " + std::to_string(c.refusingPage));
        TOpenSheet open(c.type, c.recoveryRow);
        CFakeSheet& sheet = open.sheet;
        if (c.refusingPage >= 0) sheet.refusing = {c.refusingPage};
        sheet.TakeLog();
        open.presenter.Ok();
        EXPECT_EQ(sheet.TakeLog(), c.log);
        EXPECT_EQ(sheet.ended, c.refusingPage < 0);
        EXPECT_EQ(open.presenter.CurrentRow(), c.row);
        EXPECT_EQ(sheet.selected, c.row);
        EXPECT_EQ(sheet.shown, c.refusingPage < 0 ? 0 : c.refusingPage);
    }
}

TEST(EditSheetPresenter, RecoveryRowComesAndGoesOnceForARestoreFromFilesOnly) {
    TOpenSheet open(3, false);
    CFakeSheet& sheet = open.sheet;
    open.presenter.RowSelected(1);
    const std::vector<std::wstring> without = sheet.rows;

    // A second call with the same value returns 0 and changes nothing, so the row is added once,
    // at index 2.
    for (int twice = 0; twice < 2; ++twice) EXPECT_EQ(open.presenter.SetRecoveryPage(1), 0);
    ASSERT_EQ(sheet.rows.size(), without.size() + 1);
    EXPECT_EQ(sheet.rows[2], L"Recovery Databases");
    EXPECT_EQ(open.presenter.Rows(), sheet.rows);
    open.presenter.RowSelected(2);
    EXPECT_EQ(open.presenter.CurrentPage(), 2);
    open.presenter.RowSelected(1);

    for (int twice = 0; twice < 2; ++twice) EXPECT_EQ(open.presenter.SetRecoveryPage(0), 0);
    EXPECT_EQ(sheet.rows, without);
    open.presenter.RowSelected(2);
    // With the row gone again, row 2 maps back to page 3.
    EXPECT_EQ(open.presenter.CurrentPage(), 3);

    // On a lower row than the one that comes and goes, the list stays on the same page.
    open.presenter.SetRecoveryPage(1);
    EXPECT_EQ(open.presenter.CurrentRow(), 3);
    EXPECT_EQ(sheet.selected, 3);
    EXPECT_EQ(open.presenter.PageOfRow(3), 3);

    // Only type 3 has a recovery row; for every other type both calls leave the rows unchanged.
    for (const int type : {0, 1, 2, 4, 5, 6}) {
        TOpenSheet other(type, false);
        const auto rows = other.sheet.rows;
        other.presenter.SetRecoveryPage(1);
        other.presenter.SetRecoveryPage(0);
        EXPECT_EQ(other.sheet.rows, rows) << type;
    }
}

TEST(EditSheetPresenter, ChangeNoticeShowsOnceHalfASecondAfterTheChangesUnlessTheListWasRefreshed) {
    {
        SCOPED_TRACE("several changes within 500 ms");
        TOpenSheet open(0, false);
        CFakeSheet& sheet = open.sheet;
        // Changes come at 0, 100, 200 and 300 ms, and each one restarts the wait. So at 400 ms
        // there is no notice yet, and after the next 400 ms (300 + 500 = 800) it shows.
        for (int i = 0; i < 4; ++i) {
            open.presenter.ConnectionChanged();
            sheet.Advance(100);
        }
        EXPECT_FALSE(sheet.noticeShown);
        EXPECT_TRUE(open.presenter.NoticePending());
        sheet.Advance(400);
        EXPECT_TRUE(sheet.noticeShown);
        EXPECT_EQ(sheet.noticeText, kChangeNoticeText);
        // Once the notice is up, a further change starts no timer and shows nothing more.
        open.presenter.ConnectionChanged();
        sheet.Advance(1000);
        EXPECT_EQ(sheet.noticeShownCount, 1);
        EXPECT_EQ(sheet.timerDue, -1);

        open.presenter.HideNotice();
        EXPECT_FALSE(sheet.noticeShown);
        EXPECT_FALSE(open.presenter.NoticeShown());
    }
    {
        SCOPED_TRACE("a refresh before the timer");
        TOpenSheet open(4, false);
        CFakeSheet& sheet = open.sheet;
        open.presenter.ConnectionChanged();
        sheet.Advance(300);
        // Hiding before the timer ends cancels it, so nothing shows later.
        open.presenter.HideNotice();
        sheet.Advance(1000);
        EXPECT_FALSE(sheet.noticeShown);
        EXPECT_EQ(sheet.noticeShownCount, 0);
    }
    {
        SCOPED_TRACE("an SQL script");
        TOpenSheet open(6, false);
        CFakeSheet& sheet = open.sheet;
        open.presenter.ConnectionChanged();
        sheet.Advance(500);
        // Type 6 has no notice text, and a click on the notice does nothing: no page check and no
        // move.
        EXPECT_TRUE(open.presenter.NoticeText().empty());
        EXPECT_TRUE(sheet.noticeText.empty());
        sheet.TakeLog();
        open.presenter.NoticeClicked();
        EXPECT_TRUE(sheet.TakeLog().empty());
        EXPECT_EQ(open.presenter.CurrentRow(), 0);
    }
}

TEST(EditSheetPresenter, NoticeClickLeadsToTheSelectionRowThroughTheCheckOfTheShownPage) {
    // The expected page is that of row 2. For type 3 without the recovery row that is page 3.
    for (const auto& [type, page] : std::map<int, int>{{0, 2}, {2, 2}, {3, 3}}) {
        SCOPED_TRACE(type);
        TOpenSheet open(type, false);
        CFakeSheet& sheet = open.sheet;
        // The click first checks the shown page 0. While page 0 refuses, the row stays 0.
        sheet.refusing = {0};
        open.presenter.NoticeClicked();
        EXPECT_EQ(open.presenter.CurrentRow(), 0);
        EXPECT_EQ(sheet.selected, 0);
        sheet.refusing.clear();
        sheet.TakeLog();
        open.presenter.NoticeClicked();
        EXPECT_EQ(sheet.TakeLog().front(), "check 0");
        EXPECT_EQ(open.presenter.CurrentRow(), 2);
        EXPECT_EQ(open.presenter.CurrentPage(), page);
        EXPECT_EQ(sheet.selected, 2);
    }
}

}  // namespace
