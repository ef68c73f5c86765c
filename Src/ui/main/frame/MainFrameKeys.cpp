// The window's keys: the accelerator table of the commands used most, and the menus F10 and
// Alt with a page's letter open, which hold the ribbon's commands so that every one of them can
// be reached without the mouse (the ribbon's buttons take no keyboard focus).
#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/ribbon/bar.h>

#include <cwctype>
#include <memory>

#include "ui/controls/texts/UiStringTable.h"
#include "ui/main/frame/MainFrame.h"
#include "ui/main/ribbon/RibbonKeys.h"
#include "ui/main/ribbon/RibbonLayout.h"

namespace {

// The caption half of the command's ribbon text, with the description that SplitCommandText splits
// off dropped.
std::wstring CaptionOf(int id) {
    return tw::frame::SplitCommandText(g_UiStringTable.GetGroup(L"RibbonBar").GetText(id)).Caption;
}

// Page titles in ribbon order, marked together by MnemonicCaptions so each letter is unique among
// the pages; index i stays page i, which the Alt keys and ShowKeyboardMenu both rely on.
std::vector<std::wstring> PageCaptions() {
    std::vector<std::wstring> captions;
    for (const TRibbonPage& page : RibbonPages())
        captions.push_back(g_UiStringTable.GetGroup(L"RibbonBar").GetText(page.Id));
    return MnemonicCaptions(captions);
}

// Only these kinds run a command from a menu item; edits, labels and combos are left out of the
// keyboard menus.
bool IsButton(const TRibbonElement& element) {
    return element.Kind == TRibbonKind::Button || element.Kind == TRibbonKind::Hybrid ||
           element.Kind == TRibbonKind::Toggle;
}

}  // namespace

// The command keys come first, each sent as its command's menu id; then Alt plus each page's
// marked letter is sent as kKeyboardMenuPageFirst + page index, which ShowKeyboardMenu turns back
// into the page.
void CMainFrame::BuildKeyboardAccess() {
    std::vector<wxAcceleratorEntry> entries;
    for (const TCommandKey& key : CommandKeys())
        entries.emplace_back(key.Modifiers, key.Key, MenuItemIdOf(key.Command));
    const std::vector<std::wstring> pages = PageCaptions();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const wchar_t letter = MnemonicLetter(pages[i]);
        // A page whose caption got no marked letter has no Alt key.
        if (letter == 0) continue;
        // Letter keys are matched by their upper-case code, so a marked 'h' is bound as Alt+H.
        entries.emplace_back(wxACCEL_ALT, static_cast<int>(std::towupper(static_cast<wint_t>(letter))),
                             MenuItemIdOf(kKeyboardMenuPageFirst + static_cast<int>(i)));
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

// Gathers the page's buttons in panel order and marks all their captions in one call, so the
// letters are unique within this menu alone.
void CMainFrame::FillPageMenu(wxMenu& menu, std::size_t pageIndex) {
    std::vector<const TRibbonElement*> elements;
    std::vector<std::wstring> captions;
    for (const TRibbonPanel& panel : RibbonPages()[pageIndex].Panels) {
        for (const TRibbonElement& element : panel.Elements) {
            if (!IsButton(element)) continue;
            elements.push_back(&element);
            captions.push_back(CaptionOf(element.Id));
        }
    }
    // marked[i] belongs to elements[i]: MnemonicCaptions keeps the order it was given.
    const std::vector<std::wstring> marked = MnemonicCaptions(captions);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const int id = elements[i]->Id;
        wxString text = marked[i];
        if (const std::wstring key = CommandKeyText(id); !key.empty()) text += L"\t" + key;
        const TCommandUiState state = CommandState(id);
        wxMenuItem* item = nullptr;
        if (elements[i]->Kind == TRibbonKind::Toggle) {
            item = menu.AppendCheckItem(MenuItemIdOf(id), text);
            item->Check(state.Checked);
        } else {
            item = menu.Append(MenuItemIdOf(id), text);
        }
        item->Enable(state.Enabled);
        // New task is followed by a submenu of the task types, as in the ribbon's drop-down.
        if (id == kCommandNewTask)
            menu.AppendSubMenu(MakeNewTaskMenu(), g_UiStringTable.GetGroup(L"RibbonBar").GetText(40189));
    }
}

// id is kKeyboardMenuAll (F10) or kKeyboardMenuPageFirst plus a page index (Alt with the page's
// letter).
void CMainFrame::ShowKeyboardMenu(int id) {
    if (!ribbon_ || !IsShownOnScreen()) return;
    // Brings the ribbon's and top row's states up to date before the menu reads CommandState for
    // each item.
    RefreshCommandStates();
    wxMenu menu;
    wxPoint at(0, 0);
    if (id == kKeyboardMenuAll) {
        const std::vector<std::wstring> pages = PageCaptions();
        for (std::size_t i = 0; i < pages.size(); ++i) {
            auto pageMenu = std::make_unique<wxMenu>();
            FillPageMenu(*pageMenu, i);
            menu.AppendSubMenu(pageMenu.release(), pages[i]);
        }
        menu.AppendSeparator();
        // Two more commands after the pages' submenus, captioned, keyed and enabled like the page
        // items.
        for (const int command : {40118, 40119}) {
            wxString text = CaptionOf(command);
            if (const std::wstring key = CommandKeyText(command); !key.empty()) text += L"\t" + key;
            menu.Append(MenuItemIdOf(command), text)->Enable(CommandState(command).Enabled);
        }
        menu.Append(MenuItemIdOf(kCommandExit), L"E&xit\t" + CommandKeyText(kCommandExit));
        // Opens under the Main tool when the top row exists, otherwise at the window's top-left
        // corner.
        if (topRow_) at = topRow_->GetPosition() + topRow_->GetToolRect(kMainMenuTool).GetBottomLeft();
    } else {
        const auto page = static_cast<std::size_t>(id - kKeyboardMenuPageFirst);
        // An id past the last page opens nothing.
        if (page >= RibbonPages().size()) return;
        // The page the keys chose is the one the ribbon shows while its menu is open.
        ribbon_->SetActivePage(page);
        ribbon_->Update();
        at = ribbon_->GetPosition() + wxPoint(0, ribbon_->GetSize().y);
        FillPageMenu(menu, page);
    }
    // PopupMenu returns only when the menu closes, so the flag is set for exactly the time the
    // menu is open.
    keyboardMenuOpen_ = true;
    PopupMenu(&menu, at);
    keyboardMenuOpen_ = false;
}
