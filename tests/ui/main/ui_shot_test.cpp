// The window renderer: every window it knows is drawn into a picture.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "GuiTest.h"
#include "support/TestSupport.h"

namespace {

// Each window takes seconds in the sanitised build: the windows are drawn in slices, each a
// test of its own, so that no one test runs into the guard time.
constexpr int kSlices = 8;

std::string Tool() { return std::string(tw::test::ProgramFolder()) + "ui-shot"; }

std::vector<std::string> WindowNames() {
    std::string list;
    EXPECT_EQ(tw::test::RunCommand({Tool(), "--list"}, &list), 0);
    std::istringstream names(list);
    std::vector<std::string> windows;
    for (std::string name; names >> name;) windows.push_back(name);
    return windows;
}

class UiShotSlice : public testing::TestWithParam<int> {};

TEST_P(UiShotSlice, RendersEveryRegisteredWindowWithATextOfTheTable) {
    const std::vector<std::string> windows = WindowNames();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < windows.size(); i += kSlices) {
        const std::string& name = windows[i];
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

INSTANTIATE_TEST_SUITE_P(Windows, UiShotSlice, testing::Range(0, kSlices));

TEST(UiShot, ListsWindowsAndRefusesAnUnknownOne) {
    EXPECT_GT(WindowNames().size(), 0u);
    tw::test::TempDir folder;
    EXPECT_NE(tw::test::RunCommand({Tool(), "no-such-window", (folder.path() / "none.png").string()}), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
