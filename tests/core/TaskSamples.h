// A task with every stored value away from its default (distinct numbers, so that two keys
// swapped in the file show up), and texts that stress the container.
#pragma once

#include <cstdint>
#include <string>

#include "core/records/TaskRecord.h"

namespace tw::test {

// Hands out values from one counter that starts at 1000, so each Int or Text call gives a value no
// other call gave: the first Int is 1001, and a Text right after it ends in "1002". The order of
// calls fixes every value, so two SampleValues used in the same order give the same values, and
// moving one call shifts every value after it.
class SampleValues {
public:
    int Int() { return ++next_; }
    // Each text is the same stress prefix followed by the counter, so texts differ only in their
    // tail. The prefix holds spaces at both ends, a tab, CR LF, XML markup characters, accented,
    // Greek and CJK letters and a character outside the BMP.
    std::wstring Text() { return kTricky + std::to_wstring(++next_); }

private:
    // Shared by Int and Text and incremented before use, so 1000 itself is never handed out.
    int next_ = 1000;
    const std::wstring kTricky = L" a\tb\r\nc <&\"'> ü Ω 東 \U0001F600 ";
};

// Fills every proxy field from v. It is reused for the SSH, HTTP, FTP and SMTP proxies, and each
// of them gets its own values because the counter keeps running.
inline void Fill(TProxyServer& p, SampleValues& v) {
    p.ProxyType = v.Int();
    p.AuthenticationMethod = v.Int();
    p.Domain = v.Text();
    p.Host = v.Text();
    p.Port = v.Int();
    p.Username = v.Text();
    p.Password = v.Text();
}

inline void Fill(TConnection& c, SampleValues& v) {
    c.ID = v.Int();
    c.Name = v.Text();
    c.Host = v.Text();
    c.Port = v.Int();
    c.Username = v.Text();
    c.Password = v.Text();
    c.UseCompression = v.Int();
    c.Charset = v.Text();
    c.DatabaseName = v.Text();
    c.UseSharedMemory = v.Int();
    c.SharedMemoryName = v.Text();
    c.UseNamedPIPE = v.Int();
    c.NamedPIPEName = v.Text();
    c.UseSocketFile = v.Int();
    c.SocketFilePath = v.Text();
    c.UseSSL = v.Int();
    // A braced list is evaluated left to right, so the five members get consecutive counter values
    // in member order.
    c.SSLOptions = {v.Text(), v.Text(), v.Int(), v.Text(), v.Text()};
    c.SSLVerifyServerCert = v.Int();
    c.UseSSH = v.Int();
    auto& s = c.SSHOptions;
    s.Host = v.Text();
    s.Username = v.Text();
    s.Port = v.Int();
    s.AuthenticationMethod = v.Int();
    s.PrivateKeyPath = v.Text();
    s.Password = v.Text();
    s.PassPhrase = v.Text();
    s.UseProxy = v.Int();
    // Draws from the same counter, so these proxy values continue the sequence instead of
    // repeating those of another proxy.
    Fill(s.ProxyServer, v);
    c.UseHTTP = v.Int();
    auto& h = c.HTTPOptions;
    h.URL = v.Text();
    h.SSLClientCert = v.Text();
    h.UseProxy = v.Int();
    Fill(h.ProxyServer, v);
    h.TimeOutSeconds = v.Int();
    h.AlwayUseBase64 = v.Int();
    h.HTTPHeader = v.Int();
    h.UseCredentials = v.Int();
    h.Port = v.Int();
    h.Username = v.Text();
    h.Password = v.Text();
    c.UseODBC = v.Int();
    c.ODBCOptions = {v.Text(), v.Text(), v.Text()};
    c.Comment = v.Text();
}

// One object entry with three numbers and a text, taken in member order from the counter.
inline TDatabaseObjectItem Object(SampleValues& v) { return {v.Int(), v.Text(), v.Int(), v.Int()}; }

inline void Fill(TAdvancedSettings& a, SampleValues& v) {
    a.FlushTables = v.Int();
    a.LockTables = v.Int();
    a.FlushLog = v.Int();
    a.QuoteWithSimplePoint = v.Int();
    a.SetConnectionCharacterSet = v.Int();
    a.SortByPrimaryKey = v.Int();
    a.UseSelectFromWhere = v.Int();
    a.Where = v.Text();
    a.SetNetBuffer = v.Int();
    a.NetBufferLength = v.Int();
    a.SetMaxPacket = v.Int();
    a.MaxPacketSize = v.Int();
    a.SingleTransaction = v.Int();
    a.SetTimeZoneAsUTC = v.Int();
    a.FlushPrivileges = v.Int();
    a.ContinueEvenIfError = v.Int();
    a.AddCreateDataBase = v.Int();
    a.AddLockTables = v.Int();
    a.AddDropTables = v.Int();
    a.AddDeleteAll = v.Int();
    a.AddSetNamesCharacter = v.Int();
    a.AddSetSQLNotes = v.Int();
    a.AddSetAutoCommit = v.Int();
    a.AddSetUNIQUEChecks = v.Int();
    a.AddSetForeignKeyChecks = v.Int();
    a.UseCompleteInsert = v.Int();
    a.UseInsertDelayed = v.Int();
    a.UseInsertIgnore = v.Int();
    a.UseReplaceToInsert = v.Int();
    a.UseMultipleRowInsert = v.Int();
    a.MultipleRowNumber = v.Int();
    a.DumpBinaryColumns = v.Int();
    a.KeywordsColumnNames = v.Int();
    a.SurroundInsertWithAlterTbale = v.Int();
    a.UseCompatible = v.Int();
    a.CompatibleOptions = v.Int();
    a.MakeSSFromMS = v.Int();
    a.MakeNewSSFromOriginalSS = v.Int();
    a.IncludeMasterHostAndPort = v.Int();
    a.AddSTOPSLAVEAndSTARTSLAVE = v.Int();
    a.DelMasterLogs = v.Int();
    a.StatementsWithComments = v.Int();
    a.UseFieldsTerminated = v.Int();
    a.FieldsTerminated = v.Text();
    a.UseFieldsEnclosed = v.Int();
    a.FieldsEnclosed = v.Text();
    a.UseFieldsOptionallyEnclosed = v.Int();
    a.FieldsOptionallyEnclosed = v.Text();
    a.UseFieldsEscaped = v.Int();
    a.FieldsEscaped = v.Text();
    a.UseLinesTerminated = v.Int();
    a.LinesTerminated = v.Text();
}

inline void Fill(TBackupOptions& b, SampleValues& v) {
    // Two databases, each with two entries in every one of its six object lists, so both list
    // order and the boundaries between lists show in a round trip.
    for (int d = 0; d < 2; ++d) {
        TDatabaseItem db;
        db.Name = v.Text();
        // Pointers to the lists let one loop fill all six, and each push_back takes a new Object,
        // so no two entries are equal.
        for (auto* list : {&db.arrTableList, &db.arrViewList, &db.arrTriggerList, &db.arrStoredProcedures,
                           &db.arrFunctions, &db.arrEvents}) {
            list->push_back(Object(v));
            list->push_back(Object(v));
        }
        db.SelectState = v.Int();
        db.BackupNewContents = v.Int();
        db.BackupStruct = v.Int();
        db.BackupRecords = v.Int();
        db.IsDelete = v.Int();
        b.arrDatabase.push_back(db);
    }
    b.DefaultBackupStruct = v.Int();
    b.DefaultBackupRecords = v.Int();
    b.BackupTablespaces = v.Int();
    b.BackupNewDatabases = v.Int();
    b.BackupAll = v.Int();
    Fill(b.AdvancedSettings, v);
    b.BackupType = v.Int();
    b.OnlyFirstFullBackupByIncremental = v.Int();
    b.FullBackupTimesByIncremental = v.Int();
    b.OnlyFirstFullBackupByDifferential = v.Int();
    b.FullBackupTimesByDifferential = v.Int();
}

inline void Fill(TBackupFilesOptions& f, SampleValues& v) {
    f.DataToNew = v.Int();
    f.DataToNewPath = v.Text();
    f.DataToSameFilePath = v.Text();
    f.SplitFileWith = v.Int();
    f.SplitFileWithNoNameFormat = v.Text();
    f.SplitFileWithDatabaseNameFormat = v.Text();
    f.SplitFileWithTableNameFormat = v.Text();
    f.CreateNewFolderStoringFiles = v.Int();
    f.DeleteBackupFileByDays = v.Int();
    f.DeleteBuckupFileNumberByDays = v.Int();
    f.DeleteBackupFileByTimes = v.Int();
    f.DeleteBuckupFileNumberByTimes = v.Int();
    f.UserNReplaceRN = v.Int();
    f.UseCompress = v.Int();
    // Seven members, six numbers then a text, taken in braced-list order.
    f.Compress = {v.Int(), v.Int(), v.Int(), v.Int(), v.Int(), v.Int(), v.Text()};
    f.ZIPNameFormat = v.Text();
    f.UseUpload = v.Int();
    f.UseFTP = v.Int();
    f.UseSMTP = v.Int();
    f.DeleteFileAfterUploaded = v.Int();
    auto& ftp = f.FtpConnect;
    ftp.FTPType = v.Int();
    ftp.Host = v.Text();
    ftp.Port = v.Int();
    ftp.Username = v.Text();
    ftp.Password = v.Text();
    ftp.PrivateKey = v.Text();
    ftp.Protocol = v.Int();
    ftp.ConnectType = v.Int();
    ftp.UseProxy = v.Int();
    ftp.RemoteFloder = v.Text();
    ftp.UseBrokenTransfer = v.Int();
    ftp.TryTimes = v.Int();
    ftp.WaitSeconds = v.Int();
    Fill(ftp.ProxyServer, v);
    f.FTPPath = v.Text();
    f.strFTPNameFormat = v.Text();
    f.FTPSameNameMethod = v.Int();
    auto& smtp = f.SMTP;
    smtp.Host = v.Text();
    smtp.Port = v.Int();
    smtp.AuthenticationMethod = v.Int();
    smtp.Username = v.Text();
    smtp.Password = v.Text();
    smtp.UseSSLEncode = v.Int();
    smtp.UseProxy = v.Int();
    Fill(smtp.ProxyServer, v);
    auto& e = f.Email;
    e.Subject = v.Text();
    e.Body = v.Text();
    e.BodySize = v.Int();
    e.Format = v.Int();
    e.Charset = v.Text();
    e.FromAddress = v.Text();
    e.FromName = v.Text();
    // Two name pairs per recipient list, each pair being two texts taken left to right.
    for (auto* list : {&e.ToList, &e.CCList, &e.BCCList}) {
        list->push_back({v.Text(), v.Text()});
        list->push_back({v.Text(), v.Text()});
    }
    // A single path, which AsStored clears again for the expected read-back.
    e.AttachmentsPathList = {v.Text()};
    e.AttcchmentCount = v.Int();
    e.ZipAttachments = v.Int();
    e.ZipName = v.Text();
    f.SendByAttachment = v.Int();
}

inline void Fill(TSchedulerData& s, SampleValues& v) {
    // The five fixed values from here on do not use the counter. They are a negative 64-bit value
    // (-34,560,000), a value above 2^32 (5,000,000,000) that a 32-bit field could not hold, and -1
    // where counter values would only be positive.
    s.LastRunDateTime = -86400LL * 400;
    s.BeginDate = 5'000'000'000LL;
    s.EndDate = v.Int();
    s.EndType = v.Int();
    s.OccurrencesToEnd = v.Int();
    s.SchedulerType = v.Int();
    s.MinutelyHMS = -1;
    s.MinutelyMinutes = v.Int();
    s.DailyHMS = v.Int();
    s.DailyType = v.Int();
    s.DailyDays = v.Int();
    s.DailyWhatDay = v.Int();
    s.WeeklyHMS = v.Int();
    s.WeeklyType = v.Int();
    s.WeeklyWeeks = v.Int();
    s.WeekWhatNumber = v.Int();
    // 0x807F does not fit a signed 16-bit value, so the cast gives -32641, and a field read back
    // without its sign would differ.
    s.WeekWhatDayOfWeek = static_cast<std::int16_t>(0x8000 | 0x7F);  // a 16-bit mask with the sign bit
    s.MonthlyHMS = v.Int();
    s.MonthlyType = v.Int();
    // 0x40000001 sets bit 30 and bit 0, and both survive a round trip only if all 32 bits are
    // kept.
    s.MonthlyDayOfMonth32 = 0x40000001;
    s.MonthlyMonths = v.Int();
    s.MonthlyWhatNumberWeek = v.Int();
    s.MonthlyWhatDayOfWeek = v.Int();
    s.MonthlyEveryMonths = v.Int();
    s.YearlyHMS = v.Int();
    s.YearlyType = v.Int();
    s.YearWhatMonth = v.Int();
    s.YearWhatDay = v.Int();
    s.YearWhatNumberWeek = v.Int();
    s.YearWhatDayOfWeek = v.Int();
    s.YearWhatMonthOfSomeDay = v.Int();
}

// Every value of the task set away from its default; Body and AttachmentsPathList too, though
// a task element does not store them.
inline TTask FullTask(int id) {
    // Each call starts a fresh counter, so FullTask(1) and FullTask(2) hold the same values except
    // ID.
    SampleValues v;
    TTask t;
    t.ID = id;
    t.Name = v.Text();
    // A fixed Type instead of a counter value.
    t.Type = 6;
    t.Comments = v.Text();
    for (int i = 0; i < 2; ++i) {
        // Sizes above 2^32 (5,000,000,000 and 5,000,000,001) and negative numbers (-1234567 and
        // -1234568) check 64-bit and signed storage of each list entry.
        TBackupFileItem file{v.Text(), v.Text(), 5'000'000'000ULL + static_cast<unsigned>(i),
                             -1234567 - i, v.Int(), v.Text(), v.Text(), v.Text()};
        t.SoureBackupList.push_back(file);
    }
    t.NotUseAllSoureFile = v.Int();
    Fill(t.SourceServer, v);
    Fill(t.DestinationServer, v);
    t.ToDestinationNewDB = v.Int();
    t.DestCurDBName = v.Text();
    t.DestNewDBName = v.Text();
    Fill(t.BackupOptions, v);
    Fill(t.BackupFilesOptions, v);
    t.UseScheduler = v.Int();
    Fill(t.SchedulerData, v);
    // A negative value set outside the counter.
    t.LastRunTime = -5;
    t.Enable = v.Int();
    t.Deleted = v.Int();
    t.UseSQLCmd = v.Int();
    t.UseSQLCmdBegin = v.Int();
    t.SQLCmdBegin = v.Text();
    t.SQLCmdMid = v.Text();
    t.UseSQLCmdEnd = v.Int();
    t.SQLCmdEnd = v.Text();
    // The empty middle entry checks that an empty statement keeps its place between two others.
    t.SQLStatements = {v.Text(), L"", v.Text()};
    t.LogPath = v.Text();
    t.LogFileName = v.Text();
    t.HistoryFilePath = v.Text();
    return t;
}

// What a task reads back as: the values a task element does not store at their defaults.
inline TTask AsStored(TTask task) {
    // The task arrives by value, so the caller's full task stays intact for the save, while this
    // copy becomes the expected read-back.
    task.BackupFilesOptions.Email.Body.reset();
    task.BackupFilesOptions.Email.AttachmentsPathList.clear();
    return task;
}

}  // namespace tw::test
