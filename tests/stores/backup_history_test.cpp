#include "stores/BackupHistory.h"

#include <functional>

#include "StoresFixture.h"
#include "core/store/TaskStore.h"
#include "core/text/TextHelpers.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/StorePaths.h"
#include "stores/TaskFolderNames.h"

namespace tw::test {
namespace {

TBackupHistoryEntry Entry(std::int64_t date, const std::wstring& name) {
    TBackupHistoryEntry entry;
    entry.Date = date;
    entry.BackupPath = L"/backups/" + name;
    entry.FileList = {L"/backups/" + name + L"/a.sql", L"/backups/" + name + L"/b.sql"};
    entry.LastDate = date + 60;
    entry.BackupTimes = 2;
    entry.IsFinish = 0;
    entry.BackupType = 1;
    entry.LastBackupName = name;
    entry.LastIsRealZip = 1;
    entry.ServerDate = date - 5;
    entry.ServerLastDate = date + 55;
    entry.TimeZone = -3;
    entry.ServerLastLogFile = L"mariadb-bin." + name;
    // Past 32 bits: a log position is stored whole.
    entry.ServerLastLogPos = 4294967296ULL + static_cast<std::uint64_t>(date);
    entry.ServerLastLogGtid = L"0-1-" + std::to_wstring(date) + L",1-2-3";
    entry.ServerLastLogMade = date - 86400;
    entry.ServerLastLogSeen = date - 86399;
    entry.XaFollowed = 1;
    entry.XaPrepared = {L"X'6C656674',X'',1"};
    entry.XaLeftOut = {L"X'01',X'02',3", L"X'" + std::to_wstring(date) + L"',X'',1"};
    return entry;
}

class BackupHistoryTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_EQ(MakeHistoryIndexPath(12, relative_), 0);
        path_ = HistoryPathOf(relative_);
        folder_ = path_.substr(0, path_.size() - std::wstring(kHistoryFileName).size());
    }

    std::vector<TBackupHistoryEntry> All() {
        std::vector<TBackupHistoryEntry> entries;
        EXPECT_EQ(LoadHistoryEntries(path_, entries), 0);
        return entries;
    }

    std::wstring relative_, path_, folder_;
};

TEST_F(BackupHistoryTest, IndexPathIsTheTaskFolderNameAsStored) {
    EXPECT_EQ(relative_, TaskFolderNameForId(12) + L"\\history.index");
    EXPECT_TRUE(std::filesystem::is_directory(Data("History") / WideToPath(TaskFolderNameForId(12))));
}

TEST_F(BackupHistoryTest, AppendCreatesThenAddsNewestLast) {
    ASSERT_EQ(AppendHistoryEntry(Entry(100, L"one"), folder_, path_), 0);
    EXPECT_NE(StoreXml(path_, L"BackupHistory").find(L"<Total>1</Total>"), std::wstring::npos);
    ASSERT_EQ(AppendHistoryEntry(Entry(200, L"two"), folder_, path_), 0);
    EXPECT_EQ(All(), (std::vector<TBackupHistoryEntry>{Entry(100, L"one"), Entry(200, L"two")}));
    TBackupHistoryEntry last;
    ASSERT_EQ(ReadLastHistoryEntry(path_, last), 0);
    EXPECT_EQ(last, Entry(200, L"two"));
}

TEST_F(BackupHistoryTest, ReplaceChangesOnlyTheNewest) {
    for (const int i : {1, 2, 3}) ASSERT_EQ(AppendHistoryEntry(Entry(i, L"e"), folder_, path_), 0);
    ASSERT_EQ(ReplaceLastHistoryEntry(Entry(99, L"new"), folder_, path_), 0);
    EXPECT_EQ(All(), (std::vector<TBackupHistoryEntry>{Entry(1, L"e"), Entry(2, L"e"), Entry(99, L"new")}));
    EXPECT_NE(StoreXml(path_, L"BackupHistory").find(L"<Total>3</Total>"), std::wstring::npos);
}

TEST_F(BackupHistoryTest, ReplaceOnAMissingOrEmptyFileLeavesOneEntry) {
    ASSERT_EQ(ReplaceLastHistoryEntry(Entry(5, L"a"), folder_, path_), 0);
    EXPECT_EQ(All(), std::vector<TBackupHistoryEntry>{Entry(5, L"a")});

    WriteStore(path_, L"BackupHistory", [](CEncryptedXmlDocument& doc) {
        doc.AddChildAndEnter(L"Count");
        doc.AddChild(L"Total", L"0");
    });
    ASSERT_EQ(ReplaceLastHistoryEntry(Entry(6, L"b"), folder_, path_), 0);
    EXPECT_EQ(All(), std::vector<TBackupHistoryEntry>{Entry(6, L"b")});
    EXPECT_NE(StoreXml(path_, L"BackupHistory").find(L"<Count>"), std::wstring::npos);
}

TEST_F(BackupHistoryTest, OldEntriesTakeTheirDefaults) {
    WriteStore(path_, L"BackupHistory", [](CEncryptedXmlDocument& doc) {
        doc.AddChildAndEnter(L"Count");
        doc.AddChild(L"Total", L"2");
        doc.MoveToRoot(1);
        doc.AddChildAndEnter(L"BackupHistory");
        doc.AddChild(L"Date", L"3000000000");
        doc.AddChild(L"LastDate", L"3000000100");
        doc.AddChildAndEnter(L"FileList");
        doc.AddChild(L"Total", L"2");
        for (const wchar_t* file : {L"/f1", L"/f2", L"/f3"}) {
            doc.AddChildAndEnter(L"Item");
            doc.AddChild(L"FileList", file);
            doc.MoveToParent();
        }
        doc.MoveToRoot(1);
        doc.AddChildAndEnter(L"BackupHistory");
        doc.AddChild(L"BackupPath", L"only a path");
    });
    const auto entries = All();
    ASSERT_EQ(entries.size(), 2u);
    int offset = 0;
    GetTimeZoneOffsetHours(offset);
    EXPECT_EQ(entries[0].ServerDate, 3000000000LL);
    EXPECT_EQ(entries[0].ServerLastDate, 3000000100LL);
    EXPECT_EQ(entries[0].TimeZone, offset);
    EXPECT_EQ(entries[0].FileList, (std::vector<std::wstring>{L"/f1", L"/f2"}));
    EXPECT_EQ(entries[0].IsFinish, 1);
    // ServerDate without Date is 0 even though the reused record read a Date before.
    EXPECT_EQ(entries[1].ServerDate, 0);
    EXPECT_EQ(entries[1].BackupPath, L"only a path");
}

// An entry that lacks keys takes the defaults, never the values of the entry read before it: an
// expiry of the second entry would otherwise delete the first one's files.
TEST_F(BackupHistoryTest, AnEntryTakesNothingFromTheEntryBeforeIt) {
    TBackupHistoryEntry first = Entry(100, L"one");
    first.Incomplete = 1;
    first.CommitMark = L"0123456789abcdef";
    WriteStore(path_, L"BackupHistory", [&first](CEncryptedXmlDocument& doc) {
        doc.AddChildAndEnter(L"Count");
        doc.AddChild(L"Total", L"2");
        doc.MoveToRoot(1);
        WriteHistoryEntry(doc, first);
        doc.AddChildAndEnter(L"BackupHistory");
        doc.AddChild(L"Date", L"5");
    });
    TBackupHistoryEntry second;
    second.Date = 5;
    second.ServerDate = 5;
    GetTimeZoneOffsetHours(second.TimeZone);
    EXPECT_EQ(All(), (std::vector<TBackupHistoryEntry>{first, second}));
    TBackupHistoryEntry newest;
    ASSERT_EQ(ReadLastHistoryEntry(path_, newest), 0);
    EXPECT_EQ(newest, second);
}

// A history without its count holds entries nobody can count: it is unreadable, not empty, so
// that the commit of a run killed after it was recorded is not rolled back as never recorded.
TEST_F(BackupHistoryTest, AHistoryWithoutItsCountIsUnreadable) {
    TBackupHistoryEntry recorded = Entry(100, L"one");
    recorded.CommitMark = L"0123456789abcdef";
    for (const wchar_t* count : {L"", L"Count"}) {
        SCOPED_TRACE(*count ? "Count without Total" : "no Count");
        WriteStore(path_, L"BackupHistory", [&](CEncryptedXmlDocument& doc) {
            if (*count) doc.AddChildAndEnter(count);
            doc.MoveToRoot(1);
            WriteHistoryEntry(doc, recorded);
        });
        std::vector<TBackupHistoryEntry> entries;
        EXPECT_EQ(LoadHistoryEntries(path_, entries), -1);
        EXPECT_FALSE(HistoryCommitRecords(path_).Readable);
        TBackupHistoryEntry newest;
        EXPECT_EQ(ReadLastHistoryEntry(path_, newest), -1);
    }
}

// An entry written before log positions were kept leaves the chain to the clock, even when the
// record it is read into held the position of an entry read before it.
TEST_F(BackupHistoryTest, AnEntryWithoutALogPositionHasNone) {
    WriteStore(path_, L"BackupHistory", [](CEncryptedXmlDocument& doc) {
        doc.AddChildAndEnter(L"Count");
        doc.AddChild(L"Total", L"3");
        doc.MoveToRoot(1);
        doc.AddChildAndEnter(L"BackupHistory");
        doc.AddChild(L"ServerLastLogFile", L"log.000002");
        doc.AddChild(L"ServerLastLogPos", L"8589934592");
        doc.AddChild(L"ServerLastLogGtid", L"0-1-42");
        doc.AddChild(L"ServerLastLogMade", L"1797298911");
        doc.AddChild(L"ServerLastLogSeen", L"1797298913");
        doc.AddChild(L"CommitMark", L"4f1e");
        doc.MoveToRoot(1);
        doc.AddChildAndEnter(L"BackupHistory");
        doc.AddChild(L"Date", L"5");
        doc.MoveToRoot(1);
        doc.AddChildAndEnter(L"BackupHistory");
        doc.AddChild(L"ServerLastLogFile", L"log.000003");
    });
    const auto entries = All();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].ServerLastLogFile, L"log.000002");
    EXPECT_EQ(entries[0].ServerLastLogPos, 8589934592ULL);
    EXPECT_EQ(entries[0].ServerLastLogGtid, L"0-1-42");
    EXPECT_EQ(entries[0].ServerLastLogMade, 1797298911);
    EXPECT_EQ(entries[0].ServerLastLogSeen, 1797298913);
    for (const std::size_t i : {1u, 2u}) {
        EXPECT_EQ(entries[i].ServerLastLogFile, L"") << i;
        EXPECT_EQ(entries[i].ServerLastLogPos, 0u) << i;
        EXPECT_EQ(entries[i].ServerLastLogGtid, L"") << i;
        // Not recorded: the next fragment does not take it for a log made at time 0.
        EXPECT_EQ(entries[i].ServerLastLogMade, 0) << i;
        EXPECT_EQ(entries[i].ServerLastLogSeen, 0) << i;
        // Nor is the commit of the entry read before it taken for this entry's.
        EXPECT_EQ(entries[i].CommitMark, L"") << i;
    }
    EXPECT_EQ(entries[0].CommitMark, L"4f1e");
}

// An entry of an earlier version followed no XA transaction of its chain: read into a record that
// holds another chain's, it takes none of them, and the next fragment writes every ending of one
// as those versions did.
TEST_F(BackupHistoryTest, AnEntryOfAnEarlierVersionFollowsNoXaTransaction) {
    WriteStore(path_, L"BackupHistory", [](CEncryptedXmlDocument& doc) {
        doc.AddChildAndEnter(L"Count");
        doc.AddChild(L"Total", L"1");
        doc.MoveToRoot(1);
        doc.AddChildAndEnter(L"BackupHistory");
        doc.AddChild(L"Date", L"5");
    });
    TBackupHistoryEntry entry = Entry(100, L"other");
    ASSERT_EQ(ReadLastHistoryEntry(path_, entry), 0);
    EXPECT_EQ(entry.XaFollowed, 0);
    EXPECT_TRUE(entry.XaPrepared.empty());
    EXPECT_TRUE(entry.XaLeftOut.empty());
}

TEST_F(BackupHistoryTest, NewestOfAnEmptyFileIsAClosedFullEntry) {
    WriteStore(path_, L"BackupHistory", [](CEncryptedXmlDocument& doc) {
        doc.AddChildAndEnter(L"Count");
        doc.AddChild(L"Total", L"0");
    });
    TBackupHistoryEntry entry;
    entry.ServerDate = 9;
    ASSERT_EQ(ReadLastHistoryEntry(path_, entry), 0);
    EXPECT_EQ(entry.IsFinish, 1);
    EXPECT_EQ(entry.BackupType, 0);
    EXPECT_EQ(entry.ServerDate, 0);

    WriteStore(path_, L"BackupHistory", [](CEncryptedXmlDocument&) {});
    EXPECT_EQ(ReadLastHistoryEntry(path_, entry), -1);
}

TEST_F(BackupHistoryTest, PathsOutsideTheHistoryFolderAreRefused) {
    const std::wstring outsideFolder = PathToWide(temp_.path()) + L"/";
    const std::wstring outside = outsideFolder + L"history.index";
    EXPECT_EQ(AppendHistoryEntry(Entry(1, L"x"), outsideFolder, outside), -1);
    EXPECT_FALSE(std::filesystem::exists(WideToPath(outside)));
    EXPECT_EQ(HistoryPathOf(L"..\\..\\history.index"), L"");
    EXPECT_EQ(HistoryPathOf(L"/etc/passwd"), L"");
    std::vector<TBackupHistoryEntry> entries;
    EXPECT_EQ(LoadHistoryEntries(HistoryFolder() + L"../options.dat", entries), -1);
}

// A whole new chain closes, in the save that records it, the chain before it and every
// incomplete one back to the last complete chain; an incomplete one closes nothing, so the last
// good chain stays open until something whole follows it.
TEST_F(BackupHistoryTest, ANewChainClosesWhatItSucceedsOnlyWhenItIsWhole) {
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> before;  // IsFinish, Incomplete of each older entry
        int newIncomplete;
        std::vector<int> finishedAfter;  // IsFinish of the older entries after the append
    } cases[] = {
        {"whole after an open one", {{1, 0}, {0, 0}}, 0, {1, 1}},
        {"incomplete after an open one", {{1, 0}, {0, 0}}, 1, {1, 0}},
        {"whole after incomplete ones", {{0, 0}, {0, 0}, {0, 1}, {0, 1}}, 0, {0, 1, 1, 1}},
        {"whole into an empty history", {}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(WideToPath(path_));
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            TBackupHistoryEntry entry = Entry(1000 + static_cast<std::int64_t>(i), L"old");
            entry.IsFinish = c.before[i].first;
            entry.Incomplete = c.before[i].second;
            ASSERT_EQ(AppendHistoryEntry(entry, folder_, path_), 0);
        }
        TBackupHistoryEntry added = Entry(2000, L"new");
        added.Incomplete = c.newIncomplete;
        ASSERT_EQ(AppendSucceedingHistoryEntry(added, folder_, path_), 0);
        std::vector<TBackupHistoryEntry> entries;
        ASSERT_EQ(LoadHistoryEntries(path_, entries), 0);
        ASSERT_EQ(entries.size(), c.before.size() + 1);
        EXPECT_EQ(entries.back(), added);
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            EXPECT_EQ(entries[i].IsFinish, c.finishedAfter[i]) << i;
            EXPECT_EQ(entries[i].Incomplete, c.before[i].second) << i;
        }
    }
}

// A name holds the file of the last run that wrote it (a fixed-name backup, a fragment of a
// replaced chain): only that run's entry names it, and an older entry left naming nothing goes
// with its backup, while one whose files were sent away and deleted stays.
TEST_F(BackupHistoryTest, OnlyTheEntryOfTheLastRunToWriteAFileNamesIt) {
    const auto entry = [](std::int64_t date, std::vector<std::wstring> files) {
        TBackupHistoryEntry made = Entry(date, L"x");
        made.FileList = std::move(files);
        return made;
    };
    const std::wstring fixed = L"/backups/fixed.sql";
    const std::wstring fragment = L"/backups/fixed_inc001.sql";
    const struct {
        const char* what;
        std::vector<TBackupHistoryEntry> before;
        TBackupHistoryEntry added;
        bool replace;  // the run continued the newest entry
        std::vector<std::wstring> gone;
        std::vector<TBackupHistoryEntry> after;
    } cases[] = {
        {"a fixed file again",
         {entry(1, {fixed}), entry(2, {fixed})},
         entry(3, {fixed}),
         false,
         {},
         {entry(3, {fixed})}},
        {"a new chain in the fixed file",
         {entry(1, {fixed, fragment})},
         entry(3, {fixed}),
         false,
         {},
         {entry(1, {fragment}), entry(3, {fixed})}},
        {"the replaced chain's fragments go",
         {entry(1, {fixed, fragment})},
         entry(3, {fixed}),
         false,
         {fragment},
         {entry(3, {fixed})}},
        {"a continued chain takes a fragment's name back",
         {entry(1, {fragment, L"/other.sql"}), entry(2, {fixed})},
         entry(2, {fixed, fragment}),
         true,
         {},
         {entry(1, {L"/other.sql"}), entry(2, {fixed, fragment})}},
        {"files sent away and other names stay",
         {entry(1, {}), entry(2, {L"/other.sql"})},
         entry(3, {fixed}),
         false,
         {},
         {entry(1, {}), entry(2, {L"/other.sql"}), entry(3, {fixed})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(WideToPath(path_));
        for (const TBackupHistoryEntry& older : c.before) ASSERT_EQ(AppendHistoryEntry(older, folder_, path_), 0);
        if (c.replace)
            ASSERT_EQ(ReplaceLastHistoryEntry(c.added, folder_, path_), 0);
        else
            ASSERT_EQ(AppendSucceedingHistoryEntry(c.added, folder_, path_, c.gone), 0);
        std::vector<TBackupHistoryEntry> entries = All();
        for (TBackupHistoryEntry& read : entries) read.IsFinish = 0;  // closing is another test's
        EXPECT_EQ(entries, c.after);
        // The stored counts follow the entries and the lists.
        EXPECT_EQ(ReadCountValue(L"BackupHistory", L"Total", path_), static_cast<int>(c.after.size()));
        std::vector<std::wstring> listTotals, listSizes;
        CEncryptedXmlDocument doc;
        ASSERT_EQ(doc.Load(path_, StorePassword(), L"BackupHistory"), 0);
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            doc.MoveToRoot(1);
            ASSERT_EQ(doc.MoveToChild(static_cast<int>(i) + 1), 0);
            ASSERT_EQ(doc.MoveTo(L"FileList"), 0);
            listTotals.push_back(doc.GetChildContent(L"Total"));
            listSizes.push_back(std::to_wstring(c.after[i].FileList.size()));
        }
        EXPECT_EQ(listTotals, listSizes);
    }
}

TEST_F(BackupHistoryTest, TellsACommitTheMarksAndFilesItRecords) {
    EXPECT_TRUE(HistoryCommitRecords(path_).Readable);  // no history yet
    TBackupHistoryEntry entry = Entry(1, L"one");
    entry.CommitMark = L"aa";
    entry.FileList = {L"/b/one.sql", L"/b/one_inc001.sql"};
    ASSERT_EQ(AppendHistoryEntry(entry, folder_, path_), 0);
    ASSERT_EQ(AppendHistoryEntry(Entry(2, L"two"), folder_, path_), 0);
    const CommitRecords records = HistoryCommitRecords(path_);
    EXPECT_TRUE(records.Readable);
    EXPECT_TRUE(records.Holds("aa"));
    EXPECT_FALSE(records.Holds("bb"));
    EXPECT_EQ(records.Files, (std::vector<std::filesystem::path>{"/b/one.sql", "/b/one_inc001.sql",
                                                                 "/backups/two/a.sql", "/backups/two/b.sql"}));
    WriteFileBytes(WideToPath(path_), "not a history");
    EXPECT_FALSE(HistoryCommitRecords(path_).Readable);
}

// A history that is there but cannot be read is never written over: each save keeps it aside,
// byte for byte, under a name that says so (an earlier one kept aside stays), says why, and
// starts a new history with its entry.
TEST_F(BackupHistoryTest, AnUnreadableHistoryIsKeptAsideAndNeverWrittenOver) {
    using Save = std::function<int(HistoryKeptAside*)>;
    const TBackupHistoryEntry entry = Entry(300, L"new");
    const struct {
        const char* what;
        Save save;
    } saves[] = {
        {"append", [&](HistoryKeptAside* aside) { return AppendHistoryEntry(entry, folder_, path_, aside); }},
        {"append a new chain",
         [&](HistoryKeptAside* aside) { return AppendSucceedingHistoryEntry(entry, folder_, path_, {}, aside); }},
        {"replace the newest",
         [&](HistoryKeptAside* aside) { return ReplaceLastHistoryEntry(entry, folder_, path_, aside); }},
    };
    const struct {
        const char* what;
        std::string bytes;
        const wchar_t* reason;
    } contents[] = {
        {"empty", "", L"it is empty"},
        {"random bytes", "\x8f\x02q\xe1z\x7f\x01\xc3 not a history", L"damaged"},
    };
    const std::filesystem::path file = WideToPath(path_);
    for (const auto& save : saves) {
        for (const auto& content : contents) {
            SCOPED_TRACE(std::string(save.what) + ", " + content.what);
            for (const auto& old : std::filesystem::directory_iterator(file.parent_path()))
                std::filesystem::remove(old);
            WriteFileBytes(file, content.bytes);
            EXPECT_EQ(HistoryUnreadableReason(path_).find(content.reason) != std::wstring::npos, true)
                << WideToUtf8(HistoryUnreadableReason(path_));
            HistoryKeptAside aside;
            ASSERT_EQ(save.save(&aside), 0);
            EXPECT_EQ(aside.Path, path_ + L".unreadable");
            EXPECT_NE(aside.Reason.find(content.reason), std::wstring::npos) << WideToUtf8(aside.Reason);
            EXPECT_EQ(ReadFileBytes(WideToPath(aside.Path)), content.bytes);
            EXPECT_EQ(All(), std::vector<TBackupHistoryEntry>{entry});
            EXPECT_EQ(HistoryUnreadableReason(path_), L"");

            // Spoilt again: the history kept aside before stays as it is.
            WriteFileBytes(file, "again");
            ASSERT_EQ(save.save(&aside), 0);
            EXPECT_EQ(aside.Path, path_ + L".unreadable-2");
            EXPECT_EQ(ReadFileBytes(WideToPath(path_ + L".unreadable")), content.bytes);
            EXPECT_EQ(ReadFileBytes(WideToPath(aside.Path)), "again");
        }
    }
    // A readable history or none keeps nothing aside.
    std::filesystem::remove(file);
    HistoryKeptAside aside;
    ASSERT_EQ(AppendHistoryEntry(entry, folder_, path_, &aside), 0);
    ASSERT_EQ(AppendHistoryEntry(entry, folder_, path_, &aside), 0);
    EXPECT_EQ(aside.Path, L"");
}

}  // namespace
}  // namespace tw::test
