#include "dispatch/SingleMutexQueueImp.h"

#include "app/GameLog.h"
#include "engine/base/Log.h"

void SingleMutexQueueImp::WorkerCompletion::finish() {
    {
        std::lock_guard lock(mutex);
        ended = true;
    }
    condition.notify_all();
}

void SingleMutexQueueImp::WorkerCompletion::wait() {
    std::unique_lock lock(mutex);
    condition.wait(lock, [this] { return ended; });
}

SingleMutexQueueImp::SingleMutexQueueImp()
    : state(std::make_shared<State>()) {}

SingleMutexQueueImp::~SingleMutexQueueImp() {
    std::shared_ptr<WorkerCompletion> running;
    std::deque<std::shared_ptr<QueueTask>> discarded;
    {
        std::lock_guard lock(state->queueLock);
        state->stop = true;
        discarded.swap(state->fifo);
        // A task of our own worker dropped the last owner: the worker ends by itself after that
        // task, and waiting here would wait for this very thread.
        if (state->workerThreadId != std::this_thread::get_id()) {
            running = std::move(state->worker);
        }
    }
    // Outside the lock: a discarded closure may post to this queue as it goes. Signalled so
    // that a caller blocked in syncImpl on one of them returns.
    for (const std::shared_ptr<QueueTask>& task : discarded) {
        task->signal();
    }
    discarded.clear();
    if (running) {
        running->wait();
    }
}

void SingleMutexQueueImp::syncImpl(std::shared_ptr<QueueTask> task) {
    {
        std::unique_lock lock(state->queueLock);
        if (state->workerThreadId != std::this_thread::get_id()) {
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

long SingleMutexQueueImp::asyncImpl(std::shared_ptr<QueueTask> task) {
    post(std::move(task));
    return 0;
}

bool SingleMutexQueueImp::post(std::shared_ptr<QueueTask> task) {
    std::lock_guard lock(state->queueLock);
    if (state->stop) {
        // A worker started now would outlive the queue, and nobody would wait for it.
        engine::logPrint(engine::LogPriority::Warn, game::kLogTag,
                         "DispatchQueue: task posted while the queue is being destroyed, dropped");
        return false;
    }
    task->reset();
    state->fifo.push_back(std::move(task));
    if (!state->worker) {
        auto completion = std::make_shared<WorkerCompletion>();
        std::thread thread([shared = state, completion] {
            workerLoop(*shared);
            completion->finish();
        });
        // Before the worker can take the lock: from its first task on, syncImpl knows it.
        state->workerThreadId = thread.get_id();
        thread.detach();
        state->worker = std::move(completion);
    }
    return true;
}

void SingleMutexQueueImp::workerLoop(State& state) {
    for (;;) {
        std::shared_ptr<QueueTask> task;
        {
            std::lock_guard lock(state.queueLock);
            if (state.stop || state.fifo.empty()) {
                // When stopping, the destructor has taken the handle already (or runs on this
                // thread and leaves it to us).
                state.worker.reset();
                state.workerThreadId = {};
                return;
            }
            task = std::move(state.fifo.front());
            state.fifo.pop_front();
        }
        task->run();
        task->signal();
        // Dropping the task may destroy the queue object (its closure held the last owner);
        // only the shared state is touched after this.
    }
}
