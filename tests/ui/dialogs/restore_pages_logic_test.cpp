// The rules of the add-backup-files and recovery-databases pages over a sheet and a view that
// record what the pages do.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/dialogs/restore/AddBackupFilesLogic.h"
#include "ui/dialogs/restore/RecoveryDbsLogic.h"

namespace {

struct Sheet : CTaskSheet {
    TTask task;
    bool editor = false;
    bool validating = false;  // the page's flag while the editor's OK saves every page
    std::wstring typeName;
    std::vector<std::pair<unsigned, int>> sent;

    TTask& GetTaskRecord() override { return task; }
    bool IsEditMode() const override { return editor; }
    const std::wstring& TypeName() const override { return typeName; }
    wxWindow* SheetWindow() override { return nullptr; }
    void SendToSheet(unsigned message, int value) override { sent.emplace_back(message, value); }
};

struct AddView : IAddBackupFilesView {
    std::vector<std::wstring> warnings;
    std::vector<std::wstring> questions;
    bool answer = true;
    int selected = -1;
    bool someItems = true;
    int saves = 0;
    int analyses = 0;
    TAnalysisReport report;

    void Warn(const std::wstring& text) override { warnings.push_back(text); }
    bool AskYes(const std::wstring& text) override {
        questions.push_back(text);
        return answer;
    }
    void FocusGrid() override {}
    void SelectRow(int row) override { selected = row; }
    void RefillGrid(const std::vector<TBackupFileItem>&) override {}
    bool SomeItemsChosen() const override { return someItems; }
    void SaveBoundValues() override { ++saves; }
    TAnalysisReport AnalyzeFiles(const std::vector<TBackupFileItem>&) override {
        ++analyses;
        return report;
    }
};

TBackupFileItem File(const std::wstring& path, int type) {
    TBackupFileItem item;
    item.FullPath = path;
    item.FileName = path.substr(path.rfind(L'/') + 1);
    item.Type = type;
    return item;
}

TDatabaseItem Database(const std::wstring& name) {
    TDatabaseItem database;
    database.Name = name;
    return database;
}

TEST(AddBackupFilesPage, RefusalsQuestionAndAnalysis) {
    Sheet sheet;
    AddView view;
    CAddBackupFilesLogic page(sheet, view);
    page.Open();
    EXPECT_FALSE(page.ValidateAndSave());
    EXPECT_EQ(view.warnings.back(), L"Please select at least one file.");

    EXPECT_EQ(page.AddChosenFiles(
                  {File(L"/b/Shop.sql", 0), File(L"/b/shop.sql", 0), File(L"/b/lock.zip", 2), File(L"/b/shop.sql", 0)}),
              2);
    ASSERT_EQ(page.Items().size(), 3u);
    EXPECT_EQ(sheet.sent.back(), std::make_pair(WM_CONNECTION_CHANGED, 0));
    EXPECT_FALSE(page.ValidateAndSave());
    EXPECT_EQ(view.warnings.back(), L"Please enter password to unlock the zip file first.");
    EXPECT_EQ(view.selected, 2);
    EXPECT_EQ(sheet.task.SoureBackupList.size(), 3u);
    page.Unlock(2, L"pw");

    // The DROP question: anything but Yes stays on the page and analyses nothing.
    view.answer = false;
    EXPECT_FALSE(page.ValidateAndSave());
    EXPECT_NE(view.questions.back().find(L"DROP and DELETE"), std::wstring::npos);
    EXPECT_EQ(view.analyses, 0);
    view.answer = true;

    // A failure names the file the analysis stopped at and selects its row, whatever number
    // the analysis counted to.
    view.report = {false, -2, {}, L"/b/lock.zip"};
    view.selected = -1;
    EXPECT_FALSE(page.ValidateAndSave());
    EXPECT_EQ(view.warnings.back(), L"Failed to uncompress the ZIP or GZ file \"lock.zip\"!");
    EXPECT_EQ(view.selected, 2);
    // A pulled-in parent that is not a row: named, nothing selected.
    view.report = {false, -2, {}, L"/b/parent.zip"};
    view.selected = -1;
    EXPECT_FALSE(page.ValidateAndSave());
    EXPECT_EQ(view.warnings.back(), L"Failed to uncompress the ZIP or GZ file \"parent.zip\"!");
    EXPECT_EQ(view.selected, -1);
    // Cancelled: no message.
    const std::size_t warned = view.warnings.size();
    view.report = {false, 0, {}, L""};
    EXPECT_FALSE(page.ValidateAndSave());
    EXPECT_EQ(view.warnings.size(), warned);
    // Finished without databases, then with one.
    view.report = {true, 0, {}, L""};
    EXPECT_FALSE(page.ValidateAndSave());
    EXPECT_NE(view.warnings.back().find(L"not any database information"), std::wstring::npos);
    view.report = {true, 0, {Database(L"shop")}, L""};
    EXPECT_TRUE(page.ValidateAndSave());
    EXPECT_EQ(sheet.task.BackupOptions.arrDatabase.size(), 1u);

    // In the editor: no question, no analysis.
    sheet.editor = true;
    const std::size_t asked = view.questions.size();
    const int analysed = view.analyses;
    EXPECT_TRUE(page.ValidateAndSave());
    EXPECT_EQ(view.questions.size(), asked);
    EXPECT_EQ(view.analyses, analysed);
}

TEST(AddBackupFilesPage, RadioButtonsSwitchTheRecoveryPage) {
    Sheet sheet;
    sheet.task.NotUseAllSoureFile = 0;
    AddView view;
    CAddBackupFilesLogic page(sheet, view);
    page.Open();
    page.SomeItemsClicked();
    // Before it restored all items: the change notice, then the page added.
    EXPECT_EQ(sheet.sent,
              (std::vector<std::pair<unsigned, int>>{{WM_CONNECTION_CHANGED, 0}, {WM_SET_RECOVERY_PAGE, 1}}));
    sheet.sent.clear();
    page.AllItemsClicked();
    EXPECT_EQ(sheet.sent,
              (std::vector<std::pair<unsigned, int>>{{WM_HIDE_CHANGE_NOTICE, 0}, {WM_SET_RECOVERY_PAGE, 0}}));
    EXPECT_EQ(view.saves, 2);
}

struct TreeView : IRecoveryDbsView {
    std::vector<TRecoveryNode> nodes;
    std::vector<std::wstring> warnings;
    TAnalysisReport report;

    void FillTree(const std::vector<TRecoveryNode>& filled) override { nodes = filled; }
    std::vector<TRecoveryNode> TreeNodes() const override { return nodes; }
    void FocusTree() override {}
    void Warn(const std::wstring& text) override { warnings.push_back(text); }
    TAnalysisReport AnalyzeFiles(const std::vector<TBackupFileItem>&) override { return report; }
};

TEST(RecoveryDbsPage, RemovedRoundTripEmptyChoiceAndRefresh) {
    Sheet sheet;
    TDatabaseItem shop = Database(L"shop");
    shop.arrTableList = {{0, L"gone", 3, 1}};
    TDatabaseItem odd = Database(L" (Removed)");
    sheet.task.BackupOptions.arrDatabase = {shop, odd};
    TreeView view;
    CRecoveryDbsLogic page(sheet, view);
    page.EnterPage();
    EXPECT_TRUE(page.HasDatabases());
    EXPECT_EQ(view.nodes[2].Text, L"gone (Removed)");
    EXPECT_EQ(view.nodes[3].Text, L" (Removed)");
    EXPECT_TRUE(page.ValidateAndSave(sheet.validating));
    EXPECT_EQ(sheet.task.BackupOptions.arrDatabase, (std::vector<TDatabaseItem>{shop, odd}));

    for (auto& node : view.nodes) node.State = 1;
    EXPECT_FALSE(page.ValidateAndSave(sheet.validating));
    EXPECT_EQ(view.warnings.back(), L"Please select at least one item.");

    // A cancelled refresh: no message, the placeholder, the list emptied.
    const std::size_t warned = view.warnings.size();
    view.report = {false, 0, {}, L""};
    page.Refresh();
    EXPECT_EQ(view.warnings.size(), warned);
    EXPECT_FALSE(page.HasDatabases());
    EXPECT_TRUE(sheet.task.BackupOptions.arrDatabase.empty());
    EXPECT_EQ(g_RecoveryListRefreshed, 1);
    EXPECT_EQ(sheet.sent.back(), std::make_pair(WM_HIDE_CHANGE_NOTICE, 0));
    // The placeholder: the wizard asks for a choice, the editor lets it be unless it validates all.
    EXPECT_FALSE(page.ValidateAndSave(sheet.validating));
    sheet.editor = true;
    EXPECT_TRUE(page.ValidateAndSave(sheet.validating));
    sheet.validating = true;
    EXPECT_FALSE(page.ValidateAndSave(sheet.validating));

    // A refresh that finds databases fills the tree.
    view.report = {true, 0, {Database(L"shop")}, L""};
    page.Refresh();
    EXPECT_TRUE(page.HasDatabases());
    EXPECT_EQ(sheet.task.BackupOptions.arrDatabase.size(), 1u);
    // A failed one names the archive.
    view.report = {false, -2, {}, L"/b/x.zip"};
    page.Refresh();
    EXPECT_EQ(view.warnings.back(), L"Failed to uncompress the ZIP or GZ file \"x.zip\"!");
    EXPECT_FALSE(page.HasDatabases());
    g_RecoveryListRefreshed = 0;
}

}  // namespace
