#include "res/templates/DialogTemplates.h"

#include <array>

#include "res/templates/LogsTemplates.h"
#include "res/templates/SampleTemplate.h"
#include "res/templates/StartupTemplates.h"

std::span<const TDialogTemplate* const> DialogTemplates() {
    static const std::array kTemplates{
        &SampleDialogTemplate(),
        &SplashDialogTemplate(),
        &LoginDialogTemplate(),
        &StartupDialogTemplate(),
        &ErrorReportBarTemplate(),
        &TaskLogsBarTemplate(),
        &TaskLogsDialogTemplate(),
    };
    return kTemplates;
}

const TDialogTemplate* FindDialogTemplate(int id) {
    for (const TDialogTemplate* dialog : DialogTemplates()) {
        if (dialog->Id == id) return dialog;
    }
    return nullptr;
}
