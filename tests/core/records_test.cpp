/*
 * Checks the record types of tasks, options and logs. It checks the value each listed field takes
 * in a default-constructed record, and that copies and assignments duplicate nested vectors,
 * optionals and sub-records instead of sharing them. It also checks that TLogEntry equality
 * notices a change in its text or its date, and that TConnection::NormalizeCharset maps the two
 * detection phrases case-insensitively and gives the same result when called again. Defaults are
 * turned into wide text, so int, unsigned, bool and string fields compare through one table and
 * each failure names its expression.
 */
#include <string>
#include <vector>

#include "core/records/OptionsRecords.h"
#include "core/records/TaskRecord.h"
#include "support/TestSupport.h"

namespace {

// One default check: the source text of the expression, with both values already rendered as wide
// strings so that one vector can hold fields of any type.
struct DefaultCase {
    const char* field;
    std::wstring actual;
    std::wstring expected;
};

template <typename T>
std::wstring Text(const T& value) {
    // Strings pass through unchanged, and every other value goes through std::to_wstring. So false
    // becomes "0", and 0u and 0 both give "0", which lets expectations ignore signedness.
    if constexpr (std::is_same_v<T, std::wstring>)
        return value;
    else
        return std::to_wstring(value);
}

// #expr turns the expression into a string, so a failing check reports for example "t.ID" along
// with both values.
#define D(expr, expected) \
    DefaultCase { #expr, Text(expr), Text(expected) }

TEST(Records, DefaultsOfEveryRecord) {
    // Every record is default-constructed so the table reads its initial values. The references
    // point into the nested sub-records of t.
    const TTask t;
    const TConnection& c = t.SourceServer;
    const TBackupOptions& b = t.BackupOptions;
    const TAdvancedSettings& a = b.AdvancedSettings;
    const TBackupFilesOptions& f = t.BackupFilesOptions;
    const TSchedulerData& s = t.SchedulerData;
    const TOptions o;
    const CTaskListItem item;
    const TDatabaseItem db;
    const TDatabaseObjectItem object;
    const TBackupFileItem file;
    const TBackupHistoryEntry history;
    const TLogEntry entry;
    const TTaskLogSet logSet;
    // Lists are checked through size() to show they start empty. LinesTerminated holds the four
    // characters backslash, r, backslash, n and not a CR LF pair, and its size check of 4 pins
    // that down.
    const std::vector<DefaultCase> cases = {
        D(t.ID, -1),
        D(t.Type, -1),
        D(t.Enable, 1),
        D(t.Deleted, 0),
        D(t.UseSQLCmd, 0),
        D(t.UseSQLCmdBegin, 1),
        D(t.UseSQLCmdEnd, 1),
        D(t.DestNewDBName, std::wstring(L"%DATABASE%_%DATE%_%TIME%")),
        D(t.LastRunTime, 0),
        D(t.SoureBackupList.size(), 0u),
        D(t.SQLStatements.size(), 0u),
        D(c.ID, -1),
        D(c.Host, std::wstring(L"localhost")),
        D(c.Port, 3306),
        D(c.Username, std::wstring(L"root")),
        D(c.UseSSL, 0),
        D(c.UseSSH, 0),
        D(c.SSHOptions.Port, 22),
        D(c.HTTPOptions.Port, 80),
        D(c.SSHOptions.ProxyServer.Port, 80),
        D(c.SSHOptions.ProxyServer.ProxyType, 0),
        D(c.HTTPOptions.ProxyServer.Port, 80),
        D(c.HTTPOptions.ProxyServer.AuthenticationMethod, 0),
        D(t.DestinationServer.Host, std::wstring(L"localhost")),
        D(b.arrDatabase.size(), 0u),
        D(b.BackupNewDatabases, 1),
        D(b.BackupType, 0),
        D(b.DefaultBackupStruct, 1),
        D(b.DefaultBackupRecords, 1),
        D(b.OnlyFirstFullBackupByIncremental, 1),
        D(b.OnlyFirstFullBackupByDifferential, 1),
        D(b.FullBackupTimesByIncremental, 7),
        D(b.FullBackupTimesByDifferential, 7),
        D(b.BackupTablespaces, 0),
        D(a.NetBufferLength, 16384),
        D(a.MaxPacketSize, 1048576),
        D(a.MultipleRowNumber, 100),
        D(a.QuoteWithSimplePoint, 1),
        D(a.ContinueEvenIfError, 1),
        D(a.SetTimeZoneAsUTC, 1),
        D(a.FlushTables, 0),
        D(a.SingleTransaction, 1),
        D(a.AddSetAutoCommit, 1),
        D(a.FieldsTerminated, std::wstring(L",")),
        D(a.FieldsEnclosed, std::wstring(L"\"")),
        D(a.FieldsOptionallyEnclosed, std::wstring(L"'")),
        D(a.FieldsEscaped, std::wstring(L"\\")),
        D(a.LinesTerminated, std::wstring(L"\\r\\n")),
        D(a.LinesTerminated.size(), 4u),
        D(db.SelectState, 3),
        D(db.BackupNewContents, 1),
        D(db.BackupStruct, 1),
        D(db.BackupRecords, 1),
        D(db.IsDelete, 0),
        D(object.SelectState, 3),
        D(object.Type, 0),
        D(f.SplitFileWithNoNameFormat, std::wstring(L"%TASKNAME%_%HOST%_%DATE%_%TIME%")),
        D(f.CreateNewFolderStoringFiles, 1),
        D(f.DeleteBuckupFileNumberByDays, 7),
        D(f.DeleteBuckupFileNumberByTimes, 7),
        D(f.UseFTP, 1),
        D(f.UseUpload, 0),
        D(f.UseSMTP, 0),
        D(f.Compress.Level, 6),
        D(f.FtpConnect.Port, 21),
        D(f.FtpConnect.TryTimes, 3),
        D(f.FtpConnect.WaitSeconds, 60),
        D(f.SMTP.Port, 25),
        D(f.Email.Body.has_value(), false),
        D(f.Email.ZipName, std::wstring()),
        D(file.Type, -1),
        D(file.Size, 0u),
        D(s.SchedulerType, 1),
        D(s.MinutelyMinutes, 60),
        D(s.OccurrencesToEnd, 1),
        D(s.DailyDays, 1),
        D(s.WeeklyWeeks, 1),
        D(s.MonthlyMonths, 1),
        D(s.MonthlyEveryMonths, 1),
        D(s.EndType, 0),
        D(s.BeginDate, 0),
        D(s.WeekWhatDayOfWeek, 0),
        D(s.MonthlyDayOfMonth32, 0),
        D(o.NotifyTime, std::wstring(L"0")),
        D(o.NoticeUrl, std::wstring()),
        D(o.DataFormat, 1),
        D(o.TimeFormat, 0),
        D(o.Key, 77),
        D(o.CombinationKey, 6),
        D(o.HowmanyRecordsInBuffer, 1000),
        D(o.ShutdownWithRunning, 1),
        D(o.FileBuffSize, 10000000),
        D(o.DeleteLogNumberByTimes, 30),
        D(o.DeleteLogNumberByDays, 30),
        D(o.ShowStartup, 1),
        D(o.EMail.ZipName, std::wstring(L"LogFile.zip")),
        D(o.SMTPOptions.Port, 25),
        D(o.FTPConnect.Port, 21),
        D(item.State, 1),
        D(item.StepCount, 100),
        D(item.Progress, 0),
        D(item.NextRunTime, 0),
        D(item.LogSetId, 0),
        D(item.ThreadId, 0u),
        D(item.Task.ID, -1),
        D(history.IsFinish, 1),
        D(history.BackupType, 0),
        D(entry.LogType, 0),
        D(entry.Date, 0),
        D(logSet.Id, 0),
        D(logSet.Entries.size(), 0u),
    };
    // EXPECT_EQ keeps going after a mismatch, so one run lists every wrong default, each tagged
    // with its field text.
    for (const auto& check : cases) EXPECT_EQ(check.actual, check.expected) << check.field;
}

TEST(Records, CopiesShareNothing) {
    TTask source;
    // Every kind of nested storage gets non-default content, so a copy that shared storage with
    // its source would show up in the checks below.
    source.SoureBackupList.resize(2);
    source.SQLStatements = {L"a", L"b", L"c"};
    TDatabaseItem db;
    db.arrTableList.resize(3);
    db.arrEvents.resize(2);
    source.BackupOptions.arrDatabase.push_back(db);
    source.SourceServer.SSHOptions.PassPhrase = L"phrase";
    source.SourceServer.SSHOptions.ProxyServer.Host = L"proxy";
    // The brace order sets DSNName first and Username second, as the checks after the copy expect.
    source.SourceServer.ODBCOptions = {L"dsn", L"user", L"pass"};
    source.BackupFilesOptions.Email.Body = std::wstring(5000, L'b');

    // The copy must compare equal to its source before anything is changed.
    TTask copy = source;
    EXPECT_EQ(copy, source);
    copy.SQLStatements[0] = L"changed";
    copy.BackupOptions.arrDatabase[0].arrTableList[1].Name = L"t";
    // Writing through the copy's optional changes only the copy's string, and the source keeps its
    // 5000 characters.
    copy.BackupFilesOptions.Email.Body->assign(L"short");
    EXPECT_EQ(source.SQLStatements[0], L"a");
    EXPECT_EQ(source.BackupOptions.arrDatabase[0].arrTableList[1].Name, L"");
    EXPECT_EQ(source.BackupFilesOptions.Email.Body->size(), 5000u);
    // Fields deep in the SSH and ODBC sub-records of the connection survive the copy.
    EXPECT_EQ(copy.SourceServer.SSHOptions.PassPhrase, L"phrase");
    EXPECT_EQ(copy.SourceServer.ODBCOptions.Username, L"user");
    EXPECT_EQ(copy.SourceServer.ODBCOptions.DSNName, L"dsn");

    // Assignment replaces everything, lists and the body included.
    copy = TTask{};
    // Assigning a default task clears the lists and resets Body to an empty optional instead of
    // keeping the old content.
    EXPECT_EQ(copy, TTask{});
    EXPECT_FALSE(copy.BackupFilesOptions.Email.Body.has_value());

    CTaskListItem item;
    item.State = 2;
    item.Progress = 40;
    item.ThreadId = 77;
    item.NextRunTime = 999999999;
    item.LogSetId = 5;
    item.Task.Name = L"n";
    // The snapshot copies every field of the task list item, the nested task included. The later
    // change to Progress leaves the snapshot at 40.
    const CTaskListItem snapshot = item;
    item.Progress = 41;
    EXPECT_EQ(snapshot.State, 2);
    EXPECT_EQ(snapshot.Progress, 40);
    EXPECT_EQ(snapshot.ThreadId, 77u);
    EXPECT_EQ(snapshot.NextRunTime, 999999999);
    EXPECT_EQ(snapshot.LogSetId, 5);
    EXPECT_EQ(snapshot.Task.Name, L"n");

    TTaskLogSet logs;
    // 500 entries, each tagged with its index, check that a large copy keeps both its count and
    // its order.
    logs.Entries.resize(500);
    for (int i = 0; i < 500; ++i) logs.Entries[static_cast<std::size_t>(i)].CurrentTaskID = i;
    TTaskLogSet logsCopy = logs;
    logsCopy.Entries[0].LogInformation = L"x";
    EXPECT_EQ(logsCopy.Entries.size(), 500u);
    EXPECT_EQ(logsCopy.Entries[499].CurrentTaskID, 499);
    EXPECT_EQ(logs.Entries[0].LogInformation, L"");
}

TEST(Records, LogEntryEqualityComparesEveryField) {
    // Date is the last initializer, 100, so changing it alone to 101 must break equality.
    TLogEntry a{1, 2, 1, L"Text", 100};
    TLogEntry b = a;
    EXPECT_EQ(a, b);
    // Comparing LogInformation is case-sensitive: "Text" and "text" are not equal.
    b.LogInformation = L"text";
    EXPECT_NE(a, b);
    b = a;
    b.Date = 101;
    EXPECT_NE(a, b);
}

TEST(Records, NormalizeCharset) {
    // Either detection phrase, in any letter case, is rewritten. Anything else stays as given,
    // including a phrase with a trailing space, an empty charset, or the "\r\r" result itself.
    const struct {
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L"Automatically detect", L""},
        {L"AUTOMATICALLY DETECT", L""},
        {L"aUtOmAtIcAlLy DeTeCt", L""},
        {L"Do not detect", L"\r\r"},
        {L"DO NOT detect", L"\r\r"},
        {L"utf8", L"utf8"},
        {L"latin1", L"latin1"},
        {L"", L""},
        {L"Automatically detect ", L"Automatically detect "},
        {L"\r\r", L"\r\r"},
    };
    // Each case starts from a fresh connection. The second call checks that normalizing the call's
    // own output changes nothing, for example "Do not detect" becomes "\r\r" and then stays
    // "\r\r".
    for (const auto& c : cases) {
        TConnection connection;
        connection.Charset = c.in;
        connection.NormalizeCharset();
        EXPECT_EQ(connection.Charset, c.out);
        connection.NormalizeCharset();
        EXPECT_EQ(connection.Charset, c.out) << "second call changed it";
    }
}

}  // namespace
