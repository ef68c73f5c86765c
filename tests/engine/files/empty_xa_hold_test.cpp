// What a fragment of chosen objects writes of XA statements, given what its chain's earlier runs
// carried in, and what it hands on: it ends only the transactions the chain's files prepared.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/files/EmptyXaHold.h"

namespace {

using tw::EmptyXaHold;

// Records what one replayed run shows: the statements written, the state handed to the next run,
// and how and where the chain ended, if it did.
struct XaFragment {
    std::vector<std::string> written;
    EmptyXaHold::Carried left;
    EmptyXaHold::ChainEnd ended = EmptyXaHold::ChainEnd::None;
    std::string endedXid;
};

// `statements`: each text, and whether the selection left it out. The replay stops where the
// hold ends the chain.
XaFragment ReplayXa(const EmptyXaHold::Carried& carried, const std::vector<std::pair<std::string, bool>>& statements) {
    XaFragment run;
    EmptyXaHold hold;
    // Seeds the hold with what the chain's earlier runs handed on.
    hold.Carry(carried);
    // Collects each statement the hold writes; returning 1 tells the hold the write succeeded.
    const EmptyXaHold::Writer write = [&run](const std::string& text) {
        run.written.push_back(text);
        return 1;
    };
    bool goesOn = true;
    for (const auto& [text, leftOut] : statements) {
        // Judged returns 1 to go on; any other value ends the replay, and no later statement is
        // judged.
        goesOn = hold.Judged(text, leftOut, write) == 1;
        if (!goesOn) break;
    }
    // Flush runs only for a run that was not stopped.
    if (goesOn) {
        EXPECT_EQ(hold.Flush(write), 1);
    }
    run.ended = hold.Ended();
    // A stop and a chain end must come together.
    EXPECT_EQ(goesOn, run.ended == EmptyXaHold::ChainEnd::None);
    run.endedXid = hold.EndedXid();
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
        // The commit that ends the chain, as written.
        std::string endingCommit;
    };
    // Carried holds Followed, then the prepared xids, then the left-out xids. Xids are handed on
    // in upper case, and a later end is matched whatever its case. In a followed chain, the end of
    // a transaction the chain never saw is dropped if it is a rollback and ends the chain if it is
    // a commit; in a chain not followed, it is written.
    const Case cases[] = {
        {"prepared with a statement kept: handed on",
         {true, {}, {}},
         {{"XA START 'a'", false},
          {"INSERT INTO t VALUES (1)", false},
          {"XA END 'a'", false},
          {"XA PREPARE 'a'", false}},
         {"XA START 'a'", "INSERT INTO t VALUES (1)", "XA END 'a'", "XA PREPARE 'a'"},
         {true, {"'A'"}, {}},
         ""},
        {"its end in a later run is written",
         {true, {"'A'"}, {}},
         {{"xa commit 'a'", false}},
         {"xa commit 'a'"},
         {true, {}, {}},
         ""},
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
         ""},
        {"the rollback of a transaction the chain never saw is dropped, a commit ends the chain",
         {true, {"'A'"}, {}},
         {{"XA ROLLBACK 'c'", false}, {"XA COMMIT X'64',X'',1", false}, {"INSERT INTO t VALUES (9)", false}},
         {},
         {true, {"'A'"}, {}},
         "X'64',X'',1"},
        {"a chain that did not follow them writes them",
         {false, {}, {"'B'"}},
         {{"XA ROLLBACK 'c'", false}, {"XA COMMIT 'd'", false}, {"XA COMMIT 'b'", false}},
         {"XA ROLLBACK 'c'", "XA COMMIT 'd'"},
         {false, {}, {}},
         ""},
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
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XaFragment run = ReplayXa(c.carried, c.statements);
        EXPECT_EQ(run.written, c.written);
        EXPECT_EQ(run.left, c.left);
        EXPECT_EQ(run.endedXid, c.endingCommit);
        // A case expects a chain end exactly when it names the ending commit.
        EXPECT_EQ(run.ended, c.endingCommit.empty() ? EmptyXaHold::ChainEnd::None
                                                    : EmptyXaHold::ChainEnd::CommitOfEarlierTransaction);
    }
}

// A chain carries at most so many transactions of each kind to its next run. Up to that it goes
// on; one more ends it where it would have to carry it, writing nothing of it: an empty branch
// of another database would be rolled back at its prepare on the target, and its end would
// fail there.
TEST(EmptyXaHold, OneMoreThanTheChainCarriesEndsIt) {
    using ChainEnd = EmptyXaHold::ChainEnd;
    // Four statements that prepare g with its one statement kept; leftOut below is the same, with
    // that statement left out.
    const std::vector<std::pair<std::string, bool>> prepared = {{"XA START 'g'", false},
                                                                {"INSERT INTO t VALUES (4)", false},
                                                                {"XA END 'g'", false},
                                                                {"XA PREPARE 'g'", false}};
    const std::vector<std::pair<std::string, bool>> leftOut = {{"XA START 'g'", false},
                                                               {"INSERT INTO o VALUES (4)", true},
                                                               {"XA END 'g'", false},
                                                               {"XA PREPARE 'g'", false}};
    struct Case {
        const char* what;
        bool carriesPrepared;
        std::size_t carried;
        const std::vector<std::pair<std::string, bool>>& statements;
        ChainEnd ended;
    };
    // kMostCarried bounds each list a run hands on.
    const std::size_t most = EmptyXaHold::kMostCarried;
    const Case cases[] = {
        {"prepared, one below the bound", true, most - 1, prepared, ChainEnd::None},
        {"prepared, at the bound", true, most, prepared, ChainEnd::TooManyPrepared},
        {"left out, one below the bound", false, most - 1, leftOut, ChainEnd::None},
        {"left out, at the bound", false, most, leftOut, ChainEnd::TooManyLeftOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fills only the list that this case's kind would grow, with most - 1 or most made-up
        // xids.
        EmptyXaHold::Carried carried{true, {}, {}};
        std::vector<std::string>& list = c.carriesPrepared ? carried.Prepared : carried.LeftOut;
        for (std::size_t i = 0; i < c.carried; ++i) list.push_back("'P" + std::to_string(i) + "'");
        const XaFragment run = ReplayXa(carried, c.statements);
        EXPECT_EQ(run.ended, c.ended);
        // A run that ends the chain writes none of the statements of the transaction it could not
        // carry.
        if (c.ended != ChainEnd::None) {
            EXPECT_TRUE(run.written.empty());
            continue;
        }
        EXPECT_TRUE(run.left.Followed);
        const std::vector<std::string>& left = c.carriesPrepared ? run.left.Prepared : run.left.LeftOut;
        // Below the bound the new xid is carried, which brings the list to exactly the bound.
        EXPECT_EQ(left.size(), most);
        // A kept transaction writes its four statements; a left-out one writes none.
        EXPECT_EQ(run.written.size(), c.carriesPrepared ? 4u : 0u);
    }
}

}  // namespace
