// The single-instance lock and its socket: a later start is answered only for the restore code.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "GuiTest.h"
#include "execution/ServiceChannels.h"
#include "support/TestSupport.h"
#include "ui/main/SingleInstance.h"

namespace {

TEST(SingleInstance, LaterStartAsksTheFirstToRestoreAndOtherCodesAreIgnored) {
    tw::test::TempDir run;
    std::filesystem::permissions(run.path(), std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1);

    std::atomic<int> restores{0};
    CSingleInstance first;
    ASSERT_EQ(first.Start([&] { ++restores; }), CSingleInstance::Role::First);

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

}  // namespace
