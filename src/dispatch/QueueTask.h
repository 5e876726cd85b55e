#pragma once

#include <condition_variable>
#include <mutex>
#include <utility>

// One unit of work for a DispatchQueue, with an auto-reset "done" event: `signal` marks it done
// and wakes every waiter, `wait` blocks until it is done and then clears the mark, so one signal
// releases one completed wait. Shared by the poster, the queue and the worker (shared_ptr).
class QueueTask {
public:
    QueueTask() = default;
    QueueTask(const QueueTask&) = delete;
    QueueTask& operator=(const QueueTask&) = delete;
    virtual ~QueueTask() = default;

    // Must not let an exception escape.
    virtual void run() = 0;
    virtual void signal();
    virtual void wait();
    virtual void reset();

private:
    bool signalled = false;
    std::mutex mutex;
    std::condition_variable condition;
};

// A task that runs a closure taking nothing and returning nothing.
template <typename F>
class ClosureTask : public QueueTask {
public:
    explicit ClosureTask(F closure)
        : closure(std::move(closure)) {}

    // An empty std::function throws std::bad_function_call here: a caller's error.
    void run() override { closure(); }

private:
    F closure;
};
