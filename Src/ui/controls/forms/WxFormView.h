// The form view of a window built from a dialog template: the engine's calls carried out on
// the wx controls. Ids are the template's (the numbers of the UI-text file).
#pragma once

#include <vector>

#include "res/form/DialogTemplate.h"
#include "ui/controls/forms/FormView.h"

class wxWindow;

class CWxFormView : public CFormView {
public:
    explicit CWxFormView(wxWindow* owner) : owner_(owner) {}

    // Called by the builder for every control, in tab order.
    void AddControl(const TTemplateControl& control, wxWindow* window);
    // The window of the first control of that id; nullptr when there is none.
    wxWindow* Window(int id) const;
    // The control windows in tab order, one for each control of the template.
    std::vector<wxWindow*> Windows() const;
    // The template id of a control window; kIdUnnamedLabel for a window that is not one.
    int IdOf(const wxWindow* window) const;

    TFormControl Control(int id) const override;
    bool IsKitButton(int id) const override;
    std::wstring GetText(int id) const override;
    void SetText(int id, const std::wstring& text) override;
    int GetCheck(int id) const override;
    void SetCheck(int id, int state) override;
    int GetItemCount(int id) const override;
    std::wstring GetItemText(int id, int index) const override;
    int GetSelection(int id) const override;
    void SetSelection(int id, int index) override;
    void AppendItem(int id, const std::wstring& text) override;
    void InsertListEntry(int id, TUiChildActionKind kind, int index, const std::wstring& text) override;
    bool IsEnabled(int id) const override;
    void Enable(int id, bool enable) override;
    void Show(int id, bool show) override;
    std::optional<int> NextInGroup(int id) const override;
    void SetCaption(const std::wstring& caption) override;
    std::vector<TUiChildControl> TextChildren() const override;

private:
    struct Entry {
        int Id;
        TFormControl Control;
        bool Kit;
        bool GroupStart;
        wxWindow* Window;  // owned by its parent window
    };
    const Entry* Find(int id) const;
    std::ptrdiff_t Position(int id) const;

    wxWindow* owner_;
    std::vector<Entry> entries_;
};
