// The notice window: a page that fills the whole window.
#pragma once

#include "res/form/DialogTemplate.h"

inline constexpr int kNotifyDialog = 263;
inline constexpr int kNotifyPagePlaceholder = kIdHtmlPlaceholder;

const TDialogTemplate& NotifyDialogTemplate();
