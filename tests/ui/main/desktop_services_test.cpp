// What start-up leaves on the desktop: the autostart entry, the look in the settings file, the
// show-window hot key, web pages handed to the browser and paths handed to the file manager.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GuiTest.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"
#include "ui/controls/widgets/DesktopOpener.h"
#include "ui/main/dialogs/OpenUrl.h"
#include "ui/main/history/FileManager.h"
#include "ui/main/look/ApplicationLook.h"
#include "ui/main/startup/RunAtLogon.h"
#include "ui/main/startup/ShowHotKey.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string FileText(const fs::path& file) {
    // A file that cannot be opened gives an empty string, so the text checks fail instead of
    // throwing.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RunAtLogon, EntryForAPathWithSpacesAndQuotesValidatesAndOffRemovesIt) {
    tw::test::TempDir home;
    const fs::path entry = home.path() / "config" / "autostart" / "tarnwell.desktop";
    // A space, a double quote, $ and % each need their own escape in a desktop entry's Exec key.
    const fs::path program = "/opt/My Tools/tarn\"well $HOME 100%/tarnwell";
    ASSERT_EQ(tw::WriteRunAtLogon(1, program, entry), 1);
    const std::string text = FileText(entry);
    // The whole path is double-quoted, and the quote and $ get a backslash. That backslash is
    // itself doubled, because the string value is unescaped before the Exec quoting is read. %
    // becomes %%.
    EXPECT_NE(text.find("Exec=\"/opt/My Tools/tarn\\\\\"well \\\\$HOME 100%%/tarnwell\"\n"), std::string::npos) << text;
    std::string report;
    EXPECT_EQ(tw::test::RunCommand({"desktop-file-validate", entry.string()}, &report), 0) << report;
    // One backslash becomes four: the Exec quoting doubles it, and the string escaping doubles it
    // again.
    EXPECT_EQ(tw::DesktopExecValue("/a\\b"), "\"/a\\\\\\\\b\"");

    EXPECT_EQ(tw::WriteRunAtLogon(0, program, entry), 1);
    EXPECT_FALSE(fs::exists(entry));
    // Turning it off returns 1 even when there is no entry to remove.
    EXPECT_EQ(tw::WriteRunAtLogon(0, program, entry), 1);  // nothing left to remove
    // A file in place of the folder: the entry cannot be written.
    tw::test::WriteFileBytes(home.path() / "blocked", "x");
    // The parent folder cannot be made where a file stands, so 0 is returned.
    EXPECT_EQ(tw::WriteRunAtLogon(1, program, home.path() / "blocked" / "tarnwell.desktop"), 0);
}

TEST(ApplicationLook, OnlyTheLookSurvivesStartUp) {
    tw::test::TempDir config;
    const fs::path file = config.path() / "Corvane" / "Hollenby.conf";
    fs::create_directories(file.parent_path());
    tw::test::WriteFileBytes(file, "[Settings]\nApplicationLook=32833\nPanes=left\n[Workspace]\nLayout=1\n");
    CApplicationLook look(file);
    look.InitRegistryAndLook();
    EXPECT_EQ(look.Look(), kLookSilver);
    // Start-up rewrites the file to hold only ApplicationLook, dropping Panes and the whole
    // Workspace group.
    EXPECT_EQ(FileText(file), "[Settings]\nApplicationLook=32833\n");

    // The value is written as given, but Look() keeps the last valid look.
    look.ApplyApplicationLook(12345);  // not a look: stored, the look stays
    EXPECT_EQ(look.Look(), kLookSilver);
    EXPECT_EQ(FileText(file), "[Settings]\nApplicationLook=12345\n");

    CApplicationLook fresh(config.path() / "new" / "Hollenby.conf");
    fresh.InitRegistryAndLook();
    // With no file, kLookBlue is chosen and written as 32831.
    EXPECT_EQ(fresh.Look(), kLookBlue);
    EXPECT_EQ(FileText(config.path() / "new" / "Hollenby.conf"), "[Settings]\nApplicationLook=32831\n");
}

TEST(ShowHotKey, ModifierBitsAndKeyCodes) {
    // Modifier bits as the expectations give them: 6 maps to Control plus Mod1, and 1 maps to
    // Shift.
    EXPECT_EQ(tw::HotKeyModifiers(6), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    EXPECT_EQ(tw::HotKeyModifiers(1), XCB_MOD_MASK_SHIFT);
    // Bit 8 marks an extended key, not a modifier.
    EXPECT_EQ(tw::HotKeyModifiers(8), 0);
    // 14 is 8 | 6, so bit 8 is dropped and the result equals that of 6.
    EXPECT_EQ(tw::HotKeyModifiers(14), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    // Key code 77 gives the lower-case keysym 'm'. A code with no mapping, such as 0x07, gives 0.
    EXPECT_EQ(tw::KeysymOfVirtualKey(77), static_cast<std::uint32_t>('m'));
    EXPECT_EQ(tw::KeysymOfVirtualKey('7'), static_cast<std::uint32_t>('7'));
    EXPECT_EQ(tw::KeysymOfVirtualKey(0x70), 0xffbeu);  // F1
    EXPECT_EQ(tw::KeysymOfVirtualKey(0x87), 0xffd5u);  // F24
    EXPECT_EQ(tw::KeysymOfVirtualKey(0x2E), 0xffffu);  // Delete
    EXPECT_EQ(tw::KeysymOfVirtualKey(0x07), 0u);
}

TEST(ShowHotKey, CtrlAltMReachesTheUserInterfaceWithNumLockOnAndOffAndATakenOneIsReported) {
    std::atomic<int> presses{0};
    int seen = 0;
    CShowHotKey hotKey;
    ASSERT_EQ(hotKey.Register(6, 77,
                              [&] {
                                  // CallAfter moves the count onto the wx event loop, so a rise in
                                  // seen proves the press reached the user interface thread.
                                  // presses is atomic because it changes wherever the callback
                                  // itself runs.
                                  wxTheApp->CallAfter([&] { ++seen; });
                                  ++presses;
                              }),
              CShowHotKey::kRegistered);
    // Num Lock adds a modifier bit to key events, so the grab must match with the lock both on and
    // off.
    for (const bool numLock : {false, true}) {
        SCOPED_TRACE(numLock);
        if (numLock) {
            ASSERT_EQ(tw::test::RunCommand({"xdotool", "key", "Num_Lock"}), 0);
        }
        const int before = seen;
        ASSERT_EQ(tw::test::RunCommand({"xdotool", "key", "ctrl+alt+m"}), 0);
        EXPECT_TRUE(tw::test::PumpUntil([&] { return seen > before; }));
        if (numLock) {
            // Toggled back, so later tests start with Num Lock off.
            ASSERT_EQ(tw::test::RunCommand({"xdotool", "key", "Num_Lock"}), 0);
        }
    }

    // Another client holds Ctrl+Alt+M now.
    CShowHotKey other;
    // A second registration of the same keys is refused while the first holds them.
    EXPECT_EQ(other.Register(6, 77, [] {}), CShowHotKey::kTaken);
    // Once given up, it is free again.
    hotKey.Unregister();
    EXPECT_EQ(other.Register(6, 77, [] {}), CShowHotKey::kRegistered);
    // A key with no keysym cannot be grabbed.
    EXPECT_EQ(other.Register(6, 0x07, [] {}), CShowHotKey::kNoKey);
}

TEST(OpenUrl, OnlyWebAddressesReachTheBrowserAsOneArgument) {
    tw::test::TempDir folder;
    const fs::path out = folder.path() / "args";
    // The script writes the argument count and the first argument to a temporary file, then
    // renames it. The watched file therefore appears only when complete.
    const tw::test::DesktopOpenerStandIn opener("printf '%s\\n' \"$#\" \"$1\" > \"" + out.string() + ".tmp\"\nmv \"" +
                                                out.string() + ".tmp\" \"" + out.string() + "\"\n");

    for (const wchar_t* refused :
         {L"file:///etc/passwd", L"javascript:alert(1)", L"ftp://host/", L"-h", L"", L"mailto:a@b.c"})
        EXPECT_EQ(OpenUrl(refused), 0) << refused;
    const std::wstring tricky = L"HTTPS://example.org/a b?x=$(touch pwned)&y=`id`;z";
    // The scheme is matched without regard to case, and the shell characters must reach the opener
    // untouched.
    EXPECT_EQ(OpenUrl(tricky), 1);
    EXPECT_TRUE(tw::test::PumpUntil([&] { return fs::exists(out); }));
    // "1" as the count shows the address arrived as one argument despite the space and the shell
    // syntax.
    EXPECT_EQ(FileText(out), "1\nHTTPS://example.org/a b?x=$(touch pwned)&y=`id`;z\n");
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_EQ(tw::test::AnsweredMessages().size(), 0u);
    EXPECT_TRUE(tw::WebAddress(tw::WebPage::Home).starts_with(L"https://"));
}

// Without a browser the user is told so, with the address or help file to open by hand and the
// reason: at once when xdg-open cannot be started, once it has ended when it failed.
TEST(OpenUrl, WithoutABrowserTheUserIsToldWhyAndWhatToOpen) {
    // AnsweredMessages is shared across tests, so only messages after before are looked at.
    const std::size_t before = tw::test::AnsweredMessages().size();
    const auto lastText = [&] {
        const auto& answered = tw::test::AnsweredMessages();
        return answered.size() > before ? answered.back().Text.ToStdWstring() : std::wstring();
    };
    const std::wstring help = tw::WebAddress(tw::WebPage::Help);
    {
        const tw::test::DesktopOpenerStandIn none("");
        // The opener cannot start, so the call returns 0 and the message appears at once.
        EXPECT_EQ(OpenUrl(help), 0);
        ASSERT_EQ(tw::test::AnsweredMessages().size(), before + 1);
        EXPECT_EQ(lastText(), L"No browser could be started to show\n" + help +
                                  L"\n\nxdg-open: No such file or directory\n\nOpen it in a browser by hand.");
        EXPECT_EQ(tw::test::AnsweredMessages().back().Style, wxOK | wxICON_ERROR);

        tw::test::TempDir pages;
        const fs::path page = pages.path() / "connect to mysql.html";
        tw::test::WriteFileBytes(page, "<html></html>");
        // A path with spaces fails the same way and is shown whole in the message.
        EXPECT_FALSE(OpenFileInBrowser(wxString::FromUTF8(page.string())));
        ASSERT_EQ(tw::test::AnsweredMessages().size(), before + 2);
        EXPECT_NE(lastText().find(L"show\n" + tw::PathToWide(page) + L"\n\nxdg-open: No such file"), std::wstring::npos)
            << tw::WideToUtf8(lastText());
    }
    {
        // xdg-open that finds nothing to open the address with.
        const tw::test::DesktopOpenerStandIn failing(
            "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        // It returns 1 because the opener started. Exit code 3 is turned into readable text once
        // the process has ended.
        EXPECT_EQ(OpenUrl(help), 1);
        EXPECT_TRUE(tw::test::PumpUntil([&] { return tw::test::AnsweredMessages().size() == before + 3; }));
        EXPECT_NE(lastText().find(help + L"\n\nxdg-open: no program to open it was found (exit code 3)"),
                  std::wstring::npos)
            << tw::WideToUtf8(lastText());
    }
}

// A path reaches the file manager as a URI that names exactly it, whatever bytes it holds; a
// relative path gives none.
TEST(FileManager, UrisNameTheirPathsExactly) {
    for (const wchar_t* path : {L"/tmp/plain/full.sql", L"/tmp/with space/100%/a#b?c.sql", L"/tmp/a&b;c=d/'it'/",
                                L"/tmp/\u00dcbung/\u65e5\u672c.sql"}) {
        SCOPED_TRACE(tw::WideToUtf8(path));
        const std::string uri = tw::ui::FileUri(path);
        EXPECT_TRUE(uri.starts_with("file:///")) << uri;
        // A space, # and ? would change what the URI names, so they must be percent-encoded.
        EXPECT_EQ(uri.find_first_of(" #?"), std::string::npos) << uri;
        gchar* back = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
        ASSERT_NE(back, nullptr) << uri;
        // Decoding the URI back must give the same bytes as the path's own conversion, non-ASCII
        // included.
        EXPECT_EQ(std::string(back), tw::WideToPath(path).string());
        g_free(back);
    }
    // A relative or empty path gives an empty string.
    EXPECT_EQ(tw::ui::FileUri(L"relative/full.sql"), "");
    EXPECT_EQ(tw::ui::FileUri(L""), "");
}

}  // namespace
