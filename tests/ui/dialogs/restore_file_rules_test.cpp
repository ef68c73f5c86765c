// The restore pages' rules apart from any window: the bar's scaling, shortened paths, the kind
// and size of a chosen file, the folder search, the working list and the database tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/program/ProgramGlobals.h"
#include "execution/delivery/ArchiveDriver.h"
#include "kit/KitTestFiles.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"
#include "ui/controls/trees/TriStateTree.h"
#include "ui/dialogs/progress/DisplayPath.h"
#include "ui/dialogs/progress/ProgressBarScale.h"
#include "ui/dialogs/restore/BackupFileKinds.h"
#include "ui/dialogs/restore/BackupFileSearch.h"
#include "ui/dialogs/restore/RestoreFileLists.h"

namespace fs = std::filesystem;
using tw::test::TempDir;

namespace {

std::wstring W(const fs::path& p) { return tw::PathToWide(p); }

void WriteFileBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    tw::test::WriteFileBytes(p, bytes);
}

TEST(ProgressBarScale, TotalsStepsAndPositions) {
    struct Case {
        std::uint64_t total;
        std::int64_t range;
        bool scaled;
    };
    for (const Case c : {Case{100000, 100000, false}, Case{100001, 100000, true}, Case{3000000000ull, 100000, true}}) {
        CProgressBarScale bar;
        bar.NewTotal(c.total);
        EXPECT_EQ(bar.Range(), c.range) << c.total;
        EXPECT_EQ(bar.Scaled(), c.scaled) << c.total;
        EXPECT_EQ(bar.Position(), 0);
        // The whole total as a position reaches the end of the bar, never beyond.
        bar.MoveWithin(static_cast<std::int64_t>(c.total));
        EXPECT_EQ(bar.Position(), c.range) << c.total;
        bar.MoveWithin(static_cast<std::int64_t>(c.total) * 2);
        EXPECT_EQ(bar.Position(), c.range) << c.total;
    }
    // Scaled by 30,000: one position per 30,000 steps (the counter reaches factor + 0.5).
    CProgressBarScale bar;
    bar.NewTotal(3000000000ull);
    for (int i = 0; i < 30000; ++i) bar.Step();
    EXPECT_EQ(bar.Position(), 0);
    bar.Step();
    EXPECT_EQ(bar.Position(), 1);
    // A position within the next text adds to the base.
    bar.MarkBase();
    bar.MoveWithin(45000);  // 1.5 positions, rounded
    EXPECT_EQ(bar.Position(), 3);
    // Unscaled: each step is one position.
    CProgressBarScale small;
    small.NewTotal(10);
    small.Step();
    small.Step();
    EXPECT_EQ(small.Position(), 2);
    small.MarkBase();
    small.MoveWithin(3);
    EXPECT_EQ(small.Position(), 5);
}

TEST(ShortenPathForDisplay, KeepsHeadAndFileName) {
    const std::wstring folders(60, L'f');
    struct Case {
        std::wstring path;
        std::wstring shown;
    };
    const std::wstring longName(80, L'n');
    for (const Case& c : {
             Case{L"/home/u/shop.sql", L"/home/u/shop.sql"},
             Case{L"/home/u/" + folders + L"/more/shop.sql", L"/home/.../shop.sql"},
             // 72 characters are shown whole.
             Case{L"/a/" + std::wstring(69, L'x'), L"/a/" + std::wstring(69, L'x')},
             // Only one "/" before the last: the head and "...".
             Case{L"/" + longName, (L"/" + longName).substr(0, 69) + L"..."},
             // The file name alone is too long for the short form.
             Case{L"/home/u/x/" + longName, (L"/home/u/x/" + longName).substr(0, 69) + L"..."},
         })
        EXPECT_EQ(ShortenPathForDisplay(c.path), c.shown) << tw::WideToPath(c.path);
}

TEST(FileSizeText, BytesKilobytesMegabytes) {
    EXPECT_EQ(FileSizeText(0), L"0 bytes");
    EXPECT_EQ(FileSizeText(1023), L"1023 bytes");
    EXPECT_EQ(FileSizeText(1536), L"1.50 KB");
    EXPECT_EQ(FileSizeText(3ull * 1024 * 1024), L"3.00 MB");
    EXPECT_EQ(FileSizeText(5ull * 1024 * 1024 * 1024), L"5.00 GB");
}

// One data folder for the program: the archive probe works below its scratch folder.
class RestoreFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static TempDir data;
        g_DataFolder = W(data.path()) + L"/";
        fs::create_directories(data.path() / "Temp");
    }

    std::wstring WriteZip(const std::string& name, const std::wstring& password) {
        WriteFileBytes(dir.path() / "stage" / "a.sql", "CREATE DATABASE a;\n");
        TCompress settings;
        settings.UseEncrypt = password.empty() ? 0 : 1;
        settings.EncryptMethod = -1;
        settings.Password = password;
        CArchiveBuilder builder(settings, W(dir.path()) + L"/", L"");
        std::wstring out;
        EXPECT_EQ(builder.Begin(W(dir.path() / name)), 0);
        EXPECT_EQ(builder.AddFolder(W(dir.path() / "stage")), 0);
        EXPECT_EQ(builder.WriteZip(out), 0);
        return out;
    }

    TempDir dir;
};

TEST_F(RestoreFiles, KindFromTheLastExtensionAndTheArchive) {
    struct Case {
        const char* name;
        int type;
    };
    for (const Case c :
         {Case{"SHOP.SQL", 0}, Case{"shop.tar.gz", 3}, Case{"shop.zip.bak", -1}, Case{"noext", -1}, Case{"x.Gz", 3}}) {
        WriteFileBytes(dir.path() / c.name, std::string(1536, 'x'));
        TBackupFileItem item;
        item.Password = L"kept";
        FillBackupFileItem(item, W(dir.path() / c.name));
        EXPECT_EQ(item.Type, c.type) << c.name;
        EXPECT_EQ(item.FileName, tw::Utf8ToWide(c.name));
        EXPECT_EQ(item.Size, 1536u);
        EXPECT_GT(item.CreateDate, 0);
        EXPECT_EQ(item.Password, L"kept");
    }
    TBackupFileItem open;
    FillBackupFileItem(open, WriteZip("open", L""));
    EXPECT_EQ(open.Type, 1);
    TBackupFileItem locked;
    FillBackupFileItem(locked, WriteZip("locked", L"pw"));
    EXPECT_EQ(locked.Type, 2);
    // Not a ZIP at all: it waits for a password that can never fit, so the page keeps it back.
    WriteFileBytes(dir.path() / "junk.zip", "no zip");
    TBackupFileItem junk;
    FillBackupFileItem(junk, W(dir.path() / "junk.zip"));
    EXPECT_EQ(junk.Type, 2);
    TBackupFileItem gone;
    FillBackupFileItem(gone, W(dir.path() / "gone.sql"));
    EXPECT_EQ(gone.Size, 0u);
    EXPECT_EQ(gone.CreateDate, 0);
}

std::vector<std::string> Names(const std::vector<TBackupFileItem>& items, const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(tw::WideToPath(item.FullPath).lexically_relative(root).string());
    return names;
}

TEST_F(RestoreFiles, SearchWalksSubfoldersFirstKeepsCaseAndSkipsLinkedFolders) {
    const fs::path root = dir.path() / "root";
    for (const char* file : {"Shop.sql", "shop.sql", "b.ZIP", "notes.txt", "sub/deep/x.SQL", "sub/y.gz", "a/z.sql"})
        WriteFileBytes(root / file, "SELECT 1;\n");
    fs::create_directory_symlink(root, root / "sub" / "loop");  // a loop back to the top
    fs::create_directory_symlink(root / "a", root / "linked");

    TSearchContext context;
    context.Folder = W(root);
    context.Rules = L" *.SQL ; ;*.zip;*.gz;*.sql";
    ASSERT_EQ(RunBackupFileSearch(context), 0);
    // Subfolders first, by name; then pattern by pattern; a file two patterns match twice.
    const std::vector<std::string> expected = {"a/z.sql",  "a/z.sql",  "sub/deep/x.SQL", "sub/deep/x.SQL", "sub/y.gz",
                                               "Shop.sql", "shop.sql", "b.ZIP",          "Shop.sql",       "shop.sql"};
    EXPECT_EQ(Names(context.Found, root), expected);
    EXPECT_EQ(SplitSearchRules(context.Rules), (std::vector<std::wstring>{L"*.SQL", L"*.zip", L"*.gz", L"*.sql"}));

    // Adding them to the page's list: each path once ("Shop.sql" and "shop.sql" are two
    // files), the kind -1 left out, the order kept; a second add adds nothing.
    std::vector<TBackupFileItem> list;
    EXPECT_EQ(AppendFoundFiles(list, context.Found), 5);
    EXPECT_EQ(Names(list, root),
              (std::vector<std::string>{"a/z.sql", "sub/deep/x.SQL", "sub/y.gz", "Shop.sql", "shop.sql", "b.ZIP"}));
    EXPECT_EQ(AppendFoundFiles(list, context.Found), -1);
    EXPECT_EQ(list.size(), 6u);

    // A stop leaves nothing found; without subfolders only the top folder counts.
    TSearchContext stopped;
    stopped.Folder = W(root);
    stopped.Rules = L"*.sql";
    stopped.Stop = true;
    EXPECT_EQ(RunBackupFileSearch(stopped), -1);
    EXPECT_TRUE(stopped.Found.empty());
    std::vector<TBackupFileItem> partial;
    TSearchContext topOnly;
    std::vector<std::wstring> patterns = {L"*.sql"};
    EXPECT_EQ(SearchBackupFiles(partial, W(root), patterns, false, topOnly), 0);
    EXPECT_EQ(partial.size(), 2u);
}

TEST(RestoreFileList, MovesLockedItemsAndFailureTexts) {
    std::vector<TBackupFileItem> list(3);
    list[0].FullPath = L"/b/one.sql";
    list[1].FullPath = L"/b/two.zip";
    list[1].Type = 2;
    list[2].FullPath = L"/b/three.sql";
    EXPECT_FALSE(MoveBackupFile(list, 0, -1));
    EXPECT_FALSE(MoveBackupFile(list, 2, 1));
    EXPECT_TRUE(MoveBackupFile(list, 1, -1));
    EXPECT_EQ(list[0].FullPath, L"/b/two.zip");
    EXPECT_EQ(FirstLockedBackupFile(list), 0);
    EXPECT_EQ(FindBackupFile(list, L"/b/THREE.sql"), -1);
    EXPECT_EQ(FindBackupFile(list, L"/b/three.sql"), 2);

    EXPECT_EQ(AnalysisFailureText(-2, L"/b/two.zip"), L"Failed to uncompress the ZIP or GZ file \"two.zip\"!");
    EXPECT_NE(AnalysisFailureText(-1, L"/b/x.sql").find(L"CREATE DATABASE or USE"), std::wstring::npos);
    EXPECT_EQ(AnalysisFailureText(0, L"/b/x.sql"), L"");
}

TEST(RecoveryTree, RemovedMarksRoundTripAndPlaceholder) {
    std::wstring text = L" (Removed)";
    EXPECT_EQ(StripRemovedSuffix(text), 0);
    EXPECT_EQ(text, L" (Removed)");
    text = L"t (Removed)";
    EXPECT_EQ(StripRemovedSuffix(text), 1);
    EXPECT_EQ(text, L"t");

    std::vector<TDatabaseItem> databases(2);
    databases[0].Name = L"shop";
    databases[0].SelectState = 2;
    databases[0].arrTableList = {{0, L"orders", 3, 0}, {0, L"old", 1, 1}};
    databases[0].arrViewList = {{1, L"v1", 3, 1}, {1, L"v2", 1, 0}, {1, L"v3", 3, 0}};
    databases[1].Name = L" (Removed)";  // a database that is literally named so
    databases[1].IsDelete = 1;
    databases[1].arrEvents = {{5, L"nightly", 3, 0}};

    const std::vector<TRecoveryNode> nodes = RecoveryTreeNodes(databases);
    std::vector<std::wstring> texts;
    for (const auto& node : nodes) texts.push_back(node.Text);
    EXPECT_EQ(texts,
              (std::vector<std::wstring>{L"shop", L"Tables", L"orders", L"old (Removed)", L"Views", L"v1 (Removed)",
                                         L"v2", L"v3", L" (Removed) (Removed)", L"Events", L"nightly"}));
    EXPECT_EQ(DatabasesFromRecoveryNodes(nodes), databases);
    EXPECT_TRUE(SomeDatabaseChosen(databases));
    for (auto& database : databases) database.SelectState = 1;
    EXPECT_FALSE(SomeDatabaseChosen(databases));

    const std::vector<TRecoveryNode> empty = RecoveryTreeNodes({});
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].Image, kRecoveryPlaceholderImage);
    EXPECT_FALSE(empty[0].HasCheckBox);
    EXPECT_TRUE(DatabasesFromRecoveryNodes(empty).empty());
}

// Filled again after Back and Next, the tree keeps the user's ticks for what it showed before:
// by database, category and object name, not by position, and new entries keep their own.
TEST(RecoveryTree, FilledAgainItKeepsWhatTheUserTickedAndUnticked) {
    const auto database = [](const wchar_t* name, std::vector<TDatabaseObjectItem> tables) {
        TDatabaseItem item;
        item.Name = name;
        item.SelectState = kCheckChecked;
        item.arrTableList = std::move(tables);
        return item;
    };
    const std::vector<TDatabaseItem> analysed{
        database(L"shop", {{0, L"orders", kCheckChecked, 0}, {0, L"items", kCheckChecked, 0}}),
        database(L"crm", {{0, L"people", kCheckChecked, 0}}),
    };
    std::vector<TRecoveryNode> shown = RecoveryTreeNodes(analysed);
    // The user unticks "crm" whole and "items" of "shop".
    for (TRecoveryNode& node : shown) {
        if (node.Text == L"crm" || node.Text == L"people" || node.Text == L"items") node.State = kCheckUnchecked;
        if (node.Text == L"shop") node.State = kCheckPartly;
    }
    shown[1].State = kCheckPartly;     // the tables of "shop"
    shown[5].State = kCheckUnchecked;  // the tables of "crm"

    // The files were analysed again: a new database came first, "crm" gained a table.
    std::vector<TDatabaseItem> again{database(L"new", {{0, L"t", kCheckChecked, 0}})};
    again.insert(again.end(), analysed.begin(), analysed.end());
    again.back().arrTableList.push_back({0, L"added", kCheckChecked, 0});
    const std::vector<TRecoveryNode> kept = KeepShownStates(RecoveryTreeNodes(again), shown);
    std::vector<std::pair<std::wstring, int>> states;
    for (const TRecoveryNode& node : kept) states.emplace_back(node.Text, node.State);
    EXPECT_EQ(states, (std::vector<std::pair<std::wstring, int>>{{L"new", kCheckChecked},
                                                                 {L"Tables", kCheckChecked},
                                                                 {L"t", kCheckChecked},
                                                                 {L"shop", kCheckPartly},
                                                                 {L"Tables", kCheckPartly},
                                                                 {L"orders", kCheckChecked},
                                                                 {L"items", kCheckUnchecked},
                                                                 {L"crm", kCheckUnchecked},
                                                                 {L"Tables", kCheckUnchecked},
                                                                 {L"people", kCheckUnchecked},
                                                                 {L"added", kCheckChecked}}));
    // Nothing shown before (the placeholder, or a first fill): the analysis's own states.
    const std::vector<TRecoveryNode> fresh = RecoveryTreeNodes(again);
    EXPECT_EQ(KeepShownStates(fresh, RecoveryTreeNodes({})), fresh);
    EXPECT_EQ(KeepShownStates(fresh, {}), fresh);
}

}  // namespace
