// The part of every dialog that needs no window toolkit: controls bound to the variables of a
// record, groups of buttons, and check boxes or radio buttons that enable other controls.
// It works on the dialog's form view, so the rules run and are tested without a display.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "ui/controls/forms/FormView.h"

// Binding kinds of a control.
inline constexpr int kControlEdit = 0;
inline constexpr int kControlCheckBox = 1;
inline constexpr int kControlRadio = 2;
inline constexpr int kControlComboBox = 3;
inline constexpr int kControlOther = 4;

// What one bound control writes into and reads from. The variable belongs to the dialog and
// must outlive its window.
struct TControlValue {
    int Kind = kControlOther;
    int ValueType = 0;  // 0 an int, 1 a wide string
    std::variant<int*, std::wstring*> Variable;
};

// Ends the id lists of AddButtonGroup and AddDependants, as callers are used to.
inline constexpr int kEndOfIds = -1;

using TIdList = std::vector<unsigned>;
using TIdListMap = std::map<std::uint16_t, TIdList>;

class CVexaCustomImpl {
public:
    // `owner` is the dialog's view of its controls; it outlives this object.
    CVexaCustomImpl(CFormView& owner, int dialogId) : owner_(&owner), dialogId_(dialogId) {}

    int DialogId() const { return dialogId_; }
    CFormView& Owner() const { return *owner_; }

    // The caption and the control texts of the dialog's group in g_UiStringTable.
    void ApplyUiStrings();

    // Writes the variable into the control and records the binding, replacing an earlier one of
    // the same id. A string is bound only to an edit or a combo box.
    void BindInt(unsigned id, int& variable);
    void BindString(unsigned id, std::wstring& variable);
    // Copies every bound control back into its variable.
    void SaveBoundValues();
    bool HasBindings() const { return !bindings_.empty(); }
    const std::map<unsigned, TControlValue>& Bindings() const { return bindings_; }

    int GetControlKind(unsigned id) const;
    // Checks the radio button at `index` of the group that starts at `firstId`; an index outside
    // the group's radio buttons checks nothing.
    void SetRadioIndex(unsigned firstId, int index);
    // The position of the checked radio button of the group that starts at `firstId`; the number
    // of radio buttons walked when none is checked.
    int GetRadioIndex(unsigned firstId) const;

    // Makes the listed buttons (up to kEndOfIds) one group; evaluates nothing.
    void AddButtonGroup(std::initializer_list<int> ids);
    void StoreButtonGroup(const TIdList& ids);
    // Replaces the controlling button's dependants and applies its rule at once.
    void AddDependant(unsigned controlId, unsigned dependantId);
    void AddDependants(unsigned controlId, std::initializer_list<int> dependantIds);
    // Stores a copy of the list under the key, replacing any list there.
    static void SetIdList(TIdListMap& map, unsigned key, const TIdList& ids);
    TIdListMap& GroupPeers() { return groupPeers_; }
    TIdListMap& Dependants() { return dependants_; }

    // A click on a grouped check box unchecks its peers; the dependants of every peer follow.
    void UpdateButtonGroup(unsigned id);
    // Enables the dependants exactly when the control is enabled and checked; the rules of
    // dependants that are themselves buttons follow at once.
    void UpdateDependants(unsigned id);
    // What a click of a check box or radio button runs.
    void OnButtonClicked(unsigned id);

    bool IsCheckBoxControl(unsigned id) const;
    bool IsRadioControl(unsigned id) const;
    bool IsCheckOrRadioControl(unsigned id) const;

private:
    void WriteValue(unsigned id, const TControlValue& value);
    void ReadValue(unsigned id, const TControlValue& value);
    int SelectByPrefix(unsigned id, const std::wstring& prefix) const;
    static const TIdList* FindList(const TIdListMap& map, unsigned key);

    CFormView* owner_;
    int dialogId_;
    std::map<unsigned, TControlValue> bindings_;
    TIdListMap groupPeers_;
    TIdListMap dependants_;
};
