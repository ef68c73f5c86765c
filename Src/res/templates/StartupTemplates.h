// The windows of start-up: the splash, the login and the run-at-logon question.
#pragma once

#include "res/form/DialogTemplate.h"

enum TStartupIds : int {
    kSplashDialog = 170,
    kSplashStatus = 2048,
    kSplashProgress = 2049,

    kLoginDialog = 252,
    kLoginUsernameLabel = 2051,
    kLoginUsername = 2052,
    kLoginPasswordLabel = 2053,
    kLoginPassword = 2054,
    kLoginHelp = 2080,

    kStartupDialog = 256,
    kStartupIcon = 2489,
    kStartupText = 2490,
    kStartupDontAsk = 2472,
};

// The question of the run-at-logon prompt.
inline constexpr wchar_t kStartupQuestion[] =
    L"Do you wish to automatically run the program when the current user log in?\n\nIf No, you can set the "
    L"option in the General Options later.";

// The splash names its status text here; its bar and picture are its own.
const TDialogTemplate& SplashDialogTemplate();
const TDialogTemplate& LoginDialogTemplate();
const TDialogTemplate& StartupDialogTemplate();
