#include "dispatch/SingleMutexQueueImp.h"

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

SingleMutexQueueImp::~SingleMutexQueueImp() {
    std::shared_ptr<WorkerCompletion> running;
    {
        std::lock_guard lock(queueLock);
        stop = true;
        running = std::move(worker);
    }
    if (running) {
        running->wait();
    }
    fifo.clear();
}

void SingleMutexQueueImp::syncImpl(std::shared_ptr<QueueTask> task) {
    bool onWorker = false;
    {
        std::lock_guard lock(queueLock);
        onWorker = workerThreadId == std::this_thread::get_id();
    }
    if (onWorker) {
        task->reset();
        task->run();
        task->signal();
        return;
    }
    asyncImpl(task);
    task->wait();
}

long SingleMutexQueueImp::asyncImpl(std::shared_ptr<QueueTask> task) {
    std::lock_guard lock(queueLock);
    task->reset();
    fifo.push_back(std::move(task));
    if (!worker) {
        auto completion = std::make_shared<WorkerCompletion>();
        // Nothing of the queue is touched after workerLoop returns: the queue may be gone by then.
        std::thread thread([this, completion] {
            workerLoop();
            completion->finish();
        });
        // Before the worker can take the lock: from its first task on, syncImpl knows it.
        workerThreadId = thread.get_id();
        thread.detach();
        worker = std::move(completion);
    }
    return 0;
}

void SingleMutexQueueImp::workerLoop() {
    for (;;) {
        std::shared_ptr<QueueTask> task;
        {
            std::lock_guard lock(queueLock);
            if (stop || fifo.empty()) {
                // Not when stopping: the destructor has taken the handle and waits on it.
                if (!stop) {
                    worker.reset();
                }
                workerThreadId = {};
                return;
            }
            task = std::move(fifo.front());
            fifo.pop_front();
        }
        task->run();
        task->signal();
    }
}
