/*
 * Tests how server names are compared. NameCaseOfSetting turns the lower_case_table_names setting
 * text into a NameCase rule, and SameServerName decides whether two names are one under that rule
 * and a NameKind. Each case is checked under all three rules, in both argument orders and as wide
 * strings, so the narrow and wide overloads must agree.
 */
#include "core/records/ServerNames.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/TextCodec.h"

namespace {

using tw::NameCase;
using tw::NameKind;

TEST(ServerNames, TheSettingsValueGivesTheRule) {
    EXPECT_EQ(tw::NameCaseOfSetting("0"), NameCase::Exact);
    EXPECT_EQ(tw::NameCaseOfSetting("1"), NameCase::Folded);
    EXPECT_EQ(tw::NameCaseOfSetting("2"), NameCase::Folded);
    // Only the exact strings 0, 1 and 2 are read; padding, extra digits, other values and the
    // empty string all give Unknown.
    for (const char* unread : {"", "3", "00", " 0", "ON"}) EXPECT_EQ(tw::NameCaseOfSetting(unread), NameCase::Unknown);
}

// Whether two names are one, as servers at lower_case_table_names 0, 1 and 2 and one whose
// setting could not be read take them.
TEST(ServerNames, NamesAreOneAsTheServerComparesThem) {
    // Under Folded, databases, tables, views, triggers and aliases match regardless of case.
    // Routines, events and columns match case-blind under every rule, and so do three system
    // databases, but only as databases.
    const struct {
        const char* a;
        const char* b;
        NameKind kind;
        bool exact;    // 0
        bool folded;   // 1 or 2
        bool unknown;  // not read: kept apart
        const char* why;
    } cases[] = {
        {"shop", "shop", NameKind::Database, true, true, true, "the same bytes"},
        {"Shop", "shop", NameKind::Database, false, true, false, "a database"},
        {"Mixed", "mixed", NameKind::Table, false, true, false, "a table"},
        {"V", "v", NameKind::View, false, true, false, "a view"},
        {"Audit", "audit", NameKind::Trigger, false, true, false, "a trigger"},
        {"M", "m", NameKind::Alias, false, true, false, "a table alias"},
        {"Twice", "twice", NameKind::Routine, true, true, true, "a routine never has a case"},
        {"Nightly", "NIGHTLY", NameKind::Event, true, true, true, "an event never has a case"},
        {"Id", "ID", NameKind::Column, true, true, true, "a column never has a case"},
        {"INFORMATION_SCHEMA", "information_schema", NameKind::Database, true, true, true, "the server's catalogue"},
        {"MySQL", "mysql", NameKind::Database, true, true, true, "the server's own database"},
        {"mysql", "MYSQL", NameKind::Database, true, true, true, "either way round"},
        {"Performance_Schema", "performance_schema", NameKind::Database, true, true, true, "its performance schema"},
        {"SYS", "sys", NameKind::Database, false, true, false, "sys is a database like any other"},
        {"MYSQL", "mysql", NameKind::Table, false, true, false, "a table named like it has a case"},
        {"shop", "shops", NameKind::Database, false, false, false, "another name"},
        {"a-b", "ab", NameKind::Table, false, false, false, "no character is dropped"},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", NameKind::Table, false, false, false,
         "only ASCII letters fold: never more than the server"},
        {"\x80", "\x87", NameKind::Routine, false, false, false, "bytes beyond ASCII are never letters here"},
    };
    for (const auto& c : cases) {
        // Wide names are the server's bytes widened one to one.
        const std::wstring wideA = tw::Cp437ToWide(c.a);
        const std::wstring wideB = tw::Cp437ToWide(c.b);
        // In every case listed, Unknown gives the same answer as Exact.
        for (const auto& [names, expected] :
             {std::pair{NameCase::Exact, c.exact}, std::pair{NameCase::Folded, c.folded},
              std::pair{NameCase::Unknown, c.unknown}}) {
            EXPECT_EQ(tw::SameServerName(std::string_view(c.a), c.b, c.kind, names), expected)
                << c.why << " (rule " << static_cast<int>(names) << ")";
            // Swapping the two names must not change the answer.
            EXPECT_EQ(tw::SameServerName(std::string_view(c.b), c.a, c.kind, names), expected) << c.why << ", swapped";
            EXPECT_EQ(tw::SameServerName(std::wstring_view(wideA), wideB, c.kind, names), expected)
                << c.why << ", wide";
        }
    }
}

}  // namespace
