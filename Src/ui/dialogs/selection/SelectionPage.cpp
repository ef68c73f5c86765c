/*
 * Turns the outcome of a tree save into the page's check result, and warns on the tree when
 * nothing is chosen.
 */
#include "ui/dialogs/selection/SelectionPage.h"

#include "res/templates/TaskPageIds.h"

int CSelectionPage::FinishSave(TSelectionSave saved) {
    switch (saved) {
        case TSelectionSave::KeptEmpty:
            return 1;
        case TSelectionSave::Saved:
            return CWizardPage::ValidateAndSave();
        case TSelectionSave::NoSelection:
            break;
    }
    Warn(kNoSelectionText, IDC_DATABASE_TREE);
    return 0;
}
