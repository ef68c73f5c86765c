// The controls of a dialog as the binding engine sees them, without any window toolkit: the wx
// dialog gives the engine a view over its controls, tests give it a fake one.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "res/form/FormControl.h"
#include "ui/controls/texts/ApplyUiStrings.h"

// The position after `at` in a tab order divided into groups; after a group's last control
// comes its first again, as the walk of a dialog group goes.
inline std::size_t NextGroupPosition(std::size_t count, std::size_t at,
                                     const std::function<bool(std::size_t)>& startsGroup) {
    if (at + 1 < count && !startsGroup(at + 1)) return at + 1;
    while (at > 0 && !startsGroup(at)) --at;
    return at;
}

// The window class a control of that kind has for the UI texts.
TUiChildClass TextClassOf(TFormControl control);

// Check states as the buttons report them.
inline constexpr int kUnchecked = 0;
inline constexpr int kChecked = 1;
inline constexpr int kIndeterminate = 2;

class CFormView {
public:
    CFormView() = default;
    virtual ~CFormView() = default;
    CFormView(const CFormView&) = delete;
    CFormView& operator=(const CFormView&) = delete;

    virtual TFormControl Control(int id) const = 0;
    // Whether the dialog made the button one of its kit buttons (check box or radio button
    // that takes part in bindings, groups and enable rules).
    virtual bool IsKitButton(int id) const = 0;

    virtual std::wstring GetText(int id) const = 0;
    virtual void SetText(int id, const std::wstring& text) = 0;
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual int GetCheck(int id) const = 0;
    virtual void SetCheck(int id, int state) = 0;

    virtual int GetItemCount(int id) const = 0;
    virtual std::wstring GetItemText(int id, int index) const = 0;
    // -1 when nothing is selected.
    virtual int GetSelection(int id) const = 0;
    // -1 selects nothing.
    virtual void SetSelection(int id, int index) = 0;
    virtual void AppendItem(int id, const std::wstring& text) = 0;
    // Column i of a list in report view, or item i of a list in another view.
    virtual void InsertListEntry(int id, TUiChildActionKind kind, int index, const std::wstring& text) = 0;

    // The control's own enable flag (not that of its parents).
    virtual bool IsEnabled(int id) const = 0;
    virtual void Enable(int id, bool enable) = 0;
    virtual void Show(int id, bool show) = 0;

    // The next control of the same group in tab order; after the group's last control the
    // walk starts again at its first, as the dialog's own group walk does.
    virtual std::optional<int> NextInGroup(int id) const = 0;

    // The window's own caption and its direct children, for the UI texts.
    virtual void SetCaption(const std::wstring& caption) = 0;
    virtual std::vector<TUiChildControl> TextChildren() const = 0;
};
