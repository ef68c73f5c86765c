// A form view without windows: controls in tab order with their state, for the tests of the
// binding engine.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ui/controls/forms/FormView.h"

// One control as the view keeps it. GroupStart marks the first control of a radio group, where the
// group walk in NextInGroup starts again. Writes grows once for each change made through the
// view's setters, even when the value stays the same, so a test can tell which controls the engine
// wrote to.
struct FakeControl {
    int Id = 0;
    TFormControl Control = TFormControl::Label;
    bool Kit = true;
    bool GroupStart = false;
    std::wstring Text;
    int Check = 0;
    std::vector<std::wstring> Items;
    int Selection = -1;
    bool Enabled = true;
    bool Shown = true;
    std::vector<std::wstring> ListEntries;
    int Writes = 0;  // every change made through the view
};

// The controls stay in the vector in the order given, which is their tab order. Each lookup by id
// is a linear search. Getters return a default for an unknown id and setters ignore it, but
// operator[], Click and GetItemText need an id that is present.
class FakeFormView : public CFormView {
public:
    explicit FakeFormView(std::vector<FakeControl> controls) : controls_(std::move(controls)) {}

    FakeControl& operator[](int id) { return *Find(id); }
    std::wstring Caption;

    // What a user's click does to the button itself; the dialog then runs its rules.
    void Click(int id) {
        FakeControl& control = *Find(id);
        if (control.Control == TFormControl::RadioButton) {
            CheckRadio(id);
        } else {
            // A check box flips between kChecked and kUnchecked, and any other state becomes
            // kChecked. This direct write is not counted in Writes, unlike a click on a radio
            // button, which goes through CheckRadio.
            control.Check = control.Check == kChecked ? kUnchecked : kChecked;
        }
    }

    TFormControl Control(int id) const override {
        const FakeControl* control = Find(id);
        return control ? control->Control : TFormControl::None;
    }
    bool IsKitButton(int id) const override { return Find(id) && Find(id)->Kit; }
    std::wstring GetText(int id) const override { return Find(id) ? Find(id)->Text : L""; }
    void SetText(int id, const std::wstring& text) override {
        Touch(id, [&](FakeControl& c) { c.Text = text; });
    }
    int GetCheck(int id) const override { return Find(id) ? Find(id)->Check : 0; }
    // Only checking a radio button clears the rest of its group. Unchecking it, or any state on
    // another control, writes just that one control.
    void SetCheck(int id, int state) override {
        if (Control(id) == TFormControl::RadioButton && state == kChecked)
            CheckRadio(id);
        else
            Touch(id, [&](FakeControl& c) { c.Check = state; });
    }
    int GetItemCount(int id) const override { return Find(id) ? static_cast<int>(Find(id)->Items.size()) : 0; }
    // std::vector::at throws std::out_of_range for an index outside the items.
    std::wstring GetItemText(int id, int index) const override { return Find(id)->Items.at(index); }
    int GetSelection(int id) const override { return Find(id) ? Find(id)->Selection : -1; }
    void SetSelection(int id, int index) override {
        Touch(id, [&](FakeControl& c) { c.Selection = index; });
    }
    void AppendItem(int id, const std::wstring& text) override {
        Touch(id, [&](FakeControl& c) { c.Items.push_back(text); });
    }
    void InsertListEntry(int id, TUiChildActionKind, int index, const std::wstring& text) override {
        // The kind is ignored. The index must lie between 0 and the current count, because the
        // entry is inserted before it.
        Touch(id, [&](FakeControl& c) { c.ListEntries.insert(c.ListEntries.begin() + index, text); });
    }
    bool IsEnabled(int id) const override { return Find(id) && Find(id)->Enabled; }
    void Enable(int id, bool enable) override {
        Touch(id, [&](FakeControl& c) { c.Enabled = enable; });
    }
    void Show(int id, bool show) override {
        Touch(id, [&](FakeControl& c) { c.Shown = show; });
    }

    // As the dialog's group walk: after the group's last control comes its first.
    std::optional<int> NextInGroup(int id) const override {
        const auto at = Position(id);
        if (at < 0) return std::nullopt;
        // The groups are bounded by the GroupStart flags of the controls in tab order.
        const std::size_t next = NextGroupPosition(controls_.size(), static_cast<std::size_t>(at),
                                                   [this](std::size_t i) { return controls_[i].GroupStart; });
        return controls_[next].Id;
    }

    void SetCaption(const std::wstring& caption) override { Caption = caption; }
    std::vector<TUiChildControl> TextChildren() const override {
        std::vector<TUiChildControl> children;
        for (const FakeControl& c : controls_) children.push_back({c.Id, TextClassOf(c.Control)});
        return children;
    }

private:
    long Position(int id) const {
        for (std::size_t i = 0; i < controls_.size(); ++i)
            if (controls_[i].Id == id) return static_cast<long>(i);
        return -1;
    }
    FakeControl* Find(int id) {
        const long at = Position(id);
        return at < 0 ? nullptr : &controls_[static_cast<std::size_t>(at)];
    }
    // Reuses the non-const Find, which only searches and changes nothing.
    const FakeControl* Find(int id) const { return const_cast<FakeFormView*>(this)->Find(id); }
    template <class F>
    void Touch(int id, F change) {
        // An unknown id makes no change and counts no write.
        if (FakeControl* control = Find(id)) {
            change(*control);
            ++control->Writes;
        }
    }
    // A radio button clears the others of its group when it becomes checked.
    void CheckRadio(int id) {
        // Walks once around the group from id until it comes back to id. Each radio button it
        // meets gets walk == id, so 1 for id and 0 for the others, and counts one write. Controls
        // of other kinds in the group are skipped.
        int walk = id;
        do {
            if (Control(walk) == TFormControl::RadioButton) Touch(walk, [&](FakeControl& c) { c.Check = walk == id; });
            walk = *NextInGroup(walk);
        } while (walk != id);
    }

    // Never resized after construction, so the pointers Find returns stay valid while the object
    // lives.
    std::vector<FakeControl> controls_;
};
