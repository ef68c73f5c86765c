// The `tarnwell` executable as a user meets it on the display.
#include <gtest/gtest.h>

#include <filesystem>

#include "GuiTest.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kTitle = "Tarnwell for MySQL";

TEST(TarnwellProcess, WindowAppearsAndClosingItEndsTheProgramWell) {
    tw::test::ChildProcess program({std::string(tw::test::ProgramFolder()) + "tarnwell"});
    ASSERT_TRUE(program.Started());
    const auto windows = tw::test::FindWindowsByTitle(program.Pid(), kTitle, 10s);
    ASSERT_FALSE(windows.empty()) << "no window titled \"" << kTitle << "\" within 10 s";
    for (const unsigned long window : windows) tw::test::CloseWindowLikeTheUser(window);
    EXPECT_EQ(program.WaitExit(60s), 0);
}

TEST(TarnwellProcess, WithoutItsTextsItShowsTheMessageAndEndsWithFailure) {
    tw::test::TempDir folder;
    const fs::path copy = folder.path() / "tarnwell";
    fs::copy_file(fs::path(tw::test::ProgramFolder()) / "tarnwell", copy);
    tw::test::ChildProcess program({copy.string()});
    ASSERT_TRUE(program.Started());
    const auto boxes = tw::test::FindWindowsByTitle(program.Pid(), kTitle, 10s);
    ASSERT_FALSE(boxes.empty()) << "no message box within 10 s";
    for (const unsigned long box : boxes) tw::test::CloseWindowLikeTheUser(box);
    const auto status = program.WaitExit(60s);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
}

}  // namespace
