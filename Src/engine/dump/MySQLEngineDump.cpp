#include "engine/dump/MySQLEngine.h"

int CMySQLEngine::Dump(int64_t* serverTime, int perDatabaseFiles, CMySQLCallBackBase* receiver,
                       std::wstring newDatabaseName, int scriptOutput, TBackupOptions options) {
    if (!Connected) return 1;
    return DumpSession.RunDump(newDatabaseName, serverTime, options, perDatabaseFiles, receiver, scriptOutput);
}
