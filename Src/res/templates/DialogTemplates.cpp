#include "res/templates/DialogTemplates.h"

#include <array>

#include "res/templates/SampleTemplate.h"

std::span<const TDialogTemplate* const> DialogTemplates() {
    static const std::array kTemplates{
        &SampleDialogTemplate(),
    };
    return kTemplates;
}

const TDialogTemplate* FindDialogTemplate(int id) {
    for (const TDialogTemplate* dialog : DialogTemplates()) {
        if (dialog->Id == id) return dialog;
    }
    return nullptr;
}
