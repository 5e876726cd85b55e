// The worker thread behind the futures and the ad's timers.
#include "Worker.h"

#include "Control.h"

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
