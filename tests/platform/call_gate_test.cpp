// The gate through which threads reach an object whose owner may take it away: once Close
// returned 0, no call runs or follows, and Close serves the calls that wait for its own thread.
// A Close that timed out leaves the object in use; CloseAndWait returns only once it is not.
#include "platform/CallGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/ThreadRegistry.h"
#include "platform/WorkerThread.h"
#include "support/ThreadSend.h"

using namespace tw;
using tw::test::SendToThread;

namespace {

struct Target {
    std::atomic<int> calls{0};
};

TEST(CallGate, CloseWaitsForTheCallUnderWayAndNoCallFollows) {
    // The call under way either sleeps on its own thread, or waits for the closing thread to
    // run something for it (as a report to the window does): Close must serve that.
    for (const bool sendsToCloser : {false, true}) {
        SCOPED_TRACE(sendsToCloser);
        auto target = std::make_unique<Target>();
        CallGate<Target> gate;
        gate.Open(target.get());
        const std::uint32_t closer = CurrentThreadId();
        CurrentThreadQueue();
        std::atomic<bool> inside{false};
        std::atomic<bool> callEnded{false};
        WorkerThread worker;
        ASSERT_TRUE(worker.Start([&] {
            gate.Run([&](Target& t) {
                inside = true;
                if (sendsToCloser)
                    SendToThread(closer, [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ++t.calls;
                callEnded = true;
            });
            // Later calls find the gate closed.
            while (gate.Run([](Target& t) { ++t.calls; })) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return 0;
        }));
        while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(gate.Close(kInfinite), 0);
        EXPECT_TRUE(callEnded);
        const int seen = target->calls;
        target.reset();  // the owner frees it: a later call through the gate would use it
        EXPECT_EQ(worker.Join(kInfinite), 0);
        EXPECT_FALSE(gate.Run([](Target& t) { ++t.calls; }));
        EXPECT_GE(seen, 1);
    }
}

TEST(CallGate, ACallThatDoesNotEndTimesTheCloseOut) {
    Target target;
    CallGate<Target> gate;
    gate.Open(&target);
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::thread caller([&] {
        gate.Run([&](Target&) {
            inside = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(gate.Close(50), kWaitTimeout);
    EXPECT_EQ(gate.Target(), nullptr);
    release = true;
    caller.join();
    EXPECT_EQ(gate.Close(0), 0);
}

TEST(CallGate, CloseAndWaitOutlastsASlowCallAndSaysSo) {
    auto target = std::make_unique<Target>();
    CallGate<Target> gate;
    gate.Open(target.get());
    std::atomic<bool> inside{false};
    std::atomic<bool> callEnded{false};
    std::thread caller([&] {
        gate.Run([&](Target& t) {
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ++t.calls;
            callEnded = true;
        });
    });
    while (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int notes = 0;
    gate.CloseAndWait(20, [&] { ++notes; });
    EXPECT_TRUE(callEnded);
    EXPECT_GE(notes, 1);
    target.reset();
    caller.join();
    EXPECT_FALSE(gate.Run([](Target& t) { ++t.calls; }));
}

}  // namespace
