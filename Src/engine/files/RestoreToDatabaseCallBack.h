// The receiver of a restore from another server or database: the copy of
// CBackupToDatabaseCallBack that logs in restore wording and never filters statements.
#pragma once

#include "engine/files/BackupToDatabaseCallBack.h"

class CRestoreToDatabaseCallBack : public CBackupToDatabaseCallBack {
public:
    CRestoreToDatabaseCallBack(std::wstring* errorText, CTaskListItem* item, TLogEntry* logEntry);
};
