/*
 * Checks the worker that runs delayed tasks: one thread for all tasks, earlier due times first,
 * and posting order among equals. The death test checks that process exit does not wait for
 * timers.
 */
#include "sdk/firebase/src/Worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using firebase::detail::postToWorker;

TEST(WorkerTest, TasksRunOnOneThreadInDueOrderThenPostingOrder) {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    // Counted down as the last act of each task, after its lock is released, so done.wait()
    // returns only when all four entries are written.
    std::latch done(4);
    auto task = [&](int id) {
        return [&, id] {
            {
                std::lock_guard lock(mutex);
                order.push_back(id);
                threads.push_back(std::this_thread::get_id());
            }
            done.count_down();
        };
    };
    // Posted first but due third: the two tasks without delay must overtake it, while those two
    // keep their posting order.
    postToWorker(50ms, task(3));
    postToWorker(0ms, task(1));
    postToWorker(0ms, task(2));
    postToWorker(60ms, task(4));
    done.wait();
    EXPECT_EQ(order, (std::vector{1, 2, 3, 4}));
    for (auto id : threads) {
        EXPECT_EQ(id, threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

// A timer still pending at exit neither holds the process up nor runs afterwards.
TEST(WorkerDeathTest, ExitDropsPendingTimersWithoutWaiting) {
    // This style starts the test program anew for the child instead of only forking, so the child
    // gets a worker thread of its own; a bare fork copies just the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 3 shows that the child left through std::exit; had the one-hour task run, abort
    // would have ended it with a signal.
    EXPECT_EXIT(
        {
            std::latch ran(1);
            postToWorker(0ms, [&] { ran.count_down(); });
            ran.wait();
            postToWorker(1h, [] { std::abort(); });
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
