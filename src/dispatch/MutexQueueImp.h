#pragma once

#include "dispatch/DispatchQueue.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A queue with a fixed set of workers. A worker holds the worker lock while it drains the FIFO,
// so at most one task runs at any time, in posting order; the other workers wait for the lock.
// Lock order: worker lock before queue lock.
//
// The workers hold the queue's state by shared ownership, never the queue object: a task may
// drop the queue's last owner on a worker thread, and the workers then leave on their own.
class MutexQueueImp : public DispatchQueue {
public:
    // Starts the n workers at once; throws std::system_error when a thread cannot be started
    // (the workers already started are stopped first).
    explicit MutexQueueImp(int workerCount);
    // Stops every worker and joins them (or, when called on a worker, leaves them to end by
    // themselves); tasks still queued are discarded unrun at once.
    ~MutexQueueImp() override;

    // Must not be called from inside a task of a queue with more than one worker: the calling
    // worker holds the worker lock, so no other worker could run the posted task. Once
    // destruction has begun, a call that cannot run inline returns at once, unrun.
    void syncImpl(std::shared_ptr<QueueTask> task) override;
    // Once destruction has begun the task is dropped and logged.
    long asyncImpl(std::shared_ptr<QueueTask> task) override;

private:
    // Shared by the queue and its workers.
    struct State {
        std::deque<std::shared_ptr<QueueTask>> fifo;
        std::recursive_mutex queueLock; // guards fifo, stop and lastWorkerThreadId
        bool stop = false;
        std::mutex workerLock;
        // Sleepers wait with the queue lock, which post holds while it appends: testing the
        // FIFO and falling asleep is one step with respect to an append, so no wake-up is lost.
        std::condition_variable_any idle;
        int workerCount = 0;
        std::thread::id lastWorkerThreadId;
    };

    // Appends under the queue lock and wakes one idle worker; false when dropped.
    bool post(std::shared_ptr<QueueTask> task);
    static void workerLoop(State& state);
    void stopWorkers();

    std::vector<std::thread> workers;
    std::shared_ptr<State> state;
};
