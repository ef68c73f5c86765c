// What a task covers and how its SQL is generated: the selected databases and objects, the
// defaults for what appears on the server later, the backup kind and the dump switches.
#pragma once

#include <string>
#include <vector>

#include "core/records/ServerNames.h"

constexpr int OBJECT_KIND_TABLE = 0;
constexpr int OBJECT_KIND_VIEW = 1;
constexpr int OBJECT_KIND_TRIGGER = 2;
constexpr int OBJECT_KIND_PROCEDURE = 3;
constexpr int OBJECT_KIND_FUNCTION = 4;
constexpr int OBJECT_KIND_EVENT = 5;

// SelectState: the selection tree's state image; 1 not selected, 2 partly, 3 selected.
// Every test treats a value above 1 as selected.
struct TDatabaseObjectItem {
    int Type = 0;
    std::wstring Name;
    int SelectState = 3;
    int IsDelete = 0;

    bool operator==(const TDatabaseObjectItem&) const = default;
};

struct TDatabaseItem {
    std::wstring Name;
    std::vector<TDatabaseObjectItem> arrTableList;
    std::vector<TDatabaseObjectItem> arrViewList;
    std::vector<TDatabaseObjectItem> arrTriggerList;
    std::vector<TDatabaseObjectItem> arrStoredProcedures;
    std::vector<TDatabaseObjectItem> arrFunctions;
    std::vector<TDatabaseObjectItem> arrEvents;
    int SelectState = 3;
    int BackupNewContents = 1;
    int BackupStruct = 1;
    int BackupRecords = 1;
    int IsDelete = 0;

    bool operator==(const TDatabaseItem&) const = default;
};

struct TAdvancedSettings {
    int FlushTables = 0;
    int LockTables = 0;
    int FlushLog = 0;
    int QuoteWithSimplePoint = 1;
    int SetConnectionCharacterSet = 1;
    int SortByPrimaryKey = 0;
    int UseSelectFromWhere = 0;
    std::wstring Where;
    int SetNetBuffer = 0;
    int NetBufferLength = 16384;
    int SetMaxPacket = 0;
    int MaxPacketSize = 1048576;
    int SingleTransaction = 1;  // new tasks read inside a consistent snapshot
    int SetTimeZoneAsUTC = 1;
    int FlushPrivileges = 0;
    int ContinueEvenIfError = 1;
    int AddCreateDataBase = 1;
    int AddLockTables = 1;
    int AddDropTables = 1;
    int AddDeleteAll = 0;
    int AddSetNamesCharacter = 1;
    int AddSetSQLNotes = 1;
    int AddSetAutoCommit = 1;  // new tasks commit a table's rows once, for any client that loads the file
    int AddSetUNIQUEChecks = 1;
    int AddSetForeignKeyChecks = 1;
    int UseCompleteInsert = 0;
    int UseInsertDelayed = 0;
    int UseInsertIgnore = 0;
    int UseReplaceToInsert = 0;
    int UseMultipleRowInsert = 1;
    int MultipleRowNumber = 100;  // new tasks: fewer statements for any client that loads the file
    int DumpBinaryColumns = 0;
    int KeywordsColumnNames = 1;
    int SurroundInsertWithAlterTbale = 1;
    int UseCompatible = 0;
    int CompatibleOptions = 0;
    int MakeSSFromMS = 0;
    int MakeNewSSFromOriginalSS = 0;
    int IncludeMasterHostAndPort = 0;
    int AddSTOPSLAVEAndSTARTSLAVE = 0;
    int DelMasterLogs = 0;
    int StatementsWithComments = 1;
    int UseFieldsTerminated = 1;
    std::wstring FieldsTerminated = L",";
    int UseFieldsEnclosed = 1;
    std::wstring FieldsEnclosed = L"\"";
    int UseFieldsOptionallyEnclosed = 1;
    std::wstring FieldsOptionallyEnclosed = L"'";
    int UseFieldsEscaped = 1;
    std::wstring FieldsEscaped = L"\\";
    int UseLinesTerminated = 1;
    std::wstring LinesTerminated = L"\\r\\n";  // escaped form; UnescapeText yields CR LF

    bool operator==(const TAdvancedSettings&) const = default;
};

struct TBackupOptions {
    std::vector<TDatabaseItem> arrDatabase;
    int DefaultBackupStruct = 1;
    int DefaultBackupRecords = 1;
    int BackupTablespaces = 0;  // 0 none, 1 of the selected databases, other: all
    int BackupNewDatabases = 1;
    int BackupAll = 0;
    TAdvancedSettings AdvancedSettings;
    int BackupType = 0;  // the stored number of a BackupType (core/records/BackupKinds.h): the form binds it
    int OnlyFirstFullBackupByIncremental = 1;
    int FullBackupTimesByIncremental = 7;
    int OnlyFirstFullBackupByDifferential = 1;
    int FullBackupTimesByDifferential = 7;

    bool operator==(const TBackupOptions&) const = default;
};

// 1 when the database (kind -1) or the object of that kind belongs to the selection, else 0.
// takeDefaults 1 lets databases and objects unknown to the selection follow its defaults.
// Names are compared as the server that holds them does (`names`, see SameServerName); an
// entry of the exact name wins over one the server takes for the same name.
int IsObjectSelected(const std::wstring& objectName, const std::wstring& databaseName, int kind,
                     const TBackupOptions& options, int takeDefaults, tw::NameCase names);

// True when the database is chosen whole: its SelectState is 3 and none of the objects it lists
// is left out. Only such a choice may drop or replace the database.
bool IsDatabaseWhollySelected(const std::wstring& databaseName, const TBackupOptions& options, tw::NameCase names);

// Unchecks the database with its options and every object in it.
void DeselectDatabaseItem(TDatabaseItem& item);

// Whether the name is one of the server's own schemas (its accounts and grants, its catalogues):
// a list read from a server never ticks them, though the user may, and no copy writes into one
// as its destination database.
bool IsSystemSchemaName(const std::wstring& name);
