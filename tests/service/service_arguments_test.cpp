// The service program's command line: a question gets the usage and a mistake is refused,
// and neither starts the service (which would take the tasks away from a running program).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ServiceProgram.h"
#include "support/TestSupport.h"

namespace {

using namespace tw::test;
namespace fs = std::filesystem;

TEST(ServiceArguments, HelpAndUnknownArgumentsNeverStartTheService) {
    ASSERT_FALSE(BuiltServiceProgram().empty());
    struct Case {
        std::vector<std::string> Args;
        int Status;
    };
    const Case cases[] = {
        {{"--help"}, 0}, {{"-h"}, 0}, {{"--bogus"}, 2}, {{"start"}, 2}, {{"--help", "extra"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.front() + (c.Args.size() > 1 ? " " + c.Args.back() : std::string()));
        TempDir temp;
        const fs::path run = temp.path() / "run";
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all);
        // A service that started would wait for SIGTERM: `timeout` ends it with 124, and the
        // folders are private, so it would touch nothing of the user's either way.
        std::vector<std::string> args = {"/usr/bin/env",
                                         "HOME=" + temp.path().string(),
                                         "XDG_RUNTIME_DIR=" + run.string(),
                                         "XDG_CONFIG_HOME=" + (temp.path() / "config").string(),
                                         "XDG_DATA_HOME=" + (temp.path() / "data").string(),
                                         "timeout",
                                         "20",
                                         "sh",
                                         "-c",
                                         "exec \"$0\" \"$@\" 2>&1",
                                         BuiltServiceProgram()};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        std::string out;
        EXPECT_EQ(RunCommand(args, &out), c.Status) << out;
        EXPECT_NE(out.find("usage: tarnwell-service"), std::string::npos) << out;
        EXPECT_EQ(out.find("running"), std::string::npos) << out;
        if (c.Status != 0) {
            EXPECT_NE(out.find("unknown argument"), std::string::npos) << out;
        }
    }
}

}  // namespace
