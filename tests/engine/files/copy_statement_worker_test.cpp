// The destination's thread of a full copy: a commit waits for everything handed over before it,
// and a dump held back because too much waits is let go as soon as a failure stops the copy.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "engine/MySqlTestPeer.h"
#include "engine/files/BackupToDatabaseCallBackWorker.h"

namespace {

using namespace std::chrono_literals;
using tw::CopyStatementWorker;

class CopyWorker : public tw::test::ScratchDatabaseTest {};

TEST_F(CopyWorker, ACommitWaitsForEveryStatementHandedOverBeforeIt) {
    db->Query("CREATE TABLE log (n INT PRIMARY KEY) ENGINE=InnoDB");
    CopyStatementWorker worker(engine, true);
    for (int n = 1; n <= 300; ++n) ASSERT_TRUE(worker.Execute("INSERT INTO log VALUES (" + std::to_string(n) + ")"));
    worker.Commit();
    // Another connection sees every row: they ran and were committed.
    EXPECT_EQ(db->Query("SELECT COUNT(*), SUM(n) FROM log"), "300\t45150");
    worker.End();
    EXPECT_TRUE(worker.TakeFailures().empty());
}

TEST_F(CopyWorker, AFailureLetsGoADumpThatWaitsForRoom) {
    db->Query("CREATE TABLE log (n INT PRIMARY KEY) ENGINE=InnoDB");
    CopyStatementWorker worker(engine, true);
    // The destination is busy while the dump hands over more than may wait; then a statement
    // fails, and the dump, held back, must hear that nothing more is taken.
    ASSERT_TRUE(worker.Execute("DO SLEEP(0.5)"));
    ASSERT_TRUE(worker.Execute("INSERT INTO missing VALUES (1)"));
    const std::string padding(1024 * 1024, 'x');
    auto dump = std::async(std::launch::async, [&] {
        int handed = 0;
        for (int n = 1; n <= 40; ++n) {
            if (!worker.Execute("INSERT INTO log VALUES (" + std::to_string(n) + ") /* " + padding + " */")) break;
            ++handed;
        }
        return handed;
    });
    ASSERT_EQ(dump.wait_for(30s), std::future_status::ready) << "the dump still waits after the failure";
    EXPECT_LT(dump.get(), 40);
    EXPECT_TRUE(worker.Stopped());
    worker.End();
    const auto failures = worker.TakeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Number, 1146u) << failures[0].Message;
    // Nothing after the failure ran.
    EXPECT_EQ(db->Query("SELECT COUNT(*) FROM log"), "0");
}

}  // namespace
