#pragma once

#include "dispatch/DispatchQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// A queue with a fixed set of workers. A worker holds the worker lock while it drains the FIFO,
// so at most one task runs at any time, in posting order; the other workers wait for the lock.
// Lock order: worker lock before queue lock.
class MutexQueueImp : public DispatchQueue {
public:
    // Starts the n workers at once; throws std::system_error when a thread cannot be started
    // (the workers already started are stopped first).
    explicit MutexQueueImp(int workerCount);
    // Stops and joins every worker; tasks still queued are discarded unrun.
    ~MutexQueueImp() override;

    // Must not be called from inside a task of a queue with more than one worker: the calling
    // worker holds the worker lock, so no other worker could run the posted task.
    void syncImpl(std::shared_ptr<QueueTask> task) override;
    long asyncImpl(std::shared_ptr<QueueTask> task) override;

private:
    void workerLoop();
    void stopWorkers();

    std::vector<std::thread> workers;
    std::deque<std::shared_ptr<QueueTask>> fifo;
    std::recursive_mutex queueLock;
    bool stop = false;
    std::mutex workerLock;
    // Sleepers wait with the queue lock, which asyncImpl holds while it appends: testing the
    // FIFO and falling asleep is one step with respect to an append, so no wake-up is lost.
    std::condition_variable_any idle;
    int workerCount = 0;
    std::thread::id lastWorkerThreadId;
};
