#include "ui/main/ErrorReportList.h"

#include "LogsFixture.h"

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
