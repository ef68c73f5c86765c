#include "engine/binlog/BinlogStream.h"
#include "engine/dump/MySQLEngine.h"

int CMySQLEngine::Dump(int64_t* serverTime, int perDatabaseFiles, CMySQLCallBackBase* receiver,
                       std::wstring newDatabaseName, int scriptOutput, TBackupOptions options) {
    if (!Connected) return 1;
    // A chain's full dump reads the identity of the log at its consistent point over a stream.
    const CBinlogStreamSource source(Connection.Connection, Connection.Tunnel.GetKnownHostsPath(), Stopper);
    DumpSession.LogSource = &source;
    const int result =
        DumpSession.RunDump(newDatabaseName, serverTime, options, perDatabaseFiles, receiver, scriptOutput);
    DumpSession.LogSource = nullptr;
    // A stream borrowed the stopper; it watches this engine's own connection again.
    Stopper->Attach(static_cast<int>(mysql_get_socket(&Handle)));
    return result;
}
