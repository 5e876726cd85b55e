#include "dispatch/ThreadCall.h"

#include "engine/app/Director.h"
#include "engine/app/Scheduler.h"
#include "engine/base/MainThread.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

class ThreadCallTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Director::getInstance(); }
    void TearDown() override { test_support::EngineScope::reset(); }

    void frame() { engine::Director::getInstance()->mainLoop(1.0f / 60); }
};

TEST_F(ThreadCallTest, MadeOnAWorkerRunsOnceOnTheMainThreadAtALaterFrameAndIsDestroyed) {
    const std::thread::id mainThread = std::this_thread::get_id();
    int runs = 0;
    std::thread::id ranOn;
    auto token = std::make_shared<int>(0); // shared with the closure: tells when it is destroyed

    std::thread worker([&, copy = token] {
        new (std::nothrow) ThreadCall([&, copy] {
            ++runs;
            ranOn = std::this_thread::get_id();
        });
    });
    worker.join();
    EXPECT_EQ(runs, 0) << "nothing runs before a frame";
    EXPECT_GT(token.use_count(), 1) << "the pending call keeps its closure";

    for (int i = 0; i < 10; ++i) {
        frame();
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(token.use_count(), 1) << "the call released itself and its closure";
}

TEST_F(ThreadCallTest, MadeOnTheMainThreadDuringAFrameRunsAtTheNextFrame) {
    int runs = 0;
    int madeInFrame = -1;
    int ranInFrame = -1;
    int frameNumber = 0;
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread([&] {
        madeInFrame = frameNumber;
        new (std::nothrow) ThreadCall([&] {
            ++runs;
            ranInFrame = frameNumber;
        });
    });
    for (frameNumber = 1; frameNumber <= 5; ++frameNumber) {
        frame();
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(madeInFrame, 1);
    EXPECT_EQ(ranInFrame, 2);
}

TEST_F(ThreadCallTest, ManyWorkersEachCallRunsExactlyOnce) {
    std::atomic<int> made{0};
    int runs = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                new (std::nothrow) ThreadCall([&] { ++runs; });
                ++made;
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    EXPECT_EQ(runs, made.load());
}

// Counts the closures alive, copies included: each waiting call holds exactly one.
struct Counted {
    static inline std::atomic<int> live{0};
    Counted() { ++live; }
    Counted(const Counted&) { ++live; }
    ~Counted() { --live; }
};

TEST_F(ThreadCallTest, CallsStillWaitingWhenTheDirectorGoesAreDestroyedUnrun) {
    std::atomic<int> runs{0};
    auto makeCalls = [&runs](int n) {
        for (int i = 0; i < n; ++i) {
            new (std::nothrow) ThreadCall([&runs, counted = Counted()] { ++runs; });
        }
    };
    std::thread(makeCalls, 4).join();
    frame();      // these four are registered now and would run at the next frame
    makeCalls(3); // registered at once, on the main thread
    std::thread(makeCalls, 4).join(); // still waiting to be registered
    ASSERT_EQ(Counted::live.load(), 11);

    engine::Director::destroyInstance();
    EXPECT_EQ(Counted::live.load(), 0) << "pending calls leaked";
    EXPECT_EQ(runs.load(), 0);
}

// A worker finishing its work during the exit, after the director has gone, must not make a
// director of its own (which would also claim the worker as the main thread).
TEST_F(ThreadCallTest, MadeOnAWorkerWithNoDirectorIsDroppedAndMakesNoDirector) {
    engine::Director::destroyInstance();
    auto token = std::make_shared<int>(0);
    int runs = 0;
    std::thread worker(
        [&, copy = token] { new (std::nothrow) ThreadCall([&runs, copy] { ++runs; }); });
    worker.join();
    EXPECT_EQ(token.use_count(), 1) << "the dropped call released itself and its closure";
    EXPECT_TRUE(engine::isMainThread());
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    EXPECT_EQ(runs, 0);
}

} // namespace
