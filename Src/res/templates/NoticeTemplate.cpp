/*
 * Builds the notice window's template once: one placeholder for the page, with the two closing
 * buttons kept hidden on the row under it.
 */
#include "res/templates/NoticeTemplate.h"

// OK (Enter) and Cancel (Esc) are hidden: the page is all the window shows.
const TDialogTemplate& NotifyDialogTemplate() {
    // OK combines kStyleDefault with kStyleHidden, so it stays the default button while unseen.
    static const TDialogTemplate dialog{
        .Id = kNotifyDialog,
        .Caption = L"Notice",
        .MinWidth = 318,
        .MinHeight = 182,
        .Controls =
            {
                {.Id = kNotifyPagePlaceholder, .Control = TFormControl::Placeholder, .GroupStart = true},
                {.Id = kIdOk,
                 .Control = TFormControl::PushButton,
                 .Text = L"OK",
                 .GroupStart = true,
                 .Style = kStyleDefault | kStyleHidden,
                 .Row = 1},
                {.Id = kIdCancel,
                 .Control = TFormControl::PushButton,
                 .Text = L"Cancel",
                 .Style = kStyleHidden,
                 .Row = 1,
                 .Column = 1},
            },
    };
    return dialog;
}
