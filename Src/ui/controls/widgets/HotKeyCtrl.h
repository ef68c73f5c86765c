// The hot-key capture control: an edit that takes the next key combination typed into it and
// shows it as "Ctrl+Alt+M". It keeps the stored form, one word with the Windows virtual-key
// code in its low byte and the modifier bits (1 Shift, 2 Ctrl, 4 Alt, 8 extended key) in its
// high byte, through one table of the toolkit's key codes.
#pragma once

#include <functional>
#include <string>

class wxTextCtrl;

// The virtual-key code of a toolkit key code (letters, digits, function, editing, cursor and
// key-pad keys), or 0 for a key that cannot be a hot key.
int VirtualKeyOfKeyCode(int keyCode);
// Whether the key is one of the extended keys (editing and cursor keys).
bool IsExtendedVirtualKey(int virtualKey);
// The word of a key pressed with modifiers, or 0 when the key cannot be a hot key.
int HotKeyWordOf(int keyCode, bool shift, bool control, bool alt);
// "Ctrl+Shift+F5"; an empty text for 0.
std::wstring HotKeyText(int word);

class CHotKeyCtrl {
public:
    // Takes over the key presses of `edit`; `changed` hears every new word.
    CHotKeyCtrl(wxTextCtrl& edit, std::function<void(int)> changed);

    void SetHotKey(int word);
    int GetHotKey() const { return word_; }

private:
    wxTextCtrl& edit_;
    std::function<void(int)> changed_;
    int word_ = 0;
};
