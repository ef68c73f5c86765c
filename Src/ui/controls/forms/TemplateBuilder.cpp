#include "ui/controls/forms/TemplateBuilder.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/gbsizer.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <set>

#include "ui/controls/forms/DialogBody.h"
#include "ui/controls/forms/WxFormView.h"
#include "ui/controls/widgets/TextField.h"
#include "ui/controls/widgets/VexaNumberEdit.h"

namespace {

// Spacing of the grid, in dialog units so that it follows the font.
constexpr int kGapDu = 4;
constexpr int kBorderDu = 7;

long EditStyle(unsigned style) {
    long flags = 0;
    if (style & kStylePassword) flags |= wxTE_PASSWORD;
    if (style & kStyleReadOnly) flags |= wxTE_READONLY;
    if (style & kStyleMultiLine) flags |= wxTE_MULTILINE;
    return flags;
}

// The toolkit selects a field's text when the keys reach it and goes on drawing that selection
// after they have moved to a control that is no field: only the field with the caret shows one.
template <class Field>
Field* WithoutSelectionWhenLeft(Field* field) {
    field->Bind(wxEVT_KILL_FOCUS, [field](wxFocusEvent& event) {
        event.Skip();
        field->SelectNone();
    });
    return field;
}

wxWindow* CreateControl(wxWindow* parent, const TTemplateControl& control) {
    const int id = WindowIdOf(control.Id);
    const wxString text(control.Text);
    switch (control.Control) {
        case TFormControl::Edit:
            if (control.Style & kStyleNumber)
                return WithoutSelectionWhenLeft(
                    new CVexaLimitNumberEdit(parent, id, control.Minimum, control.Maximum, text));
            {
                auto* edit = new CTextField(parent, id, text, EditStyle(control.Style));
                // A box of many lines draws its text against its frame without a margin of its own.
                if (control.Style & kStyleMultiLine) {
                    edit->SetMargins(edit->FromDIP(6), edit->FromDIP(4));
                    return edit;
                }
                return WithoutSelectionWhenLeft(edit);
            }
        case TFormControl::CheckBox:
            return new wxCheckBox(
                parent, id, text, wxDefaultPosition, wxDefaultSize,
                (control.Style & kStyleThreeState) ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : wxCHK_2STATE);
        case TFormControl::RadioButton:
            return new wxRadioButton(parent, id, text, wxDefaultPosition, wxDefaultSize,
                                     control.GroupStart ? wxRB_GROUP : 0);
        case TFormControl::PushButton: {
            auto* button = new wxButton(parent, id, text);
            if (control.Style & kStyleDefault) button->SetDefault();
            return button;
        }
        case TFormControl::GroupBox: {
            // A heading over the rows it names: a frame around grid cells would overlap them.
            auto* heading = new wxStaticText(parent, id, text);
            heading->SetFont(heading->GetFont().Bold());
            return heading;
        }
        case TFormControl::ComboBox: {
            if (control.Style & kStyleReadOnly)
                return new wxComboBox(parent, id, text, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
            return WithoutSelectionWhenLeft(
                new wxComboBox(parent, id, text, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN));
        }
        case TFormControl::ListReport:
            return new wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxBORDER_THEME);
        case TFormControl::ListIcon:
            return new wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_LIST | wxBORDER_THEME);
        case TFormControl::Placeholder:
            return new wxPanel(parent, id);
        case TFormControl::Label:
        case TFormControl::None:
            break;
    }
    return new wxStaticText(parent, id, text);
}

// Controls that take the width, or the height, their cells offer.
bool Stretches(TFormControl control) {
    switch (control) {
        case TFormControl::Edit:
        case TFormControl::ComboBox:
        case TFormControl::ListReport:
        case TFormControl::ListIcon:
        case TFormControl::Placeholder:
            return true;
        default:
            return false;
    }
}

bool GrowsTall(const TTemplateControl& control) {
    return control.Control == TFormControl::ListReport || control.Control == TFormControl::ListIcon ||
           control.Control == TFormControl::Placeholder ||
           (control.Control == TFormControl::Edit && (control.Style & kStyleMultiLine));
}

// A number edit with its up-down control, or a file edit with its browse button, side by side in
// the edit's cell; nullptr for any other control.
wxSizer* EditWithHelper(wxWindow* parent, const TTemplateControl& control, wxWindow* window) {
    if (control.Control != TFormControl::Edit || !(control.Style & (kStyleNumber | kStyleBrowseFile))) return nullptr;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(window, 1, wxALIGN_CENTER_VERTICAL);
    if (auto* number = dynamic_cast<CVexaLimitNumberEdit*>(window)) {
        auto* upDown = new wxSpinButton(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        number->SetUpDown(upDown);
        row->Add(upDown, 0, wxEXPAND);
    } else {
        auto* browse = new wxButton(parent, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        auto* edit = static_cast<wxTextCtrl*>(window);
        browse->Bind(wxEVT_BUTTON, [parent, edit](wxCommandEvent&) {
            wxFileDialog picker(parent, wxFileSelectorPromptStr, wxEmptyString, edit->GetValue(), "*",
                                wxFD_OPEN | wxFD_FILE_MUST_EXIST);
            if (picker.ShowModal() == wxID_OK) edit->SetValue(picker.GetPath());
        });
        row->Add(browse, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, parent->FromDIP(4));
    }
    // The helper is usable exactly while its edit is: the rules enable the edit alone.
    wxWindow* helper = row->GetItem(1)->GetWindow();
    helper->Bind(wxEVT_UPDATE_UI, [window](wxUpdateUIEvent& event) { event.Enable(window->IsThisEnabled()); });
    return row;
}

bool IsDialogButton(const TTemplateControl& control) {
    return control.Control == TFormControl::PushButton && (control.Id == kIdOk || control.Id == kIdCancel);
}

}  // namespace

int WindowIdOf(int templateId) {
    switch (templateId) {
        case kIdOk:
            return wxID_OK;
        case kIdCancel:
            return wxID_CANCEL;
        case kIdUnnamedLabel:
            return wxID_ANY;
        default:
            wxASSERT_MSG(templateId < wxID_LOWEST || templateId > wxID_HIGHEST,
                         "a template id in the toolkit's own range");
            return templateId;
    }
}

void BuildDialogTemplate(wxWindow* parent, const TDialogTemplate& dialog, CWxFormView& view, TDialogBody body) {
    const int gap = parent->ConvertDialogToPixels(wxSize(kGapDu, 0)).GetWidth();
    // A page inside a window that has its own border needs only a gap around it: borders that
    // add up cost the height a sheet needs on a small screen.
    const int border = parent->ConvertDialogToPixels(wxSize(parent->IsTopLevel() ? kBorderDu : kGapDu, 0)).GetWidth();
    auto* grid = new wxGridBagSizer(dialog.Compact ? gap / 2 : gap, 2 * gap);
    // A row or column that holds only hidden controls takes no room (the gaps around it stay).
    grid->SetEmptyCellSize(wxSize(0, 0));
    auto buttons = std::make_unique<wxStdDialogButtonSizer>();
    std::set<int> wideColumns;
    std::set<int> tallRows;
    CDialogBody* scrolled = parent->IsTopLevel() && body == TDialogBody::Scrolled ? new CDialogBody(parent) : nullptr;
    wxWindow* place = scrolled ? scrolled : parent;
    for (const TTemplateControl& control : dialog.Controls) {
        wxWindow* window = CreateControl(IsDialogButton(control) ? parent : place, control);
        view.AddControl(control, window);
        if (control.Style & kStyleHidden) window->Hide();
        if (IsDialogButton(control)) {
            buttons->AddButton(static_cast<wxButton*>(window));
            continue;
        }
        int flags = wxALIGN_CENTER_VERTICAL;
        if (Stretches(control.Control)) {
            flags = wxEXPAND;
            for (int c = control.Column; c < control.Column + control.ColumnSpan; ++c) wideColumns.insert(c);
        }
        if (GrowsTall(control)) {
            for (int r = control.Row; r < control.Row + control.RowSpan; ++r) tallRows.insert(r);
        }
        const wxGBPosition position(control.Row, control.Column);
        const wxGBSpan span(control.RowSpan, control.ColumnSpan);
        if (wxSizer* row = EditWithHelper(place, control, window))
            grid->Add(row, position, span, flags);
        else
            grid->Add(window, position, span, flags);
    }
    for (const int column : wideColumns) {
        grid->AddGrowableCol(static_cast<size_t>(column), 1);
    }
    for (const int row : tallRows) {
        grid->AddGrowableRow(static_cast<size_t>(row), 1);
    }
    buttons->Realize();

    auto* top = new wxBoxSizer(wxVERTICAL);
    const wxSize least = parent->ConvertDialogToPixels(wxSize(dialog.MinWidth, dialog.MinHeight));
    if (scrolled) {
        auto* content = new wxBoxSizer(wxVERTICAL);
        content->Add(grid, 1, wxEXPAND | wxALL, border);
        scrolled->SetSizer(content);
        // The body gives the dialog its least size, so that it can be cut to the screen as well.
        scrolled->SetDialogLeast(least);
        top->Add(scrolled, 1, wxEXPAND);
    } else {
        top->Add(grid, 1, wxEXPAND | wxALL, border);
        top->SetMinSize(least);
    }
    // The sizer of the window owns what is added to it.
    if (!buttons->IsEmpty()) top->Add(buttons.release(), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    parent->SetSizer(top);
}
