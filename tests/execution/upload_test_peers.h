// Where the transfer peers of the tests are (from the environment that tests/servers wrote),
// and a data folder of the test's own for the trust files.
#pragma once

#include <unistd.h>
#include <filesystem>

#include <optional>
#include <random>
#include <string>

#include "core/program/ProgramGlobals.h"
#include "platform/PathText.h"
#include "support/TestSupport.h"

namespace tw::test {

struct TransferPeer {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
    std::string root;  // where the server stores files (FTP root, SSH home, mail folder)
};

inline std::optional<TransferPeer> FindTransferPeer(const char* port, const char* user, const char* password,
                                                    const char* root, const char* host = "TW_FTP_HOST") {
    TransferPeer peer{PeerEnv(host), 0, PeerEnv(user), PeerEnv(password), PeerEnv(root)};
    const std::string p = PeerEnv(port);
    if (peer.host.empty() || p.empty()) return std::nullopt;
    peer.port = std::stoi(p);
    return peer;
}

// g_DataFolder pointed at a fresh folder for the test; the test CA is trusted there when asked.
class TestDataFolder {
public:
    explicit TestDataFolder(bool trustTestCa) {
        g_DataFolder = PathToWide(dir_.path()) + L"/";
        const std::string ca = PeerEnv("TW_TEST_CA");
        if (trustTestCa && !ca.empty())
            std::filesystem::copy_file(ca, dir_.path() / "trusted-certs.pem",
                                       std::filesystem::copy_options::overwrite_existing);
    }
    ~TestDataFolder() { g_DataFolder.clear(); }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

inline std::string UniqueName(const std::string& prefix) {
    return prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}());
}

}  // namespace tw::test
