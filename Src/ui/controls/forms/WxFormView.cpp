/*
 * Keeps one entry per template control, in the order the builder adds them: its id, control kind,
 * kit-button and group-start flags, and its wx window. Each query looks up the first entry with
 * the id by a linear search. SetText, Enable and Show instead act on every entry with that id. An
 * unknown id, or a window of the wrong class, gives a neutral result: an empty text, kUnchecked,
 * -1, 0 or nullptr. Check states map the wx three-state values onto kChecked, kIndeterminate and
 * kUnchecked.
 */
#include "ui/controls/forms/WxFormView.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace {

wxString ToWx(const std::wstring& text) { return wxString(text); }

}  // namespace

void CWxFormView::AddControl(const TTemplateControl& control, wxWindow* window) {
    // Entries with a duplicate id are kept, so Position and Find see only the first of them, while
    // the loops of SetText, Enable and Show reach them all.
    entries_.push_back({control.Id, control.Control, control.KitButton, control.GroupStart, window});
}

// Linear scan over the entries; returns -1 when no entry has the id.
std::ptrdiff_t CWxFormView::Position(int id) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].Id == id) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

const CWxFormView::Entry* CWxFormView::Find(int id) const {
    const std::ptrdiff_t at = Position(id);
    // The pointer points into entries_, so a later AddControl may move the vector and leave it
    // dangling.
    return at < 0 ? nullptr : &entries_[static_cast<std::size_t>(at)];
}

wxWindow* CWxFormView::Window(int id) const {
    const Entry* entry = Find(id);
    return entry ? entry->Window : nullptr;
}

std::vector<wxWindow*> CWxFormView::Windows() const {
    std::vector<wxWindow*> windows;
    for (const Entry& entry : entries_) windows.push_back(entry.Window);
    return windows;
}

int CWxFormView::IdOf(const wxWindow* window) const {
    for (const Entry& entry : entries_) {
        if (entry.Window == window) return entry.Id;
    }
    return kIdUnnamedLabel;
}

TFormControl CWxFormView::Control(int id) const {
    const Entry* entry = Find(id);
    return entry ? entry->Control : TFormControl::None;
}

bool CWxFormView::IsKitButton(int id) const {
    const Entry* entry = Find(id);
    return entry && entry->Kit;
}

std::wstring CWxFormView::GetText(int id) const {
    const Entry* entry = Find(id);
    if (!entry) return {};
    // Text and combo controls give their edited value; any other control gives its label.
    if (auto* text = dynamic_cast<wxTextCtrl*>(entry->Window)) return text->GetValue().ToStdWstring();
    if (auto* combo = dynamic_cast<wxComboBox*>(entry->Window)) return combo->GetValue().ToStdWstring();
    return entry->Window->GetLabel().ToStdWstring();
}

// Every label without a name shares one id, and one text of the table serves them all.
void CWxFormView::SetText(int id, const std::wstring& text) {
    for (const Entry& entry : entries_) {
        if (entry.Id != id) continue;
        if (auto* edit = dynamic_cast<wxTextCtrl*>(entry.Window)) {
            // ChangeValue, unlike SetValue, sends no text-change event, so a value written here
            // does not look like a user's edit.
            edit->ChangeValue(ToWx(text));
        } else if (auto* combo = dynamic_cast<wxComboBox*>(entry.Window)) {
            combo->ChangeValue(ToWx(text));
        } else if (entry.Control != TFormControl::Placeholder) {
            entry.Window->SetLabel(ToWx(text));
        }
    }
}

int CWxFormView::GetCheck(int id) const {
    const Entry* entry = Find(id);
    if (!entry) return kUnchecked;
    if (auto* check = dynamic_cast<wxCheckBox*>(entry->Window)) {
        // Get3StateValue also answers for a two-state box, with only checked or unchecked.
        switch (check->Get3StateValue()) {
            case wxCHK_CHECKED:
                return kChecked;
            case wxCHK_UNDETERMINED:
                return kIndeterminate;
            default:
                return kUnchecked;
        }
    }
    // A radio button has no third state.
    if (auto* radio = dynamic_cast<wxRadioButton*>(entry->Window)) return radio->GetValue() ? kChecked : kUnchecked;
    return kUnchecked;
}

void CWxFormView::SetCheck(int id, int state) {
    const Entry* entry = Find(id);
    if (!entry) return;
    if (auto* check = dynamic_cast<wxCheckBox*>(entry->Window)) {
        // A box of two states shows "indeterminate" as checked.
        if (state == kIndeterminate && check->Is3State())
            check->Set3StateValue(wxCHK_UNDETERMINED);
        else
            check->SetValue(state != kUnchecked);
    } else if (auto* radio = dynamic_cast<wxRadioButton*>(entry->Window)) {
        // GTK keeps one radio button of a group on: only checking one changes the group.
        if (state == kChecked) radio->SetValue(true);
    }
}

int CWxFormView::GetItemCount(int id) const {
    const Entry* entry = Find(id);
    auto* combo = entry ? dynamic_cast<wxComboBox*>(entry->Window) : nullptr;
    // A control that is not a combo box reports 0 items.
    return combo ? static_cast<int>(combo->GetCount()) : 0;
}

std::wstring CWxFormView::GetItemText(int id, int index) const {
    const Entry* entry = Find(id);
    auto* combo = entry ? dynamic_cast<wxComboBox*>(entry->Window) : nullptr;
    // An index outside 0..count-1 gives an empty string; with 3 items, index 3 or -1 both do.
    if (!combo || index < 0 || index >= static_cast<int>(combo->GetCount())) return {};
    return combo->GetString(static_cast<unsigned>(index)).ToStdWstring();
}

int CWxFormView::GetSelection(int id) const {
    const Entry* entry = Find(id);
    auto* combo = entry ? dynamic_cast<wxComboBox*>(entry->Window) : nullptr;
    return combo ? combo->GetSelection() : -1;
}

void CWxFormView::SetSelection(int id, int index) {
    const Entry* entry = Find(id);
    auto* combo = entry ? dynamic_cast<wxComboBox*>(entry->Window) : nullptr;
    if (!combo) return;
    // An index out of range clears the selection instead of keeping the old one: with 3 items,
    // SetSelection(id, 5) leaves none selected.
    if (index >= 0 && index < static_cast<int>(combo->GetCount()))
        combo->SetSelection(index);
    else
        combo->SetSelection(wxNOT_FOUND);
}

void CWxFormView::AppendItem(int id, const std::wstring& text) {
    const Entry* entry = Find(id);
    if (auto* combo = entry ? dynamic_cast<wxComboBox*>(entry->Window) : nullptr) combo->Append(ToWx(text));
}

void CWxFormView::InsertListEntry(int id, TUiChildActionKind kind, int index, const std::wstring& text) {
    const Entry* entry = Find(id);
    auto* list = entry ? dynamic_cast<wxListCtrl*>(entry->Window) : nullptr;
    if (!list) return;
    // InsertColumns adds a left-aligned column at index; any other kind inserts a row with the
    // text at index.
    if (kind == TUiChildActionKind::InsertColumns)
        list->InsertColumn(index, ToWx(text), wxLIST_FORMAT_LEFT);
    else
        list->InsertItem(index, ToWx(text));
}

bool CWxFormView::IsEnabled(int id) const {
    const Entry* entry = Find(id);
    // IsThisEnabled reports the window's own flag, not whether a disabled parent makes it
    // unusable.
    return entry && entry->Window->IsThisEnabled();
}

void CWxFormView::Enable(int id, bool enable) {
    for (const Entry& entry : entries_) {
        if (entry.Id == id) entry.Window->Enable(enable);
    }
}

void CWxFormView::Show(int id, bool show) {
    for (const Entry& entry : entries_) {
        if (entry.Id == id) entry.Window->Show(show);
    }
    // Layout runs after the change so that the owner's sizer gives a hidden control's room to the
    // others, or makes room for a shown one.
    owner_->Layout();
}

// After the group's last control comes its first, as the walk of a dialog group goes.
std::optional<int> CWxFormView::NextInGroup(int id) const {
    const std::ptrdiff_t at = Position(id);
    if (at < 0) return std::nullopt;
    // The predicate reads GroupStart by position, and the returned position indexes entries_
    // directly.
    const std::size_t next = NextGroupPosition(entries_.size(), static_cast<std::size_t>(at),
                                               [this](std::size_t i) { return entries_[i].GroupStart; });
    return entries_[next].Id;
}

void CWxFormView::SetCaption(const std::wstring& caption) {
    // A top-level window shows the caption as its title; a page embedded in another window gets it
    // as its label.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(owner_))
        top->SetTitle(ToWx(caption));
    else
        owner_->SetLabel(ToWx(caption));
}

std::vector<TUiChildControl> CWxFormView::TextChildren() const {
    std::vector<TUiChildControl> children;
    // One child for each entry, duplicates included, classed by its control kind.
    for (const Entry& entry : entries_) children.push_back({entry.Id, TextClassOf(entry.Control)});
    return children;
}
