#pragma once

// The stand-in's own thread: it runs timed tasks in due order (order of posting for equal due
// times). It stops at process exit, dropping what has not run, so no task runs after that.

#include <chrono>
#include <functional>

namespace firebase::detail {

using Clock = std::chrono::steady_clock;

void postToWorker(Clock::duration delay, std::function<void()> task);

} // namespace firebase::detail
