/*
 * Maps toolkit key codes to stored hot-key words and words to shown text, and turns a text control
 * into a capture field. Key-down builds the word, stores it through SetHotKey and then tells the
 * callback. The char handler drops the typed character, so the edit shows only the text that
 * SetHotKey writes.
 */
#include "ui/controls/widgets/HotKeyCtrl.h"

#include <wx/defs.h>
#include <wx/event.h>
#include <wx/textctrl.h>

#include <array>

namespace {

struct KeyRow {
    int keyCode;     // the toolkit's code
    int virtualKey;  // the stored code
    const wchar_t* name;
    // When true, the word gets the kExtended bit in its high byte.
    bool extended;
};

// The one table between the toolkit's key codes, the stored codes and the shown names. Letters
// and digits share their codes in both and are handled apart.
constexpr std::array kKeys{
    KeyRow{WXK_F1, 0x70, L"F1", false},
    KeyRow{WXK_F2, 0x71, L"F2", false},
    KeyRow{WXK_F3, 0x72, L"F3", false},
    KeyRow{WXK_F4, 0x73, L"F4", false},
    KeyRow{WXK_F5, 0x74, L"F5", false},
    KeyRow{WXK_F6, 0x75, L"F6", false},
    KeyRow{WXK_F7, 0x76, L"F7", false},
    KeyRow{WXK_F8, 0x77, L"F8", false},
    KeyRow{WXK_F9, 0x78, L"F9", false},
    KeyRow{WXK_F10, 0x79, L"F10", false},
    KeyRow{WXK_F11, 0x7A, L"F11", false},
    KeyRow{WXK_F12, 0x7B, L"F12", false},
    KeyRow{WXK_INSERT, 0x2D, L"Ins", true},
    KeyRow{WXK_DELETE, 0x2E, L"Del", true},
    KeyRow{WXK_HOME, 0x24, L"Home", true},
    KeyRow{WXK_END, 0x23, L"End", true},
    KeyRow{WXK_PAGEUP, 0x21, L"Page Up", true},
    KeyRow{WXK_PAGEDOWN, 0x22, L"Page Down", true},
    KeyRow{WXK_LEFT, 0x25, L"Left", true},
    KeyRow{WXK_UP, 0x26, L"Up", true},
    KeyRow{WXK_RIGHT, 0x27, L"Right", true},
    KeyRow{WXK_DOWN, 0x28, L"Down", true},
    KeyRow{WXK_SPACE, 0x20, L"Space", false},
    KeyRow{WXK_PAUSE, 0x13, L"Pause", false},
    KeyRow{WXK_NUMPAD0, 0x60, L"Num 0", false},
    KeyRow{WXK_NUMPAD1, 0x61, L"Num 1", false},
    KeyRow{WXK_NUMPAD2, 0x62, L"Num 2", false},
    KeyRow{WXK_NUMPAD3, 0x63, L"Num 3", false},
    KeyRow{WXK_NUMPAD4, 0x64, L"Num 4", false},
    KeyRow{WXK_NUMPAD5, 0x65, L"Num 5", false},
    KeyRow{WXK_NUMPAD6, 0x66, L"Num 6", false},
    KeyRow{WXK_NUMPAD7, 0x67, L"Num 7", false},
    KeyRow{WXK_NUMPAD8, 0x68, L"Num 8", false},
    KeyRow{WXK_NUMPAD9, 0x69, L"Num 9", false},
    KeyRow{WXK_NUMPAD_MULTIPLY, 0x6A, L"Num *", false},
    KeyRow{WXK_NUMPAD_ADD, 0x6B, L"Num +", false},
    KeyRow{WXK_NUMPAD_SUBTRACT, 0x6D, L"Num -", false},
    KeyRow{WXK_NUMPAD_DIVIDE, 0x6F, L"Num /", true},
};

// Tests upper case only; VirtualKeyOfKeyCode folds lower-case letters first.
bool IsLetterOrDigit(int code) { return (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'); }

// These are the modifier bits as they sit in the word's high byte.
constexpr int kShift = 1;
constexpr int kControl = 2;
constexpr int kAlt = 4;
constexpr int kExtended = 8;

}  // namespace

int VirtualKeyOfKeyCode(int keyCode) {
    // Folding lower case to upper makes 'a' and 'A' give the same code, 0x41.
    if (keyCode >= 'a' && keyCode <= 'z') keyCode -= 'a' - 'A';
    if (IsLetterOrDigit(keyCode)) return keyCode;
    for (const KeyRow& row : kKeys)
        if (row.keyCode == keyCode) return row.virtualKey;
    // 0 marks a key that cannot be a hot key, and the callers test for it.
    return 0;
}

bool IsExtendedVirtualKey(int virtualKey) {
    for (const KeyRow& row : kKeys)
        if (row.virtualKey == virtualKey) return row.extended;
    return false;
}

int HotKeyWordOf(int keyCode, bool shift, bool control, bool alt) {
    const int key = VirtualKeyOfKeyCode(keyCode);
    if (key == 0) return 0;
    const int bits = (shift ? kShift : 0) | (control ? kControl : 0) | (alt ? kAlt : 0) |
                     (IsExtendedVirtualKey(key) ? kExtended : 0);
    // Example: Ctrl+Shift+Home gives bits 1|2|8 = 11 and key 0x24, so the word is 11*256+0x24 =
    // 0x0B24.
    return bits * 256 + key;
}

std::wstring HotKeyText(int word) {
    const int key = word & 0xFF;
    // Masking ignores any bits above the second byte.
    const int bits = (word >> 8) & 0xFF;
    // A word that has modifier bits but key 0 also gives an empty text.
    if (key == 0) return {};
    std::wstring text;
    // The prefixes always come in the order Ctrl, Shift, Alt. The extended bit is never shown.
    if (bits & kControl) text += L"Ctrl+";
    if (bits & kShift) text += L"Shift+";
    if (bits & kAlt) text += L"Alt+";
    if (IsLetterOrDigit(key)) return text + static_cast<wchar_t>(key);
    for (const KeyRow& row : kKeys)
        if (row.virtualKey == key) return text + row.name;
    // A key not in the table is shown by its number: word 0x0290 gives "Ctrl+Key 144".
    return text + L"Key " + std::to_wstring(key);
}

CHotKeyCtrl::CHotKeyCtrl(wxTextCtrl& edit, std::function<void(int)> changed)
    : edit_(edit), changed_(std::move(changed)) {
    edit_.Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int code = event.GetKeyCode();
        // Tab still moves on; Backspace clears the combination.
        if (code == WXK_TAB) {
            event.Skip();
            return;
        }
        // Backspace gives word 0, which clears the field and tells the callback.
        const int word =
            code == WXK_BACK ? 0 : HotKeyWordOf(code, event.ShiftDown(), event.ControlDown(), event.AltDown());
        // An unmappable key, such as Shift alone or Escape, keeps the current combination. The
        // event isn't skipped, so the edit never sees it.
        if (word == 0 && code != WXK_BACK) return;
        SetHotKey(word);
        if (changed_) changed_(word_);
    });
    // The typed character must not reach the edit; Tab's goes on, as the keys move on by it.
    edit_.Bind(wxEVT_CHAR, [](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_TAB) event.Skip();
    });
}

void CHotKeyCtrl::SetHotKey(int word) {
    word_ = word;
    // ChangeValue sends no text event, and changed_ is not called, so setting the key from code
    // notifies no one.
    edit_.ChangeValue(HotKeyText(word));
}
