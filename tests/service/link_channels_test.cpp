// The shared objects of the link: named signals on FIFOs, the private link folder, and the
// sockets that accept only processes of the same user.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "execution/link/ServiceChannels.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using tw::test::TempDir;

class LinkChannelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(run());
        fs::permissions(run(), fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", run().c_str(), 1);
    }
    fs::path run() const { return temp_.path() / "run"; }
    TempDir temp_;
};

TEST_F(LinkChannelsTest, SignalCountsAndVanishesWithItsLastHolder) {
    const fs::path file = tw::LinkPath(tw::kRoleServiceStart);
    ASSERT_FALSE(file.empty());
    tw::NamedSignal missing;
    EXPECT_FALSE(missing.Open(tw::LinkPath(tw::kRoleServiceIn)));

    tw::NamedSignal holder;
    ASSERT_TRUE(holder.Create(file));
    // Another process signals without holding it: the holder keeps the count.
    EXPECT_TRUE(tw::ReleaseNamedSignal(file));
    EXPECT_TRUE(tw::ReleaseNamedSignal(file));
    tw::NamedSignal other;
    ASSERT_TRUE(other.Open(file));
    EXPECT_TRUE(other.TryTake());
    EXPECT_EQ(holder.TakeAll(), 1);
    EXPECT_FALSE(holder.TryTake());

    // With nobody holding it, a release leaves nothing behind for the next holder.
    holder.Close();
    other.Close();
    EXPECT_TRUE(tw::ReleaseNamedSignal(file));
    ASSERT_TRUE(holder.Create(file));
    EXPECT_EQ(holder.TakeAll(), 0);
}

TEST_F(LinkChannelsTest, SignalRefusesAFileThatIsNoFifo) {
    const fs::path file = tw::LinkPath(tw::kRoleServiceStop);
    std::ofstream(file) << "x";
    tw::NamedSignal signal;
    EXPECT_FALSE(signal.Create(file));
    EXPECT_FALSE(signal.Open(file));
    fs::remove(file);
    fs::create_symlink(temp_.path() / "elsewhere", file);
    EXPECT_FALSE(signal.Create(file));
}

TEST_F(LinkChannelsTest, FolderIsPrivateToTheUser) {
    const fs::path folder = tw::LinkFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.parent_path(), run());
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Opened up by mistake: taken back.
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(tw::LinkFolder(), folder);
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A link in its place is never followed.
    fs::remove(folder);
    fs::create_directory(temp_.path() / "target");
    fs::create_directory_symlink(temp_.path() / "target", folder);
    EXPECT_TRUE(tw::LinkFolder().empty());
}

TEST_F(LinkChannelsTest, SocketsCarryBytesAndAcceptOnlyThisUser) {
    // A folder everyone may enter, so that the kernel's check on the socket is the only one.
    const fs::path open = temp_.path() / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::all);
    fs::permissions(temp_.path(), fs::perms::all);
    const fs::path file = open / "sock";
    tw::LinkListener listener;
    ASSERT_TRUE(listener.Listen(file));
    ::chmod(file.c_str(), 0777);

    tw::UniqueFd client = tw::ConnectLink(file);
    ASSERT_TRUE(client);
    ASSERT_EQ(tw::WaitReadable({listener.Fd()}, 5000), 0);
    tw::UniqueFd served = listener.Accept();
    ASSERT_TRUE(served);
    ASSERT_TRUE(tw::WriteAll(client.get(), tw::EncodeTaskLogChanged(5)));
    tw::SocketByteSource source(served.get(), -1, 5000);
    tw::ServiceMessage message;
    ASSERT_EQ(tw::ReadServiceMessage(source, message), tw::LinkRead::Complete);
    EXPECT_EQ(message.TaskId, 5);
    // The peer hangs up: the reader learns it at once.
    client.Reset();
    EXPECT_EQ(tw::ReadServiceMessage(source, message), tw::LinkRead::Broken);

    TW_REQUIRE_DONE_AS_ROOT(::geteuid() == 0, "connect as another user");
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, file.c_str(), sizeof address.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
        char byte = 0;
        // Waits until the service side hangs up.
        ::_exit(::read(fd, &byte, 1) == 0 ? 0 : 4);
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(tw::WaitReadable({listener.Fd()}, 5000), 0);
    EXPECT_FALSE(listener.Accept());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
