// What a fragment of chosen objects writes of XA statements, given what its chain's earlier runs
// carried in, and what it hands on: it ends only the transactions the chain's files prepared.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/files/EmptyXaHold.h"

namespace {

using tw::EmptyXaHold;

struct XaFragment {
    std::vector<std::string> written;
    std::vector<std::string> unseenCommits;
    EmptyXaHold::Carried left;
};

// `statements`: each text, and whether the selection left it out.
XaFragment ReplayXa(const EmptyXaHold::Carried& carried, const std::vector<std::pair<std::string, bool>>& statements) {
    XaFragment run;
    EmptyXaHold hold;
    hold.OnUnseenCommit([&run](const std::string& xid) { run.unseenCommits.push_back(xid); });
    hold.Carry(carried);
    const EmptyXaHold::Writer write = [&run](const std::string& text) {
        run.written.push_back(text);
        return 1;
    };
    for (const auto& [text, leftOut] : statements) EXPECT_EQ(hold.Judged(text, leftOut, write), 1) << text;
    EXPECT_EQ(hold.Flush(write), 1);
    run.left = hold.State();
    return run;
}

TEST(EmptyXaHold, EndsOnlyWhatTheChainsFilesPrepared) {
    using Carried = EmptyXaHold::Carried;
    struct Case {
        const char* what;
        Carried carried;
        std::vector<std::pair<std::string, bool>> statements;
        std::vector<std::string> written;
        Carried left;
        std::vector<std::string> unseenCommits;
    };
    const Case cases[] = {
        {"prepared with a statement kept: handed on",
         {true, {}, {}},
         {{"XA START 'a'", false},
          {"INSERT INTO t VALUES (1)", false},
          {"XA END 'a'", false},
          {"XA PREPARE 'a'", false}},
         {"XA START 'a'", "INSERT INTO t VALUES (1)", "XA END 'a'", "XA PREPARE 'a'"},
         {true, {"'A'"}, {}},
         {}},
        {"its end in a later run is written",
         {true, {"'A'"}, {}},
         {{"xa commit 'a'", false}},
         {"xa commit 'a'"},
         {true, {}, {}},
         {}},
        {"prepared with nothing kept: handed on as left out",
         {true, {}, {}},
         {{"XA START 'b'", false},
          {"INSERT INTO o VALUES (1)", true},
          {"XA END 'b'", false},
          {"XA PREPARE 'b'", false}},
         {},
         {true, {}, {"'B'"}},
         {}},
        {"its end in a later run is dropped",
         {true, {}, {"'B'"}},
         {{"XA ROLLBACK 'b'", false}},
         {},
         {true, {}, {}},
         {}},
        {"ends of transactions the chain never saw are dropped, a commit named",
         {true, {"'A'"}, {}},
         {{"XA ROLLBACK 'c'", false}, {"XA COMMIT X'64',X'',1", false}},
         {},
         {true, {"'A'"}, {}},
         {"X'64',X'',1"}},
        {"a chain that did not follow them writes them",
         {false, {}, {"'B'"}},
         {{"XA ROLLBACK 'c'", false}, {"XA COMMIT 'd'", false}, {"XA COMMIT 'b'", false}},
         {"XA ROLLBACK 'c'", "XA COMMIT 'd'"},
         {false, {}, {}},
         {}},
        {"started in the window and ended before its prepare, or in one phase",
         {true, {}, {}},
         {{"XA START 'e'", false},
          {"INSERT INTO t VALUES (2)", false},
          {"XA END 'e'", false},
          {"XA ROLLBACK 'e'", false},
          {"XA START 'f'", false},
          {"INSERT INTO t VALUES (3)", false},
          {"XA END 'f'", false},
          {"XA COMMIT 'f' ONE PHASE", false}},
         {"XA START 'e'", "INSERT INTO t VALUES (2)", "XA END 'e'", "XA ROLLBACK 'e'", "XA START 'f'",
          "INSERT INTO t VALUES (3)", "XA END 'f'", "XA COMMIT 'f' ONE PHASE"},
         {true, {}, {}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XaFragment run = ReplayXa(c.carried, c.statements);
        EXPECT_EQ(run.written, c.written);
        EXPECT_EQ(run.left, c.left);
        EXPECT_EQ(run.unseenCommits, c.unseenCommits);
    }
}

// Past the transactions it can follow, a chain no longer knows which it never saw: it writes
// every ending from then on, never dropping the commit of one its files prepared.
TEST(EmptyXaHold, TooManyPreparedAtOnceStopFollowing) {
    EmptyXaHold::Carried carried{true, {}, {}};
    for (int i = 0; i < 100000; ++i) carried.Prepared.push_back("'P" + std::to_string(i) + "'");
    const XaFragment run = ReplayXa(carried, {{"XA START 'g'", false},
                                              {"INSERT INTO t VALUES (4)", false},
                                              {"XA END 'g'", false},
                                              {"XA PREPARE 'g'", false},
                                              {"XA COMMIT 'g'", false},
                                              {"XA ROLLBACK 'h'", false}});
    EXPECT_FALSE(run.left.Followed);
    ASSERT_GE(run.written.size(), 2u);
    EXPECT_EQ(run.written[run.written.size() - 2], "XA COMMIT 'g'");
    EXPECT_EQ(run.written.back(), "XA ROLLBACK 'h'");
}

}  // namespace
