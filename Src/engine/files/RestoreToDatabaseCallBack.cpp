/*
 * Builds a backup-to-database receiver that hands its base the restore wording and nothing else.
 */
#include "engine/files/RestoreToDatabaseCallBack.h"

CRestoreToDatabaseCallBack::CRestoreToDatabaseCallBack(std::wstring* errorText, CTaskListItem* item,
                                                       TLogEntry* logEntry)
    : CBackupToDatabaseCallBack(errorText, item, logEntry, Wording::Restore) {}
