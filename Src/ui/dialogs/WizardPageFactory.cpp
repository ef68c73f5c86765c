/*
 * Creates wizard pages by template id. A static map holds one maker for each page that has its own
 * class. Any other id that has a template gets a plain CWizardPage built from that template.
 */
#include "ui/dialogs/WizardPageFactory.h"

#include <functional>
#include <map>

#include "res/templates/WizardPageIds.h"
#include "res/templates/WizardTemplates.h"
#include "ui/dialogs/WizardServerPages.h"
#include "ui/dialogs/WizardSimplePages.h"

namespace {

using TPageMaker = std::function<CWizardPage*(CTaskSheet&, wxWindow*)>;

template <class Page>
TPageMaker Make() {
    return [](CTaskSheet& sheet, wxWindow* parent) { return new Page(sheet, parent); };
}

const std::map<int, TPageMaker>& Makers() {
    // A function-local static is built once, on first use, so it does not depend on the order in
    // which other files' statics are initialised.
    static const std::map<int, TPageMaker> makers{
        {IDD_WIZARD_WELCOME, Make<CWizardWelcomePage>()},
        {IDD_WIZARD_TASK_NAME, Make<CWizardTaskNamePage>()},
        {IDD_WIZARD_TASK_INFORMATION, Make<CWizardTaskInformationPage>()},
        {IDD_WIZARD_SOURCE_SERVER, Make<CWizardSourceServerPage>()},
        {IDD_WIZARD_SOURCE_DB, Make<CWizardSourceDbPage>()},
        {IDD_WIZARD_DESTINATION_SERVER, Make<CWizardDestinationServerPage>()},
        {IDD_WIZARD_DESTINATION_DB, Make<CWizardDestinationDbPage>()},
    };
    return makers;
}

}  // namespace

CWizardPage* CreateWizardPage(int templateId, CTaskSheet& sheet, wxWindow* parent) {
    // The map is searched first, so a page with its own class wins over its plain template.
    if (const auto found = Makers().find(templateId); found != Makers().end()) return found->second(sheet, parent);
    const TDialogTemplate* stub = WizardPageTemplate(templateId);
    // An id with neither a maker nor a template gives nullptr.
    return stub ? new CWizardPage(*stub, sheet, parent) : nullptr;
}
