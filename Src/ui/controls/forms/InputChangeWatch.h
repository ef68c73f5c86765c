// Whether the user changed anything in a dialog since it opened, and the question asked before
// that work is dropped. The dialog base asks it on every Cancel (the button, Escape, the
// window's close button); the wizard and the task editor ask it in their own words.
#pragma once

#include <string>

class wxWindow;

class CInputChangeWatch {
public:
    // From now on: what the controls below `root` hold is what the dialog opened with.
    void Start(const wxWindow& root);
    bool Started() const { return root_ != nullptr; }
    // A dialog opened from this one ended with OK: what it changed lives in no control here.
    void DialogAccepted() { accepted_ = true; }
    bool Changed() const;

private:
    const wxWindow* root_ = nullptr;
    std::wstring snapshot_;
    bool accepted_ = false;
};

// The question of a dialog that is no wizard or editor.
inline constexpr wchar_t kDiscardChangesQuestion[] =
    L"The changes you made have not been saved.\n\nDo you want to close the dialog and discard them?";

// Asks whether to drop what the user changed (Yes / No, No the default; Escape and the close
// button answer No); true for Yes.
bool AskToDiscard(wxWindow& parent, const std::wstring& question);
