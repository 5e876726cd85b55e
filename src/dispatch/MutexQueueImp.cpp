#include "dispatch/MutexQueueImp.h"

#include "app/GameLog.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <system_error>

MutexQueueImp::MutexQueueImp(int workerCount)
    : state(std::make_shared<State>()) {
    state->workerCount = workerCount;
    workers.reserve(workerCount > 0 ? static_cast<std::size_t>(workerCount) : 0);
    try {
        for (int i = 0; i < workerCount; ++i) {
            workers.emplace_back([shared = state] { workerLoop(*shared); });
        }
    } catch (const std::system_error&) {
        stopWorkers();
        throw;
    }
}

MutexQueueImp::~MutexQueueImp() {
    stopWorkers();
}

void MutexQueueImp::stopWorkers() {
    std::deque<std::shared_ptr<QueueTask>> discarded;
    {
        // Set under the lock the sleepers test with, so none of them misses it.
        std::lock_guard lock(state->queueLock);
        state->stop = true;
        discarded.swap(state->fifo);
    }
    state->idle.notify_all();
    // Outside the lock: a discarded closure may post to this queue as it goes. Signalled so
    // that a caller blocked in syncImpl on one of them returns.
    for (const std::shared_ptr<QueueTask>& task : discarded) {
        task->signal();
    }
    discarded.clear();

    // A task dropped the last owner on one of our workers: that worker cannot join itself, and
    // it holds the worker lock the others need to end, so all are left to end by themselves.
    const std::thread::id self = std::this_thread::get_id();
    const bool onWorker = std::any_of(workers.begin(), workers.end(),
                                      [self](const std::thread& w) { return w.get_id() == self; });
    for (std::thread& worker : workers) {
        if (!worker.joinable()) {
            continue;
        }
        if (onWorker) {
            worker.detach();
        } else {
            worker.join();
        }
    }
    workers.clear();
}

void MutexQueueImp::syncImpl(std::shared_ptr<QueueTask> task) {
    {
        std::unique_lock lock(state->queueLock);
        if (state->workerCount != 1 || state->lastWorkerThreadId != std::this_thread::get_id()) {
            // Posted under the same lock hold as the stop test, so the task is either dropped
            // now or queued before destruction begins (and then run, or discarded and signalled).
            const bool queued = post(task);
            lock.unlock();
            if (queued) {
                task->wait();
            }
            return;
        }
    }
    task->reset();
    task->run();
    task->signal();
}

long MutexQueueImp::asyncImpl(std::shared_ptr<QueueTask> task) {
    post(std::move(task));
    return 0;
}

bool MutexQueueImp::post(std::shared_ptr<QueueTask> task) {
    {
        std::lock_guard lock(state->queueLock);
        if (state->stop) {
            engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                             "DispatchQueue: task posted while the queue is being destroyed, "
                             "dropped");
            return false;
        }
        task->reset();
        state->fifo.push_back(std::move(task));
    }
    state->idle.notify_one();
    return true;
}

void MutexQueueImp::workerLoop(State& state) {
    {
        std::lock_guard lock(state.queueLock);
        state.lastWorkerThreadId = std::this_thread::get_id();
        if (state.stop) {
            return;
        }
    }
    for (;;) {
        std::lock_guard drainLock(state.workerLock);
        {
            std::unique_lock lock(state.queueLock);
            state.idle.wait(lock, [&state] { return state.stop || !state.fifo.empty(); });
        }
        for (;;) {
            std::shared_ptr<QueueTask> task;
            {
                std::lock_guard lock(state.queueLock);
                // A worker that got the worker lock only after the stop starts nothing.
                if (state.stop || state.fifo.empty()) {
                    break;
                }
                task = std::move(state.fifo.front());
                state.fifo.pop_front();
            }
            task->run();
            task->signal();
            // Dropping the task may destroy the queue object (its closure held the last owner);
            // only the shared state is touched after this.
        }
        std::lock_guard lock(state.queueLock);
        if (state.stop) {
            return;
        }
    }
}
