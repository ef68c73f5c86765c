// Shared helpers of the tests: where the peers started by ./test are, temporary folders,
// and the stock client as an independent check.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tw::test {

// True when the test command started the peers: a test that needs one then fails
// instead of skipping.
bool PeersUp();

// A value of the peer environment (for example "TW_MARIADB_PORT"); empty when unset.
std::string PeerEnv(const char* name);

struct MariaDbPeer {
    std::string host;
    unsigned port = 0;
    std::string socket;
    std::string user;
    std::string password;
    std::string datadir;
};

// prefix "MARIADB" or "MARIADB2".
std::optional<MariaDbPeer> FindMariaDb(const char* prefix = "MARIADB");

// Runs the stock `mariadb` client against the peer with the SQL on its standard input
// (batch mode, no column names); returns its standard output, or nullopt when it failed
// (the error text then goes to *error when given).
std::optional<std::string> RunStockClient(const MariaDbPeer& peer, const std::string& sql,
                                          const std::string& database = {}, std::string* error = nullptr);

// Runs a shell-free command (argument vector) and captures its standard output.
// Returns the exit status, or -1 when it could not start.
int RunCommand(const std::vector<std::string>& args, std::string* out = nullptr, const std::string& input = {});

// A folder below the system's temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& p);
void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes);

// The bytes in upper-case hexadecimal, as the server's HEX() writes them.
std::string HexOf(const std::string& bytes);

// The seconds since the epoch of a calendar time in UTC.
// A loopback listener that takes connections into its backlog and never says a word.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int port() const { return port_; }
    // Waits for the next connection and keeps it open.
    void AcceptOne();
    // As AcceptOne, unless `gaveUp` says first that no connection will come: false then.
    bool AcceptOneUnless(const std::function<bool()>& gaveUp);

private:
    int fd_ = -1;
    int accepted_ = -1;
    int port_ = 0;
};

std::int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// A local wall-clock time of the zone in force, outside any change of the clock.
std::int64_t LocalClock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Sets the time zone for the life of the object and puts the previous one back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone);
    ~ZoneScope();
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace tw::test

// For a test that needs peers: when `found` is false, fails the test if ./test said the peers
// are up (`what` names the one missing), and skips it when the test runs outside ./test.
#define TW_REQUIRE_PEERS_FOUND(found, what)                                    \
    do {                                                                       \
        if (!(found)) {                                                        \
            if (::tw::test::PeersUp()) FAIL() << "peer missing: " << (what);   \
            GTEST_SKIP() << "peer not started (run the tests through ./test)"; \
        }                                                                      \
    } while (false)

// For a test that needs what only root may do, as the test command runs (mounting a small
// disk): when `done` is false, fails the test if it runs as root (`what` names what could not
// be done), and skips it otherwise.
#define TW_REQUIRE_DONE_AS_ROOT(done, what)                              \
    do {                                                                 \
        if (!(done)) {                                                   \
            if (::geteuid() == 0) FAIL() << "cannot " << (what);         \
            GTEST_SKIP() << "needs root (the test command): " << (what); \
        }                                                                \
    } while (false)

// Declares `var` as the peer found by `finder`, as TW_REQUIRE_PEERS_FOUND requires it.
#define TW_REQUIRE_PEER(var, finder)            \
    auto var##_opt = (finder);                  \
    TW_REQUIRE_PEERS_FOUND(var##_opt, #finder); \
    const auto& var = *var##_opt
