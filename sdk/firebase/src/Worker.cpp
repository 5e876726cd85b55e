// The worker thread behind the futures and the ad's timers.
#include "Worker.h"

#include "Control.h"
#include "firebase/testing.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace firebase::detail {

namespace {

class Worker {
public:
    Worker()
        : thread([this] { run(); }) {}

    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
        // Dropped tasks are destroyed here, after the thread has gone.
    }

    void post(Clock::duration delay, std::function<void()> task) {
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                return;
            }
            tasks.emplace(Clock::now() + delay, std::move(task));
        }
        wake.notify_all();
    }

private:
    void run() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (tasks.empty()) {
                wake.wait(lock);
                continue;
            }
            auto first = tasks.begin();
            if (first->first > Clock::now()) {
                wake.wait_until(lock, first->first);
                continue;
            }
            auto task = std::move(first->second);
            tasks.erase(first);
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::multimap<Clock::time_point, std::function<void()>> tasks;
    bool stopping = false;
    std::thread thread; // last: starts once the rest is built
};

Worker& worker() {
    // The control record is built first so that it outlives the worker's tasks at exit.
    control();
    static Worker instance;
    return instance;
}

} // namespace

void postToWorker(Clock::duration delay, std::function<void()> task) {
    worker().post(delay, std::move(task));
}

} // namespace firebase::detail

namespace firebase::testing {

struct WorkerPause::Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false; // the worker is inside the pause task
    bool open = false;
};

WorkerPause::WorkerPause()
    : gate(std::make_shared<Gate>()) {
    detail::postToWorker(detail::Clock::duration::zero(), [gate = gate] {
        std::unique_lock lock(gate->mutex);
        gate->holding = true;
        gate->changed.notify_all();
        gate->changed.wait(lock, [&] { return gate->open; });
    });
    std::unique_lock lock(gate->mutex);
    gate->changed.wait(lock, [&] { return gate->holding; });
}

WorkerPause::~WorkerPause() {
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->changed.notify_all();
}

} // namespace firebase::testing
