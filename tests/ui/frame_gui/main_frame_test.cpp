// The main window on the display: its ribbon texts, bars, service page, looks, tray and login,
// clock, categories, About box, close and session end.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/fileconf.h>
#include <wx/grid.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "GuiTest.h"
#include "core/store/TaskStore.h"
#include "core/text/TextHelpers.h"
#include "engine/MySqlTestPeer.h"
#include "execution/ExecutionFixture.h"
#include "execution/delivery/DailyPurge.h"
#include "execution/manager/TaskManager.h"
#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/MainTemplates.h"
#include "res/templates/StartupTemplates.h"
#include "stores/DataFolder.h"
#include "stores/LoginPassword.h"
#include "stores/StorePaths.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/widgets/MyLinkStatic.h"
#include "ui/controls/widgets/ReadableColour.h"
#include "ui/dialogs/connection/ConnectWaitDlg.h"
#include "ui/dialogs/connection/SettingsDialogs.h"
#include "ui/dialogs/editor/EditTask.h"
#include "ui/main/dialogs/AboutDlg.h"
#include "ui/main/dialogs/TaskCategoriesDlg.h"
#include "ui/main/frame/MainFrame.h"
#include "ui/main/look/ApplicationLook.h"
#include "ui/main/look/LookColours.h"
#include "ui/main/ribbon/RibbonLayout.h"
#include "ui/main/startup/RunAtLogon.h"
#include "ui/main/startup/StartupPrompt.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// A view as the task list will be: a panel, with a record of what the window asked of it.
class FakeView final : public IMainView {
public:
    explicit FakeView(wxWindow* parent) : panel_(new wxPanel(parent)) {}
    wxWindow* ViewWindow() override { return panel_; }
    bool OnViewCommand(int id) override {
        commands.push_back(id);
        return swallow;
    }
    bool UpdateViewCommand(int id, TCommandUiState& state) override {
        if (id != 40103) return false;
        state.Enabled = false;
        return true;
    }
    void ShowCategory(int category) override { categories.push_back(category); }
    void OnDailyPurge() override {
        ++purges;
        tw::DailyPurge(now, {}, g_LastPurgeDay);
    }

    std::vector<int> commands;
    // Takes every command itself, so that none opens the window's own dialogs.
    bool swallow = false;
    std::vector<int> categories;
    int purges = 0;
    std::int64_t now = 0;

private:
    wxPanel* panel_;
};

// A notification area where the display has none: it records what the window does with it.
class FakeTray final : public IFrameTray {
public:
    bool Add(const wxIcon&, const wxString& tip, const wxString&, const wxString& balloon) override {
        shown = true;
        lastTip = tip;
        lastBalloon = balloon;
        return true;
    }
    void Remove() override { shown = false; }
    bool Shown() const override { return shown; }
    void PopUp(wxMenu& menu) override {
        for (const wxMenuItem* item : menu.GetMenuItems()) menuIds.push_back(item->GetId());
    }

    bool shown = false;
    wxString lastTip;
    wxString lastBalloon;
    std::vector<int> menuIds;
};

class MainFrameTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        CMainFrame::SetTrayFactory([this](std::function<void(TTrayClick)> onClick) -> std::unique_ptr<IFrameTray> {
            if (!withTray_) return nullptr;
            click_ = std::move(onClick);
            auto tray = std::make_unique<FakeTray>();
            tray_ = tray.get();
            return tray;
        });
        look_ = std::make_unique<CApplicationLook>(temp_.path() / "look" / "Hollenby.conf");
        look_->InitRegistryAndLook();
        CMainFrame::SetLookStore(look_.get());
    }
    void TearDown() override {
        if (frame_) frame_->Destroy();
        Settle();
        CMainFrame::SetLookStore(nullptr);
        CMainFrame::SetTrayFactory(DesktopTrayFactory());
        StoresTest::TearDown();
    }

    CMainFrame& Open(bool withView = true) {
        frame_ = new CMainFrame();
        // Room for every category without scrolling (the display has no window manager to maximise).
        frame_->SetSize(1100, 950);
        if (withView) {
            view_ = std::make_unique<FakeView>(frame_->GetClientPanel());
            frame_->SetView(view_.get());
        }
        frame_->Show();
        PumpUntil([this] { return frame_->IsShownOnScreen(); });
        return *frame_;
    }

    wxWeakRef<CMainFrame> frame_;
    std::unique_ptr<FakeView> view_;
    std::unique_ptr<CApplicationLook> look_;
    bool withTray_ = true;
    FakeTray* tray_ = nullptr;
    std::function<void(TTrayClick)> click_;
};

std::wstring RibbonText(int id) { return g_UiStringTable.GetGroup(L"RibbonBar").GetText(id); }

TEST_F(MainFrameTest, EveryPagePanelAndButtonCarriesItsText) {
    CMainFrame& frame = Open();
    EXPECT_EQ(frame.GetTitle(), wxString(g_UiStringTable.GetGroup(L"Common").GetText(40000)));
    wxRibbonBar* ribbon = frame.Ribbon();
    const auto& pages = RibbonPages();
    ASSERT_EQ(ribbon->GetPageCount(), pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        wxRibbonPage* page = ribbon->GetPage(static_cast<int>(p));
        EXPECT_EQ(page->GetLabel(), wxString(RibbonText(pages[p].Id)));
        EXPECT_FALSE(page->GetLabel().empty());
        std::vector<wxString> panels;
        for (wxWindow* child : page->GetChildren()) {
            if (auto* panel = dynamic_cast<wxRibbonPanel*>(child)) panels.push_back(panel->GetLabel());
        }
        ASSERT_EQ(panels.size(), pages[p].Panels.size());
        for (std::size_t n = 0; n < panels.size(); ++n) {
            EXPECT_EQ(panels[n], wxString(RibbonText(pages[p].Panels[n].Id)));
            for (const TRibbonElement& element : pages[p].Panels[n].Elements) {
                const wxString caption = frame.ElementCaption(element.Id);
                EXPECT_FALSE(caption.empty()) << element.Id;
                EXPECT_TRUE(wxString(RibbonText(element.Id)).StartsWith(caption)) << element.Id;
                EXPECT_FALSE(caption.Contains("\\n")) << element.Id;
            }
        }
    }
    EXPECT_EQ(frame.ElementCaption(kSkinButton), wxString(g_UiStringTable.GetGroup(L"Skin").GetText(kSkinButton)));
    EXPECT_FALSE(frame.ClockText().empty());
    EXPECT_EQ(frame.StatusLinkTarget(), "https://tarnwell.example/");
    // The bars: task logs first, error reports beside them.
    wxAuiNotebook* bars = frame.BarsNotebook();
    ASSERT_EQ(bars->GetPageCount(), 2u);
    EXPECT_EQ(bars->GetPageText(0), "Task Logs");
    EXPECT_EQ(bars->GetPageText(1), "Error Reports");
}

// The ribbon under the keys a GTK user tries: shortcuts for the commands used most, F10 for the
// menu of every page and Alt with a page's letter for that page, each walked with the arrows and
// Return as a menu is. Real key presses on the display, wherever the focus is in the window.
TEST_F(MainFrameTest, KeysReachTheRibbonCommands) {
    CMainFrame& frame = Open();
    view_->swallow = true;
    frame.Raise();
    frame.GetClientPanel()->SetFocus();
    const auto focused = [&] { PumpUntil([&] { return HasKeyboardFocus(frame); }); };
    focused();
    wxUIActionSimulator input;
    const struct {
        int key;
        int modifiers;
        int command;
    } shortcuts[] = {
        {'n', wxMOD_CONTROL, kCommandNewTask}, {'r', wxMOD_CONTROL, 40124}, {',', wxMOD_CONTROL, 40132},
        {WXK_F1, wxMOD_NONE, 40162},           {'s', wxMOD_CONTROL, 40118}, {'o', wxMOD_CONTROL, 40119},
    };
    for (const auto& shortcut : shortcuts) {
        SCOPED_TRACE(shortcut.command);
        view_->commands.clear();
        input.Char(shortcut.key, shortcut.modifiers);
        EXPECT_TRUE(PumpUntil([&] { return !view_->commands.empty(); }));
        EXPECT_EQ(view_->commands, std::vector<int>{shortcut.command});
    }

    // The menus: keys go in one at a time while the menu is open, as a user types them.
    struct MenuWalk {
        const char* what;
        int key;
        int modifiers;
        std::vector<int> inMenu;
        int command;
        int page;
    };
    const MenuWalk walks[] = {
        // F10, Down to "Tasks", Right into it (its first item selected), Return: New Task.
        {"F10", WXK_F10, wxMOD_NONE, {WXK_DOWN, WXK_RIGHT, WXK_RETURN}, kCommandNewTask, -1},
        // Alt+H: the Help page comes forward with its menu; Down to its first item, Return.
        {"Alt+H", 'h', wxMOD_ALT, {WXK_DOWN, WXK_RETURN}, 40162, 3},
        // Alt+O: Options, its first item is General.
        {"Alt+O", 'o', wxMOD_ALT, {WXK_DOWN, WXK_RETURN}, 40132, 1},
    };
    for (const MenuWalk& walk : walks) {
        SCOPED_TRACE(walk.what);
        view_->commands.clear();
        std::size_t next = 0;
        bool opened = false;
        wxTimer typist;
        typist.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!frame.KeyboardMenuOpen() || next >= walk.inMenu.size()) return;
            opened = true;
            wxUIActionSimulator keys;
            keys.Char(walk.inMenu[next++]);
        });
        typist.Start(400);
        input.Char(walk.key, walk.modifiers);
        EXPECT_TRUE(PumpUntil([&] { return !view_->commands.empty(); }));
        typist.Stop();
        EXPECT_TRUE(opened);
        EXPECT_EQ(view_->commands, std::vector<int>{walk.command});
        if (walk.page >= 0) {
            EXPECT_EQ(frame.Ribbon()->GetActivePage(), static_cast<std::size_t>(walk.page));
        }
        // Whatever was left, the menu is closed before the next walk.
        PumpUntil([&] { return !frame.KeyboardMenuOpen(); });
        focused();
    }
}

// F1 on a desktop without xdg-open: the user reads that no browser could be started, why, and
// the address of the help to open by hand.
TEST_F(MainFrameTest, F1WithoutABrowserSaysSoWithTheHelpAddress) {
    CMainFrame& frame = Open();
    frame.Raise();
    frame.GetClientPanel()->SetFocus();
    PumpUntil([&] { return HasKeyboardFocus(frame); });
    const DesktopOpenerStandIn noOpener("");
    wxUIActionSimulator().Char(WXK_F1);
    ASSERT_TRUE(PumpUntil([] { return !AnsweredMessages().empty(); }));
    EXPECT_EQ(view_->commands, std::vector<int>{40162});
    ASSERT_EQ(AnsweredMessages().size(), 1u);
    const wxString text = AnsweredMessages().front().Text;
    EXPECT_TRUE(text.Contains("No browser could be started")) << text;
    EXPECT_TRUE(text.Contains("\nhttps://tarnwell.example/help/\n")) << text;
    EXPECT_TRUE(text.Contains("xdg-open: No such file or directory")) << text;
    EXPECT_EQ(AnsweredMessages().front().Style, wxOK | wxICON_ERROR);
}

TEST_F(MainFrameTest, BarCommandsAddAndRemoveTheirTabAndFollowInTheCheck) {
    CMainFrame& frame = Open();
    wxAuiNotebook* bars = frame.BarsNotebook();
    struct Step {
        int command;
        std::vector<wxString> tabs;
    };
    const std::vector<Step> steps{
        {kCommandShowErrorReports, {"Task Logs"}},
        {kCommandShowTaskLogs, {}},
        {kCommandShowErrorReports, {"Error Reports"}},
        {kCommandShowTaskLogs, {"Task Logs", "Error Reports"}},
    };
    for (const Step& step : steps) {
        frame.RunCommand(step.command);
        Settle();
        std::vector<wxString> tabs;
        for (std::size_t i = 0; i < bars->GetPageCount(); ++i) tabs.push_back(bars->GetPageText(i));
        EXPECT_EQ(tabs, step.tabs) << step.command;
        const bool errors = std::find(tabs.begin(), tabs.end(), "Error Reports") != tabs.end();
        const bool logs = std::find(tabs.begin(), tabs.end(), "Task Logs") != tabs.end();
        EXPECT_EQ(frame.AppliedState(kCommandShowErrorReports).Checked, errors);
        EXPECT_EQ(frame.AppliedState(kCommandShowTaskLogs).Checked, logs);
    }
    // The view heard of each, and the view's own rule holds beside the window's.
    EXPECT_EQ(view_->commands.size(), steps.size());
    EXPECT_FALSE(frame.AppliedState(40103).Enabled);
    EXPECT_TRUE(frame.AppliedState(40102).Enabled);
}

// The service page shows whether the service owns the tasks, and its Start and Stop run the
// user's systemctl (here one on PATH that records its calls and answers as told).
TEST_F(MainFrameTest, ServicePageShowsTheServiceAndStartsAndStopsItThroughSystemctl) {
    const fs::path bin = temp_.path() / "bin";
    fs::create_directories(bin);
    const fs::path calls = temp_.path() / "systemctl.calls";
    const fs::path status = temp_.path() / "systemctl.status";
    WriteFileBytes(bin / "systemctl",
                   "#!/bin/sh\necho \"$*\" >>'" + calls.string() + "'\n" + "read s <'" + status.string() + "'\n" +
                       "[ \"$s\" = 0 ] || echo 'Failed to connect to bus: No medium found' >&2\n" + "exit $s\n");
    fs::permissions(bin / "systemctl", fs::perms::owner_all);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    struct RestorePath {
        std::string path;
        ~RestorePath() { ::setenv("PATH", path.c_str(), 1); }
    } restore{savedPath};

    CMainFrame& frame = Open();
    bool owns = false;
    frame.Service().SetOwnsTasks([&] { return owns; });
    const auto shows = [&](const char* text, bool start, bool stop) {
        return PumpUntil([&] {
            return frame.ServiceStateBox()->GetValue() == text && frame.AppliedState(40151).Enabled == start &&
                   frame.AppliedState(40152).Enabled == stop;
        });
    };
    ASSERT_TRUE(shows("Stopped", true, false));
    EXPECT_FALSE(frame.ServiceStateBox()->IsEnabled());

    WriteFileBytes(status, "0\n");
    frame.RunCommand(40151);
    EXPECT_TRUE(shows("Starting...", false, false));
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(calls); }));
    EXPECT_EQ(ReadFileBytes(calls), "--user start tarnwell-service.service\n");
    // The service takes the tasks over.
    owns = true;
    ASSERT_TRUE(shows("Running", false, true));

    // A stop that systemd refuses says why, and the service is still shown running.
    WriteFileBytes(status, "1\n");
    frame.RunCommand(40152);
    ASSERT_TRUE(PumpUntil([] { return !AnsweredMessages().empty(); }));
    EXPECT_EQ(ReadFileBytes(calls), "--user start tarnwell-service.service\n--user stop tarnwell-service.service\n");
    const wxString told = AnsweredMessages().back().Text;
    EXPECT_TRUE(told.Contains("could not be stopped")) << told;
    EXPECT_TRUE(told.Contains("Failed to connect to bus")) << told;
    EXPECT_TRUE(shows("Running", false, true));
}

TEST_F(MainFrameTest, SwitchingTheLookRecoloursAndIsStored) {
    CMainFrame& frame = Open();
    wxColour primary, secondary, tertiary;
    frame.Ribbon()->GetArtProvider()->GetColourScheme(&primary, &secondary, &tertiary);
    const wxColour bluePrimary = primary;
    frame.RunCommand(kLookAqua);
    frame.Ribbon()->GetArtProvider()->GetColourScheme(&primary, &secondary, &tertiary);
    EXPECT_NE(primary, bluePrimary);
    EXPECT_EQ(frame.Categories()->List()->GetBackgroundColour(), LookColours(kLookAqua).BarBackground);
    EXPECT_EQ(frame.CurrentLook(), kLookAqua);
    wxFileConfig stored(wxString(), wxString(), wxString((temp_.path() / "look" / "Hollenby.conf").string()),
                        wxString(), wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(stored.ReadLong("/Settings/ApplicationLook", 0), kLookAqua);
    frame.RunCommand(kLookBlack);
    EXPECT_EQ(frame.Categories()->List()->GetBackgroundColour(), LookColours(kLookBlack).BarBackground);
}

// The grids' column titles are the toolkit's header buttons, in the desktop theme's colours:
// the look's black titles stay under a light theme, and a dark theme's grey buttons get the
// theme's light titles, in every look (the task logs and error reports bars here).
TEST_F(MainFrameTest, GridTitlesReadUnderALightAndADarkTheme) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::optional<DarkDesktopTheme> theme;
        if (dark) theme.emplace();
        CMainFrame& frame = Open();
        const wxColour buttons = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        EXPECT_EQ(dark, tw::ui::ContrastRatio(buttons, *wxBLACK) < tw::ui::ContrastRatio(buttons, *wxWHITE))
            << "the theme did not change";
        for (const int look : {kLookBlue, kLookBlack, kLookAqua}) {
            SCOPED_TRACE(look);
            frame.RunCommand(look);
            std::vector<wxGrid*> grids;
            const std::function<void(wxWindow&)> collect = [&](wxWindow& window) {
                if (auto* grid = dynamic_cast<wxGrid*>(&window)) grids.push_back(grid);
                for (wxWindow* child : window.GetChildren()) collect(*child);
            };
            collect(frame);
            ASSERT_GE(grids.size(), 2u);
            for (wxGrid* grid : grids) {
                const wxColour titles = grid->GetLabelTextColour();
                EXPECT_TRUE(tw::ui::IsReadableOn(titles, buttons))
                    << titles.GetAsString(wxC2S_HTML_SYNTAX) << " on " << buttons.GetAsString(wxC2S_HTML_SYNTAX);
                if (!dark) {
                    EXPECT_EQ(titles, LookColours(look).GridHeaderText);
                }
            }
        }
        frame_->Destroy();
        Settle();
    }
}

// The link stands whole in the status bar's first field, in the theme's link colour where that
// reads on the bar, and made lighter where it does not (a dark theme's blue on its dark bar).
TEST_F(MainFrameTest, StatusLinkStandsInTheFirstFieldAndReadsUnderALightAndADarkTheme) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::optional<DarkDesktopTheme> theme;
        if (dark) theme.emplace();
        CMainFrame& frame = Open();
        wxStatusBar* bar = frame.GetStatusBar();
        ASSERT_NE(bar, nullptr);
        wxGenericHyperlinkCtrl* link = nullptr;
        for (wxWindow* child : bar->GetChildren()) {
            if (auto* found = dynamic_cast<wxGenericHyperlinkCtrl*>(child)) link = found;
        }
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetURL(), "https://tarnwell.example/");
        ASSERT_TRUE(PumpUntil([&] { return link->IsShownOnScreen(); }));
        Settle();
        wxRect field;
        ASSERT_TRUE(bar->GetFieldRect(0, field));
        EXPECT_TRUE(field.Contains(link->GetRect()))
            << "the link at " << link->GetRect().y << ", " << link->GetRect().height << " high, in a field at "
            << field.y << ", " << field.height << " high";
        const wxColour back = bar->GetBackgroundColour();
        const wxColour themeLink = wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT);
        EXPECT_EQ(dark, !tw::ui::IsReadableOn(themeLink, back)) << "the theme's own link colour";
        for (const wxColour& colour : {link->GetNormalColour(), link->GetHoverColour(), link->GetVisitedColour()}) {
            EXPECT_TRUE(tw::ui::IsReadableOn(colour, back))
                << colour.GetAsString(wxC2S_HTML_SYNTAX) << " on " << back.GetAsString(wxC2S_HTML_SYNTAX);
            if (!dark) {
                EXPECT_EQ(colour, themeLink);
            }
        }
        frame_->Destroy();
        Settle();
    }
}

TEST_F(MainFrameTest, ClickedCategoryShowsItsHighlightedPicture) {
    CMainFrame& frame = Open();
    CTaskCategoriesDlg* categories = frame.Categories();
    EXPECT_EQ(categories->Current(), 0);
    EXPECT_EQ(categories->ItemPicture(0), 8);
    wxListCtrl* list = categories->List();
    for (const int item : {3, 3, 7}) {
        // A click selects the item; the list reports it as it does for the mouse.
        list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        const std::size_t before = view_->categories.size();
        ASSERT_TRUE(PumpUntil([&] { return view_->categories.size() > before; })) << item;
        EXPECT_EQ(view_->categories.back(), item);
        EXPECT_EQ(categories->Current(), item);
        // The choice shows in the picture only: the item is not left selected.
        EXPECT_EQ(list->GetItemState(item, wxLIST_STATE_SELECTED), 0);
        for (int i = 0; i < CCategoryMarks::kCategories; ++i)
            EXPECT_EQ(categories->ItemPicture(i), i == item ? 8 + i : i) << item << " " << i;
    }
    // The error-report bar's jump goes the same way.
    frame.SelectCategory(1);
    EXPECT_EQ(view_->categories.back(), 1);
    EXPECT_EQ(frame.CurrentCategory(), 1);
}

// Large text: the category pane is as wide as its captions need, so that none is cut.
TEST_F(MainFrameTest, CategoryCaptionsShowWholeUnderLargeText) {
    const DesktopTextScale large(2.0);
    CMainFrame& frame = Open();
    wxListCtrl* list = frame.Categories()->List();
    ASSERT_TRUE(PumpUntil([&] { return list->IsShownOnScreen() && list->GetColumnWidth(0) > 1; }));
    PumpUntil([] { return !wxTheApp->Pending(); });
    int picture = 0;
    int height = 0;
    ASSERT_NE(list->GetImageList(wxIMAGE_LIST_SMALL), nullptr);
    list->GetImageList(wxIMAGE_LIST_SMALL)->GetSize(0, picture, height);
    for (int item = 0; item < list->GetItemCount(); ++item) {
        const wxString caption = list->GetItemText(item);
        EXPECT_GE(list->GetColumnWidth(0), picture + list->GetTextExtent(caption).x + list->FromDIP(8))
            << caption << " is cut";
    }
}

// Whether the window's scroll bars are drawn all the time, as a classic bar, and not only while
// the pointer moves over them (the toolkit's overlay bars, which say nothing about what is cut).
bool DrawsItsScrollBars(const wxWindow& window) {
    using TGetOverlay = int (*)(void*);
    using TGetBar = void* (*)(void*);
    using TIsVisible = int (*)(void*);
    const auto overlay =
        reinterpret_cast<TGetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_overlay_scrolling"));
    const auto bar = reinterpret_cast<TGetBar>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_vscrollbar"));
    const auto visible = reinterpret_cast<TIsVisible>(dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
    void* handle = window.GetHandle();
    if (!overlay || !bar || !visible || !handle || !bar(handle)) return false;
    return !overlay(handle) && visible(bar(handle));
}

// Large text in a window of 1024 x 768: the categories pass the pane's height, and its bar
// shows that the last of them lies below.
TEST_F(MainFrameTest, TheCategoryPaneShowsItsBarWhenTheLastCategoryIsBelowIt) {
    const DesktopTextScale large(2.0);
    CMainFrame& frame = Open();
    frame.SetSize(1024, 768);
    wxListCtrl* list = frame.Categories()->List();
    const int last = list->GetItemCount() - 1;
    wxRect item;
    ASSERT_TRUE(PumpUntil([&] {
        return list->IsShownOnScreen() && list->GetItemRect(last, item) && item.GetBottom() >= list->GetClientSize().y;
    })) << "every category fits the pane";
    EXPECT_TRUE(DrawsItsScrollBars(*list));
}

TEST_F(MainFrameTest, RestoreFromTheTrayGoesThroughTheLogin) {
    CMainFrame& frame = Open();
    frame.RunCommand(kCommandShowErrorReports);  // only the task logs are visible when it hides
    struct Case {
        const char* name;
        std::wstring password;  // empty: no login
        std::vector<std::optional<CTrayLoginGate::TTyped>> typed;
        bool restored;
    };
    using T = CTrayLoginGate::TTyped;
    const std::vector<Case> cases{
        {"no login", L"", {}, true},
        {"wrong, then right", L"pw", {T{L"u", L"bad"}, T{L"u", L"pw"}}, true},
        {"cancel", L"pw", {std::nullopt}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOptions options;
        options.Username = c.password.empty() ? L"" : L"u";
        options.Password = c.password.empty() ? L"" : HashLoginPassword(c.password);
        ReplaceOptions(options);
        frame.HideToTray();
        ASSERT_NE(tray_, nullptr);
        EXPECT_TRUE(tray_->shown);
        EXPECT_EQ(tray_->lastTip, frame.GetTitle());
        EXPECT_FALSE(tray_->lastBalloon.empty());
        EXPECT_FALSE(frame.IsShown());
        EXPECT_FALSE(frame.WindowShown());
        // The bars hide with the window and keep their places.
        EXPECT_EQ(frame.BarsNotebook()->GetPageCount(), 1u);
        tray_->menuIds.clear();
        click_(TTrayClick::Right);
        EXPECT_EQ(tray_->menuIds,
                  (std::vector<int>{MenuItemIdOf(kCommandShowWindow), wxID_SEPARATOR, MenuItemIdOf(kCommandExit)}));
        std::size_t asked = 0;
        int nested = 0;
        frame.SetTrayLoginAsk([&]() -> std::optional<T> {
            // A click while the login shows opens no second one.
            click_(TTrayClick::Left);
            ++nested;
            return asked < c.typed.size() ? c.typed[asked++] : std::nullopt;
        });
        click_(TTrayClick::Left);
        EXPECT_EQ(asked, c.typed.size());
        EXPECT_EQ(frame.WindowShown(), c.restored);
        EXPECT_EQ(frame.IsShown(), c.restored);
        EXPECT_EQ(tray_->shown, !c.restored);
        if (c.restored) {
            ASSERT_EQ(frame.BarsNotebook()->GetPageCount(), 1u);
            EXPECT_EQ(frame.BarsNotebook()->GetPageText(0), "Task Logs");
        } else {
            // The hot key and a second start take the same path: the right password now.
            frame.SetTrayLoginAsk([] { return std::optional<T>(T{L"u", L"pw"}); });
            frame.PostRestore();
            ASSERT_TRUE(PumpUntil([&] { return frame.WindowShown(); }));
            EXPECT_FALSE(tray_->shown);
        }
    }
}

// Hidden at start (a scheduled task) where no notification area can hold it, the window stays
// on the screen: a desktop without one may have no task bar to find it on either.
TEST_F(MainFrameTest, WithoutANotificationAreaTheWindowHiddenAtStartStaysShown) {
    withTray_ = false;
    CMainFrame& frame = Open();
    frame.HideToTray();
    EXPECT_TRUE(frame.WindowShown());
    EXPECT_TRUE(frame.IsShown());
    EXPECT_FALSE(frame.IsIconized());
    EXPECT_FALSE(frame.TrayIconShown());
    frame.RunCommand(kCommandShowWindow);
    Settle();
    EXPECT_TRUE(frame.WindowShown());
    EXPECT_EQ(frame.BarsNotebook()->GetPageCount(), 2u);
}

// What of the window is out of place: each pane within the window and as tall as it needs, the
// bars' tabs there, and the categories in one column. Empty when laid out whole.
std::string LayoutFaults(CMainFrame& frame) {
    std::string faults;
    const wxRect client(frame.GetClientSize());
    const auto check = [&](const char* name, wxWindow* window, int height) {
        const wxRect at = window ? window->GetRect() : wxRect();
        if (!window || !window->IsShown() || !client.Contains(at) || at.height < height)
            faults += std::string(name) + " at " + std::to_string(at.x) + "," + std::to_string(at.y) + " " +
                      std::to_string(at.width) + "x" + std::to_string(at.height) + "; ";
    };
    for (wxWindow* child : frame.GetChildren()) {
        if (auto* row = dynamic_cast<wxAuiToolBar*>(child))
            check("the row above the ribbon", row, row->GetBestSize().y);
    }
    check("the ribbon", frame.Ribbon(), frame.Ribbon()->GetBestSize().y);
    check("the bars", frame.BarsNotebook(), frame.BarsNotebook()->GetTabCtrlHeight() + 20);
    if (frame.BarsNotebook()->GetTabCtrlHeight() <= 0) faults += "no tabs on the bars; ";
    auto* list = dynamic_cast<wxListCtrl*>(frame.Categories()->FindWindow(kCategoriesList));
    check("the categories", list, 1);
    if (list) {
        wxRect first;
        wxRect last;
        list->GetItemRect(0, first);
        list->GetItemRect(list->GetItemCount() - 1, last);
        if (first.x != last.x) faults += "the categories in more than one column; ";
    }
    return faults;
}

// Minimised by the window manager and brought back by the hot key's road (a second start takes
// the same), with and without a login: the login is asked once, and the window comes back laid
// out whole, as it was before.
TEST_F(MainFrameTest, MinimisedAndBroughtBackByTheHotKeyItComesBackWhole) {
    TempDir home;
    WindowManager manager(home.path().string());
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    withTray_ = false;
    CMainFrame& frame = Open();
    frame.Maximize();
    ASSERT_TRUE(PumpUntil([&] { return frame.IsMaximized() && ActiveWindow() != 0; }));
    // The window manager's new size reaches the window's parts in turn: laid out whole at last.
    PumpUntil([&] { return LayoutFaults(frame).empty(); });
    const auto windows = FindWindowsByTitle(::getpid(), frame.GetTitle().ToStdString());
    ASSERT_EQ(windows.size(), 1u);
    for (const bool login : {false, true}) {
        SCOPED_TRACE(login ? "with a login" : "without a login");
        TOptions options;
        options.Username = login ? L"u" : L"";
        options.Password = login ? HashLoginPassword(L"pw") : L"";
        ReplaceOptions(options);
        int asked = 0;
        frame.SetTrayLoginAsk([&asked] {
            ++asked;
            return std::optional<CTrayLoginGate::TTyped>(CTrayLoginGate::TTyped{L"u", L"pw"});
        });
        RunCommand({"xdotool", "windowminimize", "--sync", std::to_string(windows[0])});
        ASSERT_TRUE(PumpUntil([&] { return frame.IsIconized() && !frame.WindowShown(); }));
        Settle();
        frame.PostRestore();
        ASSERT_TRUE(
            PumpUntil([&] { return frame.WindowShown() && !frame.IsIconized() && ActiveWindow() == windows[0]; }));
        PumpUntil([&] { return LayoutFaults(frame).empty(); });
        EXPECT_EQ(asked, login ? 1 : 0);
    }
}

// The questions offered at start come one at a time: the next waits until the dialog before it,
// and one that dialog posted as it closed, have gone.
TEST_F(MainFrameTest, QuestionsOfferedAtStartComeOneAtATime) {
    CMainFrame& frame = Open();
    std::vector<std::string> seen;
    const auto modal = [](const char* name) {
        wxDialog dialog(nullptr, wxID_ANY, name);
        dialog.CallAfter([&dialog] { dialog.EndModal(wxID_OK); });
        dialog.ShowModal();
    };
    frame.AfterShown([&] {
        seen.push_back("first");
        modal("first");
        // As the task types hand over to the wizard.
        wxTheApp->CallAfter([&] {
            seen.push_back("posted");
            modal("posted");
            seen.push_back("posted closed");
        });
    });
    frame.AfterShown([&] {
        std::string open;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) open += "+";
        seen.push_back("second" + open);
    });
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "posted", "posted closed", "second"}));
}

TEST_F(MainFrameTest, ClockTicksAndAUtcMidnightPostsOnePurge) {
    const ZoneScope zone("UTC");
    CMainFrame& frame = Open();
    std::int64_t now = Utc(2026, 6, 30, 23, 59, 58);
    view_->now = now;
    g_LastPurgeDay = PurgeDayNumber(now);
    frame.SetClockSource([&now] { return now; });
    for (int tick = 0; tick < 4; ++tick) {
        frame.OnClockTick();
        const TOptions options = CopyOptions();
        EXPECT_EQ(frame.ClockText(), wxString(CFrameClock::Text(now, options.DataFormat, options.TimeFormat)));
        Settle();
        now += 1;
        view_->now = now;
    }
    EXPECT_EQ(view_->purges, 1);
    EXPECT_EQ(g_LastPurgeDay, PurgeDayNumber(Utc(2026, 7, 1)));
}

TEST_F(MainFrameTest, AboutShowsNameAndVersion) {
    CMainFrame& frame = Open(false);
    auto* about = new CAboutDlg(&frame);
    about->InitDialog();
    EXPECT_EQ(about->FormView().GetText(kAboutProduct), L"Tarnwell for MySQL 5.8");
    ASSERT_NE(about->Link(), nullptr);
    const std::wstring address = g_UiStringTable.GetDialogGroup(kAboutDialog).GetText(kAboutAddress);
    EXPECT_EQ(about->Link()->GetLabel(), wxString(address));
    about->Destroy();
}

TEST_F(MainFrameTest, RunAtLogonQuestionSetsTheOptionsAndTheEntry) {
    const std::string config = (temp_.path() / "config").string();
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = savedConfig ? savedConfig : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    CMainFrame& frame = Open(false);
    struct Case {
        const char* name;
        int button;
        bool tick;
        int autoAfter;
        int showAfter;
        bool written;
    };
    const std::vector<Case> cases{
        {"Yes", wxID_OK, false, 1, 1, true},
        {"No, and the question never comes again", wxID_CANCEL, false, 0, 0, true},
        {"No, don't ask me again", wxID_CANCEL, true, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOptions options = CopyOptions();
        options.AutoStartup = 0;
        options.ShowStartup = 1;
        ReplaceOptions(options);
        fs::remove(AutostartFilePath());
        fs::remove(Data("options.dat"));
        wxTimer answer;
        answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* prompt = dynamic_cast<CStartup*>(window);
                if (!prompt || !prompt->IsModal()) continue;
                answer.Stop();
                if (c.tick) dynamic_cast<wxCheckBox*>(prompt->FindWindow(kStartupDontAsk))->SetValue(true);
                wxCommandEvent click(wxEVT_BUTTON, c.button);
                click.SetEventObject(prompt->FindWindow(c.button));
                prompt->GetEventHandler()->ProcessEvent(click);
            }
        });
        answer.Start(20);
        frame.AskRunAtLogon();
        EXPECT_EQ(CopyOptions().AutoStartup, c.autoAfter);
        EXPECT_EQ(CopyOptions().ShowStartup, c.showAfter);
        EXPECT_EQ(fs::exists(AutostartFilePath()), c.autoAfter == 1);
        EXPECT_EQ(fs::exists(Data("options.dat")), c.written);
    }
    if (saved.empty()) {
        ::unsetenv("XDG_CONFIG_HOME");
    } else {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    }
}

// What the close asks, and what it writes.
class MainFrameCloseTest : public MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        ASSERT_EQ(g_TaskManager.Start(&host_, 0), 1);
    }
    void TearDown() override {
        g_TaskManager.ClearAllTasks();
        g_TaskManager.Stop(1);
        MainFrameTest::TearDown();
    }

    CTaskListItem& AddScriptTask(const std::vector<std::wstring>& statements, bool scheduled) {
        TTask task;
        task.Name = L"script";
        task.Type = 6;
        task.SQLStatements = statements;
        if (scheduled) {
            // Daily, its next run hours away: the task waits.
            const std::int64_t later = CurrentLocalTime64() + 6 * 3600;
            task.UseScheduler = 1;
            task.SchedulerData.SchedulerType = 2;
            task.SchedulerData.DailyType = 0;
            task.SchedulerData.DailyDays = 1;
            task.SchedulerData.BeginDate = later;
            task.SchedulerData.DailyHMS = later;
        }
        CTaskListItem scratch;
        CTaskListItem* item = g_TaskManager.AddTask(scratch, task);
        EXPECT_NE(item, nullptr);
        return *item;
    }

    static std::vector<wxString> Questions() {
        std::vector<wxString> texts;
        for (const auto& box : AnsweredMessages()) {
            if (box.Style & wxYES_NO) texts.push_back(box.Text);
        }
        return texts;
    }

    CHeadlessTaskHost host_;
};

TEST_F(MainFrameCloseTest, NoKeepsTheWindowYesStopsTheTasksAndWritesTheFiles) {
    CTaskListItem& waiting = AddScriptTask({L"SELECT 1"}, true);
    ASSERT_EQ(g_TaskManager.StartTask(waiting, 0), 1);
    ASSERT_TRUE(PumpUntil([&] { return waiting.State == 0; }));
    CMainFrame& frame = Open();
    frame.Close();
    EXPECT_TRUE(frame_);
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0], "Quit the application and stop all tasks?");

    for (const char* file : {"tasks.tsk", "connections.dat", "errors.rpt", "options.dat"}) fs::remove(Data(file));
    QueueMessageAnswer(wxYES);
    frame_->Close();
    ASSERT_TRUE(PumpUntil([&] { return !frame_; }));
    EXPECT_EQ(waiting.State, 1);
    EXPECT_EQ(Questions().size(), 2u);
    for (const char* file : {"tasks.tsk", "connections.dat", "Logs/errors.rpt", "options.dat"})
        EXPECT_TRUE(fs::exists(Data(file))) << file;
}

TEST_F(MainFrameCloseTest, WithEveryTaskStoppedItOnlyAsksToQuit) {
    AddScriptTask({L"SELECT 1"}, false);
    CMainFrame& frame = Open();
    frame.Close();
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0], "Quit the application?");
    EXPECT_TRUE(frame_);
}

TEST_F(MainFrameCloseTest, UnwritableDataFolderShowsEachSaveAndTheCloseGoesOn) {
    CMainFrame& frame = Open();
    // A folder below a plain file can be made by no one, not even root.
    WriteFileBytes(temp_.path() / "plain", "x");
    g_DataFolder = PathToWide(temp_.path() / "plain" / "data") + L"/";
    QueueMessageAnswer(wxYES);
    frame.Close();
    ASSERT_TRUE(PumpUntil([&] { return !frame_; }));
    std::vector<wxString> errors;
    for (const auto& box : AnsweredMessages()) {
        if (box.Style & wxICON_ERROR) errors.push_back(box.Text);
    }
    const std::vector<wxString> expected{"Failed to save the task list file!", "Failed to save the connections file!",
                                         "Failed to save the error reports file!",
                                         "Failed to save the system options file!"};
    EXPECT_EQ(errors, expected);
}

TEST_F(MainFrameCloseTest, SessionEndAsksOnlyWhenTheOptionsWantItAndATaskRuns) {
    CTaskListItem& item = AddScriptTask({L"SELECT 1"}, false);
    CMainFrame& frame = Open();
    struct Case {
        int shutdownWithRunning;
        int state;
        int answer;
        bool asked;
        bool mayEnd;
    };
    const std::vector<Case> cases{
        {1, 2, wxNO, true, false}, {1, 2, wxYES, true, true}, {0, 2, wxNO, false, true},
        {1, 0, wxNO, false, true}, {1, 1, wxNO, false, true},
    };
    for (const Case& c : cases) {
        TOptions options = CopyOptions();
        options.ShutdownWithRunning = c.shutdownWithRunning;
        ReplaceOptions(options);
        item.State = c.state;
        const std::size_t before = Questions().size();
        if (c.asked) QueueMessageAnswer(c.answer);
        EXPECT_EQ(frame.QueryEndSession(), c.mayEnd);
        EXPECT_EQ(Questions().size() - before, c.asked ? 1u : 0u);
    }
    item.State = 1;
    EXPECT_TRUE(frame_);
}

// The modal dialogs on the display, in the order they opened.
std::vector<wxDialog*> ModalDialogs() {
    std::vector<wxDialog*> open;
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) open.push_back(dialog);
    }
    return open;
}

// The button bar of the ribbon that holds that command, on its page.
wxRibbonButtonBar* BarOfCommand(wxWindow& parent, int id) {
    for (wxWindow* child : parent.GetChildren()) {
        if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(child); bar && bar->GetItemById(id)) return bar;
        if (wxRibbonButtonBar* found = BarOfCommand(*child, id)) return found;
    }
    return nullptr;
}

// A dialog opened by a ribbon button takes the pointer, so the bar never sees it leave: under
// the dialog the button shows neither its hover nor its tooltip, and once the dialog is closed
// with the pointer elsewhere the panel's header is not lit.
TEST_F(MainFrameTest, ADialogOpenedFromTheRibbonLeavesNoHoverOrTooltipOnIt) {
    CMainFrame& frame = Open(false);
    wxRibbonButtonBar* bar = BarOfCommand(*frame.Ribbon(), kCommandAbout);
    ASSERT_NE(bar, nullptr);
    wxWindow* page = bar;
    while (page && !dynamic_cast<wxRibbonPage*>(page)) page = page->GetParent();
    ASSERT_NE(page, nullptr);
    frame.Ribbon()->SetActivePage(static_cast<wxRibbonPage*>(page));
    ASSERT_TRUE(PumpUntil([&] { return bar->IsShownOnScreen(); }));
    const wxRect button = bar->GetItemRect(kCommandAbout);
    wxUIActionSimulator user;
    user.MouseMove(bar->ClientToScreen(button.GetPosition() + button.GetSize() / 2));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetHoveredItem() != nullptr; }));

    auto* panel = dynamic_cast<wxRibbonPanel*>(bar->GetParent());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return panel->IsHovered(); }));

    bool looked = false;
    bool hoveredUnder = true;
    bool panelLitUnder = true;
    bool tipUnder = true;
    wxTimer script;
    script.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const std::vector<wxDialog*> open = ModalDialogs();
        if (open.size() != 1 || looked) return;
        looked = true;
        hoveredUnder = bar->GetHoveredItem() != nullptr;
        panelLitUnder = panel->IsHovered();
        tipUnder = bar->GetToolTip() != nullptr;
        // The user goes to the dialog's button, far below the ribbon, and closes it there.
        const wxPoint away = frame.GetScreenRect().GetBottomLeft() + wxPoint(40, -40);
        wxUIActionSimulator().MouseMove(away);
        PumpUntil([&] { return wxGetMousePosition() == away; });
        Settle();
        open.front()->EndModal(wxID_CANCEL);
    });
    script.Start(50);
    user.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return looked && ModalDialogs().empty(); }));
    script.Stop();
    Settle();
    EXPECT_FALSE(hoveredUnder);
    EXPECT_FALSE(panelLitUnder);
    EXPECT_FALSE(tipUnder);
    EXPECT_FALSE(panel->IsHovered()) << "the header stays lit after the dialog closed";
}

// SIGTERM with dialogs open, one opened from within the other as a user leaves them: each
// dialog ends, innermost first, the window goes only once every dialog's code has returned
// (they live on its callers' stacks), and the task list and the options are written.
TEST_F(MainFrameCloseTest, SigtermWithDialogsOpenEndsThemFirstAndThenTheWindow) {
    TTask edited = AddScriptTask({L"SELECT 1"}, false).Task;
    const auto box = [](CMainFrame& frame) {
        tw::ui::ShowMessage("Do you want to save the changes?", wxYES_NO | wxICON_QUESTION, &frame);
    };
    struct Case {
        const char* what;
        std::function<void(CMainFrame&)> outer;
        std::function<void(CMainFrame&)> inner;
    };
    const std::vector<Case> cases{
        {"the task types, and the run-at-logon question", [](CMainFrame& f) { f.RunCommand(40102); },
         [](CMainFrame& f) { f.AskRunAtLogon(); }},
        {"a wizard, and a message box", [](CMainFrame& f) { f.RunCommand(40190); }, box},
        {"the editor, and a message box", [&edited](CMainFrame& f) { EditTask(&f, edited); }, box},
    };
    const RealMessageBoxes real;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMainFrame& frame = Open();
        for (const char* file : {"tasks.tsk", "options.dat"}) fs::remove(Data(file));
        bool outerReturned = false;
        bool innerReturned = false;
        frame.CallAfter([&] {
            c.outer(frame);
            outerReturned = true;
        });
        bool innerAsked = false;
        bool raised = false;
        wxTimer script;
        script.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            const std::size_t open = ModalDialogs().size();
            if (open == 1 && !innerAsked) {
                innerAsked = true;
                frame.CallAfter([&] {
                    c.inner(frame);
                    innerReturned = true;
                });
            } else if (open == 2 && !raised) {
                raised = true;
                std::raise(SIGTERM);
            }
        });
        script.Start(50);
        EXPECT_TRUE(PumpUntil([&] { return raised && !frame_; }));
        script.Stop();
        EXPECT_TRUE(outerReturned);
        EXPECT_TRUE(innerReturned);
        EXPECT_TRUE(ModalDialogs().empty());
        EXPECT_TRUE(fs::exists(Data("tasks.tsk")));
        EXPECT_TRUE(fs::exists(Data("options.dat")));
        // The window that closed left no dialog behind.
        Settle();
    }
}

// A server that takes the connection and never says a word: a test of the FTP settings waits
// on it until the socket closes.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { Close(); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int Port() const { return port_; }
    // Ends every connection it holds: the client then fails at once.
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// SIGTERM while the FTP settings' test waits on a server that does not answer: the wait ends
// through its own cancel, the dialogs and the window go, and the test, still running, later
// ends into state of its own, never into the stack of the code that had started it.
TEST_F(MainFrameCloseTest, SigtermWhileAConnectionTestWaitsEndsTheWaitAndTheTestOwnsItsResult) {
    SilentServer server;
    ASSERT_NE(server.Port(), 0);
    CMainFrame& frame = Open();
    bool settingsReturned = false;
    frame.CallAfter([&] {
        TFTPConnect ftp;
        ftp.Host = L"127.0.0.1";
        ftp.Port = server.Port();
        ftp.Username = L"user";
        ftp.Password = L"pw";
        EditFtpSettings(&frame, ftp);
        settingsReturned = true;
    });
    bool pressed = false;
    bool raised = false;
    wxTimer script;
    script.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const std::vector<wxDialog*> open = ModalDialogs();
        if (open.size() == 1 && !pressed) {
            pressed = true;
            wxDialog* settings = open.front();
            // From the settings' own loop: the press runs the wait's loop inside it.
            settings->CallAfter([settings] {
                wxCommandEvent click(wxEVT_BUTTON, IDC_TEST_CONNECTION);
                click.SetEventObject(settings->FindWindow(IDC_TEST_CONNECTION));
                settings->GetEventHandler()->ProcessEvent(click);
            });
        } else if (open.size() == 2 && dynamic_cast<CConnectWaitDlg*>(open.back()) && !raised) {
            raised = true;
            std::raise(SIGTERM);
        }
    });
    script.Start(50);
    ASSERT_TRUE(PumpUntil([&] { return raised && !frame_; }));
    script.Stop();
    EXPECT_TRUE(settingsReturned);
    EXPECT_TRUE(ModalDialogs().empty());
    EXPECT_TRUE(AnsweredMessages().empty()) << "a result was told while the program ended";
    // The test left running fails now and writes what it found: its thread is given a moment to
    // do so inside this test, where the sanitizers would name a write into freed state. It may
    // take longer on a loaded machine, which only moves that check later, never fails the test.
    server.Close();
    const auto moment = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    PumpUntil([&] { return std::chrono::steady_clock::now() >= moment; });
}

TEST_F(MainFrameCloseTest, SigtermDuringARunEndsItAndSavesTheTaskList) {
    TW_REQUIRE_PEER(peer, FindMariaDb());
    ScratchDatabase db(peer);
    CTaskListItem& item = AddScriptTask({L"SELECT SLEEP(3600)"}, false);
    {
        const auto table = LockTaskTable();
        item.Task.SourceServer = PeerConnection(peer);
        item.Task.SourceServer.DatabaseName = db.wname();
    }
    ASSERT_EQ(CreateTaskLogFolder(item.Task.ID), 0);
    Open();
    fs::remove(Data("tasks.tsk"));
    ASSERT_EQ(g_TaskManager.RunTaskNow(item), 1);
    ASSERT_TRUE(
        PumpUntil([&] { return HasText(CurrentRunLog(item.LogSetId), L"Running..."); }));
    std::raise(SIGTERM);
    ASSERT_TRUE(PumpUntil([&] { return !frame_; }));
    EXPECT_TRUE(AnsweredMessages().empty());
    EXPECT_TRUE(PumpUntil([&] { return HasText(CurrentRunLog(item.LogSetId), L"Stopped by the user."); }));
    EXPECT_EQ(item.State, 1);
    ASSERT_TRUE(fs::exists(Data("tasks.tsk")));
}

}  // namespace
}  // namespace tw::test
