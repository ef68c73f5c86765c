/*
 * Lays out the sample dialog on three columns: labels in column 0, fields in columns 1 and 2, and
 * the wide controls spanning all three. The table is built once in a function-local static and
 * returned by reference.
 */
#include "res/templates/SampleTemplate.h"

// Worked layout: the name edit spans columns 1 and 2 beside its label, while the level edit takes
// column 1 only. The three radio buttons in rows 4 to 6 form one group because only Overwrite sets
// GroupStart, and the read-only charset combo spans columns 1 and 2 in row 7. MinHeight 0 sets no
// floor under the height.
const TDialogTemplate& SampleDialogTemplate() {
    static const TDialogTemplate dialog{
        .Id = kSampleDialog,
        .Caption = L"Sample",
        .MinWidth = 200,
        .MinHeight = 0,
        .Controls =
            {
                {.Id = kSampleNameLabel, .Control = TFormControl::Label, .Text = L"Name:", .GroupStart = true},
                {.Id = kSampleName, .Control = TFormControl::Edit, .GroupStart = true, .Column = 1, .ColumnSpan = 2},
                {.Id = kSampleCompress, .Control = TFormControl::CheckBox, .Text = L"Compress", .GroupStart = true,
                 .KitButton = true, .Style = kStyleThreeState, .Row = 1, .ColumnSpan = 3},
                {.Id = kSampleLevelLabel, .Control = TFormControl::Label, .Text = L"Level:", .GroupStart = true,
                 .Row = 2},
                {.Id = kSampleLevel, .Control = TFormControl::Edit, .GroupStart = true, .Row = 2, .Column = 1},
                {.Id = kSampleExistsHeading, .Control = TFormControl::GroupBox, .Text = L"Exists", .GroupStart = true,
                 .Row = 3, .ColumnSpan = 3},
                {.Id = kSampleOverwrite, .Control = TFormControl::RadioButton, .Text = L"Overwrite", .GroupStart = true,
                 .KitButton = true, .Row = 4, .ColumnSpan = 3},
                {.Id = kSampleAppend, .Control = TFormControl::RadioButton, .Text = L"Append", .KitButton = true,
                 .Row = 5, .ColumnSpan = 3},
                {.Id = kSampleNewName, .Control = TFormControl::RadioButton, .Text = L"New name", .KitButton = true,
                 .Row = 6, .ColumnSpan = 3},
                {.Id = kSampleCharsetLabel, .Control = TFormControl::Label, .Text = L"Charset:", .GroupStart = true,
                 .Row = 7},
                {.Id = kSampleCharset, .Control = TFormControl::ComboBox, .GroupStart = true, .Style = kStyleReadOnly,
                 .Row = 7, .Column = 1, .ColumnSpan = 2},
                {.Id = kIdOk, .Control = TFormControl::PushButton, .Text = L"OK", .GroupStart = true,
                 .Style = kStyleDefault, .Row = 8},
                {.Id = kIdCancel, .Control = TFormControl::PushButton, .Text = L"Cancel", .Row = 8, .Column = 1},
            },
    };
    return dialog;
}
