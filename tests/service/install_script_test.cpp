// scripts/install-user-service, as a user runs it, into a home of its own: the service program
// and its extractor land side by side, the unit is written and enabled. systemd's user manager
// does not run here, so `systemctl` is one that records how it was called.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ServiceProgram.h"
#include "support/TestSupport.h"

namespace {

using namespace tw::test;
namespace fs = std::filesystem;

TEST(InstallUserService, InstallsTheExtractorBesideTheService) {
    const fs::path program = fs::path(BuiltServiceProgram());
    ASSERT_FALSE(program.empty());
    const fs::path build = program.parent_path().parent_path().parent_path();
    TempDir temp;
    const fs::path home = temp.path() / "home";
    const fs::path bin = temp.path() / "bin";
    fs::create_directories(home);
    fs::create_directories(bin);
    const fs::path calls = temp.path() / "systemctl.calls";
    WriteFileBytes(bin / "systemctl", "#!/bin/sh\necho \"$*\" >>'" + calls.string() + "'\n");
    fs::permissions(bin / "systemctl", fs::perms::owner_all);

    const char* path = std::getenv("PATH");
    std::string out;
    const int status = RunCommand(
        {"/usr/bin/env", "-u", "XDG_DATA_HOME", "-u", "XDG_CONFIG_HOME", "HOME=" + home.string(),
         "PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin"), "bash",
         std::string(TW_SOURCE_DIR) + "/scripts/install-user-service", "--no-start", "--built", build.string()},
        &out);
    ASSERT_EQ(status, 0) << out;

    const fs::path prefix = home / ".local" / "share" / "tarnwell";
    for (const char* name : {"tarnwell-service", "resource.dll"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::is_regular_file(prefix / name));
        EXPECT_NE(fs::status(prefix / name).permissions() & fs::perms::owner_exec, fs::perms::none);
    }
    EXPECT_TRUE(ReadFileBytes(prefix / "resource.dll") == ReadFileBytes(program.parent_path() / "resource.dll"));
    const std::string unit = ReadFileBytes(home / ".config" / "systemd" / "user" / "tarnwell-service.service");
    EXPECT_NE(unit.find("ExecStart=" + (prefix / "tarnwell-service").string()), std::string::npos) << unit;
    const std::string called = ReadFileBytes(calls);
    EXPECT_NE(called.find("--user enable tarnwell-service.service"), std::string::npos) << called;
    EXPECT_EQ(called.find("--now"), std::string::npos) << called;
}

}  // namespace
