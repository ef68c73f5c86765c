// The dialog base on a display: a dialog built from its template opens with the texts of its
// group and the bound values, a user's click applies the rules, OK stores and Cancel does not,
// a page of the same template ignores Enter and Esc, and no template clips a control.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GuiTest.h"
#include "res/templates/DialogTemplates.h"
#include "res/templates/SampleTemplate.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/forms/VexaCustomPage.h"
#include "ui/main/dialogs/SampleDialog.h"

namespace {

using namespace std::chrono_literals;

class VexaDialog : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tw::test::LoadProgramUiTexts()); }

    // A real click of the mouse in the middle of the control, as the user makes it.
    static void Click(wxWindow* control) {
        ASSERT_TRUE(control);
        wxUIActionSimulator user;
        const wxRect area = control->GetScreenRect();
        user.MouseMove(area.GetX() + area.GetWidth() / 2, area.GetY() + area.GetHeight() / 2);
        wxTheApp->Yield(true);
        user.MouseClick();
    }

    static void Press(wxWindow* control, int key) {
        Click(control);
        ASSERT_TRUE(tw::test::PumpUntil([&] { return control->HasFocus(); }));
        wxUIActionSimulator user;
        user.Char(key);
    }

    // Runs `steps` inside the modal loop of the dialog once it is on the screen; returns
    // ShowModal's result.
    static int RunModal(wxDialog& dialog, const std::function<void()>& steps) {
        dialog.CallAfter([&] {
            if (tw::test::PumpUntil([&] { return dialog.IsShownOnScreen(); })) {
                wxTheApp->Yield(true);
                steps();
            } else {
                ADD_FAILURE() << "the dialog did not appear";
            }
            if (dialog.IsModal()) dialog.EndModal(-1);
        });
        return dialog.ShowModal();
    }

    template <class T>
    static T* Control(CWxFormView& view, int id) {
        return dynamic_cast<T*>(view.Window(id));
    }
};

TEST_F(VexaDialog, OpensWithTheTextsOfItsGroupAndTheBoundValuesAndOkStoresTheRecord) {
    TSampleRecord record;
    record.Compress = 1;
    record.Exists = 2;
    record.Charset = L"cp";
    CSampleDialog dialog(record, nullptr);
    CWxFormView& view = dialog.FormView();
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Sample Settings");
        EXPECT_EQ(Control<wxStaticText>(view, kSampleNameLabel)->GetLabelText(), "Backup name:");
        EXPECT_EQ(Control<wxButton>(view, kIdOk)->GetLabel(), "OK");
        auto* charset = Control<wxComboBox>(view, kSampleCharset);
        EXPECT_EQ(charset->GetCount(), 4u);  // the texts were applied once
        EXPECT_EQ(charset->GetStringSelection(), "cp1251");
        EXPECT_EQ(Control<wxTextCtrl>(view, kSampleName)->GetValue(), "Nightly");
        EXPECT_EQ(Control<wxTextCtrl>(view, kSampleLevel)->GetValue(), "6");
        EXPECT_TRUE(Control<wxRadioButton>(view, kSampleNewName)->GetValue());
        EXPECT_TRUE(view.Window(kSampleLevel)->IsEnabled());

        // The user's click on the check box greys its dependants at once.
        Click(view.Window(kSampleCompress));
        EXPECT_TRUE(tw::test::PumpUntil([&] { return !view.Window(kSampleLevel)->IsEnabled(); }));
        EXPECT_FALSE(view.Window(kSampleLevelLabel)->IsEnabled());
        EXPECT_NE(view.GetCheck(kSampleCompress), kChecked);
        const int greyedState = view.GetCheck(kSampleCompress);

        Click(view.Window(kSampleOverwrite));
        EXPECT_TRUE(tw::test::PumpUntil([&] { return view.GetCheck(kSampleOverwrite) == kChecked; }));
        Control<wxTextCtrl>(view, kSampleName)->ChangeValue("Weekly");
        charset->SetSelection(3);

        EXPECT_EQ(dialog.Record().Name, L"Nightly");  // nothing stored before OK
        Click(view.Window(kIdOk));
        EXPECT_TRUE(tw::test::PumpUntil([&] { return !dialog.IsModal(); }));
        EXPECT_EQ(dialog.Record().Compress, greyedState);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.Record().Name, L"Weekly");
    EXPECT_EQ(dialog.Record().Exists, 0);
    EXPECT_EQ(dialog.Record().Level, 6);
    EXPECT_EQ(dialog.Record().Charset, L"ascii");
}

// What the user changed goes only once the question before dropping it was answered Yes.
TEST_F(VexaDialog, CancelAndEscapeStoreNothing) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "Cancel");
        const TSampleRecord record;
        CSampleDialog dialog(record, nullptr);
        CWxFormView& view = dialog.FormView();
        const std::size_t asked = tw::test::AnsweredMessages().size();
        const int result = RunModal(dialog, [&] {
            Control<wxTextCtrl>(view, kSampleName)->ChangeValue("Changed");
            Click(view.Window(kSampleOverwrite));
            ASSERT_TRUE(tw::test::PumpUntil([&] { return view.GetCheck(kSampleOverwrite) == kChecked; }));
            tw::test::QueueMessageAnswer(wxYES);
            if (escape)
                Press(view.Window(kSampleName), WXK_ESCAPE);
            else
                Click(view.Window(kIdCancel));
            EXPECT_TRUE(tw::test::PumpUntil([&] { return !dialog.IsModal(); }));
        });
        EXPECT_EQ(result, wxID_CANCEL);
        ASSERT_EQ(tw::test::AnsweredMessages().size(), asked + 1);
        EXPECT_TRUE(tw::test::AnsweredMessages().back().Text.Contains("discard"));
        EXPECT_EQ(dialog.Record().Name, record.Name);
        EXPECT_EQ(dialog.Record().Exists, record.Exists);
    }
}

// The toolkit selects a field's text when the keys reach it: once the user clicks a control that
// is no field, the field left shows no selection.
TEST_F(VexaDialog, AFieldTheCaretLeftShowsNoSelection) {
    TSampleRecord record;
    record.Name = L"localhost";
    CSampleDialog dialog(record, nullptr);
    CWxFormView& view = dialog.FormView();
    RunModal(dialog, [&] {
        auto* name = Control<wxTextCtrl>(view, kSampleName);
        ASSERT_NE(name, nullptr);
        name->SetFocus();
        ASSERT_TRUE(tw::test::PumpUntil([&] { return name->HasFocus(); }));
        long from = 0;
        long to = 0;
        name->GetSelection(&from, &to);
        ASSERT_NE(from, to);  // selected as the keys arrived
        Click(view.Window(kSampleOverwrite));
        ASSERT_TRUE(tw::test::PumpUntil([&] { return view.GetCheck(kSampleOverwrite) == kChecked; }));
        EXPECT_FALSE(name->HasFocus());
        name->GetSelection(&from, &to);
        EXPECT_EQ(from, to);
        EXPECT_EQ(name->GetValue(), "localhost");
    });
}

// Records the keys and button clicks that reach any window, before the window handles them, so
// that a test waits for its input to have arrived rather than for a while.
class InputSeen : public wxEventFilter {
public:
    InputSeen() { wxEvtHandler::AddFilter(this); }
    ~InputSeen() override { wxEvtHandler::RemoveFilter(this); }
    InputSeen(const InputSeen&) = delete;
    InputSeen& operator=(const InputSeen&) = delete;

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN)
            keys_.push_back(static_cast<wxKeyEvent&>(event).GetKeyCode());
        else if (type == wxEVT_BUTTON)
            buttons_.push_back(event.GetId());
        return Event_Skip;
    }
    bool Key(int key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }
    bool Button(int id) const { return std::find(buttons_.begin(), buttons_.end(), id) != buttons_.end(); }

private:
    std::vector<int> keys_;
    std::vector<int> buttons_;
};

// Handles what the input just seen left queued (a close or an end of the dialog would be).
void HandlePendingEvents() {
    for (int round = 0; round < 10 && wxTheApp->HasPendingEvents(); ++round) wxTheApp->Yield(true);
    wxTheApp->Yield(true);
}

// A page of the sample template with two values bound.
class SamplePage : public CVexaCustomPage {
public:
    explicit SamplePage(wxWindow* parent) : CVexaCustomPage(SampleDialogTemplate(), parent) {}
    std::wstring name = L"Page";
    int compress = 1;

protected:
    void OnInitDialog() override {
        CVexaCustomPage::OnInitDialog();
        BindString(kSampleName, name);
        BindInt(kSampleCompress, compress);
        AddDependant(kSampleCompress, kSampleLevel);
    }
};

TEST_F(VexaDialog, AnEmbeddedPageIgnoresEnterAndEscape) {
    wxDialog host(nullptr, wxID_ANY, "Host");
    auto* page = new SamplePage(&host);  // owned by the host
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(page, 1, wxEXPAND);
    host.SetSizerAndFit(sizer);
    host.Show();
    page->InitDialog();
    ASSERT_TRUE(tw::test::PumpUntil([&] { return host.IsShownOnScreen(); }));
    CWxFormView& view = page->FormView();
    EXPECT_EQ(Control<wxTextCtrl>(view, kSampleName)->GetValue(), "Page");
    EXPECT_EQ(view.GetText(kSampleNameLabel), L"&Backup name:");
    EXPECT_TRUE(view.Window(kSampleLevel)->IsEnabled());

    Control<wxTextCtrl>(view, kSampleName)->ChangeValue("Typed");
    InputSeen seen;
    for (const int key : {WXK_RETURN, WXK_ESCAPE}) {
        Press(view.Window(kSampleName), key);
        ASSERT_TRUE(tw::test::PumpUntil([&] { return seen.Key(key); })) << key;
        HandlePendingEvents();
    }
    for (const int id : {kIdOk, kIdCancel}) {
        Click(view.Window(id));
        ASSERT_TRUE(tw::test::PumpUntil([&] { return seen.Button(view.Window(id)->GetId()); })) << id;
        HandlePendingEvents();
    }
    EXPECT_TRUE(host.IsShown());
    EXPECT_TRUE(page->IsShown());
    EXPECT_EQ(page->name, L"Page");  // only the host saves a page
    page->SaveBoundValues();
    EXPECT_EQ(page->name, L"Typed");
    host.Destroy();
}

// Every template keeps clear of the toolkit's ids and opens with each control at least as
// large as it wants to be, and no two controls share a pixel.
TEST_F(VexaDialog, NoTemplateClipsOrOverlapsAControl) {
    for (const TDialogTemplate* dialogTemplate : DialogTemplates()) {
        SCOPED_TRACE(dialogTemplate->Id);
        std::unique_ptr<CVexaCustomDialog> dialog;
        if (dialogTemplate->Id == kSampleDialog)
            dialog = std::make_unique<CSampleDialog>(TSampleRecord{}, nullptr);
        else
            dialog = std::make_unique<CVexaCustomDialog>(*dialogTemplate, nullptr);
        dialog->Show();
        ASSERT_TRUE(tw::test::PumpUntil([&] { return dialog->IsShownOnScreen(); }));
        wxTheApp->Yield(true);
        const std::vector<wxWindow*> windows = dialog->FormView().Windows();
        ASSERT_EQ(windows.size(), dialogTemplate->Controls.size());
        std::vector<wxWindow*> shown;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            wxWindow* window = windows[i];
            const int id = dialogTemplate->Controls[i].Id;
            EXPECT_TRUE(id < wxID_LOWEST || id > wxID_HIGHEST) << id << " is in the toolkit's range";
            if (!window->IsShown()) continue;
            SCOPED_TRACE(id);
            const wxSize size = window->GetSize();
            const wxSize best = window->GetBestSize();
            EXPECT_GE(size.GetWidth(), best.GetWidth());
            EXPECT_GE(size.GetHeight(), best.GetHeight());
            EXPECT_TRUE(dialog->GetClientRect().Contains(window->GetRect()));
            for (wxWindow* other : shown)
                EXPECT_FALSE(window->GetRect().Intersects(other->GetRect())) << other->GetId();
            shown.push_back(window);
        }
        dialog->Hide();
    }
}

}  // namespace

namespace {

// A message as long as a deep path and a server's reason opens in a box that fits the screen,
// its text broken into lines, all of it there.
TEST(MessageBox, AMessageWiderThanTheScreenIsWrapped) {
    wxString path = "/home/ann";
    for (int i = 0; i < 30; ++i) path += "/a-rather-long-folder-name";
    const wxString text = "The archive \"" + path +
                          "/night.zip\" is damaged or incomplete and cannot be read: " + wxString('x', 40) +
                          " Not a zip archive.";
    const tw::test::RealMessageBoxes real;
    wxRect box;
    wxString shown;
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (!dialog || !dialog->IsModal()) continue;
            box = dialog->GetScreenRect();
            // The box makes a label of each line, in order.
            for (wxWindow* child : dialog->GetChildren())
                if (auto* label = dynamic_cast<wxStaticText*>(child)) shown += label->GetLabel();
            dialog->EndModal(wxID_OK);
        }
    });
    closer.Start(300);
    tw::ui::ShowMessage(text, wxOK | wxICON_ERROR, nullptr);
    closer.Stop();
    const wxRect screen = wxDisplay(0U).GetClientArea();
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_LE(box.GetWidth(), screen.GetWidth());
    const auto solid = [](wxString words) {
        words.Replace("\n", "");
        words.Replace(" ", "");
        return words;
    };
    EXPECT_EQ(solid(shown), solid(text)) << "nothing lost but the blanks a break replaced";
}

}  // namespace
