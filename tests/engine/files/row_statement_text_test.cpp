// Which row statements a restore may join: only those that are nothing but a head and a list
// of rows, whatever the rows hold; and the table a head writes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/files/RowStatementText.h"

namespace {

TEST(RowListHead, OnlyAPlainListOfRowsMayBeJoined) {
    struct Case {
        std::string statement;
        std::optional<std::string> head;
    };
    const Case cases[] = {
        {"INSERT INTO `t` VALUES (1,'a'),(2,'b');", "INSERT INTO `t` VALUES"},
        {"  insert ignore into t (`a`, value) values (1, 2)\r\n", "insert ignore into t (`a`, value) values"},
        {"REPLACE INTO `d`.`t` VALUES (')', \"(\", 'it''s', 'back\\' slash', `x`)", "REPLACE INTO `d`.`t` VALUES"},
        {"INSERT INTO `VALUES (` VALUES (1)", "INSERT INTO `VALUES (` VALUES"},
        // A tail after the rows would swallow the rows joined after it.
        {"INSERT INTO t VALUES (1) ON DUPLICATE KEY UPDATE a = VALUES(a)", std::nullopt},
        {"INSERT INTO t VALUES (1) RETURNING a", std::nullopt},
        {"INSERT INTO t SELECT * FROM u", std::nullopt},
        {"INSERT INTO t SET a = 1", std::nullopt},
        // Escapes next to the closing quote, and a quote doubled after an escape.
        {R"(INSERT INTO t VALUES ('a\\'),('\''''),('x\\\''))", "INSERT INTO t VALUES"},
        {R"(INSERT INTO t VALUES ('a\'),(1))", std::nullopt},
        {"INSERT INTO t VALUES (1", std::nullopt},
        {"INSERT INTO t VALUES ('1)", std::nullopt},
        {"UPDATE t SET a = 1", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto head = tw::RowListHead(c.statement, true);
        EXPECT_EQ(head ? std::optional<std::string>(std::string(*head)) : std::nullopt, c.head) << c.statement;
    }
    // A long value made mostly of escapes is read to its end.
    std::string escaped = "INSERT INTO t VALUES ('";
    for (int i = 0; i < 100000; ++i) escaped += R"(\0\')";
    EXPECT_TRUE(tw::RowListHead(escaped + "'),(2)", true));
    EXPECT_FALSE(tw::RowListHead(escaped + R"(\'),(2))", true));
    // Where a backslash is an ordinary character, 'a\' ends the value.
    EXPECT_TRUE(tw::RowListHead("INSERT INTO t VALUES ('a\\'),('b')", false));
    EXPECT_FALSE(tw::RowListHead("INSERT INTO t VALUES ('a\\'),('b')", true));
}

TEST(RowTableOf, TheTableAndItsDatabaseFromTheHead) {
    const auto table = tw::RowTableOf("INSERT IGNORE INTO `my ``db`.`t 1` VALUES");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Database, "my `db");
    EXPECT_EQ(table->Name, "t 1");
    const auto bare = tw::RowTableOf("REPLACE INTO t_2 (a) VALUES");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->Database, "");
    EXPECT_EQ(bare->Name, "t_2");
    EXPECT_FALSE(tw::RowTableOf("INSERT INTO `open VALUES"));
}

}  // namespace
