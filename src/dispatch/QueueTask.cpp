/*
 * Implements a task's done event with a mutex-guarded flag.
 */
#include "dispatch/QueueTask.h"

void QueueTask::signal() {
    {
        std::lock_guard lock(mutex);
        signalled = true;
    }
    condition.notify_all();
}

void QueueTask::wait() {
    std::unique_lock lock(mutex);
    // Returns at once when the signal came before the wait.
    condition.wait(lock, [this] { return signalled; });
    signalled = false;
}

void QueueTask::reset() {
    std::lock_guard lock(mutex);
    signalled = false;
}
