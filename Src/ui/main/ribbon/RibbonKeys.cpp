/*
 * Holds the fixed table of command shortcuts and helpers that turn it, and ribbon captions, into
 * key text and mnemonics. CommandKeyText formats a command's entry through wxAcceleratorEntry.
 * MnemonicCaptions gives each caption in a list one '&' marker, avoiding letters taken by earlier
 * captions in the same list; MnemonicLetter reads that marker back.
 */
#include "ui/main/ribbon/RibbonKeys.h"

#include <wx/accel.h>
#include <wx/defs.h>

#include <cwctype>
#include <set>

#include "ui/main/ribbon/RibbonLayout.h"

const std::vector<TCommandKey>& CommandKeys() {
    // Built on the first call; CommandKeyText uses the first entry it finds for a command.
    static const std::vector<TCommandKey> keys{
        {kCommandNewTask, wxACCEL_CTRL, 'N'}, {40124, wxACCEL_CTRL, 'R'},
        {40118, wxACCEL_CTRL, 'S'},           {40119, wxACCEL_CTRL, 'O'},
        {40132, wxACCEL_CTRL, ','},           {40162, wxACCEL_NORMAL, WXK_F1},
        {kCommandExit, wxACCEL_CTRL, 'Q'},    {kKeyboardMenuAll, wxACCEL_NORMAL, WXK_F10},
    };
    return keys;
}

std::wstring CommandKeyText(int command) {
    for (const TCommandKey& key : CommandKeys()) {
        if (key.Command == command) return wxAcceleratorEntry(key.Modifiers, key.Key).ToString().ToStdWstring();
    }
    // A command with no entry has no key text.
    return {};
}

// Both ends of the range are included.
bool IsKeyboardMenu(int id) { return id >= kKeyboardMenuAll && id <= kKeyboardMenuPageLast; }

// Example: {"Run Now", "Reset"} gives "&Run Now", taking 'r'. "Reset" then has no free word start,
// so the second pass marks its first free letter, giving "R&eset". Letters are compared in lower
// case.
std::vector<std::wstring> MnemonicCaptions(const std::vector<std::wstring>& captions) {
    std::vector<std::wstring> marked;
    std::set<wchar_t> taken;
    for (const std::wstring& caption : captions) {
        std::wstring text;
        // A literal '&' is doubled so it still shows as an ampersand, and the scans below step
        // over each doubled pair.
        for (const wchar_t c : caption) text += c == L'&' ? std::wstring(L"&&") : std::wstring(1, c);
        std::size_t at = std::wstring::npos;
        std::size_t firstUsable = std::wstring::npos;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'&') {
                ++i;
                continue;
            }
            if (!std::iswalnum(static_cast<wint_t>(text[i]))) continue;
            if (firstUsable == std::wstring::npos) firstUsable = i;
            const auto letter = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i])));
            // Word starts first: "Run &Now" reads better than "R&un Now".
            const bool wordStart = i == 0 || text[i - 1] == L' ';
            if (wordStart && taken.count(letter) == 0) {
                at = i;
                break;
            }
        }
        if (at == std::wstring::npos) {
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] == L'&') {
                    ++i;
                    continue;
                }
                const auto letter = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i])));
                if (std::iswalnum(static_cast<wint_t>(text[i])) && taken.count(letter) == 0) {
                    at = i;
                    break;
                }
            }
        }
        // When every letter is taken, the first usable letter is marked anyway, which repeats a
        // mnemonic. A caption with no letters or digits stays unmarked.
        if (at == std::wstring::npos) at = firstUsable;
        if (at != std::wstring::npos) {
            taken.insert(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[at]))));
            text.insert(at, 1, L'&');
        }
        marked.push_back(text);
    }
    return marked;
}

// Example: "R&&D &Tools" skips the doubled pair and returns 't'. A caption with no single '&', or
// with '&' as its last character, gives 0.
wchar_t MnemonicLetter(const std::wstring& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(caption[i + 1])));
    }
    return 0;
}
