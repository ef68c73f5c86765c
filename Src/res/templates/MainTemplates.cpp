/*
 * Builds the About box template once and hands back the same object on each call.
 */
#include "res/templates/MainTemplates.h"

const TDialogTemplate& AboutDialogTemplate() {
    // The icon placeholder spans four rows in column 0, beside the product name, the two maker
    // lines and the link placeholder, all in column 1. OK, at row 4 in column 1, falls just below
    // that span, under the texts.
    static const TDialogTemplate dialog{
        .Id = kAboutDialog,
        .Caption = L"About",
        .MinWidth = 281,
        .MinHeight = 0,
        .Controls =
            {
                {.Id = kAboutIcon, .Control = TFormControl::Placeholder, .GroupStart = true, .RowSpan = 4},
                {.Id = kAboutProduct,
                 .Control = TFormControl::Label,
                 .Text = L"Tarnwell for MySQL",
                 .GroupStart = true,
                 .Column = 1},
                {.Id = kAboutMaker,
                 .Control = TFormControl::Label,
                 .Text = L"Made by",
                 .GroupStart = true,
                 .Row = 1,
                 .Column = 1},
                {.Id = kAboutMakerName,
                 .Control = TFormControl::Label,
                 .Text = L"Maker",
                 .GroupStart = true,
                 .Row = 2,
                 .Column = 1},
                {.Id = kAboutLink, .Control = TFormControl::Placeholder, .GroupStart = true, .Row = 3, .Column = 1},
                {.Id = kIdOk,
                 .Control = TFormControl::PushButton,
                 .Text = L"O&K",
                 .GroupStart = true,
                 .Style = kStyleDefault,
                 .Row = 4,
                 .Column = 1},
            },
    };
    return dialog;
}
