// Blocks of stored values that the task-list file shares with the other store files: they
// are taken from the task element's one description, so that a connection, a proxy, an
// upload server or a mail recipient is stored alike everywhere.
#pragma once

#include "core/FieldTree.h"

namespace tw {

const FieldNodes& ConnectionBlockFields();  // over a TConnection
const FieldNodes& ProxyBlockFields();       // over a TProxyServer
const FieldNodes& FtpConnectFields();       // over a TFTPConnect
const FieldNodes& RecipientItemFields();    // over a TMailRecipient

}  // namespace tw
