// The template of the task editor: the list of pages beside the header and the page area.
#pragma once

#include "res/form/DialogTemplate.h"

enum TEditSheetIds : int {
    IDD_EDIT_SHEET = 251,
    IDC_EDIT_PAGE_LIST_PLACE = 2043,
    IDC_EDIT_CHANGE_NOTICE = 2486,
};

const TDialogTemplate& EditSheetTemplate();
