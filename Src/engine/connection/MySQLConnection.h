// Opens the connection a TConnection describes on the engine's handle: the transport, TLS,
// compression, the client character set and, when asked, the SSH tunnel in front of it.
#pragma once

#include <mysql.h>

#include <memory>
#include <string>

#include "core/records/ConnectionRecords.h"
#include "engine/ssh/SshTunnel.h"
#include "platform/ConnectionStopper.h"

class CMySQLConnection {
public:
    CMySQLConnection(MYSQL* handle, std::shared_ptr<tw::ConnectionStopper> stopper);
    ~CMySQLConnection();
    CMySQLConnection(const CMySQLConnection&) = delete;
    CMySQLConnection& operator=(const CMySQLConnection&) = delete;

    // Opens the connection of `Connection` on a fresh handle: 0, or -1 with the reason on the
    // handle (mysql_errno, mysql_error).
    int Connect();
    // Closes the handle (connected or left over from a failed connect) and the tunnel.
    void Close();
    // Stops the tunnel's listener when one is open.
    void StopTunnel();
    // True when the connection asked for "Do not detect": UTF-8 in whatever form the server has.
    bool WantsUtf8() const;

    MYSQL* Handle;
    TConnection Connection;
    CSshTunnelHolder Tunnel;
    int TunnelPort = -1;
    int NoCharset = 0;
    // The longest a read waits for the server, and a write for the server to take what is sent
    // (0: as long as the server takes).
    unsigned ReadTimeoutSeconds = 0;

private:
    // Where mysql_real_connect goes; steps of Connect adjust it.
    struct Target {
        std::string Host;
        std::string Socket;
        unsigned Port = 0;
    };

    // mysql_real_connect within the time limit, given up when the stopper is stopped.
    bool ConnectWithinLimit(const Target& target, const std::string& user, const std::string& password,
                            const std::string& database);
    // The login methods the server may ask for, by how far the connection can be trusted.
    void RestrictLogins(const Target& target);
    void ApplySslOptions();
    // Shared memory, socket file or named pipe, when the connection asks for one.
    void ApplyLocalTransport(Target& target);
    void ApplySharedMemoryName(Target& target);
    int StartSshTunnel(int& port);
    // After a failed connect through the tunnel: the tunnel's own reason, when it has one.
    void ReportTunnelFailure();
    int ApplyCharset();
    // A connection that asked for TLS and did not get it is closed again.
    int RequireEncryption();
    void SetError(unsigned code, const std::string& text);

    std::shared_ptr<tw::ConnectionStopper> Stopper;
    bool HandleOpen = false;
};
