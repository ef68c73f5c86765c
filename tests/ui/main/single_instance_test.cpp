// The single-instance lock and its socket: a later start is answered only for the restore code.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GuiTest.h"
#include "execution/link/ServiceChannels.h"
#include "support/TestSupport.h"
#include "ui/main/startup/SingleInstance.h"

namespace {

// A first start in a runtime folder of the test's own, counting the restores it is asked for.
class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::permissions(run_.path(), std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", run_.path().c_str(), 1);
        ASSERT_EQ(first.Start([this] { ++restores; }), CSingleInstance::Role::First);
    }

    tw::test::TempDir run_;
    std::atomic<int> restores{0};
    CSingleInstance first;
};

TEST_F(SingleInstance, LaterStartAsksTheFirstToRestoreAndOtherCodesAreIgnored) {
    // Not the restore code: no restore and no answer.
    {
        const tw::UniqueFd peer = tw::ConnectLink(CSingleInstance::SocketPath());
        ASSERT_TRUE(peer);
        const std::uint32_t other = 1128;
        ASSERT_TRUE(tw::WriteAll(peer.get(), std::string(reinterpret_cast<const char*>(&other), sizeof other)));
        // The listener closes the connection without a byte.
        char byte = 0;
        const bool answered = tw::WaitReadable({peer.get()}, 3000) == 0 && ::recv(peer.get(), &byte, 1, 0) == 1;
        EXPECT_FALSE(answered);
    }
    EXPECT_EQ(restores, 0);

    CSingleInstance second;  // its own open of the lock file, as another process has
    EXPECT_EQ(second.Start([] {}), CSingleInstance::Role::Second);
    EXPECT_EQ(restores, 1);

    // Once the first one no longer listens, a later start still ends, unanswered.
    first.StopListening();
    CSingleInstance third;
    EXPECT_EQ(third.Start([] {}), CSingleInstance::Role::Second);
    EXPECT_EQ(restores, 1);
}

// Clients that connect and say nothing are dropped in their own time and never keep a later
// start from being answered.
TEST_F(SingleInstance, SilentPeersDoNotKeepALaterStartWaiting) {
    std::vector<tw::UniqueFd> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(tw::ConnectLink(CSingleInstance::SocketPath()));
        ASSERT_TRUE(silent.back());
    }
    EXPECT_TRUE(CSingleInstance::SendRestore(CSingleInstance::kRestoreWaitMs));
    EXPECT_EQ(restores, 1);
    // Each silent one is closed after its time, without an answer.
    for (const tw::UniqueFd& peer : silent) {
        char byte = 0;
        ASSERT_EQ(tw::WaitReadable({peer.get()}, 5000), 0);
        EXPECT_EQ(::recv(peer.get(), &byte, 1, 0), 0);
    }
    EXPECT_TRUE(CSingleInstance::SendRestore(CSingleInstance::kRestoreWaitMs));
    EXPECT_EQ(restores, 2);
}

}  // namespace
