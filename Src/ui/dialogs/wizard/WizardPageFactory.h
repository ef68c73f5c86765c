// The page classes of the wizard and the editor by template id.
#pragma once

class CTaskSheet;
class CWizardPage;
class wxWindow;

// The page of that template id as a child of `parent`; nullptr for an id that is not a page.
CWizardPage* CreateWizardPage(int templateId, CTaskSheet& sheet, wxWindow* parent);
