// The stored layout of the mail, mail-server and proxy settings, which the task-list file and the
// options file share; the two differ only in the names stated here.
#pragma once

#include "core/xml/FieldTree.h"

namespace tw {

FieldNodes ProxyFieldTable();      // over a TProxyServer
FieldNodes RecipientFieldTable();  // over a TMailRecipient
// Over a TSMTPOptions; the options file keeps the port as "Port", a task as "SMTPPort".
FieldNodes SmtpFieldTable(const wchar_t* portKey);
// Over a TEmail; only the options file keeps the paths of the attachments.
FieldNodes EmailFieldTable(bool withAttachmentPaths);

}  // namespace tw
