// The tests' way of running a stock program with input: the stock client and the other checks
// go through it, and under load the program may end, or answer, before it has read everything.
#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

namespace {

using tw::test::RunCommand;

// More than a pipe holds, so that the writer meets the program's end or its answer mid-way.
const std::string kLargeInput(1 << 20, 'x');

// A program that ends without reading its input gives its status, and the test goes on (a
// write to its closed pipe used to end the test by SIGPIPE).
TEST(RunCommandInput, AProgramThatEndsUnreadGivesItsStatus) {
    std::string out = "before";
    EXPECT_EQ(RunCommand({"sh", "-c", "echo early; exit 3"}, &out, kLargeInput), 3);
    EXPECT_EQ(out, "early\n");
    EXPECT_EQ(RunCommand({"true"}, nullptr, kLargeInput), 0);
}

// A program that answers while it reads (the stock client prints each result as it goes) gets
// all of its input and gives all of its output, however long both are.
TEST(RunCommandInput, AProgramThatAnswersWhileItReadsGetsAllAndGivesAll) {
    std::string out;
    EXPECT_EQ(RunCommand({"cat"}, &out, kLargeInput), 0);
    EXPECT_EQ(out.size(), kLargeInput.size());
    EXPECT_EQ(out, kLargeInput);
}

}  // namespace
