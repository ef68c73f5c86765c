/*
 * Builds the task editor's template once and returns the same object on every call. It reuses the
 * wizard's header, page area and button ids. The wizard's Help and Back buttons and its title and
 * description labels are kept but hidden, and OK and Cancel take row 3, columns 0 and 1, the same
 * cells as Help and Back.
 */
#include "res/templates/EditSheetTemplate.h"

#include "res/templates/TemplateRows.h"
#include "res/templates/WizardTemplates.h"

using namespace tw_template_rows;

const TDialogTemplate& EditSheetTemplate() {
    static const TDialogTemplate dialog{
        .Id = IDD_EDIT_SHEET,
        .Caption = L"Edit Task",
        .MinWidth = 510,
        .MinHeight = 0,
        .Controls =
            {
                Place(IDC_EDIT_PAGE_LIST_PLACE, 0, 0, 1, 3),
                Place(IDC_WIZARD_HEADER, 0, 1),
                Place(IDC_WIZARD_PAGE_PLACE, 1, 1),
                Place(IDC_EDIT_CHANGE_NOTICE, 2, 1),
                Label(L"Name", 4, 0, 1, IDC_WIZARD_TITLE, kStyleHidden),
                Label(L"Description", 4, 1, 1, IDC_WIZARD_DESCRIPTION, kStyleHidden),
                Button(IDC_WIZARD_HELP, L"&Help", 3, 0, kStyleHidden),
                Button(IDC_WIZARD_BACK, L"&Back", 3, 1, kStyleHidden),
                Button(kIdOk, L"&OK", 3, 0, kStyleDefault),
                Button(kIdCancel, L"&Cancel", 3, 1),
            },
    };
    return dialog;
}
