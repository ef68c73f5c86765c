// The window renderer: every window it knows is drawn into a picture.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "GuiTest.h"
#include "support/TestSupport.h"

namespace {

std::string ShotTool() { return std::string(tw::test::ProgramFolder()) + "ui-shot"; }

// The windows the tool knows, each its own test: drawing them all in one test outlasts the
// guard timer on a busy machine.
std::vector<std::string> RegisteredWindows() {
    std::string list;
    if (tw::test::RunCommand({ShotTool(), "--list"}, &list) != 0) return {"ui-shot-list-failed"};
    std::istringstream names(list);
    std::vector<std::string> windows;
    for (std::string name; names >> name;) windows.push_back(name);
    return windows;
}

class UiShotWindow : public ::testing::TestWithParam<std::string> {};

TEST_P(UiShotWindow, IsDrawnWithATextOfTheTable) {
    const std::string& name = GetParam();
    ASSERT_NE(name, "ui-shot-list-failed");
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    tw::test::TempDir folder;
    const std::string picture = (folder.path() / (name + ".png")).string();
    // Standard error with the output: the toolkit's warnings about the window are faults too.
    std::string said;
    ASSERT_EQ(tw::test::RunCommand(
                  {"sh", "-c", "exec \"$0\" \"$@\" 2>&1", ShotTool(), name, picture, "--label", "UiShot/1"}, &said),
              0)
        << said;
    for (const char* warning : {"Gtk-CRITICAL", "Gtk-WARNING", "GLib-GObject-CRITICAL", "Invalid rectangle"})
        EXPECT_EQ(said.find(warning), std::string::npos) << said;
    const wxImage image(picture, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    EXPECT_GE(image.GetWidth(), 100);
    EXPECT_GE(image.GetHeight(), 100);
    // The label is drawn: enough pixels differ from the background in the corner.
    const unsigned char* rgb = image.GetData();
    const std::size_t pixels = static_cast<std::size_t>(image.GetWidth()) * image.GetHeight();
    int drawn = 0;
    for (std::size_t i = 0; i < pixels; ++i) drawn += rgb[3 * i] != rgb[0] || rgb[3 * i + 1] != rgb[1];
    EXPECT_GT(drawn, 100);
}

INSTANTIATE_TEST_SUITE_P(Registered, UiShotWindow, ::testing::ValuesIn(RegisteredWindows()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(UiShot, AnUnknownWindowWritesNoPicture) {
    tw::test::TempDir folder;
    EXPECT_NE(tw::test::RunCommand({ShotTool(), "no-such-window", (folder.path() / "none.png").string()}), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
