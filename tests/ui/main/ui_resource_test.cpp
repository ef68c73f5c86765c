// The UI-text file as the build packs it and as start-up loads it.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "GuiTest.h"
#include "core/records/TaskType.h"
#include "core/text/TextHelpers.h"
#include "core/xml/EncryptedXmlDocument.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"
#include "ui/controls/texts/TaskTypeTexts.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/dialogs/wizard/CreateTaskDlg.h"
#include "ui/main/app/StartUp.h"
#include "ui/main/frame/MainFrame.h"
#include "ui/main/startup/UiResource.h"

namespace {

namespace fs = std::filesystem;

// Converts the test program folder from UTF-8 to the wide text the loaders take. The folder text
// already ends in a separator, as the tool paths built from it show.
std::wstring ProgramFolderText() { return tw::Utf8ToWide(tw::test::ProgramFolder()); }

// Each task type is named alike wherever it shows: its command's caption (the create-task list,
// the new-task menu, the wizard's caption) is the task list's word for it, and no command of
// another kind shares its texts.
TEST(UiResource, EveryTaskTypeHasTextsOfItsOwn) {
    // The string table is a global shared by every test, so it is emptied first; otherwise texts
    // left by an earlier load could satisfy the checks below.
    g_UiStringTable.Clear();
    // A result of 1 means the texts loaded. Any other value stops the test before the lookups,
    // which would otherwise all fail one by one.
    ASSERT_EQ(LoadUiResource(ProgramFolderText()), 1);
    for (const TaskType type : kTaskTypes) {
        SCOPED_TRACE(StoredTaskType(type));
        // Each task type must be the same word everywhere: its texts name that type, its command
        // maps back to it, its caption is the list text, and it has a description.
        const TTaskTypeTexts& texts = TaskTypeTexts(type);
        EXPECT_EQ(texts.Type, type);
        EXPECT_EQ(TaskTypeOfCommand(texts.CommandId), type);
        EXPECT_EQ(TaskTypeCaption(type), texts.ListText);
        EXPECT_FALSE(TaskTypeDescription(type).empty());
    }
    // Commands that act on tasks but create none must map to no task type, so they never borrow a
    // task type's texts.
    for (const int other : {kRestoreDeletedTasksCommand, kDeleteTasksForGoodCommand})
        EXPECT_EQ(TaskTypeOfCommand(other), std::nullopt);
}

TEST(UiResource, PackedTextsMeetEveryManifestRow) {
    g_UiStringTable.Clear();
    ASSERT_EQ(LoadUiResource(ProgramFolderText()), 1);
    // A fixed id in the "Common" group holds the program's name. Reading it back shows the packed
    // file decoded into the right groups.
    EXPECT_EQ(g_UiStringTable.GetGroup(L"Common").GetText(40000), L"Tarnwell for MySQL");

    std::ifstream manifest(std::string(TW_SOURCE_DIR) + "/Src/res/uitext/manifest.txt");
    ASSERT_TRUE(manifest);
    int rows = 0;
    for (std::string line; std::getline(manifest, line);) {
        // Blank lines and lines starting with '#' are not rows.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string group, form;
        unsigned id = 0;
        std::size_t count = 0;
        // Every row gives a group, a numeric id and a form. A row lacking any of these fails, and
        // the row is printed.
        ASSERT_TRUE(fields >> group >> id >> form) << line;
        SCOPED_TRACE(line);
        const std::wstring text = g_UiStringTable.GetGroup(tw::Utf8ToWide(group)).GetText(id);
        EXPECT_FALSE(text.empty());
        std::vector<std::wstring> pieces;
        // "fields" texts are split at the two characters backslash and n, not at a newline. There
        // must be at least the given count of pieces, and the count is at least 2; for example
        // "a\nb\nc" with count 2 passes with 3 pieces.
        if (form == "fields") {
            ASSERT_TRUE(fields >> count);
            ASSERT_GE(count, 2u);
            pieces = tw::SplitString(text, L"\\n");
            EXPECT_GE(pieces.size(), count);
        } else if (form == "list") {
            ASSERT_TRUE(fields >> count);
            pieces = tw::SplitString(text, L";");
            EXPECT_EQ(pieces.size(), count);
        } else {
            EXPECT_EQ(form, "text");
        }
        ++rows;
    }
    // Guards against a manifest of comments only, which would pass every row check without testing
    // anything.
    EXPECT_GT(rows, 0);
    // A good load must not raise any message box.
    EXPECT_TRUE(tw::test::AnsweredMessages().empty());
}

// One damaged case. Make writes the damaged file into the empty folder, or writes nothing. Icon is
// the icon style the message box must use.
struct BrokenFile {
    const char* Name;
    std::function<void(const fs::path& folder)> Make;
    long Icon;
};

class BrokenUiResource : public testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenUiResource, StartUpShowsTheMessageAndEnds) {
    tw::test::TempDir folder;
    GetParam().Make(folder.path());
    g_UiStringTable.Clear();

    // StartUiTexts returns false when the texts cannot be used, after telling the user through
    // exactly one message box.
    EXPECT_FALSE(StartUiTexts(tw::PathToWide(folder.path()) + L"/"));
    const auto& boxes = tw::test::AnsweredMessages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Failed to load the UI resource!");
    EXPECT_EQ(boxes[0].Caption, "Tarnwell for MySQL");
    // Only the icon bits are compared, so other style flags on the box do not matter.
    EXPECT_EQ(boxes[0].Style & (wxICON_ERROR | wxICON_INFORMATION), GetParam().Icon);
}

// The file the build packed. The damaged copies are made from it.
const fs::path kPacked = fs::path(tw::test::ProgramFolder()) / "lumidex.dll";

const BrokenFile kBrokenFiles[] = {
    {"Missing", [](const fs::path&) {}, wxICON_ERROR},
    {"Truncated",
     [](const fs::path& folder) {
         // Dropping the last five bytes leaves a file that exists but cannot be read whole.
         const std::string bytes = tw::test::ReadFileBytes(kPacked);
         tw::test::WriteFileBytes(folder / "lumidex.dll", bytes.substr(0, bytes.size() - 5));
     },
     wxICON_ERROR},
    {"WrongKey",
     [](const fs::path& folder) {
         // Decrypts the packed file with the built-in password and the "UiString" root, then saves
         // it under another key, so only the key is wrong.
         CEncryptedXmlDocument document;
         ASSERT_EQ(document.Load(tw::PathToWide(kPacked), tw::BuiltInStorePassword(), L"UiString"), 0);
         ASSERT_EQ(document.Save(tw::PathToWide(folder / "lumidex.dll"), L"another key"), 0);
     },
     wxICON_ERROR},
    {"NoGroups",
     [](const fs::path& folder) {
         // A well-formed file with the right root and key but no groups. It is reported with an
         // information icon rather than an error icon.
         CEncryptedXmlDocument document;
         document.NewDocument(L"UiString");
         ASSERT_EQ(document.Save(tw::PathToWide(folder / "lumidex.dll"), tw::BuiltInStorePassword()), 0);
     },
     wxICON_INFORMATION},
};

// Each instance is named after its case, for example ".../Missing" or ".../NoGroups".
INSTANTIATE_TEST_SUITE_P(UiResource, BrokenUiResource, testing::ValuesIn(kBrokenFiles),
                         [](const testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.Name); });

TEST(StartUp, OpensAnEmptyFrameTitledFromTheTexts) {
    g_UiStringTable.Clear();
    ASSERT_TRUE(StartUiTexts(ProgramFolderText()));
    auto* frame = new CMainFrame();  // a top-level window: wx owns and destroys it
    EXPECT_EQ(frame->GetTitle(), "Tarnwell for MySQL");
    frame->Show();
    // Processes events until the window is really on screen, since Show alone does not guarantee
    // that.
    EXPECT_TRUE(tw::test::PumpUntil([&] { return frame->IsShownOnScreen(); }));
    // No child on the client panel means start-up opens the frame empty.
    EXPECT_TRUE(frame->GetClientPanel()->GetChildren().empty());
    EXPECT_TRUE(tw::test::AnsweredMessages().empty());
    frame->Destroy();
}

}  // namespace
