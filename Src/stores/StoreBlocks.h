// Blocks of stored values that the task-list file shares with the other store files: they
// are taken from the task element's one description, so that a connection or an upload server
// is stored alike everywhere (the mail and proxy blocks: core/store/MailFieldTables.h).
#pragma once

#include "core/xml/FieldTree.h"

namespace tw {

const FieldNodes& ConnectionBlockFields();  // over a TConnection
const FieldNodes& FtpConnectFields();       // over a TFTPConnect

}  // namespace tw
