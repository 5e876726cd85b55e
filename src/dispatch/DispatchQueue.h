#pragma once

#include "dispatch/QueueTask.h"

#include <memory>

// Runs tasks on worker threads in posting order. `async` posts and goes on; `syncImpl` posts and
// returns once the task has run. Any thread may post.
class DispatchQueue {
public:
    virtual ~DispatchQueue() = default;

    virtual void syncImpl(std::shared_ptr<QueueTask> task) = 0;
    // Always returns 0.
    virtual long asyncImpl(std::shared_ptr<QueueTask> task) = 0;

    // n == 1: a single worker that exists only while there is work (SingleMutexQueueImp);
    // otherwise a fixed set of n workers (MutexQueueImp). Callers pass n >= 1.
    static std::shared_ptr<DispatchQueue> create(int n);

    template <typename F>
    long async(F closure) {
        return asyncImpl(std::make_shared<ClosureTask<F>>(std::move(closure)));
    }
};
