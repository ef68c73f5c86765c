/*
 * Binds dialog controls to caller variables and runs check-box rules, all through the CFormView it
 * is given. BindInt and BindString write a variable into its control at once and remember the
 * pair. SaveBoundValues later reads every control back. Radio groups are walked with NextInGroup
 * from their first button. Button groups and dependants live in two maps keyed by control id.
 * OnButtonClicked applies them: it unchecks grouped peers first, then re-enables or disables
 * dependants, recursing through chains.
 */
#include "ui/controls/forms/VexaCustomImpl.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwctype>

#include "core/text/NoCase.h"
#include "ui/controls/texts/UiStringTable.h"

namespace {

int ToId(unsigned id) { return static_cast<int>(id); }

// A signed decimal number and nothing else (leading blanks allowed); 0 otherwise.
int ParseEditNumber(const std::wstring& text) {
    // Trace: "  -42" skips two blanks (at=2), passes the sign (digits=3), finds only digits and
    // parses -42. "12a", "", "  +" and "5 " (trailing blank) all give 0.
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(text[at])) ++at;
    std::size_t digits = at;
    if (digits < text.size() && (text[digits] == L'-' || text[digits] == L'+')) ++digits;
    // Empty text, blanks only, or a lone sign reach here with nothing to parse.
    if (digits == text.size()) return 0;
    for (std::size_t i = digits; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return 0;
    }
    // errno is reset so that an ERANGE from wcstoll shows up. Values that fit a long long but not
    // an int, such as 3000000000, are rejected by the range check.
    errno = 0;
    const long long value = std::wcstoll(text.c_str() + at, nullptr, 10);
    if (errno != 0 || value < INT_MIN || value > INT_MAX) return 0;
    return static_cast<int>(value);
}

// Ids after the first kEndOfIds are ignored, so {5, 6, kEndOfIds, 7} gives {5, 6}.
TIdList IdsUpToEnd(std::initializer_list<int> ids) {
    TIdList list;
    for (const int id : ids) {
        if (id == kEndOfIds) break;
        list.push_back(static_cast<unsigned>(id));
    }
    return list;
}

}  // namespace

void CVexaCustomImpl::ApplyUiStrings() {
    const TUiDialogTexts texts = ::ApplyUiStrings(g_UiStringTable, dialogId_, owner_->TextChildren());
    // An empty caption from the table leaves the current caption in place.
    if (!texts.Caption.empty()) owner_->SetCaption(texts.Caption);
    for (const TUiChildAction& action : texts.Actions) {
        switch (action.Kind) {
            case TUiChildActionKind::Keep:
                break;
            case TUiChildActionKind::SetText:
                owner_->SetText(action.Id, action.Text);
                break;
            case TUiChildActionKind::AppendItems:
                for (const std::wstring& piece : action.Pieces) owner_->AppendItem(action.Id, piece);
                break;
            case TUiChildActionKind::AddGridColumns:
            case TUiChildActionKind::InsertColumns:
            case TUiChildActionKind::InsertItems:
                // Each piece is inserted at its own index, 0, 1, 2 and so on, so they keep the
                // table's order.
                for (std::size_t i = 0; i < action.Pieces.size(); ++i)
                    owner_->InsertListEntry(action.Id, action.Kind, static_cast<int>(i), action.Pieces[i]);
                break;
        }
    }
}

int CVexaCustomImpl::GetControlKind(unsigned id) const {
    switch (owner_->Control(ToId(id))) {
        case TFormControl::Edit:
            return kControlEdit;
        case TFormControl::ComboBox:
            return kControlComboBox;
        case TFormControl::CheckBox:
            // A check box or radio button that is not a kit button counts as kControlOther, so it
            // takes no bound value and no rules.
            return owner_->IsKitButton(ToId(id)) ? kControlCheckBox : kControlOther;
        case TFormControl::RadioButton:
            return owner_->IsKitButton(ToId(id)) ? kControlRadio : kControlOther;
        default:
            return kControlOther;
    }
}

bool CVexaCustomImpl::IsCheckBoxControl(unsigned id) const { return GetControlKind(id) == kControlCheckBox; }
bool CVexaCustomImpl::IsRadioControl(unsigned id) const { return GetControlKind(id) == kControlRadio; }
bool CVexaCustomImpl::IsCheckOrRadioControl(unsigned id) const { return IsCheckBoxControl(id) || IsRadioControl(id); }

void CVexaCustomImpl::BindInt(unsigned id, int& variable) {
    // ValueType 0 marks an int. The control shows the variable before the binding is stored, and
    // the map assignment replaces any earlier binding of the id.
    const TControlValue value{GetControlKind(id), 0, &variable};
    WriteValue(id, value);
    bindings_[id] = value;
}

void CVexaCustomImpl::BindString(unsigned id, std::wstring& variable) {
    const TControlValue value{GetControlKind(id), 1, &variable};
    WriteValue(id, value);
    bindings_[id] = value;
}

void CVexaCustomImpl::SaveBoundValues() {
    // The controls are read in ascending id order.
    for (const auto& [id, value] : bindings_) ReadValue(id, value);
}

void CVexaCustomImpl::WriteValue(unsigned id, const TControlValue& value) {
    const int control = ToId(id);
    if (const auto* number = std::get_if<int*>(&value.Variable)) {
        const int n = **number;
        switch (value.Kind) {
            case kControlEdit:
                owner_->SetText(control, std::to_wstring(n));
                break;
            case kControlCheckBox:
                owner_->SetCheck(control, n);
                break;
            case kControlRadio:
                SetRadioIndex(id, n);
                break;
            case kControlComboBox:
                // An index outside the list, for example 5 in a list of 3, clears the selection
                // instead.
                owner_->SetSelection(control, n >= 0 && n < owner_->GetItemCount(control) ? n : -1);
                break;
            default:
                break;
        }
        return;
    }
    const std::wstring& text = *std::get<std::wstring*>(value.Variable);
    if (value.Kind == kControlEdit) {
        owner_->SetText(control, text);
    } else if (value.Kind == kControlComboBox) {
        // The match ignores case and takes the first item that starts with the text. When nothing
        // matches, the current selection stays. An empty string selects item 0 of a non-empty
        // list.
        const int found = SelectByPrefix(id, text);
        if (found >= 0) owner_->SetSelection(control, found);
    }
}

void CVexaCustomImpl::ReadValue(unsigned id, const TControlValue& value) {
    const int control = ToId(id);
    if (const auto* number = std::get_if<int*>(&value.Variable)) {
        switch (value.Kind) {
            case kControlEdit:
                **number = ParseEditNumber(owner_->GetText(control));
                break;
            case kControlCheckBox:
                **number = owner_->GetCheck(control);
                break;
            case kControlRadio:
                **number = GetRadioIndex(id);
                break;
            case kControlComboBox:
                **number = owner_->GetSelection(control);
                break;
            default:
                break;
        }
        return;
    }
    std::wstring& text = *std::get<std::wstring*>(value.Variable);
    if (value.Kind == kControlEdit) {
        text = owner_->GetText(control);
    } else if (value.Kind == kControlComboBox) {
        const int selected = owner_->GetSelection(control);
        // With no selection the string keeps its old value.
        if (selected >= 0) text = owner_->GetItemText(control, selected);
    }
}

int CVexaCustomImpl::SelectByPrefix(unsigned id, const std::wstring& prefix) const {
    const int count = owner_->GetItemCount(ToId(id));
    for (int i = 0; i < count; ++i) {
        const std::wstring item = owner_->GetItemText(ToId(id), i);
        // For example, the prefix "ab" matches the item "ABCD" but not "A".
        if (item.size() >= prefix.size() && tw::EqualsNoCase(std::wstring_view(item).substr(0, prefix.size()), prefix))
            return i;
    }
    return -1;
}

// The group walk of the dialog wraps at the group's end, so both walks also end when they come
// back to the control they started at.
void CVexaCustomImpl::SetRadioIndex(unsigned firstId, int index) {
    // Trace for group A, B, C with index 2: A is skipped (index becomes 1), B is skipped (index
    // becomes 0), C is checked, and the index drops below zero, which ends the walk. A negative
    // index returns at once and checks nothing.
    int current = ToId(firstId);
    for (;;) {
        if (index == 0) owner_->SetCheck(current, kChecked);
        if (--index < 0) return;
        const std::optional<int> next = owner_->NextInGroup(current);
        // The walk stops at the group's end, on wrapping back to the first button, or at a control
        // that is not a radio button.
        if (!next || *next == ToId(firstId) || !IsRadioControl(static_cast<unsigned>(*next))) return;
        current = *next;
    }
}

int CVexaCustomImpl::GetRadioIndex(unsigned firstId) const {
    int count = 0;
    int current = ToId(firstId);
    // With A unchecked and B checked this returns 1. When none of three radio buttons is checked,
    // it returns 3.
    while (owner_->GetCheck(current) != kChecked) {
        const std::optional<int> next = owner_->NextInGroup(current);
        ++count;
        if (!next || *next == ToId(firstId) || !IsRadioControl(static_cast<unsigned>(*next))) break;
        current = *next;
    }
    return count;
}

void CVexaCustomImpl::AddButtonGroup(std::initializer_list<int> ids) { StoreButtonGroup(IdsUpToEnd(ids)); }

void CVexaCustomImpl::StoreButtonGroup(const TIdList& ids) {
    // Each member maps to all the others: {1, 2, 3} gives 1→{2, 3}, 2→{1, 3}, 3→{1, 2}. A member
    // that already belonged to another group loses that list.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        TIdList others;
        for (std::size_t j = 0; j < ids.size(); ++j) {
            if (j != i) others.push_back(ids[j]);
        }
        SetIdList(groupPeers_, ids[i], others);
    }
}

void CVexaCustomImpl::AddDependant(unsigned controlId, unsigned dependantId) {
    // The dependant list replaces any earlier one for this control; it is not added to it.
    SetIdList(dependants_, controlId, TIdList{dependantId});
    UpdateDependants(controlId);
}

void CVexaCustomImpl::AddDependants(unsigned controlId, std::initializer_list<int> dependantIds) {
    SetIdList(dependants_, controlId, IdsUpToEnd(dependantIds));
    UpdateDependants(controlId);
}

void CVexaCustomImpl::SetIdList(TIdListMap& map, unsigned key, const TIdList& ids) {
    // The map key is the id cast to 16 bits.
    map[static_cast<std::uint16_t>(key)] = ids;
}

const TIdList* CVexaCustomImpl::FindList(const TIdListMap& map, unsigned key) {
    const auto found = map.find(static_cast<std::uint16_t>(key));
    return found == map.end() ? nullptr : &found->second;
}

void CVexaCustomImpl::UpdateButtonGroup(unsigned id) {
    const TIdList* peers = FindList(groupPeers_, id);
    if (!peers) return;
    const int state = owner_->GetCheck(ToId(id));
    for (const unsigned peer : *peers) {
        // Only peers that are check boxes are unchecked here; radio-button peers are left as they
        // are.
        if (state == kChecked && IsCheckBoxControl(peer)) owner_->SetCheck(ToId(peer), kUnchecked);
    }
    // The dependants of every peer are re-evaluated, because the unchecking above may have changed
    // a peer's state.
    for (const unsigned peer : *peers) UpdateDependants(peer);
}

void CVexaCustomImpl::UpdateDependants(unsigned id) {
    const TIdList* dependants = FindList(dependants_, id);
    if (!dependants) return;
    // A disabled control disables its dependants even when it is checked. The recursion below
    // carries this down chains of buttons.
    const bool enable = owner_->IsEnabled(ToId(id)) && owner_->GetCheck(ToId(id)) == kChecked;
    for (const unsigned dependant : *dependants) {
        owner_->Enable(ToId(dependant), enable);
        if (IsCheckOrRadioControl(dependant)) UpdateDependants(dependant);
    }
}

void CVexaCustomImpl::OnButtonClicked(unsigned id) {
    // Clicks on other controls, including check boxes that count as kControlOther, run no rules.
    if (!IsCheckOrRadioControl(id)) return;
    UpdateButtonGroup(id);
    UpdateDependants(id);
}
