/*
 * Reads and writes the global options record as an encrypted XML document with root "Options". One
 * layout table maps each TOptions member to an element inside a section, and ReadFields and
 * WriteFields both walk that same table. LoadOptionsInto fills a given record. LoadOptions loads
 * into a copy of the global options and installs it only on success. SaveOptions makes the data
 * folder before it writes anything.
 */
#include "stores/OptionsFile.h"

#include "core/program/ProgramGlobals.h"
#include "core/program/StoreLock.h"
#include "core/store/MailFieldTables.h"
#include "core/xml/EncryptedXmlDocument.h"
#include "core/xml/FieldTree.h"
#include "platform/FolderCreation.h"
#include "platform/NoDestructor.h"
#include "stores/StoreBlocks.h"
#include "stores/StorePaths.h"

namespace tw {
namespace {

constexpr wchar_t kRoot[] = L"Options";

// These section and element names are the file format. Renaming one means values in existing files
// are no longer found under the new name.
FieldNodes BuildOptionsLayout() {
    using R = TOptions;
    return {
        SectionNode(L"Notify", {TextField(L"NotifyTime", &R::NotifyTime), TextField(L"NoticeUrl", &R::NoticeUrl)}),
        SectionNode(L"General", {TextField(L"Username", &R::Username), TextField(L"Password", &R::Password),
                                 IntField(L"DataFormat", &R::DataFormat), IntField(L"TimeFormat", &R::TimeFormat),
                                 SectionNode(L"Hotkey", {IntField(L"Key", &R::Key),
                                                         IntField(L"CombinationKey", &R::CombinationKey)})}),
        SectionNode(L"BufferMode", {IntField(L"UseBufferMode", &R::UseBufferMode),
                                    IntField(L"HowmanyRecordsInBuffer", &R::HowmanyRecordsInBuffer)}),
        SectionNode(L"View", {IntField(L"ShutdownWithRunning", &R::ShutdownWithRunning),
                              IntField(L"UsePercentage", &R::UsePercentage)}),
        SectionNode(L"System", {IntField(L"AutoStartup", &R::AutoStartup), IntField(L"Delay", &R::Delay),
                                IntField(L"FileBuffSize", &R::FileBuffSize)}),
        SectionNode(L"Log", {IntField(L"DeleteLogMethod", &R::DeleteLogMethod),
                             IntField(L"DeleteLogNumberByTimes", &R::DeleteLogNumberByTimes),
                             IntField(L"DeleteLogNumberByDays", &R::DeleteLogNumberByDays),
                             TextField(L"LogPath", &R::LogPath)}),
        SectionNode(L"Data", {TextField(L"DataPath", &R::DataPath)}),
        SectionNode(L"User", {IntField(L"WorkForUser", &R::WorkForUser)}),
        SectionNode(L"SMTP", {IntField(L"UseSMTP", &R::UseSMTP), IntField(L"EmailErrorReport", &R::EmailErrorReport),
                              SubRecordNode(L"EMail", &R::EMail, EmailFieldTable(true)),
                              SubRecordNode(L"SMTPOptions", &R::SMTPOptions, SmtpFieldTable(L"Port"))}),
        SectionNode(L"FTP", {SubRecordNode(L"FTPConnect", &R::FTPConnect, FtpConnectFields())}),
        SectionNode(L"WindowsService", {TextField(L"WindowsServicePath", &R::WindowsServicePath)}),
        SectionNode(L"ShowStartup", {IntField(L"ShowStartup", &R::ShowStartup)}),
    };
}

// Built once, on first use, and shared by every load and save after that.
const FieldNodes& OptionsLayout() {
    static const NoDestructor<FieldNodes> layout(BuildOptionsLayout());
    return layout.get();
}

}  // namespace

int LoadOptionsInto(const std::wstring& path, TOptions& options) {
    // The guard covers the load. The fields are then read from the document already in memory.
    const StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    if (doc.Load(path, StorePassword(), kRoot) != 0) return -1;
    // Whatever ReadFields does, the result is 0 once the file has loaded.
    ReadFields(OptionsLayout(), &options, doc);
    return 0;
}

}  // namespace tw

// `options` is taken by value, so WriteFields works on this copy and the caller's record is never
// touched.
int SaveOptions(const std::wstring& path, TOptions options) {
    const int code = tw::MakeFolder(g_DataFolder);
    // The folder code is returned unchanged, and then no file is written.
    if (!tw::FolderCreationSucceeded(code)) return code;
    CEncryptedXmlDocument doc;
    doc.NewDocument(tw::kRoot);
    tw::WriteFields(tw::OptionsLayout(), &options, doc);
    // The document is built without the lock, and the lock is taken only for the save.
    const tw::StoreFilesGuard guard;
    return doc.Save(path, tw::StorePassword());
}

int LoadOptions(const std::wstring& path) {
    // Starting from a copy of the current options is what lets keys the file lacks keep their
    // values. The global record changes only through ReplaceOptions, after a successful load.
    TOptions options = tw::CopyOptions();
    const int result = tw::LoadOptionsInto(path, options);
    if (result == 0) tw::ReplaceOptions(options);
    return result;
}
