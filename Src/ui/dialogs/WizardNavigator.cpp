/*
 * Maps the wizard's current page index to the next or previous one, and to the step number shown
 * to the user. Only the restore-from-files type skips pages. After the added-files page it passes
 * over either the recovery page or the files view, depending on notUseAll_. The page not walked
 * counts as no step.
 */
#include "ui/dialogs/WizardNavigator.h"

#include <utility>

#include "ui/dialogs/WizardPageTable.h"

namespace {
// Of a restore from files: the added files, then either the chosen databases or the view of
// every file, then the destination.
constexpr int kAddFilesPage = 2;
constexpr int kRecoveryPage = 3;
constexpr int kFilesViewPage = 4;
constexpr int kDestinationPage = 5;
}  // namespace

CWizardNavigator::CWizardNavigator(int taskType, std::function<int()> notUseAllSourceFiles)
    : type_(taskType), pages_(WizardPageIds(taskType)), notUseAll_(std::move(notUseAllSourceFiles)) {}

bool CWizardNavigator::RestoresFromFiles() const { return type_ == kRestoreFromFilesType; }

int CWizardNavigator::Next(int current) const {
    int next = current;
    // For example, page 2 with notUseAll 0 goes to 4, the files view, and page 3 goes to 5.
    if (RestoresFromFiles() &&
        ((current == kAddFilesPage && notUseAll_() == 0) || current == kRecoveryPage)) {
        ++next;
    }
    ++next;
    return next > PageCount() ? PageCount() : next;
}

int CWizardNavigator::Back(int current) const {
    int back = current;
    if (RestoresFromFiles() &&
        ((current == kDestinationPage && notUseAll_() == 1) || current == kFilesViewPage)) {
        --back;
    }
    --back;
    return back < 0 ? 0 : back;
}

int CWizardNavigator::StepNumber(int index) const {
    return RestoresFromFiles() && index > kRecoveryPage ? index - 1 : index;
}

int CWizardNavigator::StepCount() const { return PageCount() - 1 - (RestoresFromFiles() ? 1 : 0); }
