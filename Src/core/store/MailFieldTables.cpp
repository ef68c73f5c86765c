/*
 * Builds the field tables that bind stored key names to the members of the proxy, recipient, SMTP
 * and mail records. Tables nest: the SMTP table carries a proxy table under "ProxyServer", and the
 * mail table carries a recipient table for each of its three recipient lists. The parameters
 * choose between the task-list and options layouts.
 */
#include "core/store/MailFieldTables.h"

#include "core/records/BackupFileRecords.h"

namespace tw {

FieldNodes ProxyFieldTable() {
    using R = TProxyServer;
    return {IntField(L"ProxyType", &R::ProxyType), IntField(L"AuthenticationMethod", &R::AuthenticationMethod),
            TextField(L"Domain", &R::Domain),      TextField(L"Host", &R::Host),
            IntField(L"Port", &R::Port),           TextField(L"Username", &R::Username),
            TextField(L"Password", &R::Password)};
}

FieldNodes RecipientFieldTable() {
    return {TextField(L"Name", &TMailRecipient::Name), TextField(L"Address", &TMailRecipient::Address)};
}

FieldNodes SmtpFieldTable(const wchar_t* portKey) {
    using R = TSMTPOptions;
    return {TextField(L"Host", &R::Host),
            IntField(portKey, &R::Port),
            IntField(L"AuthenticationMethod", &R::AuthenticationMethod),
            TextField(L"Username", &R::Username),
            TextField(L"Password", &R::Password),
            IntField(L"UseSSLEncode", &R::UseSSLEncode),
            IntField(L"UseProxy", &R::UseProxy),
            SubRecordNode(L"ProxyServer", &R::ProxyServer, ProxyFieldTable())};
}

FieldNodes EmailFieldTable(bool withAttachmentPaths) {
    using R = TEmail;
    FieldNodes nodes = {TextField(L"Subject", &R::Subject),
                        IntField(L"BodySize", &R::BodySize),
                        IntField(L"Format", &R::Format),
                        TextField(L"Charset", &R::Charset),
                        TextField(L"FromAddress", &R::FromAddress),
                        TextField(L"FromName", &R::FromName),
                        ListNode(L"ToList", &R::ToList, RecipientFieldTable()),
                        ListNode(L"CCList", &R::CCList, RecipientFieldTable()),
                        ListNode(L"BCCList", &R::BCCList, RecipientFieldTable())};
    // The paths, when kept, sit between the recipient lists and the attachment count; the later
    // keys come in the same order either way.
    if (withAttachmentPaths) nodes.push_back(TextListNode(L"AttachmentsPathList", &R::AttachmentsPathList));
    nodes.push_back(IntField(L"AttcchmentCount", &R::AttcchmentCount));
    nodes.push_back(IntField(L"ZipAttachments", &R::ZipAttachments));
    nodes.push_back(TextField(L"ZipName", &R::ZipName));
    return nodes;
}

}  // namespace tw
