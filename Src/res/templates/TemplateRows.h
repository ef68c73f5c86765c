// Short makers of template rows, shared by the template tables.
#pragma once

#include "res/form/DialogTemplate.h"
#include "res/templates/ConnectionDialogIds.h"

namespace tw_template_rows {

// Labels default to column 0, and the fields they name (Edit, Combo) default to column 1. Note
// that the optional arguments here go span, then id, then style.
inline TTemplateControl Label(const wchar_t* text, int row, int column = 0, int span = 1, int id = kIdUnnamedLabel,
                              unsigned style = 0) {
    return {.Id = id,
            .Control = TFormControl::Label,
            .Text = text,
            .GroupStart = true,
            .Style = style,
            .Row = row,
            .Column = column,
            .ColumnSpan = span};
}

// No text is set. A text field starts empty, and its content comes from the dialog.
inline TTemplateControl Edit(int id, int row, int column = 1, int span = 1, unsigned style = 0) {
    return {.Id = id,
            .Control = TFormControl::Edit,
            .GroupStart = true,
            .Style = style,
            .Row = row,
            .Column = column,
            .ColumnSpan = span};
}

// An edit of digits with its up-down control, stepping within the range.
inline TTemplateControl Number(int id, int row, int column, int minimum, int maximum, int span = 1) {
    // The style is always kStyleNumber, and no other style can be added through this maker.
    return {.Id = id,
            .Control = TFormControl::Edit,
            .GroupStart = true,
            .Style = kStyleNumber,
            .Row = row,
            .Column = column,
            .ColumnSpan = span,
            .Minimum = minimum,
            .Maximum = maximum};
}

// Check and Radio are the only makers that set KitButton.
inline TTemplateControl Check(int id, const wchar_t* text, int row, int column = 0, int span = 1, unsigned style = 0) {
    return {.Id = id,
            .Control = TFormControl::CheckBox,
            .Text = text,
            .GroupStart = true,
            .KitButton = true,
            .Style = style,
            .Row = row,
            .Column = column,
            .ColumnSpan = span};
}

// GroupStart comes only from `first`. A radio button passed false joins the group begun by the
// earlier one with true, so the buttons of one group must be listed one after another.
inline TTemplateControl Radio(int id, const wchar_t* text, bool first, int row, int column = 0, int span = 1) {
    return {.Id = id,
            .Control = TFormControl::RadioButton,
            .Text = text,
            .GroupStart = first,
            .KitButton = true,
            .Row = row,
            .Column = column,
            .ColumnSpan = span};
}

// Here style comes before span, which is the reverse of Label and Check.
inline TTemplateControl Button(int id, const wchar_t* text, int row, int column, unsigned style = 0, int span = 1) {
    return {.Id = id,
            .Control = TFormControl::PushButton,
            .Text = text,
            .GroupStart = true,
            .Style = style,
            .Row = row,
            .Column = column,
            .ColumnSpan = span};
}

// With `list` true (the default), the style is kStyleReadOnly; with false, the style is 0.
inline TTemplateControl Combo(int id, int row, int column = 1, int span = 1, bool list = true) {
    return {.Id = id,
            .Control = TFormControl::ComboBox,
            .GroupStart = true,
            .Style = list ? static_cast<unsigned>(kStyleReadOnly) : 0u,
            .Row = row,
            .Column = column,
            .ColumnSpan = span};
}

// The group box leaves Column at its default and always uses kIdUnnamedLabel, so it can be neither
// found by id nor restyled.
inline TTemplateControl Heading(const wchar_t* text, int row, int span) {
    return {.Id = kIdUnnamedLabel,
            .Control = TFormControl::GroupBox,
            .Text = text,
            .GroupStart = true,
            .Row = row,
            .ColumnSpan = span};
}

// An area the dialog fills with a control of its own.
inline TTemplateControl Place(int id, int row, int column = 0, int span = 1, int rowSpan = 1) {
    // This is the only maker that sets RowSpan.
    return {.Id = id,
            .Control = TFormControl::Placeholder,
            .GroupStart = true,
            .Row = row,
            .Column = column,
            .RowSpan = rowSpan,
            .ColumnSpan = span};
}

// Ok, Cancel and HiddenHelp take columns 0, 1 and 2, so a caller gives all three the same row to
// make one button row.
inline TTemplateControl Ok(int row) { return Button(kIdOk, L"OK", row, 0, kStyleDefault); }
inline TTemplateControl Cancel(int row) { return Button(kIdCancel, L"Cancel", row, 1); }
inline TTemplateControl HiddenHelp(int row) { return Button(IDC_HELP, L"&Help", row, 2, kStyleHidden); }

}  // namespace tw_template_rows
