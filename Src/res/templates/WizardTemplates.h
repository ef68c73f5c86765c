// The templates of the task wizard: the create-task dialog, the sheet and its pages (ids in
// ui/dialogs/wizard/WizardPageTable.h and below).
#pragma once

#include <span>

#include "res/form/DialogTemplate.h"

enum TWizardDialogIds : int {
    IDD_CREATE_TASK = 208,
    IDD_WIZARD_SHEET = 209,

    IDC_WIZARD_BACK = 2109,
    IDC_WIZARD_HEADER = 2110,
    IDC_WIZARD_TITLE = 2111,
    IDC_WIZARD_PAGE_PLACE = 2112,
    IDC_WIZARD_DESCRIPTION = 2113,
    IDC_WIZARD_HELP = 2080,

    IDC_TASK_TYPES = 2117,
    IDC_TASK_TYPE_HEADING = 2107,
    IDC_TASK_TYPE_DESCRIPTION = 2108,

    IDC_WELCOME_PICTURE = 2440,
    IDC_WELCOME_SENTENCE = 2439,
    IDC_TASK_NAME = 2162,
    IDC_TASK_NAME_LABEL = 2111,
    IDC_TASK_COMMENT_LABEL = 2179,
    IDC_TASK_COMMENT = 2318,
    IDC_SUMMARY_LINE = 2113,
    IDC_SUMMARY_LABEL = 2126,
    IDC_SUMMARY = 2084,

    IDC_CONNECTIONS_LABEL = 2115,
    IDC_CONNECTIONS = 2127,
    IDC_SAVE_CONNECTION = 2328,
    IDC_CONNECTION_TABS = 2117,
    IDC_SOURCE_DATABASE_LABEL = 2116,
    IDC_DATABASES = 2129,
    IDC_EXISTING_DATABASE = 2219,
    IDC_NEW_DATABASE = 2226,
    IDC_NEW_DATABASE_NAME = 2236,
};

const TDialogTemplate& CreateTaskTemplate();
const TDialogTemplate& WizardSheetTemplate();
// The template of a page of this file (welcome, name, information, server and database pages);
// nullptr for another id.
const TDialogTemplate* WizardPageTemplate(int id);
std::span<const TDialogTemplate* const> WizardTemplates();
