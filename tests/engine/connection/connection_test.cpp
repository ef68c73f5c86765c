// The engine's connection against the test MariaDB: every transport Linux has, TLS that is
// verified or refused, the client character set, statements as bytes and as UTF-8, result
// draining, and a stop from another thread.
#include <arpa/inet.h>
#include <errmsg.h>
#include <mysql.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "engine/MySqlTestPeer.h"
#include "engine/connection/MySQLResult.h"
#include "engine/dump/MySQLEngine.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using tw::test::ErrorText;
using tw::test::PeerConnection;
using tw::test::ScratchDatabase;
using tw::test::Value;

struct TransportCase {
    const char* name;
    void (*adjust)(TConnection&, const tw::test::MariaDbPeer&);
    const char* hostInfoPart;  // what mysql_get_host_info says about the transport
    bool encrypted;
    bool compressed;
};

TEST(Connection, ConnectsOverEveryLinuxTransport) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    const TransportCase cases[] = {
        {"tcp", [](TConnection&, const tw::test::MariaDbPeer&) {}, "via TCP/IP", false, false},
        {"socket file",
         [](TConnection& c, const tw::test::MariaDbPeer& p) {
             c.UseSocketFile = 1;
             c.SocketFilePath = tw::Utf8ToWide(p.socket);
         },
         "via UNIX socket", false, false},
        {"compression", [](TConnection& c, const tw::test::MariaDbPeer&) { c.UseCompression = 1; }, "via TCP/IP", false,
         true},
        {"tls verified against the CA and host name",
         [](TConnection& c, const tw::test::MariaDbPeer&) {
             c.Host = L"localhost";
             c.UseSSL = 1;
             c.SSLOptions.CA = tw::Utf8ToWide(tw::test::PeerEnv("TW_TEST_CA"));
             c.SSLVerifyServerCert = 1;
         },
         "via TCP/IP", true, false},
        {"tls without a CA",
         [](TConnection& c, const tw::test::MariaDbPeer&) {
             c.UseSSL = 1;
             c.SSLOptions.Cipher = L"";
         },
         "via TCP/IP", true, false},
        {"tls over the socket file with compression",
         [](TConnection& c, const tw::test::MariaDbPeer& p) {
             c.UseSocketFile = 1;
             c.SocketFilePath = tw::Utf8ToWide(p.socket);
             c.UseSSL = 1;
             c.UseCompression = 1;
         },
         "via UNIX socket", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TConnection connection = PeerConnection(db);
        c.adjust(connection, db);
        CMySQLEngine engine;
        ASSERT_EQ(engine.Connect(connection), 0) << ErrorText(engine);
        EXPECT_NE(std::string(mysql_get_host_info(engine.GetHandle())).find(c.hostInfoPart), std::string::npos)
            << mysql_get_host_info(engine.GetHandle());
        EXPECT_EQ(mysql_get_ssl_cipher(engine.GetHandle()) != nullptr, c.encrypted);
        EXPECT_EQ(Value(engine,
                        "SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                        "WHERE VARIABLE_NAME='COMPRESSION'"),
                  c.compressed ? "ON" : "OFF");
        EXPECT_GT(engine.GetDumpSession().ServerVersion, 100000);
        std::wstring version;
        engine.GetDumpSession().GetServerVersionText(version);
        EXPECT_NE(version.find(L"MariaDB"), std::wstring::npos);
        engine.Disconnect();
    }
}

struct RefusalCase {
    const char* name;
    void (*adjust)(TConnection&);
    unsigned error;
};

TEST(Connection, RefusesWhatItCannotTrustOrDo) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    const RefusalCase cases[] = {
        {"server certificate from another CA",
         [](TConnection& c) {
             c.UseSSL = 1;
             c.SSLOptions.CA = tw::Utf8ToWide(tw::test::PeerEnv("TW_TEST_OTHER_CA"));
         },
         CR_SSL_CONNECTION_ERROR},
        {"host name not in the certificate",
         [](TConnection& c) {
             c.Host = L"127.1";  // still the loopback address, but a name the certificate lacks
             c.UseSSL = 1;
             c.SSLOptions.CA = tw::Utf8ToWide(tw::test::PeerEnv("TW_TEST_CA"));
             c.SSLVerifyServerCert = 1;
         },
         CR_SSL_CONNECTION_ERROR},
        {"named pipe",
         [](TConnection& c) {
             c.UseNamedPIPE = 1;
             c.NamedPIPEName = L"MySQL";
         },
         CR_CONN_UNKNOWN_PROTOCOL},
        {"named pipe wins over the socket file",
         [](TConnection& c) {
             c.UseSocketFile = 1;
             c.SocketFilePath = tw::Utf8ToWide(tw::test::PeerEnv("TW_MARIADB_SOCKET"));
             c.UseNamedPIPE = 1;
         },
         CR_CONN_UNKNOWN_PROTOCOL},
        {"shared memory",
         [](TConnection& c) {
             c.UseSharedMemory = 1;
             c.SharedMemoryName = L"MYSQL";
         },
         CR_CONN_UNKNOWN_PROTOCOL},
        {"ssh tunnel", [](TConnection& c) { c.UseSSH = 1; }, CR_CONN_HOST_ERROR},
        {"character set name that is not a name",
         [](TConnection& c) { c.Charset = L"latin1'; DROP DATABASE mysql; -- "; }, CR_CANT_READ_CHARSET},
        {"wrong password", [](TConnection& c) { c.Password = L"not the password"; }, 1045},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TConnection connection = PeerConnection(db);
        c.adjust(connection);
        CMySQLEngine engine;
        EXPECT_EQ(engine.Connect(connection), -1);
        EXPECT_EQ(mysql_errno(engine.GetHandle()), c.error) << ErrorText(engine);
        EXPECT_FALSE(ErrorText(engine).empty());
        // Nothing to do for a disconnect, and a later connect starts from a fresh handle.
        engine.Disconnect();
        ASSERT_EQ(engine.Connect(PeerConnection(db)), 0) << ErrorText(engine);
        EXPECT_EQ(Value(engine, "SELECT 1"), "1");
    }
}

// A server that speaks the handshake but offers no TLS: the library would carry on in clear.
class PlainServer {
public:
    PlainServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~PlainServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    static std::string Packet(unsigned char sequence, const std::string& body) {
        std::string packet(4, '\0');
        packet[0] = static_cast<char>(body.size() & 0xFF);
        packet[1] = static_cast<char>((body.size() >> 8) & 0xFF);
        packet[3] = static_cast<char>(sequence);
        return packet + body;
    }

    void Serve() {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        timeval timeout{10, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // Protocol 41, secure connection and plugin auth; no CLIENT_SSL.
        const uint32_t capabilities = 0x0001 | 0x0008 | 0x0200 | 0x8000 | 0x00080000;
        std::string greeting;
        greeting += '\x0a';
        greeting += std::string("5.5.5-10.11.0-plain") + '\0';
        greeting += std::string("\x01\x00\x00\x00", 4);
        greeting += std::string("abcdefgh") + '\0';
        greeting += static_cast<char>(capabilities & 0xFF);
        greeting += static_cast<char>((capabilities >> 8) & 0xFF);
        greeting += '\x08';
        greeting += std::string("\x02\x00", 2);
        greeting += static_cast<char>((capabilities >> 16) & 0xFF);
        greeting += static_cast<char>((capabilities >> 24) & 0xFF);
        greeting += '\x15';
        greeting += std::string(10, '\0');
        greeting += std::string("ijklmnopqrst") + '\0';
        greeting += std::string("mysql_native_password") + '\0';
        const std::string hello = Packet(0, greeting);
        ::send(client, hello.data(), hello.size(), MSG_NOSIGNAL);
        char buffer[4096];
        if (::recv(client, buffer, sizeof buffer, 0) > 0) {
            const std::string ok = Packet(2, std::string("\x00\x00\x00\x02\x00\x00\x00", 7));
            ::send(client, ok.data(), ok.size(), MSG_NOSIGNAL);
            while (::recv(client, buffer, sizeof buffer, 0) > 0) {}
        }
        ::close(client);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(Connection, RefusesAServerWithoutTlsWhenSslIsAsked) {
    PlainServer server;
    TConnection connection;
    connection.Host = L"127.0.0.1";
    connection.Port = server.port();
    connection.Password = L"secret";
    connection.UseSSL = 1;
    CMySQLEngine engine;
    EXPECT_EQ(engine.Connect(connection), -1);
    EXPECT_EQ(mysql_errno(engine.GetHandle()), static_cast<unsigned>(CR_SSL_CONNECTION_ERROR));
    EXPECT_NE(ErrorText(engine).find("TLS"), std::string::npos);
}

// An impostor server asks for the password in clear text, in its greeting or by switching the
// login: the password never reaches it unless the server's certificate was verified.
TEST(Connection, GivesThePasswordInClearOnlyToAVerifiedServer) {
    const auto impostorLog = [] {
        const std::string log = tw::test::PeerEnv("TW_CLEAR_AUTH_LOG");
        return log.empty() ? std::nullopt : std::optional(log);
    };
    TW_REQUIRE_PEER(log, impostorLog());
    struct Case {
        const char* name;
        const char* portVariable;
        int tls;  // 0 none, 1 without a CA, 2 verified
    };
    const Case cases[] = {
        {"greeting, plain", "TW_CLEAR_AUTH_GREET_PORT", 0},
        {"switch, plain", "TW_CLEAR_AUTH_SWITCH_PORT", 0},
        {"greeting, tls without a CA", "TW_CLEAR_AUTH_GREET_PORT", 1},
        {"switch, tls without a CA", "TW_CLEAR_AUTH_SWITCH_PORT", 1},
        {"switch, verified tls", "TW_CLEAR_AUTH_SWITCH_PORT", 2},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string password = "tw-clear-" + std::to_string(::getpid()) + "-" + std::to_string(++round);
        TConnection connection;
        connection.Host = L"127.0.0.1";
        connection.Port = std::stoi(tw::test::PeerEnv(c.portVariable));
        connection.Username = L"someone";
        connection.Password = tw::Utf8ToWide(password);
        connection.UseSSL = c.tls > 0;
        if (c.tls == 2) {
            connection.SSLOptions.CA = tw::Utf8ToWide(tw::test::PeerEnv("TW_TEST_CA"));
            connection.SSLVerifyServerCert = 1;
        }
        CMySQLEngine engine;
        EXPECT_EQ(engine.Connect(connection), -1);
        // The impostor logs what it got before it answers.
        const bool received = tw::test::ReadFileBytes(log).find(password) != std::string::npos;
        EXPECT_EQ(received, c.tls == 2) << ErrorText(engine);
    }
}

// A hostile server answers a query with a request for a local file of its choosing, as the
// protocol lets it: the client sends nothing of the file, whatever the query was.
TEST(Connection, NeverSendsALocalFileAServerAsksFor) {
    const auto impostor = [] {
        const std::string port = tw::test::PeerEnv("TW_INFILE_PORT");
        return port.empty() ? std::nullopt : std::optional(std::stoi(port));
    };
    TW_REQUIRE_PEER(port, impostor());
    const std::string secret = tw::test::ReadFileBytes(tw::test::PeerEnv("TW_INFILE_SECRET"));
    ASSERT_FALSE(secret.empty());
    TConnection connection;
    connection.Host = L"127.0.0.1";
    connection.Port = port;
    connection.Username = L"someone";
    connection.Password = L"anything";
    CMySQLEngine engine;
    ASSERT_EQ(engine.Connect(connection), 0) << ErrorText(engine);
    for (const char* query : {"LOAD DATA LOCAL INFILE '/dev/null' INTO TABLE t", "SELECT 1"})
        EXPECT_NE(engine.Execute(std::string_view(query), 1, 0), 0) << query;
    engine.Disconnect();
    const std::string received = tw::test::ReadFileBytes(tw::test::PeerEnv("TW_CLEAR_AUTH_LOG"));
    EXPECT_NE(received.find("infile:"), std::string::npos) << "the impostor was never asked";
    EXPECT_EQ(received.find(secret), std::string::npos);
}

// A silent server fails the connect at its time limit and no sooner; a stop while the connect
// waits ends it (its words say so: not the time limit).
TEST(Connection, ASilentServerFailsTheConnectInTimeAndAStopEndsItAtOnce) {
    using Clock = std::chrono::steady_clock;
    tw::test::SilentServer silent;
    TConnection connection;
    connection.Host = L"127.0.0.1";
    connection.Port = silent.port();
    {
        CMySQLEngine engine;
        const auto start = Clock::now();
        EXPECT_EQ(engine.Connect(connection), -1);
        EXPECT_GE(Clock::now() - start, std::chrono::seconds(15));
        EXPECT_NE(ErrorText(engine).find("no answer within 20 seconds"), std::string::npos) << ErrorText(engine);
    }
    // The first connect still stands in the listener's backlog: taken now, so that the next one
    // the stopper takes is the second connect's (a stop before that connect began would be
    // cleared by it, and the connect would wait for its limit).
    silent.AcceptOne();
    CMySQLEngine engine;
    std::thread stopper([&] {
        silent.AcceptOne();  // the connect is under way
        engine.GetStopper()->Stop();
    });
    EXPECT_EQ(engine.Connect(connection), -1);
    stopper.join();
    EXPECT_NE(ErrorText(engine).find("Stopped while connecting"), std::string::npos) << ErrorText(engine);
}

struct CharsetCase {
    const wchar_t* charset;
    int noCharset;
    const char* clientCharset;  // empty: the server's choice
};

TEST(Connection, RequestsTheClientCharacterSet) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    const CharsetCase cases[] = {
        {L"", 1, ""},
        {L"\r\r", 0, "utf8mb4"},
        {L"latin1", 0, "latin1"},
        {L"UTF8", 0, "utf8mb3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(tw::WideToUtf8(c.charset));
        TConnection connection = PeerConnection(db);
        connection.Charset = c.charset;
        CMySQLEngine engine;
        ASSERT_EQ(engine.Connect(connection), 0) << ErrorText(engine);
        CMySQLDumpSession& session = engine.GetDumpSession();
        EXPECT_EQ(session.NoCharset, c.noCharset);
        const std::string client = Value(engine, "SELECT @@CHARACTER_SET_CLIENT");
        if (*c.clientCharset) {
            EXPECT_EQ(client, c.clientCharset);
        }
        EXPECT_EQ(session.Charset, Value(engine, "SELECT @@CHARACTER_SET_CONNECTION"));
        EXPECT_FALSE(session.Charset.empty());
    }
}

TEST(Connection, EveryByteValueRoundTrips) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase scratch(db);
    TConnection connection = PeerConnection(db);
    connection.DatabaseName = scratch.wname();
    CMySQLEngine engine;
    ASSERT_EQ(engine.Connect(connection), 0) << ErrorText(engine);
    ASSERT_EQ(engine.Execute("CREATE TABLE b (id INT PRIMARY KEY, v VARBINARY(256))", 1, 0), 0);

    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    std::string escaped(all.size() * 2 + 1, '\0');
    escaped.resize(mysql_real_escape_string(engine.GetHandle(), escaped.data(), all.data(), all.size()));
    const std::string insert = "INSERT INTO b VALUES (1, _binary'" + escaped + "')";
    // As bytes, and as the wide text the program shows: code page 437 maps each byte to one
    // character and back.
    ASSERT_EQ(engine.Execute(std::string_view(insert), 1, 0), 0) << ErrorText(engine);
    std::wstring wide = tw::Cp437ToWide(insert);
    wide.replace(wide.find(L"(1,"), 3, L"(2,");
    ASSERT_EQ(engine.Execute(wide, 1, 0), 0) << ErrorText(engine);

    for (const char* id : {"1", "2"}) {
        EXPECT_EQ(Value(engine, std::string("SELECT v FROM b WHERE id=") + id), all);
        EXPECT_EQ(scratch.Query(std::string("SELECT HEX(v) FROM b WHERE id=") + id), tw::test::HexOf(all));
    }
}

TEST(Connection, FourByteCharactersSurviveTheUtf8Modes) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase scratch(db);
    {
        TConnection connection = PeerConnection(db);
        connection.DatabaseName = scratch.wname();
        connection.Charset = L"latin1";
        CMySQLEngine engine;
        ASSERT_EQ(engine.Connect(connection), 0) << ErrorText(engine);
        ASSERT_EQ(engine.Execute("CREATE TABLE u (id INT PRIMARY KEY, v VARCHAR(20) CHARACTER SET utf8mb4)", 1, 0), 0);
        // Typed text in the UTF-8 mode on a latin1 connection; the connection is latin1 again
        // afterwards.
        ASSERT_EQ(engine.Execute(std::wstring(L"INSERT INTO u VALUES (1, '\U0001F600\u00E9')"), 1, 1), 0)
            << ErrorText(engine);
        EXPECT_EQ(Value(engine, "SELECT @@CHARACTER_SET_CLIENT"), "latin1");
        EXPECT_EQ(Value(engine, "SELECT @@CHARACTER_SET_CONNECTION"), "latin1");
        // A statement with rows in the UTF-8 mode leaves the connection in step.
        EXPECT_EQ(engine.Execute(std::wstring(L"SELECT v FROM u"), 1, 1), 0);
        EXPECT_EQ(Value(engine, "SELECT @@CHARACTER_SET_CLIENT"), "latin1");
    }
    {
        TConnection connection = PeerConnection(db);
        connection.DatabaseName = scratch.wname();
        connection.Charset = L"\r\r";
        CMySQLEngine engine;
        ASSERT_EQ(engine.Connect(connection), 0) << ErrorText(engine);
        ASSERT_EQ(engine.Execute(std::string_view("INSERT INTO u VALUES (2, '\xF0\x9F\x98\x80\xC3\xA9')"), 1, 0), 0)
            << ErrorText(engine);
    }
    EXPECT_EQ(scratch.Query("SELECT HEX(v) FROM u WHERE id=1"), "F09F9880C3A9");
    EXPECT_EQ(scratch.Query("SELECT HEX(v) FROM u WHERE id=2"), "F09F9880C3A9");
}

TEST(Connection, ExecuteDrainsEveryResult) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase scratch(db);
    TConnection connection = PeerConnection(db);
    connection.DatabaseName = scratch.wname();
    CMySQLEngine engine;
    ASSERT_EQ(engine.Connect(connection), 0) << ErrorText(engine);
    ASSERT_EQ(engine.Execute("CREATE PROCEDURE two() BEGIN SELECT 1; SELECT 2; END", 1, 0), 0) << ErrorText(engine);
    ASSERT_EQ(engine.Execute("CREATE PROCEDURE fails() BEGIN SELECT 1; SELECT * FROM missing_table; END", 1, 0), 0);

    EXPECT_EQ(engine.Execute("CALL two()", 1, 0), 0) << ErrorText(engine);
    EXPECT_EQ(Value(engine, "SELECT 3"), "3");

    // A failure inside the procedure is not success, and the connection stays usable.
    EXPECT_NE(engine.Execute("CALL fails()", 1, 0), 0);
    EXPECT_EQ(mysql_errno(engine.GetHandle()), 1146u) << ErrorText(engine);
    EXPECT_EQ(Value(engine, "SELECT 4"), "4");

    // Without draining the rows stay unread and the next statement is out of sync.
    EXPECT_EQ(engine.Execute("SELECT 5", 0, 0), 0);
    EXPECT_NE(engine.Execute("SELECT 6", 1, 0), 0);
    EXPECT_EQ(mysql_errno(engine.GetHandle()), static_cast<unsigned>(CR_COMMANDS_OUT_OF_SYNC));

    // A failed statement drains nothing and reports the server's error.
    EXPECT_NE(engine.Execute(std::wstring(L"SELEC 1"), 1, 0), 0);
}

TEST(Connection, SelectsDatabasesAndDisconnectsOnce) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    ScratchDatabase scratch(db);
    CMySQLEngine engine;
    engine.Disconnect();  // not connected: nothing happens
    ASSERT_EQ(engine.Connect(PeerConnection(db)), 0) << ErrorText(engine);
    EXPECT_EQ(engine.SelectDatabase(scratch.wname()), 0);
    EXPECT_EQ(Value(engine, "SELECT DATABASE()"), scratch.name());
    EXPECT_EQ(engine.SelectDatabase(L"tw_no_such_database"), 1);
    engine.Disconnect();
    engine.Disconnect();
    EXPECT_NE(engine.Execute("SELECT 1", 1, 0), 0);
}

TEST(Connection, StopFromAnotherThreadEndsAWaitingStatement) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    CMySQLEngine engine;
    ASSERT_EQ(engine.Connect(PeerConnection(db)), 0) << ErrorText(engine);
    const std::string marker = "tw_stop_" + std::to_string(::getpid());
    std::thread stopper([&, stop = engine.GetStopper()] {
        // Stop once the server runs the statement (or at the latest after the polls: a stop
        // that comes first makes the statement fail just the same).
        CMySQLEngine watcher;
        if (watcher.Connect(PeerConnection(db)) == 0) {
            for (int poll = 0; poll < 200; ++poll) {
                if (Value(watcher, "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%" + marker +
                                       "%' AND INFO NOT LIKE '%PROCESSLIST%'") != "0")
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        stop->Stop();
    });
    const unsigned long serverThread = mysql_thread_id(engine.GetHandle());
    EXPECT_NE(engine.Execute("SELECT SLEEP(3600) AS " + marker, 1, 0), 0);
    stopper.join();
    // The server only notices a gone client when it next writes to it.
    tw::test::RunStockClient(db, "KILL " + std::to_string(serverThread) + ";");
    EXPECT_TRUE(engine.GetStopper()->Stopped());
    engine.Disconnect();
    ASSERT_EQ(engine.Connect(PeerConnection(db)), 0) << ErrorText(engine);
    EXPECT_EQ(Value(engine, "SELECT 1"), "1");
}

TEST(Connection, AbortingAStreamingResultDoesNotReadItsRest) {
    TW_REQUIRE_PEER(db, tw::test::FindMariaDb());
    TConnection connection = PeerConnection(db);
    connection.DatabaseName = L"mysql";  // the sequence tables need a current database
    CMySQLEngine engine;
    ASSERT_EQ(engine.Connect(connection), 0) << ErrorText(engine);
    CMySQLDumpSession& session = engine.GetDumpSession();
    // Far more rows than could be read in the life of the test.
    ASSERT_EQ(session.ExecuteQuery("SELECT seq FROM seq_1_to_100000000000"), 0) << ErrorText(engine);
    {
        tw::MySqlResult rows(mysql_use_result(engine.GetHandle()));
        ASSERT_TRUE(rows);
        for (int i = 1; i <= 1000; ++i) {
            MYSQL_ROW row = mysql_fetch_row(rows.get());
            ASSERT_TRUE(row);
            ASSERT_EQ(std::to_string(i), row[0]);
        }
        session.AbortConnection();
    }
    EXPECT_NE(session.ExecuteQuery("SELECT 1"), 0);
}

}  // namespace
