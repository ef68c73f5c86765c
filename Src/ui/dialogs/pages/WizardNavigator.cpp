/*
 * Works out where the wizard's Next and Back buttons lead and what step number its caption shows.
 * A restore from files has two file pages but shows only one of them. Next and Back call the
 * `notUseAll_` callback on every move, so they follow the task's current choice. StepNumber and
 * StepCount leave the skipped page out of the count. The file also splits UI texts into lines and
 * fills in step captions.
 */
#include "ui/dialogs/pages/WizardNavigator.h"

#include <utility>

#include "core/records/TaskType.h"
#include "ui/dialogs/pages/WizardPageTable.h"

namespace {
// Of a restore from files: the added files, then either the chosen databases or the view of
// every file, then the destination.
constexpr int kAddFilesPage = 2;
constexpr int kRecoveryPage = 3;
constexpr int kFilesViewPage = 4;
constexpr int kDestinationPage = 5;
}  // namespace

CWizardNavigator::CWizardNavigator(TaskType taskType, std::function<int()> notUseAllSourceFiles)
    : type_(taskType), pages_(WizardPageIds(taskType)), notUseAll_(std::move(notUseAllSourceFiles)) {}

bool CWizardNavigator::RestoresFromFiles() const { return type_ == TaskType::RestoreFromFiles; }

int CWizardNavigator::Next(int current) const {
    int next = current;
    // Worked example: from page 2 with the callback at 0, Next goes to 4, the view of every file,
    // and skips the recovery page. From page 3 it goes to 5 and skips the files view. From -1 it
    // gives 0.
    if (RestoresFromFiles() && ((current == kAddFilesPage && notUseAll_() == 0) || current == kRecoveryPage)) {
        ++next;
    }
    ++next;
    // Clamping at PageCount() is how the caller learns that the wizard finishes.
    return next > PageCount() ? PageCount() : next;
}

int CWizardNavigator::Back(int current) const {
    int back = current;
    // Worked example: Back from 5 with the callback at 1 returns 3, because the files view was
    // skipped. From 4 it returns 2, because the recovery page was skipped.
    if (RestoresFromFiles() && ((current == kDestinationPage && notUseAll_() == 1) || current == kFilesViewPage)) {
        --back;
    }
    --back;
    return back < 0 ? 0 : back;
}

int CWizardNavigator::StepNumber(int index) const {
    // Pages after the recovery page move down by one, since only one of pages 3 and 4 is shown.
    // For example, 5 shows as 4.
    return RestoresFromFiles() && index > kRecoveryPage ? index - 1 : index;
}

// Page 0 takes no step. For example, a restore from files has 9 pages, so 9 - 1 - 1 = 7 steps.
int CWizardNavigator::StepCount() const { return PageCount() - 1 - (RestoresFromFiles() ? 1 : 0); }

std::vector<std::wstring> TextLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::wstring line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A real line feed ends a line, and so does the two-character escape of a backslash
        // followed by n. For the escape, the extra ++i skips the 'n'.
        if (text[i] == L'\n' || (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n')) {
            lines.push_back(std::move(line));
            line.clear();
            if (text[i] == L'\\') ++i;
        } else {
            line += text[i];
        }
    }
    // The last piece is always pushed. An empty text gives one empty line, and a trailing
    // separator gives a trailing empty line.
    lines.push_back(std::move(line));
    return lines;
}

std::wstring FormatStepCaption(const std::wstring& format, const std::wstring& typeName, int step, int count) {
    std::wstring caption;
    int numbers = 0;
    bool named = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Only the first "%s" and the first two "%d" are replaced; any later ones, other "%" pairs
        // and a final lone "%" are copied as they are. For example, "%s: step %d of %d" with
        // "Backup", 2 and 7 gives "Backup: step 2 of 7".
        if (format[i] == L'%' && i + 1 < format.size()) {
            const wchar_t kind = format[i + 1];
            if (kind == L's' && !named) {
                caption += typeName;
                named = true;
                ++i;
                continue;
            }
            if (kind == L'd' && numbers < 2) {
                caption += std::to_wstring(numbers++ == 0 ? step : count);
                ++i;
                continue;
            }
        }
        caption += format[i];
    }
    return caption;
}
