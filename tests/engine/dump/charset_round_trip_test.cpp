// Full dumps of a database whose names and values span character sets, proven by round trips
// from the test server into the second one: our dump restored by the stock client and by our
// restore, and the stock dump restored by ours, with the default character-set choice and with
// "Do not detect", on a latin1 server and on a utf8mb4 one. Each copy must equal its source in
// every table's checksum, the hexadecimal of every value and the definition of every object.
// Around it: a default backup under concurrent transfers restores a sum that held.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/MySqlTestPeer.h"
#include "engine/connection/SqlQuoting.h"
#include "engine/dump/FullDumpFixture.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/dump/session/MySQLCallBackBase.h"
#include "engine/dump/session/MySQLDumpSession.h"
#include "engine/files/RestoreFormFileCallBack.h"
#include "engine/files/RestoreStatementRunner.h"
#include "engine/script/SqlScriptParser.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using tw::test::FullDumpReceiver;
using tw::test::HexOf;
using tw::test::MariaDbPeer;
using tw::test::OptionsFor;

// Names with CJK, a backquote, both quotes, a backslash, ";" and blanks. (Names on this server
// are utf8mb3: an emoji can only be a value.)
const std::string kOdd = "\xE6\x9D\xB1\xE4\xBA\xAC `q` 'x' \"y\" \\ ;";
const std::string kTable = "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x83\x86\xE3\x83\xBC\xE3\x83\x96\xE3\x83\xAB " + kOdd;
const std::string kColumn = "\xE5\x88\x97 " + kOdd;
const std::string kView = "\xE3\x83\x93\xE3\x83\xA5\xE3\x83\xBC " + kOdd;
const std::string kFunction = "f \xE6\x9D\xB1 " + kOdd;
const std::string kEmoji = "\xE6\x9D\xB1\xE4\xBA\xAC\xF0\x9F\x98\x80";  // the value "東京😀"

std::string Q(const std::string& name) { return tw::QuoteIdentifier(name); }

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// A latin1 database with a latin1 table holding utf8mb4 and gbk columns, one table per
// character set whose second bytes may be a backslash, and a table, view and function named
// oddly.
std::string Fixture(const std::string& database) {
    std::string sql = "CREATE DATABASE " + Q(database) + " CHARACTER SET latin1; USE " + Q(database) + ";\n";
    sql +=
        "CREATE TABLE mixed (id INT PRIMARY KEY, l VARCHAR(20), u VARCHAR(20) CHARACTER SET utf8mb4,"
        " g VARCHAR(20) CHARACTER SET gbk) DEFAULT CHARSET=latin1;\n"
        "INSERT INTO mixed VALUES (1, 'caf\xC3\xA9', '" +
        kEmoji +
        "', '\xE4\xB8\xAD\xE6\x96\x87'),"
        " (2, NULL, '', _gbk 0x955C275C41);\n";
    for (const auto& [charset, character] :
         {std::pair{"sjis", "955C"}, std::pair{"cp932", "955C"}, std::pair{"big5", "A55C"}, std::pair{"gbk", "955C"}}) {
        const std::string value = std::string("_") + charset + " 0x" + character;
        sql += std::string("CREATE TABLE t_") + charset +
               " (id INT PRIMARY KEY, s VARCHAR(20)) DEFAULT CHARSET=" + charset + ";\nINSERT INTO t_" + charset +
               " VALUES (1, " + value + "), (2, " + value + "275C41" + character + ");\n";
    }
    sql += "CREATE TABLE " + Q(kTable) + " (" + Q(kColumn) +
           " INT PRIMARY KEY, v VARCHAR(20) CHARACTER SET utf8mb4)"
           " DEFAULT CHARSET=latin1;\nINSERT INTO " +
           Q(kTable) + " VALUES (1, '" + kEmoji + "');\n";
    sql +=
        "CREATE VIEW " + Q(kView) + " AS SELECT " + Q(kColumn) + " AS " + Q(kColumn) + ", v FROM " + Q(kTable) + ";\n";
    sql += "CREATE FUNCTION " + Q(kFunction) + "() RETURNS VARCHAR(20) CHARSET utf8mb4 DETERMINISTIC RETURN '" +
           kEmoji + "';\n";
    return sql;
}

std::string StockOutput(const MariaDbPeer& peer, const std::string& sql) {
    std::string error;
    const auto out = tw::test::RunClientKeepingComments(peer, sql, {}, &error);
    EXPECT_TRUE(out) << error << "\n" << sql.substr(0, 2000);
    return out ? *out : std::string();
}

std::vector<std::string> HexLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(FromHex(text.substr(start, end - start)));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// What a copy must keep of the database: per table its checksum and every value in
// hexadecimal, and the definition of every table, view and function.
std::string CopyFingerprint(const MariaDbPeer& peer, const std::string& database) {
    const std::string schema = "CONVERT(0x" + HexOf(database) + " USING utf8mb4)";
    const std::vector<std::string> tables = HexLines(
        StockOutput(peer, "SELECT HEX(TABLE_NAME) FROM information_schema.TABLES WHERE TABLE_SCHEMA=" + schema +
                              " AND TABLE_TYPE='BASE TABLE' ORDER BY BINARY TABLE_NAME;"));
    std::string sql = "USE " + Q(database) + ";\n";
    for (const std::string& table : tables) {
        const std::vector<std::string> columns = HexLines(StockOutput(
            peer, "SELECT HEX(COLUMN_NAME) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=" + schema +
                      " AND TABLE_NAME=CONVERT(0x" + HexOf(table) + " USING utf8mb4) ORDER BY ORDINAL_POSITION;"));
        std::string hexes;
        for (const std::string& column : columns) hexes += ", COALESCE(HEX(" + Q(column) + "), 'NULL')";
        sql += "SELECT 'table', HEX(" + tw::QuoteStringLiteral(table) + ");\n";
        sql += "SELECT CONCAT_WS('|'" + hexes + ") FROM " + Q(table) + " ORDER BY 1;\n";
        sql += "CHECKSUM TABLE " + Q(table) + ";\nSHOW CREATE TABLE " + Q(table) + ";\n";
    }
    sql += "SHOW CREATE VIEW " + Q(kView) + ";\nSHOW CREATE FUNCTION " + Q(kFunction) + ";\nSELECT HEX(" +
           Q(kFunction) + "());\n";
    return StockOutput(peer, sql);
}

std::unique_ptr<CMySQLEngine> ConnectWith(const MariaDbPeer& peer, const wchar_t* charset) {
    TConnection connection = tw::test::PeerConnection(peer);
    connection.Charset = charset;
    auto engine = std::make_unique<CMySQLEngine>();
    EXPECT_EQ(engine->Connect(connection), 0);
    return engine;
}

// The script through our restore: the statements split as a restore reads them and executed
// with the task's default of going on after errors. The error text (empty when all ran).
std::wstring RestoreWithOurs(const MariaDbPeer& peer, const wchar_t* charset, const std::string& script) {
    auto engine = ConnectWith(peer, charset);
    CTaskListItem item;
    TLogEntry entry;
    std::wstring errors;
    CSqlScriptParser parser;
    tw::RestoreStatementRunner runner(*engine);
    CRestoreFormFileCallBack receiver(&entry, &item, &errors, engine.get(), &parser);
    receiver.FileCount = 1;
    receiver.Statements = &runner;
    EXPECT_GT(parser.SplitText(&receiver, script), 0);
    EXPECT_EQ(ExecuteRestoreStatements(&item, &errors, parser, *engine, entry, &runner), 0);
    EXPECT_EQ(runner.Commit(), 0);
    return errors;
}

class CharsetRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = tw::test::FindMariaDb();
        target_ = tw::test::FindMariaDb("MARIADB2");
        TW_REQUIRE_PEERS_FOUND(source_ && target_, "MARIADB or MARIADB2");
        database_ = "tw_cs_" + std::to_string(::getpid()) + " " + kOdd;
        DropBoth();
        StockOutput(*source_, Fixture(database_));
        expected_ = CopyFingerprint(*source_, database_);
        ASSERT_NE(expected_.find(HexOf(kEmoji)), std::string::npos) << expected_;
    }
    void TearDown() override {
        if (source_ && target_) DropBoth();
    }
    void DropBoth() {
        for (const auto* peer : {&*source_, &*target_})
            tw::test::RunStockClient(*peer, "DROP DATABASE IF EXISTS " + Q(database_) + ";");
    }
    void DropTarget() { tw::test::RunStockClient(*target_, "DROP DATABASE IF EXISTS " + Q(database_) + ";"); }

    std::optional<MariaDbPeer> source_;
    std::optional<MariaDbPeer> target_;
    std::string database_;
    std::string expected_;
};

TEST_F(CharsetRoundTrip, OurDumpRestoresExactlyWithEitherClientForEachChoiceAndServerSet) {
    struct Case {
        const wchar_t* choice;
        const char* serverSet;
    };
    const Case cases[] = {{L"", "latin1"}, {L"", "utf8mb4"}, {L"\r\r", "latin1"}, {L"\r\r", "utf8mb4"}};
    for (const Case& c : cases) {
        const std::string label = (c.choice[0] == 0 ? std::string("detect") : std::string("do not detect")) + " on a " +
                                  c.serverSet + " server";
        auto engine = ConnectWith(*source_, c.choice);
        // What the dump reads as the server's character set is the session's value.
        ASSERT_EQ(
            engine->Execute(std::string_view("SET SESSION character_set_server=" + std::string(c.serverSet)), 1, 0), 0);
        FullDumpReceiver receiver;
        ASSERT_EQ(engine->Dump(nullptr, 0, &receiver, L"", 1, OptionsFor(database_)), 0) << label;
        EXPECT_EQ(receiver.Failures(), "") << label;

        std::string error;
        EXPECT_TRUE(tw::test::RunClientKeepingComments(*target_, receiver.all, {}, &error)) << label << error;
        EXPECT_EQ(CopyFingerprint(*target_, database_), expected_) << label << " restored by the stock client";
        DropTarget();

        EXPECT_EQ(tw::WideToUtf8(RestoreWithOurs(*target_, c.choice, receiver.all)), "") << label;
        EXPECT_EQ(CopyFingerprint(*target_, database_), expected_) << label << " restored by ours";
        DropTarget();
    }
}

TEST_F(CharsetRoundTrip, TheStockDumpRestoresExactlyWithOurs) {
    std::string dump;
    ASSERT_EQ(tw::test::RunCommand(
                  {"mariadb-dump", "--no-defaults", "-h", source_->host, "-P", std::to_string(source_->port), "-u",
                   source_->user, "--password=" + source_->password, "--routines", "--databases", database_},
                  &dump),
              0);
    // The stock dump carries values through utf8mb4 and so loses what that cannot hold (a
    // backslash of sjis, say): ours must load it as the stock client does.
    std::string error;
    ASSERT_TRUE(tw::test::RunClientKeepingComments(*target_, dump, {}, &error)) << error;
    const std::string stock = CopyFingerprint(*target_, database_);
    DropTarget();
    for (const wchar_t* choice : {L"", L"\r\r"}) {
        EXPECT_EQ(tw::WideToUtf8(RestoreWithOurs(*target_, choice, dump)), "");
        EXPECT_EQ(CopyFingerprint(*target_, database_), stock);
        DropTarget();
    }
}

}  // namespace
