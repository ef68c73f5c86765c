// What the ribbon, the "Main" menu, the quick-access bar, the look menu and the tray menu
// hold, as data: the frame builds its widgets from these tables and takes every caption from
// the UI-text group "RibbonBar" by the element's id.
#pragma once

#include <vector>

enum class TRibbonKind { Button, Hybrid, Toggle, Edit, Label, Combo };

struct TRibbonElement {
    int Id;
    TRibbonKind Kind = TRibbonKind::Button;
    int Image = 0;  // index into the page's large or small strip
    bool Large = true;
    int Width = 0;  // pixels, for an edit or a combo box
};

struct TRibbonPanel {
    int Id;
    std::vector<TRibbonElement> Elements;
};

struct TRibbonPage {
    int Id;
    int LargeImages;  // image ids of the page's strips (32 and 16 pixels)
    int SmallImages;
    std::vector<TRibbonPanel> Panels;
};

inline constexpr int kCommandExit = 57665;
inline constexpr int kCommandNewTask = 40102;
inline constexpr int kCommandShowErrorReports = 40181;
inline constexpr int kCommandShowTaskLogs = 40182;
inline constexpr int kCommandAbout = 40178;
inline constexpr int kCommandShowWindow = 40187;
inline constexpr int kCommandStatusLink = 40210;
inline constexpr int kClockPane = 40211;
inline constexpr int kSkinButton = 40220;
// The "Main" menu's button, left of the quick-access buttons.
inline constexpr int kMainMenuTool = 40186;
inline constexpr int kServiceState = 40142;
inline constexpr int kServiceStartType = 40144;
inline constexpr int kServiceStart = 40151;
inline constexpr int kServiceStop = 40152;
inline constexpr int kRibbonFirstCommand = 40100;
inline constexpr int kRibbonLastCommand = 40199;

const std::vector<TRibbonPage>& RibbonPages();

// One entry of a menu: an id, or 0 for a separator.
struct TMenuEntry {
    int Id;
    int Image = -1;  // index into the menu strips (images 245 and 246), -1 none
};
// "Main": new task (with its types), save and load the task list, general options, exit.
const std::vector<TMenuEntry>& MainMenuEntries();
// The quick-access bar's default buttons.
const std::vector<TMenuEntry>& QuickAccessEntries();
// 40187, a separator, exit.
const std::vector<TMenuEntry>& TrayMenuEntries();

struct TLookEntry {
    int Id;
    const wchar_t* Name;
};
// 32831 "Blue Theme" to 32834 "Aqua Theme".
const std::vector<TLookEntry>& LookMenuEntries();

// Menu items, like windows, take ids below 32767: a command's item gets another number, mapped
// back when it is chosen. Other numbers (the tool bar's own) pass unchanged.
int MenuItemIdOf(int command);
int CommandOfMenuItem(int itemId);
