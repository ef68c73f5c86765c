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
    L"Do you want to run the program automatically when the current user logs in?\n\nIf not, you can set "
    L"this later in the General Options.";

// The splash names its status text here; its bar and picture are its own.
const TDialogTemplate& SplashDialogTemplate();
const TDialogTemplate& LoginDialogTemplate();
const TDialogTemplate& StartupDialogTemplate();
