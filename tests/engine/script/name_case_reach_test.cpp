// The reader of a statement's reach takes a table alias or a common table expression for the
// name it stands for only where the server would: aliases as its lower_case_table_names
// compares table names (apart while it is not known), a table's own alias never hiding it;
// common table expressions without case on MariaDB, as aliases elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/StatementReach.h"

namespace {

using tw::NameCase;

std::vector<std::string> Named(const std::vector<tw::ReachedObject>& objects) {
    std::vector<std::string> names;
    for (const tw::ReachedObject& object : objects)
        names.push_back(object.name.qualified ? object.name.database + "." + object.name.name : object.name.name);
    return names;
}

tw::SqlReading Server(NameCase names, bool mariaDb = true) {
    tw::SqlReading reading;
    reading.version = mariaDb ? 101119 : 80036;
    reading.mariaDb = mariaDb;
    reading.names = names;
    return reading;
}

TEST(NameCaseReach, AnAliasStandsForItsTableOnlyAsTheServerComparesNames) {
    using Names = std::vector<std::string>;
    const struct {
        const char* statement;
        Names apart;   // lower_case_table_names=0, or not known
        Names folded;  // 1 or 2
    } cases[] = {
        {"UPDATE t AS t SET v = 1", {"t"}, {"t"}},
        {"UPDATE Mixed AS Mixed JOIN mixed SET Mixed.v = 1", {"Mixed", "mixed"}, {"Mixed"}},
        {"UPDATE mixed AS m JOIN M SET m.v = 1", {"mixed", "M"}, {"mixed"}},
        {"DELETE m FROM mixed AS m", {"mixed"}, {"mixed"}},
        {"DELETE M FROM mixed AS m", {"M", "mixed"}, {"mixed"}},
        {"DELETE mixed FROM mixed JOIN Mixed AS x", {"mixed", "mixed", "Mixed"}, {"mixed", "mixed", "Mixed"}},
        {"DELETE x FROM mixed JOIN Mixed AS X", {"x", "mixed", "Mixed"}, {"mixed", "Mixed"}},
        {"DELETE X FROM mixed JOIN Mixed AS X", {"mixed", "Mixed"}, {"mixed", "Mixed"}},
        {"DELETE shop.x FROM mixed AS x", {"shop.x", "mixed"}, {"shop.x", "mixed"}},
    };
    for (const auto& c : cases) {
        for (const NameCase names : {NameCase::Exact, NameCase::Unknown, NameCase::Folded}) {
            const tw::StatementReach reach = tw::ReadStatementReach(c.statement, Server(names));
            ASSERT_EQ(reach.kind, tw::StatementReach::Kind::Objects) << c.statement;
            EXPECT_EQ(Named(reach.objects), names == NameCase::Folded ? c.folded : c.apart)
                << c.statement << " (names " << static_cast<int>(names) << ")";
        }
    }
}

TEST(NameCaseReach, ACommonTableExpressionHidesATableAsTheServerComparesItsName) {
    const std::string statement = "INSERT INTO shop.u WITH cte AS (SELECT * FROM shop.t) SELECT * FROM CTE";
    const std::vector<std::string> hidden = {"shop.t"};
    const std::vector<std::string> read = {"shop.t", "CTE"};
    const struct {
        const char* why;
        tw::SqlReading server;
        std::vector<std::string> reads;
    } cases[] = {
        {"MariaDB never tells their case apart", Server(NameCase::Exact), hidden},
        {"MariaDB folding table names", Server(NameCase::Folded), hidden},
        {"another server telling case apart", Server(NameCase::Exact, false), read},
        {"another server folding", Server(NameCase::Folded, false), hidden},
        {"no server known", tw::SqlReading{}, read},
    };
    for (const auto& c : cases) {
        const tw::StatementReach reach = tw::ReadStatementReach(statement, c.server);
        ASSERT_EQ(reach.kind, tw::StatementReach::Kind::Objects) << c.why;
        EXPECT_EQ(Named(reach.reads), c.reads) << c.why;
    }
    // The name written alike is the expression everywhere.
    EXPECT_EQ(Named(tw::ReadStatementReach("INSERT INTO shop.u WITH cte AS (SELECT 1) SELECT * FROM cte").reads),
              std::vector<std::string>{});
}

}  // namespace
