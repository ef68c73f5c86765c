#include "res/templates/DialogTemplates.h"

#include <array>

#include "res/templates/ConnectionTemplates.h"
#include "res/templates/SampleTemplate.h"

std::span<const TDialogTemplate* const> DialogTemplates() {
    static const std::array kTemplates{
        &SampleDialogTemplate(),     &MysqlGeneralTemplate(), &ProxyServerTemplate(),
        &SslTemplate(),              &SshTemplate(),          &FtpTemplate(),
        &MysqlConfigTemplate(),      &SaveConnectionTemplate(), &MysqlManagerTemplate(),
        &ConnectWaitTemplate(),      &ErrorBoxTemplate(),
    };
    return kTemplates;
}

const TDialogTemplate* FindDialogTemplate(int id) {
    for (const TDialogTemplate* dialog : DialogTemplates()) {
        if (dialog->Id == id) return dialog;
    }
    return nullptr;
}
