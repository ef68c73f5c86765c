// The page classes of the wizard and the editor by template id. A page whose class is not
// there yet stands as a stub that shows its title and keeps the task as it is.
#pragma once

class CTaskSheet;
class CWizardPage;
class wxWindow;

// The page of that template id as a child of `parent`; nullptr for an id that is not a page.
CWizardPage* CreateWizardPage(int templateId, CTaskSheet& sheet, wxWindow* parent);
