// Backup-file headers as the writer builds them, and the chain reader that orders backup files
// by their headers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/BackupChainReader.h"
#include "engine/files/BackupFileHeader.h"
#include "engine/files/BackupToFileCallBack.h"
#include "engine/files/RestoreReadPlan.h"
#include "engine/script/SqlScriptParser.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using tw::test::ReadFileBytes;
using tw::test::TempDir;
using tw::test::Utc;
using tw::test::WriteFileBytes;

// Sets TZ to UTC and rereads it before any test runs, so every local-time conversion in the
// process reads as UTC. Expected texts such as 2013-11-19_08-30-05 in a file name or
// 20131119083000 in a completion line then come out the same on any host.
class UtcClock : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};
// Registering during static initialisation hands the environment to Google Test, which owns and
// deletes it; the pointer is kept only so the call runs.
const auto* const kUtc = ::testing::AddGlobalTestEnvironment(new UtcClock);

// Reads a golden file's bytes unchanged from the fixtures folder under the source tree named by
// TW_SOURCE_DIR, so a comparison sees line ends and code-page bytes exactly.
std::string Fixture(const char* name) {
    return ReadFileBytes(std::filesystem::path(TW_SOURCE_DIR) / "tests/fixtures/backup" / name);
}

// Line 6 holds the time of the call; the golden text has a fixed one there.
std::string WithFixedClockLine(const std::wstring& header, const std::string& end) {
    // Compares in code page 437 bytes, the form the golden files hold.
    std::string text = tw::WideToCp437(header);
    size_t at = 0;
    // Each pass finds the next terminator at or after at and steps past it; after six passes at is
    // the first byte of the seventh line, counting from one.
    for (int line = 0; line < 6; ++line) at = text.find(end, at) + end.size();
    const size_t stop = text.find(end, at);
    // The clock line is "-- " plus a 19-character date and time, 22 bytes in all. A mismatch
    // prints the line found, and the replacement still runs so the golden comparison can show the
    // rest.
    EXPECT_TRUE(text.substr(at, 3) == "-- " && stop - at == 22) << text.substr(at, stop - at);
    return text.replace(at, stop - at, "-- 2013-11-19 08:30:00");
}

// Bundles what the writer is built on. The writer is given the addresses of item, errors and
// entry, so it must not outlive them; being declared last, it is destroyed first.
struct HeaderWriter {
    CTaskListItem item;
    std::wstring errors;
    TLogEntry entry;
    std::unique_ptr<CBackupToFileCallBack> writer;

    // Fixes every value the header shows except the clock line: host, port, server version and the
    // run's time code, so two builds give the same text.
    HeaderWriter() {
        item.Task.SourceServer.Host = L"db.example.org";
        item.Task.SourceServer.Port = 3307;
        writer = std::make_unique<CBackupToFileCallBack>(&errors, &item, &entry);
        writer->ServerVersionText = L"10.11.6-MariaDB";
        writer->TimeCode = Utc(2013, 11, 19, 8, 30, 0);
    }
};

TEST(BackupHeader, EqualsTheGoldenTexts) {
    HeaderWriter full;
    std::wstring header;
    // The flags 1, 1 give the file form, with carriage return and line feed ends and the time-code
    // lines; the mail case below passes 0, 0.
    full.writer->BuildHeader(header, 1, 1);
    EXPECT_EQ(WithFixedClockLine(header, "\r\n"), Fixture("header_full.txt"));

    HeaderWriter fragment;
    // A fragment has its own time code a day later, plus the parent's name and time code, which
    // the header records as the file behind it.
    fragment.writer->BackupKind = BackupType::Incremental;
    fragment.writer->TimeCode = Utc(2013, 11, 20, 9, 15, 0);
    fragment.writer->SetParentBackup(L"shop_full.sql", Utc(2013, 11, 19, 8, 30, 0));
    fragment.writer->BuildHeader(header, 1, 1);
    EXPECT_EQ(WithFixedClockLine(header, "\r\n"), Fixture("header_incremental.txt"));

    // The mail body: line feeds, no time-code lines.
    HeaderWriter mail;
    mail.writer->BackupKind = BackupType::Differential;
    mail.writer->SetParentBackup(L"shop_full.sql", Utc(2013, 11, 19, 8, 30, 0));
    mail.writer->BuildHeader(header, 0, 0);
    EXPECT_EQ(WithFixedClockLine(header, "\n"), Fixture("header_mail.txt"));
}

TEST(BackupHeader, CustomLineTerminatorEndsEveryLine) {
    CTaskListItem item;
    // LinesTerminated holds the escaped two-character text backslash n. The header built from it
    // has bare line feeds only, 18 of them, the same count the default ends give.
    item.Task.BackupOptions.AdvancedSettings.LinesTerminated = L"\\n";
    std::wstring errors;
    TLogEntry entry;
    CBackupToFileCallBack writer(&errors, &item, &entry);
    std::wstring header;
    writer.BuildHeader(header, 1, 1);
    EXPECT_EQ(header.find(L'\r'), std::wstring::npos);
    EXPECT_EQ(std::count(header.begin(), header.end(), L'\n'), 18);
}

// A host, a server's version or a parent's name may hold a line break: each stays on its own line
// of the comment, where no restore runs it, and the lines the chain reader counts stay in place.
TEST(BackupHeader, ValuesFromOutsideStayOnTheirLine) {
    HeaderWriter fragment;
    // Line breaks inside a value are the case under test; the writer is rebuilt below so that it
    // is made from this changed item.
    fragment.item.Task.SourceServer.Host = L"db\nDROP DATABASE shop;\n-- ";
    fragment.writer = std::make_unique<CBackupToFileCallBack>(&fragment.errors, &fragment.item, &fragment.entry);
    // Carries a carriage return, a line feed and DEL; the expected lines show each control
    // character written as one question mark.
    fragment.writer->ServerVersionText = L"10.6\r\nDROP DATABASE other;\x7f";
    fragment.writer->BackupKind = BackupType::Incremental;
    fragment.writer->TimeCode = Utc(2013, 11, 20, 9, 15, 0);
    fragment.writer->SetParentBackup(L"shop_full.sql\nDROP DATABASE x;", Utc(2013, 11, 19, 8, 30, 0));
    std::wstring wide;
    fragment.writer->BuildHeader(wide, 1, 1);
    const std::string header = tw::WideToCp437(wide);
    // There are still 18 line feeds: no value added a line, so each header line stays where the
    // reader looks for it.
    EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 18);
    EXPECT_NE(header.find("-- Host: db?DROP DATABASE shop;?-- :3307\r\n"), std::string::npos);
    EXPECT_NE(header.find("-- MySQL Server Version: 10.6??DROP DATABASE other;?\r\n"), std::string::npos);
    EXPECT_NE(header.find("-- Behind File: shop_full.sql?DROP DATABASE x;\r\n"), std::string::npos);
    // Parsing the header plus a blank line must yield no statement, because every injected DROP
    // sits inside a comment line.
    CSqlScriptParser parser;
    ASSERT_GE(parser.SplitText(nullptr, header + "\r\n\r\n"), 0);
    ASSERT_GE(parser.FinishText(), 0);
    EXPECT_EQ(parser.Statements, std::vector<std::string>{});
}

// CheckBackupFileEnd reads a file's header and last line. Complete needs the completion line named
// by the header as the file's last line, with or without a line end, and Incomplete is that line
// followed by the failed-to-back-up mark. CutShort is a whole header with any other end, HeaderCut
// is a header that stops before its line naming the end is whole, NotNamed is a file without that
// line, and Unreadable is a path with no file.
TEST(BackupFileEnd, OnlyAFileThatEndsWithTheLineItsHeaderNamesIsWhole) {
    HeaderWriter ours;
    std::wstring wide;
    ours.writer->BuildHeader(wide, 1, 1);
    const std::string header = tw::WideToCp437(wide) + "\r\n\r\n";
    const std::string body = "INSERT INTO t VALUES (1);\r\nINSERT INTO t VALUES (2);\r\n";
    // The completion line carries the run's time code, 20131119083000 from the writer's TimeCode,
    // so a completion line from another run does not match.
    const std::string closing = tw::WideToCp437(ours.writer->CompletionLine());
    ASSERT_EQ(closing, "-- Backup completed: 20131119083000");
    // A header of an earlier version: no line names the completion line.
    std::string older = header;
    // Cuts everything from the line naming the completion line up to the dashed closing line,
    // leaving a header without that line.
    older.erase(older.find("-- Ends with: "), older.find("-- -----") - older.find("-- Ends with: "));
    std::string lineFeeds = header + body + closing + "\r\n";
    // Drops every carriage return to make the same whole file with line feeds only.
    for (size_t at = 0; (at = lineFeeds.find('\r', at)) != std::string::npos;) lineFeeds.erase(at, 1);

    const struct {
        const char* name;
        std::string text;
        BackupFileEnd expected;
    } cases[] = {
        {"whole", header + body + closing + "\r\n", BackupFileEnd::Complete},
        {"whole, line feeds only", lineFeeds, BackupFileEnd::Complete},
        {"whole, no line end after the completion line", header + body + closing, BackupFileEnd::Complete},
        {"cut after a statement", header + body, BackupFileEnd::CutShort},
        {"cut inside a statement", header + body.substr(0, 30), BackupFileEnd::CutShort},
        {"cut inside the completion line", header + body + closing.substr(0, 25), BackupFileEnd::CutShort},
        {"statements after the completion line", header + closing + "\r\n" + body, BackupFileEnd::CutShort},
        {"completion line of another run", header + body + "-- Backup completed: 20131119083001\r\n",
         BackupFileEnd::CutShort},
        {"completion line inside another line", header + body + "SELECT 1; " + closing + "\r\n",
         BackupFileEnd::CutShort},
        {"header only", header, BackupFileEnd::CutShort},
        // Cut before the header is whole: nothing of the backup is in it.
        {"cut inside the first line", header.substr(0, 7), BackupFileEnd::HeaderCut},
        {"cut after the first lines", header.substr(0, header.find("-- Time Code")), BackupFileEnd::HeaderCut},
        {"cut inside the line naming the completion line", header.substr(0, header.find("-- Ends with") + 8),
         BackupFileEnd::HeaderCut},
        {"cut right before the line naming the completion line", header.substr(0, header.find("-- Ends with")),
         BackupFileEnd::HeaderCut},
        {"earlier version, cut inside its end line", older.substr(0, older.find("-- -----") + 4),
         BackupFileEnd::HeaderCut},
        {"earlier version, header only", older, BackupFileEnd::NotNamed},
        {"went on after errors", header + body + closing + " -- INCOMPLETE, failed to back up: `d`.`t`\r\n",
         BackupFileEnd::Incomplete},
        {"went on after errors, the list of what it lacks blank",
         header + body + closing + " -- INCOMPLETE, failed to back up:   \r\n", BackupFileEnd::Incomplete},
        {"other text after the completion line", header + body + closing + " -- done\r\n", BackupFileEnd::CutShort},
        {"mark without the completion line", header + body + " -- INCOMPLETE, failed to back up: `d`.`t`\r\n",
         BackupFileEnd::CutShort},
        {"earlier version", older + body, BackupFileEnd::NotNamed},
        {"stock dump", Fixture("shop_fixture.sql"), BackupFileEnd::NotNamed},
        {"no header", body, BackupFileEnd::NotNamed},
    };
    // All cases reuse one path, and each case rewrites the file in full before the check.
    TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir.path() / "file.sql";
        WriteFileBytes(path, c.text);
        EXPECT_EQ(CheckBackupFileEnd(tw::Utf8ToWide(path.string())), c.expected) << c.name;
    }
    // A path with no file behind it is Unreadable, not NotNamed.
    EXPECT_EQ(CheckBackupFileEnd(tw::Utf8ToWide((dir.path() / "missing.sql").string())), BackupFileEnd::Unreadable);
    const auto path = dir.path() / "lacking.sql";
    WriteFileBytes(path, header + body + closing + " -- INCOMPLETE, failed to back up: `d`.`t`, `d`.`u`\n");
    std::wstring missing;
    // The optional second argument receives the list after the mark, with its line end removed.
    EXPECT_EQ(CheckBackupFileEnd(tw::Utf8ToWide(path.string()), &missing), BackupFileEnd::Incomplete);
    EXPECT_EQ(missing, L"`d`.`t`, `d`.`u`");
}

// Each %FIELD% is replaced by its value. A slash from a host or database name becomes an
// underscore so the name cannot reach another folder, while the dots between the slashes stay.
TEST(BackupFileNames, FieldsAreReplacedAndOutsideNamesSanitised) {
    CTaskListItem item;
    item.Task.Name = L"nightly";
    item.Task.SourceServer.Host = L"db/../etc";
    std::wstring errors;
    TLogEntry entry;
    CBackupToFileCallBack writer(&errors, &item, &entry);
    writer.DatabaseName = L"a/../../x";
    std::wstring name;
    writer.FormatFileName(name, L"%TASKNAME%_%HOST%_%DATABASE%_%DATE%_%TIME%", Utc(2013, 11, 19, 8, 30, 5), 1);
    // This call ends the name with .sql; the call below, with 0, 0, does not.
    EXPECT_EQ(name, L"nightly_db_.._etc_a_.._.._x_2013-11-19_08-30-05.sql");
    EXPECT_EQ(name.find(L'/'), std::wstring::npos);

    writer.DatabaseName = L"..";
    // A database name made of just two dots becomes two underscores, since .. alone would name the
    // folder above.
    writer.FormatFileName(name, L"%DATABASE%", 0, 0);
    EXPECT_EQ(name, L"__");
}

// ---- chain reader ----

struct HeaderFields {
    int kind = 0;  // 0 full, 1 incremental, 2 differential
    std::string timeCode;
    std::string behindTimeCode;
    std::string behindFile;
};

// Writes a header in the writer's line layout, putting the given end after each of its 17 lines,
// then adds two empty lines and one statement as a body.
std::string HeaderText(const HeaderFields& fields, const std::string& end = "\r\n") {
    const char* kinds[] = {"-- This is a full backup", "-- This is a incremental backup fragment",
                           "-- This is a differential backup fragment"};
    // The order matters: the chain reader counts lines to find the kind, time code, behind time
    // code and behind file.
    const std::vector<std::string> lines = {"-- Tarnwell for MySQL 5.8",
                                            "--",
                                            "-- Host: localhost:3306",
                                            "--",
                                            "-- MySQL Server Version: 10.11",
                                            "--",
                                            "-- 2013-11-19 08:30:00",
                                            "--",
                                            kinds[fields.kind],
                                            "--",
                                            "-- Time Code: " + fields.timeCode,
                                            "--",
                                            "-- Behind Time Code: " + fields.behindTimeCode,
                                            "--",
                                            "-- Behind File: " + fields.behindFile,
                                            "--",
                                            "-- ------------------------------------------------------"};
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text + end + end + "SELECT 1;" + end;
}

// Each test gets a fresh temporary folder. Write puts a file there and returns its full wide path,
// and Add passes that path to AddFile with no chosen item. AddFile returns the file's place in the
// ordered list, or -1 for an unreadable file or bad kind, -2 for a chain it cannot follow, and -3
// for a path already listed with another header.
class ChainFolder : public ::testing::Test {
protected:
    std::wstring Write(const std::string& name, const std::string& bytes) {
        WriteFileBytes(dir.path() / name, bytes);
        return Path(name);
    }
    std::wstring Write(const std::string& name, const HeaderFields& fields) { return Write(name, HeaderText(fields)); }
    std::wstring Path(const std::string& name) const { return tw::Utf8ToWide((dir.path() / name).string()); }
    int Add(CBackupChainReader& reader, const std::string& name) { return reader.AddFile(Path(name), 0, nullptr, L""); }
    // GetFilePaths returns 0 on success; paths are cut to their file names so the expectations do
    // not depend on the temporary folder.
    std::vector<std::string> Order(const CBackupChainReader& reader) const {
        std::vector<std::wstring> paths;
        EXPECT_EQ(reader.GetFilePaths(paths), 0);
        std::vector<std::string> names;
        for (const auto& path : paths) names.push_back(std::filesystem::path(tw::WideToUtf8(path)).filename().string());
        return names;
    }

    TempDir dir;
};

using Names = std::vector<std::string>;

// Files without a header, and full backups with one, are not reordered: each goes to the end, so
// AddFile returns 0, 1, 2 and 3 in turn.
TEST_F(ChainFolder, PlainFilesKeepTheOrderOfAdding) {
    Write("b.sql", "CREATE TABLE t (a INT);\nINSERT INTO t VALUES (1);\n");
    // Fifteen line feeds: still too short for a header.
    Write("a.sql", std::string(15, '\n') + "-- Time Code: 1\n");
    // Headers ending lines with line feeds, or with carriage returns and line feeds, both give up
    // their time code.
    Write("lf.sql", HeaderText({0, "20130101000000", "", ""}, "\n"));
    Write("crlf.sql", HeaderText({0, "20130102000000", "", ""}, "\r\n"));
    CBackupChainReader reader;
    EXPECT_EQ(Add(reader, "b.sql"), 0);
    EXPECT_EQ(Add(reader, "a.sql"), 1);
    EXPECT_EQ(Add(reader, "lf.sql"), 2);
    EXPECT_EQ(Add(reader, "crlf.sql"), 3);
    EXPECT_EQ(Order(reader), (Names{"b.sql", "a.sql", "lf.sql", "crlf.sql"}));
    EXPECT_EQ(reader.Entries[2].TimeCode, L"20130101000000");
    EXPECT_EQ(reader.Entries[3].TimeCode, L"20130102000000");
    // A file with no header is taken as a full backup.
    EXPECT_EQ(reader.Entries[0].Type, BackupType::Full);
    EXPECT_EQ(reader.AddFile(Path("missing.sql"), 0, nullptr, L""), -1);
}

TEST_F(ChainFolder, IncrementalsGivenOutOfOrderComeBackInOrder) {
    Write("full.sql", {0, "20130101000000", "", ""});
    Write("inc1.sql", {1, "20130102000000", "20130101000000", "full.sql"});
    Write("inc2.sql", {1, "20130103000000", "20130102000000", "inc1.sql"});
    CBackupChainReader reader;
    TBackupFileItem chosen;
    chosen.FileName = L"inc2.sql";
    chosen.FullPath = Path("inc2.sql");
    chosen.Type = 0;
    // Adding the newest fragment first pulls in inc1 and full through their Behind File names, so
    // it lands at position 2.
    EXPECT_EQ(reader.AddFile(Path("inc2.sql"), 0, &chosen, L""), 2);
    EXPECT_EQ(Add(reader, "full.sql"), 0);  // listed already with the same time code
    // inc1 was pulled in as well, so its place is returned again.
    EXPECT_EQ(Add(reader, "inc1.sql"), 1);
    EXPECT_EQ(Order(reader), (Names{"full.sql", "inc1.sql", "inc2.sql"}));

    // Pulled-in parents come back as default items with their path filled in.
    std::vector<TBackupFileItem> items;
    EXPECT_EQ(reader.GetBackupFileItems(items), 0);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].FullPath, Path("full.sql"));
    EXPECT_EQ(items[0].FileName, L"full.sql");
    // A parent nobody chose comes back with Type -1, unlike the chosen item's 0, which comes back
    // unchanged.
    EXPECT_EQ(items[0].Type, -1);
    EXPECT_EQ(items[2], chosen);
}

TEST_F(ChainFolder, MissingOrMismatchedParentIsAnIncompleteChain) {
    Write("full.sql", {0, "20130101000000", "", ""});
    // Names a parent that is not in the folder.
    Write("orphan.sql", {1, "20130103000000", "20130102000000", "inc1.sql"});
    Write("stale.sql", {1, "20130103000000", "20121231000000", "full.sql"});  // wrong behind time code
    CBackupChainReader reader;
    EXPECT_EQ(Add(reader, "orphan.sql"), -2);
    EXPECT_EQ(Add(reader, "stale.sql"), -2);
    // A fragment's kind line must be one of the three.
    std::string bad = HeaderText({1, "20130104000000", "20130101000000", "full.sql"});
    // Overwrites the start of the kind line so it names none of the three kinds; the result is -1,
    // a bad header, rather than -2.
    bad.replace(bad.find("-- This is a incremental"), 24, "-- This is an unknown kin");
    Write("badkind.sql", bad);
    EXPECT_EQ(Add(reader, "badkind.sql"), -1);
}

TEST_F(ChainFolder, PerDatabaseFullBackupIsOrderedWhenReachedAsParent) {
    // These per-database full backups share one time code, and each names the file written before
    // it.
    Write("f1.sql", {0, "20130101000000", "", ""});
    Write("f2.sql", {0, "20130101000000", "", "f1.sql"});
    Write("f3.sql", {0, "20130101000000", "", "f2.sql"});
    Write("inc.sql", {1, "20130102000000", "20130101000000", "f3.sql"});
    {
        // Added directly, full backups keep the order of adding, and their Behind File names are
        // not followed.
        CBackupChainReader alone;
        EXPECT_EQ(Add(alone, "f3.sql"), 0);
        EXPECT_EQ(Add(alone, "f1.sql"), 1);
        EXPECT_EQ(Add(alone, "f2.sql"), 2);
        EXPECT_EQ(Order(alone), (Names{"f3.sql", "f1.sql", "f2.sql"}));
    }
    CBackupChainReader reader;
    TBackupFileItem chosen;
    chosen.FullPath = Path("f3.sql");
    chosen.FileName = L"f3.sql";
    chosen.Type = 0;
    EXPECT_EQ(reader.AddFile(Path("f3.sql"), 0, &chosen, L""), 0);
    // Reached as inc.sql's parent, f3 is followed back through f2 to f1 and the whole set is
    // reordered, so inc lands at position 3.
    EXPECT_EQ(Add(reader, "inc.sql"), 3);
    EXPECT_EQ(Order(reader), (Names{"f1.sql", "f2.sql", "f3.sql", "inc.sql"}));
    EXPECT_EQ(reader.Entries[2].Item, chosen);  // the chooser's description stays with the file
}

TEST_F(ChainFolder, OnlyTheNewestDifferentialOfABaseIsKept) {
    Write("full.sql", {0, "20130101000000", "", ""});
    Write("d1.sql", {2, "20130102000000", "20130101000000", "full.sql"});
    Write("d2.sql", {2, "20130103000000", "20130101000000", "full.sql"});
    Write("d2b.sql", {2, "20130103000000", "20130101000000", "full.sql"});  // same run as d2
    {
        CBackupChainReader reader;
        // d1 follows the full backup it names, at position 1.
        EXPECT_EQ(Add(reader, "d1.sql"), 1);
        // d2 is newer for the same base, so it takes d1's place at position 1.
        EXPECT_EQ(Add(reader, "d2.sql"), 1);
        EXPECT_EQ(Order(reader), (Names{"full.sql", "d2.sql"}));
    }
    CBackupChainReader reader;
    EXPECT_EQ(Add(reader, "d2.sql"), 1);
    // An older differential of a listed base is dropped and AddFile returns 0. So is d2b, whose
    // time code equals d2's, because the first one listed stays.
    EXPECT_EQ(Add(reader, "d1.sql"), 0);
    EXPECT_EQ(Add(reader, "d2b.sql"), 0);
    EXPECT_EQ(Order(reader), (Names{"full.sql", "d2.sql"}));
}

// What a restore of chosen files reads, as the run will: a chosen fragment of another chain
// brings its own full backup, and a chosen differential gives way to a newer one of its base.
TEST_F(ChainFolder, RestorePlanNamesTheFilesReadBesidesAndInPlaceOfTheChosen) {
    Write("full1.sql", {0, "20130101000000", "", ""});
    Write("full2.sql", {0, "20130105000000", "", ""});
    Write("inc2a.sql", {1, "20130106000000", "20130105000000", "full2.sql"});
    Write("inc2b.sql", {1, "20130107000000", "20130106000000", "inc2a.sql"});
    Write("d1.sql", {2, "20130102000000", "20130101000000", "full1.sql"});
    Write("d2.sql", {2, "20130103000000", "20130101000000", "full1.sql"});
    Write("orphan.sql", {1, "20130109000000", "20130108000000", "gone.sql"});
    // Builds chosen items with only a path and a name set, as a chooser hands them in.
    const auto chosen = [this](const std::vector<std::string>& names) {
        std::vector<TBackupFileItem> items;
        for (const std::string& name : names) {
            TBackupFileItem& item = items.emplace_back();
            item.FullPath = Path(name);
            item.FileName = tw::Utf8ToWide(name);
        }
        return items;
    };

    // inc2b belongs to another chain than full1, so its full backup and the fragment between are
    // read too, in chain order. Each is listed as Added along with the chosen file that needs it.
    const TRestoreReadPlan mixed = PlanRestoreReads(chosen({"full1.sql", "inc2b.sql"}));
    EXPECT_FALSE(mixed.Broken);
    EXPECT_EQ(mixed.Read, (std::vector<std::wstring>{Path("full1.sql"), Path("full2.sql"), Path("inc2a.sql"),
                                                    Path("inc2b.sql")}));
    ASSERT_EQ(mixed.Added.size(), 2u);
    EXPECT_EQ(mixed.Added[0].Path, Path("full2.sql"));
    EXPECT_EQ(mixed.Added[0].NeededBy, Path("inc2b.sql"));
    EXPECT_EQ(mixed.Added[1].Path, Path("inc2a.sql"));
    EXPECT_EQ(mixed.Added[1].NeededBy, Path("inc2b.sql"));
    EXPECT_TRUE(mixed.LeftOut.empty());

    // Of two differentials of one base only the newer is read; the older is listed as LeftOut,
    // together with the file read in its place.
    const TRestoreReadPlan differentials = PlanRestoreReads(chosen({"full1.sql", "d1.sql", "d2.sql"}));
    EXPECT_EQ(differentials.Read, (std::vector<std::wstring>{Path("full1.sql"), Path("d2.sql")}));
    EXPECT_TRUE(differentials.Added.empty());
    ASSERT_EQ(differentials.LeftOut.size(), 1u);
    EXPECT_EQ(differentials.LeftOut[0].Path, Path("d1.sql"));
    EXPECT_EQ(differentials.LeftOut[0].ReadInstead, Path("d2.sql"));

    // A chain chosen whole needs nothing added or left out.
    const TRestoreReadPlan whole = PlanRestoreReads(chosen({"full2.sql", "inc2a.sql"}));
    EXPECT_TRUE(whole.Added.empty());
    EXPECT_TRUE(whole.LeftOut.empty());

    // orphan's parent, gone.sql, is not in the folder, so the plan is Broken.
    const TRestoreReadPlan broken = PlanRestoreReads(chosen({"full1.sql", "orphan.sql"}));
    EXPECT_TRUE(broken.Broken);
    EXPECT_TRUE(broken.LeftOut.empty()) << "a chain that cannot be followed is refused, not left out";
}

TEST_F(ChainFolder, SamePathTwice) {
    Write("full.sql", {0, "20130101000000", "", ""});
    CBackupChainReader reader;
    EXPECT_EQ(Add(reader, "full.sql"), 0);
    // The same path with the same header is found again at its place.
    EXPECT_EQ(Add(reader, "full.sql"), 0);
    Write("full.sql", {0, "20130105000000", "", ""});
    // Rewritten with another time code, the same path is refused with -3, and the list keeps its
    // one entry.
    EXPECT_EQ(Add(reader, "full.sql"), -3);
    EXPECT_EQ(reader.Entries.size(), 1u);
}

// Three chains loop back: a fragment naming itself, two fragments naming each other, and two full
// backups naming each other, reached from a fragment. Each add stops with -2 instead of following
// the loop.
TEST_F(ChainFolder, CyclesFailAsBrokenChains) {
    Write("self.sql", {1, "20130102000000", "20130102000000", "self.sql"});
    Write("a.sql", {1, "20130102000000", "20130103000000", "b.sql"});
    Write("b.sql", {1, "20130103000000", "20130102000000", "a.sql"});
    Write("fa.sql", {0, "20130101000000", "", "fb.sql"});
    Write("fb.sql", {0, "20130101000000", "", "fa.sql"});
    Write("inc.sql", {1, "20130102000000", "20130101000000", "fa.sql"});
    CBackupChainReader reader;
    EXPECT_EQ(Add(reader, "self.sql"), -2);
    EXPECT_EQ(Add(reader, "a.sql"), -2);
    EXPECT_EQ(Add(reader, "inc.sql"), -2);
}

// Behind File may name only a plain file beside the child. A relative path upward, an absolute
// path, a subfolder path with either slash, .., and a symbolic link in the same folder pointing
// outside all fail with -2, and no failed add leaves an entry behind.
TEST_F(ChainFolder, ParentMustBeAPlainFileOfTheSameFolder) {
    TempDir outside;
    WriteFileBytes(outside.path() / "full.sql", HeaderText({0, "20130101000000", "", ""}));
    std::filesystem::create_directory(dir.path() / "sub");
    WriteFileBytes(dir.path() / "sub" / "full.sql", HeaderText({0, "20130101000000", "", ""}));
    const std::string up = std::filesystem::relative(outside.path() / "full.sql", dir.path()).string();
    Write("up.sql", {1, "20130102000000", "20130101000000", up});
    Write("abs.sql", {1, "20130102000000", "20130101000000", (outside.path() / "full.sql").string()});
    Write("down.sql", {1, "20130102000000", "20130101000000", "sub/full.sql"});
    Write("back.sql", {1, "20130102000000", "20130101000000", "sub\\full.sql"});
    Write("dots.sql", {1, "20130102000000", "20130101000000", ".."});
    std::filesystem::create_symlink(outside.path() / "full.sql", dir.path() / "link.sql");
    Write("link-child.sql", {1, "20130102000000", "20130101000000", "link.sql"});
    CBackupChainReader reader;
    for (const char* name : {"up.sql", "abs.sql", "down.sql", "back.sql", "dots.sql", "link-child.sql"})
        EXPECT_EQ(Add(reader, name), -2) << name;
    EXPECT_TRUE(reader.Entries.empty());
}

// A task named in another script names its files so: the header that names such a file as a
// fragment's parent, or as the file written before in a backup in one file per database, leads
// back to it. Names that code page 437 holds are written as they always were.
TEST_F(ChainFolder, ParentsNamedInAnyScriptAreFound) {
    const std::string full = "Копия_full.sql";
    Write(full, {0, "20130101000000", "", ""});
    // Writes each header with the writer itself. A fragment names its parent through
    // SetParentBackup along with the parent's time code, while a full backup in one file per
    // database names the earlier file through CreatedFiles. The time codes match the
    // 20130101000000 of the full file written above.
    const auto written = [this](const std::string& name, int kind, const std::wstring& parent) {
        HeaderWriter file;
        file.writer->BackupKind = BackupTypeOf(kind);
        file.writer->TimeCode = Utc(2013, 1, kind == 0 ? 1 : 2);
        if (kind != 0) {
            file.writer->SetParentBackup(parent, Utc(2013, 1, 1));
        } else {
            file.writer->SingleFile = 0;
            // The earlier file is given as a path in another folder, yet the reader below reports
            // nothing missing for the full file beside this one.
            file.writer->CreatedFiles.push_back(Path("earlier/") + parent);
        }
        std::wstring header;
        file.writer->BuildHeader(header, 1, 1);
        Write(name, tw::WideToCp437(header) + "\r\n\r\nSELECT 1;\r\n");
        return tw::WideToCp437(header);
    };
    written("Копия_inc001.sql", 1, tw::Utf8ToWide(full));
    CBackupChainReader reader;
    // The Cyrillic parent name comes through the header and is found, so the fragment lands at
    // position 1 behind it.
    EXPECT_EQ(Add(reader, "Копия_inc001.sql"), 1);
    EXPECT_EQ(Order(reader), (Names{full, "Копия_inc001.sql"}));

    written("Данные.sql", 0, tw::Utf8ToWide(full));
    CBackupChainReader databases;
    ASSERT_EQ(Add(databases, "Данные.sql"), 0);
    EXPECT_EQ(databases.MissingEarlierFile(databases.Entries[0]), L"");

    Write("Täglich.sql", {0, "20130101000000", "", ""});
    const std::string header = written("Täglich_inc001.sql", 1, L"Täglich.sql");
    // A name that code page 437 holds is written in its single-byte form.
    EXPECT_NE(header.find("-- Behind File: T\x84glich.sql\r\n"), std::string::npos);
    CBackupChainReader latin;
    EXPECT_EQ(Add(latin, "Täglich_inc001.sql"), 1);
}

TEST_F(ChainFolder, VeryLongChainIsFollowedToItsBase) {
    constexpr int kFragments = 20000;
    // Time codes rise by one per fragment and stay 14 digits long; each fragment names the one
    // before it as its parent.
    const auto code = [](int n) { return std::to_string(20130000000000LL + n); };
    const auto name = [](int n) { return "f" + std::to_string(n) + ".sql"; };
    Write(name(0), {0, code(0), "", ""});
    for (int n = 1; n < kFragments; ++n) Write(name(n), {1, code(n), code(n - 1), name(n - 1)});
    CBackupChainReader reader;
    // Adding only the newest fragment follows 19999 parent links back to the full backup.
    EXPECT_EQ(Add(reader, name(kFragments - 1)), kFragments - 1);
    const Names order = Order(reader);
    ASSERT_EQ(order.size(), static_cast<size_t>(kFragments));
    // Checks every 997th position and the last one, not all 20000.
    for (int n = 0; n < kFragments; n += 997) EXPECT_EQ(order[static_cast<size_t>(n)], name(n));
    EXPECT_EQ(order.back(), name(kFragments - 1));
}

}  // namespace
