/*
 * Describes the three start-up windows as constant tables of controls on a row and column grid,
 * each built once in a function-local static and returned by reference. The splash carries only
 * its status label. The login asks for a user name and a password, and the start-up prompt shows
 * the run-at-logon question with a check box and Yes and No buttons.
 */
#include "res/templates/StartupTemplates.h"

const TDialogTemplate& SplashDialogTemplate() {
    static const TDialogTemplate dialog{
        .Id = kSplashDialog,
        .Caption = L"",
        .MinWidth = 313,
        .MinHeight = 179,
        .Controls = {{.Id = kSplashStatus, .Control = TFormControl::Label, .Text = L"Loading", .GroupStart = true}},
    };
    return dialog;
}

// Labels go in column 0 and edits in column 1. Help has no GroupStart and carries kStyleHidden, so
// it joins the OK and Cancel group in row 2 without being shown.
const TDialogTemplate& LoginDialogTemplate() {
    static const TDialogTemplate dialog{
        .Id = kLoginDialog,
        .Caption = L"Login - Tarnwell for MySQL",
        .MinWidth = 220,
        .MinHeight = 0,
        .Controls =
            {
                {.Id = kLoginUsernameLabel, .Control = TFormControl::Label, .Text = L"Username", .GroupStart = true},
                {.Id = kLoginUsername, .Control = TFormControl::Edit, .GroupStart = true, .Column = 1},
                {.Id = kLoginPasswordLabel,
                 .Control = TFormControl::Label,
                 .Text = L"Password",
                 .GroupStart = true,
                 .Row = 1},
                {.Id = kLoginPassword,
                 .Control = TFormControl::Edit,
                 .GroupStart = true,
                 .Style = kStylePassword,
                 .Row = 1,
                 .Column = 1},
                {.Id = kIdOk,
                 .Control = TFormControl::PushButton,
                 .Text = L"OK",
                 .GroupStart = true,
                 .Style = kStyleDefault,
                 .Row = 2},
                {.Id = kIdCancel, .Control = TFormControl::PushButton, .Text = L"Cancel", .Row = 2, .Column = 1},
                {.Id = kLoginHelp,
                 .Control = TFormControl::PushButton,
                 .Text = L"Help",
                 .Style = kStyleHidden,
                 .Row = 2},
            },
    };
    return dialog;
}

// The icon placeholder holds column 0, and the question and the check box both sit in column 1, so
// the box lines up under the text. Yes and No reuse kIdOk and kIdCancel, so the answer is told
// apart by those two ids.
const TDialogTemplate& StartupDialogTemplate() {
    static const TDialogTemplate dialog{
        .Id = kStartupDialog,
        .Caption = L"Tarnwell for MySQL",
        .MinWidth = 264,
        .MinHeight = 0,
        .Controls =
            {
                {.Id = kStartupIcon, .Control = TFormControl::Placeholder, .GroupStart = true},
                {.Id = kStartupText,
                 .Control = TFormControl::Label,
                 .Text = kStartupQuestion,
                 .GroupStart = true,
                 .Column = 1},
                {.Id = kStartupDontAsk,
                 .Control = TFormControl::CheckBox,
                 .Text = L"Don't ask me again",
                 .GroupStart = true,
                 .Row = 1,
                 .Column = 1},
                {.Id = kIdOk,
                 .Control = TFormControl::PushButton,
                 .Text = L"&Yes",
                 .GroupStart = true,
                 .Style = kStyleDefault,
                 .Row = 2},
                {.Id = kIdCancel, .Control = TFormControl::PushButton, .Text = L"&No", .Row = 2, .Column = 1},
            },
    };
    return dialog;
}
