// The dump options of a task as one binding table: every field of `TAdvancedSettings`, the
// control that shows it, its text and the check box that enables it. The template of the
// "Advanced Settings" dialog and its logic are both made from this table.
#pragma once

#include <span>
#include <string>

#include "core/records/SelectionRecords.h"

enum class TAdvancedKind { Flag, Number, Text, List };

struct TAdvancedField {
    int Id = 0;
    // The check box's text; for a value, the label that follows it (may be empty).
    const wchar_t* Label = L"";
    TAdvancedKind Kind = TAdvancedKind::Flag;
    int TAdvancedSettings::*Int = nullptr;
    std::wstring TAdvancedSettings::*Text = nullptr;
    int EnabledBy = 0;  // the check box that enables the control, 0 for none
    bool Hidden = false;
    int Minimum = 0;  // the range of a number
    int Maximum = 0;
};

// In the dialog's tab order; a value follows the check box that enables it.
std::span<const TAdvancedField> AdvancedSettingsFields();
