// What the two pages that choose databases and objects in a tree share: how a save of their
// tree ends the page's check.
#pragma once

#include "ui/dialogs/pages/WizardPage.h"
#include "ui/dialogs/selection/SelectDbsLogic.h"

class CSelectionPage : public CWizardPage {
public:
    using CWizardPage::CWizardPage;

protected:
    // The page's answer to its save: 1 for a selection kept empty, the base page's checks for
    // a saved one, and 0 after the warning that nothing is chosen.
    int FinishSave(TSelectionSave saved);
};
