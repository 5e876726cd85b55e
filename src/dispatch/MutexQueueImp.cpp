#include "dispatch/MutexQueueImp.h"

#include <system_error>

MutexQueueImp::MutexQueueImp(int workerCount)
    : workerCount(workerCount) {
    workers.reserve(workerCount > 0 ? static_cast<std::size_t>(workerCount) : 0);
    try {
        for (int i = 0; i < workerCount; ++i) {
            workers.emplace_back([this] { workerLoop(); });
        }
    } catch (const std::system_error&) {
        stopWorkers();
        throw;
    }
}

MutexQueueImp::~MutexQueueImp() {
    stopWorkers();
    fifo.clear();
}

void MutexQueueImp::stopWorkers() {
    {
        std::lock_guard lock(queueLock);
        stop = true;
    }
    idle.notify_all();
    for (std::thread& worker : workers) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    workers.clear();
}

void MutexQueueImp::syncImpl(std::shared_ptr<QueueTask> task) {
    bool onWorker = false;
    {
        std::lock_guard lock(queueLock);
        onWorker = workerCount == 1 && lastWorkerThreadId == std::this_thread::get_id();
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

long MutexQueueImp::asyncImpl(std::shared_ptr<QueueTask> task) {
    {
        std::lock_guard lock(queueLock);
        task->reset();
        fifo.push_back(std::move(task));
    }
    idle.notify_one();
    return 0;
}

void MutexQueueImp::workerLoop() {
    {
        std::lock_guard lock(queueLock);
        lastWorkerThreadId = std::this_thread::get_id();
        if (stop) {
            return;
        }
    }
    for (;;) {
        std::lock_guard drainLock(workerLock);
        {
            std::unique_lock lock(queueLock);
            idle.wait(lock, [this] { return stop || !fifo.empty(); });
        }
        for (;;) {
            std::shared_ptr<QueueTask> task;
            {
                std::lock_guard lock(queueLock);
                if (fifo.empty()) {
                    break;
                }
                task = std::move(fifo.front());
                fifo.pop_front();
            }
            task->run();
            task->signal();
            std::lock_guard lock(queueLock);
            if (fifo.empty() || stop) {
                break;
            }
        }
        std::lock_guard lock(queueLock);
        if (stop) {
            return;
        }
    }
}
