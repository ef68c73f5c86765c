// The window renderer: every window it knows is drawn into a picture. The windows are shared
// among a few shards, so that each stays well inside a test's time limit however many windows
// there are.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "GuiTest.h"
#include "support/TestSupport.h"

namespace {

constexpr int kShards = 10;

std::string Tool() { return std::string(tw::test::ProgramFolder()) + "ui-shot"; }

std::vector<std::string> WindowNames() {
    std::string list;
    EXPECT_EQ(tw::test::RunCommand({Tool(), "--list"}, &list), 0);
    std::istringstream names(list);
    std::vector<std::string> all;
    for (std::string name; names >> name;) all.push_back(name);
    return all;
}

class UiShot : public testing::TestWithParam<int> {};

TEST_P(UiShot, RendersEveryRegisteredWindowWithATextOfTheTable) {
    const std::vector<std::string> names = WindowNames();
    ASSERT_GT(names.size(), static_cast<std::size_t>(kShards));
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    for (std::size_t index = static_cast<std::size_t>(GetParam()); index < names.size(); index += kShards) {
        const std::string& name = names[index];
        SCOPED_TRACE(name);
        tw::test::TempDir folder;
        const std::string picture = (folder.path() / (name + ".png")).string();
        ASSERT_EQ(tw::test::RunCommand({Tool(), name, picture, "--label", "UiShot/1"}), 0);
        const wxImage image(picture, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(image.IsOk());
        EXPECT_GE(image.GetWidth(), 100);
        EXPECT_GE(image.GetHeight(), 100);
        // The label is drawn: enough pixels differ from the background in the corner.
        int drawn = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                drawn += image.GetRed(x, y) != image.GetRed(0, 0) || image.GetGreen(x, y) != image.GetGreen(0, 0);
        EXPECT_GT(drawn, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, UiShot, testing::Range(0, kShards));

TEST(UiShotTool, AnUnknownWindowDrawsNothing) {
    tw::test::TempDir folder;
    EXPECT_NE(tw::test::RunCommand({Tool(), "no-such-window", (folder.path() / "none.png").string()}), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
