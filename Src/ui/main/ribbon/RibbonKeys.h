// The keyboard's way to the ribbon's commands, as a GTK user expects it: shortcuts for the
// commands used most, F10 for a menu that holds every ribbon page, and Alt with a page's
// underlined letter for that page's menu. Data and plain functions; the frame makes the
// accelerator table and the menus from them.
#pragma once

#include <string>
#include <vector>

struct TRibbonPage;

// A command and the key that runs it from anywhere in the window. Modifiers are wxACCEL_*.
struct TCommandKey {
    int Command;
    int Modifiers;
    int Key;  // a letter, a character or a WXK_ code
};

// Ctrl+N new task, Ctrl+R run now, Ctrl+S / Ctrl+O save and load the task list, Ctrl+, the
// general options, F1 the online help, Ctrl+Q quit.
const std::vector<TCommandKey>& CommandKeys();
// The key of a command, as a menu shows it ("Ctrl+N"); empty when it has none.
std::wstring CommandKeyText(int command);

// Ids of the menus the keys open, beside the commands: F10 the menu of every page, and one per
// ribbon page (its position added).
inline constexpr int kKeyboardMenuAll = 40600;
inline constexpr int kKeyboardMenuPageFirst = 40601;
inline constexpr int kKeyboardMenuPageLast = 40609;
bool IsKeyboardMenu(int id);

// The captions with one letter of each marked for the keyboard ("&Tasks"): the first letter
// of a caption that no caption before it took, else its first letter or digit, else none.
// An "&" already in a caption is doubled first, so it shows as itself.
std::vector<std::wstring> MnemonicCaptions(const std::vector<std::wstring>& captions);
// The letter marked in such a caption, lower case; 0 when none.
wchar_t MnemonicLetter(const std::wstring& caption);
