// Reading script files: views of a fixed granularity, whole reads, the two drivers with their
// progress and stops, and a stock dump split and executed in order on a second server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/MySqlTestPeer.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/script/MappedFileReader.h"
#include "engine/script/SqlScriptParser.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using tw::test::TempDir;

// Converts through UTF-8, so the wide path names the same file as the narrow one; the reader and
// both drivers are handed wide paths.
std::wstring WidePath(const std::filesystem::path& p) { return tw::Utf8ToWide(p.string()); }

// Writes the bytes under the temporary directory and returns the wide path. Writing the same name
// again replaces the earlier content, which the size loop relies on when it reuses s.sql.
std::wstring WriteScript(const TempDir& dir, const std::string& name, const std::string& bytes) {
    const auto path = dir.path() / name;
    tw::test::WriteFileBytes(path, bytes);
    return WidePath(path);
}

// Lines "SELECT <n>;" until the text is exactly `size` bytes; the last line is padded with
// blanks before its delimiter so that statements also straddle view boundaries.
std::string ScriptOfSize(size_t size) {
    std::string text;
    // The loop grows the text while more than 40 bytes are left, which keeps room for the closing
    // 12-byte SELECT 'end' and its 2-byte delimiter. For size 50: one 10-byte line is added and
    // then 10 + 40 is no longer below 50. SELECT 'end' brings the text to 22 bytes, 26 blanks
    // follow, and the semicolon and line feed make 50.
    for (int n = 0; text.size() + 40 < size; ++n) text += "SELECT " + std::to_string(n) + ";\n";
    text += "SELECT 'end'";
    text += std::string(size - text.size() - 2, ' ');
    text += ";\n";
    return text;
}

// Receiver that logs every progress call in order, as kind and value. It answers 0 for the kind
// held in stopAtKind and 1 for any other; the tests expect the drivers to stop on that 0.
struct Recorder : CAnalyzeCallBackBase {
    std::vector<std::pair<int, int64_t>> calls;
    int stopAtKind = -1;
    int OnScriptProgress(int kind, int64_t value) override {
        calls.emplace_back(kind, value);
        return kind == stopAtKind ? 0 : 1;
    }
    // Linear search of the log for any call of the given kind.
    bool Saw(int kind) const {
        for (const auto& call : calls)
            if (call.first == kind) return true;
        return false;
    }
};

// Reference split: the whole text as one piece, through a fresh parser with no receiver, so
// neither an earlier split nor a view boundary can affect it.
std::vector<std::string> SplitWhole(const std::string& text) {
    CSqlScriptParser parser;
    parser.SplitText(nullptr, text);
    return parser.Statements;
}

TEST(MappedFileReader, ViewsStartOnTheGranularity) {
    TempDir dir;
    std::string bytes(200000, '\0');
    // 251 is prime and 7 is coprime to it, so i * 7 % 251 runs through every byte value from 0 to
    // 250, NUL included. Any byte altered or dropped at a view edge shows in the final comparison.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    const std::wstring path = WriteScript(dir, "data.bin", bytes);

    CMappedFileReader reader;
    ASSERT_EQ(reader.Open(path), 0);
    EXPECT_EQ(reader.Size(), 200000u);
    std::string text;
    std::string all;
    // Each request of 100000 bytes yields one view of 65536 bytes. Since 200000 = 3 * 65536 +
    // 3392, the fourth view holds the last 3392 bytes.
    for (const size_t expected : {65536u, 65536u, 65536u, 3392u}) {
        ASSERT_EQ(reader.ReadChunk(text, 100000), 0);
        EXPECT_EQ(text.size(), expected);
        all += text;
    }
    // Past the end, ReadChunk answers 1 and leaves the text empty.
    EXPECT_EQ(reader.ReadChunk(text, 100000), 1);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(all, bytes);  // NUL bytes and all

    // A request below the granularity reads one granule; ReadAll takes the rest.
    ASSERT_EQ(reader.Open(path), 0);
    // The second Open restarts at byte 0 although the reader was still open.
    ASSERT_EQ(reader.ReadChunk(text, 1000), 0);
    EXPECT_EQ(text.size(), 65536u);
    // ReadAll returns the remaining 134464 bytes (200000 - 65536) in one piece, then answers 1
    // once nothing is left.
    ASSERT_EQ(reader.ReadAll(text), 0);
    EXPECT_EQ(text, bytes.substr(65536));
    EXPECT_EQ(reader.ReadAll(text), 1);
    // After Close, Size reads 0 and ReadChunk answers -1 rather than 1, which tells a closed
    // reader apart from one at its end.
    EXPECT_EQ(reader.Close(), 1);
    EXPECT_EQ(reader.Size(), 0u);
    EXPECT_EQ(reader.ReadChunk(text, 1000), -1);
}

TEST(MappedFileReader, RefusesWhatIsNotAReadableFile) {
    TempDir dir;
    CMappedFileReader reader;
    // Open answers -1 both for a missing path and for a directory. An empty file counts as
    // unreadable for both drivers, as does a missing one.
    EXPECT_EQ(reader.Open(WidePath(dir.path() / "missing.sql")), -1);
    EXPECT_EQ(reader.Open(WidePath(dir.path())), -1);

    const std::wstring empty = WriteScript(dir, "empty.sql", "");
    CSqlScriptParser parser;
    EXPECT_EQ(parser.ReadAndSplitFile(empty, nullptr, 0), -1);
    EXPECT_EQ(parser.AnalyzeFile(empty, nullptr, 0), -1);
    EXPECT_EQ(parser.ReadAndSplitFile(WidePath(dir.path() / "missing.sql"), nullptr, 0), -1);
}

TEST(ReadAndSplitFile, ReadsWholeUpToTheChunkSizeAndInViewsAbove) {
    TempDir dir;
    struct Case {
        size_t size;
        int chunk;
        bool inViews;
    };
    // inViews says whether the FILE_SIZE progress kind must appear, which marks a read in views. A
    // file of exactly the chunk size, 65536 bytes, is read whole, and one byte more goes to views.
    // A chunk of 0 or -5 reads whole whatever the size, while a chunk of 1 still reads in views.
    for (const Case c : {Case{65536, 65536, false}, Case{65537, 65536, true}, Case{300000, 0, false},
                         Case{300000, -5, false}, Case{300000, 70000, true}, Case{300000, 1, true}}) {
        const std::string text = ScriptOfSize(c.size);
        ASSERT_EQ(text.size(), c.size);
        const std::wstring path = WriteScript(dir, "s.sql", text);
        Recorder receiver;
        CSqlScriptParser parser;
        // Leaves one statement and a pending tail in the parser. The count and statements below
        // match a fresh split, so ReadAndSplitFile starts from an empty parser.
        parser.SplitText(nullptr, "left over from an earlier file;\nand a tail");
        const std::vector<std::string> expected = SplitWhole(text);
        // The result is the number of statements the file gives, the same as the single-piece
        // reference.
        EXPECT_EQ(parser.ReadAndSplitFile(path, &receiver, c.chunk), static_cast<int>(expected.size()));
        EXPECT_EQ(parser.Statements, expected) << c.size << " / " << c.chunk;
        EXPECT_EQ(receiver.Saw(SCRIPT_PROGRESS_FILE_SIZE), c.inViews) << c.size << " / " << c.chunk;
    }
}

TEST(ReadAndSplitFile, KeepsTheBytesAfterANul) {
    TempDir dir;
    // The length 24 is given explicitly so the string keeps the bytes after the NUL. The expected
    // statement is 12 bytes, the literal with its NUL included.
    const std::string text("SELECT 'a\0b';\nSELECT 2;\n", 24);
    CSqlScriptParser parser;
    EXPECT_EQ(parser.ReadAndSplitFile(WriteScript(dir, "nul.sql", text), nullptr, 0), 2);
    EXPECT_EQ(parser.Statements, (std::vector<std::string>{std::string("SELECT 'a\0b'", 12), "SELECT 2"}));
}

TEST(ReadAndSplitFile, ReceiverStops) {
    TempDir dir;
    // Both drivers answer -2 when the receiver stops them. A stop at FILE_SIZE, read in views,
    // leaves the one statement from the earlier SplitText in place.
    const std::wstring path = WriteScript(dir, "s.sql", ScriptOfSize(200000));
    {
        // Stopped before anything was split: the parser is left as it was.
        Recorder receiver;
        receiver.stopAtKind = SCRIPT_PROGRESS_FILE_SIZE;
        CSqlScriptParser parser;
        parser.SplitText(nullptr, "SELECT 0;\n");
        EXPECT_EQ(parser.ReadAndSplitFile(path, &receiver, 65536), -2);
        EXPECT_EQ(parser.Statements.size(), 1u);
    }
    for (const int chunk : {0, 65536}) {
        Recorder receiver;
        // A stop at the first STATEMENTS report, whole or in views, leaves no statements behind,
        // so a stopped read hands back no part of the file.
        receiver.stopAtKind = SCRIPT_PROGRESS_STATEMENTS;
        CSqlScriptParser parser;
        EXPECT_EQ(parser.ReadAndSplitFile(path, &receiver, chunk), -2);
        EXPECT_TRUE(parser.Statements.empty());
    }
}

TEST(AnalyzeFile, RecordsEveryStatementAcrossViews) {
    TempDir dir;
    std::string text = "USE `shop`;\n";
    for (int i = 0; i < 5000; ++i) text += "INSERT INTO `t" + std::to_string(i % 7) + "` VALUES (1, 'x');\n";
    text += "CREATE TABLE `last`\n(a INT);\nDROP TABLE `t3`;\n";
    // As a MariaDB dump writes a sequence.
    text +=
        "CREATE SEQUENCE `s1` start with 1 minvalue 1 maxvalue 9223372036854775806 increment by 1 cache 1000 "
        "nocycle ENGINE=InnoDB;\nSELECT SETVAL(`s1`, 1, 0);\n-- the end\n";
    const std::wstring path = WriteScript(dir, "a.sql", text);
    for (const int chunk : {0, 65536}) {
        CSqlScriptParser parser;
        Recorder receiver;
        // AnalyzeFile answers 0 whole and in views alike and keeps no statements in the parser.
        EXPECT_EQ(parser.AnalyzeFile(path, &receiver, chunk), 0);
        EXPECT_TRUE(parser.Statements.empty());
        std::vector<TDatabaseItem> out;
        parser.ExportCatalogue(out);
        ASSERT_EQ(out.size(), 1u);
        // The catalogue keeps one entry per name, in order of first mention. t0 to t6 take indices
        // 0 to 6 because i % 7 names them in that order, last takes 7 and s1 takes 8, nine in all.
        // The DROP marks t3 with IsDelete 1 instead of removing it, and the CREATE SEQUENCE is
        // listed as a table.
        ASSERT_EQ(out[0].arrTableList.size(), 9u);
        EXPECT_EQ(out[0].arrTableList[3].Name, L"t3");
        EXPECT_EQ(out[0].arrTableList[3].IsDelete, 1);
        EXPECT_EQ(out[0].arrTableList[7].Name, L"last");
        EXPECT_EQ(out[0].arrTableList[8].Name, L"s1");
        EXPECT_EQ(out[0].arrTableList[8].Type, OBJECT_KIND_TABLE);
        EXPECT_TRUE(receiver.Saw(SCRIPT_PROGRESS_COUNT));
    }
}

// CR LF line ends, also inside a name (which keeps them), give the same catalogue whole and in views, where most
// statements are read in place, a few straddle two views and one is larger than a view.
TEST(AnalyzeFile, CarriageReturnsGiveTheSameCatalogueInViews) {
    TempDir dir;
    std::string text = "USE `shop`;\r\n";
    // i % 1000 == 7 holds for i = 7, 1007, ..., 5007, so six CREATE statements, each with a CR LF
    // inside the name, are mixed among inserts into t0 to t4.
    for (int i = 0; i < 6000; ++i)
        text += i % 1000 == 7 ? "CREATE TABLE `two\r\nlines" + std::to_string(i) + "` (a INT);\r\n"
                              : "INSERT INTO `t" + std::to_string(i % 5) + "` VALUES (1, 'x');\r\n";
    // The 150000-byte literal is larger than a 65536-byte view, so this statement spans views.
    text += "INSERT INTO `big` VALUES\r\n('" + std::string(150000, 'v') + "');\r\nDROP TABLE `t1`;\r\n";
    const std::wstring path = WriteScript(dir, "crlf.sql", text);
    std::vector<TDatabaseItem> whole;
    std::vector<TDatabaseItem> views;
    for (const int chunk : {0, 65536}) {
        CSqlScriptParser parser;
        ASSERT_EQ(parser.AnalyzeFile(path, nullptr, chunk), 0);
        parser.ExportCatalogue(chunk == 0 ? whole : views);
    }
    ASSERT_EQ(whole.size(), 1u);
    // Twelve entries: t0 to t4 at indices 0 to 4 from the first five inserts, two\r\nlines7 at 5,
    // the five other CREATE names at 6 to 10 and big at 11. The final DROP marks t1 at index 1.
    ASSERT_EQ(whole[0].arrTableList.size(), 12u);
    EXPECT_EQ(whole[0].arrTableList[5].Name, L"two\r\nlines7");
    EXPECT_EQ(whole[0].arrTableList[11].Name, L"big");
    EXPECT_EQ(whole[0].arrTableList[1].IsDelete, 1);
    ASSERT_EQ(views.size(), 1u);
    ASSERT_EQ(views[0].arrTableList.size(), whole[0].arrTableList.size());
    // Name and deletion mark are joined into one string, so a mismatch prints both for that index.
    for (size_t i = 0; i < whole[0].arrTableList.size(); ++i)
        EXPECT_EQ(views[0].arrTableList[i].Name + L"/" + std::to_wstring(views[0].arrTableList[i].IsDelete),
                  whole[0].arrTableList[i].Name + L"/" + std::to_wstring(whole[0].arrTableList[i].IsDelete));
}

TEST(AnalyzeFile, ResultsForNothingUnplaceableAndStops) {
    TempDir dir;
    CSqlScriptParser parser;
    // A file of only comments and blank lines gives 1, as does a CREATE with no USE before it to
    // place it in a database.
    EXPECT_EQ(parser.AnalyzeFile(WriteScript(dir, "c.sql", "-- one\n# two\n\n"), nullptr, 0), 1);
    EXPECT_EQ(parser.AnalyzeFile(WriteScript(dir, "u.sql", "CREATE TABLE t (a INT);\n"), nullptr, 0), 1);
    // Also when the statement lies in the first of several views.
    EXPECT_EQ(parser.AnalyzeFile(WriteScript(dir, "uv.sql", "CREATE TABLE t (a INT);\n" + ScriptOfSize(140000)),
                                 nullptr, 65536),
              1);
    // The script holds two statements. A stop at any of the three kinds below gives 2 from a whole
    // read, and a stop at FILE_SIZE gives 2 for a 70000-byte file read in 65536-byte views.
    const std::wstring path = WriteScript(dir, "s.sql", "USE a;\nCREATE TABLE t (a INT);\n");
    for (const int kind : {SCRIPT_PROGRESS_COUNT, SCRIPT_PROGRESS_POSITION, SCRIPT_PROGRESS_TEXT_LENGTH}) {
        Recorder receiver;
        receiver.stopAtKind = kind;
        EXPECT_EQ(parser.AnalyzeFile(path, &receiver, 0), 2) << kind;
    }
    Recorder receiver;
    receiver.stopAtKind = SCRIPT_PROGRESS_FILE_SIZE;
    EXPECT_EQ(parser.AnalyzeFile(WriteScript(dir, "big.sql", ScriptOfSize(70000)), &receiver, 65536), 2);
}

// ---- a stock dump, split and executed in order on another server ----

const char* const kFixture = R"SQL(
CREATE TABLE t (id INT PRIMARY KEY, note TEXT, data BLOB, price DECIMAL(10,2)) CHARACTER SET utf8mb4;
INSERT INTO t SELECT seq, CONCAT('row ', seq, ' caf\u00e9\nsecond line ''q'' \\ ;'), UNHEX(MD5(seq)), seq / 7
  FROM seq_1_to_3000;
INSERT INTO t VALUES (0, CONCAT('nul', CHAR(0), 'after;'), CHAR(0, 10, 13, 59), 0);
CREATE TABLE `order items` (a INT, `we``ird` VARCHAR(10));
INSERT INTO `order items` VALUES (1, 'x'), (2, '-- y');
CREATE VIEW v AS SELECT id, note FROM t WHERE id < 10;
)SQL";

// Created through our own connection: the stock client would strip the comments out of them.
const char* const kRoutines[] = {
    R"SQL(CREATE PROCEDURE p(IN x INT)
BEGIN
  -- a comment; it must not swallow the rest of the body
  SELECT 'first line
second line;' AS txt, x;
END)SQL",
    R"SQL(CREATE FUNCTION f(x INT) RETURNS INT DETERMINISTIC
BEGIN
  # a hash comment
  RETURN x + 1;
END)SQL",
    R"SQL(CREATE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW
BEGIN
  -- keep prices as they are
  SET NEW.price = NEW.price + 0;
END)SQL",
    R"SQL(CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO
BEGIN
  -- nothing to do
  UPDATE t SET price = price WHERE id = -1;
END)SQL",
};

// Executes the statements as the splitter completes them, as a restore does.
struct Executor : CAnalyzeCallBackBase {
    // The executor drains the parser it is attached to. Parser and engine are held by reference
    // and must outlive it.
    CSqlScriptParser& parser;
    CMySQLEngine& engine;
    int executed = 0;
    std::vector<std::string> failures;

    Executor(CSqlScriptParser& p, CMySQLEngine& e) : parser(p), engine(e) {}

    // Only STATEMENTS reports trigger work. The completed statements are taken and the parser is
    // reset, so the next report carries only new ones, and each is run in order. A failure keeps
    // the first 200 bytes of the statement with the server's error. The answer is always 1, so
    // execution never stops the read.
    int OnScriptProgress(int kind, int64_t) override {
        if (kind != SCRIPT_PROGRESS_STATEMENTS) return 1;
        std::vector<std::string> statements;
        parser.TakeStatements(statements);
        parser.Reset();
        for (const std::string& statement : statements) {
            ++executed;
            if (engine.Execute(std::string_view(statement), 1, 0) != 0)
                failures.push_back(statement.substr(0, 200) + " -> " + mysql_error(engine.GetHandle()));
        }
        return 1;
    }
};

// Gathers through the stock client the table checksums and the stored text of the routines,
// triggers, events and views of one database, so two servers can be compared by their output text.
// A failed run is reported and yields an empty string.
std::string Describe(const tw::test::MariaDbPeer& peer, const std::string& db) {
    const std::string in = "'" + db + "'";
    std::string error;
    const auto out = tw::test::RunStockClient(
        peer,
        "CHECKSUM TABLE `" + db + "`.t, `" + db +
            "`.`order items` EXTENDED;"
            "SELECT ROUTINE_NAME, ROUTINE_DEFINITION FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA=" +
            in +
            " ORDER BY 1;"
            "SELECT TRIGGER_NAME, ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA=" +
            in +
            ";"
            "SELECT EVENT_NAME, EVENT_DEFINITION FROM information_schema.EVENTS WHERE EVENT_SCHEMA=" +
            in +
            ";"
            "SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS WHERE TABLE_SCHEMA=" +
            in + ";",
        {}, &error);
    EXPECT_TRUE(out) << error;
    return out.value_or("");
}

// Drops the database when built and again when destroyed, so the target starts without leftovers
// and is cleared even when an assertion leaves the test early. Copying is deleted, so no second
// object repeats the drops. The peer is held by reference and must outlive the object.
class DropOnExit {
public:
    DropOnExit(const tw::test::MariaDbPeer& peer, std::string db) : peer_(peer), db_(std::move(db)) { Drop(); }
    ~DropOnExit() { Drop(); }
    DropOnExit(const DropOnExit&) = delete;
    DropOnExit& operator=(const DropOnExit&) = delete;

private:
    void Drop() { tw::test::RunStockClient(peer_, "DROP DATABASE IF EXISTS `" + db_ + "`;"); }
    const tw::test::MariaDbPeer& peer_;
    std::string db_;
};

TEST(StockDump, SplitsIntoStatementsThatRestoreTheDatabase) {
    TW_REQUIRE_PEER(source, tw::test::FindMariaDb());
    TW_REQUIRE_PEER(target, tw::test::FindMariaDb("MARIADB2"));
    const tw::test::ScratchDatabase db(source);
    std::string error;
    // Loads the fixture into the scratch database: 3000 generated rows plus row 0, whose values
    // hold a NUL and a semicolon, a table and a column with awkward names, and a view.
    ASSERT_TRUE(tw::test::RunStockClient(source, kFixture, db.name(), &error)) << error;
    {
        CMySQLEngine engine;
        ASSERT_EQ(engine.Connect(tw::test::PeerConnection(source)), 0) << mysql_error(engine.GetHandle());
        ASSERT_EQ(engine.SelectDatabase(db.wname()), 0);
        for (const char* routine : kRoutines)
            ASSERT_EQ(engine.Execute(std::string_view(routine), 1, 0), 0) << mysql_error(engine.GetHandle());
    }

    std::string dump;
    // --skip-extended-insert writes one INSERT per row, so table t alone gives 3001 statements,
    // which is why more than 3000 are expected below. --routines, --triggers and --events add the
    // bodies created above.
    ASSERT_EQ(
        tw::test::RunCommand({"mariadb-dump", "--no-defaults", "-h", source.host, "-P", std::to_string(source.port),
                              "-u", source.user, "--password=" + source.password, "--routines", "--triggers",
                              "--events", "--skip-extended-insert", "--databases", db.name()},
                             &dump),
        0);
    ASSERT_GT(dump.size(), 3u * 65536u);  // read in several views
    TempDir dir;
    const std::wstring path = WriteScript(dir, "stock.sql", dump);
    const std::wstring bomPath = WriteScript(dir, "bom.sql", "\xEF\xBB\xBF" + dump);

    // The same statements whole, in views, and after a byte-order mark.
    CSqlScriptParser whole;
    // The whole read is the reference for the rest of the test.
    const int count = whole.ReadAndSplitFile(path, nullptr, 0);
    ASSERT_GT(count, 3000);
    CSqlScriptParser withBom;
    // A byte-order mark before the dump, read in 65536-byte views, gives the same count and
    // statements.
    EXPECT_EQ(withBom.ReadAndSplitFile(bomPath, nullptr, 65536), count);
    EXPECT_EQ(withBom.Statements, whole.Statements);
    // Whatever delimiters the dump switches to around bodies, its last statement is ended by the
    // semicolon.
    EXPECT_EQ(whole.Delimiters.back(), ";");

    // Executed in order on the second server, statement by statement as they complete.
    const DropOnExit cleanup(target, db.name());
    CMySQLEngine engine;
    ASSERT_EQ(engine.Connect(tw::test::PeerConnection(target)), 0) << mysql_error(engine.GetHandle());
    CSqlScriptParser parser;
    Executor executor(parser, engine);
    // The receiver drains the parser, so the result counts only the statements of the last view.
    EXPECT_GE(parser.ReadAndSplitFile(path, &executor, 65536), 0);
    // Every statement of the whole read was run, one by one, as a view completed it.
    EXPECT_EQ(executor.executed, count);
    // The message is built only when the check fails, so front() is reached only when failures are
    // present.
    EXPECT_TRUE(executor.failures.empty()) << executor.failures.front();

    // The two searches confirm that the source keeps the literal's semicolon and the procedure's
    // comment. A matching target description then shows they survived the split, along with the
    // data checksums.
    const std::string expected = Describe(source, db.name());
    EXPECT_NE(expected.find("second line;"), std::string::npos);
    EXPECT_NE(expected.find("-- a comment; it must not swallow"), std::string::npos);
    EXPECT_EQ(Describe(target, db.name()), expected);

    // The analysis lists every database and object of the dump.
    CSqlScriptParser analysis;
    // Analysis of the same dump in views: one database, not marked deleted, holding two tables and
    // one each of view, trigger, procedure, function and event.
    ASSERT_EQ(analysis.AnalyzeFile(path, nullptr, 65536), 0);
    std::vector<TDatabaseItem> out;
    analysis.ExportCatalogue(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Name, db.wname());
    EXPECT_EQ(out[0].IsDelete, 0);
    // Collects names in catalogue order and checks each item's deletion mark on the way.
    auto names = [](const std::vector<TDatabaseObjectItem>& list) {
        std::vector<std::wstring> result;
        for (const auto& item : list) {
            EXPECT_EQ(item.IsDelete, 0) << tw::WideToUtf8(item.Name);
            result.push_back(item.Name);
        }
        return result;
    };
    EXPECT_EQ(names(out[0].arrTableList), (std::vector<std::wstring>{L"order items", L"t"}));
    EXPECT_EQ(names(out[0].arrViewList), std::vector<std::wstring>{L"v"});
    EXPECT_EQ(names(out[0].arrTriggerList), std::vector<std::wstring>{L"trg"});
    EXPECT_EQ(names(out[0].arrStoredProcedures), std::vector<std::wstring>{L"p"});
    EXPECT_EQ(names(out[0].arrFunctions), std::vector<std::wstring>{L"f"});
    EXPECT_EQ(names(out[0].arrEvents), std::vector<std::wstring>{L"e"});
}

}  // namespace
