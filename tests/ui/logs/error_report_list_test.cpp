#include "ui/main/logs/ErrorReportList.h"

#include "stores/LogsFixture.h"

namespace tw::test {
namespace {

std::vector<std::wstring> Texts(const std::vector<TLogEntry>& entries) {
    std::vector<std::wstring> texts;
    for (const TLogEntry& entry : entries) texts.push_back(entry.LogInformation);
    return texts;
}

std::vector<std::wstring> FileTexts() {
    std::vector<TLogEntry> entries;
    LoadErrorEntries(entries, ErrorReportsFilePath());
    return Texts(entries);
}

using ErrorReportListTest = LogsTest;

TEST_F(ErrorReportListTest, DeletingRowsKeepsListAndFileEqual) {
    AddFiveErrorReports();
    // Rows 0 and 2 are the newest and the third newest: file positions 2, then 3.
    EXPECT_EQ(DeleteErrorReportRows({0, 2, 2, 9, -1}), 2);
    EXPECT_EQ(Texts(CopyErrorReports()), (std::vector<std::wstring>{L"r3", L"r1", L"r0"}));
    EXPECT_EQ(FileTexts(), (std::vector<std::wstring>{L"r0", L"r1", L"r3"}));

    EXPECT_EQ(DeleteAllErrorReports(), 3);
    EXPECT_TRUE(CopyErrorReports().empty());
    EXPECT_EQ(ReadCountValue(L"Errors", L"Total", ErrorReportsFilePath()), 0);
    EXPECT_EQ(DeleteErrorReportRows({0}), 0);
}

// The bar's rows keep their reports' positions from the oldest, which stay while newer reports
// come to the front: deleting by them removes those reports whatever order the rows show.
TEST_F(ErrorReportListTest, DeletingByPositionKeepsListAndFileEqual) {
    AddFiveErrorReports();
    TLogEntry newest;
    newest.LogType = 1;
    newest.LogInformation = L"r5";
    {
        const std::lock_guard lock(g_ErrorReportsLock);
        g_ErrorReports.insert(g_ErrorReports.begin(), newest);
    }
    ASSERT_EQ(AppendErrorEntries(LogsFolder(), ErrorReportsFilePath(), {newest}), 0);
    EXPECT_EQ(ErrorReportJumpAt(3).TaskId, kGoneTask) << "r3 keeps its position";
    EXPECT_EQ(ErrorReportJumpAt(3).Category, 7);
    EXPECT_EQ(ErrorReportJumpAt(6).Category, -1);

    EXPECT_EQ(DeleteErrorReportsAt({2, 0, 5, 9, -1}), 3);
    EXPECT_EQ(Texts(CopyErrorReports()), (std::vector<std::wstring>{L"r4", L"r3", L"r1"}));
    EXPECT_EQ(FileTexts(), (std::vector<std::wstring>{L"r1", L"r3", L"r4"}));
}

TEST_F(ErrorReportListTest, DoubleClickLeadsToTheCategoryOfTheTask) {
    AddFiveErrorReports();
    const TErrorReportJump deleted = ErrorReportJumpOf(1);  // r3, of the deleted task
    EXPECT_EQ(deleted.Category, 7);
    EXPECT_EQ(deleted.TaskId, kGoneTask);
    const TErrorReportJump active = ErrorReportJumpOf(0);
    EXPECT_EQ(active.Category, 0);
    EXPECT_EQ(active.TaskId, kNightly);
    EXPECT_EQ(ErrorReportJumpOf(5).Category, -1);
}

}  // namespace
}  // namespace tw::test
