// The rights to drop and create a database, read from SHOW GRANTS lines as MariaDB and MySQL
// write them.
#include "engine/connection/GrantedRights.h"

#include <gtest/gtest.h>

namespace {

// Each case gives one account's grant lines and the answers expected for one database name. The
// cases fix the pattern rules: % matches any run and _ matches one character, a backslash makes _
// a plain letter, and names compare without case. Grants on a single table, and CREATE VIEW or
// CREATE ROUTINE, do not count.
TEST(GrantedRights, DatabaseRightsFromGrantLines) {
    // why names the case in failure messages. known says whether the lines are expected to
    // describe the account's rights in full; it is false when a role's grants are absent or a
    // REVOKE line appears.
    const struct {
        const char* why;
        std::vector<std::string> lines;
        const char* database;
        bool drop;
        bool create;
        bool known;
    } cases[] = {
        {"everything",
         {"GRANT ALL PRIVILEGES ON *.* TO `root`@`localhost` WITH GRANT OPTION"},
         "shop",
         true,
         true,
         true},
        {"usage only",
         {"GRANT USAGE ON *.* TO `u`@`%` IDENTIFIED BY PASSWORD '*B69027D44F6E5EDC07F1AEAD1477967B16F28227'"},
         "shop",
         false,
         false,
         true},
        {"on the database",
         {"GRANT USAGE ON *.* TO `u`@`%`", "GRANT SELECT, CREATE, DROP ON `shop`.* TO `u`@`%`"},
         "shop",
         true,
         true,
         true},
        {"on another database", {"GRANT ALL PRIVILEGES ON `other`.* TO `u`@`%`"}, "shop", false, false, true},
        {"names fold", {"GRANT ALL ON `Shop`.* TO `u`@`%`"}, "SHOP", true, true, true},
        {"a pattern", {"GRANT CREATE, DROP ON `tw\\_a%`.* TO `u`@`%`"}, "tw_abc", true, true, true},
        {"an escaped wildcard is a letter",
         {"GRANT CREATE, DROP ON `tw\\_a%`.* TO `u`@`%`"},
         "twxabc",
         false,
         false,
         true},
        {"one character", {"GRANT DROP ON `db_`.* TO `u`@`%`"}, "db1", true, false, true},
        {"CREATE VIEW is not CREATE",
         {"GRANT CREATE VIEW, CREATE ROUTINE, DROP ON *.* TO `u`@`%`"},
         "shop",
         true,
         false,
         true},
        {"a table's grants", {"GRANT ALL PRIVILEGES ON `shop`.`t` TO `u`@`%`"}, "shop", false, false, true},
        {"column lists",
         {"GRANT SELECT (`a`, `on`), INSERT (`b`), CREATE ON `shop`.* TO `u`@`%`",
          "GRANT EXECUTE ON PROCEDURE `shop`.`p` TO `u`@`%`"},
         "shop",
         false,
         true,
         true},
        {"public", {"GRANT USAGE ON *.* TO `u`@`%`", "GRANT DROP ON `shop`.* TO PUBLIC"}, "shop", true, false, true},
        {"an active role's grants are listed",
         {"GRANT `r` TO `u`@`%`", "GRANT USAGE ON *.* TO `u`@`%`", "GRANT DROP ON *.* TO `r`"},
         "shop",
         true,
         false,
         true},
        {"a role whose grants are not listed",
         {"GRANT `r`@`%` TO `u`@`%`", "GRANT USAGE ON *.* TO `u`@`%`"},
         "shop",
         false,
         false,
         false},
        {"a partial revoke",
         {"GRANT DROP ON *.* TO `u`@`%`", "REVOKE DROP ON `shop`.* FROM `u`@`%`"},
         "shop",
         true,
         false,
         false},
        {"SET DEFAULT ROLE",
         {"GRANT DROP ON *.* TO `u`@`%`", "SET DEFAULT ROLE `r` FOR `u`@`%`"},
         "shop",
         true,
         false,
         true},
    };
    // Each case builds a fresh GrantedRights, so nothing carries over from one case to the next.
    for (const auto& c : cases) {
        const tw::GrantedRights rights(c.lines);
        // Worked example: the grant on `tw\_a%` allows tw_abc, since the escaped _ must match _
        // and % takes bc. It does not allow twxabc, where x stands in the place of the _.
        EXPECT_EQ(rights.Allows("DROP", c.database), c.drop) << c.why;
        EXPECT_EQ(rights.Allows("CREATE", c.database), c.create) << c.why;
        // In the partial revoke case, DROP is still expected true from the *.* grant while Known
        // turns false, so a caller has to read Known alongside Allows.
        EXPECT_EQ(rights.Known(), c.known) << c.why;
    }
}

}  // namespace
