#pragma once

#include "dispatch/DispatchQueue.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// A queue with at most one worker thread, started when a task arrives and ended when the worker
// finds the FIFO empty. The end decision and the clearing of the worker handle happen together
// under the queue lock, so a task appended meanwhile is either taken by the running worker or
// starts a new one.
//
// The worker holds the queue's state by shared ownership, never the queue object: a task may
// drop the queue's last owner on the worker thread, and the worker then leaves on its own.
class SingleMutexQueueImp : public DispatchQueue {
public:
    SingleMutexQueueImp();
    // Waits for the task that is running, if any (unless called on the worker itself, which
    // then ends after its task); tasks still queued are discarded unrun at once.
    ~SingleMutexQueueImp() override;

    // Called from inside one of this queue's own tasks, runs the task inline (no dead-lock).
    // Once destruction has begun, a call from any other thread returns at once, unrun.
    void syncImpl(std::shared_ptr<QueueTask> task) override;
    // Throws std::system_error when no worker thread can be started; the task stays queued and
    // the next call tries again. Once destruction has begun the task is dropped and logged.
    long asyncImpl(std::shared_ptr<QueueTask> task) override;

private:
    // Completion of one worker thread: set as the thread's last act, awaited by the destructor.
    // Dropping it never blocks, so the worker can release its own handle.
    class WorkerCompletion {
    public:
        void finish();
        void wait();

    private:
        std::mutex mutex;
        std::condition_variable condition;
        bool ended = false;
    };

    // Shared by the queue and its worker thread; every field is guarded by queueLock.
    struct State {
        std::shared_ptr<WorkerCompletion>
            worker; // the current worker's completion; null while none
        std::deque<std::shared_ptr<QueueTask>> fifo;
        std::recursive_mutex queueLock;
        bool stop = false;
        // The live worker's id, recorded by the thread that starts it before the worker can take
        // a task, and cleared when it ends: a retired worker's id may be reused by a new thread.
        std::thread::id workerThreadId;
    };

    // Appends under the queue lock, starting a worker when none exists; false when dropped.
    bool post(std::shared_ptr<QueueTask> task);
    static void workerLoop(State& state);

    std::shared_ptr<State> state;
};
