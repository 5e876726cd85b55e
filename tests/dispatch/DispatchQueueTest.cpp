#include "dispatch/DispatchQueue.h"

#include "dispatch/MutexQueueImp.h"
#include "dispatch/SingleMutexQueueImp.h"
#include "engine/base/Log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using test_support::LogCapture;

using namespace std::chrono_literals;

// A gate that tasks wait on until the test opens it.
class Gate {
public:
    void open() {
        {
            std::lock_guard lock(mutex);
            opened = true;
        }
        condition.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex);
        condition.wait(lock, [this] { return opened; });
    }
    // The limit only turns a fault that would hang into a failure.
    bool passWithin(std::chrono::seconds limit) {
        std::unique_lock lock(mutex);
        return condition.wait_for(lock, limit, [this] { return opened; });
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool opened = false;
};

template <typename F>
std::shared_ptr<QueueTask> makeTask(F f) {
    return std::make_shared<ClosureTask<F>>(std::move(f));
}

// Opens a gate when destroyed: a closure holding the only one tells when it is discarded.
struct OpensOnDestruction {
    explicit OpensOnDestruction(Gate& gate)
        : gate(gate) {}
    ~OpensOnDestruction() { gate.open(); }
    Gate& gate;
};

TEST(DispatchQueueTest, CreateChoosesTheImplementationByWorkerCount) {
    EXPECT_NE(dynamic_cast<SingleMutexQueueImp*>(DispatchQueue::create(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<MutexQueueImp*>(DispatchQueue::create(3).get()), nullptr);
}

TEST(SingleMutexQueueTest, TasksPostedWhileTheFirstRunsRunInOrderOnOneWorker) {
    auto queue = DispatchQueue::create(1);
    Gate gate;
    std::mutex mutex;
    std::vector<char> order;
    std::vector<std::thread::id> threads;
    auto record = [&](char name) {
        std::lock_guard lock(mutex);
        order.push_back(name);
        threads.push_back(std::this_thread::get_id());
    };
    queue->async([&] {
        gate.pass();
        record('A');
    });
    queue->async([&] { record('B'); });
    auto last = makeTask([&] { record('C'); });
    queue->asyncImpl(last);
    gate.open();
    last->wait();

    EXPECT_EQ(order, (std::vector<char>{'A', 'B', 'C'}));
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_EQ(threads[0], threads[1]);
    EXPECT_EQ(threads[1], threads[2]);
    EXPECT_NE(threads[0], std::this_thread::get_id());
}

// Signals when the thread that touched it ends, so a test can see the worker retire.
struct ThreadExitProbe {
    std::promise<void>* exited = nullptr;
    ~ThreadExitProbe() {
        if (exited) {
            exited->set_value();
        }
    }
};
thread_local ThreadExitProbe exitProbe;

TEST(SingleMutexQueueTest, WorkerThatEndedIsStartedAgainByTheNextTask) {
    auto queue = DispatchQueue::create(1);
    for (int round = 0; round < 3; ++round) {
        std::promise<void> exited;
        auto first = makeTask([&] { exitProbe.exited = &exited; });
        queue->syncImpl(first);
        // The FIFO is empty now, so the worker retires by itself.
        ASSERT_EQ(exited.get_future().wait_for(10s), std::future_status::ready);

        std::atomic<bool> ran{false};
        auto second = makeTask([&] { ran = true; });
        queue->syncImpl(second);
        EXPECT_TRUE(ran);
    }
}

// The C library hands a finished thread's id to the next thread it starts. A thread that gets a
// retired worker's id, posts (starting a new worker) and then calls syncImpl is not the worker:
// its task must run on the new worker, not inline on the caller.
TEST(SingleMutexQueueTest, SyncFromAThreadWithARetiredWorkersIdRunsOnTheNewWorker) {
    auto queue = DispatchQueue::create(1);
    int reuses = 0;
    for (int round = 0; round < 20 && reuses < 3; ++round) {
        std::promise<void> exited;
        std::thread::id retired;
        queue->syncImpl(makeTask([&] {
            retired = std::this_thread::get_id();
            exitProbe.exited = &exited;
        }));
        ASSERT_EQ(exited.get_future().wait_for(10s), std::future_status::ready);

        // Threads that miss the id stay parked, so the next one cannot take over their stack
        // (and id) and the retired worker's comes up once it is free.
        Gate release;
        std::vector<std::thread> candidates;
        bool reused = false;
        std::thread::id caller;
        std::thread::id ranOn;
        for (int i = 0; i < 8 && !reused; ++i) {
            std::promise<bool> match;
            std::future<bool> matched = match.get_future();
            candidates.emplace_back([&, match = std::move(match)]() mutable {
                if (std::this_thread::get_id() != retired) {
                    match.set_value(false);
                    release.pass();
                    return;
                }
                caller = std::this_thread::get_id();
                queue->async([] {});
                queue->syncImpl(makeTask([&] { ranOn = std::this_thread::get_id(); }));
                match.set_value(true);
            });
            reused = matched.get();
        }
        release.open();
        for (std::thread& candidate : candidates) {
            candidate.join();
        }
        if (reused) {
            ++reuses;
            EXPECT_NE(ranOn, caller) << "round " << round << ": ran inline on a non-worker";
        }
    }
    if (reuses == 0) {
        GTEST_SKIP() << "the C library reused no thread id";
    }
}

TEST(SingleMutexQueueTest, SyncFromInsideItsOwnTaskRunsInlineAndReturns) {
    auto queue = DispatchQueue::create(1);
    std::vector<int> order;
    auto outer = makeTask([&] {
        order.push_back(1);
        queue->syncImpl(makeTask([&] { order.push_back(2); }));
        order.push_back(3);
    });
    queue->syncImpl(outer);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(SingleMutexQueueTest, SyncFromAnotherThreadReturnsAfterTheTaskHasRun) {
    auto queue = DispatchQueue::create(1);
    for (int i = 0; i < 200; ++i) {
        bool finished = false; // written by the worker; read here only after syncImpl returned
        queue->syncImpl(makeTask([&] {
            std::this_thread::yield();
            finished = true;
        }));
        ASSERT_TRUE(finished) << "iteration " << i;
    }
}

TEST(SingleMutexQueueTest, DestroyingAnIdleQueueReturnsAndABusyOneWaitsForTheRunningTaskOnly) {
    { auto idle = DispatchQueue::create(1); }

    auto busy = DispatchQueue::create(1);
    Gate started;
    Gate release;
    std::atomic<bool> firstFinished{false};
    std::atomic<bool> secondRan{false};
    busy->async([&] {
        started.open();
        release.pass();
        firstFinished = true;
    });
    busy->async([&] { secondRan = true; });
    started.pass();

    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        busy.reset();
        destroyed = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(destroyed) << "destruction must wait for the running task";
    release.open();
    destroyer.join();
    EXPECT_TRUE(firstFinished);
    EXPECT_FALSE(secondRan) << "queued tasks are discarded at destruction";
}

TEST(QueueTaskTest, WaitAfterSignalReturnsAtOnceAndASecondWaitBlocksUntilTheNextSignal) {
    auto task = makeTask([] {});
    task->signal();
    task->wait();

    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        task->wait();
        returned = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned) << "the first wait consumed the signal";
    task->signal();
    waiter.join();
    EXPECT_TRUE(returned);
}

TEST(MutexQueueTest, TasksOfAThreeWorkerQueueNeverOverlapAndKeepPostingOrder) {
    auto queue = DispatchQueue::create(3);
    constexpr int kTasks = 300;
    std::atomic<int> active{0};
    std::atomic<int> maxActive{0};
    std::mutex mutex;
    std::vector<int> order;
    std::shared_ptr<QueueTask> last;
    for (int i = 0; i < kTasks; ++i) {
        auto task = makeTask([&, i] {
            const int now = ++active;
            int seen = maxActive.load();
            while (now > seen && !maxActive.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::yield();
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            --active;
        });
        queue->asyncImpl(task);
        last = task;
    }
    last->wait();
    EXPECT_EQ(maxActive.load(), 1);
    std::lock_guard lock(mutex);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kTasks));
    for (int i = 0; i < kTasks; ++i) {
        ASSERT_EQ(order[i], i);
    }
}

TEST(MutexQueueTest, NoWakeUpIsLostUnderPostsFromManyThreads) {
    // A lost wake-up leaves a syncImpl caller blocked forever, so this test hangs if one is lost.
    for (int workers : {1, 3}) {
        auto queue = DispatchQueue::create(workers);
        std::atomic<int> ran{0};
        std::vector<std::thread> posters;
        for (int t = 0; t < 8; ++t) {
            posters.emplace_back([&] {
                for (int i = 0; i < 200; ++i) {
                    queue->syncImpl(makeTask([&] { ++ran; }));
                }
            });
        }
        for (auto& poster : posters) {
            poster.join();
        }
        EXPECT_EQ(ran.load(), 8 * 200) << workers << " workers";
    }
}

TEST(MutexQueueTest, SingleWorkerRunsASyncFromInsideItsOwnTaskInline) {
    MutexQueueImp queue(1);
    std::vector<int> order;
    queue.syncImpl(makeTask([&] {
        order.push_back(1);
        queue.syncImpl(makeTask([&] { order.push_back(2); }));
        order.push_back(3);
    }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MutexQueueTest, DestroyingABusyQueueFinishesTheRunningTaskAndJoinsEveryWorker) {
    auto queue = std::make_unique<MutexQueueImp>(3);
    Gate started;
    Gate release;
    std::atomic<bool> finished{false};
    queue->async([&] {
        started.open();
        release.pass();
        finished = true;
    });
    started.pass();
    std::thread destroyer([&] { queue.reset(); });
    release.open();
    destroyer.join();
    EXPECT_TRUE(finished);
}

class QueueTeardownTest : public ::testing::TestWithParam<int> {};

// While its queue is being destroyed, the running task can start no more work and never hangs:
// its posts are dropped and logged, a syncImpl from another thread returns unrun, and a
// syncImpl on its own worker runs inline only where that is allowed (a single worker).
TEST_P(QueueTeardownTest, ATaskRunningWhileItsQueueIsDestroyedStartsNothingAndNeverHangs) {
    const int workers = GetParam();
    LogCapture log;
    auto queue = DispatchQueue::create(workers);
    DispatchQueue* raw = queue.get();
    Gate started;
    Gate destroying;
    bool destructionSeen = false;
    std::atomic<int> queuedRan{0};
    std::atomic<bool> postedRan{false};
    std::atomic<bool> ownSyncRan{false};
    std::atomic<bool> otherSyncRan{false};
    queue->async([&] {
        started.open();
        destructionSeen = destroying.passWithin(5s);
        raw->async([&] { postedRan = true; });
        raw->syncImpl(makeTask([&] { ownSyncRan = true; }));
        std::thread other([&] { raw->syncImpl(makeTask([&] { otherSyncRan = true; })); });
        other.join();
    });
    for (int i = 0; i < 9; ++i) {
        queue->async([&] { ++queuedRan; });
    }
    queue->async([opens = std::make_shared<OpensOnDestruction>(destroying)] {});
    started.pass();

    queue.reset(); // waits for the running task

    EXPECT_TRUE(destructionSeen) << "queued tasks are discarded as destruction begins";
    EXPECT_EQ(queuedRan.load(), 0) << "no queued task starts once destruction has begun";
    EXPECT_FALSE(postedRan);
    EXPECT_EQ(ownSyncRan.load(), workers == 1);
    EXPECT_FALSE(otherSyncRan);
    EXPECT_EQ(log.count("being destroyed"), workers == 1 ? 2 : 3);
}

// Holds a queue's owner in a closure; the gate opens once the queue is gone.
struct LastOwner {
    std::shared_ptr<OpensOnDestruction> gone; // destroyed after the queue
    std::shared_ptr<DispatchQueue> queue;
};

// The worker that drops its queue's last owner destroys the queue on its own thread: it must
// neither wait for itself nor join itself, and it ends by itself afterwards.
TEST_P(QueueTeardownTest, ATaskHoldingTheLastOwnerOfItsQueueLetsTheWorkerEndByItself) {
    Gate release;
    Gate queueGone;
    std::promise<void> workerExited;
    auto queue = DispatchQueue::create(GetParam());
    queue->async([&, owner = LastOwner{std::make_shared<OpensOnDestruction>(queueGone), queue}] {
        exitProbe.exited = &workerExited;
        release.pass();
    });
    queue.reset();
    release.open();
    EXPECT_TRUE(queueGone.passWithin(5s)) << "the queue's destruction did not finish";
    EXPECT_EQ(workerExited.get_future().wait_for(5s), std::future_status::ready);
}

INSTANTIATE_TEST_SUITE_P(WorkerCounts, QueueTeardownTest, ::testing::Values(1, 3),
                         [](const auto& info) {
                             return info.param == 1 ? std::string("SingleWorker")
                                                    : std::to_string(info.param) + "Workers";
                         });

} // namespace
