// The window renderer: every window it knows is drawn into a picture.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <filesystem>
#include <sstream>

#include "GuiTest.h"
#include "support/TestSupport.h"

namespace {

TEST(UiShot, RendersEveryRegisteredWindowWithATextOfTheTable) {
    const std::string tool = std::string(tw::test::ProgramFolder()) + "ui-shot";
    std::string list;
    ASSERT_EQ(tw::test::RunCommand({tool, "--list"}, &list), 0);
    std::istringstream names(list);
    int windows = 0;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    for (std::string name; names >> name; ++windows) {
        SCOPED_TRACE(name);
        tw::test::TempDir folder;
        const std::string picture = (folder.path() / (name + ".png")).string();
        ASSERT_EQ(tw::test::RunCommand({tool, name, picture, "--label", "UiShot/1"}), 0);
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
    EXPECT_GT(windows, 0);
    tw::test::TempDir folder;
    EXPECT_NE(tw::test::RunCommand({tool, "no-such-window", (folder.path() / "none.png").string()}), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
