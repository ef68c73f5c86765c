/*
 * Describes the stored layout of a task record as a tree of field nodes, each binding an element
 * name to a member of the record type it is built over. Section nodes group elements, sub-record
 * nodes descend into a nested struct with their own node list, and list nodes apply a node list to
 * every item of a vector. Each helper builder returns a fresh node list, so one block can serve
 * two members. TaskFieldTable and TaskRunFactsFieldTable each keep one tree in a function-local
 * static built on first call, and the read, write and update calls of the task store walk those
 * shared trees.
 */
#include "core/store/TaskFieldTable.h"

#include "core/records/TaskRecord.h"
#include "core/store/MailFieldTables.h"
#include "platform/NoDestructor.h"

namespace tw {

namespace {

// Layout of one TConnection, called once each for SourceServer and DestinationServer so both
// servers are stored alike. Each transport section puts its Use flag ahead of the options that
// belong to it. The element names, spelling included, are what existing files carry: values are
// looked up by these names, so renaming one leaves that value at the record's default for every
// file written before.
FieldNodes ConnectionBlock() {
    using R = TConnection;
    // Nesting goes three levels deep for the SSH proxy: TConnection, then SSHOptions, then
    // ProxyServer, whose fields come from ProxyFieldTable, the same list the HTTP options and the
    // FTP connection use, so a change there alters all three.
    return {
        SectionNode(L"TCP_IP", {IntField(L"ID", &R::ID), TextField(L"Name", &R::Name), TextField(L"Host", &R::Host),
                                IntField(L"Port", &R::Port), TextField(L"Username", &R::Username),
                                TextField(L"Password", &R::Password), IntField(L"UseCompression", &R::UseCompression),
                                TextField(L"Charset", &R::Charset), TextField(L"DatabaseName", &R::DatabaseName)}),
        SectionNode(
            L"Memory_PIPE_Shocket",
            {IntField(L"UseSharedMemory", &R::UseSharedMemory), TextField(L"SharedMemoryName", &R::SharedMemoryName),
             IntField(L"UseNamedPIPE", &R::UseNamedPIPE), TextField(L"NamedPIPEName", &R::NamedPIPEName),
             IntField(L"UseSocketFile", &R::UseSocketFile), TextField(L"SocketFilePath", &R::SocketFilePath)}),
        SectionNode(L"SSL",
                    {IntField(L"UseSSL", &R::UseSSL),
                     SubRecordNode(L"SSLOptions", &R::SSLOptions,
                                   {TextField(L"CA", &TSSLOptions::CA), TextField(L"Cipher", &TSSLOptions::Cipher),
                                    IntField(L"UseAuthentication", &TSSLOptions::UseAuthentication),
                                    TextField(L"ClientKey", &TSSLOptions::ClientKey),
                                    TextField(L"ClientCertificate", &TSSLOptions::ClientCertificate)}),
                     IntField(L"SSLVerifyServerCert", &R::SSLVerifyServerCert)}),
        SectionNode(L"SSH", {IntField(L"UseSSH", &R::UseSSH),
                             SubRecordNode(
                                 L"SSHOptions", &R::SSHOptions,
                                 {TextField(L"Host", &TSSHOptions::Host),
                                  TextField(L"Username", &TSSHOptions::Username), IntField(L"Port", &TSSHOptions::Port),
                                  IntField(L"AuthenticationMethod", &TSSHOptions::AuthenticationMethod),
                                  TextField(L"PrivateKeyPath", &TSSHOptions::PrivateKeyPath),
                                  TextField(L"Password", &TSSHOptions::Password),
                                  TextField(L"PassPhrase", &TSSHOptions::PassPhrase),
                                  IntField(L"UseProxy", &TSSHOptions::UseProxy),
                                  SubRecordNode(L"ProxyServer", &TSSHOptions::ProxyServer, ProxyFieldTable())})}),
        SectionNode(
            L"HTTP",
            {IntField(L"UseHTTP", &R::UseHTTP),
             SubRecordNode(
                 L"HTTPOptions", &R::HTTPOptions,
                 {TextField(L"URL", &THTTPOptions::URL), TextField(L"SSLClientCert", &THTTPOptions::SSLClientCert),
                  IntField(L"UseProxy", &THTTPOptions::UseProxy),
                  SubRecordNode(L"ProxyServer", &THTTPOptions::ProxyServer, ProxyFieldTable()),
                  IntField(L"TimeOutSeconds", &THTTPOptions::TimeOutSeconds),
                  IntField(L"AlwayUseBase64", &THTTPOptions::AlwayUseBase64),
                  IntField(L"HTTPHeader", &THTTPOptions::HTTPHeader),
                  IntField(L"UseCredentials", &THTTPOptions::UseCredentials), IntField(L"Port", &THTTPOptions::Port),
                  TextField(L"Username", &THTTPOptions::Username), TextField(L"Password", &THTTPOptions::Password)})}),
        SectionNode(L"ODBC", {IntField(L"UseODBC", &R::UseODBC),
                              SubRecordNode(L"ODBCOptions", &R::ODBCOptions,
                                            {TextField(L"DSNName", &TODBCOptions::DSNName),
                                             TextField(L"Username", &TODBCOptions::Username),
                                             TextField(L"Password", &TODBCOptions::Password)})}),
        SectionNode(L"Comment", {TextField(L"Comment", &R::Comment)}),
    };
}

// Layout of one database object entry; DatabaseItem uses this same list for all six of its object
// lists, so every kind of object is stored with the same four values.
FieldNodes ObjectItem() {
    using R = TDatabaseObjectItem;
    return {IntField(L"Type", &R::Type), TextField(L"Name", &R::Name), IntField(L"SelectState", &R::SelectState),
            IntField(L"IsDelete", &R::IsDelete)};
}

FieldNodes DatabaseItem() {
    using R = TDatabaseItem;
    // Each ListNode pairs a vector member with ObjectItem's layout. Because an update rebuilds
    // lists last within their parent, the element order inside an updated database item can differ
    // from the order written here, while a fresh write follows it exactly.
    return {TextField(L"Name", &R::Name),
            ListNode(L"arrTableList", &R::arrTableList, ObjectItem()),
            ListNode(L"arrViewList", &R::arrViewList, ObjectItem()),
            ListNode(L"arrTriggerList", &R::arrTriggerList, ObjectItem()),
            ListNode(L"arrStoredProcedures", &R::arrStoredProcedures, ObjectItem()),
            ListNode(L"arrFunctions", &R::arrFunctions, ObjectItem()),
            ListNode(L"arrEvents", &R::arrEvents, ObjectItem()),
            IntField(L"SelectState", &R::SelectState),
            IntField(L"BackupNewContents", &R::BackupNewContents),
            IntField(L"BackupStruct", &R::BackupStruct),
            IntField(L"BackupRecords", &R::BackupRecords),
            IntField(L"IsDelete", &R::IsDelete)};
}

// Settings of the generated dump, stored flat with no sections of their own. Each Use or Set flag
// is listed just before the value it is paired with, as SetNetBuffer before NetBufferLength or
// UseFieldsEscaped before FieldsEscaped; names such as SurroundInsertWithAlterTbale must stay as
// spelled to match stored files.
FieldNodes AdvancedSettings() {
    using R = TAdvancedSettings;
    // All values are integers except the six text ones: Where and the five Fields and Lines
    // strings.
    return {IntField(L"FlushTables", &R::FlushTables),
            IntField(L"LockTables", &R::LockTables),
            IntField(L"FlushLog", &R::FlushLog),
            IntField(L"QuoteWithSimplePoint", &R::QuoteWithSimplePoint),
            IntField(L"SetConnectionCharacterSet", &R::SetConnectionCharacterSet),
            IntField(L"SortByPrimaryKey", &R::SortByPrimaryKey),
            IntField(L"UseSelectFromWhere", &R::UseSelectFromWhere),
            TextField(L"Where", &R::Where),
            IntField(L"SetNetBuffer", &R::SetNetBuffer),
            IntField(L"NetBufferLength", &R::NetBufferLength),
            IntField(L"SetMaxPacket", &R::SetMaxPacket),
            IntField(L"MaxPacketSize", &R::MaxPacketSize),
            IntField(L"SingleTransaction", &R::SingleTransaction),
            IntField(L"SetTimeZoneAsUTC", &R::SetTimeZoneAsUTC),
            IntField(L"FlushPrivileges", &R::FlushPrivileges),
            IntField(L"ContinueEvenIfError", &R::ContinueEvenIfError),
            IntField(L"AddCreateDataBase", &R::AddCreateDataBase),
            IntField(L"AddLockTables", &R::AddLockTables),
            IntField(L"AddDropTables", &R::AddDropTables),
            IntField(L"AddDeleteAll", &R::AddDeleteAll),
            IntField(L"AddSetNamesCharacter", &R::AddSetNamesCharacter),
            IntField(L"AddSetSQLNotes", &R::AddSetSQLNotes),
            IntField(L"AddSetAutoCommit", &R::AddSetAutoCommit),
            IntField(L"AddSetUNIQUEChecks", &R::AddSetUNIQUEChecks),
            IntField(L"AddSetForeignKeyChecks", &R::AddSetForeignKeyChecks),
            IntField(L"UseCompleteInsert", &R::UseCompleteInsert),
            IntField(L"UseInsertDelayed", &R::UseInsertDelayed),
            IntField(L"UseInsertIgnore", &R::UseInsertIgnore),
            IntField(L"UseReplaceToInsert", &R::UseReplaceToInsert),
            IntField(L"UseMultipleRowInsert", &R::UseMultipleRowInsert),
            IntField(L"MultipleRowNumber", &R::MultipleRowNumber),
            IntField(L"DumpBinaryColumns", &R::DumpBinaryColumns),
            IntField(L"KeywordsColumnNames", &R::KeywordsColumnNames),
            IntField(L"SurroundInsertWithAlterTbale", &R::SurroundInsertWithAlterTbale),
            IntField(L"UseCompatible", &R::UseCompatible),
            IntField(L"CompatibleOptions", &R::CompatibleOptions),
            IntField(L"MakeSSFromMS", &R::MakeSSFromMS),
            IntField(L"MakeNewSSFromOriginalSS", &R::MakeNewSSFromOriginalSS),
            IntField(L"IncludeMasterHostAndPort", &R::IncludeMasterHostAndPort),
            IntField(L"AddSTOPSLAVEAndSTARTSLAVE", &R::AddSTOPSLAVEAndSTARTSLAVE),
            IntField(L"DelMasterLogs", &R::DelMasterLogs),
            IntField(L"StatementsWithComments", &R::StatementsWithComments),
            IntField(L"UseFieldsTerminated", &R::UseFieldsTerminated),
            TextField(L"FieldsTerminated", &R::FieldsTerminated),
            IntField(L"UseFieldsEnclosed", &R::UseFieldsEnclosed),
            TextField(L"FieldsEnclosed", &R::FieldsEnclosed),
            IntField(L"UseFieldsOptionallyEnclosed", &R::UseFieldsOptionallyEnclosed),
            TextField(L"FieldsOptionallyEnclosed", &R::FieldsOptionallyEnclosed),
            IntField(L"UseFieldsEscaped", &R::UseFieldsEscaped),
            TextField(L"FieldsEscaped", &R::FieldsEscaped),
            IntField(L"UseLinesTerminated", &R::UseLinesTerminated),
            TextField(L"LinesTerminated", &R::LinesTerminated)};
}

// Backup selection. arrDatabase uses DatabaseItem's layout, which itself holds lists, so a stored
// task carries lists inside list items: BackupOptions, then one item per database, then one item
// per entry of each of that database's six object lists.
FieldNodes BackupOptions() {
    using R = TBackupOptions;
    // AdvancedSettings is a sub-record placed between BackupAll and BackupType, its values nested
    // under its own name rather than mixed into this list.
    return {ListNode(L"arrDatabase", &R::arrDatabase, DatabaseItem()),
            IntField(L"DefaultBackupStruct", &R::DefaultBackupStruct),
            IntField(L"DefaultBackupRecords", &R::DefaultBackupRecords),
            IntField(L"BackupTablespaces", &R::BackupTablespaces),
            IntField(L"BackupNewDatabases", &R::BackupNewDatabases),
            IntField(L"BackupAll", &R::BackupAll),
            SubRecordNode(L"AdvancedSettings", &R::AdvancedSettings, AdvancedSettings()),
            IntField(L"BackupType", &R::BackupType),
            IntField(L"OnlyFirstFullBackupByIncremental", &R::OnlyFirstFullBackupByIncremental),
            IntField(L"FullBackupTimesByIncremental", &R::FullBackupTimesByIncremental),
            IntField(L"OnlyFirstFullBackupByDifferential", &R::OnlyFirstFullBackupByDifferential),
            IntField(L"FullBackupTimesByDifferential", &R::FullBackupTimesByDifferential)};
}

// Where backup files go, how old ones are removed, compression, and upload by FTP or mail.
// DeleteBuckupFileNumberByTimes is the value ReplaceRefusedNumbers checks after each load; a
// stored value below 1 is replaced by a new record's default.
FieldNodes BackupFilesOptions() {
    using R = TBackupFilesOptions;
    // SMTP and Email reuse the mail layouts of MailFieldTables.h with arguments given for this
    // record, and FtpConnect reuses ProxyFieldTable for its proxy, so edits to those shared tables
    // also change how task files are stored.
    return {
        IntField(L"DataToNew", &R::DataToNew),
        TextField(L"DataToNewPath", &R::DataToNewPath),
        TextField(L"DataToSameFilePath", &R::DataToSameFilePath),
        IntField(L"SplitFileWith", &R::SplitFileWith),
        TextField(L"SplitFileWithNoNameFormat", &R::SplitFileWithNoNameFormat),
        TextField(L"SplitFileWithDatabaseNameFormat", &R::SplitFileWithDatabaseNameFormat),
        TextField(L"SplitFileWithTableNameFormat", &R::SplitFileWithTableNameFormat),
        IntField(L"CreateNewFolderStoringFiles", &R::CreateNewFolderStoringFiles),
        IntField(L"DeleteBackupFileByDays", &R::DeleteBackupFileByDays),
        IntField(L"DeleteBuckupFileNumberByDays", &R::DeleteBuckupFileNumberByDays),
        IntField(L"DeleteBackupFileByTimes", &R::DeleteBackupFileByTimes),
        IntField(L"DeleteBuckupFileNumberByTimes", &R::DeleteBuckupFileNumberByTimes),
        IntField(L"UserNReplaceRN", &R::UserNReplaceRN),
        IntField(L"UseCompress", &R::UseCompress),
        SubRecordNode(
            L"Compress", &R::Compress,
            {IntField(L"CompressFormat", &TCompress::CompressFormat),
             IntField(L"SelfExtracting", &TCompress::SelfExtracting), IntField(L"Level", &TCompress::Level),
             IntField(L"UseEncrypt", &TCompress::UseEncrypt), IntField(L"EncryptMethod", &TCompress::EncryptMethod),
             IntField(L"Strength", &TCompress::Strength), TextField(L"Password", &TCompress::Password)}),
        TextField(L"ZIPNameFormat", &R::ZIPNameFormat),
        IntField(L"UseUpload", &R::UseUpload),
        IntField(L"UseFTP", &R::UseFTP),
        IntField(L"UseSMTP", &R::UseSMTP),
        IntField(L"DeleteFileAfterUploaded", &R::DeleteFileAfterUploaded),
        SubRecordNode(
            L"FtpConnect", &R::FtpConnect,
            {IntField(L"FTPType", &TFTPConnect::FTPType), TextField(L"Host", &TFTPConnect::Host),
             IntField(L"Port", &TFTPConnect::Port), TextField(L"Username", &TFTPConnect::Username),
             TextField(L"Password", &TFTPConnect::Password), TextField(L"PrivateKey", &TFTPConnect::PrivateKey),
             IntField(L"Protocol", &TFTPConnect::Protocol), IntField(L"ConnectType", &TFTPConnect::ConnectType),
             IntField(L"UseProxy", &TFTPConnect::UseProxy), TextField(L"RemoteFloder", &TFTPConnect::RemoteFloder),
             IntField(L"UseBrokenTransfer", &TFTPConnect::UseBrokenTransfer),
             IntField(L"TryTimes", &TFTPConnect::TryTimes), IntField(L"WaitSeconds", &TFTPConnect::WaitSeconds),
             SubRecordNode(L"ProxyServer", &TFTPConnect::ProxyServer, ProxyFieldTable())}),
        TextField(L"FTPPath", &R::FTPPath),
        TextField(L"strFTPNameFormat", &R::strFTPNameFormat),
        IntField(L"FTPSameNameMethod", &R::FTPSameNameMethod),
        SubRecordNode(L"SMTP", &R::SMTP, SmtpFieldTable(L"SMTPPort")),
        SubRecordNode(L"Email", &R::Email, EmailFieldTable(false)),
        IntField(L"SendByAttachment", &R::SendByAttachment),
    };
}

// Schedule of a task: the common last-run, start and end values first, then one group per
// recurrence kind (minutely, daily, weekly, monthly, yearly), each group led by its HMS time
// value.
FieldNodes SchedulerData() {
    using R = TSchedulerData;
    // Field kinds follow the member types: Int16Field for WeekWhatDayOfWeek and LongField for
    // MonthlyDayOfMonth32, whose stored name 32MonthlyDayOfMonth differs from the member name, so
    // a search for one will not find the other.
    return {TimeField(L"LastRunDateTime", &R::LastRunDateTime),
            TimeField(L"BeginDate", &R::BeginDate),
            TimeField(L"EndDate", &R::EndDate),
            IntField(L"EndType", &R::EndType),
            IntField(L"OccurrencesToEnd", &R::OccurrencesToEnd),
            IntField(L"SchedulerType", &R::SchedulerType),
            TimeField(L"MinutelyHMS", &R::MinutelyHMS),
            IntField(L"MinutelyMinutes", &R::MinutelyMinutes),
            TimeField(L"DailyHMS", &R::DailyHMS),
            IntField(L"DailyType", &R::DailyType),
            IntField(L"DailyDays", &R::DailyDays),
            IntField(L"DailyWhatDay", &R::DailyWhatDay),
            TimeField(L"WeeklyHMS", &R::WeeklyHMS),
            IntField(L"WeeklyType", &R::WeeklyType),
            IntField(L"WeeklyWeeks", &R::WeeklyWeeks),
            IntField(L"WeekWhatNumber", &R::WeekWhatNumber),
            Int16Field(L"WeekWhatDayOfWeek", &R::WeekWhatDayOfWeek),
            TimeField(L"MonthlyHMS", &R::MonthlyHMS),
            IntField(L"MonthlyType", &R::MonthlyType),
            LongField(L"32MonthlyDayOfMonth", &R::MonthlyDayOfMonth32),
            IntField(L"MonthlyMonths", &R::MonthlyMonths),
            IntField(L"MonthlyWhatNumberWeek", &R::MonthlyWhatNumberWeek),
            IntField(L"MonthlyWhatDayOfWeek", &R::MonthlyWhatDayOfWeek),
            IntField(L"MonthlyEveryMonths", &R::MonthlyEveryMonths),
            TimeField(L"YearlyHMS", &R::YearlyHMS),
            IntField(L"YearlyType", &R::YearlyType),
            IntField(L"YearWhatMonth", &R::YearWhatMonth),
            IntField(L"YearWhatDay", &R::YearWhatDay),
            IntField(L"YearWhatNumberWeek", &R::YearWhatNumberWeek),
            IntField(L"YearWhatDayOfWeek", &R::YearWhatDayOfWeek),
            IntField(L"YearWhatMonthOfSomeDay", &R::YearWhatMonthOfSomeDay)};
}

// Builds the complete task tree, run once by TaskFieldTable.
FieldNodes BuildTaskFieldTable() {
    using R = TTask;
    // Layout of one source backup file entry, held in a local because only SoureBackupList uses
    // it; Size and CreateDate use the size and time field kinds rather than integer ones.
    const FieldNodes backupFileItem = {
        TextField(L"FileName", &TBackupFileItem::FileName), TextField(L"FullPath", &TBackupFileItem::FullPath),
        SizeField(L"Size", &TBackupFileItem::Size),         TimeField(L"CreateDate", &TBackupFileItem::CreateDate),
        IntField(L"Type", &TBackupFileItem::Type),          TextField(L"Password", &TBackupFileItem::Password),
        TextField(L"Owner", &TBackupFileItem::Owner),       TextField(L"Runs", &TBackupFileItem::Runs)};
    // The nine sections in stored order. RunTime must keep the names that TaskRunFactsFieldTable
    // repeats, and Delete with Deleted the ones SetTasksDeletedFlag writes by name in the task
    // store; renaming either here alone would make those writes land in elements a full read
    // ignores. SQLStatements is a list of plain text values rather than of records.
    return {
        SectionNode(L"General", {IntField(L"ID", &R::ID), TextField(L"Name", &R::Name), IntField(L"Type", &R::Type),
                                 TextField(L"Comments", &R::Comments)}),
        SectionNode(L"DataBase",
                    {ListNode(L"SoureBackupList", &R::SoureBackupList, backupFileItem),
                     IntField(L"NotUseAllSoureFile", &R::NotUseAllSoureFile),
                     SubRecordNode(L"SourceServer", &R::SourceServer, ConnectionBlock()),
                     SubRecordNode(L"DestinationServer", &R::DestinationServer, ConnectionBlock()),
                     IntField(L"ToDestinationNewDB", &R::ToDestinationNewDB),
                     TextField(L"DestCurDBName", &R::DestCurDBName), TextField(L"DestNewDBName", &R::DestNewDBName)}),
        SectionNode(L"Backup", {SubRecordNode(L"BackupOptions", &R::BackupOptions, BackupOptions()),
                                SubRecordNode(L"BackupFilesOptions", &R::BackupFilesOptions, BackupFilesOptions())}),
        SectionNode(L"RunTime",
                    {IntField(L"UseScheduler", &R::UseScheduler),
                     SubRecordNode(L"SchedulerData", &R::SchedulerData, SchedulerData()),
                     TimeField(L"LastRunTime", &R::LastRunTime), IntField(L"LastRunFailed", &R::LastRunFailed),
                     IntField(L"LastRunStopped", &R::LastRunStopped)}),
        SectionNode(L"En_Disable", {IntField(L"Enable", &R::Enable)}),
        SectionNode(L"Delete", {IntField(L"Deleted", &R::Deleted)}),
        SectionNode(L"SQL_comment",
                    {IntField(L"UseSQLCmd", &R::UseSQLCmd), IntField(L"UseSQLCmdBegin", &R::UseSQLCmdBegin),
                     TextField(L"SQLCmdBegin", &R::SQLCmdBegin), TextField(L"SQLCmdMid", &R::SQLCmdMid),
                     IntField(L"UseSQLCmdEnd", &R::UseSQLCmdEnd), TextField(L"SQLCmdEnd", &R::SQLCmdEnd),
                     TextListNode(L"SQLStatements", &R::SQLStatements)}),
        SectionNode(L"Log", {TextField(L"LogPath", &R::LogPath), TextField(L"LogFileName", &R::LogFileName)}),
        SectionNode(L"History", {TextField(L"HistoryFilePath", &R::HistoryFilePath)}),
    };
}

}  // namespace

// Holds the RunTime section with only its last three values, leaving out UseScheduler and
// SchedulerData. RecordTaskRunFacts reads it into a default record to compare times and then
// updates with it, so only these three elements of a task element are read or changed.
const FieldNodes& TaskRunFactsFieldTable() {
    // Built on the first call; a function-local static is initialized exactly once even when
    // threads race to that first call.
    static const NoDestructor<FieldNodes> table(
        FieldNodes{SectionNode(L"RunTime", {TimeField(L"LastRunTime", &TTask::LastRunTime),
                                            IntField(L"LastRunFailed", &TTask::LastRunFailed),
                                            IntField(L"LastRunStopped", &TTask::LastRunStopped)})});
    // Every caller gets the same const tree.
    return table.get();
}

// The full table walked by every WriteTask, ReadTask and UpdateTaskElement call.
const FieldNodes& TaskFieldTable() {
    // Runs BuildTaskFieldTable once, on first use; later calls share the result.
    static const NoDestructor<FieldNodes> table(BuildTaskFieldTable());
    return table.get();
}

}  // namespace tw
