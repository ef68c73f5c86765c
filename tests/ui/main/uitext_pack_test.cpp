// The packer of the UI-text file: what it refuses, and that what it writes is what start-up
// loads.
#include <gtest/gtest.h>

#include <filesystem>

#include "GuiTest.h"
#include "platform/PathText.h"
#include "support/TestSupport.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/main/startup/UiResource.h"

namespace {

namespace fs = std::filesystem;

// Runs the packer from the program folder and returns its exit status, which is zero on success.
int Pack(const fs::path& source, const fs::path& output) {
    return tw::test::RunCommand(
        {std::string(tw::test::ProgramFolder()) + "uitext-pack", source.string(), output.string()});
}

// For each refused source the packer must fail and must write no output, so start-up never finds a
// half-made file.
TEST(UitextPack, RefusesSourcesTheReaderCannotUse) {
    const char* const refused[] = {
        "<UiString><Common><Item1><Lang0409>open</Lang0409></Item1></UiString>",  // unended group
        "<UiString><Common/></UiString><More/>",                                  // two roots
        "<Texts><Common><Item1><Lang0409>x</Lang0409></Item1></Common></Texts>",  // no "UiString"
    };
    for (const char* source : refused) {
        SCOPED_TRACE(source);
        // A new folder for each source, so an output left by an earlier case cannot hide a missing
        // refusal.
        tw::test::TempDir folder;
        tw::test::WriteFileBytes(folder.path() / "source.xml", source);
        EXPECT_NE(Pack(folder.path() / "source.xml", folder.path() / "lumidex.dll"), 0);
        EXPECT_FALSE(fs::exists(folder.path() / "lumidex.dll"));
    }
}

TEST(UitextPack, WhatItWritesStartUpLoads) {
    tw::test::TempDir folder;
    // The text keeps leading and trailing spaces. It also holds UTF-8 letters, an "&amp;" entity
    // and a literal backslash-n.
    tw::test::WriteFileBytes(folder.path() / "source.xml",
                             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UiString>\n <Common>\n"
                             "  <Item40000><Lang0409> Stra\xC3\x9F"
                             "e &amp; \\n caf\xC3\xA9 </Lang0409></Item40000>\n"
                             " </Common>\n</UiString>\n");
    ASSERT_EQ(Pack(folder.path() / "source.xml", folder.path() / "lumidex.dll"), 0);
    g_UiStringTable.Clear();
    ASSERT_EQ(LoadUiResource(tw::PathToWide(folder.path()) + L"/"), 1);
    // After loading, the spaces remain and the entity reads as '&'. The backslash-n stays two
    // characters, and the UTF-8 letters arrive as wide characters.
    EXPECT_EQ(g_UiStringTable.GetGroup(L"Common").GetText(40000), L" Stra\u00DFe & \\n caf\u00E9 ");
}

}  // namespace
