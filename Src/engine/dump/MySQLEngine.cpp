#include "engine/dump/MySQLEngine.h"

#include <mutex>

#include "engine/connection/SqlTextHelpers.h"
#include "platform/TextCodec.h"

namespace {

// The client library sets up its global state on the first mysql_init, which is not safe
// when two task threads connect for the first time at once; do it once, up front.
void InitClientLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

// MySQL 5.5.3 brought utf8mb4; older servers only know the 3-byte utf8.
constexpr int kFirstUtf8mb4Version = 50503;

}  // namespace

CMySQLEngine::CMySQLEngine() : Connection(&Handle, Stopper) {
    InitClientLibraryOnce();
    DumpSession.Stopper = Stopper;
}

CMySQLEngine::~CMySQLEngine() {
    Disconnect();
    Connection.Close();
    mysql_thread_end();
}

int CMySQLEngine::Connect(TConnection connection) {
    mysql_thread_init();
    Connected = 0;
    DumpSession.Handle = nullptr;
    DumpSession.ConnectionAborted = false;
    DumpSession.ConnectionLost.reset();
    DumpSession.KnownNameCase.reset();
    Stopper->Rearm();
    Connection.Connection = std::move(connection);
    if (Connection.Connect() != 0) return -1;
    DumpSession.Handle = &Handle;
    DumpSession.ServerVersion = DumpSession.GetServerVersion(DumpSession.ServerVersionText);
    SettleUtf8Charset();
    DumpSession.GetConnectionCharset(DumpSession.Charset);
    Connected = 1;
    DumpSession.NoCharset = Connection.NoCharset;
    return 0;
}

int CMySQLEngine::ConnectLike(const CMySQLEngine& other) {
    Connection.ReadTimeoutSeconds = other.Connection.ReadTimeoutSeconds;
    Connection.Tunnel.SetKnownHostsPath(other.Connection.Tunnel.GetKnownHostsPath());
    return Connect(other.Connection.Connection);
}

void CMySQLEngine::SettleUtf8Charset() {
    if (Connection.WantsUtf8() && DumpSession.ServerVersion < kFirstUtf8mb4Version)
        mysql_set_character_set(&Handle, "utf8");
}

int CMySQLEngine::Execute(std::wstring statement, int drainResult, int utf8) {
    const std::string bytes = utf8 ? tw::WideToUtf8(statement) : tw::WideToCp437(statement);
    return Execute(std::string_view(bytes), drainResult, utf8);
}

int CMySQLEngine::Execute(std::string_view statement, int drainResult, int utf8) {
    // The UTF-8 mode has read the results already, to put the character sets back.
    if (utf8) return DumpSession.ExecuteQueryUtf8(statement);
    int result = DumpSession.ExecuteQuery(statement);
    if (result == 0 && drainResult) result = DumpSession.DrainResults();
    return result;
}

void CMySQLEngine::Disconnect() {
    if (!Connected) return;
    Connection.Close();
    DumpSession.Handle = nullptr;
    Connected = 0;
}

int CMySQLEngine::GetLastErrorText(std::wstring& text) {
    text = WideFromCodePage437(mysql_error(&Handle));
    return 0;
}

int CMySQLEngine::SelectDatabase(const std::wstring& name) { return DumpSession.SelectDatabase(tw::WideToCp437(name)); }
