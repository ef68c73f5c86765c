// The binding engine of the dialogs on a form view without windows: values written into the
// controls and saved back by kind, button groups, enable rules and the radio walks.
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "FakeFormView.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/controls/texts/UiStringTable.h"

namespace {

// The ids run on from each explicit start. The radio ids therefore follow one another, and kCombo
// is 1006 and kLabel 1009, which the string-table test depends on.
enum Ids {
    kEdit = 1000,
    kCheck,
    kRadio0,
    kRadio1,
    kRadio2,
    kAfterRadios,
    kCombo,
    kPlainCheck,
    kPush,
    kLabel,
    kA = 1100,
    kB,
    kE,
    kX,
    kY,
    kZ,
    kDx,
    kDy,
    kDz,
    kLoneRadio0 = 1200,
    kLoneRadio1,
    kLoneRadio2,
};

// groupStart marks the first control of a group. Radio walks and button groups stop at the next
// control that has it.
FakeControl Make(int id, TFormControl control, bool groupStart = false) {
    FakeControl c;
    c.Id = id;
    c.Control = control;
    c.GroupStart = groupStart;
    return c;
}

// The order here is the order the walks follow. Entries are also patched below by index, so
// inserting a control shifts those indexes.
std::vector<FakeControl> SampleControls() {
    std::vector<FakeControl> controls{
        Make(kEdit, TFormControl::Edit, true),
        Make(kCheck, TFormControl::CheckBox, true),
        Make(kRadio0, TFormControl::RadioButton, true),
        Make(kRadio1, TFormControl::RadioButton),
        Make(kRadio2, TFormControl::RadioButton),
        Make(kAfterRadios, TFormControl::PushButton),  // same group, not a radio button
        Make(kCombo, TFormControl::ComboBox, true),
        Make(kPlainCheck, TFormControl::CheckBox, true),
        Make(kPush, TFormControl::PushButton, true),
        Make(kLabel, TFormControl::Label, true),
        Make(kA, TFormControl::CheckBox, true),
        Make(kB, TFormControl::CheckBox, true),
        Make(kE, TFormControl::Edit, true),
        Make(kX, TFormControl::CheckBox, true),
        Make(kY, TFormControl::CheckBox, true),
        Make(kZ, TFormControl::CheckBox, true),
        Make(kDx, TFormControl::Edit, true),
        Make(kDy, TFormControl::Edit, true),
        Make(kDz, TFormControl::Edit, true),
        // A group of radio buttons and nothing else: the walk wraps at its end.
        Make(kLoneRadio0, TFormControl::RadioButton, true),
        Make(kLoneRadio1, TFormControl::RadioButton),
        Make(kLoneRadio2, TFormControl::RadioButton),
    };
    // Index 7 is kPlainCheck. Without the kit flag, GetControlKind reports it as kControlOther.
    controls[7].Kit = false;  // a check box the dialog did not make a kit button
    // Index 6 is kCombo. "abc" comes before "Ab", so a case-blind prefix search must pick the
    // first match, not the closest one.
    controls[6].Items = {L"abc", L"Ab", L"xyz"};
    return controls;
}

class Bindings : public testing::Test {
protected:
    // The click changes the button, then the dialog runs its rules.
    void UserClicks(int id) {
        view.Click(id);
        impl.OnButtonClicked(static_cast<unsigned>(id));
    }

    // Members start in declaration order, so the view exists before impl is built on it.
    FakeFormView view{SampleControls()};
    // 990 is the dialog id. The string-table test supplies the group MID_990 for this same id.
    CVexaCustomImpl impl{view, 990};
};

TEST_F(Bindings, KindsComeFromTheControlAndTheKitFlag) {
    // The kind depends on both the control type and the kit flag. A kit-less check box, a push
    // button and an unknown id all come back as kControlOther.
    EXPECT_EQ(impl.GetControlKind(kEdit), kControlEdit);
    EXPECT_EQ(impl.GetControlKind(kCheck), kControlCheckBox);
    EXPECT_EQ(impl.GetControlKind(kRadio1), kControlRadio);
    EXPECT_EQ(impl.GetControlKind(kCombo), kControlComboBox);
    EXPECT_EQ(impl.GetControlKind(kPlainCheck), kControlOther);
    EXPECT_EQ(impl.GetControlKind(kPush), kControlOther);
    EXPECT_EQ(impl.GetControlKind(4242), kControlOther);
    EXPECT_TRUE(impl.IsCheckOrRadioControl(kRadio0));
    EXPECT_FALSE(impl.IsCheckOrRadioControl(kPlainCheck));
}

// One row: bind an int, look at the control, let the user change it, save.
struct IntCase {
    const char* name;
    int id;
    int bound;
    std::function<bool(FakeFormView&)> written;
    std::function<void(FakeFormView&)> userChange;  // may be empty
    int saved;
};

TEST_F(Bindings, IntValuesAreWrittenAndSavedByKind) {
    const std::vector<IntCase> cases{
        {"edit 12", kEdit, 12, [](FakeFormView& v) { return v[kEdit].Text == L"12"; }, nullptr, 12},
        {"edit -3", kEdit, -3, [](FakeFormView& v) { return v[kEdit].Text == L"-3"; }, nullptr, -3},
        {"edit x", kEdit, 5, [](FakeFormView& v) { return v[kEdit].Text == L"5"; },
         [](FakeFormView& v) { v[kEdit].Text = L"x"; }, 0},
        {"edit 12x", kEdit, 5, [](FakeFormView&) { return true; }, [](FakeFormView& v) { v[kEdit].Text = L"12x"; }, 0},
        {"edit typed -40", kEdit, 5, [](FakeFormView&) { return true; },
         [](FakeFormView& v) { v[kEdit].Text = L"-40"; }, -40},
        {"check 0", kCheck, 0, [](FakeFormView& v) { return v[kCheck].Check == 0; }, nullptr, 0},
        {"check 1", kCheck, 1, [](FakeFormView& v) { return v[kCheck].Check == 1; }, nullptr, 1},
        {"check 2", kCheck, 2, [](FakeFormView& v) { return v[kCheck].Check == 2; }, nullptr, 2},
        {"radio 0", kRadio0, 0, [](FakeFormView& v) { return v[kRadio0].Check == 1 && v[kRadio2].Check == 0; }, nullptr,
         0},
        {"radio 1", kRadio0, 1, [](FakeFormView& v) { return v[kRadio1].Check == 1 && v[kRadio0].Check == 0; }, nullptr,
         1},
        {"radio 2 then the user picks the first", kRadio0, 2,
         [](FakeFormView& v) { return v[kRadio2].Check == 1 && v[kRadio0].Check == 0; },
         [](FakeFormView& v) { v.Click(kRadio0); }, 0},
        {"combo 1", kCombo, 1, [](FakeFormView& v) { return v[kCombo].Selection == 1; }, nullptr, 1},
        {"combo -1", kCombo, -1, [](FakeFormView& v) { return v[kCombo].Selection == -1; }, nullptr, -1},
        {"combo past the end", kCombo, 3, [](FakeFormView& v) { return v[kCombo].Selection == -1; }, nullptr, -1},
    };
    // Each row gets a new view and dialog, so bindings from one row cannot leak into the next.
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFormView fresh(SampleControls());
        // The combo starts on item 2, so binding -1 or an index past the three items must clear
        // the selection visibly.
        fresh[kCombo].Selection = 2;
        CVexaCustomImpl dialog(fresh, 990);
        int variable = c.bound;
        dialog.BindInt(c.id, variable);
        EXPECT_TRUE(c.written(fresh));
        if (c.userChange) c.userChange(fresh);
        // The variable is overwritten before saving, so the expected value can only come from the
        // control. For edits, "x" and "12x" both save 0, while "-40" saves -40.
        variable = 777;
        dialog.SaveBoundValues();
        EXPECT_EQ(variable, c.saved);
    }
}

TEST_F(Bindings, StringsSelectTheFirstComboItemThatBeginsWithThemIgnoringCase) {
    struct Case {
        const wchar_t* value;
        int selectedBefore;
        int selectedAfter;
        const wchar_t* saved;
    };
    const std::vector<Case> cases{
        {L"ab", -1, 0, L"abc"},  // "abc" before "Ab": the first that begins with it
        {L"AB", -1, 0, L"abc"}, {L"XY", -1, 2, L"xyz"},
        {L"q", 1, 1, L"Ab"},   // no match keeps the selection, which is then saved
        {L"q", -1, -1, L"q"},  // nothing selected: the string keeps its value
    };
    for (const Case& c : cases) {
        // The trace narrows each wide character to a char. This is enough for the ASCII values
        // used here.
        SCOPED_TRACE(testing::Message() << std::string(c.value, c.value + wcslen(c.value)) << " " << c.selectedBefore);
        FakeFormView fresh(SampleControls());
        fresh[kCombo].Selection = c.selectedBefore;
        CVexaCustomImpl dialog(fresh, 990);
        std::wstring variable = c.value;
        dialog.BindString(kCombo, variable);
        // The search is case-blind and takes the first prefix match. "AB" selects index 0 ("abc"),
        // and "XY" selects index 2.
        EXPECT_EQ(fresh[kCombo].Selection, c.selectedAfter);
        dialog.SaveBoundValues();
        EXPECT_EQ(variable, c.saved);
    }
    // On the fixture's combo, 5 is past its three items. The selection is cleared and -1 is saved.
    int index = 5;
    impl.BindInt(kCombo, index);
    impl.SaveBoundValues();
    EXPECT_EQ(index, -1);
}

TEST_F(Bindings, EditStringsAndRebindingAndControlsOfKindFour) {
    std::wstring name = L"first";
    std::wstring other = L"second";
    impl.BindString(kEdit, name);
    // Bindings are keyed by control id. Each bind writes to the control at once, so the edit
    // counts two writes.
    impl.BindString(kEdit, other);  // replaces: only `other` is saved, both writes happened
    EXPECT_EQ(view[kEdit].Text, L"second");
    EXPECT_EQ(view[kEdit].Writes, 2);
    view[kEdit].Text = L"typed";
    impl.SaveBoundValues();
    EXPECT_EQ(name, L"first");
    EXPECT_EQ(other, L"typed");

    int plain = 1;
    int push = 1;
    int missing = 1;
    impl.BindInt(kPlainCheck, plain);
    impl.BindInt(kPush, push);
    impl.BindInt(4242, missing);
    // The four bindings are kEdit (rebound, still one entry), kPlainCheck, kPush and the unknown
    // 4242.
    EXPECT_EQ(impl.Bindings().size(), 4u);
    EXPECT_EQ(impl.Bindings().at(kPlainCheck).Kind, kControlOther);
    // Controls of kind kControlOther are neither written on bind nor read on save. The changed
    // check state is ignored, and the variables keep 1.
    view[kPlainCheck].Check = 0;
    impl.SaveBoundValues();
    EXPECT_EQ(view[kPlainCheck].Writes, 0);
    EXPECT_EQ(view[kPush].Writes, 0);
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(push, 1);
    EXPECT_EQ(missing, 1);
}

TEST_F(Bindings, RadioWalksEndInAGroupOfRadioButtonsOnly) {
    // None checked: the walk comes back to the first button and counts the buttons walked.
    EXPECT_EQ(impl.GetRadioIndex(kLoneRadio0), 3);
    EXPECT_EQ(impl.GetRadioIndex(kRadio0), 3);  // stops at the push button after the radios
    // An index of 7, of 3 in a three-button group, or -1 leaves every button of the group
    // unchecked.
    impl.SetRadioIndex(kLoneRadio0, 7);
    impl.SetRadioIndex(kRadio0, 3);
    impl.SetRadioIndex(kLoneRadio0, -1);
    for (const int id : {kLoneRadio0, kLoneRadio1, kLoneRadio2, kRadio0, kRadio1, kRadio2})
        EXPECT_EQ(view[id].Check, 0);
    impl.SetRadioIndex(kLoneRadio0, 2);
    EXPECT_EQ(view[kLoneRadio2].Check, 1);
    EXPECT_EQ(impl.GetRadioIndex(kLoneRadio0), 2);
}

class Rules : public Bindings {};

// AddDependant applies the rule at once. kB is enabled because kA is checked, and kE is disabled
// because kB is not.
TEST_F(Rules, AChainFollowsTheEnabledStateOfEveryLink) {
    view[kA].Check = 1;
    view[kB].Check = 0;
    impl.AddDependant(kB, kE);
    impl.AddDependant(kA, kB);
    EXPECT_TRUE(view[kB].Enabled);
    EXPECT_FALSE(view[kE].Enabled);

    UserClicks(kB);
    EXPECT_TRUE(view[kE].Enabled);

    // kE follows kB's enabled state as well as its check. A disabled but checked kB still turns kE
    // off.
    UserClicks(kA);  // unchecked: B and E off, though B stays checked
    EXPECT_FALSE(view[kB].Enabled);
    EXPECT_FALSE(view[kE].Enabled);
    EXPECT_EQ(view[kB].Check, 1);

    UserClicks(kA);
    EXPECT_TRUE(view[kB].Enabled);
    EXPECT_TRUE(view[kE].Enabled);

    view[kA].Check = 2;  // indeterminate counts as not checked
    impl.UpdateDependants(kA);
    EXPECT_FALSE(view[kB].Enabled);
}

TEST_F(Rules, ThreeExclusiveCheckBoxes) {
    // kEndOfIds ends the list, so kA after it does not join the group.
    impl.AddButtonGroup({kX, kY, kZ, kEndOfIds, kA});
    impl.AddDependant(kX, kDx);
    impl.AddDependant(kY, kDy);
    impl.AddDependant(kZ, kDz);
    EXPECT_EQ(impl.GroupPeers().size(), 3u);  // nothing after the end mark
    for (const int id : {kDx, kDy, kDz}) EXPECT_FALSE(view[id].Enabled);

    // Checking kY unchecks its peer kX. Each dependant then follows its own box.
    UserClicks(kX);
    UserClicks(kY);
    EXPECT_EQ(view[kX].Check, 0);
    EXPECT_EQ(view[kY].Check, 1);
    EXPECT_EQ(view[kZ].Check, 0);
    EXPECT_FALSE(view[kDx].Enabled);
    EXPECT_TRUE(view[kDy].Enabled);
    EXPECT_FALSE(view[kDz].Enabled);

    UserClicks(kY);  // unchecking the checked one leaves all three unchecked
    for (const int id : {kX, kY, kZ}) EXPECT_EQ(view[id].Check, 0);
    for (const int id : {kDx, kDy, kDz}) EXPECT_FALSE(view[id].Enabled);
}

TEST_F(Rules, ASecondDependantReplacesAndCodeWaitsForAnUpdate) {
    impl.AddDependant(kX, kDx);
    // A control governs one dependant at a time. kDx is released and keeps whatever state it is
    // given.
    impl.AddDependant(kX, kDy);  // only kDy is governed now
    view[kDx].Enabled = true;
    view[kX].Check = 1;  // set by code: nothing follows yet
    EXPECT_FALSE(view[kDy].Enabled);
    impl.UpdateDependants(kX);
    EXPECT_TRUE(view[kDy].Enabled);
    view[kX].Check = 0;
    impl.UpdateDependants(kX);
    EXPECT_FALSE(view[kDy].Enabled);
    EXPECT_TRUE(view[kDx].Enabled);

    // The list form stops at kEndOfIds. kY is unchecked, so both new dependants are disabled at
    // once.
    impl.AddDependants(kY, {kDx, kDz, kEndOfIds});
    EXPECT_FALSE(view[kDx].Enabled);
    EXPECT_FALSE(view[kDz].Enabled);
}

TEST_F(Rules, ClearedRadioButtonsOfAGroupTakeTheirDependantsAlong) {
    int choice = 2;
    // Binding 2 checks kLoneRadio2. That is why kDz starts enabled when its rule is added.
    impl.BindInt(kLoneRadio0, choice);
    impl.AddButtonGroup({kLoneRadio0, kLoneRadio1, kLoneRadio2, kEndOfIds});
    impl.AddDependant(kLoneRadio2, kDz);
    impl.AddDependant(kLoneRadio0, kDx);
    EXPECT_TRUE(view[kDz].Enabled);
    EXPECT_FALSE(view[kDx].Enabled);
    UserClicks(kLoneRadio0);
    EXPECT_TRUE(view[kDx].Enabled);
    EXPECT_FALSE(view[kDz].Enabled);
    EXPECT_EQ(view[kLoneRadio2].Check, 0);  // radio buttons are not unchecked by the group rule
    impl.SaveBoundValues();
    EXPECT_EQ(choice, 0);
}

TEST(DialogTexts, TheDialogGroupGivesCaptionTextsAndItems) {
    CUiStringTable& table = g_UiStringTable;
    // The table is global, so it is emptied before loading and again after use, keeping these
    // texts away from other tests.
    table.Clear();
    table.LoadText(
        L"<UiString><MID_990><Item990><Lang0409>Caption</Lang0409></Item990>"
        L"<Item1000><Lang0409>Edit text</Lang0409></Item1000>"
        L"<Item1009><Lang0409>Label text</Lang0409></Item1009>"
        L"<Item1006><Lang0409>one;two</Lang0409></Item1006></MID_990></UiString>");
    FakeFormView view(SampleControls());
    CVexaCustomImpl impl(view, 990);
    // The group MID_990 matches the dialog id. Item990 is the caption, and each other item is
    // keyed by control id: 1000 kEdit, 1006 kCombo, 1009 kLabel.
    impl.ApplyUiStrings();
    // The assertions read only the view, so the table can be cleared before them.
    table.Clear();
    EXPECT_EQ(view.Caption, L"Caption");
    EXPECT_EQ(view[kLabel].Text, L"Label text");
    EXPECT_EQ(view[kEdit].Text, L"Edit text");
    // The combo's text is split at ';' and the parts are appended after the items it already had.
    EXPECT_EQ(view[kCombo].Items, (std::vector<std::wstring>{L"abc", L"Ab", L"xyz", L"one", L"two"}));
    EXPECT_EQ(view[kCheck].Writes, 0);  // no text: the template's text stays
}

}  // namespace
