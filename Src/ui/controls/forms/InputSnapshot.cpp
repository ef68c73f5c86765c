/*
 * Builds one text from the current values of the input controls under a window, so that two calls
 * can be compared. Walk visits the window and its children depth first, in child-list order, and
 * leaves out top-level windows and windows named kFollowsOtherInput. AddValue writes one line per
 * recognised control, and AddTree writes each tree item's text and state.
 */
#include "ui/controls/forms/InputSnapshot.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combo.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "ui/controls/trees/TriStateTreeCtrl.h"

namespace {

void AddTree(std::wstring& out, const wxTreeCtrl& tree, const wxTreeItemId& item) {
    if (!item.IsOk()) return;
    // A tri-state tree reports its own check state; any other tree falls back to the item's
    // toolkit state.
    const auto* states = dynamic_cast<const CTriStateTreeCtrl*>(&tree);
    // A hidden root is not written, but its children still are.
    if (item != tree.GetRootItem() || !tree.HasFlag(wxTR_HIDE_ROOT)) {
        out += tree.GetItemText(item).ToStdWstring() + L"=";
        out += std::to_wstring(states ? states->GetCheckState(item) : tree.GetItemState(item)) + L";";
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie)) {
        AddTree(out, tree, child);
    }
}

void AddValue(std::wstring& out, const wxWindow& window) {
    // Casts are tried in this order and the first match wins, so each control is written at most
    // once.
    if (const auto* text = dynamic_cast<const wxTextCtrl*>(&window)) {
        out += text->GetValue().ToStdWstring();
    } else if (const auto* box = dynamic_cast<const wxCheckBox*>(&window)) {
        // The three-state value as a number, so an indeterminate box differs from both the checked
        // and the unchecked state.
        out += std::to_wstring(static_cast<int>(box->Get3StateValue()));
    } else if (const auto* radio = dynamic_cast<const wxRadioButton*>(&window)) {
        out += radio->GetValue() ? L"1" : L"0";
    } else if (const auto* combo = dynamic_cast<const wxComboBox*>(&window)) {
        // Both the selection index and the text: selection 2 with text abc gives 2:abc, since an
        // editable combo can change either alone.
        out += std::to_wstring(combo->GetSelection()) + L":" + combo->GetValue().ToStdWstring();
    } else if (const auto* choice = dynamic_cast<const wxChoice*>(&window)) {
        out += std::to_wstring(choice->GetSelection());
    } else if (const auto* ctrl = dynamic_cast<const wxComboCtrl*>(&window)) {
        out += ctrl->GetValue().ToStdWstring();
    } else if (const auto* slider = dynamic_cast<const wxSlider*>(&window)) {
        out += std::to_wstring(slider->GetValue());
    } else if (const auto* date = dynamic_cast<const wxDatePickerCtrl*>(&window)) {
        // An invalid date writes an empty value, still followed by the line end.
        out += date->GetValue().IsValid() ? date->GetValue().FormatISODate().ToStdWstring() : std::wstring();
    } else if (const auto* tree = dynamic_cast<const wxTreeCtrl*>(&window)) {
        AddTree(out, *tree, tree->GetRootItem());
    } else if (const auto* list = dynamic_cast<const wxListCtrl*>(&window)) {
        // Each row ends with ';', so text moved between rows still changes the snapshot; only the
        // item text of each row is read.
        for (long row = 0; row < list->GetItemCount(); ++row) out += list->GetItemText(row).ToStdWstring() + L";";
    } else if (const auto* grid = dynamic_cast<const wxGrid*>(&window)) {
        for (int row = 0; row < grid->GetNumberRows(); ++row) {
            for (int column = 0; column < grid->GetNumberCols(); ++column) {
                out += grid->GetCellValue(row, column).ToStdWstring() + L";";
            }
        }
    } else if (const auto* listBox = dynamic_cast<const wxListBox*>(&window)) {
        for (unsigned row = 0; row < listBox->GetCount(); ++row) out += listBox->GetString(row).ToStdWstring() + L";";
    } else {
        // A window of no listed kind adds nothing, not even a line end.
        return;
    }
    out += L"\n";
}

void Walk(std::wstring& out, const wxWindow& window) {
    // Skipping a named window also skips all of its children.
    if (window.GetName() == kFollowsOtherInput) return;
    AddValue(out, window);
    // A grid's own windows and a combo box's list hold nothing more than the control says.
    if (dynamic_cast<const wxGrid*>(&window) || dynamic_cast<const wxComboCtrl*>(&window)) return;
    for (const wxWindow* child : window.GetChildren()) {
        // Top-level children, such as dialogs opened from this one, are left out.
        if (!child->IsTopLevel()) Walk(out, *child);
    }
}

}  // namespace

std::wstring InputSnapshot(const wxWindow& root) {
    std::wstring out;
    Walk(out, root);
    return out;
}
