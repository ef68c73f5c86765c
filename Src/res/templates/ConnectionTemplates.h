// The templates of the connection dialogs (ids in ConnectionDialogIds.h).
#pragma once

#include "res/form/DialogTemplate.h"

// Each getter returns a reference, and DialogTemplates() keeps the address of each one, so the
// object behind it has to stay alive for the whole program.
const TDialogTemplate& MysqlGeneralTemplate();
const TDialogTemplate& ProxyServerTemplate();
const TDialogTemplate& SslTemplate();
const TDialogTemplate& SshTemplate();
const TDialogTemplate& FtpTemplate();
const TDialogTemplate& MysqlConfigTemplate();
const TDialogTemplate& SaveConnectionTemplate();
const TDialogTemplate& MysqlManagerTemplate();
const TDialogTemplate& ConnectWaitTemplate();
const TDialogTemplate& ErrorBoxTemplate();
