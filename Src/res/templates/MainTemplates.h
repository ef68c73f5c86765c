// The windows of the main window: the About box.
#pragma once

#include "res/form/DialogTemplate.h"

enum TMainWindowIds : int {
    kAboutDialog = 100,
    kAboutIcon = 2418,
    kAboutProduct = 2419,
    kAboutMaker = 2420,
    kAboutMakerName = 2421,
    kAboutLink = 2486,
    // The address the link shows, a text of the dialog's group. No window carries it: a
    // window id stays below 32767.
    kAboutAddress = 32830,
};

const TDialogTemplate& AboutDialogTemplate();
